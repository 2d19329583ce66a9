// The whole game under random input for a long run, as a player who also quits, loses power
// and fills the disk. The test process plays nothing itself: it runs the game in child
// processes, one after another on one save folder, each from a seed of the run's printed seed.
// A child plays from the title with random moves, clicks, right clicks and keys (Escape, Enter,
// Space, Ctrl, the L key) in every scene it reaches; on some maps it plays to win, so that the
// intermission and the chapters after it are reached. The quit box answers yes in some
// children (the game then ends itself); some children are killed with SIGKILL at a frame or in
// the middle of a disk step; for stretches of a child's run one write step (creating the
// temporary file, writing, closing, the rename, the folder's sync) fails. Before each child
// plays, every save file, the continue file and the settings file load whole with the game's
// own loaders; while on a map the world's rules hold every frame. A child that crashes, reports
// a sanitizer error or a leak, or stops answering fails the run with the seed.
// Half way the settings file gets the clear marks, as after an ending, so that the title's
// dictionaries are played too.
//   VDR_SOAK_FRAMES (default 500000: frames over all children) and VDR_SOAK_SEED (default: the
//   clock) set the run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "engine/files/data_file.h"
#include "game/app/game_main.h"
#include "game/app/game_options.h"
#include "game/app/overlay_manager.h"
#include "game/app/game_scene_factory.h"
#include "game/scene/scene_stack.h"
#include "game/data/progress_store.h"
#include "game/data/story_files.h"
#include "game/gui/game_input.h"
#include "game/intermission/intermission_scene.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/states/slg_scene.h"
#include "game/story/save_files.h"
#include "platform/fake_file_system.h"
#include "platform/file_system.h"
#include "tests/engine/files/forwarding_file_system.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/soak_record.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/soak_world_check.h"
#include "tests/platform/await.h"
#include "tests/scratch_folder.h"

namespace VDR::whole_soak {

constexpr int kKeyEscape = 0x01;
constexpr int kKeyEnter = 0x1C;
constexpr int kKeyCtrl = 0x1D;
constexpr int kKeyL = 0x26;
constexpr int kKeySpace = 0x39;
// A scene that keeps the pointer hidden, the input locked or a fade running this long has
// stopped letting the player on.
constexpr int kNotReadyFrames = 6000;
// A child that presents no frame for the tests' patience has hung: far longer than any frame
// takes, the boot's on a starved core included. The soak ends it itself to name the seed.
constexpr std::chrono::minutes kHung = vdr_test::kPatience;
constexpr int kSceneSlots = 32;
// The stuck message lists this many of the child's inputs and overlay changes, the last ones
// before it stopped letting the player on.
constexpr std::size_t kRecentEvents = 24;

int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// What a child tells the test process, in memory shared across the fork.
struct Shared {
    std::atomic<int> frames;
    std::atomic<int> mapFrames;
    std::atomic<int> mapStarts;
    std::atomic<int> waitingForKill;
    std::atomic<int> diskSteps;
    std::atomic<int> failedSteps;
    std::atomic<int> quitAsked;
    std::atomic<int> sceneFrames[kSceneSlots];
    char fault[4096];
};

// What the test process picks for one child.
struct ChildPlan {
    int index = 0;
    std::uint32_t seed = 1;
    // Frames the child plays at most (0: it only checks the files).
    int frames = 0;
    // The frame at which the child waits to be killed; -1: never.
    int killFrame = -1;
    // With killFrame: the kill comes at the first disk step from that frame on.
    bool killInStep = false;
    bool quitYes = false;
    // Before playing, the settings file is given the clear marks that an ending writes, so the
    // title offers what a cleared game offers (the dictionaries).
    bool markClear = false;
};

// The file system of a child: the fault-injecting one, and a stop on a chosen disk step where
// the test process kills the child.
class StoppingFileSystem final : public vdr_test::CForwardingFileSystem {
public:
    StoppingFileSystem(platform::FakeFileSystem& inner, Shared& shared)
        : CForwardingFileSystem(inner), m_fake(inner), m_shared(shared)
    {
    }

