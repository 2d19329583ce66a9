// An author's mistakes, each written into a copy of the sample game the way an author would
// write it, and met through the real game from the title: the boot reads the lists and the
// databases, the new game's map reads its battle list, its map and its scripts, the battles
// read their animations and quotes, the dictionary reads its entries. Each mistake gives one
// log line with the file (as the game names it, inside its folder), the line, the column and
// the word or name at fault, and what the game does instead; the game goes on as it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/sjis_text.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "platform/text_encoding.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"
#include "tests/scratch_folder.h"

namespace VDR {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    return all.empty() ? std::string("(nothing logged)\n") : all;
}

int CountLines(const std::vector<std::string>& texts, const std::string& line)
{
    return static_cast<int>(std::count(texts.begin(), texts.end(), line));
}

// Lines that hold part.
int CountHolding(const std::vector<std::string>& texts, const std::string& part)
{
    return static_cast<int>(
        std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; }));
}

class AuthorMistakePlayTest : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!fs::exists(SampleGameFolder() / "map" / "01_moor_road.xml"))
            GTEST_SKIP() << "no sample game at " << SampleGameFolder();
        m_copy = vdr_test::ScratchFolder("vdr_author_mistake_");
        ASSERT_TRUE(m_copy.Made());
        game = m_copy.Path() / "game";
        FreshCopy();
    }
    // The game's folder as the sample game is, for the next mistake.
    void FreshCopy()
    {
        fs::remove_all(game);
        fs::copy(SampleGameFolder(), game, fs::copy_options::recursive);
    }

    // Replaces the first from in the game's file with to, as an author's edit.
    void Edit(const std::string& file, const std::string& from, const std::string& to)
    {
        std::string text = ReadAll(game / file);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << file << " holds no " << from;
        text.replace(at, from.size(), to);
        WriteAll(game / file, text);
    }

    // From the title into chapter 1's map (the adventure read on by clicks), and frames more.
    std::vector<std::string> PlayToMap(int after = 30)
    {
        test::CChapterOneOpening opening(0);
        int mapAt = -1;
        player.maxFrames = 3000;
        player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            if (mapAt < 0 && opening.Step(p, root, frame))
                mapAt = frame;
            return mapAt >= 0 && frame >= mapAt + after;
        };
        orvascoEngine::test::CScopedLogCapture log;
        player.Run(game.string());
        EXPECT_GE(mapAt, 0) << "the map was not reached; waiting for " << opening.Waiting() << "\n"
                            << Joined(log.Texts());
        return log.Texts();
    }

    // The map played by the chapter-1 driver until done answers true (or frames run out).
    std::vector<std::string> PlayMap(test::CChapterOneDriver& driver, int frames,
                                     const std::function<bool(CGameMain&)>& done)
    {
        test::CChapterOneOpening opening(0);
        player.maxFrames = frames;
        bool finished = false;
        player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            if (!opening.Step(p, root, frame))
                return false;
            driver.Step(p, root, frame);
            finished = done(root);
            return finished;
        };
        orvascoEngine::test::CScopedLogCapture log;
        player.Run(game.string());
        EXPECT_TRUE(finished) << "the play did not get there in " << frames << " frames\n" << Joined(log.Texts());
        return log.Texts();
    }

    // Before the player, which plays in a copy of it.
    vdr_test::ScratchFolder m_copy;
    fs::path game;
    CHeadlessPlayer player;
};

// The sample game as it is says nothing on the way into its first map: no line below misfires
// on data an author wrote right.
TEST_F(AuthorMistakePlayTest, TheSampleGameSaysNothingOnItsWayIntoTheMap)
{
    const std::vector<std::string> log = PlayToMap();
    EXPECT_TRUE(log.empty()) << Joined(log);
}

