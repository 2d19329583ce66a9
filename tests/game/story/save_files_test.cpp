// The numbered save files: which names are slots, what a scan lists, and that neither a failed
// write nor a damaged file ever loses a game.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/files/save_archive.h"
#include "platform/fake_file_system.h"
#include "game/data/progress_store.h"
#include "game/story/save_files.h"
#include "game/tables/global_tables.h"
#include "tests/engine/files/files_fixture.h"

namespace VDR {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The bytes a store is saved as.
Bytes Stored(CProgressStore& store)
{
    // The archive is local, so the buffer is copied out through the return value and the bytes
    // outlive it.
    orvascoEngine::CSaveArchive archive;
    store.Serialize(&archive);
    return *archive.GetBuffer();
}

// A summary whose first int (completed cycles) marks the file.
Bytes SaveBytes(int marker, int chapter = 3)
{
    CProgressStore store;
    store.Summary().ints[0] = marker;
    store.Summary().ints[CProgressSummary::kScenario] = chapter;
    return Stored(store);
}

// Gives each re-added help topic a flag id from 700 upwards and VICTORY the id 720. With the six
// topics that ALoadedGameGetsItsHelpTopicsBack expects, the topics take 700 to 705, clear of 720.
// Reaching 20 topics would not collide, but a 21st would.
void RegisterHelpTopicNames()
{
    int count = 0;
    const char* const* topics = ReAddedHelpTopics(&count);
    for (int i = 0; i < count; ++i)
        GlobalTables().flagIds.Add(topics[i], 700 + i);
    GlobalTables().flagIds.Add("VICTORY", 720);
}

// The tests hand the relative name "savedata" to the code and inspect root / "savedata"
// themselves, so they rely on TempBase making both mean the same folder.
class SaveFilesTest : public vdr_test::TempBase {
protected:
    void SetUp() override
    {
        TempBase::SetUp();
        RegisterHelpTopicNames();
    }
    fs::path Folder() { return root / "savedata"; }
    // The name may contain a sub-folder, and missing folders are made on the way: most tests put a
    // file without creating savedata first.
    void Put(const std::string& name, const Bytes& bytes) { vdr_test::WriteFileBytes(Folder() / name, bytes); }
    // Slots come out in the map's own order, which the expected lists take to be ascending
    // whatever order the files were written in.
    std::vector<int> ScannedSlots()
    {
        CSaveSummaries summaries;
        ScanSaveSlots("savedata", &summaries);
        std::vector<int> slots;
        for (const auto& [slot, summary] : summaries)
            slots.push_back(slot);
        return slots;
    }
    // A store with a roster, items and flags, so that a round trip shows every part.
    void Fill(CProgressStore& store)
    {
        store.Summary().ints[CProgressSummary::kLeadLevel] = 12;
        store.Summary().ints[CProgressSummary::kBp] = 4321;
        store.SetNextScenario(5);
        store.AddId(3);
        store.GetRoster(3, true)->level = 9;
        store.AddItem(2);
        // The same item goes in twice so that the saved bytes cover a repeated item as well as a
        // single one.
        store.AddItem(2);
        store.SetFlag("VICTORY", 4);
        store.SetFlag("SLG_ATK_COLLAB", 1);
    }
};

// Names are built with a backslash and a number padded to three digits, so 5 becomes 005. Going
// back, slots run from 0 to 99 and every other name gives -1.
TEST(SaveSlotNames, OnlyThreeDigitsAndSavNameASlot)
{
    std::string path;
    SaveSlotFileName("savedata", 5, &path);
    EXPECT_EQ(path, "savedata\\005.sav");
    SaveSlotFileName("savedata", 99, &path);
    EXPECT_EQ(path, "savedata\\099.sav");

    // The extension matches in either case. "0 5.sav", "00a.sav" and "0a0.sav" have the right
    // length, but a lenient number parser would stop at the odd character and take them for slot
    // 0, so each of the three characters has to be a digit.
    const std::pair<const char*, int> cases[] = {
        {"000.sav", 0}, {"005.sav", 5}, {"099.sav", 99}, {"042.SAV", 42}, {"100.sav", -1}, {"150.sav", -1},
        {"-01.sav", -1}, {"1005.sav", -1}, {"notes.sav", -1}, {"05.sav", -1}, {"005.savx", -1}, {"005.con", -1},
        {"", -1}, {"0 5.sav", -1}, {"00a.sav", -1}, {"0a0.sav", -1},
    };
    for (auto [name, slot] : cases)
        EXPECT_EQ(SaveSlotOfName(name), slot) << name;
}

TEST_F(SaveFilesTest, ScanListsEverySlotFileWhateverTheOrderAndSkipsStrayNames)
{
    // A number above 100 does not hide the files listed after it.
    Put("000.sav", SaveBytes(10));
    Put("005.sav", SaveBytes(15));
    Put("150.sav", SaveBytes(99));
    Put("020.sav", SaveBytes(30));
    // The strays hold whole, loadable saves, so nothing but the name can keep them out of the
    // list.
    for (const char* stray : {"100.sav", "-01.sav", "1005.sav", "notes.sav", "config.ini", "data4.con"})
        Put(stray, SaveBytes(77));
    fs::create_directories(Folder() / "007.sav");            // a folder with a slot's name
    Put("old/008.sav", SaveBytes(78));                        // a file in a sub-folder
    // The folder's archive holds a slot file that only the data-file reader would find.
    vdr_test::WriteFileBytes(root / "savedata.dat", vdr_test::BuildArchive(0, {{"009.sav", SaveBytes(79)}}));
    EXPECT_EQ(ScannedSlots(), (std::vector<int>{0, 5, 20}));

    CSaveSummaries summaries;
    ScanSaveSlots("savedata", &summaries);
    // Each file carries its own marker, so a summary filed under the wrong slot would show here.
    EXPECT_EQ(summaries.at(5)->ints[0], 15);
    EXPECT_EQ(summaries.at(20)->ints[0], 30);
    CProgressStore store;
    // Loading has to agree with the scan: slot 9 exists only inside savedata.dat, so the load
    // finds no file and returns 0.
    EXPECT_EQ(LoadFromSlot(store, 9, "savedata"), 0);
}

TEST_F(SaveFilesTest, ScanOfAMissingFolderIsEmptyAndEmptiesTheMap)
{
    CSaveSummaries summaries;
    // A leftover entry from an earlier scan. It must go even though there is no folder to read, or
    // the list would offer a game that is not there.
    summaries.emplace(4, std::make_unique<CProgressSummary>());
    ScanSaveSlots("savedata", &summaries);
    EXPECT_TRUE(summaries.empty());
}

TEST_F(SaveFilesTest, AFileThatDoesNotLoadWholeIsListedAsDamagedNeverAsAGameAndIsLeftAsItIs)
{
    Bytes whole = SaveBytes(6, 11);
    // A random file of 500 bytes (fixed seed), and a whole save with bytes after it.
    Bytes noise(500);
    std::uint32_t x = 2463534242u;
    for (std::uint8_t& b : noise) {
        // A xorshift generator gives the same bytes on every run. Its seed must not be zero, since
        // zero would only ever produce zero.
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    Bytes trailing = whole;
    trailing.push_back(0);
    std::vector<std::pair<std::string, Bytes>> damagedFiles = {{"random 500 bytes", noise}, {"trailing byte", trailing}};
    // One file for each possible length short of the whole, starting with an empty file at cut 0;
    // the full length is left out because that save is valid.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
        damagedFiles.push_back({"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + cut)});
    for (const auto& [what, bytes] : damagedFiles) {
        Put("003.sav", bytes);
        // A whole save right behind the damaged one shows that the scan carries on past the
        // damage.
        Put("004.sav", whole);
        CSaveSummaries summaries;
        CDamagedSlots damaged;
        ScanSaveSlots("savedata", &summaries, &damaged);
        EXPECT_EQ(summaries.count(3), 0u) << what;
        EXPECT_EQ(damaged, CDamagedSlots{3}) << what;
        // This stops the test rather than just failing, because at(4) below would throw without
        // the entry.
        ASSERT_EQ(summaries.count(4), 1u) << what;
        EXPECT_EQ(summaries.at(4)->ints[0], 6) << what;
        CProgressStore store;
        // The store is filled first so that a load which fails halfway, after replacing some part,
        // changes the bytes compared below.
        Fill(store);
        const Bytes before = Stored(store);
        EXPECT_EQ(LoadFromSlot(store, 3, "savedata"), 0) << what;
        EXPECT_EQ(Stored(store), before) << what;
        EXPECT_EQ(vdr_test::ReadFileBytes(Folder() / "003.sav"), bytes) << what;
        // One file per cut would repeat the same failure many times over, so the first one ends
        // the loop.
        if (HasFailure())
            break;
    }
}

// A file far larger than any save is shown as a damaged slot, as a save that does not load
// is, and never loaded.
TEST_F(SaveFilesTest, AFileAboveTheSizeLimitIsListedAsDamagedAndNotLoaded)
{
    Bytes big = SaveBytes(1);
    // The file begins with a valid save and is zero-padded to exactly one byte above the limit.
    big.resize(static_cast<std::size_t>(kMaxSaveFileBytes) + 1, 0);
    Put("004.sav", big);
    CSaveSummaries summaries;
    CDamagedSlots damaged;
    ScanSaveSlots("savedata", &summaries, &damaged);
    EXPECT_TRUE(summaries.empty());
    EXPECT_EQ(damaged, CDamagedSlots{4});
    CProgressStore store;
    Fill(store);
    const Bytes before = Stored(store);
    EXPECT_EQ(LoadFromSlot(store, 4, "savedata"), 0);
    EXPECT_EQ(Stored(store), before);
}

// A slot's summary is read from a file up to the size limit, however much follows the record;
// one byte more and it is not read at all.
TEST_F(SaveFilesTest, TheSummaryIsReadUpToTheSizeLimitAndNotBeyond)
{
    // At the limit the call returns 0 and the marker 5 from the file replaces the preset -7; one
    // byte above, it returns 1 and -7 stays. Padding is accepted here, whereas a scan lists a save
    // with even one trailing byte as damaged.
    const struct {
        std::int64_t size;
        int result;
        std::int32_t marker;
    } rows[] = {{kMaxSaveFileBytes, 0, 5}, {kMaxSaveFileBytes + 1, 1, -7}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.size);
        Bytes padded = SaveBytes(5);
        padded.resize(static_cast<std::size_t>(r.size), 0);
        Put("006.sav", padded);
        CProgressSummary summary;
        summary.ints[0] = -7;
        EXPECT_EQ(ReadSaveSummary((Folder() / "006.sav").string(), &summary), r.result);
        EXPECT_EQ(summary.ints[0], r.marker);
    }
}

TEST_F(SaveFilesTest, SaveAndLoadRoundTripByteForByte)
{
    CProgressStore store;
    Fill(store);
    // Taken before ReAddHelpFlags changes the store, since the file must hold the store as it was
    // when saved.
    const Bytes saved = Stored(store);
    // The folder is made when missing.
    ASSERT_FALSE(fs::exists(Folder()));
    ASSERT_EQ(SaveToSlot(store, 7, "savedata"), 0);
    EXPECT_EQ(vdr_test::ReadFileBytes(Folder() / "007.sav"), saved);

    // The loaded game is the saved one with its help topics back.
    ReAddHelpFlags(store);
    const Bytes expected = Stored(store);
    CProgressStore loaded;
    // The result codes run opposite ways: SaveToSlot returns 0 on success, LoadFromSlot returns 1
    // on success and 0 on failure.
    ASSERT_EQ(LoadFromSlot(loaded, 7, "savedata"), 1);
    EXPECT_EQ(Stored(loaded), expected);
    EXPECT_EQ(loaded.GetRoster(3, false)->level, 9);
    EXPECT_EQ(LoadFromSlot(loaded, 8, "savedata"), 0); // a slot without a file
    EXPECT_EQ(Stored(loaded), expected);
    EXPECT_EQ(SaveToSlot(store, 100, "savedata"), kSaveBadSlot);
    EXPECT_EQ(LoadFromSlot(loaded, -1, "savedata"), 0);
}

// Breaks each of four steps in turn, once over an existing save and once in an empty folder, which
// makes eight rounds. In each the save must report an error and the folder must look as it did
// before.
TEST_F(SaveFilesTest, AFailedWriteKeepsTheOldFileAndLeavesNoFile)
{
    struct Fault {
        const char* what;
        bool platform::FakeFileSystem::*flag;
    };
    const Fault faults[] = {{"create", &platform::FakeFileSystem::failCreateTemporary},
                            {"write", &platform::FakeFileSystem::failWrite},
                            {"close", &platform::FakeFileSystem::failClose},
                            {"rename", &platform::FakeFileSystem::failRename}};
    const Bytes old = SaveBytes(41);
    for (const Fault& fault : faults) {
        for (bool used : {true, false}) {
            fs::remove_all(Folder());
            if (used)
                Put("002.sav", old);
            else
                fs::create_directories(Folder());
            CProgressStore store;
            Fill(store);
            platform::FakeFileSystem faulty(platform::FileSystem());
            platform::IFileSystem* previous = platform::SetFileSystem(&faulty);
            faulty.*fault.flag = true;
            int result = SaveToSlot(store, 2, "savedata");
            // The real file system goes back before the checks read the folder, and before faulty
            // leaves scope, which would leave a dangling pointer installed.
            platform::SetFileSystem(previous);
            EXPECT_NE(result, 0) << fault.what;
            if (used) {
                EXPECT_EQ(vdr_test::ReadFileBytes(Folder() / "002.sav"), old) << fault.what;
            }
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(Folder()))
                names.push_back(e.path().filename().string());
            // Comparing the whole listing also catches a temporary file left behind, which a check
            // of 002.sav alone would miss.
            EXPECT_EQ(names, used ? std::vector<std::string>{"002.sav"} : std::vector<std::string>{}) << fault.what;
        }
    }
}

TEST_F(SaveFilesTest, ASaveCutAnywhereIsRefusedAndChangesNothing)
{
    CProgressStore original;
    Fill(original);
    const Bytes whole = Stored(original);
    CProgressStore live;
    // The live store differs from the saved one, 99 BP against 4321, so a value leaking in from a
    // cut file is noticed.
    live.Summary().ints[CProgressSummary::kBp] = 99;
    live.SetFlag("SLG_CHARA_METOR", 5);
    const Bytes before = Stored(live);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        Put("001.sav", Bytes(whole.begin(), whole.begin() + cut));
        EXPECT_EQ(LoadFromSlot(live, 1, "savedata"), 0) << cut;
        // The same store serves every cut, so once it has changed all later comparisons would be
        // meaningless and the test stops.
        ASSERT_EQ(Stored(live), before) << cut;
    }
    Put("001.sav", whole);
    // After all the refusals the same store still accepts the whole file.
    EXPECT_EQ(LoadFromSlot(live, 1, "savedata"), 1);
}

TEST_F(SaveFilesTest, ALoadedGameGetsItsHelpTopicsBack)
{
    const std::pair<const char*, int> flags[] = {{"SLG_CHARA_SELECT2", 1}, {"SLG_CHARA_METOR", 0},
                                                 {"SLG_ATK_COLLAB", -1}, {"SLG_ATK_FIELD_CENTER", 7}};
    CProgressStore saved;
    for (auto [name, value] : flags)
        saved.SetFlag(name, value);
    ASSERT_EQ(SaveToSlot(saved, 0, "savedata"), 0);
    CProgressStore store;
    ASSERT_EQ(LoadFromSlot(store, 0, "savedata"), 1);
    int count = 0;
    const char* const* topics = ReAddedHelpTopics(&count);
    ASSERT_EQ(count, 6);
    for (int i = 0; i < count; ++i) {
        // SLG_CHARA_SELECT2 was saved as 1 and keeps it. Every other topic must read 0 after the
        // load, whatever value, if any, was saved for it.
        int expected = std::string(topics[i]) == "SLG_CHARA_SELECT2" ? 1 : 0;
        EXPECT_TRUE(store.TestFlag(topics[i], expected)) << topics[i];
    }
}

TEST(SaveSummaryValues, TheCycleNumberStopsAt99)
{
    // The number shown is the completed cycles plus one, capped at 99: 97 gives 98, 98 gives 99.
    // For 2147483647 the cap has to apply before the addition, which would overflow. There is no
    // lower bound, so -5 gives -4.
    const std::pair<std::int32_t, int> cases[] = {{0, 1}, {1, 2}, {97, 98}, {98, 99}, {2147483647, 99}, {-5, -4}};
    for (auto [cycles, shown] : cases) {
        CProgressSummary s;
        s.ints[0] = cycles;
        EXPECT_EQ(SummaryCycleNumber(s), shown) << cycles;
    }
}

} // namespace
} // namespace VDR
