// The sample game's map screens read as the map's states read them: every panel the outcome,
// options, save, result, compact-display and map-weapon states make, with the kind of each child
// they look up; the map's common clips and the units' own clips; the sounds and the theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/cache/sound_cache.h"
#include "engine/files/archive_finder.h"
#include "engine/files/name_list.h"
#include "game/app/config_store.h"
#include "game/gui/button.h"
#include "game/gui/clip_wait.h"
#include "game/gui/face_object.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/movie_clip.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/audio/se_helpers.h"
#include "game/audio/sound_globals.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/text_object.h"
#include "game/tables/global_tables.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"

namespace VDR {
namespace {

// The kinds the states cast their objects to.
enum class Kind { kPanel, kCtrl, kButton, kNumber, kDigitSets, kGraphic, kText, kPopupText, kFace, kAny };

bool IsKind(CGuiObject* obj, Kind kind)
{
    switch (kind) {
    case Kind::kPanel: return dynamic_cast<IPanel*>(obj) != nullptr;
    case Kind::kCtrl: return dynamic_cast<CCtrlPanel*>(obj) != nullptr;
    case Kind::kButton: return dynamic_cast<CButton*>(obj) != nullptr;
    case Kind::kNumber: return dynamic_cast<CNumberBase*>(obj) != nullptr;
    case Kind::kDigitSets: return dynamic_cast<CNumberSwitch*>(obj) != nullptr;
    case Kind::kGraphic: return dynamic_cast<CGraphicObject*>(obj) != nullptr;
    case Kind::kText: return dynamic_cast<CTextObject*>(obj) != nullptr;
    case Kind::kPopupText: return dynamic_cast<CHoverText*>(obj) != nullptr;
    case Kind::kFace: return dynamic_cast<CFaceObject*>(obj) != nullptr;
    case Kind::kAny: return obj != nullptr;
    }
    return false;
}

struct ChildRow {
    std::string path;
    Kind kind;
};

struct PanelRow {
    const char* name;
    Kind kind;
    std::vector<ChildRow> children;
};

std::vector<ChildRow> Levels(const std::string& panel)
{
    std::vector<ChildRow> rows;
    for (int level = 0; level <= 10; ++level)
        rows.push_back({panel + "/VOLUME_BUTTON_" + std::to_string(level), Kind::kButton});
    return rows;
}

std::vector<ChildRow> Join(std::vector<ChildRow> a, const std::vector<ChildRow>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The definitions one file of the interface holds (its top-level elements' names) and the files
// it includes, in order. Tags are scanned as text: comments and the declaration are skipped.
struct MapDefinitionFile {
    std::vector<std::string> names;
    std::vector<std::string> includes;
};

std::string MapDefinitionAttribute(const std::string& tag, const std::string& attribute)
{
    const std::string key = " " + attribute + "=\"";
    std::size_t at = tag.find(key);
    if (at == std::string::npos)
        return {};
    at += key.size();
    std::size_t end = tag.find('"', at);
    return end == std::string::npos ? std::string() : tag.substr(at, end - at);
}

MapDefinitionFile ScanMapDefinitionFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    MapDefinitionFile file;
    int depth = 0;
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at)) {
        if (text.compare(at, 4, "<!--") == 0) {
            std::size_t end = text.find("-->", at);
            at = end == std::string::npos ? text.size() : end + 3;
            continue;
        }
        std::size_t end = text.find('>', at);
        if (end == std::string::npos)
            break;
        const std::string tag = text.substr(at, end + 1 - at);
        at = end + 1;
        if (tag[1] == '?' || tag[1] == '!')
            continue;
        if (tag[1] == '/') {
            --depth;
            continue;
        }
        if (depth == 1) {
            if (tag.compare(0, 9, "<include ") == 0)
                file.includes.push_back(MapDefinitionAttribute(tag, "src"));
            else if (std::string name = MapDefinitionAttribute(tag, "name"); !name.empty())
                file.names.push_back(name);
        }
        if (tag[tag.size() - 2] != '/')
            ++depth;
    }
    return file;
}

// Runs in demo/ with the key table and the sound names read, as the game has them at start.
class MapPanelsDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* source = std::getenv("VDR_SOURCE_DIR");
        std::filesystem::path root = source ? std::filesystem::path(source)
                                            : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
        if (!std::filesystem::exists(root / "demo" / "data1" / "config.xml"))
            GTEST_SKIP() << "no sample game under " << root;
        saved = std::filesystem::current_path();
        std::filesystem::current_path(root / "demo");
        orvascoEngine::ResetBaseFolder();
        GlobalTables() = CGlobalTables();
        SoundGlobals().soundEffectNames.Clear();
        ConfigStore().Clear();
        LoadConfig(&ConfigStore(), "data1/config.xml");
        orvascoEngine::LoadNameList(&SoundGlobals().soundEffectNames, ConfigStore().Get("SE_ID"));
    }
    void TearDown() override
    {
        if (!saved.empty()) {
            std::filesystem::current_path(saved);
            orvascoEngine::ResetBaseFolder();
        }
        SoundGlobals().soundEffectNames.Clear();
        ConfigStore().Clear();
    }
    std::filesystem::path saved;
};