    bool armed = false;

    void Step()
    {
        ++m_shared.diskSteps;
        if (m_fake.failRename || m_fake.failWrite || m_fake.failClose || m_fake.failCreateTemporary ||
            m_fake.failSyncFolder)
            ++m_shared.failedSteps;
        if (!armed)
            return;
        m_shared.waitingForKill = 1;
        for (;;)
            pause();
    }

    std::unique_ptr<platform::IFile> CreateTemporary(const std::string& folder, const std::string& prefix,
                                                     bool privateFile, std::string* path,
                                                     const std::string& replaces) override
    {
        Step();
        std::unique_ptr<platform::IFile> file = m_inner.CreateTemporary(folder, prefix, privateFile, path, replaces);
        return file ? std::make_unique<File>(std::move(file), *this) : nullptr;
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        Step();
        return m_inner.Rename(from, to);
    }
    bool SyncFolder(const std::string& path) override
    {
        Step();
        return m_inner.SyncFolder(path);
    }
    bool Remove(const std::string& path) override
    {
        Step();
        return m_inner.Remove(path);
    }

private:
    class File final : public platform::IFile {
    public:
        File(std::unique_ptr<platform::IFile> inner, StoppingFileSystem& owner) : m_file(std::move(inner)), m_owner(owner)
        {
        }
        std::int64_t Size() override { return m_file->Size(); }
        bool Seek(std::uint64_t offset) override { return m_file->Seek(offset); }
        std::size_t Read(void* destination, std::size_t n) override { return m_file->Read(destination, n); }
        bool Write(const void* source, std::size_t n) override
        {
            m_owner.Step();
            return m_file->Write(source, n);
        }
        bool Close() override
        {
            m_owner.Step();
            return m_file->Close();
        }

    private:
        std::unique_ptr<platform::IFile> m_file;
        StoppingFileSystem& m_owner;
    };

    platform::FakeFileSystem& m_fake;
    Shared& m_shared;
};

// Every save file, the continue file and the settings file of the working folder's save
// folder (and a settings file of the game folder) loads whole; the first that does not, or empty.
std::string SavedFilesFault()
{
    namespace fs = std::filesystem;
    const fs::path folder = kSaveFileFolder;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return {};
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const int slot = SaveSlotOfName(name);
        if (slot < 0)
            continue;
        CProgressStore store;
        if (LoadFromSlot(store, slot, kSaveFileFolder) != 1)
            return "the save file savedata/" + name + " does not load whole";
    }
    if (fs::exists(folder / "data4.con")) {
        CAiFactory ai;
        if (!CheckContinueFile(ContinueFilePath(), &ai))
            return "the continue file savedata/data4.con does not load whole";
    }
    const std::pair<const char*, const char*> options[] = {{"savedata/config.ini", "savedata/"},
                                                           {"config.ini", ""}};
    for (const auto& [path, where] : options) {
        if (!fs::exists(path))
            continue;
        CGameOptions record;
        if (ReadOptions(&record, where) != 0)
            return std::string("the settings file ") + path + " does not load whole";
    }
    return {};
}

// The shown, active buttons at and below obj (as FindInTree walks the tree, hidden parts left out).
void CollectButtons(CGuiObject* obj, std::vector<CButton*>* out)
{
    if (!obj || !obj->IsVisible())
        return;
    if (auto* button = dynamic_cast<CButton*>(obj)) {
        if (button->IsActive())
            out->push_back(button);
        return;
    }
    if (auto* item = dynamic_cast<CCircleItem*>(obj))
        return CollectButtons(item->GetHeld(), out);
    if (auto* dialog = dynamic_cast<CYesNoDialog*>(obj))
        return CollectButtons(dialog->Panel(), out);
    if (auto* pages = dynamic_cast<CCtrlPanel*>(obj))
        return CollectButtons(pages->GetCurrentPage(), out);
    if (auto* panel = dynamic_cast<CPanel*>(obj)) {
        for (CGuiObject* child : panel->ChildList().Children())
            CollectButtons(child, out);
        return;
    }
    if (auto* container = dynamic_cast<CGuiContainer*>(obj))
        for (CGuiObject* child : container->Children())
            CollectButtons(child, out);
}

