#include "engine/files/data_file.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/files/key_value_store.h"
#include "engine/files/write_queue.h"
#include "engine/runtime/startup.h"
#include "platform/fake_file_system.h"
#include "platform/file_system.h"
#include "tests/engine/files/counting_file_system.h"
#include "tests/engine/files/files_fixture.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/engine/runtime/runtime_test_support.h"

namespace {

using orvascoEngine::CDataFile;
using vdr_test::ArchiveItem;
using vdr_test::BuildArchive;
using vdr_test::Bytes;
using vdr_test::WriteFileBytes;

std::string Content(const CDataFile& f)
{
    return std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize());
}

std::vector<std::uint8_t> TextOfSize(size_t n)
{
    std::vector<std::uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>("<panel name=\"x\"/>\r\n"[i % 19]);
    return out;
}

class DataFileTest : public vdr_test::TempBase {};

TEST_F(DataFileTest, ReadsDiskFilesWholeAndTerminated)
{
    WriteFileBytes(root / "data1" / "a.txt", Bytes("hello"));
    CDataFile f;
    ASSERT_EQ(f.Read("data1\\a.txt"), 0);
    EXPECT_EQ(Content(f), "hello");
    EXPECT_EQ(f.GetData()[5], 0); // text parsers read up to the 0 byte in place
    EXPECT_EQ(f.GetName(), "data1\\a.txt");
    EXPECT_EQ(f.GetFileName(), "a.txt");
    EXPECT_EQ(f.GetExtension(), "txt");
    EXPECT_FALSE(f.IsFromArchive());

    EXPECT_EQ(f.Read(""), CDataFile::kEmptyName);
    EXPECT_EQ(f.Read("data1/none.txt"), CDataFile::kNotFound);
    EXPECT_EQ(f.GetData(), nullptr);
}

TEST_F(DataFileTest, FindsNamesWrittenInAnotherCase)
{
    WriteFileBytes(root / "Data1" / "GUI" / "Title.XML", Bytes("t"));
    CDataFile f;
    ASSERT_EQ(f.Read("data1/gui/title.xml"), 0);
    EXPECT_EQ(Content(f), "t");
}

TEST_F(DataFileTest, DeepestArchiveWinsAndNamesIgnoreCase)
{
    WriteFileBytes(root / "data1.dat", BuildArchive(1, {{"gui\\title.xml", Bytes("outer"), false}}));
    CDataFile f;
    ASSERT_EQ(f.Read("Data1/GUI/Title.XML"), 0);
    EXPECT_EQ(Content(f), "outer");
    EXPECT_TRUE(f.IsFromArchive());

    WriteFileBytes(root / "data1" / "gui.dat", BuildArchive(2, {{"TITLE.xml", Bytes("inner"), false}}));
    ASSERT_EQ(f.Read("Data1/GUI/Title.XML"), 0);
    EXPECT_EQ(Content(f), "inner");
}

TEST_F(DataFileTest, ArchiveFormatsPlainAndCompressedEntries)
{
    const std::vector<std::uint8_t> text = TextOfSize(5000);
    for (int format = 0; format < 3; ++format) {
        WriteFileBytes(root / "pack.dat", BuildArchive(format, {{"first.txt", Bytes("one"), false},
                                                                {"sub\\big.xml", text, true},
                                                                {"first.txt", Bytes("two"), false}}));
        CDataFile f;
        ASSERT_EQ(f.Read("pack/first.txt"), 0) << format;
        EXPECT_EQ(Content(f), "one") << "the first of duplicate names, format " << format;
        ASSERT_EQ(f.Read("pack/sub/big.xml"), 0) << format;
        EXPECT_EQ(std::vector<std::uint8_t>(f.GetData(), f.GetData() + f.GetSize()), text) << format;
        EXPECT_EQ(f.GetData()[f.GetSize()], 0);
        // A name with '/' inside the archive never matches a sub-folder entry.
        EXPECT_EQ(f.Read("pack/sub\\nothing"), CDataFile::kNotFound);
    }
    // The compressed entry really is stored compressed.
    auto archive = BuildArchive(1, {{"big", text, true}});
    EXPECT_LT(archive.size(), text.size());
}

