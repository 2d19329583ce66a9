/*
 * Plays the game without a screen by feeding scripted actions to a fake window and looking at the
 * result after each frame. Run prepares the folder, installs the fake window, clock and audio
 * backend, applies the actions of frame 0 and starts the application thread. From then on
 * AfterFrame drives the play on that thread: it saves pictures, answers the quit question, asks
 * the watch whether to stop, then applies the next frame's input. Run waits for the threads to end
 * before it takes the fakes away and returns the frame count.
 */
#include "tests/game/app/headless_player.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <png.h>
#include <stdlib.h>

#include "engine/core/mt_random.h"
#include "engine/files/data_file.h"
#include "engine/runtime/object_creater.h"
#include "engine/runtime/worker_thread.h"
#include "game/app/config_store.h"
#include "game/app/game_app.h"
#include "game/app/game_main.h"
#include "game/app/overlay_manager.h"
#include "game/app/quit_panel.h"
#include "game/tables/global_tables.h"
#include "platform/audio_output.h"

#include <vector>
#include "platform/window_system.h"
#include "tests/game/app/screen_layout.h"

namespace VDR {

namespace {

constexpr const char* kOggModule = "ogg.so";

// The game's application with a root that reports each frame to the player.
class CHeadlessApp : public CGameApp {
public:
    explicit CHeadlessApp(CHeadlessPlayer* player) : m_player(player) {}
    void MainThread() override
    {
        // The root lives on this thread's stack, and its callback is set before Run so that frame
        // 0 is reported too.
        CGameMain root;
        root.afterFrame = [this](CGameMain& r, int frame) { m_player->AfterFrame(r, frame); };
        root.Run();
    }

private:
    // Not owned; the player has to outlive the application thread, which Run ensures by waiting
    // for it.
    CHeadlessPlayer* m_player;
};

} // namespace

CHeadlessPlayer::CHeadlessPlayer() = default;

// Defined here, where CScreenLayoutWatch is complete: the header only declares it, and m_layout's
// unique_ptr needs the full type to delete it.
CHeadlessPlayer::~CHeadlessPlayer() = default;

// Actions of one frame run in the order they were added. One added for a frame whose input has
// already been applied does not run in that play.
void CHeadlessPlayer::At(int frame, Action action) { m_actions[frame].push_back(std::move(action)); }

void CHeadlessPlayer::ScriptMove(int frame, int x, int y)
{
    At(frame, [this, x, y](platform::FakeWindowSystem& w) {
        w.pointerX = x;
        w.pointerY = y;
        // m_held is read when the action runs, not when it is scripted, so a move carries the
        // buttons pressed by actions applied before it.
        w.Script(platform::kMessageMouseMove, m_held, 0);
    });
}

void CHeadlessPlayer::ScriptButton(int frame, bool right, bool down)
{
    At(frame, [this, right, down](platform::FakeWindowSystem& w) {
        const std::uintptr_t bit = right ? platform::kMouseRight : platform::kMouseLeft;
        // Only this button's bit changes, so one button can go up while the other stays held.
        m_held = down ? m_held | bit : m_held & ~bit;
        w.Script(down ? (right ? platform::kMessageRButtonDown : platform::kMessageLButtonDown)
                      : (right ? platform::kMessageRButtonUp : platform::kMessageLButtonUp));
    });
}

void CHeadlessPlayer::MoveTo(int frame, int x, int y)
{
    ScriptMove(frame, x, y);
    Tell(frame, "move " + std::to_string(x) + "," + std::to_string(y));
}

void CHeadlessPlayer::Press(int frame, bool right)
{
    ScriptButton(frame, right, true);
    Tell(frame, right ? "right press" : "press");
}

void CHeadlessPlayer::Release(int frame, bool right)
{
    ScriptButton(frame, right, false);
    Tell(frame, right ? "right release" : "release");
}

void CHeadlessPlayer::Click(int frame, int x, int y, bool right)
{
    ScriptMove(frame, x, y);
    ScriptButton(frame + 2, right, true);
    ScriptButton(frame + 4, right, false);
    // The observer is told once, at scripting time and with the frame of the move; for frame 10
    // the press follows at 12 and the release at 14.
    Tell(frame, std::string(right ? "right click " : "click ") + std::to_string(x) + "," + std::to_string(y));
}

void CHeadlessPlayer::PressKey(int frame, int code)
{
    // The code indexes the key table directly, so it must lie within it; 0x80 marks the key as
    // down and 0 as up.
    At(frame, [code](platform::FakeWindowSystem& w) { w.keys[static_cast<size_t>(code)] = 0x80; });
    At(frame + 2, [code](platform::FakeWindowSystem& w) { w.keys[static_cast<size_t>(code)] = 0; });
    char text[16];
    std::snprintf(text, sizeof text, "key 0x%02X", code & 0xFF);
    Tell(frame, text);
}

void CHeadlessPlayer::SaveFrame(int frame, const std::string& path) { m_saves[frame] = path; }

void CHeadlessPlayer::Apply(int frame)
{
    auto it = m_actions.find(frame);
    if (it == m_actions.end())
        return;
    // Taken out of the map before running, because an action may call At itself and would
    // otherwise grow the list being walked.
    std::vector<Action> actions = std::move(it->second);
    m_actions.erase(it);
    for (Action& action : actions)
        action(m_window);
}

void CHeadlessPlayer::AfterFrame(CGameMain& root, int frame)
{
    m_framesRun = frame + 1;
    if (m_layout)
        m_layout->SetRoot(root);
    if (mixSound) {
        if (platform::ManualAudioOutput* output = platform::ManualAudioOutput::Active()) {
            // One sixtieth of a second of sound, rounded down: a rate of 44100 would give 735
            // samples per channel. The mixed samples are dropped; rendering them only moves the
            // playing sounds on.
            constexpr int kFrameSamples = platform::kAudioRate / 60;
            static thread_local std::vector<float> mixed(kFrameSamples * platform::kAudioChannels);
            output->Render(mixed.data(), kFrameSamples);
        }
    }
    // Done once frame 0 is over, which replaces whatever seed the set-up left; the draws from
    // frame 1 on follow from this one.
    if (frame == 0)
        orvascoEngine::CMtRandom::Shared().Seed(seed);
    // Copied every frame, so a watch can change the answer in the middle of a play.
    m_window.messageBoxAnswer = messageBoxAnswer;
    // Saved before the watch is asked, so the picture is already on disk when the watch looks for
    // it. The request is dropped even with savePictures off.
    auto save = m_saves.find(frame);
    if (save != m_saves.end()) {
        if (savePictures)
            WriteFramePng(LastFrame(), save->second);
        m_saves.erase(save);
    }
    // The answer takes several frames to arrive, and the question still waits meanwhile. Seen at
    // frame 100, the click moves at 101, presses at 103 and releases at 105; no second click is
    // scripted before frame 107.
    if (messageBoxAnswer != platform::kAnswerNone && frame > m_quitAnswerUntil && QuitQuestionWaits(root)) {
        Click(frame + 1, messageBoxAnswer == platform::kAnswerOk ? kQuitYesX : kQuitNoX, kQuitButtonY);
        m_quitAnswerUntil = frame + 6;
    }
    // With maxFrames 1000 the close is asked for after frame 999. Frames may still follow Close,
    // and m_stopAsked keeps the watch from being called again in them.
    if (!m_stopAsked && ((watch && watch(*this, root, frame)) || frame + 1 >= maxFrames)) {
        m_stopAsked = true;
        root.Close();
    }
    if (m_layout)
        m_layout->FrameEnded();
    // Comes last, so that input scripted for the next frame by the watch or by the quit answer
    // above is still delivered.
    Apply(frame + 1);
}

int CHeadlessPlayer::Run(const std::string& gameFolder)
{
    m_runError.clear();
    std::filesystem::path previous = std::filesystem::current_path();
    if (copyFolder) {
        // A player run again plays in a new copy; the last one's goes first.
        m_copy = vdr_test::ScratchFolder("vdr_headless_");
        if (!m_copy.Made()) {
            m_runError = "no temporary folder could be made for a copy of \"" + gameFolder + "\"";
            return 0;
        }
        m_runFolder = m_copy.String();
        // A copy that fails (a full disk) ends the run with the reason, not the process.
        std::error_code copied;
        std::filesystem::copy(gameFolder, m_runFolder, std::filesystem::copy_options::recursive, copied);
        if (copied) {
            m_runError = "the game's folder \"" + gameFolder + "\" could not be copied: " + copied.message();
            return 0;
        }
    } else {
        m_copy.Remove();
        m_runFolder = gameFolder;
    }
    // Laid over the game's folder after that is in place, so these saves replace files of the same
    // name.
    if (!saveFolder.empty()) {
        const std::filesystem::path saves = std::filesystem::path(m_runFolder) / "savedata";
        std::error_code copied;
        std::filesystem::create_directories(saves, copied);
        if (!copied)
            std::filesystem::copy(saveFolder, saves,
                                  std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                                  copied);
        if (copied) {
            m_runError = "the save folder \"" + saveFolder + "\" could not be copied: " + copied.message();
            return 0;
        }
    }
    // Changed only after the copies, since relative gameFolder and saveFolder paths are meant from
    // the caller's folder.
    std::filesystem::current_path(m_runFolder);
    orvascoEngine::ResetBaseFolder();
    // Settings and tables outlive a run in this process, so they are emptied to keep an earlier
    // play from leaking into this one.
    ConfigStore().Clear();
    GlobalTables() = CGlobalTables();

    // The queued actions and pictures are not cleared here: they are the script given before Run.
    m_framesRun = 0;
    m_stopAsked = false;
    m_held = 0;
    // Only the last presented frame is kept: a long run would otherwise hold every frame.
    m_window.keepLastFrameOnly = true;
    platform::InstallWindowBackend(&m_window, &m_window);
    platform::SetClock(&m_clock);
    platform::SetWorkClock(realWorkClock ? nullptr : &m_clock);
    // Sound is mixed only when asked: nothing plays, and no audio device is needed.
    platform::AudioBackend audio = platform::GetAudioBackend();
    platform::SetAudioBackend(audioDevice ? platform::AudioBackend::Manual : platform::AudioBackend::None);
    // AfterFrame applies only the input of the frame after it, so frame 0 has to be served here,
    // before the thread starts.
    Apply(0);
    // The Ogg module, as the game's program loads it, when the build put it beside this program
    // (only that folder is searched).
    std::error_code noExe;
    const bool ogg = std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe", noExe).parent_path() / kOggModule);
    if (ogg)
        orvascoEngine::CObjectCreater::GetInstance()->LoadPlugIn(kOggModule);
    if (const char* report = std::getenv("VDR_SCREEN_LAYOUT"); report && *report) {
        m_layout = std::make_unique<test::CScreenLayoutWatch>();
        m_layout->reportFile = report;
    }
    orvascoEngine::RunAppThread(new CHeadlessApp(this));
    // Everything taken down below is used by the application thread, so the wait must come first.
    orvascoEngine::CThreadRegistry::GetInstance()->WaitAll();
    m_layout.reset();
    if (ogg)
        orvascoEngine::CObjectCreater::GetInstance()->ReleasePlugIn(kOggModule);
    // The audio backend returns to what the caller had; the clocks and the window go back to their
    // defaults.
    platform::SetAudioBackend(audio);
    platform::SetWorkClock(nullptr);
    platform::SetClock(nullptr);
    platform::InstallWindowBackend(nullptr, nullptr);

    std::filesystem::current_path(previous);
    orvascoEngine::ResetBaseFolder();
    return m_framesRun;
}

bool QuitQuestionWaits(CGameMain& root)
{
    // The overlay or the panel may be absent, which counts as no question. A locked input counts
    // as not waiting either, as a click would be scripted too early.
    auto* panel = root.GetOverlay() ? dynamic_cast<CQuitPanel*>(root.GetOverlay()->FindChild(COverlayManager::kLayerQuit))
                                    : nullptr;
    return panel && panel->GetState() == CQuitPanel::kAsking && root.GetInput() && !root.GetInput()->IsLocked();
}

bool WriteFramePng(const platform::FakeWindowSystem::Frame& frame, const std::string& path)
{
    // The layout check comes before the size test, so it also sees a picture that cannot be
    // written.
    if (test::CScreenLayoutWatch* layout = test::CScreenLayoutWatch::Active())
        layout->CheckPicture(path);
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.bytes.size() < static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4)
        return false;
    // The size test above has passed: a 640 by 480 frame needs at least 1228800 bytes, counted in
    // size_t to keep the product from overflowing int.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Made before the jump point: a write error jumps back past this function's own frames,
    // where nothing made after setjmp would be destroyed.
    std::vector<png_byte> row(static_cast<size_t>(frame.width) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A picture that could not be written whole (a full disk) is removed, not left half made.
    auto fail = [&] {
        // Accepts null pointers, so this also serves when either libpng structure could not be
        // made.
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(path.c_str());
        return false;
    };
    // With no error handler given, libpng reports an error by jumping back here, and setjmp then
    // returns non-zero.
    if (!info || setjmp(png_jmpbuf(png)))
        return fail();
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* src = frame.bytes.data() + static_cast<size_t>(y) * frame.width * 4;
        for (int x = 0; x < frame.width; ++x) {
            // The source stores blue first and the PNG wants red first: bytes 10, 20, 30, 0 become
            // 30, 20, 10, and the fourth is dropped.
            row[x * 3 + 0] = src[x * 4 + 2];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 0];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at closing, so a failure here also means an
    // incomplete picture.
    if (std::fclose(f) != 0) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

int CountDifferentPixels(const platform::FakeWindowSystem::Frame& a, const platform::FakeWindowSystem::Frame& b,
                         int tolerance)
{
    // Frames of different sizes cannot be compared; -1 keeps that apart from 0, which means no
    // difference.
    if (a.width != b.width || a.height != b.height || a.bytes.size() != b.bytes.size())
        return -1;
    int count = 0;
    for (size_t i = 0; i + 3 < a.bytes.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.bytes[i + c]) - int(b.bytes[i + c])) > tolerance) {
                ++count;
                // A pixel counts once however many channels differ. With tolerance 2, 100 against
                // 102 is equal and 100 against 103 is not; the fourth byte is not compared.
                break;
            }
    return count;
}

std::filesystem::path SampleGameFolder()
{
    // Without the variable the root is found from this source file's own path, three folders up.
    const char* source = std::getenv("VDR_SOURCE_DIR");
    const std::filesystem::path root = source ? std::filesystem::path(source)
                                              : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
    return root / "demo";
}

std::string FramePath(const std::string& name)
{
#ifdef VDR_FRAME_FOLDER
    const std::filesystem::path folder = VDR_FRAME_FOLDER;
#else
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vdr_frames";
#endif
    // A folder that cannot be made is not reported here; it shows when the picture's file fails to
    // open.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return (folder / name).string();
}

} // namespace VDR