// A call of a function the compiler cannot know yet: one defined further on but not declared in
// <def> (a <cond_call> and a <call>), and one misspelt so that nothing defines it. Each call is
// compiled into a call of nothing; each is named where it stands.
TEST_F(AuthorMistakePlayTest, ACallOfAFunctionNotYetKnownIsNamedWhereItStands)
{
    // OPENING is taken out of <def> (its line stays, empty); SLG_START_EVENT calls it on line 52.
    Edit("map/01_moor_road.xml", "<fun name=\"OPENING\"/>", "");
    // CHIEF_ARRIVES (line 100) calls the chief's words, written after it, and a misspelling.
    Edit("map/01_moor_road.xml", "<vic vic=\"-3\" lose=\"-3\" expert=\"-3\" apper=\"1\"/>",
         "<vic vic=\"-3\" lose=\"-3\" expert=\"-3\" apper=\"1\"/><call name=\"CHIEF_WORDS\"/><call "
         "name=\"CHEIF_WORDS\"/>");
    Edit("map/01_moor_road.xml", "</slg>",
         "<fun name=\"CHIEF_WORDS\">\r\n  <msg side=\"RIGHT\" slg=\"CHIEF\" face=\"NORMAL\">...</msg>\r\n</fun>\r\n</slg>");
    const std::vector<std::string> log = PlayToMap();
    const std::string file = "file \"map/01_moor_road.xml\", ";
    // `  <cond_call name="` is 19 bytes; the <vic> element and `<call name="` before the first
    // name 61, and the first call (26 bytes) and `<call name="` before the second 87.
    EXPECT_EQ(CountLines(log, "map script SLG_START_EVENT, " + file +
                                  "line 52, column 20: <cond_call> names function \"OPENING\", which <def> does not "
                                  "declare and whose <fun> (line 54) is read only after it; the call does nothing"),
              1)
        << Joined(log);
    EXPECT_EQ(CountLines(log, "map script CHIEF_ARRIVES, " + file +
                                  "line 100, column 62: <call> names function \"CHIEF_WORDS\", which <def> does not "
                                  "declare and whose <fun> (line 102) is read only after it; the call does nothing"),
              1)
        << Joined(log);
    EXPECT_EQ(CountLines(log, "map script CHIEF_ARRIVES, " + file +
                                  "line 100, column 88: <call> names function \"CHEIF_WORDS\", which no <fun> "
                                  "defines; the call does nothing"),
              1)
        << Joined(log);
    EXPECT_EQ(log.size(), 3u) << Joined(log);
}

// A condition on a map variable the battle list's <flag> block does not declare (the victory's
// CHIEF_ARRIVED misspelt) and on a progress flag the game's flag list does not hold: each reads
// variable or flag -1 in its place, so the test can never pass; each is named.
TEST_F(AuthorMistakePlayTest, AConditionOnAVariableNoListDefinesIsNamed)
{
    Edit("map/01_moor_road.xml", "<check><flag name=\"CHIEF_ARRIVED\"", "<check><flag name=\"CHIEF_ARIVED\"");
    Edit("map/01_moor_road.xml", "<not><or><flag type=\"COND_GLOBAL\" name=\"HANDOVER\"",
         "<not><or><flag type=\"COND_GLOBAL\" name=\"HANDOVR\"");
    const std::vector<std::string> log = PlayToMap();
    // `  <check><flag name="` is 21 bytes (line 42); line 56 holds 74 bytes before the name.
    EXPECT_EQ(CountLines(log, "battle list file \"map/01_moor_road.xml\", line 42, column 22: <flag> names variable "
                              "\"CHIEF_ARIVED\", which the <flag> block does not declare; the condition uses variable "
                              "-1 in its place"),
              1)
        << Joined(log);
    EXPECT_EQ(CountLines(log, "map script OPENING, file \"map/01_moor_road.xml\", line 56, column 75: <flag> names "
                              "progress flag \"HANDOVR\", which the game's flag list does not hold; the condition uses "
                              "flag -1 in its place"),
              1)
        << Joined(log);
    EXPECT_EQ(log.size(), 2u) << Joined(log);
}