// The buttons a player could click now: the top scene's, the intermission's screen's and the
// top map state's.
std::vector<CButton*> ClickableButtons(CGameMain& root)
{
    std::vector<CButton*> buttons;
    if (!root.GetSceneControl())
        return buttons;
    CGuiObject* top = root.GetSceneControl()->TopScene().get();
    CollectButtons(top, &buttons);
    if (auto* inter = dynamic_cast<CIntermissionScene*>(top); inter && inter->Screens() && inter->Screens()->TopScene())
        CollectButtons(inter->Screens()->TopScene().get(), &buttons);
    if (auto* map = dynamic_cast<CSlgScene*>(top))
        CollectButtons(test::TopMapState(*map), &buttons);
    return buttons;
}

// One child's play (in the child process): checks the files, then plays plan.frames frames at
// most. Returns the process's exit code: 0 when nothing was found.
int PlayChild(const std::string& folder, const ChildPlan& plan, Shared& shared)
{
    auto fail = [&](const std::string& what) {
        std::snprintf(shared.fault, sizeof shared.fault, "%s", what.c_str());
        return 3;
    };
    std::filesystem::current_path(folder);
    orvascoEngine::ResetBaseFolder();
    std::string fault = SavedFilesFault();
    if (!fault.empty())
        return fail(fault);
    if (plan.frames <= 0)
        return 0;
    if (plan.markClear) {
        CGameOptions record;
        ReadOptions(&record, "savedata/");
        record.clearMark1 = record.clearMark2 = record.trueEndingMark = 1;
        if (SaveOptions(record, "savedata/") != 0)
            return fail("cannot write the clear marks into savedata/config.ini");
    }

    std::mt19937 rng(plan.seed);
    platform::FakeFileSystem faulty(platform::FileSystem());
    StoppingFileSystem disk(faulty, shared);
    platform::SetFileSystem(&disk);
    bool* const faults[] = {&faulty.failRename, &faulty.failWrite, &faulty.failClose, &faulty.failCreateTemporary,
                            &faulty.failSyncFolder};
    auto clearFaults = [&] {
        for (bool* f : faults)
            *f = false;
    };
    // A write step fails from the start now and then (the settings file is written at boot).
    if (rng() % 5 == 0)
        *faults[rng() % 5] = true;
    bool faulting = false;
    int faultToggle = 200 + static_cast<int>(rng() % 3000);

    CHeadlessPlayer player;
    player.copyFolder = false;
    player.seed = plan.seed;
    player.mixSound = true;
    player.messageBoxAnswer = plan.quitYes ? platform::kAnswerOk : platform::kAnswerCancel;
    player.maxFrames = plan.frames;

    int busyUntil = -1;
    bool inMap = false;
    CSlgScene* mapScene = nullptr;
    std::optional<test::CChapterOneDriver> driver;
    int lastTop = -100, notReadySince = 0;
    // What the child did last, and when the help window and the quit question came and went:
    // a stall names the sequence that led to it.
    test::CSoakRecord record(player);
    auto note = [&](int frame, std::string what) { record.Note(frame, std::move(what)); };
    bool helpShown = false, quitShown = false;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        shared.frames = frame + 1;
        faulty.steps.clear();
        const int top = test::TopSceneId(root);
        if (COverlayManager* overlay = root.GetOverlay()) {
            const bool help = overlay->FindChild(COverlayManager::kLayerHelp) != nullptr;
            const bool quit = overlay->FindChild(COverlayManager::kLayerQuit) != nullptr;
            if (help != helpShown)
                note(frame, help ? "help opens" : "help gone");
            if (quit != quitShown)
                note(frame, quit ? "quit question opens" : "quit question gone");
            helpShown = help;
            quitShown = quit;
        }
        ++shared.sceneFrames[top >= 0 && top < kSceneSlots ? top : kSceneSlots - 1];

        if (plan.killFrame >= 0 && frame >= plan.killFrame) {
            if (!plan.killInStep) {
                shared.waitingForKill = 1;
                for (;;)
                    pause();
            }
            disk.armed = true;
        }
        if (frame >= faultToggle) {
            clearFaults();
            faulting = !faulting;
            if (faulting)
                *faults[rng() % 5] = true;
            faultToggle = frame + (faulting ? 100 + static_cast<int>(rng() % 3000) : 500 + static_cast<int>(rng() % 6000));
        }

        // The map's world, also under an exchange's animation scene above it.
        if (top == kSceneMapBattle || (inMap && top == kSceneBattleDemo)) {
            if (!inMap) {
                ++shared.mapStarts;
                // Some maps are played to win, so that the game goes on past them.
                if (rng() % 3 == 0)
                    driver.emplace(test::CChapterOneDriver::Play::kToWin);
                else
                    driver.reset();
            }
            inMap = true;
            ++shared.mapFrames;
            if (top == kSceneMapBattle)
                mapScene = test::TopSceneAs<CSlgScene>(root);
            if (mapScene) {
                fault = test::SoakWorldFault(*mapScene);
                if (!fault.empty()) {
                    fault = "on a map: " + fault;
                    return true;
                }
            }
        } else {
            inMap = false;
            mapScene = nullptr;
            driver.reset();
        }

        // A scene that keeps the player away.
        if (top != lastTop || test::ReadyForPlayer(root, top)) {
            lastTop = top;
            notReadySince = frame;
        } else if (frame - notReadySince > kNotReadyFrames) {
            IGameInput* input = root.GetInput();
            fault = "scene " + std::to_string(top) + " kept the player away for " +
                    std::to_string(frame - notReadySince) + " frames: pointer " +
                    (input && input->IsCursorVisible() ? "shown" : "hidden") + ", input " +
                    (input && input->IsLocked() ? "locked" : "free") + ", fade " +
                    (root.IsFadeIdle() ? "idle" : "running") + " (picture: " + FramePath("soak_stuck.png") + "); last:";
            // The events around the last frame the player had the game: the cause lies there.
            fault += record.Before(notReadySince, kRecentEvents);
            fault += " (last ready at " + std::to_string(notReadySince) + ")";
            WriteFramePng(p.LastFrame(), FramePath("soak_stuck.png"));
            return true;
        }

        if (driver && top == kSceneMapBattle) {
            driver->Step(p, root, frame);
            // The driver's own pace; now and then a random click still comes through.
            if (rng() % 400 != 0)
                return false;
        }
        if (frame < busyUntil)
            return false;
        const int x = static_cast<int>(rng() % 640), y = static_cast<int>(rng() % 480);
        switch (rng() % 20) {
        case 0: case 1: case 2: case 3: case 4:
            p.MoveTo(frame + 1, x, y);
            busyUntil = frame + 1;
            break;
        case 5: case 6: case 7: case 8:
            p.Click(frame + 1, x, y);
            busyUntil = frame + 5;
            break;
        case 9: case 10: case 11: {
            // A button the screen offers, found by the tree (half of the left clicks).
            const std::vector<CButton*> buttons = ClickableButtons(root);
            int bx = x, by = y;
            if (!buttons.empty())
                test::ButtonScreenPoint(*buttons[rng() % buttons.size()], &bx, &by);
            p.Click(frame + 1, bx, by);
            busyUntil = frame + 5;
            break;
        }
        case 12: case 13:
            p.Click(frame + 1, x, y, true);
            busyUntil = frame + 5;
            break;
        case 14: {
            const int key = rng() % 2 ? kKeyEnter : kKeySpace;
            p.PressKey(frame + 1, key);
            busyUntil = frame + 3;
            break;
        }
        case 15:
            p.PressKey(frame + 1, kKeyCtrl);
            busyUntil = frame + 3;
            break;
        case 16:
            // Escape asks to quit; the L key leaves (or retries) a map.
            if (rng() % 40 == 0) {
                p.PressKey(frame + 1, kKeyEscape);
                ++shared.quitAsked;
            } else if (rng() % 8 == 0) {
                p.PressKey(frame + 1, kKeyL);
            }
            busyUntil = frame + 3;
            break;
        default:
            busyUntil = frame + 1 + static_cast<int>(rng() % 30);
            break;
        }
        return false;
    };
    player.Run(folder);
    platform::SetFileSystem(nullptr);
    if (!fault.empty())
        return fail(fault);
    return 0;
}

