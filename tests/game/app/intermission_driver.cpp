#include "tests/game/app/intermission_driver.h"

#include <algorithm>
#include <utility>

#include "engine/files/write_queue.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/data/keyword_tables.h"
#include "game/data/progress_store.h"
#include "game/app/overlay_manager.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/graphic_object.h"
#include "game/gui/help_window.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/system_menu.h"
#include "game/gui/unit_order_screen.h"
#include "game/intermission/inter_status_menu.h"
#include "game/intermission/inter_top_menu.h"
#include "game/intermission/intermission_context.h"
#include "game/intermission/intermission_scene.h"
#include "game/intermission/item_equip_panel.h"
#include "game/intermission/skill_panel.h"
#include "game/intermission/sub_panel.h"
#include "game/story/save_load_scene.h"
#include "game/tables/global_tables.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"

namespace VDR::test {

namespace {

struct LayoutRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The intermission's screen shown now (0 the top menu, 1 the status menu) and the scene; null
// while the intermission is not on top or waits for nothing.
CIntermissionScene* ReadyIntermission(CGameMain& root)
{
    if (!ReadyForPlayer(root, kSceneIntermission) || HelpShown(root))
        return nullptr;
    return TopSceneAs<CIntermissionScene>(root);
}

CInterStatusMenu* ShownStatusMenu(CGameMain& root)
{
    CIntermissionScene* scene = ReadyIntermission(root);
    if (!scene || !scene->Screens() || scene->Screens()->TopSceneId() != CInterScreenFactory::kStatusMenu)
        return nullptr;
    return dynamic_cast<CInterStatusMenu*>(scene->Screens()->TopScene().get());
}

// The status menu when it is the intermission's screen on top, a help over it or not.
CInterStatusMenu* StatusMenuUnderHelp(CGameMain& root)
{
    auto* scene = TopSceneAs<CIntermissionScene>(root);
    if (!scene || !scene->Screens() || scene->Screens()->TopSceneId() != CInterScreenFactory::kStatusMenu)
        return nullptr;
    return dynamic_cast<CInterStatusMenu*>(scene->Screens()->TopScene().get());
}

// The name of the page the status menu's switch shows; empty when none.
std::string ShownPageName(CInterStatusMenu& menu)
{
    CCtrlPanel* pages = menu.PageSwitch();
    CGuiObject* shown = pages ? pages->GetCurrentPage() : nullptr;
    if (!shown)
        return "";
    for (const CStatusPageRow& row : kStatusPages)
        if (pages->FindChild(row.page) == shown)
            return row.page;
    return "";
}

// The shown page of the status menu's switch when it is the page named page.
CInterSubPanel* ShownPage(CGameMain& root, const char* page)
{
    CInterStatusMenu* menu = ShownStatusMenu(root);
    CCtrlPanel* pages = menu ? menu->PageSwitch() : nullptr;
    if (!pages || !pages->GetCurrentPage() || pages->GetCurrentPage() != pages->FindChild(page))
        return nullptr;
    return dynamic_cast<CInterSubPanel*>(pages->GetCurrentPage());
}

// The middle of what obj draws on the screen (a state button: its normal picture), as a player
// aims; false when it draws nothing.
bool DrawnMiddle(CGuiObject* obj, int* x, int* y)
{
    if (auto* button = dynamic_cast<CSpriteButton*>(obj); button && button->IsVisible()) {
        const CSpriteValue& sprite = button->GetSprite(0);
        CDrawState at;
        button->GetDrawState(at, true);
        if (sprite.Width() <= 0 || sprite.Height() <= 0)
            return false;
        *x = at.x - sprite.offset.x + sprite.Width() / 2;
        *y = at.y - sprite.offset.y + sprite.Height() / 2;
        return true;
    }
    if (auto* button = dynamic_cast<CStateButton*>(obj))
        obj = button->GetStateChild(0);
    if (!obj || !obj->IsVisible())
        return false;
    int w = 0, h = 0;
    obj->GetDrawnSize(w, h);
    if (w <= 0 || h <= 0)
        return false;
    CDrawState at;
    obj->GetDrawState(at, true);
    orvascoEngine::Point offset;
    if (auto* graphic = dynamic_cast<CGraphicObject*>(obj))
        offset = graphic->GetSprite().offset;
    *x = at.x - offset.x + w / 2;
    *y = at.y - offset.y + h / 2;
    return true;
}

// The plate of a unit's chip on the screen: what the player sees as the chip (drawn by the
// chip's button, or by the plate itself).
bool ChipPlate(CPanel* chip, LayoutRect* box)
{
    CGuiObject* plate = chip ? chip->FindChild("PLATE") : nullptr;
    if (!plate)
        return false;
    plate->GetDrawnSize(box->w, box->h);
    CDrawState at;
    plate->GetDrawState(at, true);
    box->x = at.x;
    box->y = at.y;
    return box->w > 0 && box->h > 0;
}

// Clicks the middle of a unit's chip plate.
bool ClickChipPlate(CHeadlessPlayer& player, int frame, CPanel* chip)
{
    auto* button = chip ? dynamic_cast<CButton*>(chip->FindChild("CHIP")) : nullptr;
    LayoutRect box;
    if (!button || !button->IsActive() || !ChipPlate(chip, &box))
        return false;
    player.Click(frame, box.x + box.w / 2, box.y + box.h / 2);
    return true;
}

std::int32_t ItemIndexOfKey(const std::string& key)
{
    return KeywordValue(ItemKeys, key);
}

} // namespace

CInterTopMenu* ShownTopMenu(CGameMain& root)
{
    CIntermissionScene* scene = ReadyIntermission(root);
    if (!scene || !scene->Screens() || scene->Screens()->TopSceneId() != CInterScreenFactory::kTopMenu)
        return nullptr;
    return dynamic_cast<CInterTopMenu*>(scene->Screens()->TopScene().get());
}

// Clicks the middle of the picture of the shown, active button at path under panel.
bool ClickDrawnAtPath(CHeadlessPlayer& player, int frame, IPanel* panel, const std::string& path)
{
    auto* button = panel ? dynamic_cast<CButton*>(panel->FindByPath(path)) : nullptr;
    int x = 0, y = 0;
    if (!button || !button->IsVisible() || !button->IsActive() || !DrawnMiddle(button, &x, &y))
        return false;
    player.Click(frame, x, y);
    return true;
}

CIntermissionUpgradeDriver::CIntermissionUpgradeDriver(std::string chara, std::string skill, std::string item,
                                                       std::string pictures)
    : m_chara(std::move(chara)), m_skill(std::move(skill)), m_item(std::move(item)), m_pictures(std::move(pictures))
{
    Build();
}

void CIntermissionUpgradeDriver::Build()
{
    auto onTop = [this](CHeadlessPlayer& p, CGameMain& root, int frame) {
        CInterTopMenu* top = ShownTopMenu(root);
        CIntermissionScene* scene = ReadyIntermission(root);
        if (!top || !scene)
            return false;
        CIntermissionContext& ctx = scene->GetContext();
        // Every point of a chip's picture (its corners, a pixel in) answers for that chip's unit
        // only.
        m_platesAnswer = !ctx.unitList.empty();
        for (std::int32_t id : ctx.unitList) {
            CInterUnit* own = ctx.GetUnit(id);
            LayoutRect box;
            m_platesAnswer = m_platesAnswer && own && ChipPlate(own->Chip(), &box);
            const int left = box.x, top = box.y, right = box.x + box.w - 1, bottom = box.y + box.h - 1;
            for (auto [x, y] : {std::pair{left + 1, top + 1}, {right - 1, top + 1}, {left + 1, bottom - 1},
                                {right - 1, bottom - 1}, {left + box.w / 2, top + box.h / 2}})
                for (std::int32_t other : ctx.unitList) {
                    CInterUnit* unit = ctx.GetUnit(other);
                    auto* chip = unit && unit->Chip() ? dynamic_cast<CButton*>(unit->Chip()->FindChild("CHIP")) : nullptr;
                    const bool hit = chip && chip->HitTest(x, y);
                    if (hit != (other == id) && m_platesAnswer) {
                        m_platesAnswer = false;
                        m_plateFault = "unit " + std::to_string(other) + (hit ? " answers" : " does not answer") +
                                       " at (" + std::to_string(x) + ", " + std::to_string(y) + ") on the plate of unit " +
                                       std::to_string(id);
                    }
                }
        }
        CInterUnit* unit = ctx.GetUnit(GlobalTables().charaIds.Find(m_chara));
        return unit && ClickChipPlate(p, frame, unit->Chip());
    };
    auto page = [](const char* menuButton) {
        return [menuButton](CHeadlessPlayer& p, CGameMain& root, int frame) {
            CInterStatusMenu* menu = ShownStatusMenu(root);
            return menu && menu->StatusPanel() && ClickDrawnAtPath(p, frame, menu->StatusPanel(), std::string("MENU/") + menuButton);
        };
    };
    auto onPage = [](const char* pageName, std::string path) {
        return [pageName, path](CHeadlessPlayer& p, CGameMain& root, int frame) {
            CInterSubPanel* shown = ShownPage(root, pageName);
            return shown && ClickDrawnAtPath(p, frame, shown->Screen(), path);
        };
    };
    // The skill's row on the list: three columns of seven rows.
    std::string skillRow;
    for (size_t i = 0; i < kTrainableSkillList.size(); ++i)
        if (m_skill == kTrainableSkillList[i].key)
            skillRow = "GET" + std::to_string(i / CSkillPanel::kListRows + 1) + "/ROW" +
                       std::to_string(i % CSkillPanel::kListRows + 1) + "/SHORTBAR";
    auto itemButton = [this](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* shown = dynamic_cast<CItemEquipPanel*>(ShownPage(root, "ITEM_EQUP"));
        if (!shown)
            return false;
        for (int place = 0; place < CItemEquipPanel::kItemPlaces; ++place)
            if (shown->ListedItem(place) == ItemIndexOfKey(m_item))
                if (auto* button = dynamic_cast<CButton*>(shown->ItemButton(place));
                    button && button->IsVisible() && button->IsActive()) {
                    int x = 0, y = 0;
                    if (!DrawnMiddle(button, &x, &y))
                        return false;
                    p.Click(frame, x, y);
                    return true;
                }
        return false;
    };
    // Out of the status menu with the right button.
    auto cancel = [](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!ShownStatusMenu(root))
            return false;
        p.Click(frame, 320, 240, true);
        return true;
    };
    auto save = [this](CHeadlessPlayer& p, CGameMain& root, int frame) {
        CInterTopMenu* top = ShownTopMenu(root);
        if (!top || !top->MainPanel())
            return false;
        m_saveOffered = ClickDrawnAtPath(p, frame, top->MainPanel(), "SAVE");
        // Without SAVE the plan ends here.
        return true;
    };
    auto saveSlot = [this](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!m_saveOffered)
            return true;
        if (!ReadyForPlayer(root, kSceneSaveLoad))
            return false;
        auto* scene = TopSceneAs<CSaveLoadScene>(root);
        IPanel* row = scene ? scene->Row(0) : nullptr;
        return ClickDrawnAtPath(p, frame, row, "DATA_BAR");
    };
    auto leaveSave = [this](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!m_saveOffered)
            return true;
        if (!ReadyForPlayer(root, kSceneSaveLoad))
            return false;
        // Out through the list's own button, as a player who does not know the right button, once
        // the save is written and its row shows it (the step's picture shows the row). The write
        // takes what the disk takes, and frames run back to back here: the driver waits for the
        // disk between two frames, so the play does not run out of frames on a busy machine.
        auto* scene = TopSceneAs<CSaveLoadScene>(root);
        if (scene && scene->SavesPending()) {
            if (waitForSaves)
                waitForSaves();
            else
                orvascoEngine::FinishQueuedWrites();
            m_waiting = 0;
            return false;
        }
        return scene && ClickDrawnAtPath(p, frame, dynamic_cast<IPanel*>(scene->Root()), "PANEL1/RETURN");
    };
    auto backOnTop = [](CHeadlessPlayer&, CGameMain& root, int) { return ShownTopMenu(root) != nullptr; };
    // The chips sorted by EN: the current key's button opens the key ring, whose EN is chosen
    // once the ring has opened; the chips then show each unit's EN.
    auto orderScreen = [](CGameMain& root) {
        CInterTopMenu* top = ShownTopMenu(root);
        return top ? top->OrderScreen() : nullptr;
    };
    auto openRing = [orderScreen](CHeadlessPlayer& p, CGameMain& root, int frame) {
        CUnitOrderScreen* order = orderScreen(root);
        return order && order->SortPanel() && !order->Ring()->IsContentVisible() &&
               ClickDrawnAtPath(p, frame, order->SortPanel(),
                                std::string("SORT/") + CUnitOrderScreen::SortKeyName(order->key));
    };
    auto chooseEn = [](CHeadlessPlayer& p, CGameMain& root, int frame) {
        CIntermissionScene* scene = ReadyIntermission(root);
        auto* top = scene ? dynamic_cast<CInterTopMenu*>(scene->Screens()->Screen(CInterScreenFactory::kTopMenu)) : nullptr;
        CUnitOrderScreen* order = top ? top->OrderScreen() : nullptr;
        CCircleItem* item = order && order->Ring() ? order->Ring()->FindItem("EN") : nullptr;
        auto* button = item ? dynamic_cast<CButton*>(item->GetHeld()) : nullptr;
        int x = 0, y = 0;
        if (!button || !button->IsActive() || !order->Ring()->IsContentVisible() || !DrawnMiddle(button, &x, &y))
            return false;
        p.Click(frame, x, y);
        return true;
    };
    auto sorted = [orderScreen](CHeadlessPlayer&, CGameMain& root, int) {
        CUnitOrderScreen* order = orderScreen(root);
        return order && order->key == 3 && !order->Ring()->IsContentVisible();
    };

    m_steps = {
        {"chip", onTop},
        {"battle page", page("YOUSEI_BATTLE")},
        {"battle HP up", onPage("TRAIN_BATTLE", "HP/RIGHT_UP")},
        {"battle OK", onPage("TRAIN_BATTLE", "OK")},
        {"fund page", page("YOUSEI_FND")},
        {"fund STR up", onPage("TRAIN_FND", "STR/UP")},
        {"fund OK", onPage("TRAIN_FND", "OK")},
        {"skill page", page("YOUSEI_SKILL")},
        {"skill choice", onPage("TRAIN_SKILL", skillRow)},
        {"skill OK", onPage("TRAIN_SKILL", "OK")},
        {"weapon page", page("YOUSEI_WEAPON")},
        {"weapon up", onPage("TRAIN_WEAPON", "UP")},
        {"weapon OK", onPage("TRAIN_WEAPON", "OK")},
        {"item page", page("ITEM")},
        {"item equip", itemButton},
        {"cancel", cancel},
        {"save", save},
        {"save slot", saveSlot},
        {"leave save", leaveSave},
        {"top menu", backOnTop},
        {"sort ring", openRing},
        {"sort by EN", chooseEn},
        {"sorted by EN", sorted},
    };
}

