/*
 * Checks how weapon XML becomes records in a CWeaponTable, from text in memory and from files on
 * disk. The in-memory tests build a body from small string helpers, parse it with name tables that
 * turn keys into ids, and look records up by id. The disk tests write files under a temporary root
 * and call LoadWeaponFile, which adds includes, a limit on files read and log messages. A parse
 * adds to the table it is given and keeps earlier records on failure, so a test that parses
 * repeatedly has to clear the table itself.
 */
#include "game/data/weapon_info.h"

#include <gtest/gtest.h>

#include "game/tables/global_tables.h"
#include "tests/engine/files/files_fixture.h"
#include "tests/engine/runtime/runtime_test_support.h"

namespace VDR {
namespace {

using orvascoEngine::CNameTable;

// Ids follow the order in which the constructor adds the keys: SWORD 0, LANCE 1, DUO_STRIKE 2,
// HEAL 3; ALDA 0, BREN 1, CORIN 2; BGM_CALM 0, BGM_CLASH 1. The tests look records up by these
// numbers, so inserting a key in the middle would shift their expectations.
class WeaponFile : public ::testing::Test {
protected:
    WeaponFile()
    {
        int i = 0;
        for (const char* key : {"SWORD", "LANCE", "DUO_STRIKE", "HEAL"})
            weapons.Add(key, i++);
        i = 0;
        for (const char* key : {"ALDA", "BREN", "CORIN"})
            charas.Add(key, i++);
        i = 0;
        for (const char* key : {"BGM_CALM", "BGM_CLASH"})
            bgm.Add(key, i++);
        // The names hold pointers to the three tables, so the tables must live as long as the
        // parses that use them; as members of the same fixture they do.
        names = {&weapons, &charas, &bgm};
    }

    // Supplies the declaration and the root element, without which nothing is read. The table is
    // not cleared here, so records from several calls in one test pile up.
    bool Parse(const std::string& body)
    {
        return ParseWeaponText(&table, "<?xml version=\"1.0\"?><weapon>" + body + "</weapon>", names);
    }

    static std::string Info(const std::string& id, const std::string& children)
    {
        return "<weaponinfo id=\"" + id + "\" name=\"n-" + id + "\">" + children + "</weaponinfo>";
    }

    // The required children with a need element and the given tail (after train).
    static std::string Basic(const std::string& kind = "FIGHT", const std::string& tail = "")
    {
        // The children stand in the order the grammar demands: demo, kind, attr, attack, corect,
        // train. There is no bgm and no need element, so records built from this show the defaults
        // of both. The tail goes behind train, where an aid element belongs.
        return "<demo src=\"demo/a.xml\"/><kind type=\"" + kind +
               "\"/><attr p=\"true\" m=\"false\" t=\"false\" f=\"false\"/>"
               "<attack><power value=\"1200\"/><all min=\"1\" max=\"3\"/><core min=\"2\" max=\"2\"/>"
               "<height value=\"4\"/></attack><corect hit=\"10\" ct=\"-5\"/>"
               "<train type=\"C\"/>" + tail;
    }

