// Every data file is read whole into memory through CDataFile: from disk, else from the folder
// archive (a ".dat" file named after a folder of the path) of the deepest folder that holds
// it. Content that begins with "OPK1" is descrambled on reading. Whole files are written
// through a temporary file in the same folder that is renamed over the target.
//
// Names may use '/' or '\'; NormalizePath makes them absolute against the base folder (the
// current folder at start, the game's folder) with '/' separators. A name that leaves that
// folder (an absolute path elsewhere, ".." above it) is refused with a log line. Archive entry
// names keep '\' as stored.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "platform/file_system.h"

namespace orvascoEngine {

class IDataFile {
public:
    virtual int Open(const std::string& name, const char* mode) = 0;
    virtual int Write(const std::string& name, const void* buffer, std::uint32_t size) = 0;
    virtual int WriteString(const std::string& text) = 0;
    virtual int Close() = 0;
    virtual std::FILE* GetStream() const = 0;
    virtual int Read(const std::string& name) = 0;
    virtual const std::string& GetName() const = 0;
    virtual std::string GetFileName() const = 0;
    virtual std::string GetExtension() const = 0;
    virtual const std::uint8_t* GetData() const = 0;
    virtual std::uint32_t GetSize() const = 0;
    virtual int ReadLine(std::string* out) = 0;
    virtual int ReadLine(char* buffer, int bufferSize) = 0;
    virtual int ReadQuotedText(std::string* out) = 0;
    virtual void Rewind() = 0;
    virtual int ReadBytes(void* destination, std::uint32_t count) = 0;
    virtual int WriteTo(const std::string& name) = 0;
    virtual int Scramble() = 0;
    virtual int Delete(const std::string& name) = 0;
    virtual int CreateTemporary(bool force) = 0;
    virtual int ReadToVector(const std::string& name, std::vector<std::uint8_t>* out) = 0;
    virtual int WriteLines(const std::string& name, const std::vector<std::string>& lines) = 0;
    virtual int WriteVector(const std::string& name, const std::vector<std::uint8_t>& bytes) = 0;
    virtual ~IDataFile() = default;
};

class CDataFile : public IDataFile {
public:
    // Read results.
    static constexpr int kEmptyName = -1;
    static constexpr int kNotFound = 1;
    static constexpr int kNoSize = 2;
    static constexpr int kNoMemory = 3;
    static constexpr int kReadFailed = 4;
    static constexpr int kCloseFailed = 5;
    static constexpr int kBadMemoryName = 6;
    // Larger than the limit SetSizeLimit gave: refused before anything is read (logged).
    static constexpr int kTooLarge = 7;

    CDataFile() = default;
    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;
    ~CDataFile() override;

