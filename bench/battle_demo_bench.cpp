// The battle animation scene's frames for the busiest exchange its flows make: both supporters,
// the defender's first strike, critical blows, skill cut-ins on both sides and every quote, drawn
// on a 640 x 480 XRGB8888 back plane in memory. Two sets: the sample game's DEMO screen,
// definitions and quotes over the moor road's background (4 strips), and the same over a
// generated background of 16 strips (12 behind the actors, 4 in front, half of them with alpha).
// A repetition plays the whole exchange once: its slowest frame (update and draw) in the thread's
// CPU time is the time reported (the wall time beside it also counts the preemptions of a shared
// machine), with the median frame and OnInit (definitions, background, panels and steps) apart.
// Target: the slowest frame under 10 % of the 33 ms frame (3.3 ms) on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "bench/bench_spread.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "engine/files/data_file.h"
#include "game/battle_demo/battle_demo_scene.h"
#include "game/battle_demo/demo_message_window.h"
#include "game/battle_demo/demo_step_list.h"
#include "game/data/skill_effects.h"
#include "game/data/weapon.h"
#include "game/gui/scene_requests.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/map_unit.h"
#include "tests/game/gui/gui_test_support.h"

namespace {

using namespace orvascoEngine;
using namespace VDR;
using Clock = std::chrono::steady_clock;

const std::filesystem::path kDemoFolder = VDR_DEMO_DIR;

class DemoBenchRequests : public ISceneRequests {
public:
    void CallScene(int, bool) override {}
    void JumpScene(int) override {}
    void ReturnScene() override { ++returns; }
    void ExitScenes() override {}
    int returns = 0;
};

// A background of 16 strips over the moor road's pictures: the sky, hills, ground and tufts four
// times each at their own heights and paces, the last four in front of the actors.
const std::string& HeavyBackground()
{
    static const std::string path = [] {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("vdr_battle_demo_bench_" + std::to_string(::getpid()) + ".xml");
        const char* const symbols[] = {"BB_SKY_DAY_G", "BB_HILLS_G", "BB_GROUND_G", "BB_TUFTS_G"};
        std::string text = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<demo_back forward=\"4\" back=\"12\">"
                           "<symboldef src=\"back/symbols.xml\"/>";
        for (int i = 0; i < 16; ++i) {
            const bool front = i >= 12;
            const int no = front ? i - 12 : i;
            const char* symbol = front ? symbols[3 - (i % 2) * 2] : symbols[i % 4];
            text += std::string("<line type=\"") + (front ? "FORWARD" : "BACK") + "\" no=\"" + std::to_string(no) +
                    "\" y=\"" + std::to_string(front ? 330 + 40 * (i - 12) : 20 * i) + "\">";
            for (int copy = 0; copy < 2; ++copy)
                text += std::string("<symbol name=\"") + symbol + "\" x=\"" + std::to_string(640 * copy) +
                        "\" left=\"-640\" right=\"640\" move=\"640\"/>";
            text += "<vel>";
            for (int k = 1; k <= 10; ++k)
                text += "<" + std::to_string(k) + " value=\"" + std::to_string(0.1 * k * (1 + i % 4)) + "\"/>";
            text += "</vel></line>";
        }
        text += "</demo_back>\r\n";
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }();
    return path;
}

// The busiest exchange: the player's attacker (shown on the right) strikes with a critical blow
// and three attack cut-ins; the defender answers first (COUNTER) with its own; the defender's
// supporter takes the attack behind defence cut-ins; the attacker's supporter follows up; every
// hit lands, with hit-point cut-ins. Nobody falls, so every part plays.
struct BusiestExchange {
    explicit BusiestExchange(const std::string& background)
    {
        const char* const actors[4] = {"demo/lead.dat", "demo/raider.dat", "demo/lead.dat", "demo/raider.dat"};
        const char* const arms[4] = {"demo/spear.xml", "demo/w_raider_axe.xml", "demo/spear.xml",
                                     "demo/w_automaton_arm.xml"};
        for (int i = 0; i < 4; ++i) {
            units[i] = std::make_unique<CMapUnit>();
            units[i]->id = i + 1;
            units[i]->side = i % 2 == 0 ? unit_side::kPlayer : unit_side::kEnemy;
            units[i]->status.battle[CBattleValues::kHp] = 4000;
            units[i]->status.battle[CBattleValues::kEn] = 300;
            units[i]->status.demoFile = actors[i];
            units[i]->placement.revealed = 1;
            weapons[i] = CreateWeapon(weapon_kind::FIGHT);
            weapons[i]->definition.kind = weapon_kind::FIGHT;
            weapons[i]->definition.demoSource = arms[i];
        }
        record.Reset();
        record.backgroundName = background;
        record.attackerIsPlayer = 1;
        CBattleSide* s = record.sides;
        for (int i = 0; i < 4; ++i) {
            s[i].unit = units[i].get();
            s[i].action.weapon = weapons[i].get();
            s[i].action.weaponEn = 20;
        }
        auto& A = s[CBattleRecord::kAttacker];
        auto& D = s[CBattleRecord::kDefender];
        auto& AS = s[CBattleRecord::kAttackSupporter];
        auto& DS = s[CBattleRecord::kDefenceSupporter];
        A.action.damage = 900;
        A.action.critical = 1;
        A.action.activatedSkills = {25, 57, 61};
        A.result.code = battle_result::kHit;
        A.result.activatedSkills = {28, 39, 58};
        D.action.damage = 700;
        D.action.critical = 1;
        D.action.activatedSkills = {skill::COUNTER, 25, 63};
        D.result.code = battle_result::kHit;
        DS.result.code = battle_result::kHit;
        DS.result.activatedSkills = {22, 29, 35, 40, 28, 65};
        AS.action.damage = 400;
        AS.action.critical = 1;
        AS.action.activatedSkills = {25};
        AS.result.code = battle_result::kHit;
        AS.result.activatedSkills = {22, 29, 28};
    }

