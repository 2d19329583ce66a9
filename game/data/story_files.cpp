/*
 * Writes and checks the mark at the end of a continue file, decides whether such a file belongs to
 * a given map, and removes it afterwards. Storing and reading the mark must keep the same field
 * order, and the mark has to be the last thing stored, because the reader insists on ending
 * exactly at the end of the archive. A separate function reads a text file into a table keyed by
 * line number.
 */
#include "game/data/story_files.h"

#include "engine/core/error_log.h"
#include "engine/files/archive_finder.h"
#include "engine/files/data_file.h"
#include "engine/files/name_list.h"
#include "game/data/progress_store.h"
#include "platform/file_system.h"

namespace VDR {

namespace {

// "VDRM" read as a little-endian int: the start of the mark.
constexpr std::int32_t kContinueMarkTag = 0x4D524456;

} // namespace

std::string ContinueFilePath() { return "savedata\\data4.con"; }

void StoreContinueMark(orvascoEngine::ISaveArchive* ar, const CContinueMark& mark)
{
    // The archive takes pointers it may write through, so the const mark is copied into locals
    // first.
    std::int32_t tag = kContinueMarkTag, chapter = mark.chapter, battle = mark.battle;
    ar->SerializeInt(&tag);
    ar->SerializeInt(&chapter);
    ar->SerializeInt(&battle);
}

// Call this once the progress and the world have been read, so that the read index stands at the
// mark.
bool ReadContinueMark(orvascoEngine::ISaveArchive* ar, CContinueMark* mark)
{
    if (ar->IsStoring() || ar->Failed())
        return false;
    std::int32_t tag = 0;
    // Read into a local, so the caller's mark keeps its old value whenever the result is false.
    CContinueMark read;
    ar->SerializeInt(&tag);
    ar->SerializeInt(&read.chapter);
    ar->SerializeInt(&read.battle);
    const auto end = static_cast<std::int64_t>(ar->GetBuffer()->size());
    // Bytes left over behind the battle number refuse the file just as a wrong tag does.
    if (ar->Failed() || tag != kContinueMarkTag || ar->GetReadIndexValue() != end)
        return false;
    *mark = read;
    return true;
}

bool ContinueFileIsOf(const CContinueMark& mark, const CProgressSummary& saved, std::int32_t chapter,
                      std::int32_t battle, const CProgressSummary* live)
{
    if (mark.chapter != chapter || mark.battle != battle)
        return false;
    // With no live summary the matching map alone is enough.
    if (!live)
        return true;
    return saved.ints[CProgressSummary::kLead] == live->ints[CProgressSummary::kLead] &&
           saved.ints[0] == live->ints[0];
}

int RetireContinueFile(const std::string& path)
{
    // An absent file counts as success, so the call can be repeated.
    if (!orvascoEngine::CArchiveFinder::FileExists(path))
        return 0;
    orvascoEngine::CDataFile file;
    std::string folder = orvascoEngine::NormalizePath(path);
    orvascoEngine::GetParentFolder(&folder);
    // The removal itself is one step: the file is whole or gone.
    if (file.Delete(path) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("continue file: \"%s\" could not be removed after its map ended",
                                                 path.c_str());
        return 1;
    }
    // The sync keeps it gone after a power cut; without it the file is gone all the same.
    if (!platform::FileSystem().SyncFolder(folder))
        orvascoEngine::CErrorLog::Instance().Out(
            "continue file: \"%s\" was removed, but its folder could not be synced", path.c_str());
    return 0;
}

int LoadLineTable(std::map<int, std::string>* table, const std::string& path)
{
    orvascoEngine::CDataFile file;
    // The limit has to be set before Read to apply to this file.
    file.SetSizeLimit(orvascoEngine::kMaxTextFileBytes);
    int r = file.Read(path);
    if (r != 0)
        return r;
    std::string line;
    orvascoEngine::CListEncodingCheck encoding(path, "the mark is read as part of the first line");
    for (int n = 0; file.ReadLine(&line) == 0; ++n) {
        encoding.Line(n, line);
        (*table)[n] = line;
    }
    return 0;
}

} // namespace VDR
