// The compact forecast panel drawn at the left and right of the map while a target is chosen
// and an attack confirmed: side colour, HP and EN gauges less the expected damage and EN cost,
// and one line of information (hit rate, morale or the planned reaction).
#pragma once

#include <cstdint>

#include "game/gui/gui_object.h"

namespace VDR {

class CEffectLayer;
class CGauge;
class CGuiDef;
class CMapUnit;
class IPanel;

// Forecast information lines.
enum ForecastMode : int {
    kForecastHitRate = 0,
    kForecastMorale = 1,
    kForecastReaction = 2,
};

// A gauge showing current less cost (kept within 0..max; the difference is taken in 64 bits)
// when known; otherwise a full bar without the counter's current and maximum parts.
void FillCostGauge(CGauge& gauge, std::int64_t max, std::int64_t current, std::int64_t cost, bool known);

class CForecastPanel : public CDrawObject {
public:
    // side: 0 left, 1 right.
    explicit CForecastPanel(int side) : m_side(side) {}
    ~CForecastPanel() override;

    // Nothing in the update pass; in the draw pass, when visible, the held panel draws.
    void Process(CSceneContext& ctx) override;
    // Builds the held panel ("EASY_STATUS2_L" or "_R") from the running scene's definitions.
    virtual void OnInit(CSceneContext& ctx);
    void OnInit(CGuiDef& defs);
    // Fills the held panel for unit; mode picks the information line (ForecastMode).
    virtual void Fill(CMapUnit& unit, int mode, int value, int hpDamage, int enCost);

    // Takes panel (owned) as the held panel, for owners that build it themselves.
    void SetHeld(IPanel* panel);
    int Side() const { return m_side; }
    IPanel* Held() const { return m_held; }

private:
    int m_side;
    IPanel* m_held = nullptr;
};

// The map services' forecast fill: panel index (0 left, 1 right) of the layer; nothing for a
// missing panel or unit.
void FillForecastPanel(CEffectLayer& layer, int index, CMapUnit* unit, int mode, int value, int hpDamage,
                       int enCost);

} // namespace VDR