    std::unique_ptr<CMapUnit> units[4];
    std::unique_ptr<CWeapon> weapons[4];
    CBattleRecord record;
};

// The display, the plane factory and the back plane the scene draws on; the sample game's folder
// as the base folder.
struct DemoBenchScreen {
    DemoBenchScreen() : display(XRGB8888, 640, 480)
    {
        m_oldBase = GetBaseFolder();
        SetBaseFolder(kDemoFolder.string());
        CFastDrawRegistry::SetCurrent(&display);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>(new CFastPlaneFactory(&display), true));
        back = std::make_unique<CFastPlane>();
        back->CreateSurface(640, 480, false);
        t.ctx.destination = back.get();
    }
    ~DemoBenchScreen()
    {
        back.reset();
        CFastDrawRegistry::SetCurrent(nullptr);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>());
        SetBaseFolder(m_oldBase);
    }

    CFixedPlaneDisplay display;
    std::unique_ptr<CFastPlane> back;
    test::TestContext t;

private:
    std::string m_oldBase;
};

struct ExchangeTimes {
    double onInit = 0, onInitCpu = 0;
    // Each frame's wall time and the thread's CPU time in it (a shared machine's preemptions
    // show in the first only).
    std::vector<double> frames, framesCpu;
    int steps = 0;
};

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double DemoThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Plays the exchange from OnInit until the scene asks to return.
ExchangeTimes PlayExchange(DemoBenchScreen& screen, BusiestExchange& exchange)
{
    ExchangeTimes out;
    DemoBenchRequests requests;
    screen.t.ctx.battleRecord = ref_ptr<CBattleRecord>(&exchange.record, false);
    auto scene = std::make_unique<CBattleDemoScene>("data1/demo/gui.xml");
    scene->SetSceneRequests(&requests);
    const Clock::time_point start = Clock::now();
    const double startCpu = DemoThreadCpuMs();
    scene->OnInit(screen.t.ctx);
    out.onInit = Ms(start, Clock::now());
    out.onInitCpu = DemoThreadCpuMs() - startCpu;
    out.steps = scene->StepList() ? scene->StepList()->Size() : 0;
    // VDR_DEMO_BENCH_TRACE names the frames of more CPU time than its value in ms.
    const char* trace = std::getenv("VDR_DEMO_BENCH_TRACE");
    for (int frame = 0; frame < 5000 && requests.returns == 0; ++frame) {
        const Clock::time_point from = Clock::now();
        const double fromCpu = DemoThreadCpuMs();
        scene->Process(screen.t.Update());
        scene->Process(screen.t.Draw());
        out.framesCpu.push_back(DemoThreadCpuMs() - fromCpu);
        out.frames.push_back(Ms(from, Clock::now()));
        if (trace && out.framesCpu.back() > std::atof(trace))
            std::fprintf(stderr, "frame %d: %.3f ms CPU, step %d, quote %d\n", frame, out.framesCpu.back(),
                         scene->StepList() ? scene->StepList()->Current() : -1,
                         scene->MessageWindow() ? scene->MessageWindow()->ShownQuote() : -2);
    }
    return out;
}

double FrameMedian(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void RunBusiest(benchmark::State& state, bool heavy)
{
    if (!std::filesystem::exists(kDemoFolder / "data1" / "demo" / "gui.xml")) {
        state.SkipWithError("no sample game");
        return;
    }
    DemoBenchScreen screen;
    const std::string background = heavy ? HeavyBackground() : std::string("back/moor_road.xml");
    // A first play loads the pictures into the plane cache, as the game's first exchange does.
    {
        BusiestExchange warm(background);
        (void)PlayExchange(screen, warm);
    }
    for (auto _ : state) {
        BusiestExchange exchange(background);
        const ExchangeTimes times = PlayExchange(screen, exchange);
        if (times.frames.size() < 100) {
            state.SkipWithError("the exchange did not play");
            return;
        }
        const double busiest = *std::max_element(times.framesCpu.begin(), times.framesCpu.end());
        state.SetIterationTime(busiest / 1000.0);
        state.counters["busiest_frame_cpu_ms"] = busiest;
        state.counters["busiest_frame_wall_ms"] = *std::max_element(times.frames.begin(), times.frames.end());
        state.counters["median_frame_cpu_ms"] = FrameMedian(times.framesCpu);
        state.counters["oninit_cpu_ms"] = times.onInitCpu;
        state.counters["oninit_wall_ms"] = times.onInit;
        state.counters["frames"] = static_cast<double>(times.frames.size());
        state.counters["steps"] = times.steps;
        state.counters["share_of_33ms_percent"] = busiest / (1000.0 / 30.0) * 100.0;
    }
}

void BM_BusiestExchangeSampleBackground(benchmark::State& state) { RunBusiest(state, false); }
void BM_BusiestExchange16Strips(benchmark::State& state) { RunBusiest(state, true); }

void DemoBenchRepeated(benchmark::internal::Benchmark* b)
{
    vdr_bench::Spread(b);
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BusiestExchangeSampleBackground)->Apply(DemoBenchRepeated);
BENCHMARK(BM_BusiestExchange16Strips)->Apply(DemoBenchRepeated);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove(HeavyBackground(), ignored);
    return 0;
}
