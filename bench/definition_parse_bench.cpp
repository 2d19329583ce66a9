// Definition-file reading: about 1 MB per grammar, generated here with comments, includes and
// CP932 texts. "Load" is read-and-join plus parse; "Parse" is the grammar over the joined text.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/files/data_file.h"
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
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_SpriteLoad(benchmark::State& state)
{
    for (auto _ : state) {
        CSpriteDb db;
        db.LoadByName(SpriteFile().name);
        benchmark::DoNotOptimize(db.Sprites().size());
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
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_GuiLoad(benchmark::State& state)
{
    for (auto _ : state) {
        CGuiDef def;
        def.LoadFile(GuiFile().name);
        benchmark::DoNotOptimize(def.Definitions().size());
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

BENCHMARK(BM_PlaneLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaneParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymbolLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymbolParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
