// The damage number of the battle animation, counting up over one side of the screen and
// holding a moment, and the critical graphic that rides on it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/runtime/counters.h"
#include "game/gui/gui_object.h"

namespace VDR {

class CGuiDef;
class CNumberBase;

class CDemoDamageDisplay : public CGuiObject {
public:
    enum : int { kHidden = 0, kCounting = 1, kHolding = 2 };
    static constexpr int kCountFrames = 15;
    static constexpr int kHoldFrames = 15;
    // The number's y and the centres of its two sides.
    static constexpr int kNumberY = 320;
    static constexpr int kLeftCentre = 260;
    static constexpr int kRightCentre = 380;

    CDemoDamageDisplay();
    ~CDemoDamageDisplay() override;

    // Makes "LR_N" and "CRITICAL_G" from the scene's symbols; a missing one is logged and its
    // part does nothing.
    void SetUp(CGuiDef& defs);
    // Update pass: the count, when active, then the number and the graphic; draw pass: both.
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    // Starts a number on a screen side (0 left, any other right), centred on that side.
    void Show(int side, std::int32_t damage);
    // Restarts the critical graphic and shows it.
    void ShowCritical(CSceneContext& ctx);

    CGuiObject* Number() const { return m_number.get(); }
    CGuiObject* Critical() const { return m_critical.get(); }

private:
    void SetShown(std::int32_t value);

    std::unique_ptr<CGuiObject> m_number;
    std::unique_ptr<CGuiObject> m_critical;
    orvascoEngine::CTweenCounter m_counter;
};

} // namespace VDR
