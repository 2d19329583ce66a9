#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <unordered_map>

#include "platform/text_encoding.h"

namespace platform {
namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringAsciiCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The name in folder that equals name ignoring case; the smallest such name when there are
// several, so that the choice does not depend on the listing order. listed tells whether the
// folder could be read at all.
bool FindCaseVariant(const std::string& folder, const std::string& name, std::string* found, bool* listed)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    *listed = dir != nullptr;
    if (!dir)
        return false;
    bool any = false;
    while (dirent* e = ::readdir(dir)) {
        if (SameIgnoringAsciiCase(name, e->d_name) && (!any || std::strcmp(e->d_name, found->c_str()) < 0)) {
            *found = e->d_name;
            any = true;
        }
    }
    ::closedir(dir);
    return any;
}

// ---- paths known to be missing ----
// A game asks for many paths that are not there (a loose file before the archive that holds
// it), and the case-insensitive walk lists a folder for each. An absolute path found missing
// is remembered with the folder where the walk stopped, when every component before that
// folder exists exactly as written: making the path, in any letter case, must add an entry to
// that folder, which changes its status-change time (which, unlike the modification time,
// nobody can set back). So while the folder has the same identity and that time, the path is
// still missing and one stat of the folder answers. A folder changed in the last few seconds
// is not remembered, since a change in the same clock tick may leave its time as it was.
struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t seconds = 0;
    long nanoseconds = 0;
};

struct MissingPath {
    std::string folder;
    FolderStamp stamp;
};

struct MissingPathCache {
    std::mutex lock;
    std::unordered_map<std::string, MissingPath> paths;
};

MissingPathCache& MissingPaths()
{
    static MissingPathCache cache;
    return cache;
}

constexpr std::size_t kMaxMissingPaths = 4096;
std::atomic<int> g_settledSeconds{3};

bool StampFolder(const std::string& folder, FolderStamp* stamp)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    stamp->device = st.st_dev;
    stamp->inode = st.st_ino;
    stamp->seconds = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    stamp->nanoseconds = st.st_ctim.tv_nsec;
    return true;
}

bool SameStamp(const FolderStamp& a, const FolderStamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

// True when path was found missing and its stopping folder has not changed since.
bool KnownMissing(const std::string& path)
{
    MissingPathCache& cache = MissingPaths();
    MissingPath entry;
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        if (cache.paths.empty())
            return false;
        auto it = cache.paths.find(path);
        if (it == cache.paths.end())
            return false;
        entry = it->second;
    }
    FolderStamp now;
    if (StampFolder(entry.folder, &now) && SameStamp(now, entry.stamp))
        return true;
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.paths.erase(path);
    return false;
}

// stamp was taken before the folder was listed.
void RememberMissing(const std::string& path, const std::string& folder, const FolderStamp& stamp)
{
    timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        static_cast<std::int64_t>(now.tv_sec) - stamp.seconds < g_settledSeconds.load(std::memory_order_relaxed))
        return;
    MissingPathCache& cache = MissingPaths();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (cache.paths.size() >= kMaxMissingPaths)
        cache.paths.clear();
    cache.paths[path] = MissingPath{folder, stamp};
}

// The program's own changes to the disk drop what was remembered (the folders' times would
// tell too; this keeps the rule simple to trust).
void ForgetMissingPaths()
{
    MissingPathCache& cache = MissingPaths();
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.paths.clear();
}

// Opens path as written when it is a regular file: -1 otherwise. Opening first and asking
// the open file what it is leaves no gap for the path to change in between; a pipe or device
// is not waited on or read.
int OpenRegularFile(const std::string& path, FileStamp* stamp)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    stamp->device = static_cast<std::uint64_t>(st.st_dev);
    stamp->inode = static_cast<std::uint64_t>(st.st_ino);
    stamp->size = static_cast<std::int64_t>(st.st_size);
    stamp->changedSeconds = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    stamp->changedNanoseconds = st.st_ctim.tv_nsec;
    timespec now;
    stamp->settled = ::clock_gettime(CLOCK_REALTIME, &now) == 0 &&
                     static_cast<std::int64_t>(now.tv_sec) - stamp->changedSeconds >=
                         g_settledSeconds.load(std::memory_order_relaxed);
    return fd;
}

// A file open for reading: positioned reads on the descriptor, no stream buffer (callers read
// whole files or records at known offsets, so a buffer would only add copies and seeks).
class PosixReadFile final : public IFile {
public:
    PosixReadFile(int fd, const FileStamp& stamp) : m_fd(fd), m_stamp(stamp) {}
    ~PosixReadFile() override { Close(); }