// The directory of an archive is read once and looked up by folded name afterwards; a rewritten
// archive (even of the same size and entry count) is never answered from the old directory.
// settled: the platform trusts an archive's stamp at once (a changed stamp is then all that
// tells the index is old), so each write outside the file layer waits past the clock's tick.
void FollowTheArchiveAsItIsNow(const std::filesystem::path& root, bool settled)
{
    const int before = platform::SetSettledSeconds(settled ? 0 : 3600);
    const auto write = [&](const std::vector<std::uint8_t>& bytes) {
        WriteFileBytes(root / "data1.dat", bytes);
        if (settled)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    std::vector<ArchiveItem> items;
    for (int i = 0; i < 300; ++i)
        items.push_back({"gui\\Panel" + std::to_string(i) + ".xml", Bytes("content " + std::to_string(1000 + i)), i % 2 == 0});
    items.push_back({"gui\\panel7.XML", Bytes("second of a name"), false});
    write(BuildArchive(1, items));
    CDataFile f;
    for (int i : {0, 1, 150, 299, 7}) {
        ASSERT_EQ(f.Read("data1/GUI/panel" + std::to_string(i) + ".xml"), 0) << i;
        EXPECT_EQ(Content(f), "content " + std::to_string(1000 + i)) << "the first of equal names wins";
    }
    EXPECT_EQ(f.Read("data1/gui/panel300.xml"), CDataFile::kNotFound);

    // Same size, same count: two entries swap names, another is renamed.
    std::swap(items[10].name, items[20].name);
    items[30].name = "gui\\panelX0.xml";
    const auto rewritten = BuildArchive(1, items);
    ASSERT_EQ(rewritten.size(), std::filesystem::file_size(root / "data1.dat"));
    write(rewritten);
    ASSERT_EQ(f.Read("data1/gui/panel10.xml"), 0);
    EXPECT_EQ(Content(f), "content 1020");
    ASSERT_EQ(f.Read("data1/gui/panel20.xml"), 0);
    EXPECT_EQ(Content(f), "content 1010");
    ASSERT_EQ(f.Read("data1/gui/panelx0.xml"), 0);
    EXPECT_EQ(Content(f), "content 1030");
    EXPECT_EQ(f.Read("data1/gui/panel30.xml"), CDataFile::kNotFound);

    // Written through the file layer: the next read sees the new directory.
    const auto small = BuildArchive(2, {{"gui\\panel1.xml", Bytes("replaced"), false}});
    ASSERT_EQ(f.Write("data1.dat", small.data(), static_cast<std::uint32_t>(small.size())), 0);
    ASSERT_EQ(f.Read("data1/gui/panel1.xml"), 0);
    EXPECT_EQ(Content(f), "replaced");
    EXPECT_EQ(f.Read("data1/gui/panel0.xml"), CDataFile::kNotFound);
    // Gone altogether.
    ASSERT_EQ(f.Delete("data1.dat"), 0);
    EXPECT_EQ(f.Read("data1/gui/panel1.xml"), CDataFile::kNotFound);
    platform::SetSettledSeconds(before);
}

TEST_F(DataFileTest, ArchiveLookUpsFollowTheArchiveAsItIsNow)
{
    FollowTheArchiveAsItIsNow(root, false);
}

// The same through archives whose stamps are trusted: read by their index alone.
TEST_F(DataFileTest, StampedArchiveLookUpsFollowTheArchiveAsItIsNow)
{
    FollowTheArchiveAsItIsNow(root, true);
}

// An archive read while its stamp is not yet trusted is looked up through the directory read
// the first time, whatever its header holds (here a count whose high byte is set, cut to the
// two entries the file has room for): a later read reads the header and the entry's own record
// again, not the whole directory.
TEST_F(DataFileTest, AReadDirectoryIsUsedAgainWhateverTheCountItsHeaderHolds)
{
    struct Unsettled {
        int before = platform::SetSettledSeconds(3600);
        ~Unsettled() { platform::SetSettledSeconds(before); }
    } unsettled;
    std::vector<std::uint8_t> archive = BuildArchive(0, {{"a.txt", Bytes("alpha"), false}, {"b.txt", Bytes("beta"), false}});
    ASSERT_EQ(archive.size(), 12u + 2 * 40 + 9);
    archive[11] = 0x01;  // 0x01000002 entries
    WriteFileBytes(root / "pack.dat", archive);
    vdr_test::CReadCountingFileSystem counting(platform::FileSystem());
    platform::ScopedFileSystem counted(counting);
    CDataFile f;
    ASSERT_EQ(f.Read("pack/a.txt"), 0);
    EXPECT_EQ(Content(f), "alpha");
    // The header, the two entries, the data.
    EXPECT_EQ(counting.BytesRead(), 12u + 80 + 5);
    ASSERT_EQ(f.Read("pack/b.txt"), 0);
    EXPECT_EQ(Content(f), "beta");
    // The header, b's record, the data.
    EXPECT_EQ(counting.BytesRead(), 97u + 12 + 40 + 4);
}

TEST_F(DataFileTest, UnknownMagicIsSkippedAndTheSearchGoesUp)
{
    WriteFileBytes(root / "data1.dat", BuildArchive(0, {{"gui\\x.xml", Bytes("found"), false}}));
    auto bad = BuildArchive(0, {{"x.xml", Bytes("wrong"), false}});
    std::memcpy(bad.data(), "orvapakk", 8);
    WriteFileBytes(root / "data1" / "gui.dat", bad);
    CDataFile f;
    ASSERT_EQ(f.Read("data1/gui/x.xml"), 0);
    EXPECT_EQ(Content(f), "found");

    // A known archive without the name does not stop the search either.
    WriteFileBytes(root / "data1" / "gui.dat", BuildArchive(1, {{"y.xml", Bytes("other"), false}}));
    ASSERT_EQ(f.Read("data1/gui/x.xml"), 0);
    EXPECT_EQ(Content(f), "found");
}

// Damaged archives: each gives its code and nothing is read beyond the file (the sanitizers
// would see a read past any buffer).
TEST_F(DataFileTest, CorruptArchivesAreRefused)
{
    const auto text = TextOfSize(3000);
    struct Case {
        const char* what;
        int format;
        std::function<void(std::vector<std::uint8_t>*)> damage;
        int expected;
    };
    auto getLe32 = [](const std::vector<std::uint8_t>& a, size_t at) {
        return static_cast<std::uint32_t>(a[at] | (a[at + 1] << 8) | (a[at + 2] << 16) | (a[at + 3] << 24));
    };
    auto setLe32 = [](std::vector<std::uint8_t>* a, size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            (*a)[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const Case cases[] = {
        {"offset past the end", 0, [&](auto* a) { setLe32(a, 12 + 32, 0xFFFFFF00u); }, CDataFile::kReadFailed},
        {"size past the end", 0, [&](auto* a) { setLe32(a, 12 + 36, 0x7FFFFFFFu); }, CDataFile::kReadFailed},
        {"largest size", 1, [&](auto* a) { setLe32(a, 12 + 36, 0xFFFFFFFFu); setLe32(a, 12 + 40, 0xFFFFFFFFu); },
         CDataFile::kReadFailed},
        {"huge unpacked size", 1, [&](auto* a) { setLe32(a, 12 + 36, 0xFFFFFFF0u); }, CDataFile::kReadFailed},
        {"data cut off the file", 1, [&](auto* a) { a->erase(a->end() - 10, a->end()); }, CDataFile::kReadFailed},
        {"compressed stream cut short", 1, [&](auto* a) { setLe32(a, 12 + 40, getLe32(*a, 12 + 40) - 10); },
         CDataFile::kReadFailed},
        {"unterminated name", 0, [&](auto* a) { std::memset(a->data() + 12, 'n', 32); }, CDataFile::kNotFound},
        {"count past the directory", 2, [&](auto* a) { setLe32(a, 8, 1000000); a->erase(a->begin() + 112, a->end()); },
         CDataFile::kNotFound},
        {"negative count", 2, [&](auto* a) { setLe32(a, 8, 0x80000000u); }, CDataFile::kNotFound},
        {"header cut", 0, [&](auto* a) { a->erase(a->begin() + 10, a->end()); }, CDataFile::kNotFound},
    };
    for (const Case& c : cases) {
        auto archive = BuildArchive(c.format, {{"e.xml", text, true}});
        c.damage(&archive);
        WriteFileBytes(root / "bad.dat", archive);
        CDataFile f;
        EXPECT_EQ(f.Read("bad/e.xml"), c.expected) << c.what;
        EXPECT_EQ(f.GetData(), nullptr) << c.what;
    }
}

// A special file under a data file's name (a pipe, a folder) is refused at once with a log line
// that names it, for a whole read and for a stream alike; the game goes on without it.
TEST_F(DataFileTest, WhatIsNoRegularFileIsRefusedWithoutWaitingAndLogged)
{
    const std::string pipe = (root / "sound" / "theme.wav").string();
    std::filesystem::create_directories(root / "sound");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(root / "data1" / "bgm.txt");
    struct Case {
        const char* name;
        bool stream;
        int expected;
        const char* logged;  // the path's end in the log line; null: nothing is said
    };
    const Case cases[] = {
        {"sound/theme.wav", true, 1, "sound/theme.wav"},
        {"sound/theme.wav", false, CDataFile::kNotFound, "sound/theme.wav"},
        {"data1/bgm.txt", true, 1, "data1/bgm.txt"},
        {"data1/bgm.txt", false, CDataFile::kNotFound, "data1/bgm.txt"},
        // A file that is not there is no special file: its failure is the caller's to tell.
        {"sound/gone.wav", true, 1, nullptr},
        {"sound/gone.wav", false, CDataFile::kNotFound, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.stream ? " as a stream" : " read whole"));
        orvascoEngine::test::CScopedLogCapture log;
        vdr_test::PipeWatchdog watchdog(pipe);
        CDataFile f;
        EXPECT_EQ(c.stream ? f.Open(c.name, "rb") : f.Read(c.name), c.expected);
        EXPECT_FALSE(watchdog.Released()) << "the open waited for the pipe's other end";
        EXPECT_EQ(f.GetStream(), nullptr);
        EXPECT_EQ(f.GetData(), nullptr);
        const std::vector<std::string> texts = log.Texts();
        if (!c.logged) {
            EXPECT_EQ(texts, std::vector<std::string>());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(std::string(c.logged) + "\" is not a regular file"), std::string::npos) << texts[0];
    }
}

// A size limit refuses a larger file before a byte of it is read (a sparse file of any size
// costs nothing to refuse), from disk and from an archive alike; a file of the limit's size
// reads. An archive entry that claims more bytes than its archive holds is damaged, whatever
// the limit: its claimed size is never weighed, so it fails as a read and nothing is said of
// its size.
TEST_F(DataFileTest, AFileAboveTheSizeLimitIsRefusedUnread)
{
    WriteFileBytes(root / "data1" / "exact.txt", TextOfSize(100));
    {
        std::filesystem::create_directories(root / "savedata");
        std::ofstream sparse(root / "savedata" / "data4.con", std::ios::binary);
    }
    std::filesystem::resize_file(root / "savedata" / "data4.con", 256ull << 20);
    WriteFileBytes(root / "packed.dat", BuildArchive(1, {{"big.xml", TextOfSize(4000), true},
                                                         {"small.xml", TextOfSize(100), true}}));
    // One plain entry of 100 bytes whose directory claims 4000: its data would run 3900 bytes
    // past the archive's end.
    std::vector<std::uint8_t> cut = BuildArchive(0, {{"big.xml", TextOfSize(100), false}});
    const std::uint32_t claimed = 4000;
    for (int i = 0; i < 4; ++i)
        cut[12 + 36 + i] = static_cast<std::uint8_t>(claimed >> (8 * i));
    WriteFileBytes(root / "cut.dat", cut);
    struct Case {
        const char* name;
        int expected;
        const char* logged;  // empty: no log line
    };
    const Case cases[] = {
        {"data1/exact.txt", 0, ""},
        {"savedata/data4.con", CDataFile::kTooLarge, "data4.con\" is 268435456 bytes, more than the 100"},
        {"packed/big.xml", CDataFile::kTooLarge, "big.xml\" is 4000 bytes, more than the 100"},
        {"packed/small.xml", 0, ""},
        {"cut/big.xml", CDataFile::kReadFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvascoEngine::test::CScopedLogCapture log;
        CDataFile f;
        f.SetSizeLimit(100);
        EXPECT_EQ(f.Read(c.name), c.expected);
        EXPECT_EQ(f.GetSize(), c.expected == 0 ? 100u : 0u);
        const std::vector<std::string> texts = log.Texts();
        if (*c.logged == 0) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find(c.logged), std::string::npos) << texts[0];
        }
    }
}

TEST_F(DataFileTest, ScrambledContent)
{
    WriteFileBytes(root / "s.bin", Bytes("plain text"));
    CDataFile f;
    ASSERT_EQ(f.Read("s.bin"), 0);
    ASSERT_EQ(f.Scramble(), 0);
    EXPECT_EQ(f.GetSize(), 14u);
    EXPECT_EQ(std::memcmp(f.GetData(), "OPK1", 4), 0);
    EXPECT_NE(std::memcmp(f.GetData() + 4, "plain", 5), 0);
    EXPECT_EQ(f.Scramble(), 1); // already scrambled
    ASSERT_EQ(f.WriteTo("s.opk"), 0);

    ASSERT_EQ(f.Read("s.opk"), 0);
    EXPECT_TRUE(f.IsScrambled());
    EXPECT_EQ(Content(f), "plain text");
    EXPECT_EQ(f.Scramble(), 1);
    std::string line;
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(line, "plain text");

    WriteFileBytes(root / "magic.bin", Bytes("OPK1"));
    ASSERT_EQ(f.Read("magic.bin"), 0);
    EXPECT_TRUE(f.IsScrambled());
    EXPECT_EQ(f.GetSize(), 0u);

    WriteFileBytes(root / "short.bin", Bytes("OPK"));
    ASSERT_EQ(f.Read("short.bin"), 0);
    EXPECT_FALSE(f.IsScrambled());
    EXPECT_EQ(Content(f), "OPK");

    // The transformation undoes itself for every byte.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(orvascoEngine::ScrambleByte(orvascoEngine::ScrambleByte(static_cast<std::uint8_t>(b))), b);
}

TEST_F(DataFileTest, ScrambledEntryOfAnArchive)
{
    std::vector<std::uint8_t> scrambled = Bytes("OPK1");
    for (char c : std::string("secret lines\r\nmore"))
        scrambled.push_back(orvascoEngine::ScrambleByte(static_cast<std::uint8_t>(c)));
    WriteFileBytes(root / "d.dat", BuildArchive(1, {{"s.txt", scrambled, false}}));
    CDataFile f;
    ASSERT_EQ(f.Read("d/s.txt"), 0);
    EXPECT_TRUE(f.IsScrambled());
    EXPECT_EQ(Content(f), "secret lines\r\nmore");
}

TEST_F(DataFileTest, ReadLineEndsAtCrLfOrLf)
{
    struct Case {
        const char* content;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r\n\r\nc", {"a\rb", "", "c"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const Case& c : cases) {
        WriteFileBytes(root / "l.txt", Bytes(c.content));
        CDataFile f;
        ASSERT_EQ(f.Read("l.txt"), 0);
        std::vector<std::string> lines;
        std::string line;
        while (f.ReadLine(&line) == 0)
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.content;
        EXPECT_EQ(f.ReadLine(&line), 1);
        f.Rewind();
        if (!c.lines.empty()) {
            ASSERT_EQ(f.ReadLine(&line), 0);
            EXPECT_EQ(line, c.lines[0]);
        }
    }
    CDataFile empty;
    std::string line;
    EXPECT_EQ(empty.ReadLine(&line), 3);
}

TEST_F(DataFileTest, ReadLineIntoABuffer)
{
    WriteFileBytes(root / "b.txt", Bytes("abcdef"));
    CDataFile f;
    ASSERT_EQ(f.Read("b.txt"), 0);
    char buffer[8];
    EXPECT_EQ(f.ReadLine(buffer, 5), 2);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(f.ReadLine(buffer, 5), 0);
    EXPECT_STREQ(buffer, "ef");
    EXPECT_EQ(f.ReadLine(buffer, 5), 1);

    WriteFileBytes(root / "c.txt", Bytes("abc"));
    ASSERT_EQ(f.Read("c.txt"), 0);
    EXPECT_EQ(f.ReadLine(buffer, 4), 2);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(f.ReadLine(buffer, 4), 1);

    // A buffer with no room for a byte of the line never answers "more follows" without moving.
    ASSERT_EQ(f.Read("b.txt"), 0);
    for (int size : {1, 0, -3}) {
        buffer[0] = 'q';
        EXPECT_EQ(f.ReadLine(buffer, size), 4) << size;
        if (size == 1) {
            EXPECT_EQ(buffer[0], 0);
        }
    }
    EXPECT_EQ(f.ReadLine(buffer, 8), 0);
    EXPECT_STREQ(buffer, "abcdef");

    WriteFileBytes(root / "d.txt", Bytes("x\r\ny\nz"));
    ASSERT_EQ(f.Read("d.txt"), 0);
    std::vector<std::string> lines;
    while (f.ReadLine(buffer, 8) == 0)
        lines.push_back(buffer);
    EXPECT_EQ(lines, (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(DataFileTest, ReadQuotedTextAndBytes)
{
    WriteFileBytes(root / "q.txt", Bytes("\"one\"\r\n\"two\r\nlines\"\r\n\"END\"\r\n\"unterminated"));
    CDataFile f;
    ASSERT_EQ(f.Read("q.txt"), 0);
    std::string text;
    ASSERT_EQ(f.ReadQuotedText(&text), 0);
    EXPECT_EQ(text, "one");
    ASSERT_EQ(f.ReadQuotedText(&text), 0);
    EXPECT_EQ(text, "two\nlines");
    EXPECT_EQ(f.ReadQuotedText(&text), 1);
    EXPECT_EQ(f.ReadQuotedText(&text), 1);

    WriteFileBytes(root / "r.bin", Bytes("0123456789"));
    ASSERT_EQ(f.Read("r.bin"), 0);
    char out[16] = {};
    EXPECT_EQ(f.ReadBytes(out, 4), 0);
    EXPECT_EQ(std::string(out, 4), "0123");
    EXPECT_EQ(f.ReadBytes(out, 7), 3); // only 6 remain: nothing copied
    EXPECT_EQ(f.ReadBytes(out, 6), 0);
    EXPECT_EQ(std::string(out, 6), "456789");
    EXPECT_EQ(f.ReadBytes(out, 1), 1);
    CDataFile none;
    EXPECT_EQ(none.ReadBytes(out, 1), 2);
}

TEST_F(DataFileTest, MemoryFilesAreRegisteredBuffers)
{
    static const char buffer[] = "in memory\r\nsecond";
    std::string name = orvascoEngine::RegisterMemoryFile(buffer, sizeof buffer - 1);
    CDataFile f;
    ASSERT_EQ(f.Read(name), 0);
    EXPECT_TRUE(f.IsMemoryFile());
    EXPECT_EQ(reinterpret_cast<const char*>(f.GetData()), buffer); // not copied
    std::string line;
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(line, "in memory");
    f.Close();

    EXPECT_EQ(f.Read("!zz"), CDataFile::kBadMemoryName);
    EXPECT_EQ(f.Read("!1a2b0,10"), CDataFile::kBadMemoryName); // addresses in text are never read
    orvascoEngine::UnregisterMemoryFile(name);
    EXPECT_EQ(f.Read(name), CDataFile::kBadMemoryName);
}

TEST_F(DataFileTest, CreateTemporary)
{
    WriteFileBytes(root / "plain.mid", Bytes("MThd"));
    CDataFile f;
    EXPECT_EQ(f.CreateTemporary(false), 1); // nothing loaded
    ASSERT_EQ(f.Read("plain.mid"), 0);
    ASSERT_EQ(f.CreateTemporary(false), 0);
    EXPECT_TRUE(std::filesystem::equivalent(f.GetName(), root / "plain.mid")) << f.GetName(); // no copy
    EXPECT_EQ(f.GetData(), nullptr);
    f.Close();
    EXPECT_TRUE(std::filesystem::exists(root / "plain.mid"));

    WriteFileBytes(root / "bgm.dat", BuildArchive(1, {{"t.mid", Bytes("MThd-archived"), false}}));
    ASSERT_EQ(f.Read("bgm/t.mid"), 0);
    ASSERT_EQ(f.CreateTemporary(false), 0);
    std::string temporary = f.GetName();
    EXPECT_TRUE(f.IsTemporary());
    EXPECT_EQ(vdr_test::ReadFileBytes(temporary), Bytes("MThd-archived"));
    f.Close();
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST_F(DataFileTest, WriteReplacesTheTargetOnlyWhenComplete)
{
    CDataFile f;
    ASSERT_EQ(f.Write("out.bin", "first", 5), 0);
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "out.bin"), Bytes("first"));
    ASSERT_EQ(f.Write("out.bin", "second", 6), 0);
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "out.bin"), Bytes("second"));
    EXPECT_EQ(f.Write("missing/out.bin", "x", 1), 1); // folders are not made

    // Every whole-file writer goes through the same replacement, so a fault at any step
    // leaves the old content whole.
    struct Writer {
        const char* what;
        std::function<int()> write;
        int onWriteFault;
        int onCloseFault;
    };
    const Writer writers[] = {
        {"Write", [&] { return f.Write("out.bin", "third, longer", 13); }, 2, 3},
        {"WriteLines", [&] { return f.WriteLines("out.bin", {"third\n", "longer\n"}); }, 2, 2},
        {"Save", [] {
             orvascoEngine::CKeyValueStore store;
             store.Set("third", "longer");
             return store.Save("out.bin");
         }, 2, 2},
    };
    platform::FakeFileSystem faulty(platform::FileSystem());
    platform::IFileSystem* previous = platform::SetFileSystem(&faulty);
    for (const Writer& w : writers) {
        struct Case {
            bool* fault;
            int expected;
        };
        const Case cases[] = {{&faulty.failRename, 1}, {&faulty.failWrite, w.onWriteFault},
                              {&faulty.failClose, w.onCloseFault},
                              {&faulty.failCreateTemporary, 1}};
        for (const Case& c : cases) {
            *c.fault = true;
            EXPECT_EQ(w.write(), c.expected) << w.what;
            *c.fault = false;
            EXPECT_EQ(vdr_test::ReadFileBytes(root / "out.bin"), Bytes("second")) << w.what;
        }
    }
    platform::SetFileSystem(previous);
    // No temporary file is left behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(root))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// The rename reaches the disk: the folder is synced after it, and a failed sync is reported.
TEST_F(DataFileTest, WriteSyncsTheFolderAfterTheRename)
{
    orvascoEngine::test::CScopedLogCapture log;
    platform::FakeFileSystem faulty(platform::FileSystem());
    platform::IFileSystem* previous = platform::SetFileSystem(&faulty);
    CDataFile f;
    const std::string folder = orvascoEngine::GetBaseFolder() + "sub/";
    std::filesystem::create_directories(root / "sub");
    int result = f.Write("sub/out.bin", "data", 4);
    std::vector<std::string> steps = faulty.steps;
    faulty.failSyncFolder = true;
    int failedSync = f.WriteLines("sub/out.bin", {"more"});
    platform::SetFileSystem(previous);

    EXPECT_EQ(result, 0);
    const std::vector<std::string> expected = {"create " + folder, "rename " + folder + "out.bin", "sync " + folder};
    EXPECT_EQ(steps, expected);
    // The new file is in place: the write succeeded, and the sync's failure is logged.
    EXPECT_EQ(failedSync, 0);
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_NE(log.Texts()[0].find("could not be synced"), std::string::npos) << log.Texts()[0];
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "sub" / "out.bin"), Bytes("more"));
}

