// The spirit command of the unit command ring: map state 25 drives the spirit ring (26), the
// target choice (27), the compact display of the effect (38) and its application (28), and
// reports a CommandResult to the ring: cancelled, or done when a spirit was used.
#pragma once

#include "game/map/states/state_stack.h"

namespace VDR {

// State 25. Sub-states: 0 the spirit ring, 1 the target, 2 the display, 3 the application,
// 4 return (the input unlocked).
class CSpiritFlowState : public CSimpleState {
public:
    enum : int { kRing, kTarget, kShow, kApply, kDone };

    void OnInit(CSceneContext& ctx) override { SetState(kRing); }
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;
};

} // namespace VDR

#include <cstdint>
#include <vector>

#include "game/gui/menu_handler.h"
#include "game/map/command/command_sources.h"

namespace VDR {

class CCircleMenu;
class CGauge;
class CSlgWorld;
class CGuiDef;

// The definitions a command state builds from: its sources' set, else the running scene's.
CGuiDef* CommandDefinitions(const CommandSources& sources, CSceneContext& ctx);

// The ring of the spirit and item states: a decided item stores its event value (slot or key)
// in variable -5 and sets the state's sub-state kChosen; the end of the exit moves the pointer
// to the focus and returns.
class CSpiritMenuHandler : public IMenuHandler {
public:
    // The sub-states of the state that embeds the handler; its cancel watcher sets kCancelled.
    enum : int { kWaiting = 0, kCancelled = 1, kChosen = 2 };

    explicit CSpiritMenuHandler(IGuiContainer& state, bool offerHelp) : m_state(state), m_offerHelp(offerHelp) {}
    void OnRingDone(int phase, CSceneContext& ctx) override;
    void OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;
    void PlayRing(int phase, CSceneContext& ctx) override;

private:
    IGuiContainer& m_state;
    bool m_offerHelp;
};

// State 27: the unit a spirit of the acting unit's chosen slot (variable -5) acts on. A spirit on
// its user answers 0 at once with the user in variable -7; an ally or enemy spirit marks the
// cells of the units it may act on and answers 0 for a decide on a marked cell (the unit in
// variable -7) or -1 for a cancel. A slot outside 0..5 or an empty one answers -1 (logged).
class CSpiritTargetState : public CStateBase {
public:
    enum : int { kChoosing = 0, kDecided = 1, kCancelled = 2, kOnUser = 3 };

    explicit CSpiritTargetState(const CommandSources& sources) : m_sources(sources) {}
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    int ShownPanel() const { return m_shownPanel; }

private:
    void MarkSpiritTargets(int spirit, const std::vector<std::int32_t>& ids, CSlgWorld& world);
    void ShowTargetPanel(CSlgWorld& world);
    void HideTargetPanel(CSlgWorld& world);
    void Finish(CSceneContext& ctx);

    CommandSources m_sources;
    int m_shownTarget = -1;
    int m_shownPanel = -1;
};

// State 26: the acting unit's spirits on "SPIRIT_CIRCLE" with its SP on "SP_MAP". Pushes -1
// (cancelled) or 0 (a slot chosen into variable -5) and returns.
class CSpiritCommandState : public CStateBase {
public:
    explicit CSpiritCommandState(const CommandSources& sources) : m_handler(*this, true), m_sources(sources) {}
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    CCircleMenu* Ring() const { return m_ring; }
    CGauge* Gauge() const { return m_gauge; }
    CSpiritMenuHandler& Handler() { return m_handler; }

private:
    CSpiritMenuHandler m_handler;
    CommandSources m_sources;
    CCircleMenu* m_ring = nullptr;
    CGuiObject* m_spPanel = nullptr;
    CGauge* m_gauge = nullptr;
};

// The ring states' Update: kCancelled answers a cancelled CommandResult, kChosen a done one,
// then the exit.
void UpdateRingChoice(IGuiContainer& state, IMenuHandler& handler, CSceneContext& ctx);

} // namespace VDR