    bool Stamp(FileStamp* stamp) const override
    {
        *stamp = m_stamp;
        return true;
    }
    std::int64_t Size() override { return m_fd >= 0 ? m_stamp.size : -1; }
    bool Seek(std::uint64_t offset) override
    {
        if (m_fd < 0 || offset > static_cast<std::uint64_t>(LLONG_MAX))
            return false;
        m_position = offset;
        return true;
    }
    std::size_t Read(void* destination, std::size_t n) override
    {
        std::size_t done = 0;
        while (m_fd >= 0 && done < n) {
            const std::size_t want = std::min<std::size_t>(n - done, 1u << 30);
            const ssize_t got = ::pread(m_fd, static_cast<std::uint8_t*>(destination) + done, want,
                                        static_cast<off_t>(m_position));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
            m_position += static_cast<std::uint64_t>(got);
        }
        return done;
    }
    bool Write(const void*, std::size_t) override { return false; }
    bool Close() override
    {
        if (m_fd < 0)
            return true;
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int m_fd;
    FileStamp m_stamp;
    std::uint64_t m_position = 0;
};

class PosixFile final : public IFile {
public:
    explicit PosixFile(std::FILE* f) : m_file(f) {}
    ~PosixFile() override { Close(); }

    std::int64_t Size() override
    {
        struct stat st;
        if (!m_file || ::fstat(::fileno(m_file), &st) != 0)
            return -1;
        return static_cast<std::int64_t>(st.st_size);
    }
    bool Seek(std::uint64_t offset) override
    {
        if (!m_file || offset > static_cast<std::uint64_t>(LLONG_MAX))
            return false;
        return ::fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0;
    }
    std::size_t Read(void* destination, std::size_t n) override
    {
        return m_file && n ? std::fread(destination, 1, n, m_file) : 0;
    }
    bool Write(const void* source, std::size_t n) override
    {
        m_written = true;
        return m_file && std::fwrite(source, 1, n, m_file) == n;
    }
    bool Close() override
    {
        if (!m_file)
            return true;
        bool ok = std::fflush(m_file) == 0;
        // What was written must be on the disk before it is renamed over an older file.
        if (m_written)
            ok = (::fsync(::fileno(m_file)) == 0 || errno == EINVAL) && ok;
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        return ok;
    }

private:
    std::FILE* m_file;
    bool m_written = false;
};

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsAscii(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool IsValidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int follow = c < 0x80 ? 0 : (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
        if (follow < 0 || text.size() - i <= static_cast<size_t>(follow))
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += static_cast<size_t>(follow) + 1;
    }
    return true;
}

// A name from the system (UTF-8) in the program's text, when CP932 can hold it exactly;
// otherwise its bytes as they are, which still name the same file.
std::string FromSystemText(const std::string& name)
{
    if (IsAscii(name))
        return name;
    std::string cp932 = Utf8ToCp932(name);
    return Cp932ToUtf8(cp932) == name ? cp932 : name;
}

PosixFileSystem& RealFileSystem()
{
    static PosixFileSystem fs;
    return fs;
}

IFileSystem* g_current = nullptr;

} // namespace

std::string ResolvePathCase(const std::string& path)
{
    if (path.empty() || KnownMissing(path) || Exists(path))
        return path;
    std::string resolved;
    size_t pos = 0;
    if (path[0] == '/') {
        resolved = "/";
        pos = 1;
    }
    // Whether every component so far exists exactly as written (an absolute path only: a
    // relative one depends on the current folder).
    bool exact = path[0] == '/';
    bool missing = false;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        std::string part = path.substr(pos, next - pos);
        std::string candidate = resolved + part;
        if (!missing && !part.empty() && part != "." && part != ".." && !Exists(candidate)) {
            const std::string folder = resolved.empty() ? "." : resolved;
            FolderStamp stamp;
            const bool stamped = exact && StampFolder(folder, &stamp);
            std::string found;
            bool listed = false;
            if (FindCaseVariant(folder, part, &found, &listed)) {
                candidate = resolved + found;
                exact = false;
            } else {
                missing = true;
                if (stamped && listed)
                    RememberMissing(path, folder, stamp);
            }
        }
        resolved = candidate;
        if (next < path.size())
            resolved += '/';
        pos = next + 1;
    }
    return resolved;
}