// A replaced file keeps its permissions, and a private temporary copy stays private, from the
// moment it is made.
TEST_F(DataFileTest, ReplacedFilesKeepTheirPermissions)
{
    const mode_t oldMask = ::umask(022);
    auto modeOf = [](const std::filesystem::path& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    CDataFile f;
    ASSERT_EQ(f.Write("fresh.txt", "a", 1), 0);
    EXPECT_EQ(modeOf(root / "fresh.txt"), 0644);
    for (int mode : {0600, 0640, 0664}) {
        ASSERT_EQ(::chmod((root / "fresh.txt").c_str(), mode), 0);
        std::filesystem::copy_file(root / "fresh.txt", root / "kept.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(::chmod((root / "kept.txt").c_str(), mode), 0);
        EXPECT_EQ(f.Write("kept.txt", "b", 1), 0);
        EXPECT_EQ(modeOf(root / "kept.txt"), mode);
        orvascoEngine::CKeyValueStore store;
        store.Set("k", "v");
        EXPECT_EQ(store.Save("kept.txt"), 0);
        EXPECT_EQ(modeOf(root / "kept.txt"), mode);
    }
    // A file only its owner may write stays one the game can read back; a file its owner may
    // not write (made read-only by the player) is left as it is.
    ASSERT_EQ(::chmod((root / "kept.txt").c_str(), 0200), 0);
    EXPECT_EQ(f.Write("kept.txt", "c", 1), 0);
    EXPECT_EQ(modeOf(root / "kept.txt"), 0600);
    for (int mode : {0444, 0400, 0}) {
        ASSERT_EQ(::chmod((root / "kept.txt").c_str(), mode), 0);
        EXPECT_EQ(f.Write("kept.txt", "d", 1), 1) << std::oct << mode;
        EXPECT_EQ(modeOf(root / "kept.txt"), mode);
        EXPECT_EQ(vdr_test::ReadFileBytes(root / "kept.txt"), Bytes("c")) << std::oct << mode;
    }

    WriteFileBytes(root / "bgm.dat", BuildArchive(1, {{"t.mid", Bytes("MThd-archived"), false}}));
    ASSERT_EQ(f.Read("bgm/t.mid"), 0);
    ASSERT_EQ(f.CreateTemporary(false), 0);
    EXPECT_EQ(modeOf(f.GetName()), 0600);
    f.Close();
    ::umask(oldMask);
}

// Temporary files of a write that was cut off go the next time that file is written; other
// files that only look alike stay.
TEST_F(DataFileTest, WriteRemovesTheTemporaryFilesOfAnInterruptedWrite)
{
    const char* leftovers[] = {".config.ini.orvtmp.Ab12Cd", ".config.ini.orvtmp.zzzzzz"};
    // The player's own files that only look alike: a copy kept by hand, and names the game's
    // temporaries had before they carried their marker.
    const char* others[] = {".config.ini.keep",          ".config.ini.2024v1",       ".config.ini.orvtmp.Ab12Cd7",
                            ".other.ini.orvtmp.Ab12Cd",  "config.ini.orvtmp.Ab12Cd", ".config.ini.Ab12Cd",
                            ".config.ini.orvtmp.Ab-2Cd"};
    for (const char* name : leftovers)
        WriteFileBytes(root / name, Bytes("cut"));
    for (const char* name : others)
        WriteFileBytes(root / name, Bytes("other"));
    std::filesystem::create_directories(root / ".config.ini.orvtmp.Folder");

    orvascoEngine::CKeyValueStore store;
    store.Set("volume", "80");
    ASSERT_EQ(store.Save("config.ini"), 0);
    for (const char* name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(root / name)) << name;
    for (const char* name : others)
        EXPECT_TRUE(std::filesystem::exists(root / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(root / ".config.ini.orvtmp.Folder"));
}

TEST_F(DataFileTest, StreamsWriteTextWithCrLf)
{
    CDataFile f;
    EXPECT_EQ(f.WriteString("x"), -1);
    ASSERT_EQ(f.Open("t.txt", "w"), 0);
    EXPECT_NE(f.GetStream(), nullptr);
    EXPECT_EQ(f.WriteString("a\nb\n"), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "t.txt"), Bytes("a\r\nb\r\n"));
    ASSERT_EQ(f.WriteLines("lines.txt", {"one\n", "two", "\n"}), 0);
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "lines.txt"), Bytes("one\r\ntwo\r\n"));
    EXPECT_EQ(f.Open("no/such/folder/t.txt", "r"), 1);
    EXPECT_EQ(f.Delete("t.txt"), 0);
    EXPECT_EQ(f.Delete("t.txt"), 1);
    EXPECT_EQ(f.Delete(""), -1);

    std::vector<std::uint8_t> bytes = {1, 2, 0, 3};
    ASSERT_EQ(f.WriteVector("v.bin", bytes), 0);
    std::vector<std::uint8_t> back;
    ASSERT_EQ(f.ReadToVector("v.bin", &back), 0);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(f.ReadToVector("none.bin", &back), CDataFile::kNotFound);
}

