#include "platform/file_system.h"

#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/sjis_text.h"
#include "tests/engine/files/files_fixture.h"

namespace {

class FileSystemTest : public vdr_test::TempBase {};

TEST_F(FileSystemTest, ResolvesEachComponentIgnoringCase)
{
    vdr_test::WriteFileBytes(root / "Data1" / "GUI" / "Title.XML", vdr_test::Bytes("t"));
    const std::string base = root.string();
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {base + "/data1/gui/title.xml", base + "/Data1/GUI/Title.XML"},
        {base + "/DATA1/gui/", base + "/Data1/GUI/"},
        // A missing component ends the resolution; the rest stays as written.
        {base + "/data1/none/title.xml", base + "/Data1/none/title.xml"},
        {base + "/Data1/GUI/Title.XML", base + "/Data1/GUI/Title.XML"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ResolvePathCase(c.in), c.out) << c.in;

    platform::PosixFileSystem fs;
    auto file = fs.OpenRead(base + "/DATA1/gui/TITLE.xml");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 1);
    EXPECT_EQ(fs.OpenRead(base + "/data1/gui"), nullptr); // a folder is not opened as a file
}

TEST_F(FileSystemTest, FoldersAndTemporaryFiles)
{
    platform::PosixFileSystem fs;
    const std::string deep = root.string() + "/a/b/c";
    ASSERT_TRUE(fs.MakeFolder(deep));
    EXPECT_TRUE(fs.MakeFolder(deep + "/"));
    vdr_test::WriteFileBytes(root / "a" / "f.txt", vdr_test::Bytes("x"));
    EXPECT_FALSE(fs.MakeFolder(root.string() + "/a/f.txt"));

    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(fs.ListFolder(root.string() + "/a", &entries));
    std::sort(entries.begin(), entries.end(), [](auto& x, auto& y) { return x.name < y.name; });
    ASSERT_EQ(entries.size(), 2u); // no "." or ".."
    EXPECT_EQ(entries[0].name, "b");
    EXPECT_TRUE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "f.txt");
    EXPECT_FALSE(entries[1].isFolder);
    EXPECT_FALSE(fs.ListFolder(root.string() + "/none", &entries));

    const mode_t oldMask = ::umask(022); // a published file then gets group and other read
    for (bool privateFile : {true, false}) {
        std::string path;
        auto file = fs.CreateTemporary(deep, "ORV", privateFile, &path, "");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(path.rfind(deep + "/ORV", 0), 0u) << path;
        EXPECT_TRUE(file->Write("abc", 3));
        EXPECT_TRUE(file->Close());
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 3);
        EXPECT_EQ((st.st_mode & 077) == 0, privateFile) << std::oct << st.st_mode;
        EXPECT_TRUE(fs.Rename(path, deep + "/done"));
        EXPECT_TRUE(fs.Remove(deep + "/done"));
        EXPECT_FALSE(fs.Remove(deep + "/done"));
    }
    ::umask(oldMask);
}

// Names on disk are UTF-8; the program names them in CP932.
TEST_F(FileSystemTest, JapaneseNamesAreConvertedAtTheEdge)
{
    // "あ" in UTF-8 is E3 81 82: read as CP932 its 0x82 would hide a following '/'.
    const std::filesystem::path folder = root / std::filesystem::u8path(u8"あ");
    vdr_test::WriteFileBytes(folder / std::filesystem::u8path(u8"テスト.txt"), vdr_test::Bytes("jp"));
    orvascoEngine::CDataFile f;
    ASSERT_EQ(f.Read(SJIS("あ") + "/" + SJIS("テスト.txt")), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize()), "jp");

    platform::PosixFileSystem fs;
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(fs.ListFolder(root.string(), &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, SJIS("あ"));

    ASSERT_TRUE(fs.MakeFolder(root.string() + "/" + SJIS("新規") + "/" + SJIS("下位")));
    EXPECT_TRUE(std::filesystem::is_directory(root / std::filesystem::u8path(u8"新規/下位")));
    ASSERT_EQ(f.Write(SJIS("新規") + "/" + SJIS("下位") + "/" + SJIS("保存.sav"), "s", 1), 0);
    EXPECT_TRUE(std::filesystem::exists(root / std::filesystem::u8path(u8"新規/下位/保存.sav")));

    // The current folder comes back in CP932, so path scans find its separators.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::string current = fs.CurrentFolder();
    std::filesystem::current_path(before);
    EXPECT_EQ(current, root.string() + "/" + SJIS("あ"));
    orvascoEngine::SetBaseFolder(current);
    EXPECT_EQ(orvascoEngine::NormalizePath("..\\x"), root.string() + "/x");
}

TEST_F(FileSystemTest, NamesCp932CannotHoldKeepTheirBytes)
{
    const std::string raw = root.string() + "/jos\xC3\xA9"; // é, which CP932 lacks
    platform::PosixFileSystem fs;
    ASSERT_TRUE(fs.MakeFolder(raw));
    orvascoEngine::CDataFile f;
    ASSERT_EQ(f.Write(raw + "/a.txt", "e", 1), 0);
    EXPECT_TRUE(std::filesystem::exists(root / std::filesystem::u8path(u8"josé/a.txt")));
    ASSERT_EQ(f.Read(raw + "/a.txt"), 0);
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(fs.ListFolder(root.string(), &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "jos\xC3\xA9");
}

} // namespace