std::string SystemPath(const std::string& path)
{
    std::string raw = ResolvePathCase(path);
    if (IsAscii(path) || Exists(raw))
        return raw;
    std::string converted = ResolvePathCase(Cp932ToUtf8(path));
    if (Exists(converted))
        return converted;
    // A new name: UTF-8 bytes came from the system as they are (a name CP932 cannot hold);
    // anything else is CP932 text, which the disk keeps in UTF-8.
    if (Exists(FolderOf(converted)) && !IsValidUtf8(path))
        return converted;
    return raw;
}

std::string PosixFileSystem::CurrentFolder()
{
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::string(".");
        buffer.resize(buffer.size() * 2);
    }
    std::string folder(buffer.data());
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return FromSystemText(folder);
}

std::string PosixFileSystem::TempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && *dir ? dir : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return FromSystemText(folder);
}

std::unique_ptr<IFile> PosixFileSystem::OpenRead(const std::string& path)
{
    if (path.empty() || KnownMissing(path))
        return nullptr;
    // The path as written first; the case-insensitive look-up only when that fails.
    FileStamp stamp;
    int fd = OpenRegularFile(path, &stamp);
    if (fd < 0) {
        const std::string real = SystemPath(path);
        if (real == path)
            return nullptr;
        fd = OpenRegularFile(real, &stamp);
        if (fd < 0)
            return nullptr;
    }
    return std::make_unique<PosixReadFile>(fd, stamp);
}

std::unique_ptr<IFile> PosixFileSystem::CreateTemporary(const std::string& folder, const std::string& prefix,
                                                        bool privateFile, std::string* path, const std::string& replaces)
{
    ForgetMissingPaths();
    std::string pattern = SystemPath(folder);
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    // mkstemp makes the file private; a published file gets the usual permissions, and a file
    // that will replace another gets that one's, so a private file stays private.
    struct stat target;
    bool replacing = !replaces.empty() && ::stat(SystemPath(replaces).c_str(), &target) == 0 && S_ISREG(target.st_mode);
    mode_t mode = 0600;
    if (replacing) {
        mode = target.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID);
        if (privateFile)
            mode &= 0700;
    } else if (!privateFile) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (mode != 0600 && ::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(name.data());
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(name.data());
        return nullptr;
    }
    *path = name.data();
    return std::make_unique<PosixFile>(f);
}

bool PosixFileSystem::Rename(const std::string& from, const std::string& to)
{
    ForgetMissingPaths();
    return ::rename(SystemPath(from).c_str(), SystemPath(to).c_str()) == 0;
}

bool PosixFileSystem::SyncFolder(const std::string& path)
{
    int fd = ::open(SystemPath(path.empty() ? std::string(".") : path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file system that cannot sync folders keeps its entries by other means.
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

bool PosixFileSystem::Remove(const std::string& path)
{
    ForgetMissingPaths();
    return ::unlink(SystemPath(path).c_str()) == 0;
}

bool PosixFileSystem::MakeFolder(const std::string& path)
{
    ForgetMissingPaths();
    struct stat st;
    if (::stat(SystemPath(path).c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    // Parents first, so that each new folder takes the form its existing parent has.
    std::string parent = FolderOf(trimmed);
    if (!parent.empty() && parent != trimmed && !MakeFolder(parent))
        return false;
    return ::mkdir(SystemPath(trimmed).c_str(), 0777) == 0 || errno == EEXIST;
}

bool PosixFileSystem::ListFolder(const std::string& path, std::vector<FolderEntry>* entries)
{
    entries->clear();
    std::string real = SystemPath(path.empty() ? std::string(".") : path);
    DIR* dir = ::opendir(real.c_str());
    if (!dir)
        return false;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        FolderEntry entry;
        entry.name = FromSystemText(e->d_name);
        struct stat st;
        std::string full = real + "/" + e->d_name;
        entry.isFolder = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        entries->push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

std::FILE* PosixFileSystem::OpenStream(const std::string& path, const char* mode)
{
    if (std::strpbrk(mode, "wa+"))
        ForgetMissingPaths();
    return std::fopen(SystemPath(path).c_str(), mode);
}

int SetSettledSeconds(int seconds)
{
    ForgetMissingPaths();
    return g_settledSeconds.exchange(seconds);
}

IFileSystem& FileSystem()
{
    return g_current ? *g_current : RealFileSystem();
}

IFileSystem* SetFileSystem(IFileSystem* fs)
{
    IFileSystem* previous = &FileSystem();
    g_current = fs;
    return previous;
}

} // namespace platform
