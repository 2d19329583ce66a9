/*
 * Turns a page key of the status menu into a finished upgrade page, or null when the key is
 * unknown or the scene has no such screen. MakePage finds the key's screen name in kUpgradePages,
 * checks it against the scene's definitions, and only then has NewUpgradePage construct the page,
 * gives it the callback and builds it.
 */
#include "game/intermission/upgrade_page_maker.h"

#include <memory>

#include "game/gui/gui_def.h"
#include "game/gui/scene_base.h"
#include "game/intermission/fairy_battle_panel.h"
#include "game/intermission/fund_train_panel.h"
#include "game/intermission/item_equip_panel.h"
#include "game/intermission/item_exchange_panel.h"
#include "game/intermission/skill_panel.h"
#include "game/intermission/weapon_train_panel.h"

namespace VDR {

namespace {

struct CUpgradePageRow {
    int key;
    const char* screen;
};
// The pages by their key in the status menu's switch, with the screen each is made from.
constexpr CUpgradePageRow kUpgradePages[] = {
    {2, "PANEL_YOUSEI_FND"},
    {3, "PANEL_YOUSEI_SKILL"},
    {4, "PANEL_YOUSEI_BATTLE"},
    {5, "PANEL_YOUSEI_WEAPON"},
    {6, "PANEL_ITEM1"},
    {7, "PANEL_ITEM2"},
};

// Each key in kUpgradePages needs a case here, because MakePage uses the result without a null
// test.
std::unique_ptr<CInterSubPanel> NewUpgradePage(int key)
{
    switch (key) {
    case 2:
        return std::make_unique<CFundTrainPanel>();
    case 3:
        return std::make_unique<CSkillPanel>();
    case 4:
        return std::make_unique<CFairyBattlePanel>();
    case 5:
        return std::make_unique<CWeaponTrainPanel>();
    case 6:
        return std::make_unique<CItemEquipPanel>();
    case 7:
        return std::make_unique<CItemExchangePanel>();
    default:
        return nullptr;
    }
}

} // namespace

CGuiObject* CInterUpgradePageMaker::MakePage(int key, const Notify& notify, CSceneContext& ctx)
{
    CGuiDef* defs = SceneGuiDef(ctx);
    for (const CUpgradePageRow& row : kUpgradePages) {
        if (row.key != key)
            continue;
        // Definitions without the page's screen leave the page out, as a game without it.
        if (!defs || !defs->Find(row.screen))
            return nullptr;
        std::unique_ptr<CInterSubPanel> page = NewUpgradePage(key);
        // The callback goes in before Build, the order CInterSubPanel asks for.
        page->SetNotify(notify);
        page->Build(ctx);
        // Ownership passes to the caller with the raw pointer.
        return page.release();
    }
    return nullptr;
}

} // namespace VDR