TEST_F(MapPanelsDataTest, EveryPanelTheMapStatesMakeHasTheChildrenTheyLookUpOfTheirKind)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef slg;
    testfixture::ScopedLogCapture log;
    slg.LoadFile(ConfigStore().Get("SLG"));
    // The battle list's victory file goes into the same definitions after them.
    slg.LoadFile("data1/gui/slg_result.xml");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});

    std::vector<ChildRow> penaltyRows = {{"BP_SUM", Kind::kNumber}};
    for (int row = 1; row <= 9; ++row) {
        const std::string at = "DEATH_CHARAS/CHARA" + std::to_string(row);
        penaltyRows.push_back({at, Kind::kPanel});
        penaltyRows.push_back({at + "/CHARA", Kind::kGraphic});
        penaltyRows.push_back({at + "/NUM", Kind::kNumber});
    }
    std::vector<ChildRow> options = {{"OK", Kind::kButton}, {"VOLUME_BGM", Kind::kPanel}, {"VOLUME_SE", Kind::kPanel}};
    for (const char* name : {"ON_GRID", "ON_FRAME", "ON_MUSICCHANGE", "ON_HELP"}) {
        options.push_back({name, Kind::kPanel});
        options.push_back({std::string(name) + "/ON", Kind::kButton});
        options.push_back({std::string(name) + "/OFF", Kind::kButton});
    }
    options = Join(Join(options, Levels("VOLUME_BGM")), Levels("VOLUME_SE"));
    std::vector<ChildRow> compact;
    for (const std::string half : {"PLAYER", "ENEMY"}) {
        compact.push_back({half, Kind::kPanel});
        compact.push_back({half + "/DAMAGE", Kind::kDigitSets});
        compact.push_back({half + "/HEADER", Kind::kCtrl});
        compact.push_back({half + "/CHIP", Kind::kAny});
        compact.push_back({half + "/SERIF", Kind::kAny});
        for (const char* page : {"CUR", "SPIRIT", "ITEM", "PIT"})
            compact.push_back({half + "/HEADER/" + page, Kind::kAny});
    }
    const std::vector<ChildRow> speech = {{"BACK", Kind::kGraphic}, {"FACE", Kind::kFace}, {"NAME", Kind::kFace},
                                          {"MSG_TEXT", Kind::kText}, {"NEXT_T", Kind::kText}};
    const PanelRow rows[] = {
        {"PANEL_CONTINUE", Kind::kPanel, {{"SAVE", Kind::kButton}, {"MAP", Kind::kButton}, {"TITLE", Kind::kButton}}},
        {"PANEL_PENALTY", Kind::kPanel, penaltyRows},
        {"PANEL_ANNOUNCE", Kind::kPanel,
         {{"CHANGE", Kind::kCtrl}, {"CHANGE/VICTORY", Kind::kPanel}, {"CHANGE/EXPERT_GET", Kind::kAny}}},
        {"EXIT", Kind::kPanel, {{"GOTITLE", Kind::kButton}, {"ENDGAME", Kind::kButton}}},
        {"SAVELOAD", Kind::kPanel, {{"SAVE", Kind::kButton}, {"LOAD", Kind::kButton}}},
        {"SYSTEM", Kind::kPanel, options},
        {"PANEL_RESULT", Kind::kPanel,
         {{"TITLE_CHARA", Kind::kPanel}, {"TITLE_CHARA/CHARANAME", Kind::kGraphic},
          {"TITLE_CHARA/CHARALEVEL", Kind::kNumber}, {"TITLE_CHARA/CHARA", Kind::kGraphic},
          {"GET_EXPBPFP", Kind::kPanel}, {"GET_EXPBPFP/EXP", Kind::kNumber}, {"GET_EXPBPFP/BP", Kind::kNumber},
          {"GET_EXPBPFP/FP", Kind::kNumber}, {"GET_ITEM", Kind::kPanel}, {"GET_ITEM/ITEM1", Kind::kPopupText},
          {"GET_ITEM/ITEM4", Kind::kPopupText}}},
        {"PANEL_BASICSTATUS", Kind::kPanel, {}},
        {"LEVELUP_FACE", Kind::kPanel,
         {{"FACE", Kind::kFace}, {"PRELEVEL", Kind::kNumber}, {"UPLEVEL", Kind::kNumber}}},
        {"PANEL_DEMOOFF", Kind::kPanel, compact},
        {"PANEL_MAPWEAPON", Kind::kPanel,
         {{"DEMO_ONOFF", Kind::kCtrl}, {"DEMO_ONOFF/ON_BUTTON", Kind::kButton},
          {"DEMO_ONOFF/OFF_BUTTON", Kind::kButton}, {"BATTLESTART", Kind::kButton}}},
        {"PANEL_VICTORY", Kind::kPanel,
         {{"TITLE/CAPTER", Kind::kNumber}, {"TITLE/STORYTITLE", Kind::kText}, {"VICTORY", Kind::kCtrl},
          {"LOSE", Kind::kCtrl}, {"EXPERT", Kind::kCtrl}}},
        {"TURNBALL", Kind::kPanel,
         {{"COLOR", Kind::kButton}, {"TURN", Kind::kPanel}, {"TURN/TURN1", Kind::kNumber}, {"TURN/TURN2", Kind::kNumber}}},
        // The speech windows: the message window shows the speaker's face and name plate on
        // face objects, the words on a text, and a sign that a click reads on.
        {"MSG_LEFT", Kind::kPanel, speech},
        {"MSG_RIGHT", Kind::kPanel, speech},
    };
    for (const PanelRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<CGuiObject> object(slg.CreateObject(row.name));
        ASSERT_TRUE(IsKind(object.get(), row.kind));
        auto* panel = dynamic_cast<IPanel*>(object.get());
        for (const ChildRow& child : row.children)
            EXPECT_TRUE(IsKind(panel->FindByPath(child.path), child.kind)) << child.path;
    }
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

