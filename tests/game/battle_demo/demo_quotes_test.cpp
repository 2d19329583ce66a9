// Battle quotes: the quote file's lists and slots, face look-ups, the limits of a list, several
// files in one set, and the choice of a list by HP, character and chance.
#include "game/battle_demo/demo_quotes.h"

#include <gtest/gtest.h>

#include "engine/core/mt_random.h"
#include "game/battle_demo/demo_definition.h"
#include "game/map/world/map_unit.h"
#include "game/tables/global_tables.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/battle_demo/demo_files.h"
#include "tests/game/map/script/data_root.h"

namespace VDR {
namespace {

using orvascoEngine::CMtRandom;

std::string QuoteFile(const std::string& lists)
{
    return "<?xml version=\"1.0\"?>\r\n<demo_msg>" + lists + "</demo_msg>";
}

// Gives the tests a data root with one face, known by the key QUOTE_HERO, that has two
// expressions: SMILE is number 0 and GRIM is number 1. The shared random generator and the global
// tables outlive a test, so the destructor clears what was queued in the generator.
class DemoQuoteTest : public ::testing::Test {
protected:
    DemoQuoteTest()
    {
        // The parser takes its context from ctx, so the root has to be attached before a test
        // reads any quote text.
        root.AttachTo(ctx);
        std::int32_t number = -1;
        CFaceEntry* face = root.faces.AddFace(&number);
        face->DefineVariant("SMILE", 0, 0, 0);
        face->DefineVariant("GRIM", 1, 0, 0);
        GlobalTables().faceNames.Add("QUOTE_HERO", number);
        // Read back by key instead of copied from number, so the expectations compare against the
        // same look-up table that a chara attribute is resolved through.
        heroFace = GlobalTables().faceNames.Find("QUOTE_HERO");
    }
    ~DemoQuoteTest() override
    {
        // Rolls that a test queued but did not use would otherwise be drawn by the next test in
        // the process.
        CMtRandom::Shared().ClearScript();
        // Done in the destructor body, while root still exists; the members are destroyed only
        // after the body has run.
        ctx.gameRoot.Release();
    }
    // Rolls r1 and r2 of the next choice (1..100).
    static void Rolls(int r1, int r2)
    {
        // The raw value is the roll less one plus whole hundreds, which leave the remainder by 100
        // unchanged. A roll of 40 is queued as 339, and 339 % 100 + 1 is 40 again; as r2, a roll
        // of 30 is queued as 729.
        CMtRandom::Shared().ScriptNext(static_cast<std::uint32_t>(r1 - 1 + 300));
        CMtRandom::Shared().ScriptNext(static_cast<std::uint32_t>(r2 - 1 + 700));
    }

