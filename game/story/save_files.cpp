/*
 * Maps slot numbers to file names and moves whole progress stores between memory and those files.
 * Saving serializes the store into a buffer and hands it to the write queue; SaveToSlot is the
 * same path plus a wait for the result. Reading first finishes the queued writes, then checks the
 * size, and only then loads the bytes. Whole-file readers share LoadsWhole, which proves a file on
 * a scratch store before the caller's store is touched. The last functions answer small questions
 * about a loaded game, such as its cycle number.
 */
#include "game/story/save_files.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/files/data_file.h"
#include "engine/files/save_archive.h"
#include "engine/files/write_queue.h"
#include "game/data/scenario_table.h"
#include "platform/file_system.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::CSaveArchive;

namespace {

// The size of the file at path (on disk only); -1 when there is none.
std::int64_t DiskFileSize(const std::string& path)
{
    // A save may still be waiting in the queue; without finishing it first, a read right after a
    // save could find the old file or none.
    orvascoEngine::FinishQueuedWrites();
    std::unique_ptr<platform::IFile> file = orvascoEngine::OpenFileForReading(orvascoEngine::NormalizePath(path));
    if (!file)
        return -1;
    std::int64_t size = file->Size();
    file->Close();
    return size;
}

const char* WriteFailureText(int code)
{
    switch (code) {
    case 1: return "the file cannot be created or replaced";
    case 2: return "writing failed (disk full?)";
    case 3: return "the file could not be completed on the disk";
    case kSaveNoFolder: return "the folder cannot be made";
    case kSaveBadSlot: return "no such slot";
    default: return "unknown failure";
    }
}

bool IsSlot(int slot) { return slot >= 0 && slot < kSaveSlotCount; }

// Loads the store from the archive's read index: true when it was read whole and nothing
// follows it (store unchanged otherwise).
bool LoadsWhole(CProgressStore& store, CSaveArchive& archive)
{
    // The trial load goes into a scratch store because a load that fails halfway may already have
    // changed its target. The read index must then stand exactly at the buffer's end, so trailing
    // bytes fail the check too. Only after that are the same bytes loaded into the real store.
    // Callers switch the archive to reading beforehand.
    CProgressStore scratch;
    if (scratch.Load(&archive) != 0 ||
        archive.GetReadIndexValue() != static_cast<std::int32_t>(archive.GetBuffer()->size()))
        return false;
    archive.SetStoring(false);
    return store.Load(&archive) == 0;
}

} // namespace

void SaveSlotFileName(const std::string& folder, int slot, std::string* out)
{
    // Sixteen bytes hold the name for any int: the longest, "-2147483648.sav", is 15 characters
    // and the terminator. That matters because callers build the path before or without checking
    // the slot.
    char name[16];
    std::snprintf(name, sizeof name, "%03d.sav", slot);
    *out = folder + "\\" + name;
}

int SaveSlotOfName(const std::string& name)
{
    // The exact length makes the fixed indices below valid and rejects names such as "5.sav" or
    // "0005.sav".
    if (name.size() != 7)
        return -1;
    for (int i = 0; i < 3; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
    }
    std::string ext = name.substr(3);
    // Lower-cases only A to Z by hand, so the result does not depend on the locale.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    if (ext != ".sav")
        return -1;
    int slot = (name[0] - '0') * 100 + (name[1] - '0') * 10 + (name[2] - '0');
    // Three digits reach 999, so a well-formed name like "100.sav" can still lie outside the
    // slots.
    return IsSlot(slot) ? slot : -1;
}