// The temporary folder is outside the game's folder like any other: a name from the data
// reaches nothing there, even beside the game's own folder.
TEST_F(DataFileTest, NamesInTheTemporaryFolderAreRefused)
{
    const std::string temporary = platform::FileSystem().TempFolder();
    ASSERT_EQ(root.string().rfind(temporary + "/", 0), 0u) << "the game's folder lies in the temporary folder";
    const std::filesystem::path outside =
        std::filesystem::path(temporary) / ("vdr_outside_" + std::to_string(::getpid()) + ".txt");
    WriteFileBytes(outside, Bytes("#SECRET other user's line\r\n"));
    for (const std::string& name : {outside.string(), root.string() + "/../" + outside.filename().string()}) {
        orvascoEngine::test::CScopedLogCapture log;
        CDataFile f;
        EXPECT_EQ(f.Read(name), CDataFile::kNotFound) << name;
        EXPECT_EQ(f.GetData(), nullptr) << name;
        orvascoEngine::CKeyValueStore table;
        EXPECT_NE(table.Load(name), 0) << name;
        EXPECT_TRUE(table.GetMap().empty()) << name;
        ASSERT_EQ(log.Texts().size(), 2u) << name;
        EXPECT_NE(log.Texts()[0].find("outside the game's folder"), std::string::npos) << log.Texts()[0];
    }
    std::filesystem::remove(outside);
}