    // Declared before ctx, so it is destroyed after it: the context does not outlive the data it
    // was attached to.
    test::CDataRoot root;
    CSceneContext ctx;
    std::int32_t heroFace = -1;
};

TEST_F(DemoQuoteTest, ListsSlotsAndFaces)
{
    CDemoQuoteSet set;
    ASSERT_TRUE(ParseDemoQuoteText(
        set,
        QuoteFile("<msglist name=\"OPEN\" size=\"3\" cond=\"7\">"
                  "<msg side=\"RIGHT\" chara=\"QUOTE_HERO\" face=\"GRIM\" mask=\"true\">  Hold\\nfast!  </msg>"
                  "<msg side=\"LEFT\" chara=\"QUOTE_HERO\" face=\"WINK\">Two</msg></msglist>"
                  "<msglist name=\"CLOSE\" size=\"1\"><msg side=\"LEFT\" chara=\"NOBODY\" face=\"SMILE\">Who</msg>"
                  "</msglist>"),
        ctx, nullptr));
    // Lists are numbered from 0 in the order of the file, so OPEN is 0 and CLOSE is 1. The unknown
    // expression and the unknown speaker in them do not make the parse return false.
    EXPECT_EQ(set.ListCount(), 2);
    EXPECT_EQ(set.FindNumber("OPEN"), 0);
    EXPECT_EQ(set.FindNumber("CLOSE"), 1);
    const CDemoQuoteList* open = set.Find(0);
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->Size(), 3);
    const CDemoQuote* first = open->Get(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->side, 1);
    EXPECT_EQ(first->faceNumber, heroFace);
    EXPECT_EQ(first->expression, 1);
    // Blanks around the text are trimmed. The backslash and the n are two ordinary characters in
    // the file and stay two characters in the quote; the parser does not turn them into a line
    // break.
    EXPECT_EQ(first->text, "Hold\\nfast!");
    EXPECT_TRUE(first->mask);
    ASSERT_NE(open->Get(1), nullptr);
    EXPECT_FALSE(open->Get(1)->mask);         // no mask= attribute
    EXPECT_EQ(open->Get(1)->expression, -1);  // the face lacks the expression
    EXPECT_EQ(open->Get(2), nullptr);         // declared, never filled
    // Slot 3 is past the size of 3, while slot 2 is inside it but empty. Both give null, so a
    // caller has to check the pointer even for a slot below Size().
    EXPECT_EQ(open->Get(3), nullptr);
    const CDemoQuote* stranger = set.Find(1)->Get(0);
    // NOBODY has no face, and without a face there is nothing to look SMILE up in, so the
    // expression is -1 too. The quote itself is still stored.
    EXPECT_EQ(stranger->faceNumber, -1);
    EXPECT_EQ(stranger->expression, -1);
}

// Walks both edges of the allowed list size and checks that a list with a bad size or too many
// quotes does not disturb the list that follows it.
TEST_F(DemoQuoteTest, SizeLimitsAndOverflow)
{
    const std::string quote = "<msg side=\"LEFT\" chara=\"QUOTE_HERO\" face=\"SMILE\">q</msg>";
    struct Case {
        const char* size;
        bool full;
        int lists;
        int listSize;
    };
    const Case cases[] = {
        // A size outside 0..256 refuses its list alone (empty), and list B after it is read.
        {"-1", true, 2, 0}, {"257", true, 2, 0}, {"256", true, 2, 256}, {"0", true, 2, 0}, {"2", true, 2, 2},
    };
    for (const Case& c : cases) {
        CDemoQuoteSet set;
        // List A is given four quotes in every case. Size 2 therefore leaves two without a slot
        // and size 0 leaves four, while size 256 has 252 slots that stay empty. None of this makes
        // the parse return false.
        bool full = ParseDemoQuoteText(set,
                                       QuoteFile(std::string("<msglist name=\"A\" size=\"") + c.size + "\">" + quote +
                                                 quote + quote + quote + "</msglist><msglist name=\"B\" size=\"1\">" +
                                                 "</msglist>"),
                                       ctx, nullptr);
        EXPECT_EQ(full, c.full) << c.size;
        EXPECT_EQ(set.ListCount(), c.lists) << c.size;
        // A refused list keeps its place in the numbering: A is still found as number 0 and B
        // comes after it, so the count is 2 in each case.
        ASSERT_NE(set.Find(0), nullptr) << c.size;
        // Size() is the declared size, not the number of quotes read: 256 with four quotes gives
        // 256. A refused size gives 0, the same as a declared 0.
        EXPECT_EQ(set.Find(0)->Size(), c.listSize) << c.size;
    }
    // Four quotes in a list of two: the first two are kept.
    CDemoQuoteSet set;
    ParseDemoQuoteText(set, QuoteFile("<msglist name=\"A\" size=\"2\">" + quote + quote + quote + quote + "</msglist>"),
                       ctx, nullptr);
    EXPECT_NE(set.Find(0)->Get(1), nullptr);
}

TEST_F(DemoQuoteTest, LoadingJoinsLinesAndKeepsWhatCameBeforeAStop)
{
    test::CMemoryFiles files;
    // The first quote's text runs over two lines; the second quote names a side that does not
    // exist, which stops the reading there.
    const std::string name = files.Add(
        "<?xml version=\"1.0\"?>\r\n<demo_msg>\r\n<msglist name=\"OPEN\" size=\"2\">\r\n"
        "<msg side=\"LEFT\" chara=\"QUOTE_HERO\" face=\"SMILE\">Hold\r\nfast</msg>\r\n"
        "<msg side=\"UP\" chara=\"QUOTE_HERO\" face=\"SMILE\">lost</msg></msglist>\r\n"
        "<msglist name=\"LATER\" size=\"1\"></msglist>\r\n</demo_msg>\r\n");
    CDemoQuoteSet set;
    LoadDemoQuoteFile(set, name, ctx);
    // OPEN had been added before the bad side was met, so it stays in the set; LATER comes after
    // that point and is not read.
    EXPECT_EQ(set.ListCount(), 1);
    EXPECT_EQ(set.FindNumber("LATER"), -1);
    const CDemoQuoteList* open = set.Find(set.FindNumber("OPEN"));
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->Size(), 2);
    ASSERT_NE(open->Get(0), nullptr);
    // The line break inside the text is removed and no blank is put in its place, so the two lines
    // run together.
    EXPECT_EQ(open->Get(0)->text, "Holdfast");
    EXPECT_EQ(open->Get(0)->expression, 0);
    // The quote with the unknown side leaves its slot empty, although the list keeps its declared
    // size of 2.
    EXPECT_EQ(open->Get(1), nullptr);