// A battle list saved with a UTF-8 byte-order mark: its reading stops at once, and the one line
// says why, naming the file once (the map it never named is not reported as a map of no name).
TEST_F(AuthorMistakePlayTest, ABattleListWithAByteOrderMarkIsSaidToBeNoShiftJis)
{
    WriteAll(game / "map" / "01_moor_road.xml", "\xEF\xBB\xBF" + ReadAll(game / "map" / "01_moor_road.xml"));
    const std::vector<std::string> log = PlayToMap();
    EXPECT_EQ(CountLines(log, "battle list file \"map/01_moor_road.xml\": parse stopped at line 1, column 1 at a UTF-8 "
                              "byte-order mark: the file is not Shift-JIS; what follows was not read: <slg>"),
              1)
        << Joined(log);
    EXPECT_EQ(CountHolding(log, "map file \"\""), 0) << Joined(log);
    EXPECT_EQ(CountHolding(log, "01_moor_road.xml"), 1) << Joined(log);
}

// An adventure script saved as UTF-8: it still plays (its text as other characters), and its
// first line whose bytes are no Shift-JIS is named once, with the words as they were meant.
TEST_F(AuthorMistakePlayTest, AnAdventureScriptSavedAsUtf8IsSaidToBeNoShiftJis)
{
    const fs::path script = game / "adv" / "01_watchhouse.txt";
    WriteAll(script, platform::Cp932ToUtf8(ReadAll(script)));
    const std::vector<std::string> log = PlayToMap();
    // Line 5: `  <msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">` is 52 bytes.
    EXPECT_EQ(CountLines(log, "text file \"adv/01_watchhouse.txt\", line 5, column 53: \"" +
                                  SJIS("今夜も荒れ野は静かだ。") +
                                  "\" is UTF-8, not Shift-JIS; the file is read as Shift-JIS and its text shows as "
                                  "other characters"),
              1)
        << Joined(log);
    EXPECT_EQ(log.size(), 1u) << Joined(log);
}

// A raider's axe whose range is 0 (`<all min="1" max="0"/>`): said at boot, where the weapon is
// written. It reaches nobody, so the raiders that carry nothing else stand where the script put
// them instead of walking to and fro beside the leads every turn.
TEST_F(AuthorMistakePlayTest, AWeaponOfRangeNoughtIsNamedAndItsBearersStandStill)
{
    const std::string axe = "<attack><power value=\"900\"/><all min=\"1\" max=\"1\"/>";
    std::string weapons = ReadAll(game / "data1" / "db" / "weapon.xml");
    const std::size_t entry = weapons.find("id=\"W_RAIDER_AXE\"");
    ASSERT_NE(entry, std::string::npos);
    const std::size_t at = weapons.find(axe, entry);
    ASSERT_NE(at, std::string::npos);
    weapons.replace(at, axe.size(), "<attack><power value=\"900\"/><all min=\"1\" max=\"0\"/>");
    WriteAll(game / "data1" / "db" / "weapon.xml", weapons);
    const std::size_t lineStart = weapons.rfind('\n', at) + 1;
    const int line = 1 + static_cast<int>(std::count(weapons.begin(), weapons.begin() + static_cast<long>(at), '\n'));
    // The column of the 0: `<attack><power value="900"/><all min="1" max="` is 46 bytes.
    const int column = static_cast<int>(at - lineStart) + 47;

    test::CChapterOneDriver driver(test::CChapterOneDriver::Play::kEndPhases);
    const std::vector<std::string> log = PlayMap(driver, 5000, [&](CGameMain&) {
        // Two enemy phases have passed: the trace holds the start of turn 3's player phase.
        return !driver.Trace().empty() && driver.Trace().back().turn == 3 && driver.Trace().back().side == 0;
    });
    EXPECT_EQ(CountLines(log, "weapon file \"data1/db/weapon.xml\", line " + std::to_string(line) + ", column " +
                                  std::to_string(column) +
                                  ": weapon \"W_RAIDER_AXE\" reaches no distance (<all min=\"1\" max=\"0\"/>); it "
                                  "strikes nobody, and a computer unit with no other weapon stays where it is"),
              1)
        << Joined(log);
    // The map as turn 3 begins, for a person to see the raiders where the script put them.
    EXPECT_TRUE(WriteFramePng(player.LastFrame(), FramePath("author_mistake_range_nought.png")));
    // RAIDER_A (unit 2) and RAIDER_B (unit 3) were placed on cells 57 and 69.
    for (const test::TracePhase& phase : driver.Trace())
        for (const test::TraceUnit& unit : phase.units) {
            const int placed = unit.id == 2 ? 57 : unit.id == 3 ? 69 : unit.cell;
            EXPECT_EQ(unit.cell, placed) << "unit " << unit.id << ", turn " << phase.turn << " side " << phase.side;
        }
}