int ReadSaveSummary(const std::string& path, CProgressSummary* summary)
{
    std::int64_t size = DiskFileSize(path);
    if (size < 0 || size > kMaxSaveFileBytes)
        return 1;
    CSaveArchive archive;
    if (archive.Load(path, kMaxSaveFileBytes) != 0) {
        CErrorLog::Instance().Out("save files: \"%s\" cannot be read", path.c_str());
        *summary = CProgressSummary();
        return 2;
    }
    archive.SetStoring(false);
    CProgressSummary read;
    read.Serialize(&archive);
    if (!archive.Failed()) {
        *summary = read;
        return 0;
    }
    // A cut record: the values whose bytes are all there, the rest as in a new summary.
    CProgressSummary result;
    // Counts the complete four-byte values. The ints start at the second value, so ints[i] needs i
    // + 1 < whole: a file of 14 bytes has 3 complete values, which keeps ints[0] and ints[1] and
    // leaves the others at their defaults.
    std::size_t whole = archive.GetBuffer()->size() / 4;
    for (int i = 0; i < CProgressSummary::kInts; ++i) {
        if (static_cast<std::size_t>(i) + 1 < whole)
            result.ints[i] = read.ints[i];
    }
    *summary = result;
    CErrorLog::Instance().Out("save files: \"%s\" is cut short (%u bytes)", path.c_str(),
                              static_cast<unsigned>(archive.GetBuffer()->size()));
    return 2;
}

int ReadSaveFile(const std::string& path, CProgressSummary* summary)
{
    std::int64_t size = DiskFileSize(path);
    if (size < 0)
        return 1;
    // A file far larger than any save is there but is not one: damaged, and never read.
    if (size > kMaxSaveFileBytes) {
        // Too large counts as damaged here, while ReadSaveSummary answers 1 for it; the scan
        // relies on this to list the slot instead of skipping it.
        CErrorLog::Instance().Out("save files: \"%s\" is %lld bytes, more than a save can hold", path.c_str(),
                                  static_cast<long long>(size));
        return 2;
    }
    CSaveArchive archive;
    if (archive.Load(path, kMaxSaveFileBytes) != 0)
        return 2;
    archive.SetStoring(false);
    // Loading into a local store keeps the caller's summary untouched until the whole file has
    // proved good.
    CProgressStore store;
    if (!LoadsWhole(store, archive))
        return 2;
    *summary = store.Summary();
    return 0;
}

void ScanSaveSlots(const std::string& folder, CSaveSummaries* summaries, CDamagedSlots* damaged)
{
    summaries->clear();
    if (damaged)
        damaged->clear();
    std::vector<platform::FolderEntry> entries;
    // Finished before the listing, so that a slot whose first save is still queued appears in it.
    orvascoEngine::FinishQueuedWrites();
    if (!platform::FileSystem().ListFolder(orvascoEngine::NormalizePath(folder), &entries))
        return;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.isFolder)
            continue;
        int slot = SaveSlotOfName(entry.name);
        if (slot < 0) {
            // Decides only whether to log: the last four characters are tried behind a valid
            // number. "notes.SAV" becomes "000.SAV", parses as slot 0 and is logged; "readme.txt"
            // is passed over silently.
            if (entry.name.size() >= 4 && SaveSlotOfName("000" + entry.name.substr(entry.name.size() - 4)) == 0)
                CErrorLog::Instance().Out("save files: \"%s\" names no slot; skipped", entry.name.c_str());
            continue;
        }
        // Where letter case matters in file names, "005.sav" and "005.SAV" can both exist and mean
        // slot 5; the first one recorded keeps the slot.
        if (summaries->count(slot) || (damaged && damaged->count(slot)))
            continue;
        auto summary = std::make_unique<CProgressSummary>();
        const int read = ReadSaveFile(folder + "\\" + entry.name, summary.get());
        if (read == 1) {
            CErrorLog::Instance().Out("save files: \"%s\" is missing or no regular file; skipped", entry.name.c_str());
            continue;
        }
        if (read == 2) {
            // Listed as damaged, never as a game: what a cut file's first bytes say is not one.
            CErrorLog::Instance().Out("save files: \"%s\" does not load whole; listed as damaged", entry.name.c_str());
            if (damaged)
                damaged->insert(slot);
            continue;
        }
        summaries->emplace(slot, std::move(summary));
    }
}

