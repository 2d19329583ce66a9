// The sample game's map screens as the map's command and panel states read them: every definition
// those states make exists with the kind, and the children under the names, that the states look
// up; the overlays' squares and the tokens' clips are there too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "game/app/config_store.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/face_object.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/symbol_manager.h"
#include "engine/core/sjis_text.h"
#include "game/gui/text_object.h"
#include "game/map/view/unit_sprite.h"
#include "game/tables/global_tables.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/app/sample_data_test.h"

namespace {

using namespace VDR;

// Loads the sample game's map screen definitions and checks that what the map states look up is
// there and of the expected type. MapScreenLookups builds a table of rows, each a definition, a
// slash-separated path and a Kind. The first test makes each definition once, follows the path
// with Walk and Step and judges the object at its end with IsKind. Later tests reuse Walk to check
// page keys, caption positions and the look of a range's dash, and the last one loads token symbol
// files instead. Each test opens its display before it builds anything, so the display outlives
// the objects made under it.
enum class Kind { Circle, Panel, Pages, Button, Text, Number, Gauge, Graphic, Face, Name, Any };

// Gives the word that a failed lookup prints after "not a".
const char* KindName(Kind kind)
{
    // Indexed by the enum's numeric value, so the words must stay in the order of Kind: Circle is
    // 0 and gives "ring", Any is 10 and gives "object". A kind added to the enum needs its word at
    // the same place here, or the index reads the wrong word or runs past the end.
    static const char* const names[] = {"ring", "panel", "page switch", "button", "text", "number",
                                        "gauge", "graphic", "face", "name plate", "object"};
    return names[static_cast<int>(kind)];
}

// Tests the object's dynamic type, so a null object is of no kind, not even Any.
bool IsKind(CGuiObject* obj, Kind kind)
{
    switch (kind) {
    case Kind::Circle: return dynamic_cast<CCircleMenu*>(obj) != nullptr;
    // A ring is refused as a plain panel, so a definition that turns from one into the other fails
    // its row instead of passing under both kinds.
    case Kind::Panel: return dynamic_cast<CPanel*>(obj) != nullptr && dynamic_cast<CCircleMenu*>(obj) == nullptr;
    case Kind::Pages: return dynamic_cast<CCtrlPanel*>(obj) != nullptr;
    case Kind::Button: return dynamic_cast<CButton*>(obj) != nullptr;
    case Kind::Text: return dynamic_cast<CTextObject*>(obj) != nullptr;
    // A gauge is kept out in the same way: a row that asks for Number wants a figure, and one that
    // asks for Gauge wants the bar.
    case Kind::Number: return dynamic_cast<CNumberBase*>(obj) != nullptr && dynamic_cast<CGauge*>(obj) == nullptr;
    case Kind::Gauge: return dynamic_cast<CGauge*>(obj) != nullptr;
    case Kind::Graphic: return dynamic_cast<CGraphicObject*>(obj) != nullptr;
    case Kind::Face: return dynamic_cast<CFaceObject*>(obj) != nullptr;
    case Kind::Name: return dynamic_cast<CNameGraphic*>(obj) != nullptr;
    // Any lands here and asks only that the object exists, for children whose type the table
    // leaves open.
    default: return obj != nullptr;
    }
}

// One step down: a ring's item (what it holds), a panel's or a page switch's child.
CGuiObject* Step(CGuiObject* obj, const std::string& name)
{
    // The ring is tried before the general panel case because its items are wrappers: the lookup
    // must go on to what the item holds. With the order swapped, a ring that also casts to IPanel
    // would be searched by FindChild instead.
    if (auto* ring = dynamic_cast<CCircleMenu*>(obj)) {
        CCircleItem* item = ring->FindItem(name);
        return item ? item->GetHeld() : nullptr;
    }
    if (auto* panel = dynamic_cast<IPanel*>(obj))
        return panel->FindChild(name);
    // An object that is neither ring nor panel has nothing below it, so a path that goes on past a
    // button or a text ends in null and its row fails.
    return nullptr;
}

// Follows a path of names separated by slashes, one Step for each name. Returns null as soon as a
// name is missing, so callers test only the final result.
CGuiObject* Walk(CGuiObject* obj, const std::string& path)
{
    // Without this an empty path would still run the loop once and look for a child with an empty
    // name.
    if (path.empty())
        return obj;
    std::size_t start = 0;
    // For "ATK/ATK_B" the first slash is at 3, so the first step takes "ATK" and start becomes 4;
    // the second search finds no slash, takes "ATK_B" to the end and leaves the loop. The null
    // test stops the walk at the first missing name.
    while (obj && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        obj = Step(obj, path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return obj;
}

// A definition and what the states look up in it: "" is the definition itself.
struct Lookup {
    // Borrowed pointers: the row owns no text, so both strings must outlive the table. Literals
    // do, and AddAll keeps the paths it joins.
    const char* definition;
    const char* path;
    Kind kind;
};

// Rows for a list of sibling names under one path.
void AddAll(std::vector<Lookup>& rows, const char* definition, const std::string& prefix,
            std::initializer_list<const char*> names, Kind kind)
{
    // Owns the joined paths for the rest of the run, since rows hold bare pointers into them. Each
    // string sits in its own allocation because the vector moves its elements when it grows, and a
    // short string stored inside the moved object would leave earlier rows pointing at freed
    // memory.
    static std::vector<std::unique_ptr<std::string>> kept;
    for (const char* name : names) {
        // An empty prefix adds no slash: "" with "MOVE" gives "MOVE", while "WEAPON1/ICON" with
        // "UP" gives "WEAPON1/ICON/UP". A leading slash would make Walk look for an empty name
        // first.
        kept.push_back(std::make_unique<std::string>(prefix.empty() ? name : prefix + "/" + name));
        rows.push_back({definition, kept.back()->c_str(), kind});
    }
}

// Builds the whole table: single rows first, then lists of siblings that share a kind. Row order
// does not affect what is checked, only which failure is reported first. When a state starts to
// look up a new child, its row belongs here.
std::vector<Lookup> MapScreenLookups()
{
    std::vector<Lookup> rows = {
        // The unit ring: buttons, and the attack item with its button and cross.
        {"CHARA_CIRCLE", "", Kind::Circle},
        {"CHARA_CIRCLE", "ATK", Kind::Panel},
        {"CHARA_CIRCLE", "ATK/ATK_B", Kind::Button},
        {"CHARA_CIRCLE", "ATK/BATSU", Kind::Graphic},
        // The weapon ring and its details.
        {"WEAPON_CIRCLE", "", Kind::Circle},
        {"PANEL_WEAPONSELECT", "", Kind::Panel},
        {"PANEL_WEAPONSELECT2", "", Kind::Panel},
        // Forecast panels.
        {"EASY_STATUS2_L", "", Kind::Panel},
        {"EASY_STATUS2_R", "", Kind::Panel},
        // The attack check.
        {"PANEL_BATTLEMAIN", "", Kind::Panel},
        {"PANEL_BATTLEMAIN", "PANEL_BATTLESTART/ACTION_BUTTON", Kind::Pages},
        {"PANEL_BATTLEMAIN", "PANEL_BATTLESTART/DEMO_ONOFF", Kind::Pages},
        {"PANEL_BATTLEMAIN", "PANEL_BATTLESTART/BATTLESTART", Kind::Button},
        {"PANEL_BATTLEMAIN", "PANEL_BATTLESTART/HEADER_ACTION", Kind::Any},
        {"COUNTER_CIRCLE", "", Kind::Circle},
        {"PANEL_SUPPORT_PLAYER", "", Kind::Panel},
        {"PANEL_SUPPORT_ENEMY", "", Kind::Panel},
        // The turn menu, the turn ball and the map's question.
        {"TURN_CIRCLE", "", Kind::Circle},
        {"TURNBALL", "", Kind::Panel},
        {"TURNBALL", "TURN", Kind::Panel},
        {"TURNBALL", "COLOR", Kind::Any},
        {"YESNO", "", Kind::Panel},
        {"YESNO", "CAUTION", Kind::Any},
        {"YESNO", "ASK", Kind::Any},
        {"YESNO", "CHARA_NUMBER", Kind::Text},
        // The status panel of the free cursor.
        {"EASYSTATUS_DETAIL", "", Kind::Panel},
        {"EASYSTATUS_DETAIL", "STATUS/FACE", Kind::Face},
        {"EASYSTATUS_DETAIL", "STATUS/STATUS/CRAN", Kind::Pages},
        {"EASYSTATUS_DETAIL", "STATUS/STATUS/NAME", Kind::Name},
        {"EASYSTATUS_DETAIL", "CHIKEI/VALUES", Kind::Panel},
        {"UNKNOWN_STATUS1", "", Kind::Panel},
        // The status pages.
        {"CHARA_STATUS", "", Kind::Panel},
        {"CHARA_STATUS", "CHARAPANEL", Kind::Pages},
        {"CHARA_STATUS", "CHARAPANEL/WEAPON/PANEL", Kind::Any},
        {"CHARA_STATUS", "CHARAPANEL/WEAPON/CHANGE/BUTTON", Kind::Button},
        {"CHARA_STATUS", "CHARAPANEL/WEAPON/CHANGE/PAGE", Kind::Number},
        {"CHARA_STATUS", "MENU/FUND", Kind::Button},
        {"CHARA_STATUS", "MENU/WEAPON", Kind::Button},
        {"CHARA_STATUS", "EASY_STATUS/FACE", Kind::Face},
        {"CHARA_STATUS", "BATTLE_STATUS/CHARACTER", Kind::Pages},
        {"CHARA_STATUS", "BATTLE_STATUS/GOLD_KINOKO", Kind::Any},
        {"CHARA_STATUS", "CLEARTITLE/CHAPTER_NUMBER", Kind::Pages},
        {"CHARA_STATUS", "CLEARTITLE/CHAPTER_TITLE", Kind::Text},
        {"CHARA_STATUS", "CLEARTITLE/GAMELEVEL", Kind::Pages},
        {"WEAPON_PANEL", "", Kind::Panel},
        {"WEAPON_PANEL", "DETAIL", Kind::Pages},
        {"WEAPON_PANEL", "DETAIL/DETAIL1/SPECIAL_EF", Kind::Text},
    };
    // These items hold their button directly, and Step already passes through the item, so the
    // kind is Button. ATK above is different: its item holds a panel with the button one level
    // further down.
    AddAll(rows, "CHARA_CIRCLE", "", {"MOVE", "CURE", "PIT", "SP", "ITEM", "SPEC", "LOVE", "END"}, Kind::Button);
    // Every slot gets the same rows, so a slot that lacks one part is named in the failure. The
    // first row makes sure the item holds a panel, without which the rows below it could not be
    // reached.
    for (const char* item : {"WEAPON1", "WEAPON2", "WEAPON3", "WEAPON4", "WEAPON5", "WEAPON6"}) {
        AddAll(rows, "WEAPON_CIRCLE", "", {item}, Kind::Panel);
        AddAll(rows, "WEAPON_CIRCLE", item, {"ICON", "PMT"}, Kind::Pages);
        AddAll(rows, "WEAPON_CIRCLE", item, {"PEKE"}, Kind::Graphic);
        // Pages of the icon switch are looked up by name, so the row does not depend on which page
        // is showing.
        AddAll(rows, "WEAPON_CIRCLE", std::string(item) + "/ICON",
               {"KAKUTOU1", "MAJUTSU1", "JOUTAI", "UP", "CURE", "REFILL", "GATTAI"}, Kind::Button);
    }
    // The contents of this switch are checked in the first slot only; for the other slots the loop
    // above checks just that the switch is there.
    AddAll(rows, "WEAPON_CIRCLE", "WEAPON1/PMT", {"P", "M", "T", "F", "PM", "PT", "FP", "FM", "FT", "FPM"}, Kind::Graphic);
    for (const char* detail : {"PANEL_WEAPONSELECT", "PANEL_WEAPONSELECT2"}) {
        AddAll(rows, detail, "",
               {"WEAPONNAME", "HIT_REVISION", "CT_REVISION", "EN_SPEND", "EN_MAX", "TAMA_ALL", "TAMA_NOW",
                "KIRYOKU_WANT", "KIRYOKU_NOW"},
               Kind::Text);
        AddAll(rows, detail, "", {"ATK", "HEIGHT"}, Kind::Number);
        // The figures a player reads without the status pages: each under its caption's name.
        AddAll(rows, detail, "", {"ATK_T", "HEIGHT_T", "CORE_RANGE_T", "ALL_RANGE_T"}, Kind::Text);
        AddAll(rows, detail, "", {"CORE_RANGE", "ALL_RANGE", "ETC1", "ETC2"}, Kind::Pages);
        AddAll(rows, detail, "CORE_RANGE", {"RANGE1"}, Kind::Number);
        // The two switches name their from-to page differently, RANGE1_1 under CORE_RANGE and
        // RANGE1_2 under ALL_RANGE, so these rows cannot be merged into one loop over both.
        AddAll(rows, detail, "CORE_RANGE/RANGE1_1", {"MIN", "MAX"}, Kind::Number);
        AddAll(rows, detail, "ALL_RANGE/RANGE1_2", {"MIN", "MAX"}, Kind::Number);
        AddAll(rows, detail, "ETC1", {"UP_STR", "UP_MGC", "UP_HIT", "UP_AVOID", "UP_TOUGH", "UP_SKILL", "UP_KI"},
               Kind::Graphic);
    }
    for (const char* side : {"EASY_STATUS2_L", "EASY_STATUS2_R"}) {
        AddAll(rows, side, "", {"CRAN", "INFORMATION"}, Kind::Pages);
        AddAll(rows, side, "", {"UNKNOWN"}, Kind::Graphic);
        AddAll(rows, side, "", {"HP", "EN"}, Kind::Gauge);
        // The page and the number in it share a name, so the full path is
        // INFORMATION/HIT_PERCENT/HIT_PERCENT: the first is the switch's page, the second the
        // figure on it.
        AddAll(rows, side, "INFORMATION/HIT_PERCENT", {"HIT_PERCENT"}, Kind::Number);
        AddAll(rows, side, "INFORMATION/MENTAL", {"KI_PREVIEW"}, Kind::Number);
        AddAll(rows, side, "INFORMATION/REACTION", {"COUNTER_ACTION"}, Kind::Pages);
    }
    for (const char* side : {"PANEL_ACTION_L", "PANEL_ACTION_R"}) {
        const std::string at = std::string(side);
        AddAll(rows, "PANEL_BATTLEMAIN", at, {"WEAPON_NAME"}, Kind::Text);
        AddAll(rows, "PANEL_BATTLEMAIN", at, {"MARK_RANGE"}, Kind::Pages);
        AddAll(rows, "PANEL_BATTLEMAIN", at + "/MARK_RANGE", {"CORERANGE", "ALLRANGE"}, Kind::Any);
        AddAll(rows, "PANEL_BATTLEMAIN", at, {"HIT"}, Kind::Number);
        AddAll(rows, "PANEL_BATTLEMAIN", at, {"JOUTAI", "SPIRITS"}, Kind::Panel);
        AddAll(rows, "PANEL_BATTLEMAIN", at + "/JOUTAI", {"BACK", "ACTION", "MOVE", "TOUGH", "HIT", "AVOID"}, Kind::Any);
        // Two names stand for the run of icons here; a gap between them would not be noticed by
        // this row.
        AddAll(rows, "PANEL_BATTLEMAIN", at + "/SPIRITS", {"ICON1", "ICON18"}, Kind::Graphic);
    }
    AddAll(rows, "PANEL_BATTLEMAIN", "PANEL_BATTLESTART/ACTION_BUTTON", {"ATK", "AVOID", "DEF", "DONT_ATK"}, Kind::Button);
    AddAll(rows, "PANEL_BATTLEMAIN", "PANEL_BATTLESTART/DEMO_ONOFF", {"OFF_BUTTON", "ON_BUTTON"}, Kind::Button);
    AddAll(rows, "COUNTER_CIRCLE", "", {"COUNTER", "AVOID", "DEF"}, Kind::Button);
    for (const char* owner : {"PANEL_SUPPORT_PLAYER", "PANEL_SUPPORT_ENEMY"}) {
        for (const char* side : {"PANEL_SUPPORT_L", "PANEL_SUPPORT_R"}) {
            const std::string at = side;
            // Any leaves the type open, but the rows below that go through CHARA, CHARA1 and
            // CHARA4 also need those three to be something Step can go down into.
            AddAll(rows, owner, at, {"CHARA", "CHARA1", "CHARA2", "CHARA3", "CHARA4", "MARK_RANGE"}, Kind::Any);
            AddAll(rows, owner, at + "/CHARA1", {"CHIP"}, Kind::Button);
            AddAll(rows, owner, at + "/CHARA4", {"CHIP"}, Kind::Button);
            AddAll(rows, owner, at + "/CHARA", {"REMAIN"}, Kind::Number);
            AddAll(rows, owner, at, {"HIT"}, Kind::Number);
            AddAll(rows, owner, at, {"WEAPON_NAME"}, Kind::Text);
            AddAll(rows, owner, at, {"WEAPON_SELECT"}, Kind::Button);
            AddAll(rows, owner, at, {"HP"}, Kind::Gauge);
            AddAll(rows, owner, at, {"HP_MAX", "HP_NOW"}, Kind::Any);
        }
    }
    AddAll(rows, "TURN_CIRCLE", "", {"PHASEEND", "VICTORY", "SEARCH", "SYSTEM", "SAVE", "EXIT"}, Kind::Button);
    AddAll(rows, "TURNBALL", "TURN", {"TURN1", "TURN2"}, Kind::Number);
    AddAll(rows, "YESNO", "", {"YES", "NO"}, Kind::Button);
    // A square is looked up as a whole definition, so its path is empty; the literal lives as long
    // as the program and needs no keeping in AddAll.
    for (const char* square : {"SQU_GRID_G", "SQU_ACTIVE_G", "SQU_BLUE_G", "SQU_RED_G", "SQU_YELLOW_G"})
        rows.push_back({square, "", Kind::Graphic});
    AddAll(rows, "EASYSTATUS_DETAIL", "STATUS/STATUS", {"HP", "EN", "SP"}, Kind::Gauge);
    AddAll(rows, "EASYSTATUS_DETAIL", "STATUS/STATUS", {"LV", "NEXT", "KIRYOKU"}, Kind::Number);
    AddAll(rows, "EASYSTATUS_DETAIL", "", {"STATUS", "JOUTAI", "ENGO", "SPIRITS"}, Kind::Panel);
    AddAll(rows, "EASYSTATUS_DETAIL", "ENGO", {"BACK", "ENGO_ATK1", "ENGO_ATK4", "ENGO_DEF1", "ENGO_DEF4"}, Kind::Any);
    // HP and EN are plain numbers under this path, though the same names under STATUS/STATUS are
    // gauges. The path decides the kind, so these lists must not be joined.
    AddAll(rows, "EASYSTATUS_DETAIL", "CHIKEI/VALUES", {"HIT", "DEF", "HP", "EN", "SYOUGAI"}, Kind::Number);
    AddAll(rows, "CHARA_STATUS", "", {"CLEARTITLE", "EASY_STATUS", "BATTLE_STATUS"}, Kind::Panel);
    AddAll(rows, "CHARA_STATUS", "CLEARTITLE", {"BP_ALL", "FP_ALL", "TURN_ALL", "JUKUREN_ALL"}, Kind::Number);
    AddAll(rows, "CHARA_STATUS", "EASY_STATUS/STATUS", {"HP", "EN", "SP"}, Kind::Gauge);
    AddAll(rows, "CHARA_STATUS", "BATTLE_STATUS", {"MOVE", "JUMP", "QUICK", "TOUGH", "PENALTY", "GEKITSUI"},
           Kind::Number);
    AddAll(rows, "CHARA_STATUS", "CHARAPANEL", {"BASIC", "WEAPON"}, Kind::Panel);
    // The page BASIC itself holds a panel called BASIC, which is why the next row's path repeats
    // the name.
    AddAll(rows, "CHARA_STATUS", "CHARAPANEL/BASIC", {"BASIC", "SKILL", "TALENT", "SPIRITS", "ITEM"}, Kind::Panel);
    AddAll(rows, "CHARA_STATUS", "CHARAPANEL/BASIC/BASIC", {"STR", "MGC", "HIT", "AVD", "DEF", "SKL"}, Kind::Number);
    // The battle result.
    AddAll(rows, "PANEL_RESULT", "TITLE_CHARA", {"CHARANAME"}, Kind::Name);
    // PANEL_RESULT has no row for itself: a row for a child makes the definition first, and the
    // test stops there if that fails.
    AddAll(rows, "PANEL_RESULT", "TITLE_CHARA", {"CHARALEVEL"}, Kind::Number);
    AddAll(rows, "PANEL_RESULT", "TITLE_CHARA", {"CHARA"}, Kind::Graphic);
    AddAll(rows, "PANEL_RESULT", "GET_EXPBPFP", {"EXP", "BP", "FP"}, Kind::Number);
    AddAll(rows, "PANEL_RESULT", "GET_ITEM", {"ITEM1", "ITEM4"}, Kind::Text);
    AddAll(rows, "PANEL_BASICSTATUS", "", {"BASIC", "SKILL", "TALENT", "SPIRITS", "ITEM"}, Kind::Panel);
    AddAll(rows, "LEVELUP_FACE", "", {"FACE"}, Kind::Face);
    AddAll(rows, "LEVELUP_FACE", "", {"PRELEVEL", "UPLEVEL"}, Kind::Number);
    for (const char* line : {"LINE1", "LINE2", "LINE3"}) {
        AddAll(rows, "WEAPON_PANEL", line, {"CURSOL"}, Kind::Button);
        AddAll(rows, "WEAPON_PANEL", line, {"WEAPONNAME"}, Kind::Text);
        AddAll(rows, "WEAPON_PANEL", line, {"ATK", "HEIGHT"}, Kind::Number);
        AddAll(rows, "WEAPON_PANEL", line, {"CORE_RANGE", "ALL_RANGE"}, Kind::Pages);
        AddAll(rows, "WEAPON_PANEL", std::string(line) + "/ICON", {"ICON", "PMT"}, Kind::Pages);
    }
    for (const char* detail : {"DETAIL1", "DETAIL2", "DETAIL3"})
        AddAll(rows, "WEAPON_PANEL", std::string("DETAIL/") + detail,
               {"HIT", "CT", "TAMA_MAX", "TAMA_NOW", "EN_NOW", "EN_SPEND", "KI_NOW", "KI_WANT"}, Kind::Number);
    return rows;
}

class MapCommandsDataTest : public test::SampleDataTest {
protected:
    // The tests do not use this path themselves: those that need the definitions ask the
    // configuration for "SLG", and the token test names its own files.
    MapCommandsDataTest() : SampleDataTest("data1/gui/slg_commands.xml") {}
};

// Runs the whole table against one loaded set of definitions. A missing definition ends the test,
// while a missing or wrong child is recorded and the remaining rows still run.
TEST_F(MapCommandsDataTest, EveryScreenTheMapStatesMakeHasTheChildrenTheyLookUp)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef slg;
    // Capture starts before the load, so messages from loading and from building objects both
    // count.
    testfixture::ScopedLogCapture log;
    slg.LoadFile(ConfigStore().Get("SLG"));
    // Compared before any object is made, so that a complaint about the file is told apart from
    // one about building a child.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{}) << "the map's definitions load whole";
    // One object for each definition, made at its first row and used again by the later ones. The
    // map is declared after the definitions and is therefore destroyed before them.
    std::map<std::string, std::unique_ptr<CGuiObject>> made;
    for (const Lookup& row : MapScreenLookups()) {
        SCOPED_TRACE(std::string(row.definition) + " " + row.path);
        // Indexing inserts an empty pointer for a new name. The key is the text and not the
        // pointer, so equal names from different literals share one object.
        std::unique_ptr<CGuiObject>& obj = made[row.definition];
        if (!obj)
            obj.reset(slg.CreateObject(row.definition));
        ASSERT_NE(obj, nullptr) << "no definition";
        CGuiObject* found = Walk(obj.get(), row.path);
        // The walk may end in null, so that is tested first. The row's definition and path come
        // from the trace above; this message adds only the kind that was expected.
        EXPECT_TRUE(found && IsKind(found, row.kind)) << "not a " << KindName(row.kind);
    }
    EXPECT_EQ(log.Texts(), std::vector<std::string>{}) << "every child was built";
}

// The states pick these pages by number, so finding them by name is not enough: a page filed under
// another key would show the wrong content without any lookup failing.
TEST_F(MapCommandsDataTest, PagesAreFiledInTheOrderTheStatesSelectThemBy)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef slg;
    slg.LoadFile(ConfigStore().Get("SLG"));
    struct Row {
        const char* definition;
        const char* path;
        // The position in this list is the expected key, so the order matters: for INFORMATION,
        // HIT_PERCENT must answer 0, MENTAL 1 and REACTION 2.
        std::vector<const char*> pages;  // key 0, 1, 2 ...
    };
    const Row rows[] = {
        // Selected by the forecast mode (hit rate, morale, reaction) and by the unit's side.
        {"EASY_STATUS2_L", "INFORMATION", {"HIT_PERCENT", "MENTAL", "REACTION"}},
        {"EASY_STATUS2_R", "CRAN", {"PLAYER", "ENEMY", "NEUTRAL"}},
        {"EASYSTATUS_DETAIL", "STATUS/STATUS/CRAN", {"PLAYER", "ENEMY", "NEUTRAL"}},
    };
    for (const Row& r : rows) {
        std::unique_ptr<CGuiObject> obj(slg.CreateObject(r.definition));
        // A definition that cannot be made needs no test of its own: Walk hands the null on, the
        // cast of null is null, and the assertion below reports it.
        auto* pages = dynamic_cast<CCtrlPanel*>(Walk(obj.get(), r.path));
        ASSERT_NE(pages, nullptr) << r.definition << " " << r.path;
        for (std::size_t key = 0; key < r.pages.size(); ++key)
            EXPECT_EQ(pages->FindChildKey(r.pages[key]), static_cast<int>(key)) << r.definition << " " << r.pages[key];
    }
    // The weapon icon switch: fourteen pages, each a button the ring binds.
    std::unique_ptr<CGuiObject> ring(slg.CreateObject("WEAPON_CIRCLE"));
    auto* icon = dynamic_cast<CCtrlPanel*>(Walk(ring.get(), "WEAPON1/ICON"));
    ASSERT_NE(icon, nullptr);
    // Keys 0 to 13 must each give a button; a missing key and a page of another type both come out
    // of the cast as null. The table of lookups names only seven of these pages, so this loop
    // covers the rest.
    for (int key = 0; key < 14; ++key)
        EXPECT_NE(dynamic_cast<CButton*>(icon->FindChildByKey(key)), nullptr) << key;
}

// The weapon selection's detail panel fills eight figures, two of them what the unit has beside
// what the weapon needs; each figure has a caption of its own on its row, just left of it and
// clear of it, saying which figure it is: "EN ---180" with one caption for two numbers read as
// one figure.
TEST_F(MapCommandsDataTest, EveryFigureOfTheWeaponDetailHasItsOwnCaption)
{
    // The captions are found by rule, not listed: the figure's name with "_T" added, so EN_MAX
    // needs EN_MAX_T beside it in the same panel.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef slg;
    slg.LoadFile(ConfigStore().Get("SLG"));
    const std::pair<const char*, const char*> figures[] = {
        {"HIT_REVISION", "命中"}, {"CT_REVISION", "会心"},   {"EN_SPEND", "消費EN"},     {"EN_MAX", "残EN"},
        {"TAMA_ALL", "最大弾"},   {"TAMA_NOW", "残弾"},     {"KIRYOKU_WANT", "必要気力"}, {"KIRYOKU_NOW", "気力"}};
    for (const char* definition : {"PANEL_WEAPONSELECT", "PANEL_WEAPONSELECT2"}) {
        std::unique_ptr<CGuiObject> detail(slg.CreateObject(definition));
        ASSERT_NE(detail, nullptr) << definition;
        for (const auto& [figure, words] : figures) {
            SCOPED_TRACE(std::string(definition) + " " + figure);
            auto* value = dynamic_cast<CTextObject*>(Walk(detail.get(), figure));
            auto* caption = dynamic_cast<CTextObject*>(Walk(detail.get(), std::string(figure) + "_T"));
            ASSERT_NE(value, nullptr);
            ASSERT_NE(caption, nullptr) << "no caption of its own";
            // The expected words are written here in UTF-8 while the label holds Shift-JIS bytes,
            // so they are converted before the comparison; compared directly they would never
            // match.
            EXPECT_EQ(caption->GetLabelText(), orvascoEngine::Utf8ToSjis(words));
            // Both positions are read with the same flag from two children of one panel, so their
            // difference is the distance between them.
            CDrawState v, c;
            value->GetDrawState(v, false);
            caption->GetDrawState(c, false);
            int w = 0, h = 0;
            caption->GetTextSize(w, h);
            EXPECT_EQ(c.y, v.y) << "the caption stands off its figure's row";
            // The gap runs from the caption's right edge to the figure's left edge and may be 4 to
            // 32 pixels. A caption at x 10 that is 48 wide ends at 58, so its figure may start
            // from 62 to 90.
            EXPECT_GE(v.x - (c.x + w), 4) << "the caption runs into its figure";
            EXPECT_LE(v.x - (c.x + w), 32) << "the caption stands far from its figure";
        }
    }
}

TEST_F(MapCommandsDataTest, ARangeFromToReadsAsTwoDistancesAndADash)
{
    // The weapon panels show "1-2": between the two numbers a flat bar no taller than a digit,
    // not a lettered mark.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    // The range is checked on the definition CMD_RANGE itself, not inside the panels that show it.
    CGuiDef slg;
    slg.LoadFile(ConfigStore().Get("SLG"));
    std::unique_ptr<CGuiObject> range(slg.CreateObject("CMD_RANGE"));
    for (const char* page : {"RANGE1_1", "RANGE1_2"}) {
        SCOPED_TRACE(page);
        auto* minimum = dynamic_cast<CNumberObject*>(Walk(range.get(), std::string(page) + "/MIN"));
        auto* dash = dynamic_cast<CGraphicObject*>(Walk(range.get(), std::string(page) + "/DASH"));
        // Both pointers are used right below, so a missing page, number or dash has to stop the
        // test here.
        ASSERT_TRUE(minimum && dash);
        // The ink comes as one string for each pixel row, so size() is the height and the length
        // of the first row is the width.
        const std::vector<std::string> bar = test::SpriteInk(dash->GetSprite());
        const std::vector<std::string> digit = test::SpriteInk(minimum->GetSprite(1));
        // An empty picture has no first row, so this must come before bar[0] is read.
        ASSERT_FALSE(bar.empty());
        ASSERT_FALSE(digit.empty());
        // Flat means at least three times as wide as high: a bar 2 rows high must be 6 or more
        // pixels wide.
        EXPECT_LE(3 * bar.size(), bar[0].size()) << "the dash is no flat bar";
        EXPECT_LT(bar.size(), digit.size()) << "the dash stands taller than a digit";
        // A '0' marks a pixel without ink, so a solid bar has none in any row; a letter's strokes
        // would leave some.
        for (const std::string& row : bar)
            EXPECT_EQ(row.find('0'), std::string::npos) << "the dash has a gap or a letter in it";
    }
}

// Makes each clip by the name the unit sprites use for its slot, so a file that lacks one, or
// spells it differently, fails with the file and the clip named.
TEST_F(MapCommandsDataTest, EveryTokenHasItsThirtyTwoClips)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    for (const char* file : {"map/lead.xml", "map/raider.xml", "map/automaton.xml"}) {
        // The symbols and the log are new for each file, so one token's clips cannot stand in for
        // another's and messages are charged to the right file.
        CSymbolManager symbols;
        testfixture::ScopedLogCapture log;
        symbols.LoadFile(file);
        // The count comes from the sprite class, so a slot added there is checked here without a
        // change.
        for (int slot = 0; slot < CUnitSpriteAnimations::kSlots; ++slot) {
            const char* name = CUnitSpriteAnimations::SlotClipName(slot);
            std::unique_ptr<CGuiObject> clip(symbols.CreateInstanceByName(name));
            EXPECT_NE(clip, nullptr) << file << " " << name;
        }
        // Checked after the loop so that it covers loading the file as well as making its clips.
        EXPECT_EQ(log.Texts(), std::vector<std::string>{}) << file;
    }
}

} // namespace
