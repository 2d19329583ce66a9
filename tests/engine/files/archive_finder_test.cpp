/*
 * Checks which paths CArchiveFinder lists for a folder, where an archive's entries appear as if
 * they lay in a folder named after the archive without its extension, and which names
 * WildcardMatch accepts. The finder tests build files under a temporary root, set folder and
 * options, and mostly let List call FindNext until it stops returning 0. Options stay on a finder
 * between listings, so the order of the setters within a test matters.
 */
#include "engine/files/archive_finder.h"

#include <set>

#include <gtest/gtest.h>

#include "tests/engine/files/files_fixture.h"

namespace {

using orvascoEngine::CArchiveFinder;
using orvascoEngine::WildcardMatch;

class ArchiveFinderTest : public vdr_test::TempBase {
protected:
    // Cuts the root off the paths and gathers them in a multiset, so the order of the folder does
    // not matter but a path listed twice still shows.
    std::multiset<std::string> List(CArchiveFinder& finder)
    {
        std::multiset<std::string> found;
        std::string path;
        while (finder.FindNext(&path) == 0) {
            EXPECT_EQ(path.compare(0, root.string().size(), root.string()), 0) << path;
            found.insert(path.substr(root.string().size()));
            // Keeps a finder that never reports its end from hanging the test.
            if (found.size() > 100)
                break;
        }
        return found;
    }
};

TEST_F(ArchiveFinderTest, PatternAndSubFolders)
{
    vdr_test::WriteFileBytes(root / "a.sav", vdr_test::Bytes("1"));
    vdr_test::WriteFileBytes(root / "b.txt", vdr_test::Bytes("2"));
    vdr_test::WriteFileBytes(root / "s" / "c.sav", vdr_test::Bytes("3"));
    CArchiveFinder finder;
    // The trailing slash must not double the separator: the paths below start with a single one.
    finder.SetFolder(root.string() + "/");
    finder.SetPattern("*.sav");
    finder.SetDescend(false);
    EXPECT_EQ(List(finder), (std::multiset<std::string>{"/a.sav"}));
    std::string path;
    EXPECT_EQ(finder.FindNext(&path), 0); // a finished listing starts again
    // Drops the listing that the FindNext above began again; it has already handed out a.sav,
    // which the next List expects.
    finder.Close();

    finder.SetDescend(true);
    EXPECT_EQ(List(finder), (std::multiset<std::string>{"/a.sav", "/s/c.sav"}));

    finder.SetReportFolders(true);
    finder.SetPattern("*");
    // With folders reported, "/s" itself is listed and its c.sav is not, although descending is
    // still switched on.
    EXPECT_EQ(List(finder), (std::multiset<std::string>{"/a.sav", "/b.txt", "/s"}));
}

TEST_F(ArchiveFinderTest, ArchiveEntriesAreListedUnlessOnDisk)
{
    vdr_test::WriteFileBytes(root / "g.dat", vdr_test::BuildArchive(1, {{"x.xml", vdr_test::Bytes("a"), false},
                                                                        {"sub\\y.xml", vdr_test::Bytes("b"), false},
                                                                        {"z.txt", vdr_test::Bytes("c"), false}}));
    // Has the same path as an entry of g.dat, so "/g/x.xml" may appear only once below.
    vdr_test::WriteFileBytes(root / "g" / "x.xml", vdr_test::Bytes("disk"));
    vdr_test::WriteFileBytes(root / "notpack.dat", vdr_test::Bytes("just data, no magic"));
    // A sub-folder's listing takes both options: an archive there, and a folder below it.
    vdr_test::WriteFileBytes(root / "s" / "h.dat", vdr_test::BuildArchive(0, {{"w.xml", vdr_test::Bytes("d"), false}}));
    vdr_test::WriteFileBytes(root / "s" / "t" / "deep.xml", vdr_test::Bytes("e"));
    CArchiveFinder finder;
    finder.SetFolder(root.string());
    // No option has been set yet, so this also pins the defaults: every name matches, sub-folders
    // are entered and archives are opened. notpack.dat lacks the magic and stays a plain file.
    EXPECT_EQ(List(finder), (std::multiset<std::string>{"/g/x.xml", "/g/sub/y.xml", "/g/z.txt", "/notpack.dat",
                                                        "/s/h/w.xml", "/s/t/deep.xml"}));

    finder.SetPattern("*.xml");
    // The pattern applies to the entries, not to their archive: g.dat does not match "*.xml", yet
    // its entries are listed.
    EXPECT_EQ(List(finder), (std::multiset<std::string>{"/g/x.xml", "/g/sub/y.xml", "/s/h/w.xml", "/s/t/deep.xml"}));

    // Without archive listing the archive is an ordinary file, in a sub-folder too.
    finder.SetPattern("*.*");
    finder.SetListArchives(false);
    // "/g/x.xml" is now the file on disk; the entries that exist only in an archive are gone.
    EXPECT_EQ(List(finder),
              (std::multiset<std::string>{"/g.dat", "/g/x.xml", "/notpack.dat", "/s/h.dat", "/s/t/deep.xml"}));
}

TEST_F(ArchiveFinderTest, DamagedArchiveDirectoriesEndQuietly)
{
    auto archive = vdr_test::BuildArchive(0, {{"one.txt", vdr_test::Bytes("1"), false},
                                              {"two.txt", vdr_test::Bytes("2"), false}});
    // Format 0 has a 12-byte header and 40-byte entries that start with a 32-byte name, so the
    // second name fills bytes 52 to 83 and is left without a 0 byte.
    std::fill(archive.begin() + 12 + 40, archive.begin() + 12 + 40 + 32, 'n'); // second name unterminated
    archive[8] = 50;                                                         // more entries than there are
    vdr_test::WriteFileBytes(root / "d.dat", archive);
    CArchiveFinder finder;
    finder.SetFolder(root.string());
    // The sound entry before the damage is still listed, then the listing ends as usual.
    EXPECT_EQ(List(finder), (std::multiset<std::string>{"/d/one.txt"}));
}

TEST_F(ArchiveFinderTest, FolderAndExistence)
{
    CArchiveFinder finder;
    finder.SetFolder("save\\");
    EXPECT_EQ(finder.GetFolder(), "save");
    finder.SetFolder("save/");
    EXPECT_EQ(finder.GetFolder(), "save");
    std::string path;
    finder.SetFolder(root.string() + "/missing");
    // A missing folder gives the same 1 on the first call, not an exception.
    EXPECT_EQ(finder.FindNext(&path), 1);

    vdr_test::WriteFileBytes(root / "e.txt", vdr_test::Bytes("1"));
    EXPECT_TRUE(CArchiveFinder::FileExists((root / "e.txt").string()));
    // Only e.txt is on disk, so the look-up has to ignore case.
    EXPECT_TRUE(CArchiveFinder::FileExists((root / "E.TXT").string()));
    EXPECT_FALSE(CArchiveFinder::FileExists((root / "f.txt").string()));
    EXPECT_FALSE(CArchiveFinder::FileExists(root.string())); // a folder is no file
}

TEST(WildcardMatch, Cases)
{
    // Either side may hold the wildcards, as "abc" against "a*" shows.
    struct Case {
        const char* a;
        const char* b;
        bool match;
    };
    // Case is ignored, '?' takes exactly one character and '*' may take none. "*x*y" fails on
    // "axbxc" because no y is left for its last letter, whichever x the first star stops at.
    const Case cases[] = {
        {"*.SAV", "001.sav", true}, {"?.sav", "10.sav", false}, {"a*", "a", true},
        {"*.*", "gui\\t.xml", true}, {"*.dat", "x.dat.txt", false}, {"a?c", "abc", true},
        {"abc", "a*", true},          {"", "", true},              {"*", "", true},
        {"a", "", false},             {"*x*y", "axbxcy", true},    {"*x*y", "axbxc", false},
        // A letter of the other string is matched once: a star that has run to the end of it
        // cannot start it over.
        {"a*a", "a", false},          {"a", "a*a", false},         {"*b*b", "b", false},
        {"a*a*", "ab", false},        {"a*a", "aa", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.a, c.b), c.match) << c.a << " / " << c.b;
    // Stars on both sides stay quick.
    EXPECT_FALSE(WildcardMatch(std::string(200, '*') + "q", std::string(250, '*') + "z"));
}

} // namespace