    // fopen of the normalised name (then of each search folder + '/' + name); 0 or 1.
    int Open(const std::string& name, const char* mode) override;
    // Writes a whole file: 0; 1 cannot create (or replace) it (a name outside the game's
    // folder, a file its owner made read-only); 2 the write failed; 3 closing failed. The
    // target is replaced only once the new content is complete and on the disk, and keeps its
    // permissions; a folder that cannot be synced after the rename is logged (the new file is
    // in place). Temporary files an interrupted write of the same file left behind are removed
    // first.
    // Writes queued to the worker (write_queue.h) are done first.
    int Write(const std::string& name, const void* buffer, std::uint32_t size) override;
    // Write without waiting for the queued writes: the write queue's own step.
    int WriteNow(const std::string& name, const void* buffer, std::uint32_t size);
    // Writes to the stream of Open; in text mode each LF is written as CR LF. -1 no stream,
    // 1 write error, 0 done.
    int WriteString(const std::string& text) override;
    int Close() override;
    std::FILE* GetStream() const override { return m_stream; }
    // Reads a whole file; see the k... results.
    int Read(const std::string& name) override;
    // The same read without the search-folder retry.
    int ReadFile(const std::string& name);
    const std::string& GetName() const override { return m_name; }
    std::string GetFileName() const override;
    std::string GetExtension() const override;
    // The content (after the "OPK1" magic of scrambled content); read-only, followed by a 0
    // byte for content read from disk or an archive.
    const std::uint8_t* GetData() const override;
    std::uint32_t GetSize() const override;
    // The next line, ended by CR LF, a lone LF or the end: 0 read, 1 at the end, 3 nothing
    // loaded.
    int ReadLine(std::string* out) override;
    // The same into a buffer of bufferSize bytes (terminated); 2 when the line did not fit:
    // the buffer then holds its first bufferSize - 1 bytes and the next call continues it.
    // 4 when the buffer has no room for a byte of the line (below 2 bytes): nothing is read,
    // so a caller looping while the answer is 2 cannot spin in place.
    int ReadLine(char* buffer, int bufferSize) override;
    // A text in double quotes over one or more lines (joined with LF): 0; 1 at the "END"
    // marker line or when a line cannot be read.
    int ReadQuotedText(std::string* out) override;
    void Rewind() override;
    // 0 copied; 1 at the end; 2 nothing loaded; 3 fewer than count bytes remain (nothing copied).
    int ReadBytes(void* destination, std::uint32_t count) override;
    int WriteTo(const std::string& name) override;
    // Turns the content into its scrambled form ("OPK1" and the transformed bytes): 0; 1 when
    // it already is scrambled.
    int Scramble() override;
    // -1 empty name; 0 deleted; 1 failed.
    int Delete(const std::string& name) override;
    // Makes the content available as a disk file whose path GetName gives: 0; 1 nothing
    // loaded; 2 the temporary file could not be made. A file read from disk is given as the
    // open file itself (a name under /proc/self/fd), anything else as a private copy in the
    // temporary folder; either lives until Close.
    int CreateTemporary(bool force) override;
    int ReadToVector(const std::string& name, std::vector<std::uint8_t>* out) override;
    // Writes the strings one after another as text (LF written as CR LF), replacing the file
    // as Write does: 0; 1 cannot create (or replace) it; 2 a write failed.
    int WriteLines(const std::string& name, const std::vector<std::string>& lines) override;
    int WriteVector(const std::string& name, const std::vector<std::uint8_t>& bytes) override;

    // The largest content (in bytes, as stored on disk or unpacked from an archive) that the
    // next reads accept; a larger file is refused with kTooLarge before it is read. No limit
    // but the format's 4 GB until this is called. logged: whether a refusal is logged (a
    // reader that reads ahead leaves the log line to the load that then reads the file itself).
    void SetSizeLimit(std::uint64_t bytes, bool logged = true)
    {
        m_sizeLimit = bytes;
        m_logSizeRefusal = logged;
    }

    bool IsScrambled() const { return m_scrambled; }
    bool IsFromArchive() const { return m_fromArchive; }
    bool IsMemoryFile() const { return m_memory; }
    bool IsTemporary() const { return m_temporary; }

private:
    int ReadFromArchives(const std::string& path, std::unique_ptr<std::uint8_t[]>* block);
    // Whether content of size bytes at path is within the size limit (logged when not).
    bool WithinSizeLimit(const std::string& path, std::uint64_t size) const;

