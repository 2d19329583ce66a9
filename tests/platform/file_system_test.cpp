#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/sjis_text.h"
#include "engine/files/archive_finder.h"
#include "platform/fake_file_system.h"
#include "tests/engine/files/files_fixture.h"
#include "tests/engine/runtime/runtime_test_support.h"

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
    EXPECT_EQ(orvascoEngine::NormalizePath(current + "\\x"), current + "/x");
}

// A UTF-8 name is kept as it is: é (two bytes), U+0921 (three bytes led by E0, the lowest lead
// of a three-byte character; read as CP932 the same bytes are a kanji and a half-width
// katakana) and U+1D11E (four bytes).
TEST_F(FileSystemTest, NamesCp932CannotHoldKeepTheirBytes)
{
    const char* const names[] = {"jos\xC3\xA9", "\xE0\xA4\xA1 da", "clef \xF0\x9D\x84\x9E"};
    platform::PosixFileSystem fs;
    int n = 0;
    for (const std::string name : names) {
        const std::string parent = root.string() + "/" + std::to_string(++n);
        const std::string raw = parent + "/" + name;
        ASSERT_TRUE(fs.MakeFolder(raw)) << name;
        orvascoEngine::CDataFile f;
        ASSERT_EQ(f.Write(raw + "/a.txt", "e", 1), 0) << name;
        // A path made from a string names the file by those bytes exactly.
        EXPECT_TRUE(std::filesystem::exists(root / std::to_string(n) / name / "a.txt")) << name;
        ASSERT_EQ(f.Read(raw + "/a.txt"), 0) << name;
        std::vector<platform::FolderEntry> entries;
        ASSERT_TRUE(fs.ListFolder(parent, &entries));
        ASSERT_EQ(entries.size(), 1u) << name;
        EXPECT_EQ(entries[0].name, name);
    }
}

// Missing paths are remembered until their folder changes: a file that appears afterwards in
// any letter case, or is renamed into place, is found at the next look.
TEST_F(FileSystemTest, AMissingPathIsFoundOnceItAppears)
{
    const int settled = platform::SetSettledSeconds(0);
    platform::PosixFileSystem fs;
    const std::filesystem::path game = root / "game";
    std::filesystem::create_directories(game / "spare");
    const std::string wanted = game.string() + "/data1/gui/x.txt";
    struct Case {
        const char* what;
        std::filesystem::path made;  // written elsewhere, then moved here
    };
    const Case cases[] = {
        {"exact", game / "data1" / "gui" / "x.txt"},
        {"other case", game / "DATA1" / "Gui" / "X.TXT"},
        {"deeper folder", game / "data1" / "gui" / "x.txt"},
    };
    for (const Case& c : cases) {
        if (std::string(c.what) == "deeper folder")
            std::filesystem::create_directories(game / "data1" / "gui");
        // Changes made right after the folder was read must not share its time.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(fs.OpenRead(wanted), nullptr) << c.what;
        EXPECT_EQ(fs.OpenRead(wanted), nullptr) << c.what;
        EXPECT_EQ(platform::ResolvePathCase(wanted), wanted) << c.what;
        vdr_test::WriteFileBytes(game / "spare" / "x.txt", vdr_test::Bytes("found"));
        std::filesystem::create_directories(c.made.parent_path());
        std::filesystem::rename(game / "spare" / "x.txt", c.made);
        auto file = fs.OpenRead(wanted);
        ASSERT_NE(file, nullptr) << c.what;
        EXPECT_EQ(file->Size(), 5) << c.what;
        EXPECT_EQ(platform::ResolvePathCase(wanted), c.made.string()) << c.what;
        file.reset();
        std::filesystem::remove_all(game / "data1");
        std::filesystem::remove_all(game / "DATA1");
    }
    platform::SetSettledSeconds(settled);
}

