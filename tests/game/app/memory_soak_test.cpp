// The game's memory over a long play: in one game, over and over, the title, a new game's
// adventure, the chapter-1 map won by the driver with the battle animation on, the intermission's
// pages and its save list, and back to the title. At each return to the title the process's
// resident memory and threads are read. Once the caches and the allocator have settled (the
// first loop), the resident memory stays level: the median of the last quarter of the loops
// lies within kSettledGrowthKb of the median of the quarter from the second loop on (one loop's
// figure moves by some megabytes with the allocator's free lists, and under AddressSanitizer
// with its quarantine), and the threads do not grow. Labelled "soak": the ordinary test run
// leaves it out. A loop that stops coming back fails the soak (with every thread's stack); a
// loop whose map the driver loses skips the intermission, and more than one in ten such fail it.
//   VDR_SOAK_MINUTES (default 60) plays loops until that long has passed (at least three);
//   VDR_SOAK_LOOPS, when set, plays that many loops instead; with VDR_SOAK_FRAMES alone (the
//   test command's short run of the soak programs) three. The bound is held from 8 loops on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VDR_SOAK_LIVE_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VDR_SOAK_LIVE_HEAP 1
#endif
#if !defined(VDR_SOAK_LIVE_HEAP) && defined(__GLIBC__)
#include <malloc.h>
#endif
#ifdef VDR_SOAK_LIVE_HEAP
#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

#include "engine/draw/planes/pixel_memory.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/gui/system_menu.h"
#include "game/intermission/inter_top_menu.h"
#include "game/intermission/intermission_scene.h"
#include "game/story/save_load_scene.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/intermission_driver.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"

