// Definition-file reading: about 1 MB per grammar, generated here with comments, includes and
// CP932 texts. "Load" is read-and-join plus parse; "Parse" is the grammar over the joined text.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_spread.h"
#include "bench/generated_scripts.h"
#include "engine/files/data_file.h"
#include "game/adventure/adv_context.h"
#include "game/adventure/adv_script.h"
#include "game/adventure/adv_states.h"
#include "game/adventure/script_builders.h"
#include "game/defs/definition_reader.h"
#include "game/data/keyword_tables.h"
#include "game/gui/script_commands.h"
#include "game/map/events/effect_script.h"
#include "game/map/script/battle_events.h"
#include "game/map/script/condition.h"
#include "game/map/script/script_parser.h"
#include "game/map/script/slg_battle_data.h"
#include "game/story/chara_dict.h"
#include "tests/game/map/script/script_fuzz_support.h"
#include "game/battle_demo/demo_back.h"
#include "game/battle_demo/demo_definition.h"
#include "game/gui/scene_context.h"
#include "game/gui/gui_def.h"
#include "game/defs/sprite_db.h"
#include "game/gui/symbol_manager.h"
#include "game/map/world/world.h"

namespace {

using namespace VDR;

// 1,048,576 bytes. The generating loops in this file test the size before a round, so a text ends
// at the first round that reaches this mark plus its closing tag, slightly over 1 MB. The
// condition and map-script benchmarks ask for fractions of it: an eighth (131,072) and a quarter
// (262,144).
constexpr std::size_t kTarget = 1 << 20;
// "テスト" in CP932.
const std::string kSjis = "\x83\x65\x83\x58\x83\x67";

// Keeps a text registered under a generated name for as long as the object lives, so that loaders
// can open it by name like a file on disk. The destructor gives the name back, so two objects must
// not hold the same name: do not copy one. The accessors below hold theirs as function-local
// statics and hand out const references.
struct MemoryFile {
    explicit MemoryFile(std::string text) : text(std::move(text))
    {
        // this->text is needed because the bare name means the constructor parameter, which has
        // already been moved from. Registration gets the address and size of the member itself, so
        // the text must not be changed afterwards. The size is narrowed to 32 bits, ample for
        // texts of about 1 MB.
        name = orvascoEngine::RegisterMemoryFile(this->text.data(), static_cast<std::uint32_t>(this->text.size()));
    }
    ~MemoryFile() { orvascoEngine::UnregisterMemoryFile(name); }
    std::string text;
    std::string name;
};

// Drops CR and LF and puts nothing in their place, so "a\r\n  b" becomes "a  b": indentation
// survives, but two words separated only by a line break would fuse. Working byte by byte is sound
// for CP932, whose second bytes are never 0x0D or 0x0A.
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
    // Defines the single plane "inc". PlaneFile includes this document, and SpriteFile names it as
    // its planedef, so the "inc" planes mentioned there come from here.
    static MemoryFile file("<?xml version=\"1.0\"?>\r\n<planedef>\r\n<plane name=\"inc\" src=\"inc.bmp\"/>\r\n</planedef>\r\n");
    return file;
}