// Runs one child to its end. Empty when it ended well (by itself or by the kill it waited for);
// otherwise what went wrong.
std::string RunChild(const std::string& folder, const ChildPlan& plan, Shared& shared)
{
    shared.frames = 0;
    shared.waitingForKill = 0;
    shared.fault[0] = 0;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0)
        return "cannot start a child process";
    if (pid == 0) {
        const int code = PlayChild(folder, plan, shared);
        // An ordinary end: the static objects go and the sanitizer looks for leaks (a leak
        // fails the child).
        std::exit(code);
    }
    int lastFrames = -1;
    auto lastProgress = std::chrono::steady_clock::now();
    bool killed = false;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (shared.waitingForKill && !killed) {
            kill(pid, SIGKILL);
            killed = true;
        }
        const int frames = shared.frames;
        const auto now = std::chrono::steady_clock::now();
        if (frames != lastFrames) {
            lastFrames = frames;
            lastProgress = now;
        } else if (!killed && now - lastProgress > kHung) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return "no frame for " + std::to_string(kHung.count()) + " min at frame " + std::to_string(frames);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return {};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    std::string what = shared.fault[0] ? std::string(shared.fault) : std::string("no message: see the report above");
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + what + ")";
    return "exit code " + std::to_string(WEXITSTATUS(status)) + " (" + what + ")";
}

