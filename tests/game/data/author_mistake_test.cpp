// What a data author meets: each mistake in a small authored file gives one log line with the
// file, the line and column, the word or key at fault and what was expected there; a parse stop
// says that what follows was not read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/draw/planes/planes_test_support.h"
#include "data_test_util.h"
#include "game/data/chara_database.h"
#include "game/data/chara_files.h"
#include "game/data/weapon_info.h"

namespace VDR {
namespace {

// The lines of a file joined with CR LF, as an author's editor writes them.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

struct AuthorMistakeTest : ::testing::Test {
    vdr_test::ScopedBaseFolder base{test::TempPath("")};
    void SetUp() override { test::ResetTables({"KESTREL", "WREN"}, {"SWORD", "BOW"}, {"FACE_KESTREL"}, {"TUNE"}); }
    void TearDown() override { test::ResetTables(); }
    // Writes the file and gives its path.
    std::string Write(const std::string& name, const std::vector<std::string>& lines)
    {
        const std::string path = test::TempPath(name);
        test::WriteFile(path, Lines(lines));
        return path;
    }
};

// A misspelt keyword: the stop names the word on its own line and column, not the start of the
// element around it, lists the words the attribute takes, and says what was not read after it
// (the rest of that weapon: its <attr>).
TEST_F(AuthorMistakeTest, AMisspeltKeywordIsReportedWhereItStandsWithItsList)
{
    const std::string path = Write("author_weapons.xml", {
                                                             R"(<?xml version="1.0" encoding="Shift_JIS"?>)",
                                                             "<weapon>",
                                                             R"(<weaponinfo id="SWORD" name="Sword"><demo src="d.xml"/>)",
                                                             R"(<kind type="FIGTH"/>)",
                                                             R"(<attr p="true" m="false" t="false" f="false"/>)",
                                                             "</weaponinfo>",
                                                             "</weapon>",
                                                         });
    testfixture::ScopedLogCapture log;
    CWeaponTable table;
    LoadWeaponFile(&table, path, GlobalWeaponFileNames());
    ASSERT_EQ(log.Texts().size(), 1u);
    // `<kind type="` is 12 bytes: the word starts in column 13 of line 4.
    EXPECT_EQ(log.Texts()[0], "weapon file \"" + path + "\": parse stopped at line 4, column 13 at \"FIGTH\": expected "
                              "one of FIGHT, MAGIC, FIGHT_COLLAB, MAGIC_COLLAB, FIGHT_COND, MAGIC_COND, STATUS, CURE, "
                              "REFILL; what follows was not read: <attr>");
}

// The same reporter in another grammar: a number expected, and a closing tag expected.
TEST_F(AuthorMistakeTest, ANumberOrAClosingTagExpectedIsSaid)
{
    struct Case {
        const char* line4;
        const char* expected;
    };
    const Case cases[] = {
        // `<penalty value="` is 16 bytes.
        {R"(<penalty value="x3"/></init></character>)", "line 4, column 17 at \"x3\": expected a number"},
        // After the init block only a growth block or the character's end may come.
        {R"(<penalty value="3"/></init></chara>)",
         "line 4, column 28 at \"</chara\": expected \"<growth>\" or \"</character>\""},
    };
    for (const Case& c : cases) {
        const std::string path =
            Write("author_chara.xml", {R"(<?xml version="1.0"?>)", "<chara>",
                                       R"(<character id="KESTREL"><init name="x"><map src="m.map"/><demo src="d.dat" symbol="S"/>)",
                                       c.line4, R"(<character id="WREN"><init name="y"><map src="m.map"/>)",
                                       R"(<demo src="d.dat" symbol="S"/></init></character>)", "</chara>"});
        testfixture::ScopedLogCapture log;
        CCharaDatabase db;
        LoadCharaFile(&db, path);
        ASSERT_EQ(log.Texts().size(), 1u) << c.line4;
        // After the stop, in the first character or after it, only the second character.
        EXPECT_EQ(log.Texts()[0], "character file \"" + path + "\": parse stopped at " + c.expected +
                                      "; what follows was not read: <character>")
            << c.line4;
        EXPECT_EQ(db.Find(1), nullptr) << "the character after the stop is not read";
    }
}

// A comment opened and never closed: said so, at the comment, in place of what the grammar
// expected there.
TEST_F(AuthorMistakeTest, AnUnclosedCommentIsSaid)
{
    const std::string path = Write(
        "author_comment.xml",
        {R"(<?xml version="1.0"?>)", "<chara>",
         R"(<character id="KESTREL"><init name="x"><map src="m.map"/><demo src="d.dat" symbol="S"/></init></character>)",
         "", "", " <!-- WREN is not ready",
         R"(<character id="WREN"><init name="y"><map src="m.map"/><demo src="d.dat" symbol="S"/></init></character>)",
         "</chara>"});
    testfixture::ScopedLogCapture log;
    CCharaDatabase db;
    LoadCharaFile(&db, path);
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0], "character file \"" + path + "\": parse stopped at line 6, column 2: the comment \"<!--\" "
                              "there is not closed by \"-->\"; what follows was not read");
    EXPECT_NE(db.Find(0), nullptr);
    EXPECT_EQ(db.Find(1), nullptr);
}