    CNameTable weapons, charas, bgm;
    WeaponFileNames names;
    CWeaponTable table;
};

TEST_F(WeaponFile, EveryFieldOfAFullRecord)
{
    // Nearly all numbers differ from one another, so a value stored in the wrong field shows up.
    // The text also covers tolerated forms: blanks around the demo path are trimmed, a leading
    // plus sign is accepted, and stray words inside the aid tag do not stop the parse.
    std::string text = Info("LANCE",
        "<demo src=\" demo/lance.xml \"/><bgm src=\"BGM_CLASH\"/><kind type=\"MAGIC_COND\"/>"
        "<attr p=\"false\" m=\"true\" t=\"true\" f=\"true\"/>"
        "<attack><power value=\"+1500\"/><all min=\"2\" max=\"5\"/><core min=\"1\" max=\"3\"/>"
        "<height value=\"-2\"/></attack><corect hit=\"15\" ct=\"20\"/>"
        "<need mental=\"110\" ballet=\"4\" en=\"30\"/><train type=\"B\"/>"
        "<aid junk here><cond type=\"EN\" value=\"25\"/>"
        "<field type=\"THROW\" friend=\"true\" size=\"2\" src=\"fx/boom.xml\"/>"
        "<special type=\"COUNTER_SPECIAL\"/></aid>");
    ASSERT_TRUE(Parse(text));
    const CWeaponInfo* w = table.Find(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->name, "n-LANCE");
    EXPECT_EQ(w->demoSource, "demo/lance.xml");
    EXPECT_EQ(w->battleMusic, 1);
    EXPECT_EQ(w->kind, weapon_kind::MAGIC_COND);
    EXPECT_FALSE(w->p);
    EXPECT_TRUE(w->m && w->t && w->f);
    EXPECT_EQ(w->power, 1500);
    EXPECT_EQ(w->allRangeMin, 2);
    EXPECT_EQ(w->allRangeMax, 5);
    EXPECT_EQ(w->coreRangeMin, 1);
    EXPECT_EQ(w->coreRangeMax, 3);
    EXPECT_EQ(w->height, -2);
    EXPECT_EQ(w->hitCorrection, 15);
    EXPECT_EQ(w->criticalCorrection, 20);
    // The attributes of need go by other names in the record: mental becomes moraleNeed, ballet
    // becomes ammunition and en becomes enCost.
    EXPECT_EQ(w->moraleNeed, 110);
    EXPECT_EQ(w->ammunition, 4);
    EXPECT_EQ(w->enCost, 30);
    // The train letter is stored as a number counted from A: A is 0, B is 1, C is 2 and F is 5.
    EXPECT_EQ(w->upgradeRank, 1);
    EXPECT_EQ(w->conditionTarget, status_target::EN);
    EXPECT_EQ(w->conditionValue, 25);
    EXPECT_EQ(w->fieldShape, map_weapon_shape::THROW);
    EXPECT_TRUE(w->fieldFriend);
    EXPECT_EQ(w->fieldSize, 2);
    EXPECT_EQ(w->fieldSource, "fx/boom.xml");
    EXPECT_EQ(w->attackMode, attack_mode::COUNTER_SPECIAL);
}

TEST_F(WeaponFile, DefaultsWithoutNeedOrAid)
{
    ASSERT_TRUE(Parse(Info("SWORD", Basic())));
    const CWeaponInfo* w = table.Find(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->enCost, 0);
    EXPECT_EQ(w->ammunition, 0);
    EXPECT_EQ(w->moraleNeed, 0);
    EXPECT_TRUE(w->partners.empty());
    EXPECT_EQ(w->conditionTarget, 0);
    // Without a bgm element the music is -1 and not 0, because 0 is a real id, here that of
    // BGM_CALM.
    EXPECT_EQ(w->battleMusic, -1);
    EXPECT_EQ(w->upgradeRank, 2);
    EXPECT_EQ(w->attackMode, 0);
    // p "true" and m, t, f "false" set only p.
    EXPECT_TRUE(w->p);
    EXPECT_FALSE(w->m || w->t || w->f);
}

TEST_F(WeaponFile, PartnersFundAndMental)
{
    // The third chara repeats ALDA with LANCE. The map already holds 0 with weapon 0, so the
    // repeat is dropped without an error and two partners remain.
    std::string duo = Info("DUO_STRIKE", Basic("FIGHT_COLLAB",
        "<aid><chara id=\"ALDA\" weapon=\"SWORD\"/><chara id=\"BREN\" weapon=\"LANCE\"/>"
        "<chara id=\"ALDA\" weapon=\"LANCE\"/></aid>"));
    // A fund and a mental element may share one aid element, with fund first. The seven fund
    // values differ, which would expose a mix-up between neighbours such as defence 3 and avoid 4.
    std::string heal = Info("HEAL", Basic("STATUS",
        "<aid><fund strength=\"50\" magic=\"1\" hit=\"2\" defence=\"3\" avoid=\"4\" skill=\"5\" sp=\"6\"/>"
        "<mental value=\"-10\"/></aid>"));
    ASSERT_TRUE(Parse(duo + heal));
    const CWeaponInfo* d = table.Find(2);
    ASSERT_NE(d, nullptr);
    // A character listed twice keeps its first weapon.
    EXPECT_EQ(d->partners, (std::map<std::int32_t, std::int32_t>{{0, 0}, {1, 1}}));
    const CWeaponInfo* h = table.Find(3);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->statusBonus[CFundValues::kStrength], 50);
    EXPECT_EQ(h->statusBonus[CFundValues::kDefence], 3);
    EXPECT_EQ(h->statusBonus[CFundValues::kAvoid], 4);
    EXPECT_EQ(h->statusBonus[CFundValues::kSp], 6);
    EXPECT_EQ(h->moraleChange, -10);
}

TEST_F(WeaponFile, MentalAloneAndFieldAlone)
{
    // The parts of an aid element can also stand alone: mental without fund before it, and field
    // without cond before it or special after it. A field size of 0 is accepted.
    ASSERT_TRUE(Parse(Info("SWORD", Basic("STATUS", "<aid><mental value=\"5\"/></aid>")) +
                      Info("LANCE", Basic("FIGHT", "<aid><field type=\"LINE\" friend=\"false\" size=\"0\" "
                                                   "src=\"\"/></aid>"))));
    EXPECT_EQ(table.Find(0)->moraleChange, 5);
    EXPECT_EQ(table.Find(1)->fieldShape, map_weapon_shape::LINE);
}

TEST_F(WeaponFile, UnknownKeysGiveMinusOne)
{
    // A key missing from its name table is no syntax error: the parse succeeds and stores -1.
    // NOSUCH therefore lands in the table under id -1, and NOBODY with NOTHING becomes the partner
    // pair -1, -1. For SWORD the demo element is cut off Basic and written by hand, because bgm
    // has to stand between demo and kind.
    ASSERT_TRUE(Parse(Info("NOSUCH", Basic("FIGHT_COLLAB",
        "<aid><chara id=\"NOBODY\" weapon=\"NOTHING\"/><chara id=\"CORIN\" weapon=\"SWORD\"/></aid>")) +
        Info("SWORD", "<demo src=\"d\"/><bgm src=\"BGM_NONE\"/>" + Basic().substr(std::string("<demo src=\"demo/a.xml\"/>").size()))));
    const CWeaponInfo* unknown = table.Find(-1);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->partners, (std::map<std::int32_t, std::int32_t>{{-1, -1}, {2, 0}}));
    EXPECT_EQ(table.Find(0)->battleMusic, -1);
}

