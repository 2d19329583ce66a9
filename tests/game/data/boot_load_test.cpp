/*
 * Runs the whole boot load on tiny files: LoadGameData asks a key lookup for paths, fills the
 * given targets and the global tables, and returns a list of failures. The fixture writes the
 * files, keeps the key-to-path map and supplies readers that record their calls. A test first
 * changes a key, a file or a reader, then loads, then compares order numbers and kinds of failure,
 * or log lines, and what was loaded all the same. Ids are zero-based line numbers of the name
 * lists, so RIVAL and BOW both resolve to 1.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "data_test_util.h"
#include "engine/files/data_file.h"
#include "game/data/boot_load.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/item_effects.h"
#include "game/data/items.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "tests/engine/runtime/runtime_test_support.h"

namespace VDR {
namespace {

// A one-name-per-line reader like the game's, recording the order of the calls.
int ReadLines(std::vector<std::string>* log, const std::string& path, const std::function<void(int, const std::string&)>& put)
{
    // Recorded before the read, so a path that cannot be read still shows up as a call.
    log->push_back(path);
    orvascoEngine::CDataFile file;
    int r = file.Read(path);
    std::string line;
    // The index advances on blank lines too, because an id is a line position: the item list's
    // "Medicine", "", "Curry" must become 0, 1 and 2.
    for (int i = 0; file.ReadLine(&line) == 0; ++i)
        put(i, line);
    // The loader gets the result of opening the file; running out of lines is the normal end of
    // the loop and no error.
    return r;
}

// The readers and the lookup capture the fixture and targets points into it, so a test may alter
// keys, files or a reader right up to its LoadGameData call.
struct BootFixture : ::testing::Test {
    // Its files are in the program's temporary folder, made the game's folder.
    vdr_test::ScopedBaseFolder base{test::TempPath("")};
    void SetUp() override
    {
        test::ResetTables();
        // Writes one file and enters its path under the key, so a key and its file cannot drift
        // apart.
        auto file = [this](const std::string& key, const std::string& name, const std::string& text) {
            std::string path = test::TempPath(name);
            test::WriteFile(path, text);
            keys[key] = path;
        };
        // These two files have no key of their own: the face map names the face file and that one
        // names the sprite file, so their paths must be known before the outer texts are put
        // together.
        std::string sprites = test::TempPath("boot_sprites.xml");
        test::WriteFile(sprites, "<spritedef></spritedef>");
        std::string face = test::TempPath("boot_face.xml");
        test::WriteFile(face, "<face><spritedef src=\"" + sprites + "\"/></face>");
        file("FACE_MAP", "boot_facemap.xml", "<facemap><face name=\"F_HERO\" src=\"" + face + "\"/></facemap>");
        // The one list with CR LF line ends. RIVAL in the XML files below resolves only if the
        // carriage return is not kept as part of the name.
        file("CHARA_ID", "boot_chara.txt", "HERO\r\nRIVAL\r\n");
        file("WEAPON_ID", "boot_weapon.txt", "SWORD\nBOW\n");
        file("FLAG_ID", "boot_flag.txt", "SEEN\nOPENED\n");
        file("SCENARIO", "boot_scenario.xml",
             "<game><scenario id=\"S0\"><title no=\"1\">t</title><event><chara id=\"RIVAL\"/></event></scenario></game>");
        // This definition refers to a character, a face and a weapon by name, so it needs the face
        // map and both name lists loaded before it.
        file("CHARA_INIT", "boot_chara.xml",
             "<chara><character id=\"RIVAL\"><init name=\"r\"><face id=\"F_HERO\"/><map src=\"m\"/>"
             "<demo src=\"d\" symbol=\"s\"/><weapon id=\"BOW\"/></init></character></chara>");
        file("CHARA_GROWTH", "boot_status.xml",
             "<status><growth type=\"FIGHT_SLOW\"><growthinfo lv=\"2\"><fund strength=\"1\" magic=\"1\" hit=\"1\" "
             "defence=\"1\" avoid=\"1\" skill=\"1\" sp=\"1\"/></growthinfo></growth></status>");
        file("ITEM_NAME", "boot_items.txt", "Medicine\n\nCurry\n");
        for (const char* key : {"WEAPON_INIT", "ABILITY", "SPIRIT", "ITEM"})
            keys[key] = std::string("later_") + key;

        readers.nameList = [this](orvascoEngine::CNameTable* table, const std::string& path) {
            return ReadLines(&calls, path, [table](int i, const std::string& l) { table->Add(l, i); });
        };
        readers.lineTable = [this](std::map<int, std::string>* table, const std::string& path) {
            return ReadLines(&calls, path, [table](int i, const std::string& l) { (*table)[i] = l; });
        };
        // Reports success without touching the path, so these loads add no failures of their own.
        auto later = [this](const std::string& path) {
            calls.push_back(path);
            return 0;
        };
        // Each of the four members gets its own copy of the lambda, so a test can replace or clear
        // one without changing the others.
        readers.weapons = readers.skills = readers.spirits = readers.items = later;
        targets = {&faces, &characters, &scenarios};
    }

    KeyLookup Lookup()
    {
        // An unknown key gives an empty path, which the load reports as kMissingKey. The map is
        // searched when called, so keys erased after SetUp are missed as intended.
        return [this](const std::string& key) {
            auto it = keys.find(key);
            return it == keys.end() ? std::string() : it->second;
        };
    }

    std::map<std::string, std::string> keys;
    std::vector<std::string> calls;
    CBootReaders readers;
    CFaceTable faces;
    CCharaDatabase characters;
    CScenarioTable scenarios;
    CBootTargets targets;
};

TEST_F(BootFixture, EverythingLoadsInOrderAndNamesResolve)
{
    EXPECT_TRUE(LoadGameData(Lookup(), targets, readers).empty());
    // Only loads that go through a reader are recorded; the face map, scenarios, definitions and
    // growth do not appear here and are checked by their results below.
    EXPECT_EQ(calls, (std::vector<std::string>{keys["CHARA_ID"], keys["WEAPON_ID"], keys["FLAG_ID"],
                                               keys["WEAPON_INIT"], keys["ABILITY"], keys["SPIRIT"],
                                               keys["ITEM_NAME"], keys["ITEM"]}));
    // RIVAL is the second line of its list, hence id 1; F_HERO is the only face, hence number 0.
    const CCharaDefinition* rival = characters.Find(1);
    ASSERT_NE(rival, nullptr);
    EXPECT_EQ(rival->faceNumber, 0);
    EXPECT_EQ(rival->weapons, (std::vector<std::int32_t>{1}));
    // The growth type word FIGHT_SLOW selects table 4, which holds the single level 2 entry of the
    // file.
    EXPECT_EQ(characters.GrowthTable(4)->Entries().size(), 1u);
    EXPECT_EQ(scenarios.Find(0)->eventCharacters, (std::set<std::int32_t>{1}));
    // The blank second line keeps its place as an empty name; dropping it would move Curry from 2
    // to 1.
    EXPECT_EQ(GlobalTables().itemNames.at(1), "");
    EXPECT_EQ(GlobalTables().itemNames.at(2), "Curry");
    EXPECT_EQ(GlobalTables().flagIds.Find("OPENED"), 1);
}

TEST_F(BootFixture, WithoutFlagListEveryFlagNameSharesOneId)
{
    keys.erase("FLAG_ID");
    std::vector<CBootFailure> failures = LoadGameData(Lookup(), targets, readers);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].order, 4);
    EXPECT_EQ(failures[0].kind, CBootFailure::kMissingKey);
    CProgressStore store;
    store.Reset();
    // With no list neither name can be found, and both fall back to the same id, so setting SEEN
    // also makes OPENED test as set.
    store.SetFlag("SEEN", 1);
    EXPECT_TRUE(store.TestFlag("OPENED", 1));
}

TEST_F(BootFixture, MissingKeysFilesAndReadersAreReportedAndLaterLoadsStillRun)
{
    // Four different faults, one for each failure kind: no key, no file, an unknown growth word
    // that stops the parse, and a reader that is not set. The SPIRIT key itself stays valid.
    keys.erase("FACE_MAP");
    keys["CHARA_INIT"] = test::TempPath("boot_absent.xml");
    test::WriteFile(keys["CHARA_GROWTH"], "<status><growth type=\"NOPE\"></growth></status>");
    readers.spirits = nullptr;
    std::vector<CBootFailure> failures = LoadGameData(Lookup(), targets, readers);
    std::vector<std::pair<int, CBootFailure::Kind>> got;
    for (const CBootFailure& f : failures)
        got.emplace_back(f.order, f.kind);
    // The failures come back in load order, and each number is the fixed position of its load, not
    // a count of failures.
    EXPECT_EQ(got, (std::vector<std::pair<int, CBootFailure::Kind>>{{1, CBootFailure::kMissingKey},
                                                                     {6, CBootFailure::kUnreadable},
                                                                     {7, CBootFailure::kStoppedParse},
                                                                     {10, CBootFailure::kNoReader}}));
    EXPECT_TRUE(faces.Faces().empty());
    EXPECT_TRUE(characters.Definitions().empty());
    // The scenarios and the item names load after the first failure, and the item names after the
    // last one but nothing, so their presence shows that the load goes on.
    EXPECT_EQ(scenarios.Entries().size(), 1u);
    EXPECT_EQ(GlobalTables().itemNames.size(), 3u);
}

// A key the table lacks reads as an empty path and its reader still runs: the effects of the
// skills, spirits and items are made in code whatever the key table says; only their icons
// would have come from the file.
TEST_F(BootFixture, WithoutTheRegistryKeysTheEffectsAreStillMade)
{
    for (const char* key : {"ABILITY", "SPIRIT", "ITEM"})
        keys.erase(key);
    CAbilityRegistry skills;
    CSpiritRegistry spirits;
    CItemRegistry items;
    // The returned reader keeps a reference to the registry, so the three registries are declared
    // before it and stay in scope until the load has returned.
    auto bind = [this](CAbilityRegistry& registry) {
        return [this, &registry](const std::string& path) {
            calls.push_back("load:" + path);
            registry.Load(path);
            return 0;
        };
    };
    readers.skills = bind(skills);
    readers.spirits = bind(spirits);
    readers.items = bind(items);
    std::vector<CBootFailure> failures = LoadGameData(Lookup(), targets, readers);
    std::vector<std::pair<int, CBootFailure::Kind>> got;
    for (const CBootFailure& f : failures)
        got.emplace_back(f.order, f.kind);
    // The missing key is reported even though the reader ran and returned 0.
    EXPECT_EQ(got, (std::vector<std::pair<int, CBootFailure::Kind>>{{9, CBootFailure::kMissingKey},
                                                                     {10, CBootFailure::kMissingKey},
                                                                     {12, CBootFailure::kMissingKey}}));
    // Matching the bare prefix counts only calls with an empty path, so 3 proves that each of the
    // three readers ran without a key.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "load:"), 3);
    ASSERT_NE(skills.KeyOf(skill::CONCENT), nullptr);
    EXPECT_EQ(*skills.KeyOf(skill::CONCENT), "CONCENT");
    ASSERT_NE(spirits.KeyOf(spirit::HIT), nullptr);
    EXPECT_EQ(*spirits.KeyOf(spirit::HIT), "HIT");
    EXPECT_EQ(spirits.Count(), 34u);
    // The 30 items but NIGHTBLADE and BP, which have no effect object.
    EXPECT_EQ(items.Count(), 28u);
    EXPECT_EQ(items.Find(kItemBp), nullptr);
}

// A failure names the file the key table gave; a name list that reads but holds no name (an
// empty file) is said too, since every name of its kind is then unknown.
TEST_F(BootFixture, FailuresAndEmptyNameListsNameTheirFiles)
{
    keys["CHARA_INIT"] = test::TempPath("boot_absent.xml");
    test::WriteFile(keys["CHARA_ID"], "");
    // The capture has to exist before the load, or the lines would go by unseen.
    orvascoEngine::test::CScopedLogCapture log;
    LoadGameData(Lookup(), targets, readers);
    const std::vector<std::string> texts = log.Texts();
    // Counts exact matches instead of checking positions, so other lines logged by the same load
    // do not matter, while a message said twice still fails.
    auto said = [&texts](const std::string& text) {
        return std::count(texts.begin(), texts.end(), text);
    };
    EXPECT_EQ(said("name list \"" + keys["CHARA_ID"] + "\" holds no names"), 1) << ::testing::PrintToString(texts);
    EXPECT_EQ(said("boot load 6 (CHARA_INIT): unreadable file \"" + keys["CHARA_INIT"] + "\""), 1)
        << ::testing::PrintToString(texts);
}

} // namespace
} // namespace VDR
