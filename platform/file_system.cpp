#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/text_encoding.h"

namespace platform {
namespace {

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

// The name in the open folder that equals name ignoring case; the smallest such name when
// there are several, so that the choice does not depend on the listing order.
bool FindCaseVariant(int folder, const std::string& name, std::string* found)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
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

// ---- the root folder ----
// The game's folder, opened once: every path inside it is resolved from this handle, so no
// folder above it (a look-alike beside it, a name in another encoding) can take its place.
struct RootHandle {
    std::string text;  // in the program's text, without a trailing separator ("/" for the top)
    int fd = -1;
    std::uint64_t generation = 0;
    ~RootHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::mutex g_rootLock;
std::shared_ptr<const RootHandle> g_root;
std::uint64_t g_rootGeneration = 0;

std::shared_ptr<const RootHandle> CurrentRoot()
{
    std::lock_guard<std::mutex> hold(g_rootLock);
    return g_root;
}

std::atomic<bool> g_beneathOpens{true};

// Opens relative (names on disk below the root, without "." or "..") from the root's handle so
// that no step leaves the root, a link included: the kernel refuses a link that is absolute or
// leads above the root, and follows one that stays inside it. Where the kernel cannot resolve
// beneath a folder (too old, or a filter refuses the call), no link is followed at all.
int OpenBelowRoot(int root, const std::string& relative, int flags, mode_t mode = 0)
{
    if (g_beneathOpens.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        for (int attempt = 0; attempt < 8; ++attempt) {
            const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
            if (fd >= 0)
                return static_cast<int>(fd);
            // EAGAIN: a rename elsewhere raced the look-up, which may be tried again.
            if (errno != EINTR && errno != EAGAIN)
                break;
        }
        if (errno != ENOSYS && errno != EPERM)
            return -1;
        if (errno == ENOSYS)
            g_beneathOpens.store(false, std::memory_order_relaxed);
    }
    int fd = ::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t pos = 0;
    while (fd >= 0) {
        size_t next = relative.find('/', pos);
        const bool last = next == std::string::npos;
        const std::string name = relative.substr(pos, last ? std::string::npos : next - pos);
        pos = next + 1;
        if (last && (name.empty() || name == ".")) {
            const int opened = ::openat(fd, ".", flags | O_CLOEXEC, mode);
            ::close(fd);
            return opened;
        }
        if (name.empty() || name == ".")
            continue;
        const int opened =
            ::openat(fd, name.c_str(), (last ? flags : O_RDONLY | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC, mode);
        ::close(fd);
        if (last)
            return opened;
        fd = opened;
    }
    return -1;
}

std::string JoinNames(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// ---- paths known to be missing ----
// A game asks for many paths that are not there (a loose file before the archive that holds
// it), and the case-insensitive walk lists a folder for each. A path inside the root found
// missing is remembered with the folder where the walk stopped, when every name before that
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
    std::uint64_t rootGeneration = 0;
    std::string folder;  // on disk, relative to the root ("" for the root itself)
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

FolderStamp StampOf(const struct stat& st)
{
    FolderStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.seconds = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    stamp.nanoseconds = st.st_ctim.tv_nsec;
    return stamp;
}

bool SameStamp(const FolderStamp& a, const FolderStamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

// True when path was found missing and its stopping folder has not changed since.
bool KnownMissing(const std::string& path, const RootHandle& root)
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
    struct stat st;
    if (entry.rootGeneration == root.generation &&
        ::fstatat(root.fd, entry.folder.empty() ? "." : entry.folder.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode) &&
        SameStamp(StampOf(st), entry.stamp))
        return true;
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.paths.erase(path);
    return false;
}

// stamp was taken before the folder was listed.
void RememberMissing(const std::string& path, const RootHandle& root, const std::string& folder,
                     const FolderStamp& stamp)
{
    timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        static_cast<std::int64_t>(now.tv_sec) - stamp.seconds < g_settledSeconds.load(std::memory_order_relaxed))
        return;
    MissingPathCache& cache = MissingPaths();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (cache.paths.size() >= kMaxMissingPaths)
        cache.paths.clear();
    cache.paths[path] = MissingPath{root.generation, folder, stamp};
}

// The program's own changes to the disk drop what was remembered (the folders' times would
// tell too; this keeps the rule simple to trust).
void ForgetMissingPaths()
{
    MissingPathCache& cache = MissingPaths();
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.paths.clear();
}

thread_local bool t_refusedNotRegular = false;

// Opens name in folder when it is a regular file: -1 otherwise. Opening first and asking
// the open file what it is leaves no gap for the name to change in between; a pipe or device
// is not waited on or read.
// belowRoot: folder is the root's handle and name a path below it.
int OpenRegularFile(int folder, const std::string& name, FileStamp* stamp, bool belowRoot)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = belowRoot ? OpenBelowRoot(folder, name, flags) : ::openat(folder, name.c_str(), flags);
    if (fd < 0)
        return -1;
    struct stat st;
    const bool stated = ::fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        if (stated)
            t_refusedNotRegular = true;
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
    std::string SystemName() const override
    {
        return m_fd >= 0 ? "/proc/self/fd/" + std::to_string(m_fd) : std::string();
    }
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

// The form a new entry named name (program text) takes on disk: CP932 text is kept in UTF-8;
// UTF-8 bytes came from the system as they are (a name CP932 cannot hold).
std::string NewName(const std::string& name)
{
    std::string utf8;
    if (IsAscii(name) || IsValidUtf8(name) || !Cp932ToUtf8Exact(name, &utf8))
        return name;
    return utf8;
}

// The name on disk of the entry called name in the open folder: as written, in its UTF-8
// form, or in another letter case of either, in that order. False when there is none; *onDisk
// is then the form a new entry takes. exact: found as written.
bool FindName(int folder, const std::string& name, bool variants, std::string* onDisk, bool* exact)
{
    struct stat st;
    *exact = false;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        *onDisk = name;
        *exact = true;
        return true;
    }
    if (!variants) {
        *onDisk = name;
        return false;
    }
    std::string utf8;
    const bool converted = !IsAscii(name) && Cp932ToUtf8Exact(name, &utf8) && utf8 != name;
    if (converted && ::fstatat(folder, utf8.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        *onDisk = utf8;
        return true;
    }
    if (FindCaseVariant(folder, name, onDisk) || (converted && FindCaseVariant(folder, utf8, onDisk)))
        return true;
    *onDisk = NewName(name);
    return false;
}

// A path taken apart: the folder its walk starts from and the names below it. A path inside
// the root starts at the root's handle and its names may take their other forms; any other
// path is taken byte for byte from the top (the temporary folder, a test's own folder).
class Walk {
public:
    Walk() = default;
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk()
    {
        if (m_ownsStart && m_start >= 0)
            ::close(m_start);
    }

    // False for an empty path, a root that could not be opened, or ".." above the root.
    bool Split(const std::string& path)
    {
        if (path.empty())
            return false;
        std::shared_ptr<const RootHandle> root = CurrentRoot();
        std::string rest;
        if (root && Inside(path, root->text, &rest)) {
            if (root->fd < 0)
                return false;
            m_root = root;
            m_start = root->fd;
        } else {
            m_start = ::open(path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            m_ownsStart = true;
            rest = path;
        }
        return CollapseDotNames(rest, &m_names) && m_start >= 0;
    }

    const std::vector<std::string>& Names() const { return m_names; }
    const RootHandle* Root() const { return m_root.get(); }
    const std::shared_ptr<const RootHandle>& SharedRoot() const { return m_root; }
    int Start() const { return m_start; }

    // The names joined as written: the path relative to the start when nothing needs another form.
    std::string Exact(size_t count) const
    {
        std::string joined;
        for (size_t i = 0; i < count; ++i)
            joined += (i ? "/" : "") + m_names[i];
        return joined.empty() ? std::string(".") : joined;
    }

    // Opens the folder the first count names lead to; -1 when one is missing or not a folder.
    // create: missing folders are made, each made durable in its parent. onDisk: that folder
    // relative to the start as found on disk. For the missing-path record, *stop is the index
    // of the name that was missing, with the stamp of its folder taken before it was listed.
    int OpenFolder(size_t count, bool create, std::string* onDisk = nullptr, size_t* stop = nullptr,
                   FolderStamp* stopStamp = nullptr, bool* exactBefore = nullptr) const
    {
        int fd = ::openat(m_start, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool allExact = true;
        std::string path;
        for (size_t i = 0; i < count && fd >= 0; ++i) {
            struct stat st;
            const bool stamped = ::fstat(fd, &st) == 0;
            std::string name;
            bool exact = false;
            if (!FindName(fd, m_names[i], m_root != nullptr, &name, &exact)) {
                if (!create) {
                    if (stop && stamped) {
                        *stop = i;
                        *stopStamp = StampOf(st);
                        *exactBefore = allExact;
                        if (onDisk)
                            *onDisk = path;
                    }
                    ::close(fd);
                    return -1;
                }
                if (::mkdirat(fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
                    ::close(fd);
                    return -1;
                }
                // The new folder's entry must reach the disk before anything is written in it.
                if (::fsync(fd) != 0 && errno != EINVAL) {
                    ::close(fd);
                    return -1;
                }
            }
            allExact = allExact && exact;
            // Inside the root every step is opened from the root's handle, so that a link
            // cannot lead out of it.
            const int next = m_root ? OpenBelowRoot(m_start, JoinNames(path, name), O_RDONLY | O_DIRECTORY)
                                    : ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            path = JoinNames(path, name);
        }
        if (fd >= 0) {
            if (onDisk)
                *onDisk = path;
            if (exactBefore)
                *exactBefore = allExact;
        }
        return fd;
    }

private:
    static bool Inside(const std::string& path, const std::string& root, std::string* rest)
    {
        if (root == "/") {
            if (path[0] != '/')
                return false;
            *rest = path.substr(1);
            return true;
        }
        if (path.compare(0, root.size(), root) != 0 || (path.size() > root.size() && path[root.size()] != '/'))
            return false;
        *rest = path.substr(root.size());
        return true;
    }

    std::shared_ptr<const RootHandle> m_root;
    int m_start = -1;
    bool m_ownsStart = false;
    std::vector<std::string> m_names;
};

// An open folder and the name of one entry in it, as a file operation needs them.
struct Entry {
    int folder = -1;
    std::string name;  // on disk
    bool exists = false;
    std::shared_ptr<const RootHandle> root;  // when inside the root
    std::string relative;                    // the folder on disk below the root
    Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry()
    {
        if (folder >= 0)
            ::close(folder);
    }
};

// The folder holding path's last name, and that name on disk; false when the folder cannot
// be reached or the path names a folder itself (the root, the top).
bool LocateEntry(const std::string& path, Entry* entry)
{
    Walk walk;
    if (!walk.Split(path) || walk.Names().empty())
        return false;
    const size_t count = walk.Names().size();
    entry->folder = walk.OpenFolder(count - 1, false, &entry->relative);
    if (entry->folder < 0)
        return false;
    entry->root = walk.SharedRoot();
    bool exact = false;
    entry->exists = FindName(entry->folder, walk.Names().back(), walk.Root() != nullptr, &entry->name, &exact);
    return true;
}

// The folder path names, opened; -1 when it cannot be reached.
int OpenFolderPath(const std::string& path, bool create)
{
    Walk walk;
    if (!walk.Split(path))
        return -1;
    return walk.OpenFolder(walk.Names().size(), create);
}

std::string FolderText(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

PosixFileSystem& RealFileSystem()
{
    // The cache it keeps is made first, so that it is ended after the file system at exit.
    MissingPaths();
    static PosixFileSystem fs;
    return fs;
}

IFileSystem* g_current = nullptr;

} // namespace

bool SetRootFolder(const std::string& folder)
{
    auto root = std::make_shared<RootHandle>();
    root->text = FolderText(folder.empty() ? std::string("/") : folder);
    // The folder the process runs in is taken by its handle, never by its name: the same name
    // may lead elsewhere (a folder named with the CP932 bytes of a UTF-8 name).
    if (root->text == RealFileSystem().CurrentFolder()) {
        root->fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        root->fd = ::open(root->text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::string utf8;
        if (root->fd < 0 && !IsAscii(root->text) && Cp932ToUtf8Exact(root->text, &utf8))
            root->fd = ::open(utf8.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    const bool opened = root->fd >= 0;
    {
        std::lock_guard<std::mutex> hold(g_rootLock);
        root->generation = ++g_rootGeneration;
        g_root = std::move(root);
    }
    ForgetMissingPaths();
    return opened;
}

std::string ResolvePathCase(const std::string& path)
{
    Walk walk;
    if (!walk.Split(path) || !walk.Root() || KnownMissing(path, *walk.Root()))
        return path;
    std::string resolved = walk.Root()->text == "/" ? std::string() : walk.Root()->text;
    int fd = ::openat(walk.Start(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool missing = fd < 0;
    std::string relative;
    for (const std::string& name : walk.Names()) {
        std::string onDisk = name;
        bool exact = false;
        if (!missing && FindName(fd, name, true, &onDisk, &exact)) {
            relative = JoinNames(relative, onDisk);
            const int next = OpenBelowRoot(walk.Start(), relative, O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            missing = fd < 0;
        } else {
            onDisk = name;
            missing = true;
        }
        resolved += "/" + onDisk;
    }
    if (fd >= 0)
        ::close(fd);
    if (path.size() > 1 && path.back() == '/')
        resolved += '/';
    return resolved.empty() ? std::string("/") : resolved;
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

bool LastOpenRefusedNotRegular()
{
    return t_refusedNotRegular;
}

std::unique_ptr<IFile> PosixFileSystem::OpenRead(const std::string& path)
{
    t_refusedNotRegular = false;
    Walk walk;
    if (!walk.Split(path) || walk.Names().empty())
        return nullptr;
    if (walk.Root() && KnownMissing(path, *walk.Root()))
        return nullptr;
    // The names as written first; the look-up of their other forms only when that fails.
    const size_t count = walk.Names().size();
    FileStamp stamp;
    int fd = OpenRegularFile(walk.Start(), walk.Exact(count), &stamp, walk.Root() != nullptr);
    if (fd >= 0 || !walk.Root())
        return fd >= 0 ? std::make_unique<PosixReadFile>(fd, stamp) : nullptr;
    std::string folder;
    size_t stop = count;
    FolderStamp stopStamp;
    bool exactBefore = false;
    const int dir = walk.OpenFolder(count - 1, false, &folder, &stop, &stopStamp, &exactBefore);
    if (dir >= 0) {
        struct stat st;
        const bool stamped = ::fstat(dir, &st) == 0;
        std::string name;
        bool exact = false;
        if (FindName(dir, walk.Names().back(), true, &name, &exact)) {
            fd = OpenRegularFile(walk.Start(), JoinNames(folder, name), &stamp, true);
        } else if (stamped && exactBefore) {
            RememberMissing(path, *walk.Root(), folder, StampOf(st));
        }
        ::close(dir);
    } else if (stop < count && exactBefore) {
        RememberMissing(path, *walk.Root(), folder, stopStamp);
    }
    return fd >= 0 ? std::make_unique<PosixReadFile>(fd, stamp) : nullptr;
}

std::unique_ptr<IFile> PosixFileSystem::CreateTemporary(const std::string& folder, const std::string& prefix,
                                                        bool privateFile, std::string* path, const std::string& replaces)
{
    ForgetMissingPaths();
    // A file that replaces another is always made in that one's folder, through one handle.
    Entry target;
    const std::string folderText = FolderText(replaces.empty() ? folder : FolderOf(replaces));
    int dir = -1;
    if (!replaces.empty()) {
        if (!LocateEntry(replaces, &target))
            return nullptr;
        dir = target.folder;
    } else {
        dir = OpenFolderPath(folderText, false);
        if (dir < 0)
            return nullptr;
        target.folder = dir;  // closed with target
    }
    // mkstemp makes the file private; a published file gets the usual permissions, and a file
    // that will replace another gets that one's, so a private file stays private.
    struct stat st;
    const bool replacing = target.exists && ::fstatat(dir, target.name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
    if (replacing && (st.st_mode & S_IWUSR) == 0) {
        // The player made the file read-only: it is left as it is.
        errno = EACCES;
        return nullptr;
    }
    mode_t mode = 0600;
    if (replacing) {
        // The owner keeps reading and writing, or the game could not read its own file back.
        mode = (st.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID)) | S_IRUSR | S_IWUSR;
        if (privateFile)
            mode &= 0700;
    } else if (!privateFile) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string stem = NewName(prefix);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return nullptr;
        std::string suffix;
        for (unsigned char r : random)
            suffix += kLetters[r % (sizeof kLetters - 1)];
        const std::string name = stem + suffix;
        const int fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        if ((mode != 0600 && ::fchmod(fd, mode) != 0)) {
            ::close(fd);
            ::unlinkat(dir, name.c_str(), 0);
            return nullptr;
        }
        std::FILE* f = ::fdopen(fd, "wb");
        if (!f) {
            ::close(fd);
            ::unlinkat(dir, name.c_str(), 0);
            return nullptr;
        }
        *path = (folderText == "/" ? std::string() : folderText) + "/" + prefix + suffix;
        return std::make_unique<PosixFile>(f);
    }
    return nullptr;
}

bool PosixFileSystem::Rename(const std::string& from, const std::string& to)
{
    ForgetMissingPaths();
    Entry source, target;
    if (!LocateEntry(from, &source) || !source.exists)
        return false;
    // Within one folder (a temporary and the file it replaces) both names are taken from the
    // same handle.
    if (FolderOf(from) == FolderOf(to)) {
        Walk walk;
        if (!walk.Split(to) || walk.Names().empty())
            return false;
        bool exact = false;
        FindName(source.folder, walk.Names().back(), walk.Root() != nullptr, &target.name, &exact);
        return ::renameat(source.folder, source.name.c_str(), source.folder, target.name.c_str()) == 0;
    }
    if (!LocateEntry(to, &target))
        return false;
    return ::renameat(source.folder, source.name.c_str(), target.folder, target.name.c_str()) == 0;
}

bool PosixFileSystem::SyncFolder(const std::string& path)
{
    const int fd = OpenFolderPath(path, false);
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
    Entry entry;
    return LocateEntry(path, &entry) && entry.exists && ::unlinkat(entry.folder, entry.name.c_str(), 0) == 0;
}

bool PosixFileSystem::MakeFolder(const std::string& path)
{
    ForgetMissingPaths();
    const int fd = OpenFolderPath(path, true);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool PosixFileSystem::ListFolder(const std::string& path, std::vector<FolderEntry>* entries)
{
    entries->clear();
    Walk walk;
    if (!walk.Split(path))
        return false;
    std::string relative;
    const int fd = walk.OpenFolder(walk.Names().size(), false, &relative);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        FolderEntry entry;
        entry.name = FromSystemText(e->d_name);
        struct stat st;
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            entry.isFolder = false;
        } else if (S_ISLNK(st.st_mode) && walk.Root()) {
            // Inside the game folder a link is followed only as every look-up there follows
            // it: while it stays inside.
            const int target = OpenBelowRoot(walk.Start(), JoinNames(relative, e->d_name), O_PATH | O_DIRECTORY);
            entry.isFolder = target >= 0;
            if (target >= 0)
                ::close(target);
        } else if (S_ISLNK(st.st_mode)) {
            entry.isFolder = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        } else {
            entry.isFolder = S_ISDIR(st.st_mode);
        }
        entries->push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

std::FILE* PosixFileSystem::OpenStream(const std::string& path, const char* mode)
{
    t_refusedNotRegular = false;
    const bool writes = std::strpbrk(mode, "wa+") != nullptr;
    if (writes)
        ForgetMissingPaths();
    Entry entry;
    if (!LocateEntry(path, &entry) || (!entry.exists && mode[0] == 'r'))
        return nullptr;
    int flags = std::strchr(mode, '+') ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    if (mode[0] == 'w')
        flags |= O_CREAT | O_TRUNC;
    else if (mode[0] == 'a')
        flags |= O_CREAT | O_APPEND;
    // Opened without waiting (a pipe would wait for its other end for ever) and kept only
    // when it is a regular file, which is then read and written the usual way. A pipe opened
    // for writing with no reader fails at once (ENXIO), a folder opened for writing too.
    flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = entry.root ? OpenBelowRoot(entry.root->fd, JoinNames(entry.relative, entry.name), flags, 0666)
                              : ::openat(entry.folder, entry.name.c_str(), flags, 0666);
    if (fd < 0) {
        t_refusedNotRegular = errno == ENXIO || errno == EISDIR;
        return nullptr;
    }
    struct stat st;
    const bool stated = ::fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        t_refusedNotRegular = stated && !S_ISREG(st.st_mode);
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, mode);
    if (!f)
        ::close(fd);
    return f;
}

bool CollapseDotNames(const std::string& path, std::vector<std::string>* names)
{
    names->clear();
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        std::string name = path.substr(pos, next - pos);
        pos = next + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            if (names->empty())
                return false;
            names->pop_back();
            continue;
        }
        names->push_back(std::move(name));
    }
    return true;
}

bool SetBeneathOpens(bool on)
{
    return g_beneathOpens.exchange(on);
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
