// The real program ended by what happens around it, each on a copy of the sample game under
// an X server of its own: the server going away, the window destroyed by another program, the
// server going or a stop signal while the system's quit box waits, a second start on the same
// game folder from another runtime folder, and a start outside a game folder with a display.
// However it ends, it ends by itself within a bound, saves the options where it ends as a
// close does, and leaves no sanitizer report and no window behind.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/await.h"
#include "tests/platform/child_process.h"
#include "tests/platform/xvfb_session.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The program's grace for an untaken stop signal, twice the tests' patience for its end: on a
// starved core one frame (the boot's, reading every database) can outlast the player's grace,
// and the test, not the machine's load, judges whether the end comes.
const std::string kLongGrace = "VDR_TEST_STOP_GRACE_MS=" + std::to_string(2 * vdr_test::kPatienceMs);

fs::path SourceRoot()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    return source ? fs::path(source) : fs::path(__FILE__).parent_path() / ".." / ".." / "..";
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Looks at the program and its X server until what is awaited comes, within the tests'
// patience: a program that never gets there is one the test still has to say something about.
bool WaitFor(const std::string& what, const std::function<bool()>& done)
{
    return vdr_test::AwaitPatiently(what, done, std::chrono::milliseconds(100));
}

// A private copy of the sample game with a runtime folder of its own.
class GameCopy {
public:
    explicit GameCopy(bool withQuitPanel = true)
    {
        if (!m_scratch.Made())
            return;
        root = m_scratch.Path();
        game = root / "demo";
        fs::copy(SourceRoot() / "demo", game, fs::copy_options::recursive);
        runtime = root / "run";
        mkdir(runtime.c_str(), 0700);
        if (!withQuitPanel) {
            // The game then asks with the system's message box.
            const fs::path config = game / "data1" / "config.xml";
            std::string text = ReadText(config);
            const size_t at = text.find("id=\"QUIT\"");
            if (at != std::string::npos) {
                const size_t begin = text.rfind('\n', at) + 1;
                const size_t end = text.find('\n', at);
                text.erase(begin, end - begin + 1);
            }
            std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
        }
    }
    fs::path Options() const { return game / "savedata" / "config.ini"; }

    vdr_test::ScratchFolder m_scratch{"vdr_end_"};
    fs::path root, game, runtime;
};

struct Program {
    pid_t pid = -1;
    fs::path errors;
};

// Starts the program in folder: on display with the video SDL picks, as a player's start does
// (empty: SDL's dummy video driver), SDL's dummy audio driver, the runtime folder given, standard error into errors, with leaks looked for where
// asked.
Program StartProgram(const fs::path& folder, const std::string& display, const fs::path& runtime,
                     const fs::path& errors, const std::vector<std::string>& moreEnvironment = {},
                     bool leaksChecked = false)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("SDL_", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
            entry.rfind("ASAN_OPTIONS=", 0) != 0 && entry.rfind("VDR_TEST_STOP_GRACE_MS=", 0) != 0)
            env.push_back(entry);
    }
    if (display.empty())
        env.push_back("SDL_VIDEODRIVER=dummy");
    else
        env.push_back("DISPLAY=" + display);
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    env.push_back(kLongGrace);
    // SDL's x11 driver and the GL libraries keep allocations for the life of the process.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : std::string()) +
                  (leaksChecked ? "detect_leaks=1" : "detect_leaks=0"));
    env.insert(env.end(), moreEnvironment.begin(), moreEnvironment.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string program = VDR_PROGRAM_PATH;
    Program started;
    started.errors = errors;
    started.pid = fork();
    if (started.pid == 0) {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 2) < 0 || dup2(fd, 1) < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    return started;
}

// The viewable top-level windows of a display, with the process id each names (0 for none).
struct TopWindow {
    Window id = 0;
    long pid = 0;
};

