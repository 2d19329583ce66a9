// Small helpers of the story files: where the continue file lives, the mark that ties it to the
// map it was saved on, and the reader of tables indexed by line number (item names, dictionary
// texts).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/archivable.h"

namespace VDR {

struct CProgressSummary;

// "savedata\data4.con": the continue file that a map writes when the player interrupts it.
std::string ContinueFilePath();
// The largest continue file read: the progress of a save (a few kilobytes, at most 16 MB as
// any save) and the world of one map (its variables, unit and weapon records), which is no
// larger; a larger file is not one and is treated as damaged without being read.
inline constexpr std::uint32_t kMaxContinueFileBytes = 32u * 1024 * 1024;

// What the continue file holds behind the progress and the world: the chapter (scenario id)
// and the battle number of the map it was saved on. A file without it is never resumed.
struct CContinueMark {
    std::int32_t chapter = -1;
    std::int32_t battle = -1;
    bool operator==(const CContinueMark&) const = default;
};

// Appends the mark (a tag, the chapter, the battle) to a storing archive.
void StoreContinueMark(orvascoEngine::ISaveArchive* ar, const CContinueMark& mark);
// Reads the mark at the read index of a loading archive: true only when it is there whole and
// is the last thing in the archive.
bool ReadContinueMark(orvascoEngine::ISaveArchive* ar, CContinueMark* mark);

// Whether a continue file saved as (mark, saved: its progress summary) stands for the map
// (chapter, battle) of the play whose summary is live: the same map, the same lead and the same
// cycle. Without a live summary only the map is compared.
bool ContinueFileIsOf(const CContinueMark& mark, const CProgressSummary& saved, std::int32_t chapter,
                      std::int32_t battle, const CProgressSummary* live);

// Removes the continue file at path once its map has ended, and syncs its folder so that the
// removal outlasts a power cut. 0 when the file is gone (also when there was none; a folder
// that cannot be synced is logged), or 1 when it stays (logged).
int RetireContinueFile(const std::string& path);

// Fills table with the lines of the text file at path: line n (from 0, empty lines counted) is
// stored under key n, replacing what the table held there; other keys stay. Lines end in LF or
// CR LF; a last line without its end counts, a file ending with a line end has no empty line
// after it. Returns 0, or the data file's read result when the file cannot be read (the table
// is then unchanged).
int LoadLineTable(std::map<int, std::string>* table, const std::string& path);

} // namespace VDR