// The archive search stays in the game's folder: an archive beside the game's folder (where
// anyone who can write there could put one), or one named by a part of the folder's own name,
// is never read, while the game's own archives still are.
TEST_F(DataFileTest, TheArchiveSearchStopsAtTheGameFolder)
{
    const std::filesystem::path game = root / "back\\slash";
    std::filesystem::create_directories(game / "data1" / "gui");
    vdr_test::ScopedBaseFolder base(game.string());
    WriteFileBytes(root / "back\\slash.dat", BuildArchive(0, {{"data1\\gui\\t.xml", Bytes("beside"), false}}));
    WriteFileBytes(root / "back.dat", BuildArchive(0, {{"slash\\data1\\gui\\t.xml", Bytes("split"), false}}));
    WriteFileBytes(root.string() + ".dat",
                   BuildArchive(0, {{"back\\slash\\data1\\gui\\t.xml", Bytes("above"), false}}));
    CDataFile f;
    EXPECT_EQ(f.Read("data1/gui/t.xml"), CDataFile::kNotFound);
    EXPECT_EQ(f.GetData(), nullptr);

    WriteFileBytes(game / "data1.dat", BuildArchive(1, {{"gui\\t.xml", Bytes("inside"), false}}));
    ASSERT_EQ(f.Read("data1/gui/t.xml"), 0);
    EXPECT_EQ(Content(f), "inside");
    EXPECT_TRUE(f.IsFromArchive());
    std::filesystem::remove(root.string() + ".dat");
}