TEST_F(WeaponFile, LaterRecordReplacesEarlier)
{
    ASSERT_TRUE(Parse(Info("SWORD", Basic("FIGHT")) + Info("SWORD", Basic("MAGIC"))));
    // The table holds one record per id, so the second SWORD takes the place of the first and the
    // size stays 1.
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Find(0)->kind, weapon_kind::MAGIC);
}

TEST_F(WeaponFile, SyntaxErrorsKeepWhatCameBefore)
{
    // Each second element breaks one rule of the grammar. Collaborations with one or six chara
    // elements are refused, while two and three pass in the tests above. Keywords must match in
    // full and in case, so FIGHTS and fight both fail. The replace call inserts a blank at offset
    // 14, just before the equals sign of the id attribute. The number 2147483648 is one more than
    // a signed 32-bit integer can hold.
    struct Case {
        const char* what;
        std::string second;  // the element after a good SWORD record
    } cases[] = {
        {"attack children out of order",
         Info("LANCE", "<demo src=\"d\"/><kind type=\"FIGHT\"/><attr p=\"true\" m=\"false\" t=\"false\" "
                       "f=\"false\"/><attack><all min=\"1\" max=\"1\"/><power value=\"9\"/>"
                       "<core min=\"1\" max=\"1\"/><height value=\"1\"/></attack>")},
        {"one chara", Info("LANCE", Basic("FIGHT_COLLAB", "<aid><chara id=\"ALDA\" weapon=\"SWORD\"/></aid>"))},
        {"six charas", Info("LANCE", Basic("FIGHT_COLLAB", "<aid>" + std::string(
             "<chara id=\"ALDA\" weapon=\"SWORD\"/><chara id=\"BREN\" weapon=\"SWORD\"/>"
             "<chara id=\"CORIN\" weapon=\"SWORD\"/><chara id=\"D\" weapon=\"SWORD\"/>"
             "<chara id=\"E\" weapon=\"SWORD\"/><chara id=\"F\" weapon=\"SWORD\"/>") + "</aid>"))},
        {"keyword with more letters", Info("LANCE", Basic("FIGHTS"))},
        {"keyword in lower case", Info("LANCE", Basic("fight"))},
        {"blank before the equals sign", Info("LANCE", Basic("FIGHT", "")).replace(
             std::string("<weaponinfo id=\"").size() - 2, 0, " ")},
        {"decimal point", Info("LANCE", Basic("FIGHT", "<need mental=\"1.5\" ballet=\"0\" en=\"0\"/>"))},
        {"int beyond 32 bits", Info("LANCE", Basic("FIGHT", "<need mental=\"2147483648\" ballet=\"0\" en=\"0\"/>"))},
        {"missing demo", Info("LANCE", Basic().substr(std::string("<demo src=\"demo/a.xml\"/>").size()))},
        {"unterminated comment", "<!-- no end"},
    };
    for (const Case& c : cases) {
        // The cases share the fixture's table. Without clearing it, the SWORD record of an earlier
        // case would satisfy the check for id 0 even if this parse had kept nothing.
        table.Clear();
        EXPECT_FALSE(Parse(Info("SWORD", Basic()) + c.second + Info("HEAL", Basic()))) << c.what;
        EXPECT_NE(table.Find(0), nullptr) << c.what;
        // HEAL is well formed and comes after the error, so its absence shows that the parse stops
        // there and does not skip to the next record. The broken LANCE record is not checked,
        // because part of it may stay in the table.
        EXPECT_EQ(table.Find(3), nullptr) << c.what;
    }
}