// The definitions load first come, first kept: a name written by two of the map's files would let
// one silently hide the other, so each name has one file.
TEST_F(MapPanelsDataTest, NoDefinitionNameIsWrittenTwiceAcrossTheMapsFiles)
{
    std::map<std::string, std::string> owner;
    std::vector<std::string> pending{ConfigStore().Get("SLG")};
    std::set<std::string> seen;
    while (!pending.empty()) {
        std::string path = pending.front();
        pending.erase(pending.begin());
        for (char& c : path)
            if (c == '\\')
                c = '/';
        if (!seen.insert(path).second)
            continue;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        MapDefinitionFile file = ScanMapDefinitionFile(path);
        // Every file holds definitions, or gathers the files that do.
        EXPECT_FALSE(file.names.empty() && file.includes.empty()) << path;
        for (const std::string& name : file.names) {
            auto [it, fresh] = owner.emplace(name, path);
            EXPECT_TRUE(fresh) << name << " is written by " << it->second << " and by " << path;
        }
        pending.insert(pending.end(), file.includes.begin(), file.includes.end());
    }
    EXPECT_GE(seen.size(), 4u);
}

TEST_F(MapPanelsDataTest, TheAnnounceRowsAndTheCompactHeaderPagesSitUnderTheKeysTheStatesSelect)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef slg;
    slg.LoadFile(ConfigStore().Get("SLG"));
    slg.LoadFile("data1/gui/slg_result.xml");
    // The announcement's rows: victory, defeat and expert under keys 0-2.
    std::unique_ptr<CGuiObject> announce(slg.CreateObject("PANEL_ANNOUNCE"));
    auto* page = dynamic_cast<IPanel*>(dynamic_cast<IPanel*>(announce.get())->FindByPath("CHANGE/VICTORY"));
    ASSERT_NE(page, nullptr);
    for (int key = 0; key < 3; ++key)
        EXPECT_NE(page->FindChildByKey(key), nullptr) << key;
    EXPECT_EQ(page->FindChildByKey(3), nullptr);
    // The exchange's four rows are the header's pages 0-3.
    std::unique_ptr<CGuiObject> compact(slg.CreateObject("PANEL_DEMOOFF"));
    auto* header = dynamic_cast<CCtrlPanel*>(dynamic_cast<IPanel*>(compact.get())->FindByPath("PLAYER/HEADER"));
    ASSERT_NE(header, nullptr);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(header->FindChildKey("ROW" + std::to_string(row)), row);
    // The exchange's two sides are named alike, each with its side: the attacker's and the
    // defender's (the map weapon's target heads its half with the defender's page).
    const char* const sides[] = {"攻撃側", "防御側", "援護攻撃", "援護防御"};
    for (int row = 0; row < 4; ++row) {
        auto* page = dynamic_cast<IPanel*>(header->FindChildByKey(row));
        auto* word = page ? dynamic_cast<CTextObject*>(page->FindChild("WORD")) : nullptr;
        ASSERT_NE(word, nullptr) << row;
        EXPECT_EQ(word->GetLabelText(), orvascoEngine::Utf8ToSjis(sides[row])) << row;
    }
    // Chapter 1's conditions: page 0 of each list, the index its battle list sets.
    std::unique_ptr<CGuiObject> view(slg.CreateObject("PANEL_VICTORY"));
    for (const char* list : {"VICTORY", "LOSE", "EXPERT"}) {
        auto* pages = dynamic_cast<CCtrlPanel*>(dynamic_cast<IPanel*>(view.get())->FindChild(list));
        ASSERT_NE(pages, nullptr) << list;
        EXPECT_NE(pages->FindChildByKey(0), nullptr) << list;
    }
}