// A raider's axe animation without its <hit> section, and the lead's quote list ATTACK_CALM of
// size 3 holding four quotes: met in the battles the animation shows, each is said once
// however many exchanges read the files, where it is written.
TEST_F(AuthorMistakePlayTest, AMissingHitSectionAndQuotesPastTheirListAreSaidOnceWhereTheyAre)
{
    Edit("demo/w_raider_axe.xml", "<hit><symbol name=\"STRUCK_1\" ratio=\"50\"/><symbol name=\"STRUCK_2\" ratio=\"100\"/></hit>",
         "");
    Edit("demo/lead_quotes.xml", "<msglist name=\"ATTACK_CALM\" size=\"4\">", "<msglist name=\"ATTACK_CALM\" size=\"3\">");
    const std::string quotes = ReadAll(game / "demo" / "lead_quotes.xml");
    const std::size_t list = quotes.find("<msglist name=\"ATTACK_CALM\"");
    std::size_t fourth = list;
    for (int i = 0; i < 4; ++i)
        fourth = quotes.find("<msg ", fourth + 1);
    const int quoteColumn = static_cast<int>(fourth - (quotes.rfind('\n', fourth) + 1)) + 1;

    test::CChapterOneDriver driver(test::CChapterOneDriver::Play::kToWin);
    driver.keepAnimation = true;
    const std::vector<std::string> log = PlayMap(driver, 20000, [&](CGameMain&) {
        return !driver.Trace().empty() && driver.Trace().back().turn == 3;
    });
    // Line 4: `<attack>`, two symbols (36 and 37 bytes) and `</attack>`: 90 bytes before `<defence>`.
    EXPECT_EQ(CountLines(log, "battle animation file \"demo/w_raider_axe.xml\", line 4, column 91: no <hit> section "
                              "(it would stand before \"<defence>\"); the HIT step of this animation shows nothing"),
              1)
        << Joined(log);
    EXPECT_EQ(CountLines(log, "quote file \"demo/lead_quotes.xml\", line 3, column " + std::to_string(quoteColumn) +
                                  ": list \"ATTACK_CALM\" of size 3 holds more quotes; this one and those after it "
                                  "are dropped"),
              1)
        << Joined(log);
    EXPECT_EQ(log.size(), 2u) << Joined(log);
}

