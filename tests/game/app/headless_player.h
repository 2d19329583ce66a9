// The headless player: the game's root object runs on the fake window backend with a fake
// clock, fed by scripted input (pointer moves, clicks and keys by frame), and writes chosen
// frames as PNG files. A run happens in a copy of the game's folder, so whatever the game
// writes (options, saves) stays out of the source tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake_clock.h"
#include "platform/fake_window_system.h"
#include "tests/scratch_folder.h"

namespace VDR {

class CGameMain;
namespace test {
class CScreenLayoutWatch;
}

class CHeadlessPlayer {
public:
    using Action = std::function<void(platform::FakeWindowSystem&)>;
    // Called after every frame with its number; true ends the run.
    using Watch = std::function<bool(CHeadlessPlayer&, CGameMain&, int frame)>;

    CHeadlessPlayer();
    ~CHeadlessPlayer();
    CHeadlessPlayer(const CHeadlessPlayer&) = delete;
    CHeadlessPlayer& operator=(const CHeadlessPlayer&) = delete;

    // Input reaches the game before the update pass of frame.
    void At(int frame, Action action);
    // The pointer's move carries the buttons held then, as a window's move message does (a
    // move with a button held is a drag).
    void MoveTo(int frame, int x, int y);
    // A button pushed or let go where the pointer is.
    void Press(int frame, bool right = false);
    void Release(int frame, bool right = false);
    // Moves there at frame, presses two frames later, releases two frames after that.
    void Click(int frame, int x, int y, bool right = false);
    // The key (keyboard code) down at frame, up two frames later.
    void PressKey(int frame, int code);
    // Writes the frame presented in frame to path as a PNG picture.
    void SaveFrame(int frame, const std::string& path);

    // Copies gameFolder to a new temporary folder and runs the game there until the watch
    // answers true, the game ends itself, or maxFrames have run. Returns the frames run.
    // Without copyFolder the game runs in gameFolder itself, which it keeps (a run that
    // follows an earlier process on its save folder).
    int Run(const std::string& gameFolder);

    // The folder the last run played in (kept until the player is destroyed).
    const std::string& RunFolder() const { return m_runFolder; }
    // Why the last run played no frame because its folders could not be made; empty otherwise.
    const std::string& RunError() const { return m_runError; }
    platform::FakeWindowSystem& Window() { return m_window; }
    platform::FakeClock& Clock() { return m_clock; }
    // The last frame presented (empty before the first).
    const platform::FakeWindowSystem::Frame& LastFrame() const
    {
        return m_window.frames.empty() ? m_noFrame : m_window.frames.back();
    }

    Watch watch;
    // Told of every input scripted through MoveTo, Press, Release, Click and PressKey, whoever
    // scripts it: the frame it reaches the game and what it is ("click 120,40", "key 0x1C").
    std::function<void(int frame, const std::string& what)> onInput;
    int maxFrames = 1000;
    // Mixes a frame's share of sound after every frame, so that sounds end as they would on a
    // device (states that wait for a sound go on); off, nothing ever plays out.
    bool mixSound = false;
    // Off, the machine has no audio device: no output can be opened.
    bool audioDevice = true;
    // Off, the frames asked for by SaveFrame are not written: the benchmarks time a frame up to
    // the watch, and encoding a picture there would be counted as the game's own time.
    bool savePictures = true;
    // Off, the work clock (how long a frame's loading has taken) is the fake clock too, which
    // stands still within a frame: a play does the same work in the same frames on any
    // machine. The benchmarks turn it on, so that a frame's budget is measured as on a device.
    bool realWorkClock = false;
    // The answer to every question of the system's message box (OK or cancel), and to the
    // game's own quit question: the player clicks YES for OK and NO for cancel once the question
    // waits. kAnswerNone: no box can be shown, and the quit question is left to the play.
    int messageBoxAnswer = platform::kAnswerOk;
    // The shared generator is seeded with this after the game's own set-up, so that a run
    // does not depend on the clock.
    std::uint32_t seed = 1;
    // When set, the files of this folder are copied into the run's save folder ("savedata")
    // before the game starts: a new start of the program on a save folder a run left.
    std::string saveFolder;
    bool copyFolder = true;

    // Called by the game root after each frame (on the application thread).
    void AfterFrame(CGameMain& root, int frame);

private:
    void Apply(int frame);
    void ScriptMove(int frame, int x, int y);
    void ScriptButton(int frame, bool right, bool down);
    void Tell(int frame, const std::string& what)
    {
        if (onInput)
            onInput(frame, what);
    }

    platform::FakeWindowSystem m_window;
    platform::FakeClock m_clock;
    std::map<int, std::vector<Action>> m_actions;
    std::map<int, std::string> m_saves;
    platform::FakeWindowSystem::Frame m_noFrame;
    std::string m_runFolder;
    std::string m_runError;
    // The copy of the game's folder the last run played in (none when it played in place).
    vdr_test::ScratchFolder m_copy;
    int m_framesRun = 0;
    // The buttons the scripted input holds down (the window's button bits).
    std::uintptr_t m_held = 0;
    bool m_stopAsked = false;
    // The frame until which the answer to the quit question is on its way.
    int m_quitAnswerUntil = -1;
    // The layout check of the pictures written during the run (with VDR_SCREEN_LAYOUT set).
    std::unique_ptr<test::CScreenLayoutWatch> m_layout;
};

// Writes a presented frame (32-bit XRGB rows) as an RGB PNG file; false when it cannot.
bool WriteFramePng(const platform::FakeWindowSystem::Frame& frame, const std::string& path);

// Pixels that differ between two frames of one size by more than tolerance in any channel.
int CountDifferentPixels(const platform::FakeWindowSystem::Frame& a, const platform::FakeWindowSystem::Frame& b,
                         int tolerance);

// The sample game's folder: VDR_SOURCE_DIR/demo, or the one of this source tree.
std::filesystem::path SampleGameFolder();

// A file of the build folder's "frames" folder (made when missing), where the plays leave the
// pictures of their key moments for a person to see.
std::string FramePath(const std::string& name);

// The centre of the YES and NO buttons of the game's own quit question (the panel stands at the
// screen's centre).
constexpr int kQuitYesX = 210, kQuitNoX = 430, kQuitButtonY = 256;
// Whether the game's own quit question is shown and waits for an answer.
bool QuitQuestionWaits(CGameMain& root);

// The centre of the new game's title menu plates (demo/ layout): x, and y of a row from the top.
constexpr int kTitleMenuX = 320;
constexpr int TitleMenuY(int row) { return 236 + 38 * row + 16; }
constexpr int kTitleNewGameRow = 0, kTitleContinueRow = 2, kTitleExitRow = 5;

} // namespace VDR