// A window may go between the tree's listing and a question about it (the program makes and
// drops windows as it starts and ends): the error that answers is expected, and Xlib's default
// handler would end the test with the program still running.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class XView {
public:
    explicit XView(const std::string& display) : m_display(XOpenDisplay(display.c_str()))
    {
        XSetErrorHandler(IgnoreXError);
    }
    ~XView()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool IsOpen() const { return m_display != nullptr; }

    std::vector<TopWindow> Windows()
    {
        std::vector<TopWindow> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return found;
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            TopWindow window;
            window.id = children[i];
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success && data) {
                if (items == 1 && format == 32)
                    window.pid = *reinterpret_cast<long*>(data);
                XFree(data);
            }
            found.push_back(window);
        }
        if (children)
            XFree(children);
        return found;
    }

    // Any top-level window, mapped or not.
    bool AnyWindow()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        return count > 0;
    }

    // Whether the window shows a picture the game drew: a pixel that is neither black (a window
    // not drawn yet) nor white (the server's root pattern, which shows through a window without
    // a background). The game's first frame is the loading picture, drawn in its frame loop.
    bool ShowsAPicture(Window window)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
            return false;
        XImage* image = XGetImage(m_display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                                  static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        const int screen = DefaultScreen(m_display);
        const unsigned long black = BlackPixel(m_display, screen), white = WhitePixel(m_display, screen);
        bool drawn = false;
        for (int y = 0; y < image->height && !drawn; ++y)
            for (int x = 0; x < image->width && !drawn; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                drawn = pixel != black && pixel != white;
            }
        XDestroyImage(image);
        return drawn;
    }

    Window WindowOf(pid_t pid)
    {
        for (const TopWindow& window : Windows())
            if (window.pid == pid)
                return window.id;
        return 0;
    }

    // What another program does to the window: destroys it.
    void Destroy(Window window)
    {
        XDestroyWindow(m_display, window);
        XSync(m_display, False);
    }

    // What a window manager's close button sends.
    void AskToClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

bool CanRun(std::string* why)
{
    if (access(VDR_PROGRAM_PATH, X_OK) != 0) {
        *why = std::string("no program ") + VDR_PROGRAM_PATH;
        return false;
    }
    return true;
}

// The sanitizer reports and Xlib's own last words, none of which may appear.
void ExpectCleanErrors(const std::string& errors)
{
    for (const char* bad : {"AddressSanitizer", "LeakSanitizer", "runtime error", "X connection to", "X Error of"})
        EXPECT_EQ(errors.find(bad), std::string::npos) << bad << " in:\n" << errors;
}

// The game on its own X server, in its frame loop (its window shows the first frame), with the
// options file of its start removed so that the end's own save can be seen.
class RunningGame {
public:
    explicit RunningGame(bool withQuitPanel = true) : copy(withQuitPanel) {}

    ~RunningGame()
    {
        if (program.pid > 0)
            vdr_test::EndChild(program.pid);
    }

    // False (with the reason in *why) when the game did not come up.
    bool Start(std::string* why)
    {
        if (!server.Start(800, 600, why))
            return false;
        view.emplace(server.Display());
        if (!view->IsOpen()) {
            *why = "cannot open " + server.Display();
            return false;
        }
        program = StartProgram(copy.game, server.Display(), copy.runtime, copy.root / "errors.txt");
        const bool up = WaitFor("the game's first frame on the X server", [&] {
            int status = 0;
            if (waitpid(program.pid, &status, WNOHANG) == program.pid) {
                program.pid = -1;
                return true;
            }
            window = view->WindowOf(program.pid);
            return window != 0 && fs::exists(copy.Options()) && view->ShowsAPicture(window);
        });
        if (!up || program.pid < 0) {
            *why = "the game did not come up; it said:\n" + ReadText(program.errors);
            return false;
        }
        // The game draws in its frame loop and the start's own options file is written (whole:
        // it is renamed into place); the end's is looked for.
        fs::remove(copy.Options());
        return true;
    }

    // The status the game ended with, when it ended within the tests' patience.
    std::optional<int> WaitForEnd()
    {
        std::optional<int> status = vdr_test::WaitForChild(program.pid);
        program.pid = -1;
        return status;
    }

    std::string Errors() const { return ReadText(program.errors); }

    GameCopy copy;
    testing_x11::XvfbSession server;
    std::optional<XView> view;
    Program program;
    Window window = 0;
};

// Ended as a close ends: status 0, the options saved, nothing reported.
void ExpectEndedAsACloseDoes(RunningGame& game, const std::optional<int>& status)
{
    const std::string errors = game.Errors();
    ASSERT_TRUE(status.has_value()) << "the game did not end; it said:\n" << errors;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "status " << *status << (WIFSIGNALED(*status) ? " (signal)" : "") << "; it said:\n" << errors;
    EXPECT_TRUE(fs::exists(game.copy.Options())) << "the options were not saved; it said:\n" << errors;
    ExpectCleanErrors(errors);
}

TEST(ProgramEndTest, TheXServerGoingEndsTheGameAsACloseDoes)
{
    std::string why;
    if (!CanRun(&why))
        GTEST_SKIP() << why;
    RunningGame game;
    ASSERT_TRUE(game.Start(&why)) << why;
    game.view.reset();
    game.server.Stop();
    ExpectEndedAsACloseDoes(game, game.WaitForEnd());
}