int QueueSaveToSlot(CProgressStore& store, int slot, const std::string& folder, orvascoEngine::QueuedWrite* write)
{
    std::string path;
    SaveSlotFileName(folder, slot, &path);
    int result = 0;
    // The slot is checked before the folder is made, so a bad slot number leaves nothing on the
    // disk.
    if (!IsSlot(slot)) {
        result = kSaveBadSlot;
    } else if (!platform::FileSystem().MakeFolder(orvascoEngine::NormalizePath(folder))) {
        result = kSaveNoFolder;
    } else {
        CSaveArchive archive;
        // The buffer is a snapshot: changes to the store after this call do not reach the file.
        // write is set only on this path.
        store.Serialize(&archive);
        *write = orvascoEngine::QueueFileWrite(path, std::move(*archive.GetBuffer()));
        return 0;
    }
    LogSaveFailure(path, result);
    return result;
}

void LogSaveFailure(const std::string& path, int code)
{
    if (code != 0)
        CErrorLog::Instance().Out("save files: the game was not saved to \"%s\": %s (%d)", path.c_str(),
                                  WriteFailureText(code), code);
}

int SaveToSlot(CProgressStore& store, int slot, const std::string& folder)
{
    orvascoEngine::QueuedWrite write;
    int result = QueueSaveToSlot(store, slot, folder, &write);
    // The failure is already logged and write was never set, so waiting on it here would be
    // invalid.
    if (result != 0)
        return result;
    result = write->Wait();
    LogSaveFailure(write->Name(), result);
    return result;
}

int LoadFromSlot(CProgressStore& store, int slot, const std::string& folder)
{
    std::string path;
    SaveSlotFileName(folder, slot, &path);
    // A number outside the slots never reaches the disk; it takes the size of a missing file and
    // is reported as one.
    std::int64_t size = IsSlot(slot) ? DiskFileSize(path) : -1;
    if (size < 0 || size > kMaxSaveFileBytes) {
        CErrorLog::Instance().Out("save files: \"%s\" is %s; nothing loaded", path.c_str(),
                                  size < 0 ? "missing" : "too large");
        return 0;
    }
    CSaveArchive archive;
    int read = archive.Load(path, kMaxSaveFileBytes);
    archive.SetStoring(false);
    // The logged code is the archive's own, so it can be 0 when the bytes were read but did not
    // form a whole store. Unlike the save functions, this one returns 0 for failure and 1 for
    // success.
    if (read != 0 || !LoadsWhole(store, archive)) {
        CErrorLog::Instance().Out("save files: \"%s\" cannot be loaded whole (%d); nothing loaded", path.c_str(), read);
        return 0;
    }
    ReAddHelpFlags(store);
    return 1;
}

const char* const* ReAddedHelpTopics(int* count)
{
    static const char* const kTopics[] = {"SLG_CHARA_SELECT2",    "SLG_CHARA_METOR",    "SLG_ATK_COLLAB",
                                          "SLG_ATK_FIELD_CENTER", "SLG_ATK_FIELD_LINE", "SLG_ATK_FIELD_THROW"};
    *count = static_cast<int>(std::size(kTopics));
    return kTopics;
}

void ReAddHelpFlags(CProgressStore& store)
{
    int count = 0;
    const char* const* topics = ReAddedHelpTopics(&count);
    for (int i = 0; i < count; ++i) {
        // A flag holding 1 is left alone; writing 0 to it as well would lose that value.
        if (!store.TestFlag(topics[i], 1))
            store.SetFlag(topics[i], 0);
    }
}

bool IsClearChapter(const CScenarioTable& scenarios, std::int32_t chapterId)
{
    for (const char* name : {"CLEAR_NORMAL", "CLEAR_GOOD", "CLEAR_TRUE"}) {
        std::int32_t id = scenarios.FindId(name);
        // The sign test keeps a negative chapter id from matching a name that was not found.
        if (id >= 0 && id == chapterId)
            return true;
    }
    return false;
}

int SummaryCycleNumber(const CProgressSummary& summary)
{
    // Adding in 64 bits keeps the largest stored count from overflowing before the cap: 0 shows 1,
    // 98 shows 99, and 150 shows 99 too.
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{summary.ints[0]} + 1, 99));
}

const std::string& LeadFullName(std::int32_t lead)
{
    // Converted once on first use and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::string hero = orvascoEngine::Utf8ToSjis("ドヴァン・アシュベル");
    static const std::string heroine = orvascoEngine::Utf8ToSjis("ミレス・カンテラ");
    return lead != 0 ? heroine : hero;
}

} // namespace VDR
