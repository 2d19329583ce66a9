#include "platform/single_instance.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <set>

namespace platform {

namespace {

constexpr char kFrontRequest[] = "front";

std::uint64_t Fnv1a(std::string_view text)
{
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool IsOurPrivateFolder(const std::string& folder, bool requirePrivateMode)
{
    struct stat st;
    if (folder.empty() || folder[0] != '/' || lstat(folder.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    return !requirePrivateMode || (st.st_mode & 077) == 0;
}

// The lock files this process holds. A record lock belongs to the process, so a second holder
// in the same process would be granted it again, and closing any descriptor of the file drops
// it: a second object asking for a lock held here is told it runs, without opening the file.
std::mutex g_heldMutex;
std::set<std::string> g_held;

bool FillAddress(const std::string& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The folder locks' descriptors, closed in a forked child by the fork handler (which may not
// lock or allocate).
constexpr int kFolderLockSlots = 8;
std::atomic<int> g_folderLockFds[kFolderLockSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};

void DropFolderLocksInChild()
{
    for (std::atomic<int>& slot : g_folderLockFds) {
        const int fd = slot.exchange(-1);
        if (fd >= 0)
            close(fd);
    }
}

} // namespace

FolderLock::~FolderLock()
{
    Release();
}

int FolderLock::Take(const std::string& folder)
{
    Release();
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(nullptr, nullptr, DropFolderLocksInChild); });
    // A lock on the open folder, shared by every descriptor of that one opening: a second
    // opening, in this process or another, is refused.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return kNoLock;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? kHeld : kNoLock;
    }
    for (int i = 0; i < kFolderLockSlots; ++i) {
        int none = -1;
        if (g_folderLockFds[i].compare_exchange_strong(none, fd)) {
            m_slot = i;
            break;
        }
    }
    m_fd = fd;
    return kTaken;
}

void FolderLock::Release()
{
    if (m_fd < 0)
        return;
    if (m_slot >= 0)
        g_folderLockFds[m_slot].store(-1);
    close(m_fd);
    m_fd = -1;
    m_slot = -1;
}

SingleInstance::SingleInstance(std::string runtimeFolder)
    : m_folder(runtimeFolder.empty() ? DefaultRuntimeFolder() : std::move(runtimeFolder))
{
}

SingleInstance::~SingleInstance()
{
    Release();
}

std::string SingleInstance::DefaultRuntimeFolder()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && IsOurPrivateFolder(xdg, false))
        return xdg;
    std::string folder = "/tmp/vdr-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    return folder;
}

bool SingleInstance::FolderIsPrivate() const
{
    // The fallback under /tmp must be ours alone; the system's runtime folder is trusted.
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    bool isXdg = xdg && m_folder == xdg;
    return IsOurPrivateFolder(m_folder, !isXdg);
}

std::string SingleInstance::PathFor(std::string_view name, const char* suffix) const
{
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    return m_folder + "/vdr-" + hex + suffix;
}

int SingleInstance::Create(std::string_view name)
{
    Release();
    if (!FolderIsPrivate())
        return kNoCheck;
    std::string lockPath = PathFor(name, ".lock");
    std::lock_guard<std::mutex> held(g_heldMutex);
    if (g_held.count(lockPath))
        return kRunning;
    m_lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_lockFd < 0)
        return (errno == ELOOP || errno == EISDIR) ? kOtherKind : kNoCheck;
    struct stat st;
    if (fstat(m_lockFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(m_lockFd);
        m_lockFd = -1;
        return kOtherKind;
    }
    // A process-owned record lock, not a lock on the open file: a child forked while the lock
    // is held (a message box's helper) does not hold it, and the kernel drops it when this
    // process ends however it ends, so a stale lock file is simply taken over.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(m_lockFd, F_SETLK, &whole) != 0) {
        const int error = errno;
        close(m_lockFd);
        m_lockFd = -1;
        return (error == EACCES || error == EAGAIN) ? kRunning : kNoCheck;
    }
    g_held.insert(lockPath);
    m_lockPath = lockPath;

    // We hold the lock: any socket file left there belongs to an instance that has ended.
    m_socketPath = PathFor(name, ".sock");
    sockaddr_un address;
    if (!FillAddress(m_socketPath, &address))
        return kFirst; // no channel; the lock alone still keeps a second instance out
    unlink(m_socketPath.c_str());
    m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listenFd, 4) != 0 || pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        if (m_listenFd >= 0)
            close(m_listenFd);
        m_listenFd = -1;
        return kFirst;
    }
    if (m_listener.Start([this] { Listen(); }) != 0) {
        close(m_listenFd);
        m_listenFd = -1;
    }
    return kFirst;
}

void SingleInstance::Release()
{
    if (m_wakePipe[1] >= 0) {
        char c = 0;
        (void)!write(m_wakePipe[1], &c, 1);
    }
    m_listener.Join();
    if (m_listenFd >= 0) {
        close(m_listenFd);
        unlink(m_socketPath.c_str());
        m_listenFd = -1;
    }
    for (int& fd : m_wakePipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    if (m_lockFd >= 0) {
        std::lock_guard<std::mutex> held(g_heldMutex);
        close(m_lockFd); // closing drops the record lock
        m_lockFd = -1;
        g_held.erase(m_lockPath);
        m_lockPath.clear();
    }
}

void SingleInstance::SetFrontRequestHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(m_hookMutex);
    m_hook = std::move(hook);
}

int SingleInstance::RequestFront(std::string_view name) const
{
    sockaddr_un address;
    if (!FillAddress(PathFor(name, ".sock"), &address))
        return 1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 1;
    int result = 1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && send(fd, kFrontRequest, sizeof kFrontRequest - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kFrontRequest - 1))
        result = 0;
    close(fd);
    return result;
}

void SingleInstance::Listen()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // A short request from a process of the same user; read a bounded amount and wait
        // no longer than a moment for it.
        char buffer[16] = {};
        size_t got = 0;
        while (got < sizeof kFrontRequest - 1) {
            pollfd cfd = {client, POLLIN, 0};
            if (poll(&cfd, 1, 500) <= 0)
                break;
            ssize_t n = recv(client, buffer + got, sizeof kFrontRequest - 1 - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        close(client);
        if (got == sizeof kFrontRequest - 1 && std::memcmp(buffer, kFrontRequest, got) == 0) {
            // Called under the lock, so that replacing the hook waits for a call in flight
            // and the old hook's target may go right after.
            std::lock_guard<std::mutex> lock(m_hookMutex);
            if (m_hook)
                m_hook();
        }
    }
}

} // namespace platform
