/*
 * Shows and hides the icons of small unit panels, and offers help topics once through flags in a
 * progress store. The fillers first hide the panel's children and then turn on what the data calls
 * for, so a panel can be refilled for another unit without leftovers. The help functions share
 * HelpTopicKey for the flag's name and HelpFlagStore for the store, so the test in HelpOnceDue
 * looks at the same flag that offering the help is given.
 */
#include "game/map/view/status_panels.h"

#include <string>

#include "game/data/ability_effect.h"
#include "game/gui/help_once.h"
#include "game/gui/help_window.h"
#include "game/map/world/map_services.h"
#include "game/gui/game_input.h"
#include "game/gui/graphic_object.h"
#include "game/gui/panel.h"
#include "game/map/world/world.h"
#include "game/gui/ability_look.h"

namespace VDR {

// Parallel to the flags FillStatusIcons reads, so its order must match theirs: flag 7 shows spirit
// 8 and flag 10 shows spirit 25.
const int kEffectFlagSpirits[18] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 25, 20, 21, 22, 27, 29, 31, 33};

namespace {

void HideAllButBack(CPanel& panel)
{
    // Hiding comes first because it takes BACK with it; BACK is then shown again.
    panel.SetAllVisible(false);
    if (CGuiObject* back = panel.FindChild("BACK"))
        back->SetVisible(true);
}

// Shows prefix1..prefixCount; stops at the first name the panel lacks.
void ShowNumbered(CPanel& panel, const char* prefix, int count)
{
    for (int n = 1; n <= count; ++n) {
        CGuiObject* icon = panel.FindChild(prefix + std::to_string(n));
        if (!icon)
            return;
        icon->SetVisible(true);
    }
}

} // namespace

void MoveCursorToFocus(CSlgWorld& world, CSceneContext& ctx)
{
    int x = 0, y = 0;
    // The pointer stays where it is when the world reports no target position.
    if (ctx.input && world.GetTargetScreenPos(0, &x, &y))
        ctx.input->SetPointerPos(x, y);
}

namespace {

// The store whose flags say which help topics were shown: the world's own, else the game's.
CProgressStore* HelpFlagStore(CSlgWorld& world)
{
    CProgressStore* store = world.databases.progress;
    if (!store && world.services)
        store = world.services->ProgressStore();
    return store;
}

} // namespace

void ShowHelpOnce(int topic, CSlgWorld& world, CSceneContext& ctx)
{
    if (const char* key = HelpTopicKey(topic))
        ShowHelpOnce(topic, key, HelpFlagStore(world), ctx);
}

void PrepareHelpOnce(int topic, CSlgWorld& world, CSceneContext& ctx)
{
    if (const char* key = HelpTopicKey(topic))
        PrepareHelpOnce(topic, key, HelpFlagStore(world), ctx);
}

bool HelpOnceDue(int topic, CSlgWorld& world)
{
    const char* key = HelpTopicKey(topic);
    CProgressStore* store = HelpFlagStore(world);
    // The flag is tested against 0. A topic without a key, or a world without any store, is never
    // due.
    return key && store && store->TestFlag(key, 0);
}

void FillStatusBoostPanel(CPanel& panel, const std::int32_t counters[5], bool revealed)
{
    HideAllButBack(panel);
    if (!revealed)
        return;
    static const char* const kNames[5] = {"ACTION", "MOVE", "TOUGH", "HIT", "AVOID"};
    for (int i = 0; i < 5; ++i)
        SetShown(panel.FindChild(kNames[i]), counters[i] > 0);
}

void FillSupportIcons(CPanel& panel, int attackCount, int defenceCount, bool revealed)
{
    HideAllButBack(panel);
    if (!revealed)
        return;
    ShowNumbered(panel, "ENGO_ATK", attackCount);
    ShowNumbered(panel, "ENGO_DEF", defenceCount);
}

void FillStatusIcons(CPanel& panel, const std::uint8_t flags[18], const CAbilityRegistry* spirits)
{
    panel.SetAllActive(false);
    panel.SetAllVisible(false);
    // Counts icons, not flags, so the icons fill without gaps: with only flags 2 and 7 set, ICON1
    // shows spirit 2 and ICON2 shows spirit 8.
    int k = 1;
    for (int i = 0; i < 18; ++i) {
        if (!flags[i])
            continue;
        CGuiObject* icon = panel.FindChild("ICON" + std::to_string(k));
        // Set flags beyond the last icon the panel has are left out.
        if (!icon)
            return;
        if (auto* graphic = dynamic_cast<CHoverGraphic*>(icon); graphic && spirits)
            ApplyAbilityGraphic(*spirits, graphic, kEffectFlagSpirits[i]);
        SetShown(icon, true);
        ++k;
    }
}

} // namespace VDR
