/*
 * Walks a folder one match per call, optionally going down into subfolders and into .dat archives
 * as if they were folders. SetFolder and SetPattern come first, then FindNext is called until it
 * stops returning 0. Each call resumes from member state: an unfinished child finder is drained
 * first, then an open archive, then the next entry of the folder listing. Results are paths under
 * the given folder, joined with forward slashes.
 */
#include "engine/files/archive_finder.h"

#include <cctype>

#include "engine/core/text_util.h"
#include "engine/files/data_file.h"
#include "engine/files/write_queue.h"

namespace orvascoEngine {
namespace {

// The second byte of a Shift-JIS character can be 0x5C, the same value as a backslash, so the byte
// after a lead byte is skipped. Changing it would corrupt the name.
std::string FoldToSlash(const std::string& path)
{
    std::string out = path;
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsSjisLeadByte(static_cast<unsigned char>(out[i])))
            ++i;
        else if (out[i] == '\\')
            out[i] = '/';
    }
    return out;
}

} // namespace

// Stars and question marks are wild in both arguments, and letter case is ignored. Matching goes
// byte by byte, so a two-byte character needs two question marks.
bool WildcardMatch(const std::string& a, const std::string& b)
{
    // The recursive definition, evaluated over (i, j) once each so that names full of stars
    // cannot make it exponential.
    const size_t la = a.size();
    const size_t lb = b.size();
    std::vector<std::uint8_t> match((la + 1) * (lb + 1), 0);
    auto at = [&](size_t i, size_t j) -> std::uint8_t& { return match[i * (lb + 1) + j]; };
    // Cell (i, j) says whether the rest of a from i matches the rest of b from j. It depends on
    // cells with a higher i or j, so both loops run downwards.
    for (size_t i = la + 1; i-- > 0;) {
        for (size_t j = lb + 1; j-- > 0;) {
            bool m;
            if (i == la && j == lb)
                m = true;
            else if (i < la && a[i] == '*')
                m = at(i + 1, j) || (j < lb && at(i, j + 1));
            else if (j < lb && b[j] == '*')
                m = at(i, j + 1) || (i < la && at(i + 1, j));
            else if (i == la || j == lb)
                m = false;
            else
                m = (a[i] == '?' || b[j] == '?' ||
                     std::toupper(static_cast<unsigned char>(a[i])) == std::toupper(static_cast<unsigned char>(b[j]))) &&
                    at(i + 1, j + 1);
            at(i, j) = m ? 1 : 0;
        }
    }
    return at(0, 0) != 0;
}

CArchiveFinder::~CArchiveFinder() { Close(); }

void CArchiveFinder::SetFolder(const std::string& folder)
{
    m_folder = FoldToSlash(folder);
    if (!m_folder.empty() && m_folder.back() == '/')
        m_folder.pop_back();
}

void CArchiveFinder::SetPattern(const std::string& pattern)
{
    Close();
    m_pattern = pattern;
}

// Folder and pattern are kept, so the next FindNext starts again from the first entry.
void CArchiveFinder::Close()
{
    m_listing = false;
    m_entries.clear();
    m_next = 0;
    m_sub.reset();
    m_archive.reset();
}

bool CArchiveFinder::FileExists(const std::string& name)
{
    // A name from the data is looked up in the game's folder like any other: not from the
    // current folder, and not outside the game's folder.
    const std::string path = NormalizePath(name);
    // A file being saved or removed by the write queue is seen as it will be.
    FinishQueuedWritesTo(path);
    return !path.empty() && OpenFileForReading(path) != nullptr;
}

// On failure m_archive stays null, which FindNext takes as a sign to treat the file as an ordinary
// one. For "maps.dat" in folder "data" the prefix becomes "data/maps/".
void CArchiveFinder::OpenArchive(const std::string& path, const std::string& name)
{
    auto reader = std::make_unique<CArchiveReader>();
    if (!reader->Open(path))
        return;
    std::string stem = name;
    size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos)
        stem.resize(dot);
    m_prefix = m_folder + "/" + stem + "/";
    m_archive = std::move(reader);
}

bool CArchiveFinder::NextArchiveEntry(std::string* out)
{
    ArchiveEntry entry;
    while (m_archive && m_archive->NextEntry(&entry)) {
        // An unterminated name is refused.
        if (entry.name.empty() || !WildcardMatch(entry.name, m_pattern))
            continue;
        std::string path = m_prefix + FoldToSlash(entry.name);
        // A real file of that path is listed by the folder listing instead.
        if (FileExists(NormalizePath(path)))
            continue;
        *out = path;
        return true;
    }
    m_archive.reset();
    return false;
}

// Returns 0 with a path in out, or 1 at the end or when the folder cannot be listed.
int CArchiveFinder::FindNext(std::string* out)
{
    for (;;) {
        if (m_sub) {
            if (m_sub->FindNext(out) == 0)
                return 0;
            m_sub.reset();
        }
        if (m_archive) {
            if (NextArchiveEntry(out))
                return 0;
            // NextArchiveEntry has dropped the archive by now, so the loop moves on to the
            // listing.
            continue;
        }
        if (!m_listing) {
            if (!platform::FileSystem().ListFolder(NormalizePath(m_folder), &m_entries)) {
                Close();
                return 1;
            }
            m_listing = true;
            m_next = 0;
        }
        if (m_next >= m_entries.size()) {
            Close();
            return 1;
        }
        const platform::FolderEntry entry = m_entries[m_next++];
        std::string path = m_folder + "/" + entry.name;
        // With m_reportFolders set, folders are matched by name like files and not descended into.
        if (!entry.isFolder || m_reportFolders) {
            if (m_descend && m_listArchives && WildcardMatch(entry.name, "*.dat")) {
                OpenArchive(NormalizePath(path), entry.name);
                // An archive that opened is replaced by its contents; its own name is not
                // reported.
                if (m_archive)
                    continue;
            }
            if (WildcardMatch(entry.name, m_pattern)) {
                *out = path;
                return 0;
            }
            continue;
        }
        if (m_descend) {
            m_sub = std::make_unique<CArchiveFinder>();
            m_sub->SetFolder(path);
            m_sub->SetPattern(m_pattern);
            m_sub->SetDescend(true);
            m_sub->SetListArchives(m_listArchives);
        }
    }
}

} // namespace orvascoEngine