    CDemoQuoteSet none;
    // A name that cannot be opened leaves the set empty; the caller sees this only from the list
    // count.
    LoadDemoQuoteFile(none, "no_such_quote_file.xml", ctx);
    EXPECT_EQ(none.ListCount(), 0);
}

// An author's quote file: a speaker key no face table holds and a list sized past the bound.
// Each is logged once with the file, line, column and the key or number; the refused list is
// empty and the list after it is read.
TEST_F(DemoQuoteTest, UnknownSpeakersAndOversizedListsAreLoggedAndTheRestIsRead)
{
    test::CMemoryFiles files;
    const std::string name = files.Add(
        "<?xml version=\"1.0\"?>\r\n<demo_msg>\r\n<msglist name=\"OPEN\" size=\"1\">\r\n"
        "<msg side=\"LEFT\" chara=\"QUOTE_HREO\" face=\"SMILE\">Hold</msg></msglist>\r\n"
        "<msglist name=\"HUGE\" size=\"300\">\r\n"
        "<msg side=\"LEFT\" chara=\"QUOTE_HERO\" face=\"SMILE\">lost</msg></msglist>\r\n"
        "<msglist name=\"LATER\" size=\"1\"><msg side=\"RIGHT\" chara=\"QUOTE_HERO\" face=\"GRIM\">kept</msg>"
        "</msglist>\r\n</demo_msg>\r\n");
    // The capture has to exist before the load, because the two messages are written while the
    // file is read.
    testfixture::ScopedLogCapture log;
    CDemoQuoteSet set;
    LoadDemoQuoteFile(set, name, ctx);
    // An assertion rather than an expectation, since entries 0 and 1 are indexed below. On failure
    // it prints the last captured line.
    ASSERT_EQ(log.Texts().size(), 2u) << (log.Texts().empty() ? std::string("no line") : log.Texts().back());
    // Line 4: the key starts after `<msg side="LEFT" chara="`, in column 25.
    EXPECT_EQ(log.Texts()[0], "quote file \"" + name + "\", line 4, column 25: face \"QUOTE_HREO\" is not in the "
                              "face map; the quote shows without face or name plate");
    // Line 5: the size starts after `<msglist name="HUGE" size="`, in column 28.
    EXPECT_EQ(log.Texts()[1], "quote file \"" + name + "\", line 5, column 28: list \"HUGE\" has size 300, outside "
                              "0..256; the list is refused, the lists after it are read");
    // HUGE is refused but still counted and still found by name, so LATER is number 2 and list
    // numbers do not shift because of a bad size.
    EXPECT_EQ(set.ListCount(), 3);
    ASSERT_NE(set.Find(set.FindNumber("OPEN"))->Get(0), nullptr);
    EXPECT_EQ(set.Find(set.FindNumber("OPEN"))->Get(0)->faceNumber, -1);
    EXPECT_EQ(set.Find(set.FindNumber("HUGE"))->Size(), 0);
    const CDemoQuoteList* later = set.Find(set.FindNumber("LATER"));
    ASSERT_NE(later, nullptr);
    ASSERT_NE(later->Get(0), nullptr);
    EXPECT_EQ(later->Get(0)->text, "kept");
    EXPECT_EQ(later->Get(0)->faceNumber, heroFace);
}