TEST_F(WeaponFile, FailedRecordKeepsItsValuesSoFar)
{
    // The single chara in aid is the error, and it comes after all the other children. The record
    // is already in the table by then, so its kind and power can still be read although the parse
    // returns false.
    EXPECT_FALSE(Parse(Info("LANCE", Basic("MAGIC", "<aid><chara id=\"ALDA\" weapon=\"SWORD\"/></aid>"))));
    const CWeaponInfo* w = table.Find(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind, weapon_kind::MAGIC);
    EXPECT_EQ(w->power, 1200);
}

TEST_F(WeaponFile, BlanksAndCommentsBetweenTokens)
{
    // Blanks, line breaks and comments may stand between elements and even between two attributes
    // of a tag. Blanks inside the quotes of an id, a keyword or a number are trimmed: \" SWORD \"
    // finds id 0 and \" 12 \" gives 12. The text goes straight to ParseWeaponText, since Parse
    // would add a second declaration.
    std::string text =
        "<?xml version=\"1.0\"?>\r\n<!-- weapons -->\n<weapon>\n<weaponinfo  id=\" SWORD \"\n name=\"Long sword\" >"
        "<demo src=\"d\" /> <kind type=\" FIGHT \"/><attr p=\"true\" <!-- c --> m=\"false\" t=\"false\" f=\"false\"/>"
        "<attack><power value=\" 12 \"/><all min=\"1\" max=\"1\"/><core min=\"1\" max=\"1\"/><height value=\"1\"/>"
        "</attack><corect hit=\"0\" ct=\"0\"/><train type=\"F\"/></weaponinfo></weapon>\n";
    ASSERT_TRUE(ParseWeaponText(&table, text, names));
    EXPECT_EQ(table.Find(0)->name, "Long sword");
    EXPECT_EQ(table.Find(0)->power, 12);
    EXPECT_EQ(table.Find(0)->upgradeRank, 5);
}

