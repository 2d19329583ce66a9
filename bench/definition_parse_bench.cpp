// Definition-file reading: about 1 MB per grammar, generated here with comments, includes and
// CP932 texts. "Load" is read-and-join plus parse; "Parse" is the grammar over the joined text.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/generated_scripts.h"
#include "engine/files/data_file.h"
#include "game/adventure/adv_context.h"
#include "game/adventure/adv_script.h"
#include "game/adventure/adv_states.h"
#include "game/adventure/script_builders.h"
#include "game/gui/definition_reader.h"
#include "game/map/script/condition.h"
#include "game/map/script/script_parser.h"
#include "game/map/script/slg_battle_data.h"
#include "game/story/chara_dict.h"
#include "tests/game/map/script/script_fuzz_support.h"
#include "game/battle_demo/demo_back.h"
#include "game/battle_demo/demo_definition.h"
#include "game/gui/scene_context.h"
#include "game/gui/gui_def.h"
#include "game/gui/sprite_db.h"
#include "game/gui/symbol_manager.h"

namespace {

using namespace VDR;

constexpr std::size_t kTarget = 1 << 20;
// "テスト" in CP932.
const std::string kSjis = "\x83\x65\x83\x58\x83\x67";

struct MemoryFile {
    explicit MemoryFile(std::string text) : text(std::move(text))
    {
        name = orvascoEngine::RegisterMemoryFile(this->text.data(), static_cast<std::uint32_t>(this->text.size()));
    }
    ~MemoryFile() { orvascoEngine::UnregisterMemoryFile(name); }
    std::string text;
    std::string name;
};

std::string Joined(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

const MemoryFile& PlaneInclude()
{
    static MemoryFile file("<?xml version=\"1.0\"?>\r\n<planedef>\r\n<plane name=\"inc\" src=\"inc.bmp\"/>\r\n</planedef>\r\n");
    return file;
}

const MemoryFile& PlaneFile()
{
    static MemoryFile file([] {
        std::string t = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<planedef>\r\n";
        for (int i = 0; i < 4; ++i)
            t += "  <include src=\"" + PlaneInclude().name + "\" pre=\"p" + std::to_string(i) + "_\"/>\r\n";
        for (int i = 0; t.size() < kTarget; ++i) {
            t += "  <!-- " + kSjis + " plane " + std::to_string(i) + " -->\r\n";
            t += "  <plane name=\"" + kSjis + std::to_string(i) + "\" src=\"data\\gfx\\" + kSjis + std::to_string(i) +
                 ".png\" />\r\n";
        }
        return t + "</planedef>\r\n";
    }());
    return file;
}

const MemoryFile& SpriteInclude()
{
    static MemoryFile file("<spritedef><sprite name=\"inc\"><plane name=\"inc\"/>"
                           "<rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></sprite></spritedef>\r\n");
    return file;
}

const MemoryFile& SpriteFile()
{
    static MemoryFile file([] {
        std::string t = "<?xml version=\"1.0\"?>\r\n<spritedef>\r\n  <planedef src=\"" + PlaneInclude().name + "\"/>\r\n";
        for (int i = 0; i < 4; ++i)
            t += "  <include src=\"" + SpriteInclude().name + "\"/>\r\n";
        for (int i = 0; t.size() < kTarget; ++i) {
            t += "  <!-- " + kSjis + " -->\r\n  <sprite name=\"" + kSjis + std::to_string(i) + "\">\r\n";
            t += "    <plane name=\"inc\"/>\r\n    <rect left=\"" + std::to_string(i % 640) +
                 "\" top=\"-4\" right=\"+640\" bottom=\"480\"/>\r\n";
            t += "    <offset x=\"12\" y=\"34\"/>\r\n  </sprite>\r\n";
        }
        return t + "</spritedef>\r\n";
    }());
    return file;
}

const MemoryFile& GuiInclude()
{
    static MemoryFile file("<interface><graphic name=\"inc\"><symbol name=\"s\"/></graphic></interface>\r\n");
    return file;
}

const MemoryFile& GuiFile()
{
    static MemoryFile file([] {
        std::string t = "<?xml version=\"1.0\"?>\r\n<interface>\r\n";
        for (int i = 0; i < 4; ++i)
            t += "  <include src=\"" + GuiInclude().name + "\"/>\r\n";
        for (int i = 0; t.size() < kTarget; ++i) {
            std::string n = std::to_string(i);
            t += "  <!-- screen " + n + " -->\r\n  <panel name=\"panel" + n + "\" type=\"CTRL\"><pos x=\"10\" y=\"20\"/>\r\n";
            t += "    <widget name=\"ok\"><button name=\"btn" + n + "\" type=\"KEEP\"/><pos x=\"4\"/></widget>\r\n";
            t += "    <widget name=\"t\"><text font=\"GOTHIC\" size=\"16\" color=\"#FF8000\">" + kSjis +
                 "\\n" + kSjis + "</text></widget>\r\n  </panel>\r\n";
            t += "  <action name=\"act" + n + "\" panel=\"panel" + n +
                 "\"><state><draw alpha=\"50\" angle=\"90\"/></state></action>\r\n";
            t += "  <text name=\"text" + n + "\" size=\"14\" side=\"CENTER\"><popup>" + kSjis + "</popup>" + kSjis +
                 "</text>\r\n";
        }
        return t + "</interface>\r\n";
    }());
    return file;
}

const MemoryFile& SymbolInclude()
{
    static MemoryFile file("<symbol><graphic name=\"inc\"><sprite name=\"inc\"/></graphic></symbol>\r\n");
    return file;
}

// Every symbol kind, clips with keyframes, tweens and script tags; names are unique, so every
// record is filed.
const MemoryFile& SymbolFile()
{
    static MemoryFile file([] {
        const std::string draw = "<draw x=\"10\" y=\"-4\" alpha=\"50\" width=\"150\" height=\"100\" angle=\"90\"/>";
        std::string t = "<?xml version=\"1.0\"?>\r\n<symbol>\r\n  <spritedef src=\"" + SpriteInclude().name + "\"/>\r\n";
        for (int i = 0; i < 4; ++i)
            t += "  <include src=\"" + SymbolInclude().name + "\" pre=\"i" + std::to_string(i) + "_\"/>\r\n";
        for (int i = 0; t.size() < kTarget; ++i) {
            std::string n = kSjis + std::to_string(i);
            t += "  <!-- " + kSjis + " -->\r\n  <graphic name=\"g" + n + "\" type=\"ROTATE2\"><sprite name=\"inc\"/></graphic>\r\n";
            t += "  <button name=\"b" + n + "\"><range left=\"0\" top=\"0\" right=\"64\" bottom=\"24\"/>"
                 "<symbol name=\"g" + n + "\"/><symbol name=\"*\"/><symbol name=\"g" + n + "\"/></button>\r\n";
            t += "  <movieclip name=\"c" + n + "\" type=\"DEMO\">\r\n    <layer name=\"a\">\r\n";
            t += "      <keyframe><symbol name=\"g" + n + "\"/><change value=\"3\"/>" + draw + "</keyframe>\r\n";
            t += "      <tween><symbol name=\"b" + n + "\"/><change value=\"8\"/>" + draw + draw +
                 "<edging value=\"50\"/></tween>\r\n";
            t += "      <keyframe><se ctrl=\"PLAY_N\" id=\"OK\"/></keyframe><keyframe><end/></keyframe>\r\n";
            t += "    </layer>\r\n  </movieclip>\r\n";
        }
        return t + "</symbol>\r\n";
    }());
    return file;
}

void BM_PlaneLoad(benchmark::State& state)
{
    for (auto _ : state) {
        CPlaneDb db;
        db.LoadFile(PlaneFile().name, "", true);
        benchmark::DoNotOptimize(db.PlaneNames().Size());
        state.counters["names"] = static_cast<double>(db.PlaneNames().Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PlaneFile().text.size()));
}

void BM_PlaneParse(benchmark::State& state)
{
    std::string joined = Joined(PlaneFile().text);
    for (auto _ : state) {
        CPlaneDb db;
        db.ParsePlanes(joined, "", nullptr);
        benchmark::DoNotOptimize(db.PlaneNames().Size());
        state.counters["names"] = static_cast<double>(db.PlaneNames().Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_SpriteLoad(benchmark::State& state)
{
    for (auto _ : state) {
        CSpriteDb db;
        db.LoadByName(SpriteFile().name);
        benchmark::DoNotOptimize(db.Sprites().size());
        state.counters["names"] = static_cast<double>(db.Sprites().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SpriteFile().text.size()));
}

void BM_SpriteParse(benchmark::State& state)
{
    std::string joined = Joined(SpriteFile().text);
    for (auto _ : state) {
        CSpriteDb db;
        db.ParseSprites(joined, "", nullptr);
        benchmark::DoNotOptimize(db.Sprites().size());
        state.counters["names"] = static_cast<double>(db.Sprites().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_GuiLoad(benchmark::State& state)
{
    for (auto _ : state) {
        CGuiDef def;
        def.LoadFile(GuiFile().name);
        benchmark::DoNotOptimize(def.Definitions().size());
        state.counters["names"] = static_cast<double>(def.Definitions().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * GuiFile().text.size()));
}

void BM_GuiParse(benchmark::State& state)
{
    std::string joined = Joined(GuiFile().text);
    for (auto _ : state) {
        CGuiDef def;
        def.Parse(joined);
        benchmark::DoNotOptimize(def.Definitions().size());
        state.counters["names"] = static_cast<double>(def.Definitions().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_SymbolLoad(benchmark::State& state)
{
    for (auto _ : state) {
        CSymbolManager manager;
        manager.LoadFile(SymbolFile().name);
        benchmark::DoNotOptimize(manager.Names().Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SymbolFile().text.size()));
}

void BM_SymbolParse(benchmark::State& state)
{
    std::string joined = Joined(SymbolFile().text);
    for (auto _ : state) {
        CSymbolManager manager;
        manager.ParseText(joined, "");
        benchmark::DoNotOptimize(manager.Names().Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

// A battle animation definition: sections of many variants and many condition groups.
std::string DemoDefinitionText()
{
    std::string t = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<demodef>\r\n  <symboldef src=\"" +
                    SymbolInclude().name + "\"/>\r\n";
    int i = 0;
    for (const char* section : {"attack", "hit", "defence", "avoid"}) {
        t += std::string("  <") + section + ">\r\n";
        for (int n = 0; n < 2000; ++n, ++i)
            t += "    <!-- " + kSjis + " --><symbol name=\"" + kSjis + std::to_string(i) + "\" ratio=\"" +
                 std::to_string(n % 100 + 1) + "\"/>\r\n";
        t += std::string("  </") + section + ">\r\n";
    }
    for (int n = 0; t.size() < kTarget; ++n) {
        t += "  <msg_cond name=\"G" + std::to_string(n) + "\">\r\n    <cond type=\"HP\" cond=\"50\" rand=\"80\" msg=\"L" +
             std::to_string(n) + "\"/>\r\n    <cond type=\"RANDOM\" cond=\"30\" msg=\"" + kSjis + "\"/>\r\n"
             "    <cond type=\"CHARA\" cond=\"" + kSjis + "\" msg=\"X\"/>\r\n  </msg_cond>\r\n";
    }
    return t + "</demodef>\r\n";
}

std::string DemoQuoteText()
{
    std::string t = "<?xml version=\"1.0\"?>\r\n<demo_msg>\r\n";
    for (int n = 0; t.size() < kTarget; ++n) {
        t += "  <msglist name=\"" + kSjis + std::to_string(n) + "\" size=\"4\" cond=\"0\">\r\n";
        for (int q = 0; q < 4; ++q)
            t += "    <msg side=\"LEFT\" chara=\"" + kSjis + "\" face=\"SMILE\" mask=\"false\">" + kSjis + "\\n" +
                 kSjis + kSjis + "</msg>\r\n";
        t += "  </msglist>\r\n";
    }
    return t + "</demo_msg>\r\n";
}

std::string DemoBackText()
{
    std::string t = "<?xml version=\"1.0\"?>\r\n<demo_back forward=\"256\" back=\"256\">\r\n  <symboldef src=\"" +
                    SymbolInclude().name + "\"/>\r\n";
    std::string vel = "<vel>";
    for (int k = 1; k <= 10; ++k)
        vel += "<" + std::to_string(k) + " value=\"" + std::to_string(k) + ".25\"/>";
    vel += "</vel>";
    for (int n = 0; t.size() < kTarget; ++n) {
        t += "  <line type=\"" + std::string(n % 2 ? "BACK" : "FORWARD") + "\" no=\"" + std::to_string(n % 256) +
             "\" y=\"" + std::to_string(n % 480) + "\">\r\n"
             "    <symbol name=\"inc\" x=\"0\" left=\"-640\" right=\"640\" move=\"640\"/>\r\n"
             "    <symbol name=\"inc\" x=\"640\" left=\"-640\" right=\"640\" move=\"640\"/>\r\n    " + vel +
             "\r\n  </line>\r\n";
    }
    return t + "</demo_back>\r\n";
}

void BM_DemoDefinitionParse(benchmark::State& state)
{
    std::string joined = Joined(DemoDefinitionText());
    CSceneContext ctx;
    for (auto _ : state) {
        CDemoDefinition def;
        ParseDemoDefinitionText(def, joined, ctx, nullptr);
        benchmark::DoNotOptimize(def.Section(0).size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_DemoQuoteParse(benchmark::State& state)
{
    std::string joined = Joined(DemoQuoteText());
    CSceneContext ctx;
    for (auto _ : state) {
        CDemoQuoteSet set;
        ParseDemoQuoteText(set, joined, ctx, nullptr);
        benchmark::DoNotOptimize(set.ListCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_DemoBackParse(benchmark::State& state)
{
    std::string joined = Joined(DemoBackText());
    for (auto _ : state) {
        CDemoBackSymbolManager symbols;
        CDemoBack back(nullptr);
        ParseDemoBackText(back, symbols, joined, nullptr);
        benchmark::DoNotOptimize(back.LayerSize(0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

// --- script and dictionary grammars over generated texts of the sample game's shapes ---
// Each text is checked once before timing: the grammar must match it to its end.

void BM_AdventureParse(benchmark::State& state)
{
    VDR::GlobalTables() = VDR::CGlobalTables();
    vdr_bench::FillScriptNames();
    std::string joined = Joined(vdr_bench::AdventureScript(2000));
    auto compile = [&joined](std::size_t* texts) {
        CAdvContext ctx;
        orvascoEngine::ref_ptr<CAdvStateTable> table(new CAdvStateTable, true);
        RegisterAdvStates(*table, ctx);
        CIncludeChain chain;
        std::size_t stop = 0;
        bool ok = CompileAdvScript(*table, joined, ctx, "generated", chain, &stop);
        *texts = ctx.texts.size();
        return ok && stop == joined.size();
    };
    std::size_t texts = 0;
    if (!compile(&texts) || texts != 2000) {
        state.SkipWithError("the generated adventure script did not compile to its end");
        return;
    }
    for (auto _ : state) {
        compile(&texts);
        benchmark::DoNotOptimize(texts);
    }
    state.counters["messages"] = static_cast<double>(texts);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_BattleListParse(benchmark::State& state)
{
    fuzzsupport::FixtureWorld f(true);
    vdr_bench::FillScriptNames();
    std::string joined = Joined(vdr_bench::BattleList(150, 2000));
    std::size_t stop = 0;
    {
        CSlgBattleData check;
        if (!ParseSlgBattleText(check, joined, f.world, &stop) || check.functions.size() < 150) {
            state.SkipWithError("the generated battle list did not parse to its end");
            return;
        }
    }
    for (auto _ : state) {
        CSlgBattleData data;
        ParseSlgBattleText(data, joined, f.world, &stop);
        benchmark::DoNotOptimize(data.functions.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_ConditionParse(benchmark::State& state)
{
    fuzzsupport::FixtureWorld f(true);
    vdr_bench::FillScriptNames();
    std::string joined = Joined(vdr_bench::ConditionText(kTarget / 8));
    std::size_t stop = 0;
    if (!CondParse(*f.data, joined, &stop) || stop != joined.size()) {
        state.SkipWithError("the generated condition did not compile to its end");
        return;
    }
    for (auto _ : state) {
        auto tree = CondParse(*f.data, joined, &stop);
        benchmark::DoNotOptimize(tree.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_MapScriptParse(benchmark::State& state)
{
    fuzzsupport::FixtureWorld f(true);
    vdr_bench::FillScriptNames();
    std::string joined = Joined(vdr_bench::MapScriptBody(0, kTarget / 4));
    std::size_t stop = 0;
    if (!ScriptParse(f.world, *f.data, joined, &stop) || stop != joined.size()) {
        state.SkipWithError("the generated map script did not compile to its end");
        return;
    }
    for (auto _ : state) {
        auto list = ScriptParse(f.world, *f.data, joined, &stop);
        benchmark::DoNotOptimize(list->Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_CharaDictParse(benchmark::State& state)
{
    std::string joined = Joined(vdr_bench::CharaDictionary(1000));
    {
        CCharaDictContext check;
        if (!Dict::ParseCharaDict(joined, &check, "generated") || check.Count() != 1000) {
            state.SkipWithError("the generated character dictionary did not parse to its end");
            return;
        }
    }
    for (auto _ : state) {
        CCharaDictContext ctx;
        Dict::ParseCharaDict(joined, &ctx, "generated");
        benchmark::DoNotOptimize(ctx.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_SoundDictParse(benchmark::State& state)
{
    std::string joined = Joined(vdr_bench::SoundDictionary(2000));
    {
        CSoundDictContext check;
        if (!Dict::ParseSoundDict(joined, &check, "generated") || check.Count() != 2000) {
            state.SkipWithError("the generated sound dictionary did not parse to its end");
            return;
        }
    }
    for (auto _ : state) {
        CSoundDictContext ctx;
        Dict::ParseSoundDict(joined, &ctx, "generated");
        benchmark::DoNotOptimize(ctx.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

BENCHMARK(BM_PlaneLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaneParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymbolLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymbolParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoDefinitionParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoQuoteParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoBackParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdventureParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleListParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConditionParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapScriptParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharaDictParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundDictParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
