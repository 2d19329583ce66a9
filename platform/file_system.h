// Files and folders: the one way the engine reaches the disk. Paths use '/' separators and
// are in the program's text (CP932).
// The game's root folder is opened once (SetRootFolder) and every path inside it is resolved
// from that handle, name by name: a folder above it is never looked up again, so no folder
// beside it, however named, can stand in for it. Inside the root, names on disk are UTF-8 and
// are converted here, and data authored on a case-insensitive file system names files in any
// case, so a name not found as written is looked up in its UTF-8 form and then ignoring the
// case of ASCII letters; a path found missing that way is remembered until its folder
// changes. A ".." above the root fails, and so does a link inside it that leads out of it
// (a link that stays inside is followed). Paths outside the root (the temporary folder) are
// taken byte for byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// What identifies a file's content on disk without reading it: the file, its size and the
// time of its last status change (which every write and every change of its times moves).
// settled: that change lies far enough in the past that a later one cannot share its time.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t changedSeconds = 0;
    long changedNanoseconds = 0;
    bool settled = false;

    bool SameFile(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && changedSeconds == o.changedSeconds &&
               changedNanoseconds == o.changedNanoseconds;
    }
};

// An open file. Reads and writes move one position; Close flushes.
class IFile {
public:
    virtual ~IFile() = default;
    // The stamp of the file as it was opened; false when there is none (files not on a disk).
    virtual bool Stamp(FileStamp* stamp) const
    {
        (void)stamp;
        return false;
    }
    // A name by which any code (a plug-in, a decoder) opens this same file while it is open,
    // without looking up its path again; empty when there is none.
    virtual std::string SystemName() const { return std::string(); }
    // Size in bytes, -1 when it cannot be told.
    virtual std::int64_t Size() = 0;
    virtual bool Seek(std::uint64_t offset) = 0;
    // Reads up to n bytes and returns how many were read (fewer only at the end or on error).
    virtual std::size_t Read(void* destination, std::size_t n) = 0;
    virtual bool Write(const void* source, std::size_t n) = 0;
    // Flushes to the disk and closes; false when either failed. Later calls return true.
    virtual bool Close() = 0;
};

class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    // The process's current folder, absolute, without a trailing separator. Folder names come
    // back in CP932 when it can hold them; so do the names ListFolder gives.
    virtual std::string CurrentFolder() = 0;
    // The folder for temporary files, without a trailing separator.
    virtual std::string TempFolder() = 0;
    // Opens an existing regular file for reading; null when there is none. Anything else of
    // that name (a folder, a pipe, a device) is refused without waiting on it.
    virtual std::unique_ptr<IFile> OpenRead(const std::string& path) = 0;
    // Makes a new, uniquely named, empty file in folder whose name begins with prefix and
    // opens it for writing. A private file is readable by its owner only. When replaces is
    // given the file is made in its folder, and when it names an existing file the new file
    // takes its permissions (with at least the owner's reading and writing; a private file
    // never more than its owner's) before anything is written, so that a file renamed over it
    // keeps them; an existing file its owner cannot write is left alone (null).
    virtual std::unique_ptr<IFile> CreateTemporary(const std::string& folder, const std::string& prefix,
                                                   bool privateFile, std::string* path,
                                                   const std::string& replaces) = 0;
    // Replaces to with from in one step.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Makes the folder's entries (a rename into it) durable; true when they are.
    virtual bool SyncFolder(const std::string& path) = 0;
    virtual bool Remove(const std::string& path) = 0;
    // True when the folder exists afterwards (made with its missing parents, each made
    // durable in its parent).
    virtual bool MakeFolder(const std::string& path) = 0;
    // The entries of a folder in the file system's order, without "." and "..".
    virtual bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries) = 0;
    // A buffered C stream (fopen modes) on a regular file; null on failure. Anything else of
    // that name (a folder, a pipe, a device) is refused without waiting on it.
    virtual std::FILE* OpenStream(const std::string& path, const char* mode) = 0;
};

// True when the last OpenRead or OpenStream of the real file system on this thread failed
// because its path names something other than a regular file (a folder, a pipe, a device),
// so that the caller can say so; false after any other outcome.
bool LastOpenRefusedNotRegular();

// The real file system (POSIX).
class PosixFileSystem : public IFileSystem {
public:
    std::string CurrentFolder() override;
    std::string TempFolder() override;
    std::unique_ptr<IFile> OpenRead(const std::string& path) override;
    std::unique_ptr<IFile> CreateTemporary(const std::string& folder, const std::string& prefix, bool privateFile,
                                           std::string* path, const std::string& replaces) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool SyncFolder(const std::string& path) override;
    bool Remove(const std::string& path) override;
    bool MakeFolder(const std::string& path) override;
    bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries) override;
    std::FILE* OpenStream(const std::string& path, const char* mode) override;
};

// Makes folder (program text) the root: the process's current folder, by its handle, when
// folder is its name; otherwise the folder of that name. False when it cannot be opened (paths
// inside it then fail).
bool SetRootFolder(const std::string& folder);

// A path inside the root with every name that exists on disk in another form (UTF-8, another
// letter case) replaced by its name there; names that exist as written, or not at all, stay as
// written. Other paths come back unchanged.
std::string ResolvePathCase(const std::string& path);

// The names of path ('/' separators) with empty names and "." left out and each ".." taking
// back the name before it; false when a ".." would climb above where path starts. The one
// reading of dots for the engine's names and for the look-ups here.
bool CollapseDotNames(const std::string& path, std::vector<std::string>* names);

// Whether paths inside the root are opened by the kernel's look-up beneath the root, which
// follows only links that stay inside it (true unless the kernel lacks it); false: no link is
// followed there. Returns the previous value. For tests.
bool SetBeneathOpens(bool on);

// How long ago (seconds, 3 unless changed) a folder must last have changed before the real
// file system remembers that a path in it is missing, and a file before its stamp is settled;
// returns the previous value. For tests, which change files just before they look.
int SetSettledSeconds(int seconds);

// The file system in use: the real one unless a test installed another (fake_file_system.h).
IFileSystem& FileSystem();
// Installs fs (null: the real one again); returns the one it replaces.
IFileSystem* SetFileSystem(IFileSystem* fs);

// Installs fs for a scope and puts back the one it replaced, however the scope is left (a test
// that stops at a failed assertion must not leave its file system, about to be destroyed, in use).
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(IFileSystem& fs) : m_previous(SetFileSystem(&fs)) {}
    ~ScopedFileSystem() { SetFileSystem(m_previous); }
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    IFileSystem* m_previous;
};

} // namespace platform