// Another user makes, beside the game's folder "ゲーム" (UTF-8 on disk), a folder whose name is
// the CP932 bytes of "ゲーム": exactly the program's text for the game's folder. The same
// happens when an archive with Shift-JIS names is unpacked beside it. Started in the game's
// folder, every read and write stays there, and a temporary file is made and renamed in the
// folder of the file it replaces.
TEST_F(FileSystemTest, ALookAlikeOfTheGameFolderIsNeverUsed)
{
    namespace fs = std::filesystem;
    using vdr_test::Bytes;
    using vdr_test::ReadFileBytes;
    const fs::path game = root / fs::u8path(u8"ゲーム");
    const fs::path lookAlike = root / SJIS("ゲーム");
    vdr_test::WriteFileBytes(game / "data1" / "config.xml", Bytes("ours"));
    vdr_test::WriteFileBytes(lookAlike / "data1" / "config.xml", Bytes("theirs"));
    vdr_test::WriteFileBytes(lookAlike / "data1" / "only.txt", Bytes("theirs"));
    fs::create_directories(lookAlike / "savedata");

    const fs::path before = fs::current_path();
    fs::current_path(game);
    orvascoEngine::ResetBaseFolder();
    fs::current_path(before);
    const std::string base = orvascoEngine::GetBaseFolder();
    ASSERT_EQ(base, root.string() + "/" + SJIS("ゲーム") + "/") << "the text names both folders";

    platform::IFileSystem& files = platform::FileSystem();
    orvascoEngine::CDataFile f;
    ASSERT_EQ(f.Read("data1/config.xml"), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize()), "ours");
    EXPECT_NE(f.Read("data1/only.txt"), 0);
    EXPECT_EQ(files.OpenRead(base + "data1/only.txt"), nullptr);

    ASSERT_TRUE(files.MakeFolder(orvascoEngine::NormalizePath("savedata/")));
    EXPECT_TRUE(fs::is_directory(game / "savedata"));
    std::string temporary;
    auto file = files.CreateTemporary(orvascoEngine::NormalizePath("savedata/"), ".001.sav.orvtmp.", false, &temporary,
                                      orvascoEngine::NormalizePath("savedata/001.sav"));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write("save", 4));
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(std::distance(fs::directory_iterator(game / "savedata"), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty(lookAlike / "savedata")) << "the temporary was made beside the game";
    ASSERT_TRUE(files.Rename(temporary, orvascoEngine::NormalizePath("savedata/001.sav")));
    EXPECT_TRUE(files.SyncFolder(orvascoEngine::NormalizePath("savedata/")));
    EXPECT_EQ(ReadFileBytes(game / "savedata" / "001.sav"), Bytes("save"));

    ASSERT_EQ(f.Write("savedata/002.sav", "two", 3), 0);
    EXPECT_EQ(ReadFileBytes(game / "savedata" / "002.sav"), Bytes("two"));
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(files.ListFolder(orvascoEngine::NormalizePath("savedata"), &entries));
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_TRUE(files.Remove(orvascoEngine::NormalizePath("savedata/002.sav")));
    EXPECT_FALSE(fs::exists(game / "savedata" / "002.sav"));
    EXPECT_TRUE(fs::is_empty(lookAlike / "savedata"));
    EXPECT_EQ(ReadFileBytes(lookAlike / "data1" / "config.xml"), Bytes("theirs"));

    // Names that would leave the game's folder reach nothing, through the real file system and
    // through a fake one alike.
    platform::FakeFileSystem fake(files);
    for (platform::IFileSystem* use : {&files, static_cast<platform::IFileSystem*>(&fake)}) {
        platform::ScopedFileSystem installed(*use);
        orvascoEngine::test::CScopedLogCapture log;
        EXPECT_NE(f.Read("../" + SJIS("ゲーム") + "/data1/only.txt"), 0);
        EXPECT_NE(f.Read("/etc/passwd"), 0);
        EXPECT_EQ(f.Write("..\\escape.txt", "x", 1), 1);
        EXPECT_EQ(log.Texts().size(), 3u);
        EXPECT_EQ(use->OpenRead(base + "../" + SJIS("ゲーム") + "/data1/only.txt"), nullptr);
    }
    EXPECT_FALSE(fs::exists(root / "escape.txt"));
}

