// The base of the status menu's upgrade and item pages: a GUI object that owns its screen
// (made from the scene's definitions), forwards the frame to it, binds the screen's buttons to
// one handler and tells the menu what it committed through numbered notifications.
#pragma once

#include <memory>
#include <string>

#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/gui/gui_object.h"

namespace VDR {

class CInterUnitStatus;
class CIntermissionContext;
class CNumberBase;
class CPanel;
class IPanel;

// What the menu does on a page's notification (see CInterStatusMenu::OnPanelNotify).
enum InterNotifyCode : int {
    kNotifyTotals = 0,      // campaign totals
    kNotifyHeader = 1,      // the unit's short status; the battle page reset
    kNotifyBattle = 2,      // battle values; the battle page reset; item page values
    kNotifyAbilities = 3,   // the basic page
    kNotifyWeapons = 4,     // the weapon pages; the weapon training page reset
    kNotifyExchange = 5,    // show the item exchange page
    kNotifyEquip = 6,       // back to the item equipment page
    kNotifyBattlePoints = 7,
    kNotifyFundPoints = 8,
};

class CInterSubPanel : public CGuiObject {
public:
    using NotifyCallback = orvascoEngine::function_callback<void(int, CSceneContext&)>;

    CInterSubPanel() = default;
    // The screen goes with the page; the callback lets go of the menu.
    ~CInterSubPanel() override;

    // The screen's frame, in either pass (the page switch runs only the page shown).
    void Process(CSceneContext& ctx) override;
    // Every page re-reads the current unit and drops what is pending.
    void Reset(CSceneContext& ctx) override {}

    // Makes the screen and binds its buttons; once, after the notify callback is set.
    virtual void Build(CSceneContext& ctx) {}
    // A button of the screen; the event's value is the id Build bound.
    virtual void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) {}

    void SetNotify(const NotifyCallback& notify) { m_notify = notify; }
    void Notify(int code, CSceneContext& ctx);

    CPanel* Screen() const { return m_screen.get(); }

protected:
    // The screen from the scene's definitions; false (logged) when they have no such panel.
    bool MakeScreen(CSceneContext& ctx, const char* name);
    // Binds the button at path (below from, the screen when null) to OnButton with id; false
    // when there is no button there.
    bool BindButton(const std::string& path, int id, IPanel* from = nullptr);
    CNumberBase* NumberAt(const std::string& path, IPanel* from = nullptr) const;
    // The current unit's status of variable 0; null without one.
    static CInterUnitStatus* CurrentStatus(CSceneContext& ctx);

private:
    std::unique_ptr<CPanel> m_screen;
    NotifyCallback m_notify;
};

// Number helpers of the pages: a value of null is 0, setting null does nothing.
int NumberValue(const CNumberBase* number);
void SetNumberValue(CNumberBase* number, int value);
// The digit set of a number with several (0 normal, 1 warning, 2 lowered); a look the
// number has no digits for shows the normal set.
void SetNumberLook(CNumberBase* number, int look);
int NumberLook(const CNumberBase* number);
// The level marks of a training row: marks 0..level-1 bought (page 1), level..level+pending-1
// pending (page 0), the rest hidden.
void ShowLevelMarks(IPanel* marks, int level, int pending);

} // namespace VDR