const MemoryFile& PlaneFile()
{
    // The lambda runs once, on the first call. It calls PlaneInclude() while building the text, so
    // the included file is registered first and, since statics are destroyed in reverse order of
    // construction, unregistered last. The other large files below that mention an include depend
    // on the same order.
    static MemoryFile file([] {
        std::string t = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<planedef>\r\n";
        // The same document is included four times and only pre differs, from p0_ to p3_.
        for (int i = 0; i < 4; ++i)
            t += "  <include src=\"" + PlaneInclude().name + "\" pre=\"p" + std::to_string(i) + "_\"/>\r\n";
        // The text size ends the loop, while i only numbers the entries. Since i never repeats,
        // the plane names of this loop are distinct.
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
    // The plane "inc" used here is not defined in this document; SpriteFile brings it in through
    // its planedef line. SymbolFile uses this document as its spritedef, for the sprite "inc".
    static MemoryFile file("<spritedef><sprite name=\"inc\"><plane name=\"inc\"/>"
                           "<rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></sprite></spritedef>\r\n");
    return file;
}

const MemoryFile& SpriteFile()
{
    static MemoryFile file([] {
        // The planedef line stands before the includes and sprites because they refer to the plane
        // "inc" that it supplies.
        std::string t = "<?xml version=\"1.0\"?>\r\n<spritedef>\r\n  <planedef src=\"" + PlaneInclude().name + "\"/>\r\n";
        for (int i = 0; i < 4; ++i)
            t += "  <include src=\"" + SpriteInclude().name + "\"/>\r\n";
        for (int i = 0; t.size() < kTarget; ++i) {
            t += "  <!-- " + kSjis + " -->\r\n  <sprite name=\"" + kSjis + std::to_string(i) + "\">\r\n";
            // The numbers vary in form as well as value: left cycles through 0 to 639 (i = 640
            // gives 0 again), top carries a minus sign and right an explicit plus sign, so the
            // number reading meets signed and unsigned input.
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
    // One round writes a panel, an action that refers to that panel, and a text. The shared number
    // n ties the action to the panel just written, so the reference points backwards in the text,
    // and it keeps the names distinct between rounds.
    static MemoryFile file([] {
        std::string t = "<?xml version=\"1.0\"?>\r\n<interface>\r\n";
        for (int i = 0; i < 4; ++i)
            t += "  <include src=\"" + GuiInclude().name + "\"/>\r\n";
        for (int i = 0; t.size() < kTarget; ++i) {
            std::string n = std::to_string(i);
            t += "  <!-- screen " + n + " -->\r\n  <panel name=\"panel" + n + "\" type=\"CTRL\"><pos x=\"10\" y=\"20\"/>\r\n";
            t += "    <widget name=\"ok\"><button name=\"btn" + n + "\" type=\"KEEP\"/><pos x=\"4\"/></widget>\r\n";
            // The doubled backslash puts two characters into the text, a backslash and an n. It is
            // not a line break, so Joined leaves it alone and the grammar sees the escape.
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
        // The same draw element serves the keyframe once and the tween twice, as two draws in a
        // row.
        const std::string draw = "<draw x=\"10\" y=\"-4\" alpha=\"50\" width=\"150\" height=\"100\" angle=\"90\"/>";
        std::string t = "<?xml version=\"1.0\"?>\r\n<symbol>\r\n  <spritedef src=\"" + SpriteInclude().name + "\"/>\r\n";
        for (int i = 0; i < 4; ++i)
            t += "  <include src=\"" + SymbolInclude().name + "\" pre=\"i" + std::to_string(i) + "_\"/>\r\n";
        // Within a round the order matters for references: the graphic g comes first, the button b
        // uses g, and the clip c uses both g and b. A symbol is therefore always written before
        // the one that names it.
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

// Times loading by name, so reading, joining and resolving the includes count along with the
// grammar. The database is created inside the loop: reusing one would leave later iterations with
// the names of earlier ones, and its construction and destruction are part of the time.
void BM_PlaneLoad(benchmark::State& state)
{
    for (auto _ : state) {
        CPlaneDb db;
        db.LoadFile(PlaneFile().name, "", true);
        benchmark::DoNotOptimize(db.PlaneNames().Size());
        // Set inside the loop because db does not outlive the iteration. The input is the same in
        // each one, so rewriting the counter does not change its value.
        state.counters["names"] = static_cast<double>(db.PlaneNames().Size());
    }
    // Throughput is based on the main file's raw size, line ends included; bytes of the included
    // documents are not counted. The Parse variants count the joined size, which is smaller, so
    // compare the times of a Load and Parse pair rather than their byte rates.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PlaneFile().text.size()));
}

void BM_PlaneParse(benchmark::State& state)
{
    // Joined before the loop, so that only the grammar is timed. The includes named in the text
    // are still there for the parser to follow.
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
    // As in BM_PlaneParse, the joining stays outside the timed loop and the byte count at the end
    // uses the joined size.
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
    // The parser gets the text itself instead of a registered name, so this run leaves out the
    // opening and joining of the main file that BM_GuiLoad includes.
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
    // Joined once ahead of the loop; a fresh manager per iteration then starts without the names
    // of the previous one, as in the Load variant.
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
    // Returned as a plain string because this text is only parsed, never loaded by name. The
    // symboldef inside it still points at a registered memory file, so the parser has something to
    // open.
    std::string t = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<demodef>\r\n  <symboldef src=\"" +
                    SymbolInclude().name + "\"/>\r\n";
    // Runs on across the four sections while n restarts in each, so the 8000 symbol names are
    // distinct: "attack" gets 0 to 1999, "hit" 2000 to 3999 and so on.
    int i = 0;
    for (const char* section : {"attack", "hit", "defence", "avoid"}) {
        t += std::string("  <") + section + ">\r\n";
        // The ratio is n % 100 + 1, so it stays within 1 to 100 and is never zero: n = 0 gives 1,
        // n = 99 gives 100 and n = 100 gives 1 again.
        for (int n = 0; n < 2000; ++n, ++i)
            t += "    <!-- " + kSjis + " --><symbol name=\"" + kSjis + std::to_string(i) + "\" ratio=\"" +
                 std::to_string(n % 100 + 1) + "\"/>\r\n";
        t += std::string("  </") + section + ">\r\n";
    }
    // Fills what the sections leave of the target. The 8000 symbol lines take a little under half
    // of it, so condition groups make up the larger part. Each group has one HP, one RANDOM and
    // one CHARA condition, with different sets of attributes.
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
        // size="4" states the number of msg elements that the inner loop writes; change the two
        // together.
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
    // Built once and repeated in each line element. It holds ten children named 1 to 10 with the
    // values 1.25 to 10.25. XML does not allow an element name to start with a digit, so a general
    // XML parser would reject this text; it is meant for this program's own grammar.
    std::string vel = "<vel>";
    for (int k = 1; k <= 10; ++k)
        vel += "<" + std::to_string(k) + " value=\"" + std::to_string(k) + ".25\"/>";
    vel += "</vel>";
    // Even n writes a FORWARD line and odd n a BACK line. The number is n % 256, within the 256
    // declared for both directions at the top. As 256 is even, FORWARD only gets even numbers and
    // BACK odd ones, and the same pair returns after 256 lines: n = 3 and n = 259 both give BACK
    // 3.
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
    // One scene context serves the whole run, whereas the definition is new in each iteration.
    // Building the context is therefore not timed.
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
    // Shared by the iterations as in BM_DemoDefinitionParse; only the quote set starts empty each
    // time.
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
        // Declared before back, so it is destroyed after it. Both are new in each iteration, so
        // layers and symbols do not pile up across parses.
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
    // The tables are global to the process and may hold entries from a benchmark that ran earlier.
    // The reset has to come before FillScriptNames, or it would throw away whatever that call
    // enters in them.
    VDR::GlobalTables() = VDR::CGlobalTables();
    vdr_bench::FillScriptNames();
    std::string joined = Joined(vdr_bench::AdventureScript(2000));
    // One complete compile with its own context, state table and include chain, used for both the
    // check and the timed loop; registering the states is therefore part of the time. It succeeds
    // only if the compiler reports success and also stopped at the end of the text, and it passes
    // out the number of texts collected.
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
    // 2000 is the count given to AdventureScript above and must change with it. The comparison
    // catches a script that compiles but yields too few or too many messages.
    if (!compile(&texts) || texts != 2000) {
        // SkipWithError marks the run as failed but does not leave the function, so the return is
        // needed. The other checks in this file follow the same pattern.
        state.SkipWithError("the generated adventure script did not compile to its end");
        return;
    }
    for (auto _ : state) {
        // The result is not tested again: the text is the one checked above, and only the work
        // matters here.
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
        // The inner block ends the life of the checked data before timing starts. At least 150
        // functions are required, the first argument of BattleList, so a list that parses but
        // comes out too small is refused.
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
    // The call on the left runs first and sets stop, which the right side then compares. A null
    // tree fails at once; a tree built from only the front part of the text fails on the length.
    if (!CondParse(*f.data, joined, &stop) || stop != joined.size()) {
        state.SkipWithError("the generated condition did not compile to its end");
        return;
    }
    for (auto _ : state) {
        // The tree is freed at the end of the iteration, so the time covers building and releasing
        // it.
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
        // The list is dereferenced without a test. The check before the loop has already shown
        // that this same text yields a list.
        benchmark::DoNotOptimize(list->Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
}

void BM_CharaDictParse(benchmark::State& state)
{
    std::string joined = Joined(vdr_bench::CharaDictionary(1000));
    {
        CCharaDictContext check;
        // The count must equal the argument of CharaDictionary exactly, so entries that were lost
        // or merged also fail the check, not just a parse that breaks off.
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
        // 2000 again mirrors the argument given to SoundDictionary; change both together.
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

// --- the battle-event and effect-script grammars of the map scripts ---
// Each text is checked before timing: the grammar matches it to its end and fills what it names.

// The sample game's chapter file, for the texts that its battle list really holds.
std::string SampleChapterFile()
{
    // VDR_DEMO_DIR must come from the build as a string literal. Binary mode keeps line ends as
    // they are stored. If the file cannot be opened the result is an empty string, which
    // BM_EffectScriptParseSample notices because it finds no effect element in it.
    std::ifstream in(std::string(VDR_DEMO_DIR) + "/map/01_moor_road.xml", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The names a battle-event set resolves: units of the battle list and weapons of the weapon table.
struct BattleEventNames {
    BattleEventNames()
    {
        // Constructing this object clears the global tables before adding its weapons, so names
        // entered by others are gone afterwards. Weapons EV_WEAPON0 to EV_WEAPON39 get the ids 100
        // to 139, and units EV_UNIT0 to EV_UNIT39 the ids 0 to 39. ParseBattleEventSets relies on
        // the 100 as the lowest weapon id.
        GlobalTables() = CGlobalTables();
        for (int w = 0; w < 40; ++w)
            GlobalTables().weaponIds.Add("EV_WEAPON" + std::to_string(w), 100 + w);
        for (int u = 0; u < 40; ++u)
            data.AddUnitName("EV_UNIT" + std::to_string(u), u);
    }
    CSlgBattleData data;
};

// One scripted exchange of the shape a chapter writes: attacker and defender with weapons, fixed
// or ratio damage, skills, messages and their stand-ins; the two supporters, one of them absent.
std::string BattleEventSetText(int n, int extraSkills)
{
    // The modulo keeps the names within the 40 that BattleEventNames registers. For n = 13 the
    // attacker is 39, the defender 40 % 40 = 0 and the supporter 1, so the three units of a set
    // always differ. Weapons work the same way with steps of 7.
    auto unit = [n](int k) { return "EV_UNIT" + std::to_string((n * 3 + k) % 40); };
    auto weapon = [n](int k) { return "EV_WEAPON" + std::to_string((n * 7 + k) % 40); };
    // Writes 2 + extraSkills abilities, so even a plain set has two per call. The key index steps
    // by 5 and wraps at the table size; en starts at 5 and grows by one per ability. extraSkills
    // is how the long set gets its length.
    auto skills = [n, extraSkills](int k) {
        std::string t;
        for (int s = 0; s < 2 + extraSkills; ++s)
            t += "<ability id=\"" + std::string(SkillKeys[static_cast<size_t>((n + k + s * 5) % SkillKeys.size())]) +
                 "\" en=\"" + std::to_string(5 + s) + "\"/>\r\n    ";
        return t;
    };
    std::string t = "\r\n  <!-- " + kSjis + " " + std::to_string(n) + " -->\r\n";
    // The ratio lies between 20 and 79: n = 59 gives 79 and n = 60 gives 20 again. The counter
    // below leaves out the damage type and writes 100 + n instead, so both forms occur in one set.
    t += "  <attack><chara id=\"" + unit(0) + "\"/>\r\n  <atk><weapon id=\"" + weapon(0) +
         "\" en=\"10\" ct=\"true\" death=\"false\"/>\r\n    <damage type=\"RATIO\" value=\"" +
         std::to_string(20 + n % 60) + "\"/>\r\n    " + skills(0) + "<msg id=\"EV_MSG_" + std::to_string(n) +
         "_A\"/><msg_backup id=\"EV_MSG_" + std::to_string(n) + "_B\"/></atk>\r\n";
    t += "  <def><action id=\"AVOID\"/><msg id=\"EV_MSG_" + std::to_string(n) + "_C\"/></def></attack>\r\n";
    t += "  <counter><chara id=\"" + unit(1) + "\"/>\r\n  <atk><weapon id=\"" + weapon(1) +
         "\"/><damage value=\"" + std::to_string(100 + n) + "\"/>\r\n    " + skills(1) + "</atk>\r\n";
    t += "  <def><action id=\"HIT\"/>" + skills(2) + "</def></counter>\r\n";
    // NOBODY is deliberately absent from the registered units. ParseBattleEventSets expects the
    // third record to keep unit id -1, so registering this name would make its check fail.
    t += "  <attack_back><chara id=\"NOBODY\"/></attack_back>\r\n";
    t += "  <counter_back><chara id=\"" + unit(2) + "\"/><atk><weapon id=\"" + weapon(2) +
         "\" death=\"true\"/><damage type=\"ABS\" value=\"9999\"/></atk>\r\n  <def><action id=\"DEF\"/></def>"
         "</counter_back>\r\n";
    return t;
}

// Parses every text once; false unless each matched to its end with its attacker and weapon found.
bool ParseBattleEventSets(const CSlgBattleData& data, const std::vector<std::string>& texts, std::size_t* filled)
{
    bool whole = true;
    *filled = 0;
    for (const std::string& text : texts) {
        std::size_t stop = 0;
        // The parse stands outside the && chain, so a mismatch in one text does not stop the
        // following ones from being parsed, and a pass over the texts always does the same work.
        auto set = BattleEventParse(data, text, &stop);
        whole = whole && stop == text.size();
        // Record 0 is the attacker: its unit id must be non-negative and its weapon id at least
        // 100, the lowest that BattleEventNames assigns. Record 2 is the absent supporter and must
        // stay at -1. Only a set that meets all three conditions counts as filled.
        if (set->records[0].unitId >= 0 && set->records[0].action.weaponId >= 100 && set->records[2].unitId == -1)
            ++*filled;
    }
    return whole && *filled == texts.size();
}

// Shared body of the three battle-event benchmarks. Names are registered once, the texts are
// checked, then the whole list is parsed per iteration. texts must not be empty, since
// bytes_per_set divides by its size.
void BattleEventRun(benchmark::State& state, const std::vector<std::string>& texts)
{
    BattleEventNames names;
    std::size_t bytes = 0;
    for (const std::string& t : texts)
        bytes += t.size();
    std::size_t filled = 0;
    if (!ParseBattleEventSets(names.data, texts, &filled)) {
        state.SkipWithError("a battle-event set did not parse to its end");
        return;
    }
    for (auto _ : state) {
        // Uses the checking function itself, so its few comparisons per set are timed too; they
        // are small beside a parse.
        ParseBattleEventSets(names.data, texts, &filled);
        benchmark::DoNotOptimize(filled);
    }
    state.counters["sets"] = static_cast<double>(texts.size());
    state.counters["bytes_per_set"] = static_cast<double>(bytes) / static_cast<double>(texts.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// One set of the size a chapter writes, as the battle list hands it over (its body, joined).
void BM_BattleEventParseOneSet(benchmark::State& state) { BattleEventRun(state, {Joined(BattleEventSetText(0, 0))}); }

// A battle list's worth: 1000 different sets, each parsed on its own as the list does.
void BM_BattleEventParseThousandSets(benchmark::State& state)
{
    std::vector<std::string> texts;
    // n % 4 adds 0 to 3 extra abilities, so the ability runs are 2 to 5 long and the sets differ
    // in size as well as in names.
    for (int n = 0; n < 1000; ++n)
        texts.push_back(Joined(BattleEventSetText(n, n % 4)));
    BattleEventRun(state, texts);
}

// One large set (a long run of skills on every side), the grammar without the per-set start-up.
void BM_BattleEventParseLongSet(benchmark::State& state) { BattleEventRun(state, {Joined(BattleEventSetText(1, 3000))}); }

// The help topic's command as the map's panel code binds it: a step that takes its topic.
class BenchHelpCommand : public CScriptCommand {
public:
    // Takes the topic off the context's values and does nothing else. The benchmarks only compile
    // scripts and count the commands; they do not call this.
    void Execute(CSceneContext& ctx) override { ctx.PopValue(); }
};

// Everything the effect-script grammar looks names up in: units, the battle's own effect symbols
// and the common symbols. It is built once per benchmark, and Compile may then be called
// repeatedly because it uses a new command list each time. The object points into itself, so
// construct it in place and do not copy it.
struct EffectScriptWorld {
    EffectScriptWorld()
    {
        GlobalTables() = CGlobalTables();
        auto owned = std::make_unique<CSlgBattleData>();
        // The raw pointer is taken before the move, because owned is empty afterwards. The world
        // holds the data from then on; data is only a view of it and is valid as long as the world
        // keeps that object.
        data = owned.get();
        world.SetBattleData(std::move(owned));
        // Eight units, matching the k % 8 in EffectScriptText; widen both together.
        for (int u = 0; u < 8; ++u)
            data->AddUnitName("FX_UNIT" + std::to_string(u), u);
        // The same six graphics go into both symbol managers, so a script finds them whether it
        // asks for a symbol with effect NORMAL or COMMON.
        std::string symbols = "<symbol>";
        for (const char* name : {"BEACON", "SPARK", "SMOKE", "FX_BACK", "FX_CHIP", "FLARE"})
            symbols += std::string("<graphic name=\"") + name + "\"><sprite name=\"none\"/></graphic>";
        symbols += "</symbol>";
        data->effectSymbols.ParseText(symbols, "");
        common.ParseText(symbols, "");
        // A pointer to a member of this same object; a copy would go on pointing at the original's
        // manager.
        world.symbols = &common;
    }
    // Compiles text into a fresh list; the number of commands, or -1 unless it matched to its end.
    int Compile(const std::string& text)
    {
        CCommandList list;
        std::size_t stop = 0;
        EffectScriptParse(world, data, &list, text, help, &stop);
        // A list size is never negative, so -1 cannot be mistaken for a count. EffectScriptRun can
        // therefore detect an incomplete match and a wrong number of commands with one comparison.
        return stop == text.size() ? list.Size() : -1;
    }
    CSlgWorld world;
    CSlgBattleData* data = nullptr;
    CSlgSymbolManager common;
    HelpCommandMaker help = [] { return new BenchHelpCommand(); };
};

// Every element of the language once per round (70 commands), CP932 comments between them.
std::string EffectScriptText(std::size_t bytes, int* commands)
{
    std::string t = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<effect>\r\n";
    *commands = 0;
    for (int k = 0; t.size() < bytes; ++k) {
        // Runs from 1 to 90 and never gives 0: k = 89 gives 90 and k = 90 gives 1 again.
        const std::string no = std::to_string(k % 90 + 1);
        const std::string unit = "FX_UNIT" + std::to_string(k % 8);
        // Steps by 13 and stays within 0 to 899, so successive rounds name scattered cells: k = 69
        // gives 897 and k = 70 gives 910 % 900 = 10.
        const std::string cell = std::to_string((k * 13) % 900);
        t += "  <!-- " + kSjis + " " + std::to_string(k) + " -->\r\n";
        // The number at the end of each line below is how many commands its elements compile to.
        // They add up to the 70 added at the end of the round, so a changed, added or removed
        // element needs both its own number and that sum corrected, or EffectScriptRun skips the
        // benchmark.
        t += "  <load no=\"" + no + "\" symbol=\"SPARK\" effect=\"NORMAL\"/>\r\n";                      // 4
        t += "  <load no=\"" + no + "\" symbol=\"BEACON\" effect=\"COMMON\"/>\r\n";                     // 4
        t += "  <addevent no=\"" + no + "\" target=\"EVENT\" x=\"320\" y=\"-8\"/>\r\n";                 // 5
        t += "  <addevent no=\"" + no + "\" target=\"CHARA\" chara=\"" + unit + "\" y=\"-24\"/>\r\n";   // 6
        t += "  <addmap no=\"" + no + "\" target=\"MAP\" index=\"" + cell + "\" x=\"0\" y=\"-8\"/>\r\n"; // 6
        t += "  <ctrl no=\"" + no + "\" type=\"VISIBLE\" value=\"true\"/>\r\n";                        // 4
        t += "  <wait no=\"" + no + "\"/>\r\n  <nop/>\r\n  <del no=\"" + no + "\"/>\r\n";                 // 2 + 1 + 2
        t += "  <scroll type=\"MAP\" index=\"" + cell + "\"/>\r\n";                                      // 3
        t += "  <scroll type=\"CHARA\" chara=\"" + unit + "\"/>\r\n";                                    // 3
        t += "  <scroll type=\"TWEEN\" x=\"100\" y=\"-40\" frame=\"30\" edging=\"50\"/>\r\n";           // 5
        t += "  <back symbol=\"FX_BACK\"/>\r\n";                                                         // 2
        t += "  <mapchip type=\"CHARA\" chara=\"" + unit + "\" visible=\"false\"/>\r\n";                 // 4
        t += "  <mapchip type=\"MAP\" ctrl=\"VISIBLE\" symbol=\"FX_CHIP\" index=\"" + cell +
             "\" priority=\"2\" visible=\"true\"/>\r\n";                                                 // 7
        t += "  <mapchip type=\"MAP\" ctrl=\"SWAP\" symbol=\"FLARE\" index=\"" + cell + "\" priority=\"1\"/>\r\n"; // 6
        t += "  <skip flag=\"true\"/><skip flag=\"reset\"/>\r\n";                                        // 2 + 2
        t += "  <help type=\"SLG_START\"/>\r\n";                                                         // 2
        *commands += 70;
    }
    return t + "</effect>\r\n";
}

void EffectScriptRun(benchmark::State& state, const std::string& text, int commands)
{
    EffectScriptWorld fx;
    // One comparison covers both failures: text left over gives -1, and a script that matched but
    // produced other commands gives a different count.
    if (fx.Compile(text) != commands) {
        state.SkipWithError("the effect script did not compile to its end into its commands");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(fx.Compile(text));
    state.counters["commands"] = commands;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The sample game's own effect script: the beacon of chapter 1's opening (load, place, wait, delete).
void BM_EffectScriptParseSample(benchmark::State& state)
{
    const std::string chapter = SampleChapterFile();
    const std::size_t from = chapter.find("<effect>");
    // If the opening tag was not found, the search starts at 0 rather than at npos; the test below
    // rejects that case anyway.
    const std::size_t to = chapter.find("</effect>", from == std::string::npos ? 0 : from);
    // Past this point both tags exist and the closing one follows the opening one. The 8 used
    // below is the length of "<effect>": with from = 100 and to = 150 the body starts at 108 and
    // is 150 - 100 - 8 = 42 characters long.
    if (from == std::string::npos || to == std::string::npos) {
        state.SkipWithError("no effect script in the sample game's chapter 1");
        return;
    }
    // What the map-script compiler hands over: the element's body.
    const std::string body = chapter.substr(from + 8, to - from - 8);
    // 14 is the number of commands this one script compiles to. It depends on the sample game's
    // chapter file, so editing the first effect element there means adjusting it here. Unlike the
    // generated text, this body is passed with its line breaks and without the surrounding effect
    // tags.
    EffectScriptRun(state, body, 14);
}

void BM_EffectScriptParseGenerated(benchmark::State& state)
{
    int commands = 0;
    // Kept as a statement of its own because it sets commands as a side effect. Nested in the call
    // below, commands could be read before it was set, since the order in which arguments are
    // evaluated is not fixed.
    const std::string text = Joined(EffectScriptText(kTarget, &commands));
    EffectScriptRun(state, text, commands);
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
// The single set and the sample script are small, so they are reported in microseconds, while the
// larger texts use milliseconds. The five benchmarks from here on also take the shared Spread
// settings.
BENCHMARK(BM_BattleEventParseOneSet)->Unit(benchmark::kMicrosecond)->Apply(vdr_bench::Spread);
BENCHMARK(BM_BattleEventParseThousandSets)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);
BENCHMARK(BM_BattleEventParseLongSet)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);
BENCHMARK(BM_EffectScriptParseSample)->Unit(benchmark::kMicrosecond)->Apply(vdr_bench::Spread);
BENCHMARK(BM_EffectScriptParseGenerated)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);

} // namespace

// Expands to main, which must be in the global namespace, hence its place after the unnamed one
// closes.
BENCHMARK_MAIN();
