#include "platform/shared_library.h"

#include <dlfcn.h>
#include <link.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/text_encoding.h"

namespace platform {

namespace {

std::string ExecutablePathUtf8()
{
    std::string buffer(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
        return std::string();
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

} // namespace

std::string ExecutablePath()
{
    return Utf8ToCp932(ExecutablePathUtf8());
}

std::string ExecutableFolder()
{
    std::string path = ExecutablePathUtf8();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    path.resize(slash == 0 ? 1 : slash);
    return path;
}

namespace {

// Owned by the user or root, and writable by no one else.
bool IsTrustedEntry(const struct stat& st)
{
    return (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether path lies below folder (both real, absolute).
bool IsBelow(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace

int SharedLibrary::Open(const std::string& absolutePath)
{
    Close();
    m_error.clear();
    if (absolutePath.empty() || absolutePath[0] != '/') {
        m_error = "not an absolute path";
        return 1;
    }
    // What is checked is the file itself, wherever links lead: its real path.
    char* resolved = ::realpath(absolutePath.c_str(), nullptr);
    if (!resolved) {
        m_error = "no such file";
        return 1;
    }
    const std::string real = resolved;
    std::free(resolved);
    // Another user who could replace the file, or put one in any folder on the way to it,
    // would run code here: every folder from the program's own folder down must be trusted.
    // A file outside the program's folder has only its own folder checked.
    const std::string program = ExecutableFolder();
    const bool inProgram = !program.empty() && IsBelow(real, program);
    if (!program.empty() && IsBelow(absolutePath, program) && !inProgram) {
        m_error = "the file leads out of the program's folder";
        return 1;
    }
    const size_t fileSlash = real.rfind('/');
    size_t end = inProgram ? program.size() : (fileSlash == 0 ? 1 : fileSlash);
    for (;;) {
        const std::string folder = real.substr(0, end);
        struct stat dir;
        if (::lstat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || !IsTrustedEntry(dir)) {
            m_error = "the folder " + folder + " is owned or writable by another user";
            return 1;
        }
        if (end >= fileSlash)
            break;
        end = real.find('/', end + 1);
        if (end == std::string::npos || end > fileSlash)
            end = fileSlash;
    }
    // Opened once, without following a link, and loaded through that descriptor: what is
    // loaded is what was checked, whatever happens to the name in between. A pipe in its
    // place is not waited on: it is refused as not a regular file below.
    const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_error = "cannot be opened";
        return 1;
    }
    struct stat file;
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        ::close(fd);
        m_error = "not a regular file";
        return 1;
    }
    if (!IsTrustedEntry(file)) {
        ::close(fd);
        m_error = "the file is owned or writable by another user";
        return 1;
    }
    // The loader knows a library by the name it was opened by, and answers a later open of
    // that name with it: the descriptor stays open while the library is, so no other library
    // takes its name, and a name a library that stayed loaded still has is not used again.
    int held = fd;
    std::string byDescriptor;
    for (int attempt = 0;; ++attempt) {
        byDescriptor = "/proc/self/fd/" + std::to_string(held);
        void* existing = dlopen(byDescriptor.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        link_map* map = nullptr;
        const bool taken = existing && dlinfo(existing, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name &&
                           byDescriptor == map->l_name;
        if (existing)
            dlclose(existing);
        if (!taken)
            break;
        const int other = attempt < 64 ? ::fcntl(held, F_DUPFD_CLOEXEC, held + 1) : -1;
        ::close(held);
        held = other;
        if (held < 0) {
            m_error = "no name to load it by";
            return 1;
        }
    }
    m_handle = dlopen(byDescriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        ::close(held);
        const char* e = dlerror();
        m_error = e ? e : "dlopen failed";
        return 1;
    }
    m_fd = held;
    return 0;
}

int SharedLibrary::Close()
{
    if (!m_handle)
        return 0;
    void* handle = m_handle;
    m_handle = nullptr;
    const int result = dlclose(handle) == 0 ? 0 : 1;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    return result;
}

void* SharedLibrary::Symbol(const char* name) const
{
    if (!m_handle || !name)
        return nullptr;
    return dlsym(m_handle, name);
}

bool SharedLibrary::IsLoaded(const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath[0] != '/')
        return false;
    void* handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

} // namespace platform