// A link inside the game's folder that leads out of it reads and writes nothing there; a link
// that stays inside it works like the name it points to. Where the kernel cannot resolve
// beneath the folder, no link is followed at all.
TEST_F(FileSystemTest, LinksLeadNowhereOutsideTheGameFolder)
{
    namespace fs = std::filesystem;
    const fs::path game = root / "game";
    const fs::path outside = root / "outside";
    vdr_test::WriteFileBytes(game / "data1" / "a.txt", vdr_test::Bytes("inside"));
    vdr_test::WriteFileBytes(outside / "secret.txt", vdr_test::Bytes("secret"));
    fs::create_symlink(outside / "secret.txt", game / "absolute.txt");
    fs::create_symlink("../outside/secret.txt", game / "relative.txt");
    fs::create_symlink("../../outside/secret.txt", game / "data1" / "deeper.txt");
    fs::create_directory_symlink(outside, game / "away");
    fs::create_symlink("data1/a.txt", game / "near.txt");
    fs::create_symlink("../data1/a.txt", game / "data1" / "self.txt");
    fs::create_directory_symlink("data1", game / "also");
    orvascoEngine::SetBaseFolder(game.string());

    for (bool beneath : {true, false}) {
        const bool previous = platform::SetBeneathOpens(beneath);
        SCOPED_TRACE(beneath ? "beneath the root" : "no link followed");
        orvascoEngine::CDataFile f;
        for (const char* name : {"absolute.txt", "relative.txt", "data1/deeper.txt", "away/secret.txt"}) {
            EXPECT_NE(f.Read(name), 0) << name;
            EXPECT_EQ(f.GetData(), nullptr) << name;
            EXPECT_EQ(f.Open(name, "rb"), 1) << name;
            f.Close();
            EXPECT_EQ(f.Open(name, "ab"), 1) << name;
            f.Close();
        }
        for (const char* name : {"near.txt", "data1/self.txt", "also/a.txt"}) {
            ASSERT_EQ(f.Read(name) == 0, beneath) << name;
            if (!beneath)
                continue;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize()), "inside") << name;
            // A plug-in is handed the file the game opened, not its name to look up again.
            ASSERT_EQ(f.CreateTemporary(false), 0) << name;
            EXPECT_EQ(vdr_test::ReadFileBytes(f.GetName()), vdr_test::Bytes("inside")) << name;
            f.Close();
        }
        EXPECT_FALSE(orvascoEngine::CArchiveFinder::FileExists((game / "absolute.txt").string()));
    EXPECT_FALSE(orvascoEngine::CArchiveFinder::FileExists("away/secret.txt"));
    EXPECT_FALSE(orvascoEngine::CArchiveFinder::FileExists((outside / "secret.txt").string()));
    EXPECT_EQ(orvascoEngine::CArchiveFinder::FileExists("near.txt"), beneath);
    // Nothing is written through a link out of the folder.
        EXPECT_EQ(f.Write("away/new.txt", "x", 1), 1);
        EXPECT_FALSE(platform::FileSystem().MakeFolder(orvascoEngine::NormalizePath("away/sub")));
        platform::SetBeneathOpens(previous);
    }
    EXPECT_EQ(vdr_test::ReadFileBytes(outside / "secret.txt"), vdr_test::Bytes("secret"));
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
    EXPECT_FALSE(fs::exists(outside / "sub"));
    // A save that is a link is replaced by the file written, its target left as it was.
    orvascoEngine::CDataFile f;
    ASSERT_EQ(f.Write("absolute.txt", "mine", 4), 0);
    EXPECT_FALSE(fs::is_symlink(game / "absolute.txt"));
    EXPECT_EQ(vdr_test::ReadFileBytes(game / "absolute.txt"), vdr_test::Bytes("mine"));
    EXPECT_EQ(vdr_test::ReadFileBytes(outside / "secret.txt"), vdr_test::Bytes("secret"));
}

// A listing of the game folder tells a folder from a file without leaving the folder: a link
// that leads out of it is not followed (it is no folder here, whatever it points at), one that
// stays inside is, as every other look-up does.
TEST_F(FileSystemTest, AListingTellsFoldersWithoutFollowingLinksOutOfTheGameFolder)
{
    namespace fs = std::filesystem;
    const fs::path game = root / "game";
    const fs::path outside = root / "outside";
    vdr_test::WriteFileBytes(game / "data1" / "a.txt", vdr_test::Bytes("inside"));
    vdr_test::WriteFileBytes(outside / "deep" / "b.txt", vdr_test::Bytes("secret"));
    fs::create_directory_symlink(outside, game / "away");
    fs::create_directory_symlink("../../outside/deep", game / "data1" / "down");
    fs::create_directory_symlink("data1", game / "also");
    orvascoEngine::SetBaseFolder(game.string());
    for (bool beneath : {true, false}) {
        const bool previous = platform::SetBeneathOpens(beneath);
        SCOPED_TRACE(beneath ? "beneath the root" : "no link followed");
        struct Case {
            const char* folder;
            const char* name;
            bool isFolder;
        };
        for (const Case& c : {Case{"", "data1", true}, Case{"", "away", false}, Case{"", "also", beneath},
                              Case{"/data1", "down", false}, Case{"/data1", "a.txt", false}}) {
            std::vector<platform::FolderEntry> entries;
            ASSERT_TRUE(platform::FileSystem().ListFolder(game.string() + c.folder, &entries)) << c.folder;
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const platform::FolderEntry& e) { return e.name == c.name; });
            ASSERT_NE(it, entries.end()) << c.name;
            EXPECT_EQ(it->isFolder, c.isFolder) << c.name;
        }
        platform::SetBeneathOpens(previous);
    }
}

