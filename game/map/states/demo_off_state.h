// The compact battle display (map state 38): with the battle animation off, an exchange, a
// map-weapon hit, a spirit command, an item, a cure or a refill is shown over the map on a
// panel of two halves (ENEMY and PLAYER): each participant's map chip acting, a word effect
// over it, a header and a number. The caller pushes its CompactDisplayArguments (the kind: 0
// exchange or map-weapon target, 1 cure, 2 refill, 3 spirit, 4 item) and calls the state
// keeping itself.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/watch_ptr.h"
#include "game/map/states/demo_off_command_table.h"
#include "game/map/states/demo_off_events.h"
#include "game/gui/gui_object.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/map/states/clip_state.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CDemoOffState;
class CMapUnit;
class CNumberBase;

// One half of the panel and its initial children (null where the definitions lack one).
struct CDemoOffHalf {
    CPanel* panel = nullptr;
    CNumberBase* damage = nullptr;
    CCtrlPanel* header = nullptr;
    CGuiObject* chip = nullptr;
    CGuiObject* serif = nullptr;
    CDrawState chipState;
    CDrawState serifState;

    void Show(bool shown);
    // The number: shown with the amount, or hidden for an amount below 0.
    void ShowAmount(std::int64_t amount);
    // The number shown whatever its sign.
    void ShowNumber(std::int64_t value);
    void SelectDigits(int set);
};

// A display part: the owner runs the part of the kind being shown.
class CDemoOffPart : public CGuiObject {
public:
    explicit CDemoOffPart(CDemoOffState* owner) : m_owner(owner) {}

    virtual void SetUp(CSlgWorld& world) {}
    // Builds and starts a display of the kind (CompactDisplayArguments).
    virtual void StartDisplay(CSlgWorld& world, int kind, CSceneContext& ctx) = 0;
    // The initial "CHIP" and "SERIF" children go back in both halves; the owner ends the
    // display on its next update.
    void Finish();

protected:
    CDemoOffState* m_owner;
};

class CDemoOffExchangePart : public CDemoOffPart {
public:
    using CDemoOffPart::CDemoOffPart;
    enum Step : int { kIdle = 0, kWaitEffect = 1, kWaitUnitClip = 2, kPausing = 4 };

    void SetUp(CSlgWorld& world) override;
    void StartDisplay(CSlgWorld& world, int kind, CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    const DemoOffPlan& Plan() const { return m_plan; }
    // The unit clips made for this display (row, clip type), null where none was.
    CClipState* UnitClip(int row, int type) const { return m_unitClips[row][type].get(); }
    CClipState* EffectClip(int index) const { return m_effects[index].get(); }

private:
    void RunEvents(CSceneContext& ctx);
    void Next(CSceneContext& ctx);
    CClipState* MakeUnitClip(int row, int type, bool enemyHalf);
    void EndDisplay();

    std::unique_ptr<CClipState> m_effects[demo_effect::kCount];
    std::unique_ptr<CClipState> m_unitClips[demo_clip::kRows][demo_clip::kTypes];
    // The units of the rows, by watching references: a display reads them over many frames.
    orvascoEngine::watch_ptr<CMapUnit> m_rowUnits[demo_clip::kRows];
    DemoOffPlan m_plan;
    size_t m_position = 0;
    int m_wait = 0;
    CClipState* m_waitClip = nullptr;
};

class CDemoOffCommandPart : public CDemoOffPart {
public:
    using CDemoOffPart::CDemoOffPart;
    enum Step : int { kIdle = 0, kEffectPlaying = 2, kNumberShown = 3 };

    void SetUp(CSlgWorld& world) override;
    void StartDisplay(CSlgWorld& world, int kind, CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    const DemoCommandShow& Shown() const { return m_show; }
    CClipState* ChipClip() const { return m_chip.get(); }
    CClipState* EffectClip(int index) const { return m_effects[index].get(); }

private:
    bool Choose(CSlgWorld& world, int kind, CMapUnit* target, CSceneContext& ctx);
    void PlaceChipClip(CMapUnit* target, const char* name, CSceneContext& ctx);
    void Abandon();

    std::unique_ptr<CClipState> m_chip;
    CClipState* m_effect = nullptr;
    std::unique_ptr<CClipState> m_effects[demo_command::kEffectCount];
    DemoCommandShow m_show;
    int m_counter = 0;
};

class CDemoOffState : public CStateBase {
public:
    // Sub-states: a part shows the display until its Finish sets kFinished.
    enum : int { kShowing = 0, kFinished = 1 };

    // Makes the panel; by default "PANEL_DEMOOFF" of the running scene's definitions.
    using PanelSource = std::function<CGuiObject*(CSceneContext&)>;

    explicit CDemoOffState(PanelSource source = {});
    ~CDemoOffState() override;

    // Once: the panel, its halves and the two parts.
    void Reset(CSceneContext& ctx) override;
    // Each display.
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    // Update pass: the panel, then the part of the kind; draw pass: the panel only.
    void Process(CSceneContext& ctx) override;

    CDemoOffHalf& Half(bool enemy) { return m_halves[enemy ? 1 : 0]; }
    CGuiObject* Panel() const { return m_panel.get(); }
    CDemoOffExchangePart* ExchangePart() const { return m_exchange; }
    CDemoOffCommandPart* CommandPart() const { return m_command; }

    // Puts obj in the place of the half's "CHIP" or "SERIF" with the initial child's draw state;
    // nothing (false) when the half lacks that child: the object is then never run.
    bool PlaceChip(CDemoOffHalf& half, CGuiObject* obj);
    // atChip: with the chip's draw state instead of the speech child's. An object that was the
    // other half's "SERIF" leaves it (that half gets its initial child back): it plays on one
    // half at a time.
    bool PlaceSerif(CDemoOffHalf& half, CGuiObject* obj, bool atChip = false);
    void RestoreInitialChildren();

private:
    PanelSource m_source;
    CGuiSwitch m_parts;
    std::unique_ptr<CGuiObject> m_panel;
    CDemoOffHalf m_halves[2];
    CDemoOffExchangePart* m_exchange = nullptr;
    CDemoOffCommandPart* m_command = nullptr;
};

} // namespace VDR
