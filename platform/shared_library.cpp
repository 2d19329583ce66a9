#include "platform/shared_library.h"

#include <dlfcn.h>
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
    path.resize(slash);
    return Utf8ToCp932(path);
}

int SharedLibrary::Open(const std::string& absolutePath)
{
    Close();
    m_error.clear();
    if (absolutePath.empty() || absolutePath[0] != '/') {
        m_error = "not an absolute path";
        return 1;
    }
    std::string utf8 = Cp932ToUtf8(absolutePath);
    m_handle = dlopen(utf8.c_str(), RTLD_NOW | RTLD_LOCAL);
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
    std::string utf8 = Cp932ToUtf8(absolutePath);
    void* handle = dlopen(utf8.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

} // namespace platform