TEST_F(FileSystemTest, ReadFilesReadAtTheirPosition)
{
    vdr_test::WriteFileBytes(root / "digits.txt", vdr_test::Bytes("0123456789"));
    platform::PosixFileSystem fs;
    auto file = fs.OpenRead(root.string() + "/digits.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 10);
    char buffer[8] = {};
    EXPECT_EQ(file->Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    ASSERT_TRUE(file->Seek(8));
    EXPECT_EQ(file->Read(buffer, 4), 2u); // fewer at the end
    EXPECT_EQ(std::string(buffer, 2), "89");
    ASSERT_TRUE(file->Seek(2));
    EXPECT_EQ(file->Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(file->Read(buffer, 0), 0u);
    EXPECT_FALSE(file->Write("x", 1)); // opened for reading
    EXPECT_TRUE(file->Close());
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(file->Read(buffer, 1), 0u);

    // A pipe is not a file: refused without waiting for a writer.
    const std::string pipe = root.string() + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(fs.OpenRead(pipe), nullptr);
    EXPECT_TRUE(platform::LastOpenRefusedNotRegular());
    EXPECT_NE(fs.OpenRead(root.string() + "/digits.txt"), nullptr);
    EXPECT_FALSE(platform::LastOpenRefusedNotRegular());
}

// A stream is opened on a regular file only: a pipe, which an open would wait on for its other
// end for ever, or a folder is refused at once, in every mode, and said to be no regular file.
TEST_F(FileSystemTest, StreamsRefuseWhatIsNoRegularFileWithoutWaiting)
{
    platform::PosixFileSystem fs;
    const std::string pipe = root.string() + "/music.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(root / "folder.txt");
    vdr_test::WriteFileBytes(root / "plain.txt", vdr_test::Bytes("abc"));
    struct Case {
        std::string path;
        const char* mode;
        bool opens;
    };
    const Case cases[] = {
        {pipe, "rb", false},
        {pipe, "wb", false},
        {pipe, "r+b", false},
        {root.string() + "/folder.txt", "rb", false},
        {root.string() + "/folder.txt", "w", false},
        {root.string() + "/plain.txt", "rb", true},
        {root.string() + "/plain.txt", "ab", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.mode);
        vdr_test::PipeWatchdog watchdog(pipe);
        std::FILE* stream = fs.OpenStream(c.path, c.mode);
        EXPECT_FALSE(watchdog.Released()) << "the open waited for the pipe's other end";
        EXPECT_EQ(stream != nullptr, c.opens);
        EXPECT_EQ(platform::LastOpenRefusedNotRegular(), !c.opens);
        if (stream) {
            // Reads and writes go on as on any file: the stream does not stay non-blocking.
            EXPECT_EQ(::fcntl(::fileno(stream), F_GETFL) & O_NONBLOCK, 0);
            std::fclose(stream);
        }
    }
}

// The game reads files from its workers (the picture store, the write queue) while its own
// thread reads: a test's fake file system keeps every open and step of every thread.
TEST_F(FileSystemTest, AFakeFileSystemRecordsEveryThreadsOpens)
{
    platform::FakeFileSystem fake(platform::FileSystem());
    constexpr int kThreads = 4, kOpens = 3000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, &fake, t] {
            const std::string path = (root / ("missing_" + std::to_string(t) + ".txt")).string();
            for (int i = 0; i < kOpens; ++i) {
                fake.OpenRead(path);
                fake.Remove(path);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(fake.opened.size(), static_cast<std::size_t>(kThreads * kOpens));
    EXPECT_EQ(fake.steps.size(), static_cast<std::size_t>(kThreads * kOpens));
}

} // namespace
