#include "tests/platform/xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/platform/await.h"

extern char** environ;

namespace testing_x11 {

namespace {

std::uint32_t Be32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Runs argv and waits for it; the exit status, or -1 when it could not run.
int RunAndWait(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

XvfbSession::~XvfbSession()
{
    Stop();
    for (int fd : m_heldSockets)
        close(fd);
    if (!m_heldPath.empty())
        unlink(m_heldPath.c_str());
}

bool XvfbSession::Start(int width, int height, std::string* error)
{
    // A server that ends before it reports (another server took the display it chose, on a
    // machine where several start at once) is started again; what the last one said is kept.
    constexpr int kTries = 3;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        if (StartOnce(width, height, error))
            return true;
        if (!m_startedButSilent)
            return false;
    }
    return false;
}

bool XvfbSession::StartOnce(int width, int height, std::string* error)
{
    m_startedButSilent = false;
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "pipe failed";
        return false;
    }
    // Under the temporary folder the environment names, gone as soon as it is open.
    std::string logPath = (std::filesystem::temp_directory_path() / "vdr-xvfb-log-XXXXXX").string();
    const int log = mkstemp(logPath.data());
    if (log >= 0)
        unlink(logPath.c_str());
    // The server writes the display number it chose to the pipe once it is ready.
    std::string fd = std::to_string(fds[1]);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (log >= 0)
        posix_spawn_file_actions_adddup2(&actions, log, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        if (log >= 0)
            close(log);
        *error = "Xvfb could not be started (is the xvfb package installed?)";
        return false;
    }
    m_pid = pid;
    // Until the number's line comes or the server ends (the pipe's end closes with it); the
    // tests' patience only keeps a server that neither answers nor ends from holding the test
    // for ever, and lets the test say so.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, vdr_test::kPatienceMs) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        Stop();
        std::string said;
        if (log >= 0) {
            char buffer[4096];
            const ssize_t n = pread(log, buffer, sizeof buffer, 0);
            if (n > 0)
                said.assign(buffer, static_cast<size_t>(n));
        }
        m_startedButSilent = true;
        *error = "Xvfb did not report a display" + (said.empty() ? std::string() : "; it said:\n" + said);
    }
    if (log >= 0)
        close(log);
    if (number.empty())
        return false;
    m_display = ":" + number;
    return true;
}

void XvfbSession::Stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

bool XvfbSession::StopAndHoldDisplay()
{
    Stop();
    if (m_display.size() < 2)
        return false;
    // A server takes the first display number whose sockets it can bind: the abstract one and
    // the one in /tmp/.X11-unix. Both are bound here (not listened on), so the next server
    // passes the number by and a client that connects to it is refused.
    const std::string path = "/tmp/.X11-unix/X" + m_display.substr(1);
    bool held = true;
    for (bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
        const socklen_t length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
            close(fd);
            held = false;
            continue;
        }
        m_heldSockets.push_back(fd);
        if (!abstract)
            m_heldPath = path;
    }
    return held;
}

bool DecodeXwd(const std::vector<std::uint8_t>& file, Screenshot* out, std::string* error)
{
    if (file.size() < 100) {
        *error = "xwd output shorter than its header";
        return false;
    }
    const std::uint8_t* h = file.data();
    std::uint32_t headerSize = Be32(h), format = Be32(h + 8), width = Be32(h + 16), height = Be32(h + 20);
    std::uint32_t byteOrder = Be32(h + 28), bitsPerPixel = Be32(h + 44), bytesPerLine = Be32(h + 48);
    std::uint32_t redMask = Be32(h + 56), greenMask = Be32(h + 60), blueMask = Be32(h + 64);
    std::uint32_t colours = Be32(h + 76);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 || width > 16384 || height > 16384 ||
        bytesPerLine < width * (bitsPerPixel / 8) || redMask != 0xFF0000 || greenMask != 0xFF00 || blueMask != 0xFF) {
        *error = "xwd output is not a 24/32-bit ZPixmap of masks FF0000/FF00/FF (format " + std::to_string(format) +
                 ", " + std::to_string(bitsPerPixel) + " bits, " + std::to_string(width) + " x " +
                 std::to_string(height) + ")";
        return false;
    }
    std::uint64_t offset = std::uint64_t{headerSize} + std::uint64_t{colours} * 12;
    if (offset + std::uint64_t{bytesPerLine} * height > file.size()) {
        *error = "xwd output is shorter than its pixels";
        return false;
    }
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->pixels.resize(static_cast<size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = h + offset + static_cast<std::uint64_t>(y) * bytesPerLine;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t cell = bitsPerPixel / 8;
            const std::uint8_t* p = row + x * cell;
            std::uint32_t v = 0;
            for (std::uint32_t i = 0; i < cell; ++i)
                v |= std::uint32_t{p[i]} << (byteOrder == 0 ? 8 * i : 8 * (cell - 1 - i));
            out->pixels[static_cast<size_t>(y) * width + x] = v & 0xFFFFFF;
        }
    }
    return true;
}

bool TakeScreenshot(const std::string& display, Screenshot* out, std::string* error)
{
    std::string path = (std::filesystem::temp_directory_path() / "vdr_xwd_XXXXXX").string();
    int fd = mkstemp(path.data());
    if (fd < 0) {
        *error = "no temporary file";
        return false;
    }
    close(fd);
    int status = RunAndWait({"xwd", "-root", "-silent", "-display", display, "-out", path});
    std::vector<std::uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::uint8_t buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    unlink(path.c_str());
    if (status != 0) {
        *error = "xwd failed (is the x11-apps package installed?)";
        return false;
    }
    return DecodeXwd(bytes, out, error);
}

} // namespace testing_x11