    std::FILE* m_stream = nullptr;
    bool m_textStream = false;
    std::unique_ptr<platform::IFile> m_held;  // the open disk file CreateTemporary handed over
    std::unique_ptr<std::uint8_t[]> m_block;
    const std::uint8_t* m_content = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_cursor = 0;
    std::string m_name;
    bool m_scrambled = false;
    bool m_temporary = false;
    bool m_fromArchive = false;
    bool m_memory = false;
    std::uint64_t m_sizeLimit = 0xFFFFFFFEu;
    bool m_logSizeRefusal = true;
};

// The largest text file the game reads whole (definition files, scripts, name lists, key
// tables): far above what any of them holds, and small enough that a file that is no such
// thing (a huge or sparse file under a data file's name) is refused before it is read.
inline constexpr std::uint32_t kMaxTextFileBytes = 32u * 1024 * 1024;

// The one-byte transformation of scrambled content; its own inverse.
std::uint8_t ScrambleByte(std::uint8_t b);

// Folder archive magics and directory entry sizes, by format 0, 1, 2.
inline constexpr const char* kArchiveMagics[3] = {"orvapack", "orvapkEx", "orvapkDx"};
inline constexpr std::uint32_t kArchiveEntrySizes[3] = {40, 44, 268};
inline constexpr std::uint32_t kArchiveNameSizes[3] = {32, 32, 256};

// One directory entry as read from an archive. The name is empty when its field holds no
// terminator (such an entry is refused).
struct ArchiveEntry {
    std::string name;
    std::uint32_t offset = 0;
    std::uint32_t unpackedSize = 0;
    std::uint32_t storedSize = 0;
};
// Decodes an entry of the given format from its bytes.
ArchiveEntry ParseArchiveEntry(int format, const std::uint8_t* bytes);
// The format (0 to 2) of an 8-byte magic, or -1.
int ArchiveFormatOf(const std::uint8_t* magic);

// Reads the header and the directory of a folder archive, one entry at a time: the one reader
// of the archive layout for reading entries and for listing them.
class CArchiveReader {
public:
    // Opens the archive and reads its header: false when there is no file or no known magic.
    bool Open(const std::string& path);
    // The same on a file already open at its start.
    bool Open(std::unique_ptr<platform::IFile> file);
    // Takes an archive already open whose format is known, for reading an entry's data only
    // (no directory entries follow).
    void Adopt(std::unique_ptr<platform::IFile> file, int format);
    // The next directory entry; false after the count the header gave, or when the
    // directory is cut short (the archive is then closed).
    bool NextEntry(ArchiveEntry* entry);
    bool IsOpen() const { return m_file != nullptr; }
    int GetFormat() const { return m_format; }
    // The 12 header bytes read by Open (magic and entry count).
    const std::uint8_t* GetHead() const { return m_head; }
    // The open archive, for reading an entry's data.
    platform::IFile* GetFile() const { return m_file.get(); }
    // Closes the archive: false when closing failed.
    bool Close();

private:
    std::unique_ptr<platform::IFile> m_file;
    int m_format = 0;
    std::uint8_t m_head[12] = {};
    std::int64_t m_entriesLeft = 0;
};

// Opens a file on disk for reading (a normalised path); null when there is none. A name that
// is there but is no regular file (a folder, a pipe, a device) is refused without waiting on
// it, with a log line.
std::unique_ptr<platform::IFile> OpenFileForReading(const std::string& path);

// Drops the directory index kept for the archive at archivePath (a normalised path), so the
// next read from it reads its directory again. Writes through CDataFile do it themselves.
void ForgetArchiveIndex(const std::string& archivePath);

// In-memory files: a registered buffer is read under the name returned, without copying.
// The buffer must outlive its registration.
std::string RegisterMemoryFile(const void* data, std::uint32_t size);
void UnregisterMemoryFile(const std::string& name);

// Path helpers. A separator is '/' or '\'; the byte after a CP932 lead byte is never one.
// NormalizePath: the absolute path of a name inside the base folder, "." and ".." taken out;
// empty (and logged) for a name that would leave it.
std::string NormalizePath(const std::string& path);
int GetParentFolder(std::string* path);
std::string GetFileName(const std::string& path);
std::string GetFileExtension(const std::string& path);
void ToLowerSjis(std::string* text);
void SetBaseFolder(const std::string& text);
// The base folder, with a trailing '/'; the current folder when none was set.
std::string GetBaseFolder();
// Sets the base folder to the current folder (the start-up hook).
void ResetBaseFolder();
// Puts ResetBaseFolder in the start-up hook list; done once by a static initialiser.
void RegisterBaseFolderHook();
// The search folders that Read and Open retry; nothing in the program fills the list.
ref_ptr<std::vector<std::string>> GetSearchFolders();
// Makes the file layer's own tables now (the base folder, the memory files, the search folders,
// the archive indexes): what uses the file layer to the program's very end (the write queue's
// worker) calls it before it is made itself, so that those tables are ended after it.
void MakeFileLayerTables();

} // namespace orvascoEngine
