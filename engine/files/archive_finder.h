// Lists the files of a folder whose names match a wildcard pattern, optionally descending into
// sub-folders and listing the entries of the folder archives (".dat") it meets as if they were
// files of a sub-folder named after the archive. Paths are reported with '/' separators.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace orvascoEngine {

class CArchiveReader;

class CArchiveFinder {
public:
    CArchiveFinder() = default;
    CArchiveFinder(const CArchiveFinder&) = delete;
    CArchiveFinder& operator=(const CArchiveFinder&) = delete;
    virtual ~CArchiveFinder();

    // The folder to list; one trailing separator is dropped.
    void SetFolder(const std::string& folder);
    const std::string& GetFolder() const { return m_folder; }
    // Ends any listing in progress and sets the pattern ("*.*" when new).
    void SetPattern(const std::string& pattern);
    void SetDescend(bool on) { m_descend = on; }
    void SetListArchives(bool on) { m_listArchives = on; }
    void SetReportFolders(bool on) { m_reportFolders = on; }

    // 0 with the next match's path in out; 1 when the listing is over (all closed then).
    int FindNext(std::string* out);
    // Ends the listing in progress.
    void Close();

    // True when name (a name from the data, or a path NormalizePath gave) is a file in the
    // game's folder that can be read; a name outside it is refused with a log line. Writes and
    // jobs the write queue holds are done first.
    static bool FileExists(const std::string& name);

private:
    bool NextArchiveEntry(std::string* out);
    void OpenArchive(const std::string& path, const std::string& name);

    std::string m_pattern = "*.*";
    std::string m_folder;
    bool m_listing = false;
    std::vector<platform::FolderEntry> m_entries;
    std::size_t m_next = 0;
    bool m_descend = true;
    bool m_listArchives = true;
    std::unique_ptr<CArchiveFinder> m_sub;
    bool m_reportFolders = false;
    std::unique_ptr<CArchiveReader> m_archive;
    std::string m_prefix;
};

// Compares two names letter by letter ignoring case; '*' in either matches any run of
// characters, '?' in either exactly one.
bool WildcardMatch(const std::string& a, const std::string& b);

} // namespace orvascoEngine