// The check at each start names a file cut short, whichever of the three it is.
TEST(WholeGameSoakTest, AFileCutShortFailsTheStartWithItsName)
{
    namespace fs = std::filesystem;
    const vdr_test::ScratchFolder scratch("vdr_whole_soak_check_");
    ASSERT_TRUE(scratch.Made());
    const fs::path& folder = scratch.Path();
    fs::create_directories(folder / "savedata");
    const fs::path previous = fs::current_path();
    // Relative names resolve against the file layer's base folder, which an earlier test in
    // this process may have fixed at its own folder: both follow the change and come back.
    fs::current_path(folder);
    orvascoEngine::ResetBaseFolder();
    CProgressStore store;
    const int saved = SaveToSlot(store, 1, kSaveFileFolder);
    const int options = SaveOptions(CGameOptions(), "savedata/");
    fs::current_path(previous);
    orvascoEngine::ResetBaseFolder();
    ASSERT_EQ(saved, 0);
    ASSERT_EQ(options, 0);
    fs::copy_file(folder / "savedata" / "001.sav", folder / "savedata" / "data4.con");

    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* shared = new (memory) Shared{};
    const ChildPlan checkOnly;
    // A save file is not a continue file (it lacks the map's record).
    EXPECT_NE(RunChild(folder.string(), checkOnly, *shared).find("savedata/data4.con"), std::string::npos);
    fs::remove(folder / "savedata" / "data4.con");
    EXPECT_EQ(RunChild(folder.string(), checkOnly, *shared), "");
    for (const char* name : {"001.sav", "config.ini"}) {
        const fs::path file = folder / "savedata" / name;
        const fs::path whole = folder / "whole";
        fs::copy_file(file, whole);
        fs::resize_file(file, fs::file_size(file) / 2);
        EXPECT_NE(RunChild(folder.string(), checkOnly, *shared).find(std::string("savedata/") + name), std::string::npos)
            << name;
        fs::rename(whole, file);
    }
    munmap(memory, sizeof(Shared));
}