// The terrain panel shows the figures the cell under the pointer gives (its corrections, what it
// heals or harms, its height); the map file names no terrain, so its caption heads those figures
// rather than standing as a label whose value is missing.
TEST_F(MapPanelsDataTest, TheTerrainPanelsCaptionHeadsItsFigures)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef slg;
    slg.LoadFile(ConfigStore().Get("SLG"));
    std::unique_ptr<CGuiObject> terrain(slg.CreateObject("CMD_TERRAIN"));
    ASSERT_NE(terrain, nullptr);
    auto* caption = dynamic_cast<CTextObject*>(dynamic_cast<IPanel*>(terrain.get())->FindChild("CAPTION"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetLabelText(), SJIS("地形効果"));
}

// The compact display shows each amount with its sign (positive amounts with a plus): damage, in
// the loss digits of either half, reads as a loss, "-947", and a cure, in the gain digits, as a
// gain, "+947". The sign is the last sprite a number draws (it draws right to left).
TEST_F(MapPanelsDataTest, TheCompactDisplaysDamageReadsAsALossAndACureAsAGain)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef slg;
    slg.LoadFile(ConfigStore().Get("SLG"));
    std::unique_ptr<CGuiObject> compact(slg.CreateObject("PANEL_DEMOOFF"));
    ASSERT_NE(compact, nullptr);
    struct Row {
        const char* half;
        int digits;
        bool loss;
    } rows[] = {{"ENEMY", 0, true}, {"PLAYER", 1, true}, {"PLAYER", 2, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.half) + " digits " + std::to_string(r.digits));
        auto* damage = dynamic_cast<CNumberSwitch*>(
            dynamic_cast<IPanel*>(compact.get())->FindByPath(std::string(r.half) + "/DAMAGE"));
        ASSERT_NE(damage, nullptr);
        damage->SelectDigits(r.digits);
        damage->SetShowPlus(true);
        auto sign = [&](int value) {
            test::TestContext t;
            damage->SetValue(value);
            damage->Process(t.Draw());
            // The three digits and the sign.
            EXPECT_EQ(t.destination.calls.size(), 4u);
            return t.destination.calls.empty() || !t.destination.calls.back().rect
                       ? orvascoEngine::Rect{}
                       : *t.destination.calls.back().rect;
        };
        const orvascoEngine::Rect positive = sign(947), negative = sign(-947);
        const bool same = positive.left == negative.left && positive.top == negative.top &&
                          positive.right == negative.right && positive.bottom == negative.bottom;
        EXPECT_EQ(same, r.loss) << "the sign of 947 is drawn from " << positive.left << "," << positive.top
                                << ", the minus of -947 from " << negative.left << "," << negative.top;
    }
}

