// The dictionary files' grammars, the text pages and the opponent draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/mt_random.h"
#include "game/story/chara_dict.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/scratch_folder.h"

namespace VDR {
namespace {

// Builds one complete block with its tags in the order the parser accepts. The fixed fields hold
// different letters, so a value landing in the wrong field shows up. The number is passed as text
// so that tests can try signs, spaces and values out of range.
std::string Chara(const std::string& no, const std::string& id = "X", const std::string& name = "N",
                  const std::string& profile = "P")
{
    return "<chara><no>" + no + "</no><id>" + id + "</id><name>" + name +
           "</name><ruby>R</ruby><origin>O</origin><ncv>C</ncv><ncv_in>I</ncv_in><profile>" + profile +
           "</profile><intro>T</intro><comment>M</comment></chara>";
}

std::string CharaFile(const std::string& blocks)
{
    return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><dictionary>" + blocks + "</dictionary>";
}

// Collects the keys in the order the context iterates them, so comparing with a literal list
// checks both which entries exist and their order.
std::vector<int> Numbers(const CCharaDictContext& ctx)
{
    std::vector<int> out;
    for (const auto& [n, e] : ctx.Entries())
        out.push_back(n);
    return out;
}

TEST(CharaDictGrammar, EmptyDictionaryAndOrderByNumber)
{
    CCharaDictContext empty;
    EXPECT_TRUE(Dict::ParseCharaDict(CharaFile(""), &empty, "t"));
    EXPECT_EQ(empty.Count(), 0);

    CCharaDictContext ctx;
    // The blocks arrive as 3, 1, +2 and must come out as 1, 2, 3: order follows the number, not
    // the file, and a leading plus sign is accepted.
    EXPECT_TRUE(Dict::ParseCharaDict(CharaFile(Chara("3") + Chara("1") + Chara("+2")), &ctx, "t"));
    EXPECT_EQ(Numbers(ctx), (std::vector<int>{1, 2, 3}));
}

TEST(CharaDictGrammar, EveryFieldLandsInItsPlace)
{
    CCharaDictContext ctx;
    ASSERT_TRUE(Dict::ParseCharaDict(CharaFile(Chara("-4", "ENEMY_A", "Nm", "Pr")), &ctx, "t"));
    const CCharaDictEntry* e = ctx.FindEntry(-4);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->number, -4);
    EXPECT_EQ(e->id, "ENEMY_A");
    EXPECT_EQ(e->name, "Nm");
    EXPECT_EQ(e->ruby, "R");
    EXPECT_EQ(e->origin, "O");
    EXPECT_EQ(e->ncv, "C");
    EXPECT_EQ(e->profile, "Pr");
    EXPECT_EQ(e->intro, "T");
    EXPECT_EQ(e->comment, "M");
}

TEST(CharaDictGrammar, FirstBlockOfANumberStays)
{
    CCharaDictContext ctx;
    // Both blocks carry number 5. The later one must neither add an entry nor overwrite any field
    // of the first, hence the checks on both name and id.
    ASSERT_TRUE(Dict::ParseCharaDict(CharaFile(Chara("5", "A", "First") + Chara("5", "B", "Second")), &ctx, "t"));
    ASSERT_EQ(ctx.Count(), 1);
    EXPECT_EQ(ctx.FindEntry(5)->name, "First");
    EXPECT_EQ(ctx.FindEntry(5)->id, "A");
}

// Side 0 needs the text PLAYER_ with its underscore, at any position in the id. PLAYER and PLAYERX
// lack it and get side 1, just like ENEMY.
TEST(CharaDictGrammar, SideFollowsPlayerUnderscoreAnywhere)
{
    struct Case {
        const char* id;
        int side;
    } cases[] = {{"PLAYER_HERO", 0}, {"NPC_PLAYER_X", 0}, {"PLAYER", 1}, {"PLAYERX", 1}, {"ENEMY", 1}};
    for (const Case& c : cases) {
        // A fresh context for each case is needed because all cases use number 1, and the first
        // block of a number would otherwise stay.
        CCharaDictContext ctx;
        ASSERT_TRUE(Dict::ParseCharaDict(CharaFile(Chara("1", c.id)), &ctx, "t"));
        EXPECT_EQ(ctx.FindEntry(1)->unit.side, c.side) << c.id;
    }
}

TEST(CharaDictGrammar, TextsAreTrimmedButKeepInnerSpaceAndComments)
{
    CCharaDictContext ctx;
    std::string name = "  ab  cd  ";
    // Comments at either end go together with the spaces and line breaks around them, while one
    // between two words is kept as literal text.
    std::string profile = "<!-- lead --> x <!-- inner --> y \r\n <!-- tail -->";
    ASSERT_TRUE(Dict::ParseCharaDict(CharaFile("<!-- a --> " + Chara(" 7 ", "I", name, profile) + " <!-- b -->"), &ctx, "t"));
    EXPECT_EQ(ctx.FindEntry(7)->name, "ab  cd");
    EXPECT_EQ(ctx.FindEntry(7)->profile, "x <!-- inner --> y");
}

TEST(CharaDictGrammar, FaultKeepsWhatWasRead)
{
    // The second block lacks <ruby>: its number and name stay, nothing after it is read.
    std::string broken = "<chara><no>2</no><id>PLAYER_B</id><name>B</name><origin>O</origin></chara>";
    CCharaDictContext ctx;
    // A fault returns false without rolling back: block 1 stays whole, block 2 stays with the
    // fields read before the gap, and block 3 is never reached.
    EXPECT_FALSE(Dict::ParseCharaDict(CharaFile(Chara("1") + broken + Chara("3")), &ctx, "t"));
    EXPECT_EQ(Numbers(ctx), (std::vector<int>{1, 2}));
    EXPECT_EQ(ctx.FindEntry(2)->name, "B");
    EXPECT_EQ(ctx.FindEntry(2)->ruby, "");
    // PLAYER_B gives side 0 even though its block is incomplete, so the side does not depend on
    // the block being read to its end.
    EXPECT_EQ(ctx.FindEntry(2)->unit.side, 0);
}

TEST(CharaDictGrammar, NumberBeyond32BitsIsAFault)
{
    CCharaDictContext ctx;
    // 4294967296 is 2 to the power of 32 and would become 0 if cut to 32 bits. The list holding
    // just 1 shows that no entry 0 was made and that reading stopped before block 2.
    EXPECT_FALSE(Dict::ParseCharaDict(CharaFile(Chara("1") + Chara("4294967296") + Chara("2")), &ctx, "t"));
    EXPECT_EQ(Numbers(ctx), (std::vector<int>{1}));
    CCharaDictContext noHeader;
    EXPECT_FALSE(Dict::ParseCharaDict("<dictionary>" + Chara("1") + "</dictionary>", &noHeader, "t"));
    EXPECT_EQ(noHeader.Count(), 0);
}

TEST(CharaDictGrammar, FileLinesAreJoinedWithoutSeparators)
{
    const vdr_test::ScratchFolder scratch("vdr_chara_dict_");
    ASSERT_TRUE(scratch.Made());
    vdr_test::ScopedBaseFolder base(scratch.String());
    const std::string path = (scratch.Path() / "chara_dict_lines.xml").string();
    for (const char* eol : {"\r\n", "\n"}) {
        std::string body = CharaFile(Chara("1", "X", "ab" + std::string(eol) + "cd"));
        // Binary mode writes the line ends exactly as given; text mode on Windows would turn a
        // lone \n into \r\n, and both rounds would test the same bytes.
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(body.data(), 1, body.size(), f);
        fclose(f);
        CCharaDictContext ctx;
        // The break sits inside the name, so joining must drop both \r and \n and put no space in
        // their place: ab and cd become abcd.
        EXPECT_TRUE(Dict::ParseCharaDict(ReadJoinedLines(path), &ctx, path));
        ASSERT_NE(ctx.FindEntry(1), nullptr);
        EXPECT_EQ(ctx.FindEntry(1)->name, "abcd");
    }
    EXPECT_EQ(ReadJoinedLines(path + ".missing"), "");
}

TEST(SoundDictGrammar, BlocksFieldsAndFaults)
{
    auto block = [](const std::string& no, const std::string& title) {
        // The comment field holds a backslash and the letter n as two characters, not a line
        // break. The parser must pass them on unchanged.
        return "<sound><no>" + no + "</no><id>BGM_" + no + "</id><title>" + title +
               "</title><composer>C</composer><use>U</use><comment>a\\nb</comment></sound>";
    };
    CSoundDictContext ctx;
    // The second block numbered 2 is ignored, so the count is 2 and the title stays Two, trimmed
    // of its spaces.
    EXPECT_TRUE(Dict::ParseSoundDict("<?xml ?>\n<dictionary>" + block("2", " Two ") + block("0", "Zero") +
                                         block("2", "Again") + "</dictionary>",
                                     &ctx, "t"));
    ASSERT_EQ(ctx.Count(), 2);
    EXPECT_EQ(ctx.Entries().begin()->first, 0);
    EXPECT_EQ(ctx.FindEntry(2)->title, "Two");
    EXPECT_EQ(ctx.FindEntry(2)->id, "BGM_2");
    EXPECT_EQ(ctx.FindEntry(0)->composer, "C");
    EXPECT_EQ(ctx.FindEntry(0)->use, "U");
    EXPECT_EQ(ctx.FindEntry(0)->comment, "a\\nb");

    CSoundDictContext broken;
    // The x is not a number, so the fault comes before an entry is made for that block, and just
    // the first one counts.
    EXPECT_FALSE(Dict::ParseSoundDict("<?xml ?><dictionary>" + block("1", "A") + "<sound><no>x</no>", &broken, "t"));
    EXPECT_EQ(broken.Count(), 1);
}

std::vector<std::string> Pages(const std::string& text)
{
    std::vector<std::string> pages;
    SplitTextPages(text, &pages);
    return pages;
}

std::string Markers(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "L\\n";
    return s;
}

TEST(SplitTextPages, Rows)
{
    // A page holds seven lines. Seven markers therefore fill one page and open an empty second
    // one, while nine markers and a z leave two lines and the z for page two. Empty text still
    // gives one empty page.
    struct Case {
        std::string text;
        std::vector<std::string> pages;
    } cases[] = {
        {"", {""}},
        {"a\\nbc", {"a\nbc"}},
        {"plain", {"plain"}},
        {Markers(7), {"L\nL\nL\nL\nL\nL\nL\n", ""}},
        // The last single byte stays.
        {Markers(9) + "z", {"L\nL\nL\nL\nL\nL\nL\n", "L\nL\nz"}},
        {"ab\\n\\n", {"ab\n\n"}},
        {"a\\", {"a\\"}},
        // A marker at the very start is a line of its own.
        {"\\nA", {"\nA"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pages(c.text), c.pages) << c.text;
}

TEST(SplitTextPages, MarkersOnlyWhereACharacterStarts)
{
    // 0x83 0x5C is one double-byte character whose trail byte is a backslash.
    const std::string so = "\x83\x5C";
    // A scan byte by byte would take the trail byte 0x5C and the n after it for a marker and break
    // the character apart.
    EXPECT_EQ(Pages(so + "n"), (std::vector<std::string>{so + "n"}));
    EXPECT_EQ(Pages(so + "\\n" + so), (std::vector<std::string>{so + "\n" + so}));
    // A lead byte at the very end stays as it is.
    EXPECT_EQ(Pages("ab\\n\x83"), (std::vector<std::string>{"ab\n\x83"}));
}

// Relies on AddEntry making the new entry the current one, so Current must be called right after
// it.
void AddUnit(CCharaDictContext& ctx, int number, int side)
{
    ctx.AddEntry(number);
    ctx.Current()->unit.side = side;
}

TEST(PickOpponent, NoneWithoutAnotherSideAndNoDraw)
{
    orvascoEngine::CMtRandom random;
    random.ScriptNext(5);
    CCharaDictContext empty;
    EXPECT_EQ(empty.PickOpponent(0, random), nullptr);
    CCharaDictContext players;
    AddUnit(players, 1, 0);
    AddUnit(players, 2, 0);
    EXPECT_EQ(players.PickOpponent(0, random), nullptr);
    // The scripted value is still there, so the search for another side ends without drawing when
    // there is none.
    EXPECT_EQ(random.ScriptedLeft(), 1u);
}

TEST(PickOpponent, DrawsUntilTheSideDiffers)
{
    CCharaDictContext ctx;
    // Numbers run from 0 to 98 without gaps, so an entry's position equals its number and a draw
    // modulo 99 names the entry directly.
    for (int i = 0; i < 99; ++i)
        AddUnit(ctx, i, i == 42 ? 1 : 0);
    orvascoEngine::CMtRandom random;
    // 10 and 99 + 10 hit players; 99 x 3 + 42 reaches the one enemy.
    for (std::uint32_t v : {10u, 109u, 339u, 7u})
        random.ScriptNext(v);
    CCharaDictEntry* picked = ctx.PickOpponent(0, random);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->number, 42);
    // The draws 10 and 109 both land on 10, and 339 minus 297 gives 42. The 7 must stay unused, as
    // drawing stops at the first hit.
    EXPECT_EQ(random.ScriptedLeft(), 1u);
}

TEST(CharaDictSelection, WrapsBothWaysAndSurvivesDrops)
{
    CCharaDictContext ctx;
    for (int n : {10, 20, 30})
        AddUnit(ctx, n, 0);
    ctx.Select(10);
    ctx.SelectPrevious();
    EXPECT_EQ(ctx.Selected()->number, 30);
    ctx.SelectNext();
    EXPECT_EQ(ctx.Selected()->number, 10);
    ctx.SelectNext();
    EXPECT_EQ(ctx.Selected()->number, 20);
    ctx.SelectNext();
    ctx.SelectPrevious();  // back from the last: the one before it, not another wrap
    EXPECT_EQ(ctx.Selected()->number, 20);
    ctx.SelectPrevious();
    EXPECT_EQ(ctx.Selected()->number, 10);
    ctx.SelectNext();
    // Entry 20 is selected when it is dropped. The selection moves on to its successor 30, from
    // where the next step wraps to 10.
    ctx.DropEntry(20);
    EXPECT_EQ(ctx.Selected()->number, 30);
    ctx.SelectNext();
    EXPECT_EQ(ctx.Selected()->number, 10);
    // Selecting an unknown number clears the selection instead of keeping the old one, and the
    // next step then starts at the first entry.
    ctx.Select(99);
    EXPECT_EQ(ctx.Selected(), nullptr);
    ctx.SelectNext();
    EXPECT_EQ(ctx.Selected()->number, 10);
}

} // namespace
} // namespace VDR
