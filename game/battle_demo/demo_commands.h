// The frame-script commands of the battle animation's clips: they steer the background, show
// quotes, drive the gauge panels and damage numbers and show the critical graphic. They act on
// the scene whose own context runs them; under any other context they do nothing.
#pragma once

#include <cstdint>

#include "game/gui/script_player.h"

namespace VDR {

// Background layers of the "<back" visibility command.
inline constexpr int kDemoLayerAll = 0;
inline constexpr int kDemoLayerBack = 1;
inline constexpr int kDemoLayerForward = 2;

// Gauge events of "<gage".
inline constexpr int kDemoGaugeEventCount = 19;

// The state is the velocity keyword's index (0..20).
class CDemoBackSpeedCommand : public CScriptCommand {
public:
    explicit CDemoBackSpeedCommand(int index) { SetState(index); }
    void Execute(CSceneContext& ctx) override;
};

class CDemoBackLayerCommand : public CScriptCommand {
public:
    CDemoBackLayerCommand(bool visible, int layer) : m_visible(visible), m_layer(layer) {}
    void Execute(CSceneContext& ctx) override;
    bool ShowsLayer() const { return m_visible; }
    int Layer() const { return m_layer; }

private:
    bool m_visible;
    int m_layer;
};

// The state is the quote's index in the scene's message window, -1 for none.
class CDemoQuoteCommand : public CScriptCommand {
public:
    explicit CDemoQuoteCommand(int index) { SetState(index); }
    void Execute(CSceneContext& ctx) override;
};

// The state is the gauge event type.
class CDemoGaugeCommand : public CScriptCommand {
public:
    explicit CDemoGaugeCommand(int type) { SetState(type); }
    void Execute(CSceneContext& ctx) override;
};

class CDemoCriticalCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

} // namespace VDR
