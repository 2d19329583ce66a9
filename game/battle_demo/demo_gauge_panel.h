// A gauge panel of the battle animation: the forecast panel of one screen side whose HP and EN
// bars run down as the exchange shows its damage and costs, and which slides in and out.
#pragma once

#include <cstdint>

#include "engine/runtime/counters.h"
#include "game/map/view/forecast_panel.h"

namespace VDR {

class CGauge;

class CDemoGaugePanel : public CForecastPanel {
public:
    // Animation modes (the panel's state).
    enum : int { kIdle = 0, kHp = 1, kEn = 2, kHpEn = 3, kSlideIn = 4, kSlideOut = 5 };
    // Frames a bar and a slide take.
    static constexpr int kBarFrames = 15;
    static constexpr int kSlideFrames = 5;

    explicit CDemoGaugePanel(int side) : CForecastPanel(side) {}

    // Builds the panel from the definitions, finds its "HP" and "EN" gauges and keeps its y as
    // the resting place.
    void SetUp(CGuiDef& defs);
    // Update pass: the animation, when active; draw pass: the panel, when visible.
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    // Starts an animation: mode 1 lowers HP by amount, 2 EN by amount, 3 HP by amount and EN by
    // second together, 4 slides in, 5 slides out. Bars stop at 0.
    void Animate(std::int32_t amount, int mode, std::int32_t second);

    CGauge* HpGauge() const { return m_hp; }
    CGauge* EnGauge() const { return m_en; }
    int RestingY() const { return m_restY; }
    // The panel's y (0 without a panel).
    int PanelY() const;

private:
    void SetPanelY(int y);
    static void SetGauge(CGauge* gauge, std::int32_t value);

    CGauge* m_hp = nullptr;
    CGauge* m_en = nullptr;
    orvascoEngine::CTweenCounter m_first;
    orvascoEngine::CTweenCounter m_second;
    orvascoEngine::CTweenCounter m_slide;
    int m_restY = 0;
};

} // namespace VDR
