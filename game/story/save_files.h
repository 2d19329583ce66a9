// The numbered save files: 100 slots in the save folder, each the whole progress store as the
// save archive writes it. Every function works on the file system in use (platform/), so a
// test can make any step of a write fail.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/files/write_queue.h"
#include "game/data/progress_store.h"

namespace VDR {

class CScenarioTable;

// The folder of the save files (relative to the working folder) and how many slots it holds.
inline constexpr const char* kSaveFileFolder = "savedata";
inline constexpr int kSaveSlotCount = 100;
// A save is a few kilobytes; anything above this is not one and is never read.
inline constexpr std::int64_t kMaxSaveFileBytes = 16 * 1024 * 1024;

// Results of SaveToSlot besides 0: the write's own codes (1 cannot create or replace the file,
// 2 a write failed, 3 closing or syncing failed), and these.
enum SaveFailure : int { kSaveNoFolder = 4, kSaveBadSlot = 5 };

// The summaries of the used slots, by slot number.
using CSaveSummaries = std::map<int, std::unique_ptr<CProgressSummary>>;
// The slots whose files are there but do not load whole.
using CDamagedSlots = std::set<int>;

// folder, a backslash and the slot written with three digits and ".sav" ("savedata\005.sav").
void SaveSlotFileName(const std::string& folder, int slot, std::string* out);

// The slot a file name stands for: exactly three digits and ".sav" (any letter case); -1 for
// any other name.
int SaveSlotOfName(const std::string& name);

// Reads the first record of a save file into summary. Whatever the file could not give keeps
// the value of a new summary. 0 when it was read whole; 1 when the file is missing or too
// large (summary untouched); 2 when it was cut or unreadable (summary holds what was read).
int ReadSaveSummary(const std::string& path, CProgressSummary* summary);

// Reads a save file whole, as a load would: 0 when the whole progress store is there and
// nothing follows it (summary gets its summary); 1 when the file is missing; 2 when it is
// damaged (cut, not a save at all, or larger than any save, which is not read). summary
// changes only on 0.
int ReadSaveFile(const std::string& path, CProgressSummary* summary);

// Empties summaries (and damaged) and fills them from the files of folder itself (no
// sub-folders, no archive entries): a file that loads whole gives its slot's summary, one that
// does not puts the slot into damaged (logged) and gives no summary. Names that are not a
// slot's are skipped and logged; the scan goes on.
void ScanSaveSlots(const std::string& folder, CSaveSummaries* summaries, CDamagedSlots* damaged = nullptr);

// Writes store into the file of slot, making folder when missing. The old file is replaced only
// by a complete new one. 0, or the failure (logged with the path and the reason).
int SaveToSlot(CProgressStore& store, int slot, const std::string& folder);

// SaveToSlot without waiting for the disk: the store is written into a buffer at once and the
// buffer handed to the file write queue (write), which writes it after whatever it already
// holds. 0 when queued; a failure found before that (no such slot, no folder) is logged and
// returned. Once the write is done its answer is SaveToSlot's (LogSaveFailure logs it).
int QueueSaveToSlot(CProgressStore& store, int slot, const std::string& folder, orvascoEngine::QueuedWrite* write);

// Logs why the game was not saved to path (nothing for 0).
void LogSaveFailure(const std::string& path, int code);

// Loads the file of slot into store through the store's whole-file load, then gives the loaded
// game its help topics back (ReAddHelpFlags). 1 when the file was read whole (the whole store
// and nothing after it); 0 when it is missing, too large, or damaged (logged): store is then
// unchanged.
int LoadFromSlot(CProgressStore& store, int slot, const std::string& folder);

// The six one-time help topics that a loaded game may see again, in order.
const char* const* ReAddedHelpTopics(int* count);
// Each of those flags that does not hold 1 becomes 0 (absent, -1 or any other value).
void ReAddHelpFlags(CProgressStore& store);

// Whether the chapter id is one of the three clear chapters ("CLEAR_NORMAL", "CLEAR_GOOD",
// "CLEAR_TRUE"); a name the table lacks matches nothing.
bool IsClearChapter(const CScenarioTable& scenarios, std::int32_t chapterId);

// The cycle number a summary shows: completed cycles + 1, at most 99.
int SummaryCycleNumber(const CProgressSummary& summary);

// The lead's full name by the summary's lead value (not 0: the heroine), CP932.
const std::string& LeadFullName(std::int32_t lead);

} // namespace VDR