// Numbers run on from one file to the next within a set: A of the first text is 0, then B is 1 and
// the second A is 2. The second A hides behind the first when looked up by name and is reached
// only by its number.
TEST_F(DemoQuoteTest, ASecondFileInOneSetKeepsItsOwnLists)
{
    CDemoQuoteSet set;
    ASSERT_TRUE(ParseDemoQuoteText(
        set, QuoteFile("<msglist name=\"A\" size=\"1\"><msg side=\"LEFT\" chara=\"X\" face=\"Y\">one</msg></msglist>"),
        ctx, nullptr));
    ASSERT_TRUE(ParseDemoQuoteText(
        set,
        QuoteFile("<msglist name=\"B\" size=\"1\"><msg side=\"LEFT\" chara=\"X\" face=\"Y\">two</msg></msglist>"
                  "<msglist name=\"A\" size=\"1\"><msg side=\"LEFT\" chara=\"X\" face=\"Y\">three</msg></msglist>"),
        ctx, nullptr));
    EXPECT_EQ(set.ListCount(), 3);
    EXPECT_EQ(set.Find(set.FindNumber("B"))->Get(0)->text, "two");
    EXPECT_EQ(set.Find(set.FindNumber("A"))->Get(0)->text, "one"); // a name keeps its first list
    EXPECT_EQ(set.Find(2)->Get(0)->text, "three");
}

// Calls Choose directly with queued rolls. The first roll is compared with a condition's rand and
// the second with the value of a RANDOM condition; a roll equal to the limit passes. HP conditions
// hold from their value upwards.
TEST_F(DemoQuoteTest, ConditionsTakeTheFirstThatHolds)
{
    auto cond = [](int type, int value, int rand, int list) {
        CDemoQuoteCondition c;
        c.type = type;
        c.value = value;
        c.rand = rand;
        c.listNumber = list;
        return c;
    };
    CDemoQuoteCondList hpThenRandom;
    // The second condition is a fallback that holds at any roll, so list 4 comes out only when the
    // HP is below 50.
    hpThenRandom.conditions = {cond(kDemoCondHp, 50, 100, 3), cond(kDemoCondRandom, 100, 100, 4)};
    CDemoQuoteCondList zeroHp;
    zeroHp.conditions = {cond(kDemoCondHp, 0, 100, 5)};
    CDemoQuoteCondList neverRand;
    neverRand.conditions = {cond(kDemoCondRandom, 100, 0, 6)};
    CDemoQuoteCondList randomZero;
    randomZero.conditions = {cond(kDemoCondRandom, 0, 100, 7)};
    CDemoQuoteCondList chance;
    // Two chances in a row. With HP 0, r1 up to 40 gives list 8. At r1 41 the first condition
    // fails, the second still passes its rand of 100, and r2 up to 30 gives list 9; r2 31 leaves
    // nothing, which is -1.
    chance.conditions = {cond(kDemoCondHp, 0, 40, 8), cond(kDemoCondRandom, 30, 100, 9)};
    CDemoQuoteCondList empty;

    struct Case {
        const char* what;
        const CDemoQuoteCondList* list;
        int hp;
        int r1;
        int r2;
        int expected;
    };
    const Case cases[] = {
        {"HP holds", &hpThenRandom, 60, 50, 50, 3},
        {"HP at its value", &hpThenRandom, 50, 100, 100, 3},
        {"HP fails, RANDOM 100", &hpThenRandom, 40, 100, 100, 4},
        {"below 0 HP counts as 0", &zeroHp, -30, 1, 1, 5},
        {"rand 0 never", &neverRand, 100, 1, 1, -1},
        {"RANDOM 0 never", &randomZero, 100, 1, 1, -1},
        {"rand passes at r1 40", &chance, 0, 40, 99, 8},
        {"rand fails at 41, RANDOM at r2 30", &chance, 0, 41, 30, 9},
        {"both fail", &chance, 0, 41, 31, -1},
        {"empty group", &empty, 50, 1, 1, -1},
    };
    for (const Case& c : cases) {
        Rolls(c.r1, c.r2);
        EXPECT_EQ(c.list->Choose(c.hp, -1, ctx), c.expected) << c.what;
        // Both rolls are drawn once per choice, not per condition, and even for an empty group.
        // How far the random sequence advances thus does not depend on the conditions or on which
        // of them holds.
        EXPECT_EQ(CMtRandom::Shared().ScriptedLeft(), 0u) << c.what << ": two draws every time";
        CMtRandom::Shared().ClearScript();
    }
}