TEST_F(DataFileTest, SearchFoldersAreRetried)
{
    WriteFileBytes(root / "extra" / "only.txt", Bytes("elsewhere"));
    auto folders = orvascoEngine::GetSearchFolders();
    folders->push_back((root / "extra").string());
    CDataFile f;
    int result = f.Read("only.txt");
    folders->clear();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(Content(f), "elsewhere");
}

// The game's folder is named as the system names it: a backslash in the folder's own name is
// part of that name, while the names inside the folder may use either separator.
TEST_F(DataFileTest, AGameFolderWhoseNameHoldsABackslashIsTheFolderUsed)
{
    const std::filesystem::path game = root / "back\\slash";
    const std::filesystem::path decoy = root / "back" / "slash";
    WriteFileBytes(game / "data1" / "gui" / "t.xml", Bytes("inside"));
    WriteFileBytes(decoy / "data1" / "gui" / "t.xml", Bytes("beside"));
    vdr_test::ScopedBaseFolder base(game.string());
    const std::string folder = game.string() + "/";
    EXPECT_EQ(orvascoEngine::GetBaseFolder(), folder);

    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"data1\\gui\\t.xml", folder + "data1/gui/t.xml"},
        {"data1/gui/../gui/t.xml", folder + "data1/gui/t.xml"},
        {game.string() + "\\data1\\gui\\t.xml", folder + "data1/gui/t.xml"},
        {game.string() + "/savedata", folder + "savedata"},
        {game.string(), game.string()},
        // The folder beside it, whose path differs only in that separator, is not the game's.
        {decoy.string() + "/data1/gui/t.xml", ""},
        {(root / "back").string() + "\\slashed/x", ""},
    };
    for (const Case& c : cases) {
        orvascoEngine::test::CScopedLogCapture log;
        EXPECT_EQ(orvascoEngine::NormalizePath(c.in), c.out) << c.in;
    }

    CDataFile f;
    ASSERT_EQ(f.Read("data1\\gui\\t.xml"), 0);
    EXPECT_EQ(Content(f), "inside");
    std::filesystem::create_directories(game / "savedata");
    std::vector<std::uint8_t> save = Bytes("saved");
    ASSERT_EQ(f.WriteVector("savedata\\001.sav", save), 0);
    orvascoEngine::FinishQueuedWrites();
    EXPECT_TRUE(std::filesystem::exists(game / "savedata" / "001.sav"));
    EXPECT_FALSE(std::filesystem::exists(decoy / "savedata"));
}

