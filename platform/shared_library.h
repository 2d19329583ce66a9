// Shared libraries. A library is opened only by an absolute path: never by a bare name that
// the loader would look up on its own search path or in the current folder.
#pragma once

#include <string>

namespace platform {

// The running executable's absolute path in system text (CP932); empty when unreadable.
std::string ExecutablePath();

// The folder of the running executable as an absolute path in system text (CP932), without
// a trailing '/'; empty when it cannot be read.
std::string ExecutableFolder();

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary() { Close(); }

    // Opens the library at an absolute path in system text. 0 on success, 1 when the path
    // is not absolute or the library cannot be opened (the reason is kept in LastError).
    int Open(const std::string& absolutePath);
    // 0 when closed (or not open), 1 when the system refused.
    int Close();
    bool IsOpen() const { return m_handle != nullptr; }
    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    const std::string& LastError() const { return m_error; }

    // Whether the library at that absolute path is mapped in the process now.
    static bool IsLoaded(const std::string& absolutePath);

private:
    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace platform