namespace VDR {
namespace {

// How far the last loops' resident memory may lie above the early loops': the medians move by a
// few megabytes at most; a leak of a loop's pictures, sounds or screens is many times that over
// an hour of loops.
constexpr long kSettledGrowthKb = 8 * 1024;
// The loops a run needs before the bound is held to it.
constexpr std::size_t kLeastLoopsForTheBound = 8;

int MemorySoakEnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// A field of /proc/self/status in its own unit (kB for the sizes); -1 when it is missing.
long ProcessStatus(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

struct LoopFigures {
    long residentKb = -1;
    long threads = -1;
    int frame = 0;
    // The bytes the program holds on its heap (AddressSanitizer's count, apart from its
    // quarantine and its own books, or the C library's; -1 where neither tells).
    long heapKb = -1;
};

// With VDR_SOAK_HEAP_SITES set (under AddressSanitizer), the heap's allocation sites, largest
// first, after the second loop and after the last: what grows between them is what leaks.
void PrintHeapSites(std::size_t loop)
{
#ifdef VDR_SOAK_LIVE_HEAP
    if (std::getenv("VDR_SOAK_HEAP_SITES")) {
        std::fprintf(stderr, "heap sites after loop %zu:\n", loop);
        __sanitizer_print_memory_profile(100, 60);
    }
#else
    (void)loop;
#endif
}

long LiveHeapKb()
{
#ifdef VDR_SOAK_LIVE_HEAP
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#elif defined(__GLIBC__)
    // In use in the arenas and in the blocks mapped for large requests (pictures).
    const struct mallinfo2 info = mallinfo2();
    if (std::getenv("VDR_SOAK_MALLOC_DETAIL"))
        std::printf("  arena %zu kB, free in arena %zu kB, mapped %zu kB, anon %ld kB, file %ld kB, pixel pool %zu kB\n",
                    info.arena / 1024, info.fordblks / 1024, info.hblkhd / 1024, ProcessStatus("RssAnon"),
                    ProcessStatus("RssFile"), orvascoEngine::CPixelMemoryPool::Instance().GetCounts().heldBytes / 1024);
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
}

// The median resident memory of loops [first, end).
long MedianResident(const std::vector<LoopFigures>& figures, std::size_t first, std::size_t end)
{
    std::vector<long> values;
    for (std::size_t i = first; i < end && i < figures.size(); ++i)
        values.push_back(figures[i].residentKb);
    if (values.empty())
        return -1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// One loop of the scenes: from the title to the map's win, through the intermission's pages and
// save list, and out to the title again.
class CSceneLoop {
public:
    explicit CSceneLoop(int loop)
        : m_upgrades("PLAYER_DOVAN", "COUNTER", "OTSU", "soak_intermission_")
    {
        m_driver.keepAnimation = true;
        (void)loop;
    }

    // True once the loop is back at the title, ready for the next NEW GAME.
    bool Step(CHeadlessPlayer& p, CGameMain& root, int frame)
    {
        const int top = test::TopSceneId(root);
        ++m_frames;
        // The battle animation plays over the map: part of the map.
        if (top == kSceneBattleDemo)
            return false;
        if (top == kSceneMapBattle) {
            m_inMap = true;
            m_driver.Step(p, root, frame);
            return false;
        }
        if (m_inMap) {
            m_inMap = false;
            m_mapEnded = true;
        }
        if (!m_mapEnded) {
            m_opening.Step(p, root, frame);
            return false;
        }
        if (!m_upgradesDone) {
            if (top == kSceneTitle)
                m_upgradesDone = true;  // the map was lost: the title came back
            else if (top == kSceneIntermission || top == kSceneSaveLoad)
                m_upgradesDone = m_upgrades.Step(p, root, frame);
            return false;
        }
        if (top == kSceneTitle)
            return test::ReadyForPlayer(root, kSceneTitle) && ++m_titleFrames > 10;
        if (frame < m_busyUntil)
            return false;
        // Out of the intermission: its top menu's TOTITLE, the system menu's GOTITLE.
        CInterTopMenu* topMenu = test::ShownTopMenu(root);
        if (!topMenu)
            return false;
        CSystemMenu* menu = topMenu->SystemMenu();
        const bool clicked = menu && menu->IsVisible()
                                 ? test::ClickButtonAtPath(p, frame + 1, menu->Panel(), "GOTITLE")
                                 : test::ClickButtonAtPath(p, frame + 1, topMenu->MainPanel(), "TOTITLE");
        if (clicked)
            m_busyUntil = frame + 20;
        return false;
    }

    bool WonTheMap() const { return m_driver.PassedSortie() && m_upgrades.SaveOffered(); }
    std::string Stuck() const { return m_upgrades.Stuck(); }
    // Where the loop is, for the progress lines (and the save list's state while it is on top).
    std::string Where(CGameMain& root) const
    {
        std::string where = !m_mapEnded ? (m_inMap ? "map" : "opening: " + m_opening.Waiting())
                                        : !m_upgradesDone ? "intermission: " + m_upgrades.StepNames() : "to the title";
        if (auto* saves = test::TopSceneAs<CSaveLoadScene>(root))
            where += "; save list state " + std::to_string(saves->GetState()) + (saves->SavesPending() ? ", saving" : "") +
                     ", input " + (root.GetInput() && root.GetInput()->IsLocked() ? "locked" : "free");
        return where;
    }

private:
    test::CChapterOneOpening m_opening{0};
    test::CChapterOneDriver m_driver{test::CChapterOneDriver::Play::kToWin};
    test::CIntermissionUpgradeDriver m_upgrades;
    bool m_inMap = false, m_mapEnded = false, m_upgradesDone = false;
    int m_titleFrames = 0, m_busyUntil = 0;
    int m_frames = 0;

public:
    // Frames the loop has run.
    int Frames() const { return m_frames; }
};

TEST(MemorySoakTest, LoopingTheScenesKeepsTheMemoryBounded)
{
    if (!std::filesystem::exists(SampleGameFolder() / "map" / "01_moor_road.map"))
        GTEST_SKIP() << "no chapter 1 in the sample game";
    // The short run of the soak programs (VDR_SOAK_FRAMES set, as the test command runs them)
    // plays three loops: it keeps the loop working; the bound needs a long run.
    const bool shortRun = std::getenv("VDR_SOAK_FRAMES") && !std::getenv("VDR_SOAK_MINUTES");
    const int loopsAsked = MemorySoakEnvInt("VDR_SOAK_LOOPS", shortRun ? 3 : 0);
    const int minutes = MemorySoakEnvInt("VDR_SOAK_MINUTES", 60);
    const auto start = std::chrono::steady_clock::now();
    auto more = [&](std::size_t loops) {
        if (loopsAsked > 0)
            return static_cast<int>(loops) < loopsAsked;
        return loops < 3 || std::chrono::steady_clock::now() - start < std::chrono::minutes(minutes);
    };

    CHeadlessPlayer player;
    player.seed = 20261217;
    player.mixSound = true;
    player.maxFrames = 2000000000;
    std::vector<LoopFigures> figures;
    // Loops that stopped coming back (the soak ends there), and loops whose map was lost (the
    // driver loses a few from the seeds the shared generator reaches): those skip the
    // intermission and its save list.
    std::vector<std::string> stuck, lost;
    auto loop = std::make_unique<CSceneLoop>(0);
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (frame % 5000 == 0) {
            std::printf("frame %d: scene %d, %s\n", frame, test::TopSceneId(root), loop->Where(root).c_str());
            std::fflush(stdout);
        }
        // A loop that has not come back after this many frames is lost, and so is the soak.
        constexpr int kLoopFrames = 60000;
        if (loop->Frames() > kLoopFrames) {
            stuck.push_back("loop " + std::to_string(figures.size() + 1) + " stuck at " + loop->Where(root));
            // Where every thread of the process waits (gdb, as the test command's time limit uses
            // it, and bounded as there: a gdb that cannot stop the process's threads would otherwise
            // keep the soak, and the report of the stuck loop, waiting for ever).
            const std::string stacks = "timeout -k 10 120 gdb -p " + std::to_string(::getpid()) +
                                       " -batch -nx -q -ex 'thread apply all bt' 1>&2 2>/dev/null";
            std::fflush(stdout);
            if (std::system(stacks.c_str()) != 0)
                std::fprintf(stderr, "no stacks: gdb did not run\n");
            return true;
        }
        if (!loop->Step(p, root, frame))
            return false;
        // The fake window system notes every call (each pointer move among them) and the fake
        // clock every sleep, for the tests that read them; the soak reads none, and the notes are
        // no part of the game's memory.
        p.Window().TakeCalls();
        p.Clock().ClearSleeps();
        if (!loop->WonTheMap())
            lost.push_back(std::to_string(figures.size() + 1) + (loop->Stuck().empty() ? "" : " (" + loop->Stuck() + ")"));
        figures.push_back({ProcessStatus("VmRSS"), ProcessStatus("Threads"), frame, LiveHeapKb()});
        const LoopFigures& f = figures.back();
        std::printf("loop %zu: frame %d, resident %ld kB, threads %ld, heap %ld kB\n", figures.size(), f.frame,
                    f.residentKb, f.threads, f.heapKb);
        std::fflush(stdout);
        if (figures.size() == 2)
            PrintHeapSites(figures.size());
        if (!more(figures.size())) {
            PrintHeapSites(figures.size());
            return true;
        }
        // The next loop saves to an empty first slot again, as this one did.
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(p.RunFolder()) / "savedata", error))
            if (file.path().extension() == ".sav")
                std::filesystem::remove(file.path(), error);
        loop = std::make_unique<CSceneLoop>(static_cast<int>(figures.size()));
        return false;
    };
    player.Run(SampleGameFolder());
    std::string names;
    for (const std::string& l : stuck)
        names += l + "\n";
    EXPECT_TRUE(stuck.empty()) << names;
    std::string lostLoops;
    for (const std::string& l : lost)
        lostLoops += " " + l;
    std::printf("loops whose map was lost:%s\n", lostLoops.empty() ? " none" : lostLoops.c_str());
    // Most loops play every scene: a lost map now and then is the driver's, many are a fault.
    EXPECT_LE(10 * lost.size(), figures.size()) << "loops whose map was lost or whose save list was not reached:"
                                                << lostLoops;
    ASSERT_GE(figures.size(), 3u) << "the loops stopped early";
    // A few loops show no trend: the allocator settles over the first ones.
    if (figures.size() < kLeastLoopsForTheBound)
        return;
    // The first loop fills the caches; the quarter from the second loop on against the last.
    const std::size_t quarter = std::max<std::size_t>(1, (figures.size() - 1) / 4);
    const long early = MedianResident(figures, 1, 1 + quarter);
    const long late = MedianResident(figures, figures.size() - quarter, figures.size());
    std::printf("resident memory: median %ld kB over loops 2-%zu, %ld kB over loops %zu-%zu; threads %ld, then %ld\n",
                early, 1 + quarter, late, figures.size() - quarter + 1, figures.size(), figures[1].threads,
                figures.back().threads);
    RecordProperty("resident_early_kb", static_cast<int>(early));
    RecordProperty("resident_late_kb", static_cast<int>(late));
    EXPECT_LE(late - early, kSettledGrowthKb) << "resident memory grew from a median of " << early
                                              << " kB early to " << late << " kB over the last loops";
    EXPECT_LE(figures.back().threads, figures[1].threads) << "threads grew over the loops";
}

} // namespace
} // namespace VDR