void CIntermissionUpgradeDriver::AddQuit()
{
    auto exit = [](CHeadlessPlayer& p, CGameMain& root, int frame) {
        CInterTopMenu* top = ShownTopMenu(root);
        return top && ClickDrawnAtPath(p, frame, top->MainPanel(), "TOTITLE");
    };
    auto endGame = [](CHeadlessPlayer& p, CGameMain& root, int frame) {
        CInterTopMenu* top = ShownTopMenu(root);
        CSystemMenu* menu = top ? top->SystemMenu() : nullptr;
        return menu && menu->IsVisible() && menu->GetState() == CSystemMenu::kWaiting &&
               ClickDrawnAtPath(p, frame, menu->Panel(), "ENDGAME");
    };
    m_steps.push_back({"exit", exit});
    m_steps.push_back({"end game", endGame});
}

void CIntermissionUpgradeDriver::KeepOnly(const std::vector<std::string>& names)
{
    std::erase_if(m_steps, [&](const Plan& step) { return std::find(names.begin(), names.end(), step.name) == names.end(); });
}

UpgradeView CIntermissionUpgradeDriver::View(CGameMain& root) const
{
    UpgradeView view;
    CProgressStore& store = root.Progress();
    view.bp = store.Summary().ints[CProgressSummary::kBp];
    view.fp = store.Summary().ints[CProgressSummary::kFp];
    const std::int32_t chara = GlobalTables().charaIds.Find(m_chara);
    const std::int32_t item = ItemIndexOfKey(m_item);
    const std::int32_t skill = SkillIdOfKey(m_skill.c_str());
    if (CRosterRecord* roster = chara >= 0 ? store.GetRoster(chara, false) : nullptr) {
        view.hpSteps = roster->trainSteps[CBattleValues::kHp];
        view.strengthTrained = roster->trainFund[CFundValues::kStrength];
        view.weaponLevel = roster->weaponLevel;
        for (const CIdValue& entry : roster->skillLevels)
            if (entry.id == skill)
                view.skillLevel = entry.value;
        view.itemCarried = static_cast<int>(
            std::count_if(roster->items.begin(), roster->items.end(), [&](const CIdValue& e) { return e.id == item; }));
    }
    if (auto* scene = TopSceneAs<CIntermissionScene>(root)) {
        const auto& holders = scene->GetContext().itemHolders;
        if (auto row = holders.find(item); row != holders.end())
            view.itemHolders = static_cast<int>(row->second->holders.count(chara));
    }
    return view;
}

