// Shared libraries. A library is opened only by an absolute path: never by a bare name that
// the loader would look up on its own search path or in the current folder, and only when
// nobody but its owner (the user or root) could have put it there.
#pragma once

#include <string>

namespace platform {

// The running executable's absolute path in the program's text (CP932), to show or to name
// things by; never to open files by (a character CP932 cannot hold becomes '?'). Empty when
// unreadable.
std::string ExecutablePath();

// The folder of the running executable as an absolute path exactly as the system names it
// (no conversion, so it cannot turn into a look-alike folder), without a trailing '/';
// empty when it cannot be read.
std::string ExecutableFolder();

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary() { Close(); }

    // Opens the library at an absolute path exactly as the system names it. The file is taken
    // at its real path (links followed), and every folder from the program's own folder down
    // to it (only its own folder for a file outside the program's folder) must pass the test
    // of IsTrustedCodeFile, as must the file; a path in the program's folder whose real path
    // leaves it is refused. The file is opened once and loaded through that descriptor, so
    // what loads is what was checked. 0 on success, 1 when the path is not absolute, a check
    // fails, or the library cannot be opened (the reason is kept in LastError).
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
    int m_fd = -1;  // the checked file, which the library was loaded through
    std::string m_error;
};

} // namespace platform