TEST(ProgramEndTest, TheWindowDestroyedByAnotherProgramEndsTheGameAsACloseDoes)
{
    std::string why;
    if (!CanRun(&why))
        GTEST_SKIP() << why;
    RunningGame game;
    ASSERT_TRUE(game.Start(&why)) << why;
    game.view->Destroy(game.window);
    ExpectEndedAsACloseDoes(game, game.WaitForEnd());
}

// Under a server that cannot hand OpenGL to a graphics processor (Xvfb has no direct rendering)
// the game shows its frames through the window's own image and never starts OpenGL: a context
// made there would only be let go, its rasteriser's threads left idle, and a server lost while
// it is made faults inside the GL library.
TEST(ProgramEndTest, UnderAServerWithoutAGraphicsProcessorTheGameStartsNoOpenGl)
{
    std::string why;
    if (!CanRun(&why))
        GTEST_SKIP() << why;
    RunningGame game;
    ASSERT_TRUE(game.Start(&why)) << why;
    const std::string proc = "/proc/" + std::to_string(game.program.pid);
    std::vector<std::string> glMapped;
    std::ifstream maps(proc + "/maps");
    for (std::string line; std::getline(maps, line);)
        for (const char* library : {"libGL.so", "libGLX", "libEGL", "_dri.so", "libgallium"})
            if (line.find(library) != std::string::npos)
                glMapped.push_back(line.substr(line.rfind(' ') + 1));
    std::vector<std::string> rasteriserThreads;
    for (const auto& task : fs::directory_iterator(proc + "/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.rfind("llvmpipe", 0) == 0 || name.rfind("softpipe", 0) == 0)
            rasteriserThreads.push_back(name);
    }
    EXPECT_TRUE(glMapped.empty()) << "mapped: " << glMapped.front();
    EXPECT_TRUE(rasteriserThreads.empty()) << rasteriserThreads.size() << " threads, " << rasteriserThreads.front();
    kill(game.program.pid, SIGTERM);
    ExpectEndedAsACloseDoes(game, game.WaitForEnd());
}

// The system's quit box is shown by a helper process; the game waits for its answer.
TEST(ProgramEndTest, WhileTheSystemQuitBoxWaitsTheXServerGoingOrAStopSignalEndsTheGame)
{
    std::string why;
    if (!CanRun(&why))
        GTEST_SKIP() << why;
    for (const bool serverGoes : {true, false}) {
        SCOPED_TRACE(serverGoes ? "the X server goes" : "SIGTERM");
        RunningGame game(false);
        ASSERT_TRUE(game.Start(&why)) << why;
        game.view->AskToClose(game.window);
        // The box is a window of its own beside the game's.
        const bool boxUp = WaitFor("the quit box", [&] { return game.view->Windows().size() >= 2; });
        ASSERT_TRUE(boxUp) << "no quit box came up; the game said:\n" << game.Errors();
        if (serverGoes) {
            game.view.reset();
            game.server.Stop();
        } else {
            kill(game.program.pid, SIGTERM);
        }
        ExpectEndedAsACloseDoes(game, game.WaitForEnd());
        if (!serverGoes) {
            // The box went with the game.
            EXPECT_TRUE(WaitFor("the game's windows to go", [&] { return game.view->Windows().empty(); }))
                << "a window stayed";
        }
    }
}

// The moments of the start at which the X server goes: where the program holds itself (its
// test switch names the moment and it stops there until continued) or what the test sees of
// it. Before the window is made and shown the game has read nothing and ends at once, saying
// why; from then on it ends as a close does. Where the server goes at a moment the test only
// sees, the program may be on either side of that line. Leaks are looked for too.
enum class Outcome { kNoWindow, kLostWhileMade, kAsAClose, kEither };
// What the test waits for: the program's own pause, or what it sees of the program.
enum class Seen { kPause, kAnyWindow, kViewableWindow, kOptionsWritten, kUp };

struct StartMoment {
    const char* name;
    Seen seen;
    const char* pauseAt;  // for kPause
    Outcome outcome;
};

const std::string kNoDisplay = "video: no display to show the game's window on (DISPLAY is ";
constexpr const char* kEndedForTheDisplay = "ディスプレイとの接続が切れたので終了します";
constexpr const char* kEndedForTheDisplayInEnglish = "The connection to the X server was lost, so the game ends";

const char* const kLostWhileMadeTexts[] = {"The connection to the X server was lost while the window was being made",
                                           "The connection to the X server was lost while waiting for its answer"};

bool SaysLostWhileMade(const std::string& errors)
{
    for (const char* text : kLostWhileMadeTexts)
        if (errors.find(text) != std::string::npos)
            return true;
    return false;
}

// Waits for the program to stop itself at its moment; false (with the reason) when it ended
// or did not get there within the tests' patience.
bool WaitForPause(pid_t pid, std::string* why)
{
    bool stopped = false, ended = false;
    int status = 0;
    const bool seen = vdr_test::AwaitPatiently(
        "the program to stop at its moment",
        [&] {
            if (waitpid(pid, &status, WNOHANG | WUNTRACED) != pid)
                return false;
            stopped = WIFSTOPPED(status);
            ended = !stopped;
            return true;
        },
        std::chrono::milliseconds(50));
    if (ended)
        *why = "the program ended before its moment, status " + std::to_string(status);
    else if (!seen)
        *why = "the program did not reach its moment";
    return stopped;
}

TEST(ProgramEndTest, TheXServerGoingAtEachMomentOfTheStartEndsTheGameWithoutACrash)
{
    std::string why;
    if (!CanRun(&why))
        GTEST_SKIP() << why;
    const StartMoment moments[] = {
        {"before the video starts", Seen::kPause, "video", Outcome::kNoWindow},
        {"before the window is made", Seen::kPause, "window", Outcome::kLostWhileMade},
        {"before its renderer is made", Seen::kPause, "renderer", Outcome::kLostWhileMade},
        {"once the window is made, before it is watched", Seen::kPause, "made", Outcome::kAsAClose},
        // SDL asks whether the window is already mapped and, on a lost connection, reads an
        // answer that never came: it waits for the map, or goes on as for a mapped window.
        {"before the window is shown", Seen::kPause, "show", Outcome::kEither},
        {"after the first frame is presented", Seen::kPause, "present", Outcome::kAsAClose},
        {"as soon as a window of the game's is on the server", Seen::kAnyWindow, nullptr, Outcome::kEither},
        {"as soon as the window is viewable", Seen::kViewableWindow, nullptr, Outcome::kEither},
        {"as soon as the start's options file is written", Seen::kOptionsWritten, nullptr, Outcome::kAsAClose},
        {"when the game is up", Seen::kUp, nullptr, Outcome::kAsAClose},
    };
    int displayRaces = 0;
    for (size_t m = 0; m < std::size(moments); ++m) {
        const StartMoment& moment = moments[m];
        SCOPED_TRACE(moment.name);
        GameCopy copy;
        testing_x11::XvfbSession server;
        ASSERT_TRUE(server.Start(800, 600, &why)) << why;
        std::vector<std::string> environment;
        if (moment.seen == Seen::kPause)
            environment.push_back(std::string("VDR_TEST_PAUSE_AT=") + moment.pauseAt);
        // Where the X server went, the program leaves SDL's video standing: what it holds is
        // not our leak (the suppressions name it), and anything else is.
        Program program =
            StartProgram(copy.game, server.Display(), copy.runtime, copy.root / "errors.txt", environment, true);
        if (moment.seen == Seen::kPause) {
            ASSERT_TRUE(WaitForPause(program.pid, &why)) << why << "; it said:\n" << ReadText(program.errors);
            // Another test's server, started as this one ends, takes the lowest free display
            // number: the game, yet to connect, would find that server there. The number is held
            // until the moment is over; where another server took it first, the moment is made
            // again.
            if (!server.StopAndHoldDisplay() && moment.outcome == Outcome::kNoWindow) {
                kill(program.pid, SIGKILL);
                kill(program.pid, SIGCONT);
                vdr_test::WaitForChild(program.pid);
                ASSERT_LT(++displayRaces, 3) << "other servers kept taking the display as it was freed";
                --m;
                continue;
            }
            kill(program.pid, SIGCONT);
        } else {
            std::optional<XView> view(std::in_place, server.Display());
            ASSERT_TRUE(view->IsOpen());
            const bool seen = WaitFor(std::string("the moment ") + moment.name, [&] {
                if (waitpid(program.pid, nullptr, WNOHANG) == program.pid) {
                    program.pid = -1;
                    return true;
                }
                switch (moment.seen) {
                case Seen::kAnyWindow:
                    return view->AnyWindow();
                case Seen::kViewableWindow:
                    return !view->Windows().empty();
                case Seen::kOptionsWritten:
                    return fs::exists(copy.Options());
                default:
                    return view->WindowOf(program.pid) != 0 && fs::exists(copy.Options());
                }
            });
            ASSERT_TRUE(seen && program.pid > 0) << "the moment did not come; it said:\n" << ReadText(program.errors);
            // The start's own options file is there: the end's save is looked for.
            if (moment.seen == Seen::kOptionsWritten || moment.seen == Seen::kUp)
                fs::remove(copy.Options());
            view.reset();
            server.Stop();
        }
        const std::optional<int> status = vdr_test::WaitForChild(program.pid);
        const std::string errors = ReadText(program.errors);
        ASSERT_TRUE(status.has_value()) << "the game did not end; it said:\n" << errors;
        ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status << " (signal); it said:\n" << errors;
        ExpectCleanErrors(errors);
        const bool lostWhileMade = WEXITSTATUS(*status) == 1 && SaysLostWhileMade(errors);
        const bool asAClose = WEXITSTATUS(*status) == 0 && fs::exists(copy.Options()) &&
                              errors.find(kEndedForTheDisplay) != std::string::npos &&
                              errors.find(kEndedForTheDisplayInEnglish) != std::string::npos;
        switch (moment.outcome) {
        case Outcome::kNoWindow:
            // No connection to make a window on: the start fails as it does without a display,
            // and says so, where SDL alone would go on in a video that shows nothing.
            EXPECT_TRUE(WEXITSTATUS(*status) == 1 && !fs::exists(copy.Options()) &&
                        errors.find(kNoDisplay + server.Display()) != std::string::npos)
                << "status " << WEXITSTATUS(*status) << "; it said:\n" << errors;
            break;
        case Outcome::kLostWhileMade:
            EXPECT_TRUE(lostWhileMade && !fs::exists(copy.Options()))
                << "status " << WEXITSTATUS(*status) << "; it said:\n" << errors;
            break;
        case Outcome::kAsAClose:
            EXPECT_TRUE(asAClose) << "status " << WEXITSTATUS(*status) << "; it said:\n" << errors;
            break;
        case Outcome::kEither:
            EXPECT_TRUE(lostWhileMade || asAClose) << "status " << WEXITSTATUS(*status) << "; it said:\n" << errors;
            break;
        }
    }
}

TEST(ProgramEndTest, OutsideAGameFolderWithADisplayItEndsWithoutWaitingForAClick)
{
    std::string why;
    if (!CanRun(&why))
        GTEST_SKIP() << why;
    testing_x11::XvfbSession server;
    ASSERT_TRUE(server.Start(800, 600, &why)) << why;
    GameCopy copy;
    const fs::path empty = copy.root / "elsewhere";
    fs::create_directory(empty);
    Program program = StartProgram(empty, server.Display(), copy.runtime, copy.root / "errors.txt");
    std::optional<int> status = vdr_test::WaitForChild(program.pid);
    const std::string errors = ReadText(program.errors);
    ASSERT_TRUE(status.has_value()) << "it did not end by itself; it said:\n" << errors;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status << "\n" << errors;
    EXPECT_NE(errors.find("Not a game folder"), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_empty(empty));
    ExpectCleanErrors(errors);
}

// Two starts on one game folder, each with its own runtime folder (as two sessions of one
// user, or two users, have): the second is turned away while the first runs.
TEST(ProgramEndTest, ASecondStartOnTheSameGameFolderFromAnotherRuntimeFolderIsTurnedAway)
{
    std::string why;
    if (!CanRun(&why))
        GTEST_SKIP() << why;
    GameCopy copy;
    const fs::path otherRuntime = copy.root / "run2";
    ASSERT_EQ(mkdir(otherRuntime.c_str(), 0700), 0);
    Program first = StartProgram(copy.game, "", copy.runtime, copy.root / "first.txt");
    const bool up = WaitFor("the first start's options file", [&] { return fs::exists(copy.Options()); });
    ASSERT_TRUE(up) << ReadText(first.errors);
    Program second = StartProgram(copy.game, "", otherRuntime, copy.root / "second.txt");
    std::optional<int> secondStatus = vdr_test::WaitForChild(second.pid);
    int firstStatus = 0;
    const bool firstRuns = waitpid(first.pid, &firstStatus, WNOHANG) == 0;
    kill(first.pid, SIGTERM);
    std::optional<int> firstEnd = vdr_test::WaitForChild(first.pid);
    const std::string said = ReadText(second.errors);

    EXPECT_TRUE(firstRuns);
    ASSERT_TRUE(secondStatus.has_value()) << "the second start kept running";
    EXPECT_TRUE(WIFEXITED(*secondStatus) && WEXITSTATUS(*secondStatus) == 1) << "status " << *secondStatus << "\n"
                                                                               << said;
    EXPECT_NE(said.find("もう起動しています"), std::string::npos) << said;
    ASSERT_TRUE(firstEnd.has_value());
    EXPECT_TRUE(WIFEXITED(*firstEnd) && WEXITSTATUS(*firstEnd) == 0) << ReadText(first.errors);
}

} // namespace