TEST_F(MapPanelsDataTest, TheMapsClipsAreClipsThatEndAndTheirSoundsAreListed)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    CSymbolManager effects;
    effects.LoadFile(ConfigStore().Get("MAP_EFFECT"));
    const std::vector<std::string> others = {"MAP_CLEAR", "GAME_OVER", "ARIVE", "ARIVE_BOSS", "ARIVE_DUSKMARA",
                                             "BOM", "EXIT", "BEACON", "PHOTON"};
    // The compact display's words: the exchange's 15, then the commands' 29.
    std::vector<std::string> names = {"BASHI", "MISS_R", "MISS_L", "DEF", "CRITY", "ENGO_ATK", "ENGO_DEF", "BUNSHIN",
                                      "COUNTER", "BARRIER_L", "BARRIER_R", "STATUS_UP_L", "STATUS_UP_R",
                                      "CONDITION_L", "CONDITION_R"};
    for (const char* word : {"FIREBALL", "SPIRIT", "AVOID", "TOUGH", "DEFENCE", "CONCENT", "HIT", "ACC", "JUMP",
                             "AWAKE", "GUTS", "VERYGUTS", "TRUST", "FRIEND", "SUPPLY", "HOPE", "POWER", "ENCOURAGE",
                             "SNIPE", "DIRECT", "CHARGE", "SPY", "WEAK", "EASYON", "MIRACLE", "FORTUNE", "EFFORT",
                             "FAITH", "PROVO"})
        names.push_back(word);
    int longestWord = 0;
    for (const std::string& name : names) {
        std::unique_ptr<CGuiObject> obj(effects.CreateInstanceByName(name));
        if (auto* clip = dynamic_cast<CMovieClip*>(obj.get()))
            longestWord = std::max(longestWord, ClipLength(*clip));
    }
    // A spirit's or an item's word shows where the served unit's chip is: it stands beside the
    // chip (its left edge right of the chip's middle), not over it.
    for (std::size_t i = 15; i < names.size(); ++i) {
        std::unique_ptr<CGuiObject> obj(effects.CreateInstanceByName(names[i]));
        auto* clip = dynamic_cast<CMovieClip*>(obj.get());
        CMovieLayer* layer = clip ? clip->GetLayer(0) : nullptr;
        CDrawHolder* first = layer ? layer->GetKeyframe(0) : nullptr;
        ASSERT_NE(first, nullptr) << names[i];
        CDrawState at;
        ASSERT_NE(first->GetDrawState(at, false), nullptr) << names[i];
        EXPECT_GE(at.x, 16) << names[i];
    }
    names.insert(names.begin(), others.begin(), others.end());
    for (const std::string& name : names) {
        std::unique_ptr<CGuiObject> obj(effects.CreateInstanceByName(name));
        auto* clip = dynamic_cast<CMovieClip*>(obj.get());
        ASSERT_NE(clip, nullptr) << name;
        // A clip of another kind starts again when it ends: every wait on it would time out.
        EXPECT_EQ(clip->GetKind(), ClipDemo) << name;
        EXPECT_GT(ClipLength(*clip), 5) << name;
        EXPECT_LT(ClipLength(*clip), 120) << name;
    }
    // The units' own clips of the compact display, beside their tokens.
    for (const char* file : {"map/lead.xml", "map/raider.xml", "map/automaton.xml"}) {
        CSymbolManager unit;
        unit.LoadFile(file);
        for (const char* name : {"ATK", "DEFENCE", "AVOID_L", "AVOID_R", "DAMAGE", "ITEM", "ITEM_COUNTER"}) {
            std::unique_ptr<CGuiObject> obj(unit.CreateInstanceByName(name));
            auto* clip = dynamic_cast<CMovieClip*>(obj.get());
            ASSERT_NE(clip, nullptr) << file << " " << name;
            EXPECT_EQ(clip->GetKind(), ClipDemo) << file << " " << name;
            EXPECT_GT(ClipLength(*clip), 5) << file << " " << name;
            // The display waits on the word over a struck, guarding or served unit, not on the
            // unit's clip, and a clip that has ended hides itself: the unit's chip would vanish
            // from its frame while the word is still up (and, after an item or a spirit, while
            // its number stays 17 updates more).
            const std::string n = name;
            if (n == "DEFENCE" || n == "DAMAGE") {
                EXPECT_GE(ClipLength(*clip), longestWord) << file << " " << name;
            }
            if (n == "ITEM" || n == "ITEM_COUNTER") {
                EXPECT_GE(ClipLength(*clip), longestWord + 17) << file << " " << name;
            }
        }
    }
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});

    orvascoEngine::CSoundCache sounds;
    EXPECT_EQ(sounds.LoadList(ConfigStore().Get("SE")), 0);
    for (const char* name : {"OK", "HIT", "MISS", "KNOCK", "LV_UP"}) {
        const int n = SoundGlobals().soundEffectNames.Find(name);
        ASSERT_GE(n, 0) << name;
        ASSERT_EQ(sounds.Entries().count(n), 1u) << name;
        EXPECT_TRUE(orvascoEngine::CArchiveFinder::FileExists(sounds.Entries().at(n)->path)) << name;
    }
    orvascoEngine::CBgmCache music;
    EXPECT_EQ(music.LoadList(ConfigStore().Get("BGM"), false), 0);
    EXPECT_TRUE(music.LoadNames(ConfigStore().Get("BGM_ID")));
    const int theme = music.FindTrack("MOOR_ROAD");
    ASSERT_GE(theme, 0);
    ASSERT_EQ(music.Entries().count(theme), 1u);
    EXPECT_TRUE(orvascoEngine::CArchiveFinder::FileExists(music.Entries().at(theme)->path));
}

} // namespace
} // namespace VDR
