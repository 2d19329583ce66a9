/*
 * Tests the reading of character files and growth status files into the character database. Most
 * tests build a small XML text from the helpers, parse it straight from memory and look at the
 * definitions that were filed; the include tests go through the file loader instead. Keys in the
 * texts become ids through the global name tables, which the fixture fills before each test. A
 * recurring rule is that reading works strictly from front to back: a parent must already be read,
 * the first definition of an id wins, and a failure keeps what came before it.
 */
#include <gtest/gtest.h>

#include "tests/engine/draw/planes/planes_test_support.h"
#include "data_test_util.h"
#include "engine/core/sjis_text.h"
#include "engine/files/data_file.h"
#include "game/data/chara_database.h"
#include "game/data/chara_files.h"
#include "game/data/keyword_tables.h"
#include "game/data/unit_status.h"

namespace VDR {
namespace {

// A minimal character element: key, optional attributes after the id, and init body lines.
std::string Character(const std::string& key, const std::string& attributes = "", const std::string& init = "",
                      const std::string& after = "")
{
    // Text given as init lands behind the demo element, and text given as after lands between the
    // init block and the closing tag, where the growth block belongs.
    return "<character id=\"" + key + "\"" + attributes + ">" + "<init name=\"x\">" +
           "<map src=\"m.map\"/><demo src=\"d.dat\" symbol=\"S\"/>" + init + "</init>" + after + "</character>";
}

std::string CharaFile(const std::string& body) { return "<?xml version=\"1.0\"?><chara>" + body + "</chara>"; }

struct CharaFileFixture : ::testing::Test {
    // Its files are in the program's temporary folder, made the game's folder.
    vdr_test::ScopedBaseFolder base{test::TempPath("")};
    void SetUp() override
    {
        // Ids follow the position in each list, so A to D are 0 to 3, SWORD is 0, BOW is 1, and
        // FACE_B is 1. The expected numbers in the tests rest on this order.
        test::ResetTables({"A", "B", "C", "D"}, {"SWORD", "BOW"}, {"FACE_A", "FACE_B"}, {"TUNE"});
    }
    CCharaDatabase db;
};

TEST_F(CharaFileFixture, InitBlockFillsEveryField)
{
    std::string init =
        "<bgm id=\"TUNE\"/><nature type=\"VERYSTRONG\"/>"
        "<growth type=\"MAGIC_SLOW\"/><penalty value=\"-3\"/><fp value=\"+7\"/>"
        "<fund strength=\"1\" magic=\"2\" hit=\"3\" defence=\"30\" avoid=\"10\" skill=\"6\" sp=\"7\"/>"
        "<battle hp=\"100\" en=\"50\" tough=\"20\" quick=\"30\" move=\"5\" jump=\"2\"/>"
        "<skill fundpower=\"1\" counter=\"2\" attack=\"3\" defence=\"4\" spup=\"5\"/>"
        "<talent id=\"DEATH_EX\" attr=\"1\"/><talent id=\"TWICE_ATTACK_ENEMY\" attr=\"2\"/>"
        "<weapon id=\"BOW\"/><weapon id=\"NONE\"/><weaponcost type=\"C\"/><item num=\"4\"/>";
    // The skill of level 5 is written before the one of level 2 on purpose, to show that the order
    // in the file does not decide the order in the table.
    std::string growth = "<growth><spirit lv=\"1\" id=\"PROVO\" attr=\"25\"/>"
                         "<skill lv=\"5\" id=\"SPUP\" attr=\"1\"/><skill lv=\"2\" id=\"COUNTER\" attr=\"1\"/></growth>";
    std::string text = CharaFile(Character("C", "", init, growth));
    // "<face" stands before "<map".
    text.insert(text.find("<map"), "<face id=\"FACE_B\"/>");
    // Receives the offset at which the parse stopped, so a failure prints the text that was not
    // matched.
    size_t stop = 0;
    ASSERT_TRUE(ParseCharaText(&db, text, nullptr, &stop)) << text.substr(stop);
    const CCharaDefinition* d = db.Find(2);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->id, 2);
    EXPECT_EQ(d->faceNumber, 1);
    EXPECT_EQ(d->musicId, 0);
    EXPECT_EQ(d->mapFile, "m.map");
    EXPECT_EQ(d->demoSymbol, "S");
    EXPECT_EQ(d->nature, 3);
    EXPECT_EQ(d->growthType, 9);
    EXPECT_EQ(d->penalty, -3);
    EXPECT_EQ(d->fp, 7);
    // The text gives defence 30 before avoid 10, so the two values would show up swapped if they
    // were filled by a wrong order.
    EXPECT_EQ(d->fund[CFundValues::kAvoid], 10);
    EXPECT_EQ(d->fund[CFundValues::kDefence], 30);
    EXPECT_EQ(d->battle[CBattleValues::kJump], 2);
    EXPECT_EQ(d->talents, (std::vector<CIdValue>{{57, 1}, {72, 2}}));
    // NONE is kept as an entry of -1 and is not dropped from the list.
    EXPECT_EQ(d->weapons, (std::vector<std::int32_t>{1, -1}));
    EXPECT_EQ(d->weaponCostRank, 2);
    EXPECT_EQ(d->itemSlots, 4);
    EXPECT_EQ(d->learning.spirits[0].spirit, CIdValue(33, 25));
    ASSERT_EQ(d->learning.skills.size(), 2u);
    // The entries are ordered by level, so COUNTER at level 2 comes ahead of SPUP at level 5.
    EXPECT_EQ(d->learning.skills[0].skill.id, kSkillCounter);
}

// One row per file: does the whole text match, which ids are filed, and the parents.
TEST_F(CharaFileFixture, ParentsDuplicatesAndFailures)
{
    // Cannot be -1, because that is a real id here: the one under which a character with an
    // unlisted key is filed.
    constexpr std::int32_t kNoParent = -2;
    struct Row {
        const char* name;
        std::string text;
        bool full;
        std::vector<std::int32_t> ids;
        std::vector<std::pair<std::int32_t, std::int32_t>> parents;  // child, parent (kNoParent none)
    } rows[] = {
        {"parent read later", CharaFile(Character("B", " parent=\"A\"") + Character("A")), true, {0, 1}, {{1, kNoParent}}},
        {"parent read earlier", CharaFile(Character("A") + Character("B", " parent=\"A\"")), true, {0, 1}, {{1, 0}}},
        {"own key as parent", CharaFile(Character("A", " parent=\"A\"")), true, {0}, {{0, kNoParent}}},
        {"both keys missing", CharaFile(Character("X", " parent=\"Y\"")), true, {-1}, {{-1, kNoParent}}},
        // An unlisted key is no character, not the first unlisted one read (filed under -1).
        {"parent key missing after an unlisted character",
         CharaFile(Character("X") + Character("B", " parent=\"Y\"")), true, {-1, 1}, {{1, kNoParent}}},
        {"lower-case keyword", CharaFile(Character("A", "", "<talent id=\"death_ex\" attr=\"1\"/>")), false, {0}, {}},
        {"keyword with letters after", CharaFile(Character("A", "", "<nature type=\"WEAKER\"/>")), false, {0}, {}},
        {"missing map", CharaFile("<character id=\"A\"><init name=\"x\"><demo src=\"d\" symbol=\"s\"/></init>"
                                  "</character>" + Character("B")), false, {0}, {}},
        {"seventh spirit", CharaFile(Character("A", "", "", "<growth>" + [] {
                                         // Seven spirits are too many for one growth block. The
                                         // parse stops inside it, so A is already filed and the B
                                         // behind it is never reached.
                                         std::string s;
                                         for (int i = 0; i < 7; ++i)
                                             s += "<spirit lv=\"1\" id=\"HIT\" attr=\"1\"/>";
                                         return s;
                                     }() + "</growth>") + Character("B")), false, {0}, {}},
        {"spirit after skill", CharaFile(Character("A", "", "", "<growth><skill lv=\"1\" id=\"SPUP\" attr=\"1\"/>"
                                                               "<spirit lv=\"1\" id=\"HIT\" attr=\"1\"/></growth>")),
         false, {0}, {}},
        {"blank around equals", CharaFile(Character("A", " parent = \"B\"")), false, {0}, {}},
        {"decimal value", CharaFile(Character("A", "", "<penalty value=\"1.5\"/>")), false, {0}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row needs its own database: the first definition of an id stays, so an A from an
        // earlier row would hide the next one.
        CCharaDatabase fresh;
        EXPECT_EQ(ParseCharaText(&fresh, r.text), r.full);
        std::vector<std::int32_t> ids;
        // The ids come out in ascending order, not in the order read: the first row reads B (1)
        // before A (0) and still expects 0, 1.
        for (const auto& [id, d] : fresh.Definitions())
            ids.push_back(id);
        EXPECT_EQ(ids, r.ids);
        for (auto [child, parent] : r.parents) {
            const CCharaDefinition* d = fresh.Find(child);
            ASSERT_NE(d, nullptr);
            // The parent is looked up when the child is read and is not filled in later, so a
            // child that stands before its parent ends up without one.
            EXPECT_EQ(d->parent ? d->parent.get()->id : kNoParent, parent);
        }
    }
}

TEST_F(CharaFileFixture, FirstDefinitionOfAnIdStays)
{
    // A repeated id is no parse error: the whole text still matches, and only the second
    // definition is dropped.
    ASSERT_TRUE(ParseCharaText(&db, CharaFile(Character("A", "", "<fp value=\"1\"/>") +
                                              Character("A", "", "<fp value=\"2\"/>"))));
    EXPECT_EQ(db.Find(0)->fp, 1);
}

// A child's file names replace its parent's one by one; an empty one leaves the parent's.
TEST_F(CharaFileFixture, AChildsFileNamesReplaceItsParentsUnlessEmpty)
{
    // An empty parent leaves the attribute out altogether, while empty file names are written as
    // empty attributes.
    auto chara = [](const std::string& key, const std::string& parent, const std::string& map,
                    const std::string& demo, const std::string& symbol) {
        return "<character id=\"" + key + "\"" + (parent.empty() ? "" : " parent=\"" + parent + "\"") +
               "><init name=\"x\"><map src=\"" + map + "\"/><demo src=\"" + demo + "\" symbol=\"" + symbol +
               "\"/></init></character>";
    };
    // D has to come first, or B and A would find no parent. B (1) leaves map and demo empty and
    // takes D's, while A (0) leaves only the symbol empty and takes DSYM.
    ASSERT_TRUE(ParseCharaText(&db, CharaFile(chara("D", "", "d.map", "d.dat", "DSYM") +
                                              chara("B", "D", "", "", "BSYM") +
                                              chara("A", "D", "a.map", "a.dat", ""))));
    struct Row {
        std::int32_t id;
        const char *map, *demo, *symbol;
    } rows[] = {{1, "d.map", "d.dat", "BSYM"}, {0, "a.map", "a.dat", "DSYM"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_NE(db.Find(r.id), nullptr);
        CMapUnitStatus status;
        db.Find(r.id)->BuildStatus(status, false);
        EXPECT_EQ(status.mapFile, r.map);
        EXPECT_EQ(status.demoFile, r.demo);
        EXPECT_EQ(status.demoSymbol, r.symbol);
    }
}

TEST_F(CharaFileFixture, TrainAttributeFillsTheAliasOnce)
{
    ASSERT_TRUE(ParseCharaText(&db, CharaFile(Character("A") + Character("B", " train=\"A\"") +
                                              Character("B", " train=\"C\"") + Character("C", " train=\"Q\""))));
    // B (1) is read twice; the alias to A (0) from the first stays and the C of the second is
    // ignored.
    EXPECT_EQ(GlobalTables().charaAliases.at(1), 0);
    // Q is not a listed key, yet an alias entry is made for C (2), with -1 as its target.
    EXPECT_EQ(GlobalTables().charaAliases.at(2), -1);
}

TEST_F(CharaFileFixture, Cp932TextIsKeptByteForByte)
{
    // "表" has 0x5C as its trail byte, which no scan may take for a separator.
    std::string sjis = SJIS("表示");
    std::string text = CharaFile("<character id=\"A\"><init name=\"" + sjis + "\"><map src=\"" + sjis +
                                 ".map\"/><demo src=\"d\" symbol=\"  " + sjis + " x  \"/></init></character>");
    ASSERT_TRUE(ParseCharaText(&db, text));
    EXPECT_EQ(db.Find(0)->mapFile, sjis + ".map");
    // Blanks at both ends of the value are cut, but the one in front of the x stays.
    EXPECT_EQ(db.Find(0)->demoSymbol, sjis + " x");
}

TEST_F(CharaFileFixture, IncludeMakesCharactersAvailableAsParentsAndSelfIncludeStops)
{
    std::string inner = CharaFile(Character("A"));
    std::string innerName = orvascoEngine::RegisterMemoryFile(inner.data(), static_cast<std::uint32_t>(inner.size()));
    // B stands before the include and C behind it, and both name A, which only the included file
    // defines.
    std::string outer = CharaFile(Character("B", " parent=\"A\"") + "<include src=\"" + innerName + "\" />" +
                                  Character("C", " parent=\"A\""));
    std::string outerName = orvascoEngine::RegisterMemoryFile(outer.data(), static_cast<std::uint32_t>(outer.size()));
    LoadCharaFile(&db, outerName);
    ASSERT_NE(db.Find(2), nullptr);
    // A was not yet read when B was, so B has no parent; C finds A with id 0.
    EXPECT_FALSE(db.Find(1)->parent);
    ASSERT_TRUE(db.Find(2)->parent);
    EXPECT_EQ(db.Find(2)->parent.get()->id, 0);

    // A file that includes itself is read once; what follows the include still loads.
    std::string selfName = test::TempPath("chara_self.xml");
    test::WriteFile(selfName, CharaFile(Character("A") + "<include src=\"" + selfName + "\"/>" + Character("D")));
    CCharaDatabase fresh;
    LoadCharaFile(&fresh, selfName);
    EXPECT_NE(fresh.Find(3), nullptr);
    orvascoEngine::UnregisterMemoryFile(innerName);
    orvascoEngine::UnregisterMemoryFile(outerName);
}

TEST_F(CharaFileFixture, StatusFileMergesTablesOfOneType)
{
    auto info = [](int lv, int strength) {
        return "<growthinfo lv=\"" + std::to_string(lv) + "\"><fund strength=\"" + std::to_string(strength) +
               "\" magic=\"0\" hit=\"0\" defence=\"0\" avoid=\"0\" skill=\"0\" sp=\"0\"/></growthinfo>";
    };
    // MAGIC_SLOW appears twice, with level 5 in both blocks, and neither block is sorted by level.
    std::string text = "<?xml?><status><growth type=\"MAGIC_SLOW\">" + info(5, 1) + info(2, 2) +
                       "</growth><growth type=\"FIGHT_STANDART\">" + info(1, 9) +
                       "</growth><growth type=\"MAGIC_SLOW\">" + info(3, 3) + info(5, 4) + "</growth></status>";
    ASSERT_TRUE(ParseStatusText(&db, text));
    std::vector<std::pair<int, int>> got;
    for (const CGrowthEntry& e : db.GrowthTable(9)->Entries())
        got.emplace_back(e.level, e.increments[CFundValues::kStrength]);
    // The second block is merged into the first by level: 3 goes between 2 and 5. Entries of the
    // same level are both kept in the order read, so strength 1 stands before strength 4.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{2, 2}, {3, 3}, {5, 1}, {5, 4}}));
    EXPECT_EQ(db.GrowthTable(0)->Entries().size(), 1u);
    // A growth type that no file gave has no table, and callers get null instead of an empty one.
    EXPECT_EQ(db.GrowthTable(15), nullptr);
}

TEST_F(CharaFileFixture, StoppedParseKeepsWhatCameBefore)
{
    // B breaks off after its map, so the text of C stands where B's demo was due. The parse ends
    // there and C is not read.
    std::string text = CharaFile(Character("A") + "<character id=\"B\"><init name=\"x\"><map src=\"b\"/>" +
                                 Character("C"));
    size_t stop = 0;
    EXPECT_FALSE(ParseCharaText(&db, text, nullptr, &stop));
    EXPECT_NE(db.Find(0), nullptr);
    EXPECT_NE(db.Find(1), nullptr);  // half-read definition stays filed
    EXPECT_EQ(db.Find(2), nullptr);
    EXPECT_GT(stop, 0u);
}

// A fan-out of includes: each of twelve files includes the next one twice, so reading them all
// would read the last one 2048 times and 4095 files in all. One load reads 256 files and
// refuses the rest with one log line.
TEST_F(CharaFileFixture, AFanOutOfIncludesStopsAtTheLoadsCountOfFiles)
{
    std::string next;
    // Written from the last file to the first, because each file needs the name of the one it
    // includes. After the loop next names file 0, the only one with a character, which stands
    // behind its two includes.
    for (int i = 11; i >= 0; --i) {
        std::string includes = next.empty() ? "" : "<include src=\"" + next + "\"/><include src=\"" + next + "\"/>";
        next = test::TempPath("chara_fan" + std::to_string(i) + ".xml");
        test::WriteFile(next, CharaFile(includes + (i == 0 ? Character("A") : "")));
    }
    testfixture::ScopedLogCapture log;
    LoadCharaFile(&db, next);
    EXPECT_NE(db.Find(0), nullptr) << "what follows the refused includes still loads";
    int cut = 0;
    for (const std::string& line : log.Texts())
        cut += line.find("has read 256 files") != std::string::npos;
    // Many includes are refused, but the message must come once for the load and not once for each
    // of them.
    EXPECT_EQ(cut, 1) << log.Texts().size() << " lines";
}

} // namespace
} // namespace VDR