// A map file that is not there, and a map whose chip for cell 57 was left out: each is said as
// what it is, and the map is refused as before.
TEST_F(AuthorMistakePlayTest, AMissingMapFileAndAMissingChipAreSaidAsWhatTheyAre)
{
    struct Row {
        const char* name;
        std::function<void(AuthorMistakePlayTest&)> mistake;
        const char* line;
    };
    const Row rows[] = {
        {"a misspelt map file",
         [](AuthorMistakePlayTest& t) { t.Edit("map/01_moor_road.xml", "map/01_moor_road.map", "map/01_moor_rode.map"); },
         "map file \"map/01_moor_rode.map\" cannot be read; map refused"},
        {"a chip left out",
         [](AuthorMistakePlayTest& t) {
             std::string map = ReadAll(t.game / "map" / "01_moor_road.map");
             const std::size_t from = map.find("<chip index=\"57\"");
             const std::size_t to = map.find("<chip index=\"58\"");
             ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
             map.erase(from, to - from);
             WriteAll(t.game / "map" / "01_moor_road.map", map);
         },
         // `<map size="120">` is line 2.
         "map file \"map/01_moor_road.map\", line 2, column 1: cell 57 has no chip (map size 120, 119 chips); map "
         "refused"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FreshCopy();
        row.mistake(*this);
        const std::vector<std::string> log = PlayToMap(5);
        EXPECT_EQ(CountLines(log, row.line), 1) << Joined(log);
        EXPECT_EQ(CountLines(log, "map battle: the map file was refused; the map ends as lost, for the title"), 1)
            << Joined(log);
        EXPECT_EQ(log.size(), 2u) << Joined(log);
    }
}

// A weapon file that includes a file which includes the weapon file again: the second include
// is refused, named where it is written, with the open files as the game names them.
TEST_F(AuthorMistakePlayTest, ACircularIncludeNamesTheFilesAsTheGameDoesAndTheLineOfTheInclude)
{
    Edit("data1/db/weapon.xml", "</weapon>", "<include src=\"data1/db/weapon_more.xml\"/></weapon>");
    WriteAll(game / "data1" / "db" / "weapon_more.xml",
             "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<weapon>\r\n<include src=\"data1\\db\\weapon.xml\"/>\r\n"
             "</weapon>\r\n");
    const std::vector<std::string> log = PlayToMap(5);
    // `<include src="` is 14 bytes.
    EXPECT_EQ(CountLines(log, "weapon file \"data1/db/weapon.xml\" not included (already open), named in "
                              "\"data1/db/weapon_more.xml\", line 3, column 15; open: data1/db/weapon.xml > "
                              "data1/db/weapon_more.xml"),
              1)
        << Joined(log);
    EXPECT_EQ(CountHolding(log, game.string()), 0) << Joined(log);
}

// An <include> of a file that is not there, written into the character file, the map's sprite
// file, the map screen's definitions and Mireth's symbol file: each is said once, as the file
// that cannot be read, named where it is written; nothing else is said of it (an empty text does
// not stop a reading as well).
TEST_F(AuthorMistakePlayTest, AnIncludedFileThatCannotBeReadIsNamedWhereItIsIncluded)
{
    struct Row {
        const char* name;
        const char* file;
        std::string from, to;
        std::string line;
    };
    // `<include src="` is 14 bytes; each include is put on a line of its own.
    const std::vector<Row> rows = {
        {"character", "data1/db/chara.xml", "<chara>", "<chara>\r\n<include src=\"data1/db/chara_more.xml\"/>",
         "character file data1/db/chara_more.xml cannot be read, named in \"data1/db/chara.xml\", line 3, column 15"},
        {"sprite", "data1/map/sprite.xml", "<planedef src=\"data1/map/plane.xml\"/>",
         "<planedef src=\"data1/map/plane.xml\"/>\r\n<include src=\"data1/map/sprite_more.xml\"/>",
         "sprite definition file \"data1/map/sprite_more.xml\" cannot be read, named in \"data1/map/sprite.xml\", "
         "line 4, column 15"},
        {"GUI definition", "data1/gui/slg.xml", "<interface>", "<interface>\r\n<include src=\"data1/gui/slg_more.xml\"/>",
         "GUI definition file \"data1/gui/slg_more.xml\" cannot be read, named in \"data1/gui/slg.xml\", line 3, "
         "column 15"},
        {"symbol", "map/mireth.xml", "<symbol>", "<symbol>\r\n<include src=\"data1/map/mireth_more.xml\"/>",
         "symbol file \"data1/map/mireth_more.xml\" cannot be read, named in \"map/mireth.xml\", line 3, column 15"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FreshCopy();
        Edit(row.file, row.from, row.to);
        const std::vector<std::string> log = PlayToMap(5);
        EXPECT_EQ(CountLines(log, row.line), 1) << Joined(log);
        EXPECT_EQ(CountHolding(log, "_more.xml"), 1) << Joined(log);
        EXPECT_EQ(log.size(), 1u) << Joined(log);
    }
}

// The raider's character moved into a file of its own whose <include> is misspelt: the two
// raiders the opening adds cannot be made; each line names the character and the script line.
TEST_F(AuthorMistakePlayTest, AnUndefinedCharacterNamesItsKeyAndTheScriptLineThatAddsIt)
{
    std::string chara = ReadAll(game / "data1" / "db" / "chara.xml");
    const std::size_t from = chara.find("<character id=\"RAIDER\">");
    const std::size_t to = chara.find("<character id=\"AUTOMATON\">");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    WriteAll(game / "data1" / "db" / "chara_raider.xml",
             "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<chara>\r\n" + chara.substr(from, to - from) + "</chara>\r\n");
    chara.replace(from, to - from, "<include src=\"data1/db/chara_raiders.xml\"/>\r\n");
    WriteAll(game / "data1" / "db" / "chara.xml", chara);
    const std::vector<std::string> log = PlayToMap();
    // `  <addchara slg="RAIDER_A" train="0" chara="` is 44 bytes; RAIDER_A on line 63, RAIDER_B on 66.
    for (int line : {63, 66})
        EXPECT_EQ(CountLines(log, "map script OPENING, file \"map/01_moor_road.xml\", line " + std::to_string(line) +
                                      ", column 45: <addchara> adds character \"RAIDER\" (3), which no character "
                                      "file defines; no unit is added"),
                  1)
            << Joined(log);
    EXPECT_EQ(CountHolding(log, "deploy: character 3"), 0) << Joined(log);
}

// The opening's adventure trains a character whose key is misspelt: the line names the file,
// the line, the column of the key and the key; the training changes nobody and the story goes on.
TEST_F(AuthorMistakePlayTest, AnAdventureScriptNamingAnUnknownCharacterNamesItsPlace)
{
    Edit("adv/01_watchhouse.txt", "  <fade ctrl=\"FADE_IN\" frame=\"20\"",
         "  <train id=\"PLAYER_DOVEN\" kind=\"EXP\" type=\"ADD\" value=\"10\"/><fade ctrl=\"FADE_IN\" frame=\"20\"");
    const std::vector<std::string> log = PlayToMap(5);
    // Line 30: `  <train id="` is 13 bytes.
    EXPECT_EQ(CountLines(log, "adventure script: unknown character \"PLAYER_DOVEN\" in file \"adv/01_watchhouse.txt\", "
                              "line 30, column 14"),
              1)
        << Joined(log);
    EXPECT_EQ(log.size(), 1u) << Joined(log);
}

// A name written twice in the character list and in the music list: the second line is named
// once; the name keeps its first number and the second number has no name.
TEST_F(AuthorMistakePlayTest, ANameListedTwiceIsNamedByItsLine)
{
    struct Row {
        const char* file;
        const char* name;
        std::string line;
    };
    const Row rows[] = {
        // RAIDER is the fourth line (number 3); the list had nine lines, the copy is the tenth.
        {"data1/db/chara_id.txt", "RAIDER",
         "name list \"data1/db/chara_id.txt\", line 10: \"RAIDER\" is listed again (first on line 4); it keeps "
         "number 3, and number 9 has no name"},
        // MILL is the fourth line (number 3); the list had six lines, the copy is the seventh.
        {"data1/list/bgm_id.txt", "MILL",
         "name list \"data1/list/bgm_id.txt\", line 7: \"MILL\" is listed again (first on line 4); it keeps "
         "number 3, and number 6 has no name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        FreshCopy();
        WriteAll(game / row.file, ReadAll(game / row.file) + row.name + "\r\n");
        const std::vector<std::string> log = PlayToMap(5);
        EXPECT_EQ(CountLines(log, row.line), 1) << Joined(log);
        EXPECT_EQ(log.size(), 1u) << Joined(log);
    }
}

// A name list saved with a UTF-8 byte-order mark, or holding a name saved as UTF-8: each list
// is said once not to be Shift-JIS, naming it; it is read as before.
TEST_F(AuthorMistakePlayTest, ANameListThatIsNoShiftJisIsSaidOnce)
{
    struct Row {
        const char* name;
        const char* file;
        std::string text;  // what the list becomes, from its own text
        std::string line;
    };
    const std::string bom = "\xEF\xBB\xBF";
    // The names below, as an editor that saves UTF-8 writes them.
    const std::string watchman = "\xE8\xA6\x8B\xE5\xBC\xB5\xE3\x82\x8A";  // 見張り
    const std::string mill = "\xE6\xB0\xB4\xE8\xBB\x8A";                      // 水車
    const std::vector<Row> rows = {
        {"music list with a mark", "data1/list/bgm_id.txt", bom + ReadAll(game / "data1/list/bgm_id.txt"),
         "name list \"data1/list/bgm_id.txt\", line 1, column 1: a UTF-8 byte-order mark: the file is not Shift-JIS; "
         "the mark is read as part of the first name, so number 0 has no name"},
        {"sound effect list with a mark", "data1/list/se_id.txt", bom + ReadAll(game / "data1/list/se_id.txt"),
         "name list \"data1/list/se_id.txt\", line 1, column 1: a UTF-8 byte-order mark: the file is not Shift-JIS; "
         "the mark is read as part of the first name, so number 0 has no name"},
        // The list had nine lines; the name is the tenth, after `GUARD_` (6 bytes).
        {"character list with a UTF-8 name", "data1/db/chara_id.txt",
         ReadAll(game / "data1/db/chara_id.txt") + "GUARD_" + watchman + "\r\n",
         "name list \"data1/db/chara_id.txt\", line 10, column 7: \"" + SJIS("見張り") +
             "\" is UTF-8, not Shift-JIS; the file is read as Shift-JIS and its names show as other characters"},
        // The list had six lines; the name is the seventh.
        {"music list with a UTF-8 name", "data1/list/bgm_id.txt", ReadAll(game / "data1/list/bgm_id.txt") + mill + "\r\n",
         "name list \"data1/list/bgm_id.txt\", line 7, column 1: \"" + SJIS("水車") +
             "\" is UTF-8, not Shift-JIS; the file is read as Shift-JIS and its names show as other characters"},
        // The item names, the whole list saved as UTF-8: the first line is the first name.
        {"item names saved as UTF-8", "data1/db/item_name.txt",
         platform::Cp932ToUtf8(ReadAll(game / "data1/db/item_name.txt")),
         "name list \"data1/db/item_name.txt\", line 1, column 1: \"" + SJIS("薬草") +
             "\" is UTF-8, not Shift-JIS; the file is read as Shift-JIS and its names show as other characters"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FreshCopy();
        WriteAll(game / row.file, row.text);
        const std::vector<std::string> log = PlayToMap(5);
        EXPECT_EQ(CountLines(log, row.line), 1) << Joined(log);
        EXPECT_EQ(CountHolding(log, row.file), 1) << Joined(log);
    }
}

// A dictionary entry whose character key is misspelt, and a misspelt tag further on: named by
// their lines when the dictionary opens.
TEST_F(AuthorMistakePlayTest, ADictionaryEntryNamingNoCharacterIsNamedByItsLine)
{
    Edit("data1/db/dict_chara.xml", "<id>RAIDER</id>", "<id>RAIDRE</id>");
    // And a misspelt tag in entry 7 (line 9), which stops the reading there.
    Edit("data1/db/dict_chara.xml", "</name><ruby>" + SJIS("こなやのへすく"), "</name><rubi>" + SJIS("こなやのへすく"));
    test::CStepScript script;
    // A cleared game's title (it reads the marks as it opens) offers the dictionary on its fourth
    // plate, the menu's plates 38 pixels apart from y 211.
    script.Then(
        "a cleared game", [](CHeadlessPlayer&, CGameMain&, int) { return true; },
        [](CHeadlessPlayer&, CGameMain& root, int) {
            root.Options().clearMark1 = 1;
            root.Options().clearMark2 = 1;
        });
    script.Then(
        "the title: the dictionary",
        [](CHeadlessPlayer&, CGameMain& root, int) { return test::ReadyForPlayer(root, kSceneTitle); },
        [](CHeadlessPlayer& p, CGameMain&, int frame) { p.Click(frame + 1, 320, 211 + 38 * 3 + 16); });
    script.Then("the dictionary", [](CHeadlessPlayer&, CGameMain& root, int) {
        return test::ReadyForPlayer(root, kSceneCharaDict);
    });
    player.maxFrames = 2000;
    player.watch = std::ref(script);
    orvascoEngine::test::CScopedLogCapture log;
    player.Run(game.string());
    ASSERT_TRUE(script.Done()) << script.Waiting() << "\n" << Joined(log.Texts());
    // `<chara><no>4</no><id>` is 21 bytes (line 6).
    EXPECT_EQ(CountLines(log.Texts(), "character dictionary file \"data1/db/dict_chara.xml\", line 6, column 22: entry 4 "
                                      "names character \"RAIDRE\", which the character list does not hold; it is left "
                                      "out"),
              1)
        << Joined(log.Texts());
    // `<chara><no>7</no><id>PLAYER_HESK</id><name>` is 43 bytes, the name 12 and `</name>` 7.
    EXPECT_EQ(CountLines(log.Texts(), "character dictionary file \"data1/db/dict_chara.xml\": parse stopped at line 9, "
                                      "column 63 at \"<rubi\": expected \"<ruby>\"; what follows was not read: <origin>, "
                                      "<ncv>, <ncv_in>, <profile>, <intro>, <comment> and 2 <chara>"),
              1)
        << Joined(log.Texts());
}

// A parse stop inside one element keeps the stop where it is, and says in the same line what
// was not read after it: the battle list's elements after a training block's unknown item, and
// the rest of a map script after a full-width digit.
TEST_F(AuthorMistakePlayTest, AStopInsideAnElementSaysWhatWasNotReadAfterIt)
{
    struct Row {
        const char* name;
        const char* from;
        std::string to;
        // The line starts with head and ends with tail (the words expected between are the
        // keyword list of the stopped attribute).
        std::string head, tail;
    };
    const std::string digits = SJIS("６９");
    const Row rows[] = {
        // Line 21: `  <item id="` is 12 bytes. After the training block the whole rest of the
        // file: the variables, the unit names, the declarations, the three condition lists and
        // the six functions.
        {"an unknown item in a training block", "<item id=\"MEDI\"", "<item id=\"MEDY\"",
         "battle list file \"map/01_moor_road.xml\": parse stopped at line 21, column 13 at \"MEDY\": expected one of ",
         "; what follows was not read: <flag>, <id>, <def>, <vic>, <lose>, <expert> and 6 <fun>"},
        // Line 67: `  <addmap slg="RAIDER_B" index="` is 32 bytes. After it the rest of OPENING.
        {"a full-width digit in a map script", "index=\"69\"", "index=\"" + digits + "\"",
         "battle list file \"map/01_moor_road.xml\": map script OPENING stopped at line 67, column 33 at \"" + digits +
             "\": expected a number",
         "; what follows was not read: 2 <setweapon>, <addchara>, <addmap>, <fade>, 3 <wait>, <effect>, 2 <state>, 2 "
         "<msg> and <sally>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FreshCopy();
        Edit("map/01_moor_road.xml", row.from, row.to);
        const std::vector<std::string> log = PlayToMap(5);
        const auto said = std::count_if(log.begin(), log.end(), [&](const std::string& t) {
            return t.rfind(row.head, 0) == 0 && t.size() >= row.tail.size() &&
                   t.compare(t.size() - row.tail.size(), row.tail.size(), row.tail) == 0;
        });
        EXPECT_EQ(said, 1) << Joined(log);
    }
}

} // namespace
} // namespace VDR