TEST_F(WeaponFile, Cp932NamesKeptByteForByte)
{
    // Trail bytes 0x5C and 0x7C stay as they are.
    const std::string name = "\x83\x5C\x81\x5B\x83\x68\x96\x7C";
    // The element is written out here because Info would put n- in front of the name. As ASCII,
    // 0x5C is a backslash and 0x7C a vertical bar, so a reader that gave such bytes a meaning of
    // their own would damage the name.
    ASSERT_TRUE(Parse("<weaponinfo id=\"SWORD\" name=\"" + name + "\">" + Basic() + "</weaponinfo>"));
    EXPECT_EQ(table.Find(0)->name, name);
}

TEST_F(WeaponFile, TextWithoutDeclarationReadsNothing)
{
    // The same body parses once a declaration stands in front of it, so its absence alone causes
    // the failure, and no record is added.
    EXPECT_FALSE(ParseWeaponText(&table, "<weapon>" + Info("SWORD", Basic()) + "</weapon>", names));
    EXPECT_EQ(table.Size(), 0u);
}

class WeaponFileOnDisk : public vdr_test::TempBase {
protected:
    // Files go under the temporary root, while the tests pass LoadWeaponFile the same relative
    // name.
    void Write(const std::string& name, const std::string& text)
    {
        vdr_test::WriteFileBytes(root / name, vdr_test::Bytes(text));
    }
};

TEST_F(WeaponFileOnDisk, IncludesLoadAtTheirPlace)
{
    CNameTable weapons;
    weapons.Add("A", 0);
    weapons.Add("B", 1);
    // The two null tables are for characters and music. The records in this test have neither
    // chara nor bgm elements, so no key is looked up in them.
    WeaponFileNames names{&weapons, nullptr, nullptr};
    auto info = [](const char* id, int power) {
        return std::string("<weaponinfo id=\"") + id + "\" name=\"x\"><demo src=\"d\"/><kind type=\"FIGHT\"/>"
               "<attr p=\"true\" m=\"false\" t=\"false\" f=\"false\"/><attack><power value=\"" +
               std::to_string(power) + "\"/><all min=\"1\" max=\"1\"/><core min=\"1\" max=\"1\"/>"
               "<height value=\"1\"/></attack><corect hit=\"0\" ct=\"0\"/><train type=\"A\"/></weaponinfo>";
    };
    // The included file defines A (100) and B; the main file then redefines A (200).
    Write("data/extra.xml", "<?xml?>\r\n<weapon>" + info("A", 100) + info("B", 7) +
                                "<include src=\"data/main.xml\"/></weapon>");
    // The include stands before A (200), so A is first 100 and then replaced; had the include been
    // read last, A would end at 100. The path is written with a backslash and still finds
    // data/extra.xml. That file includes this one in turn, and the load must end in spite of the
    // circle.
    Write("data/main.xml", "<?xml?>\r\n<weapon><include src=\"data\\extra.xml\"/>\r\n" + info("A", 200) +
                               "</weapon>\r\n");
    CWeaponTable table;
    LoadWeaponFile(&table, "data/main.xml", names);
    ASSERT_EQ(table.Size(), 2u);
    EXPECT_EQ(table.Find(0)->power, 200);
    EXPECT_EQ(table.Find(1)->power, 7);

    CWeaponTable missing;
    LoadWeaponFile(&missing, "data/none.xml", names);
    EXPECT_EQ(missing.Size(), 0u);
}