TEST(WholeGameSoakTest, TheGameStandsRandomInputQuitsKillsAndFailedWrites)
{
    const std::filesystem::path game = SampleGameFolder();
    if (!std::filesystem::exists(game / "map" / "01_moor_road.map"))
        GTEST_SKIP() << "no chapter 1 in the sample game";
    const int frames = EnvInt("VDR_SOAK_FRAMES", 500000);
    const auto clockSeed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned seed = static_cast<unsigned>(EnvInt("VDR_SOAK_SEED", static_cast<int>(clockSeed & 0x7FFFFFFF)));
    std::printf("whole-game soak seed %u, %d frames (VDR_SOAK_SEED=%u repeats it)\n", seed, frames, seed);
    std::fflush(stdout);
    RecordProperty("seed", static_cast<int>(seed));

    const vdr_test::ScratchFolder scratch("vdr_whole_soak_");
    ASSERT_TRUE(scratch.Made());
    const std::string folder = scratch.String();
    std::filesystem::copy(game, folder, std::filesystem::copy_options::recursive);

    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* shared = new (memory) Shared{};

    std::mt19937 rng(seed);
    const auto started = std::chrono::steady_clock::now();
    long long total = 0;
    int children = 0, kills = 0, stepKills = 0;
    bool marked = false;
    std::string fault;
    while (total < frames && fault.empty()) {
        ChildPlan plan;
        plan.index = children;
        plan.seed = static_cast<std::uint32_t>(rng());
        plan.frames = static_cast<int>(std::min<long long>(frames - total, 3000 + rng() % 40000));
        plan.quitYes = rng() % 4 == 0;
        // Half way, the player has cleared the game once.
        plan.markClear = !marked && total >= frames / 2;
        marked = marked || plan.markClear;
        const unsigned killKind = rng() % 6;
        if (killKind < 3) {
            plan.killFrame = static_cast<int>(rng() % static_cast<unsigned>(plan.frames));
            plan.killInStep = killKind == 0;
        }
        fault = RunChild(folder, plan, *shared);
        const int ran = shared->frames;
        total += std::max(ran, 1);
        const bool wasKilled = shared->waitingForKill != 0;
        kills += wasKilled ? 1 : 0;
        stepKills += wasKilled && plan.killInStep ? 1 : 0;
        std::printf("child %d (seed %u): %d frames%s%s\n", children, plan.seed, ran,
                    wasKilled ? (plan.killInStep ? ", killed in a disk step" : ", killed") : "",
                    plan.quitYes ? ", the quit box says yes" : "");
        std::fflush(stdout);
        if (!fault.empty())
            fault = "child " + std::to_string(children) + " (seed " + std::to_string(plan.seed) + "): " + fault;
        ++children;
    }
    if (fault.empty()) {
        // The files the last child left load whole too.
        ChildPlan check;
        check.index = children;
        fault = RunChild(folder, check, *shared);
        if (!fault.empty())
            fault = "after the last child: " + fault;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(fault, "") << "seed " << seed;
    std::printf("whole-game soak: %lld frames in %d children (%d killed, %d of them in a disk step) in %.0f s; "
                "%d map frames, %d map starts, %d Escapes, %d disk steps (%d while a step failed)\n",
                total, children, kills, stepKills, seconds, shared->mapFrames.load(), shared->mapStarts.load(),
                shared->quitAsked.load(), shared->diskSteps.load(), shared->failedSteps.load());
    for (int i = 0; i < kSceneSlots; ++i)
        if (shared->sceneFrames[i])
            std::printf("  scene %d: %d frames\n", i, shared->sceneFrames[i].load());
    std::error_code ignored;
    if (fault.empty())
        std::filesystem::remove_all(folder, ignored);
    else
        std::printf("the save folder is kept: %s\n", folder.c_str());
    munmap(memory, sizeof(Shared));
}

} // namespace VDR::whole_soak