bool CIntermissionUpgradeDriver::Step(CHeadlessPlayer& player, CGameMain& root, int frame)
{
    if (Done() || !m_stuck.empty())
        return true;
    if (frame < m_busyUntil)
        return false;
    // A help page offered on a page's first showing is clicked away. Over the status menu it is
    // pictured once it has slid in, and clicked away on a page button: the click only closes
    // the help (the scenes stand still while it is shown), so the page it was offered on stays.
    if (TopSceneId(root) == kSceneIntermission && HelpShown(root)) {
        auto* help = dynamic_cast<CHelpWindow*>(root.GetOverlay()->FindChild(COverlayManager::kLayerHelp));
        CInterStatusMenu* menu = StatusMenuUnderHelp(root);
        if (menu && !m_helpClicked && help && help->GetState() == kHelpShown) {
            const std::string page = ShownPageName(*menu);
            player.SaveFrame(frame + 1, FramePath(m_pictures + "help_over_" + page + ".png"));
            if (ClickButtonAtPath(player, frame + 3, menu->StatusPanel(), "MENU/STATUS_BASE")) {
                m_helpClicks.push_back({page, ""});
                m_helpClicked = true;
                m_busyUntil = frame + settleFrames;
                return false;
            }
        }
        if (!m_helpClicked)
            player.Click(frame + 1, 320, 240);
        m_busyUntil = frame + settleFrames;
        return false;
    }
    if (m_helpClicked) {
        m_helpClicked = false;
        if (CInterStatusMenu* menu = StatusMenuUnderHelp(root))
            m_helpClicks.back().shownAfter = ShownPageName(*menu);
    }
    Plan& step = m_steps[m_next];
    if (m_waiting == 0)
        m_views.emplace_back(step.name, View(root));
    if (!step.act(player, root, frame + 1)) {
        if (++m_waiting > patience)
            m_stuck = step.name;
        return !m_stuck.empty();
    }
    // The screen each step acts on (settled, with the pointer where it clicks), kept with the
    // plays' other pictures.
    std::string picture = m_pictures + std::to_string(m_next + 1) + "_" + step.name + ".png";
    std::replace(picture.begin(), picture.end(), ' ', '_');
    player.SaveFrame(frame + 1, FramePath(picture));
    m_waiting = 0;
    m_busyUntil = frame + settleFrames;
    if (++m_next == m_steps.size()) {
        m_views.emplace_back("end", View(root));
        return true;
    }
    return false;
}

UpgradeView CIntermissionUpgradeDriver::Before(const std::string& step) const
{
    for (const auto& [name, view] : m_views)
        if (name == step)
            return view;
    return {};
}

std::string CIntermissionUpgradeDriver::StepNames() const
{
    std::string names;
    for (size_t i = 0; i < m_steps.size(); ++i)
        names += (i == m_next ? "[" : "") + m_steps[i].name + (i == m_next ? "] " : " ");
    return names;
}

} // namespace VDR::test
