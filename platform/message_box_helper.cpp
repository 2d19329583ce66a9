#include "platform/message_box_helper.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <X11/Xlib.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/stop_signals.h"
#include "platform/text_encoding.h"
#include "platform/window_system.h"

extern char** environ;

namespace platform {

namespace {

// The helper's mark: argv[1]; argv[2] the game's process id, argv[3] the buttons, argv[4] the
// caption, argv[5] the text.
constexpr const char* kHelperMark = "--vdr-system-message-box";

// The helper's exit statuses. Anything else (a signal, a crash) is no answer.
constexpr int kExitNoBox = 10;
constexpr int kExitOk = 11;
constexpr int kExitCancel = 12;

// In the helper: SDL shows the box from a process it forks; that one ends with the helper.
void ForkedByTheHelper() { prctl(PR_SET_PDEATHSIG, SIGKILL); }

// A display that goes ends the box without a word: the game says what happened.
int QuietEnd(Display*) { _exit(kExitNoBox); }

[[noreturn]] void RunHelper(char** argv)
{
    // Ends with the game (its thread that waits for the answer); a game that ended before this
    // line is seen by the parent's id.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (std::to_string(getppid()) != argv[2])
        _exit(kExitNoBox);
    pthread_atfork(nullptr, nullptr, ForkedByTheHelper);
    XSetIOErrorHandler(QuietEnd);
    PreferUtf8Locale();
    const bool okCancel = std::strcmp(argv[3], "1") == 0;
    SDL_MessageBoxButtonData data[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAnswerOk, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAnswerCancel, "Cancel"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = argv[4];
    box.message = argv[5];
    box.numbuttons = okCancel ? 2 : 1;
    box.buttons = data;
    int answer = 0;
    if (SDL_ShowMessageBox(&box, &answer) != 0)
        _exit(kExitNoBox);
    // Closed without a button: as the escape button.
    if (answer < 0)
        answer = okCancel ? kAnswerCancel : kAnswerOk;
    // Nothing of the program's own end runs here: the helper only answers.
    _exit(answer == kAnswerCancel ? kExitCancel : kExitOk);
}

// The helper and the box's own process, ended together (the helper leads its own group).
void EndHelper(pid_t helper)
{
    kill(-helper, SIGKILL);
    kill(helper, SIGKILL);
}

} // namespace

void RunMessageBoxHelperIfAsked(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], kHelperMark) == 0)
        RunHelper(argv);
}

int ShowMessageBoxInHelper(const std::string& textUtf8, const std::string& captionUtf8, int buttons)
{
    std::vector<char> self(4096);
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0 || static_cast<size_t>(length) >= self.size() - 1)
        return kAnswerNone;
    self[static_cast<size_t>(length)] = '\0';
    std::string parent = std::to_string(getpid());
    std::string kind = buttons == kMessageBoxOkCancel ? "1" : "0";
    std::string mark = kHelperMark;
    std::string caption = captionUtf8;
    std::string text = textUtf8;
    char* args[] = {self.data(), mark.data(), parent.data(), kind.data(), caption.data(), text.data(), nullptr};

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return kAnswerNone;
    // Its own group, so that ending it ends the box's process too; the stop signals at their
    // defaults, whatever this process does with them.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    pid_t helper = 0;
    const int spawned = posix_spawn(&helper, self.data(), nullptr, &attributes, args, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return kAnswerNone;

    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(helper, &status, WNOHANG);
        if (ended == helper)
            break;
        if (ended < 0 && errno != EINTR) {
            EndHelper(helper);
            return kAnswerNone;
        }
        // The answer no longer matters: the game ends as a confirmed quit does. The signal is
        // left for the frame loop.
        if (PendingStopSignal() != 0) {
            EndHelper(helper);
            while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
            }
            return kAnswerNone;
        }
        usleep(20 * 1000);
    }
    if (!WIFEXITED(status))
        return kAnswerNone;
    switch (WEXITSTATUS(status)) {
    case kExitOk:
        return kAnswerOk;
    case kExitCancel:
        return kAnswerCancel;
    default:
        return kAnswerNone;
    }
}

} // namespace platform