// A weapon file that gives no weapons says why, with its name: missing, or empty.
TEST_F(WeaponFileOnDisk, AMissingOrEmptyFileIsLogged)
{
    Write("data/empty.xml", "");
    CNameTable weapons;
    WeaponFileNames names{&weapons, nullptr, nullptr};
    struct Case {
        const char* file;
        const char* logged;
    };
    const Case cases[] = {
        {"data/empty.xml", "weapon file \"data/empty.xml\" is empty: no weapons"},
        {"data/none.xml", "weapon file \"data/none.xml\" cannot be read"},
    };
    for (const Case& c : cases) {
        // The capture is made anew for each case and before the load, so the comparison below sees
        // the messages of one file and also proves that there is exactly one.
        orvascoEngine::test::CScopedLogCapture log;
        CWeaponTable table;
        LoadWeaponFile(&table, c.file, names);
        EXPECT_EQ(table.Size(), 0u) << c.file;
        EXPECT_EQ(log.Texts(), std::vector<std::string>{c.logged}) << c.file;
    }
}

// A weapon that reaches no distance is said where its maximum is written; a weapon whose range
// holds a distance, and a thrown map weapon whose blast reaches past its own cell, are not.
TEST_F(WeaponFileOnDisk, AWeaponThatReachesNoDistanceIsSaidWhereItsMaximumStands)
{
    // No key is added to this table, so all six records get id -1. The messages can still name
    // each weapon, because they quote the id as written in the text.
    CNameTable weapons;
    WeaponFileNames names{&weapons, nullptr, nullptr};
    // Each record ends with a line break and has none inside, so one record fills one line. That
    // is what makes the expected line and column numbers below predictable.
    auto info = [](const char* id, int min, int max, const char* f, const std::string& field) {
        return std::string("<weaponinfo id=\"") + id + "\" name=\"x\"><demo src=\"d\"/><kind type=\"FIGHT\"/>"
               "<attr p=\"true\" m=\"false\" t=\"false\" f=\"" + f + "\"/><attack><power value=\"5\"/><all min=\"" +
               std::to_string(min) + "\" max=\"" + std::to_string(max) + "\"/><core min=\"1\" max=\"1\"/>"
               "<height value=\"1\"/></attack><corect hit=\"0\" ct=\"0\"/><train type=\"A\"/>" + field +
               "</weaponinfo>\r\n";
    };
    // The two map weapons differ in shape alone: same range 1 to 0, same size 1. THROW passes and
    // CENTER is reported.
    const std::string throw0 = "<aid><field type=\"THROW\" friend=\"false\" size=\"1\" src=\"f\"/></aid>";
    const std::string centre0 = "<aid><field type=\"CENTER\" friend=\"false\" size=\"1\" src=\"f\"/></aid>";
    // Lines 2 to 7. Before the maximum's value stand 146 bytes and the id, and "false" (or
    // "true") and the minimum's digits.
    Write("data/reach.xml", "<?xml?><weapon>\r\n" + info("ONE", 1, 1, "false", "") + info("NOUGHT", 1, 0, "false", "") +
                                info("BACKWARDS", 3, 2, "false", "") + info("THROWN", 1, 0, "true", throw0) +
                                info("CENTRED", 1, 0, "true", centre0) + info("FAR", 0, 4, "false", "") + "</weapon>");
    orvascoEngine::test::CScopedLogCapture log;
    CWeaponTable table;
    LoadWeaponFile(&table, "data/reach.xml", names);
    auto said = [](int line, int column, const char* id, int min, int max) {
        return "weapon file \"data/reach.xml\", line " + std::to_string(line) + ", column " + std::to_string(column) +
               ": weapon \"" + id +
               "\" reaches no distance (<all min=\"" + std::to_string(min) + "\" max=\"" + std::to_string(max) +
               "\"/>); it strikes nobody, and a computer unit with no other weapon stays where it is";
    };
    // The column is that of the maximum's value, counted from 1. For NOUGHT, 146 bytes, 6 for the
    // id, 5 for \"false\" and 1 for the minimum give 158, so the value starts at 159. BACKWARDS
    // has three more letters, hence 162. CENTRED has one letter more than NOUGHT, but \"true\" is
    // one shorter than \"false\", so it is 159 again.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{said(3, 159, "NOUGHT", 1, 0), said(4, 162, "BACKWARDS", 3, 2),
                                                     said(6, 159, "CENTRED", 1, 0)}));
}

