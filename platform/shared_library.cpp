#include "platform/shared_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

bool IsTrustedCodeFile(const std::string& systemPath, std::string* reason)
{
    struct stat file;
    if (::stat(systemPath.c_str(), &file) != 0)
        return true;
    if (!S_ISREG(file.st_mode)) {
        *reason = "not a regular file";
        return false;
    }
    if (!IsTrustedEntry(file)) {
        *reason = "the file is owned or writable by another user";
        return false;
    }
    size_t slash = systemPath.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : systemPath.substr(0, slash);
    struct stat dir;
    if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || !IsTrustedEntry(dir)) {
        *reason = "the folder is owned or writable by another user";
        return false;
    }
    return true;
}

int SharedLibrary::Open(const std::string& absolutePath)
{
    Close();
    m_error.clear();
    if (absolutePath.empty() || absolutePath[0] != '/') {
        m_error = "not an absolute path";
        return 1;
    }
    // Another user who could replace the file, or put one in its folder, would run code here.
    if (!IsTrustedCodeFile(absolutePath, &m_error))
        return 1;
    m_handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* e = dlerror();
        m_error = e ? e : "dlopen failed";
        return 1;
    }
    return 0;
}

int SharedLibrary::Close()
{
    if (!m_handle)
        return 0;
    void* handle = m_handle;
    m_handle = nullptr;
    return dlclose(handle) == 0 ? 0 : 1;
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