// Runs choices through a whole definition: the definition loads the quote file, its groups name
// lists in that file, and ChooseQuote sets the current list that the test then reads.
TEST_F(DemoQuoteTest, ChooseQuoteByHpCharacterAndName)
{
    // A parent character and one that descends from it.
    auto parent = std::make_unique<CCharaDefinition>();
    parent->id = 501;
    CCharaDefinition* parentRaw = root.characters.Insert(501, std::move(parent));
    auto child = std::make_unique<CCharaDefinition>();
    child->id = 502;
    child->parent = orvascoEngine::ref_ptr<CCharaDefinition>(parentRaw, false);
    root.characters.Insert(502, std::move(child));
    GlobalTables().charaIds.Add("QUOTE_ELDER", 501);
    GlobalTables().charaIds.Add("QUOTE_HEIR", 502);
    // Character 0 is the first line of the name list: a character like any other.
    auto first = std::make_unique<CCharaDefinition>();
    first->id = 0;
    root.characters.Insert(0, std::move(first));
    GlobalTables().charaIds.Add("QUOTE_FIRST", 0);

    test::CMemoryFiles files;
    // Each list holds one quote with a text of its own, so the text tells which list was chosen.
    // The file is registered first because the definition below refers to it by the returned name.
    std::string quotes = files.Add(QuoteFile(
        "<msglist name=\"CALM\" size=\"1\"><msg side=\"LEFT\" chara=\"QUOTE_HERO\" face=\"SMILE\">calm</msg></msglist>"
        "<msglist name=\"HURT\" size=\"1\"><msg side=\"LEFT\" chara=\"QUOTE_HERO\" face=\"GRIM\">hurt</msg></msglist>"
        "<msglist name=\"ELDER\" size=\"1\"><msg side=\"LEFT\" chara=\"QUOTE_HERO\" face=\"GRIM\">e</msg></msglist>"
        "<msglist name=\"HEIR\" size=\"1\"><msg side=\"LEFT\" chara=\"QUOTE_HERO\" face=\"GRIM\">h</msg></msglist>"));
    CDemoDefinition def;
    // Group FIRST points to list HEIR, so character 0 meeting its condition shows as "h". Group
    // UNKNOWN names a character key that is not in the table; the definition still parses.
    ASSERT_TRUE(ParseDemoDefinitionText(
        def,
        "<?xml version=\"1.0\"?><demodef><msgdef src=\"" + quotes +
            "\"/>"
            "<msg_cond name=\"HP\"><cond type=\"HP\" cond=\"50\" msg=\"CALM\"/><cond type=\"HP\" cond=\"0\" "
            "msg=\"HURT\"/></msg_cond>"
            "<msg_cond name=\"HEIR\"><cond type=\"CHARA\" cond=\"QUOTE_HEIR\" msg=\"HEIR\"/></msg_cond>"
            "<msg_cond name=\"ELDER\"><cond type=\"CHARA\" cond=\"QUOTE_ELDER\" msg=\"ELDER\"/></msg_cond>"
            "<msg_cond name=\"FIRST\"><cond type=\"CHARA\" cond=\"QUOTE_FIRST\" msg=\"HEIR\"/></msg_cond>"
            "<msg_cond name=\"UNKNOWN\"><cond type=\"CHARA\" cond=\"NOBODY\" msg=\"CALM\"/></msg_cond></demodef>",
        ctx, nullptr));

    CMapUnit unit;
    unit.status.battle[CBattleValues::kHp] = 70;
    unit.status.used[0] = 25; // 45 HP left
    CMapUnit elder;
    elder.status.id = 501;
    CMapUnit heir;
    heir.status.id = 502;
    CMapUnit stranger;
    stranger.status.id = 777;
    CMapUnit firstOne;
    firstOne.status.id = 0;

    // Reads slot 0 without a null check, which holds because each list used here, the stray one
    // included, has its first slot filled.
    auto chosen = [&def]() -> std::string {
        const CDemoQuoteList* list = def.Symbols().CurrentQuoteList();
        return list ? list->Get(0)->text : "none";
    };
    struct Case {
        const char* what;
        const char* name;
        int damage;
        int hpValue;
        CMapUnit* other;
        bool byName;
        const char* expected;
        size_t drawsLeft; // of two queued rolls
    };
    const Case cases[] = {
        {"damage 10: 50 %", "HP", 10, 70, nullptr, false, "calm", 0},
        {"damage 60: 0 %", "HP", 60, 70, nullptr, false, "hurt", 0},
        {"HP value 0", "HP", 0, 0, nullptr, false, "hurt", 0},
        {"the elder itself", "ELDER", 0, 70, &elder, false, "e", 0},
        {"the heir descends from the elder", "ELDER", 0, 70, &heir, false, "e", 0},
        {"the elder does not descend from the heir", "HEIR", 0, 70, &elder, false, "none", 0},
        {"the heir itself", "HEIR", 0, 70, &heir, false, "h", 0},
        {"no relation", "ELDER", 0, 70, &stranger, false, "none", 0},
        {"character 0 meets its own condition", "FIRST", 0, 70, &firstOne, false, "h", 0},
        {"character 0 is not the heir", "FIRST", 0, 70, &heir, false, "none", 0},
        {"no other unit", "ELDER", 0, 70, nullptr, false, "none", 0},
        {"unknown key never holds", "UNKNOWN", 0, 70, &stranger, false, "none", 0},
        {"no such group: no draw", "NOGROUP", 0, 70, nullptr, false, "none", 2},
        {"by name: no draw", "HURT", 0, 70, nullptr, true, "hurt", 2},
        {"unknown list name", "NOLIST", 0, 70, nullptr, true, "none", 2},
    };
    for (const Case& c : cases) {
        // One row sets the HP value to 0, so the value is written again for each row. With 70 and
        // 25 used, damage 10 leaves 35 of 70, which is 50 %, and damage 60 would leave -15, which
        // counts as 0 %.
        unit.status.battle[CBattleValues::kHp] = c.hpValue;
        Rolls(1, 1);
        def.ChooseQuote(c.name, c.damage, &unit, c.other, ctx, c.byName);
        // A choice that finds nothing also drops the list of the row before: "none" is expected
        // right after a row that chose "e".
        EXPECT_EQ(chosen(), c.expected) << c.what;
        // A group that exists uses both rolls even when no condition holds. A missing group, or a
        // choice by name, uses neither.
        EXPECT_EQ(CMtRandom::Shared().ScriptedLeft(), c.drawsLeft) << c.what;
        CMtRandom::Shared().ClearScript();
    }
    // The list count bounds the numbers a choice may take: a list filed under 9 by hand, past the
    // five lists the set then counts, is never chosen, by name or otherwise.
    CDemoQuoteList* stray = def.Quotes().AddList(9, "STRAY");
    ASSERT_NE(stray, nullptr);
    stray->Resize(1);
    auto quote = std::make_unique<CDemoQuote>();
    quote->text = "stray";
    stray->Put(0, std::move(quote));
    ASSERT_EQ(def.Quotes().ListCount(), 5);
    def.ChooseQuote("STRAY", 0, &unit, nullptr, ctx, true);
    EXPECT_EQ(chosen(), "none");
    // 45 HP less 10 damage is 35, and 35 * 100 / 70 is 50. In the next line the difference alone
    // is 4294967294, already past an int before it is scaled.
    EXPECT_EQ(DemoHpPercent(45, 10, 70), 50);
    EXPECT_EQ(DemoHpPercent(2147483647, -2147483647, 1), 2147483647); // kept in int range
}

} // namespace
} // namespace VDR