// A face key no face table holds and a character key defined twice: each is said once with its
// place; the key gives no face and the first definition stays, as before.
TEST_F(AuthorMistakeTest, AnUnknownFaceAndARepeatedCharacterAreLogged)
{
    const std::string path = Write(
        "author_faces.xml",
        {R"(<?xml version="1.0"?>)", "<chara>",
         R"(<character id="KESTREL"><init name="x"><face id="FACE_KESTRLE"/><map src="first.map"/><demo src="d.dat" symbol="S"/></init></character>)",
         R"(<character id="KESTREL"><init name="y"><face id="FACE_KESTREL"/><map src="second.map"/><demo src="d.dat" symbol="S"/></init></character>)",
         R"(<character id="WREN"><init name="z"><face id="FACE_KESTREL"/><map src="m.map"/><demo src="d.dat" symbol="S"/></init></character>)",
         "</chara>"});
    testfixture::ScopedLogCapture log;
    CCharaDatabase db;
    LoadCharaFile(&db, path);
    ASSERT_EQ(log.Texts().size(), 2u) << (log.Texts().empty() ? std::string("no line") : log.Texts().back());
    // Line 3: `<character id="KESTREL"><init name="x"><face id="` is 49 bytes.
    EXPECT_EQ(log.Texts()[0], "character file \"" + path + "\", line 3, column 50: face \"FACE_KESTRLE\" is not in the "
                              "face map; the character has no face and no name plate");
    // Line 4: `<character id="` is 15 bytes.
    EXPECT_EQ(log.Texts()[1], "character file \"" + path + "\", line 4, column 16: character \"KESTREL\" is defined "
                              "again; the first definition stays, this one is not used");
    ASSERT_NE(db.Find(0), nullptr);
    EXPECT_EQ(db.Find(0)->mapFile, "first.map");
    EXPECT_EQ(db.Find(0)->faceNumber, -1);
    ASSERT_NE(db.Find(1), nullptr);
    EXPECT_EQ(db.Find(1)->faceNumber, 0);
}

// Words after the file's root element: the stop names the words where they stand, past the
// blank line between, not the end of the root element.
TEST_F(AuthorMistakeTest, WordsAfterTheRootElementAreReportedWhereTheyStand)
{
    const std::string path = Write("author_trailing.xml", {
                                                              R"(<?xml version="1.0" encoding="Shift_JIS"?>)",
                                                              "<weapon>",
                                                              "</weapon>",
                                                              "",
                                                              "stray words",
                                                          });
    testfixture::ScopedLogCapture log;
    CWeaponTable table;
    LoadWeaponFile(&table, path, GlobalWeaponFileNames());
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0], "weapon file \"" + path + "\": parse stopped at line 5, column 1 at \"stray\": expected the "
                              "end of the text; what follows was not read");
}

} // namespace
} // namespace VDR