// Open (the writing stream) takes the game's folder first and goes to the search folders only
// for a name not there: what is written lands in the file it found.
TEST_F(DataFileTest, OpenTriesTheSearchFoldersAfterTheGameFolder)
{
    WriteFileBytes(root / "both.txt", Bytes("here\n"));
    WriteFileBytes(root / "extra" / "both.txt", Bytes("elsewhere\n"));
    WriteFileBytes(root / "extra" / "only.txt", Bytes("only there\n"));
    auto folders = orvascoEngine::GetSearchFolders();
    folders->push_back((root / "extra").string());
    CDataFile a;
    const int openedBoth = a.Open("both.txt", "r+b");
    if (openedBoth == 0)
        a.WriteString("HERE");
    a.Close();
    CDataFile b;
    const int openedOnly = b.Open("only.txt", "r+b");
    if (openedOnly == 0)
        b.WriteString("ONLY");
    b.Close();
    folders->clear();
    EXPECT_EQ(openedBoth, 0);
    EXPECT_EQ(openedOnly, 0);
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "both.txt"), Bytes("HERE\n"));
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "extra" / "both.txt"), Bytes("elsewhere\n"));
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "extra" / "only.txt"), Bytes("ONLY there\n"));
}

TEST(PathHelpers, NormalizePath)
{
    orvascoEngine::SetBaseFolder("/game/data");
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a/../b", "/game/data/b"},
        {".\\gui\\t.xml", "/game/data/gui/t.xml"},
        {"gui/./a/../../t.xml", "/game/data/t.xml"},
        {"\\lead", "/game/data/lead"},
        {"folder\\", "/game/data/folder/"},
        {"/game/data/gui\\t.xml", "/game/data/gui/t.xml"},
        // The second byte of a double-byte character is never a separator.
        {"\x83\x5c.txt", "/game/data/\x83\x5c.txt"},
        // Names that leave the game's folder name nothing.
        {"..\\x.txt", ""},
        {"a/../../x.txt", ""},
        {"../../../up", ""},
        {"/abs\\olute", ""},
        {"/etc/passwd", ""},
        {"/game/database/x", ""},
        {"/tmp/../etc/passwd", ""},
    };
    for (const Case& c : cases) {
        orvascoEngine::test::CScopedLogCapture log;
        EXPECT_EQ(orvascoEngine::NormalizePath(c.in), c.out) << c.in;
        EXPECT_EQ(log.Texts().size(), *c.out ? 0u : 1u) << c.in;
    }
    {
        // The temporary folder is no exception.
        orvascoEngine::test::CScopedLogCapture log;
        const std::string temporary = platform::FileSystem().TempFolder();
        EXPECT_EQ(orvascoEngine::NormalizePath(temporary + "/ORVab12\\x"), "");
        EXPECT_EQ(log.Texts().size(), 1u);
    }
    orvascoEngine::SetBaseFolder("\"/opt/vdr/game.exe");
    EXPECT_EQ(orvascoEngine::GetBaseFolder(), "/opt/vdr/");
    orvascoEngine::ResetBaseFolder();
}