// A fan-out of includes: each of twelve files includes the next one twice, so reading them all
// would read the last one 2048 times and 4095 files in all. One load reads 256 files and
// refuses the rest with one log line; what follows the refused includes still loads.
TEST_F(WeaponFileOnDisk, AFanOutOfIncludesStopsAtTheLoadsCountOfFiles)
{
    CNameTable weapons;
    weapons.Add("A", 0);
    WeaponFileNames names{&weapons, nullptr, nullptr};
    const std::string last = "<weaponinfo id=\"A\" name=\"x\"><demo src=\"d\"/><kind type=\"FIGHT\"/>"
                             "<attr p=\"true\" m=\"false\" t=\"false\" f=\"false\"/><attack><power value=\"5\"/>"
                             "<all min=\"1\" max=\"1\"/><core min=\"1\" max=\"1\"/><height value=\"1\"/></attack>"
                             "<corect hit=\"0\" ct=\"0\"/><train type=\"A\"/></weaponinfo>";
    // File i is asked for 2 to the power i times: fan0 once, fan1 twice, fan11 2048 times, 4095 in
    // all. The one weapon stands in fan0, after its two includes, so finding it proves that the
    // load went on past the refused files.
    for (int i = 11; i >= 0; --i) {
        const std::string next = "data/fan" + std::to_string(i + 1) + ".xml";
        const std::string includes = i == 11 ? "" : "<include src=\"" + next + "\"/><include src=\"" + next + "\"/>";
        Write("data/fan" + std::to_string(i) + ".xml", "<?xml?><weapon>" + includes + (i == 0 ? last : "") + "</weapon>");
    }
    orvascoEngine::test::CScopedLogCapture log;
    CWeaponTable table;
    LoadWeaponFile(&table, "data/fan0.xml", names);
    ASSERT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Find(0)->power, 5);
    int cut = 0;
    // Counts the lines that mention the limit. Many includes are refused, but the expected count
    // is 1, so a refusal must not be logged each time.
    for (const std::string& line : log.Texts())
        cut += line.find("has read 256 files") != std::string::npos;
    EXPECT_EQ(cut, 1) << log.Texts().size() << " lines";
}

} // namespace
} // namespace VDR

namespace VDR {
namespace {

TEST(WeaponFileNamesTest, GlobalTablesResolveTheKeys)
{
    // These tables are shared by the whole program and the test does not remove what it adds, so
    // the keys are chosen to be unlike any other. The parse gets its tables from
    // GlobalWeaponFileNames, and ids 40 and 3 come back only if that points at the global tables.
    CGlobalTables& tables = GlobalTables();
    tables.weaponIds.Add("GLOBAL_TEST_BLADE", 40);
    tables.musicNames.Add("GLOBAL_TEST_SONG", 3);
    CWeaponTable table;
    ASSERT_TRUE(ParseWeaponText(&table,
        "<?xml?><weapon><weaponinfo id=\"GLOBAL_TEST_BLADE\" name=\"b\"><demo src=\"d\"/>"
        "<bgm src=\"GLOBAL_TEST_SONG\"/><kind type=\"FIGHT\"/><attr p=\"true\" m=\"false\" t=\"false\" "
        "f=\"false\"/><attack><power value=\"1\"/><all min=\"1\" max=\"1\"/><core min=\"1\" max=\"1\"/>"
        "<height value=\"1\"/></attack><corect hit=\"0\" ct=\"0\"/><train type=\"A\"/></weaponinfo></weapon>",
        GlobalWeaponFileNames()));
    ASSERT_NE(table.Find(40), nullptr);
    EXPECT_EQ(table.Find(40)->battleMusic, 3);
}

} // namespace
} // namespace VDR