TEST(PathHelpers, TheStartHooksSetTheBaseFolderToTheCurrentFolder)
{
    orvascoEngine::SetBaseFolder("/nowhere");
    orvascoEngine::CStartupHooks::GetInstance()->RunStartHooks();
    EXPECT_EQ(orvascoEngine::GetBaseFolder(), std::filesystem::current_path().string() + "/");
}

TEST(PathHelpers, ParentNameExtensionAndCase)
{
    struct Case {
        const char* in;
        int result;
        const char* parent;
    };
    const Case cases[] = {
        {"/a/b/c.txt", 0, "/a/b/"}, {"/a/b/", 0, "/a/"}, {"/", 1, "/"},
        {"name", 0, "name/"},       {"", 1, ""},         {"x\\y\\", 0, "x\\"},
    };
    for (const Case& c : cases) {
        std::string path = c.in;
        EXPECT_EQ(orvascoEngine::GetParentFolder(&path), c.result) << c.in;
        EXPECT_EQ(path, c.parent) << c.in;
    }
    EXPECT_EQ(orvascoEngine::GetFileName("a\\b/c.tar.gz"), "c.tar.gz");
    EXPECT_EQ(orvascoEngine::GetFileName("a/"), "");
    EXPECT_EQ(orvascoEngine::GetFileExtension("a.d/c.tar.gz"), "gz");
    EXPECT_EQ(orvascoEngine::GetFileExtension("a.d/noext"), "");
    std::string text = "ABC.Z";
    orvascoEngine::ToLowerSjis(&text);
    EXPECT_EQ(text, "abc.z");
    std::string sjisTrail = "\x83" "A";
    orvascoEngine::ToLowerSjis(&sjisTrail);
    EXPECT_EQ(sjisTrail, "\x83" "A");
}

} // namespace
