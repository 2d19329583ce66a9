// The boot load over a full-size generated data set (about 300 characters, 600 weapons, 100
// faces and 60 scenarios, with their name lists and growth tables), and the throughput of each
// game-data grammar over about 1 MB of generated text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "engine/files/data_file.h"
#include "engine/files/name_list.h"
#include "game/app/config_store.h"
#include "game/data/boot_load.h"
#include "game/data/chara_database.h"
#include "game/data/chara_files.h"
#include "game/data/face_table.h"
#include "game/data/keyword_tables.h"
#include "game/data/progress_store.h"
#include "game/data/item_effects.h"
#include "game/data/scenario_table.h"
#include "game/data/spirit_effects.h"
#include "game/data/story_files.h"
#include "game/data/train_grammar.h"
#include "game/data/weapon_info.h"
#include "game/audio/se_helpers.h"
#include "game/tables/global_tables.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "game/gui/ability_look.h"

namespace {

using namespace VDR;

// Generated characters are tied together only by this spelling: the ID list, the parent links, the
// scenario events and the weapon partners call it, so a change here reaches them together.
std::string CharaKey(int i) { return "CHARA_" + std::to_string(i); }

// One complete character record that differs from the next only in its key, parent, name, face,
// file names and growth type. The fixed weapons W0 and W1 are keys that FullSet also lists.
std::string Character(int i)
{
    // Two records in three name a parent, the nearest lower multiple of three: 7 names CHARA_6,
    // while 6 names none. Written in ascending order, a parent therefore comes before its
    // children, and no chain is longer than one step.
    std::string parent = i % 3 ? " parent=\"" + CharaKey(i - i % 3) + "\"" : "";
    // The remainders keep references inside the generated set: character 205 gets FACE_5 of the
    // 100 faces and growth key 205 % 15 = 10, one of the 15 keys that StatusText writes tables
    // for.
    return "<character id=\"" + CharaKey(i) + "\"" + parent + "><init name=\"c" + std::to_string(i) +
           "\"><!-- generated --><face id=\"FACE_" + std::to_string(i % 100) + "\"/><map src=\"map\\c" +
           std::to_string(i) + ".xml\"/><demo src=\"demo\\c.dat\" symbol=\"C" + std::to_string(i) +
           "\"/><nature type=\"STRONG\"/><growth type=\"" + GrowthTypeKeys[static_cast<size_t>(i % 15)] +
           "\"/><fund strength=\"120\" magic=\"80\" hit=\"140\" defence=\"90\" avoid=\"110\" skill=\"100\" "
           "sp=\"60\"/><battle hp=\"3200\" en=\"180\" tough=\"900\" quick=\"120\" move=\"5\" jump=\"2\"/>"
           "<talent id=\"COUNTER\" attr=\"1\"/><weapon id=\"W0\"/><weapon id=\"W1\"/><weaponcost type=\"B\"/>"
           "<item num=\"3\"/></init><growth><spirit lv=\"1\" id=\"HIT\" attr=\"15\"/><spirit lv=\"8\" "
           "id=\"SPIRIT\" attr=\"40\"/><skill lv=\"5\" id=\"SPUP\" attr=\"1\"/><skill lv=\"12\" id=\"FUNDPOWER\" "
           "attr=\"1\"/></growth></character>\r\n";
}

std::string Fund() { return "<fund strength=\"3\" magic=\"2\" hit=\"3\" defence=\"2\" avoid=\"3\" skill=\"2\" sp=\"4\"/>"; }

// Writes a table for each of the first 15 growth keys, from level 2 up to and including the given
// level. With 99 that is 98 entries a key, 1470 in all; below 2 the growth blocks stay empty.
std::string StatusText(int levels)
{
    std::string s = "<?xml version=\"1.0\"?>\r\n<status>\r\n";
    for (int t = 0; t < 15; ++t) {
        s += "<growth type=\"" + std::string(GrowthTypeKeys[static_cast<size_t>(t)]) + "\">\r\n";
        for (int lv = 2; lv <= levels; ++lv)
            s += "<growthinfo lv=\"" + std::to_string(lv) + "\">" + Fund() + "</growthinfo>\r\n";
        s += "</growth>\r\n";
    }
    return s + "</status>\r\n";
}

// Scenario 5 becomes SC_5 with title number 5, the texts adv\s5_0.txt to adv\s5_3.txt, the map
// map\m5.xml and the event character CHARA_5. FullSet writes no such text or map files; they are
// here as names only. The character does exist, since there are fewer scenarios than characters.
std::string Scenario(int i)
{
    std::string s = "<scenario id=\"SC_" + std::to_string(i) + "\"><title no=\"" + std::to_string(i) +
                    "\">Chapter " + std::to_string(i) + "</title><expert normal=\"100\" hard=\"200\"/>";
    for (int a = 0; a < 4; ++a)
        s += "<adv src=\"adv\\s" + std::to_string(i) + "_" + std::to_string(a) + ".txt\"/>";
    s += "<slg src=\"map\\m" + std::to_string(i) + ".xml\"/><event><chara id=\"" + CharaKey(i) + "\"/></event>";
    return s + "</scenario>\r\n";
}

// A single block with no enclosing element, because BM_TrainGrammar hands the parser one block per
// call.
std::string TrainBlock()
{
    return "<train name=\"guest\"><lv value=\"20\"/><exp value=\"300\"/><penalty value=\"1\"/><kill value=\"4\"/>" +
           Fund() + "<battle hp=\"2\" en=\"1\" tough=\"0\" quick=\"3\"/><skill id=\"SPUP\" attr=\"1\"/>"
                    "<item id=\"PELTAN\" attr=\"0\"/></train>";
}

// A weapon file of n records of the three shapes (collaboration, status, condition), the
// collaboration partners among the generated characters.
std::string WeaponFile(int n)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<weapon>\r\n";
    for (int i = 0; i < n; ++i) {
        const std::string key = "W" + std::to_string(i);
        text += "<weaponinfo id=\"" + key + "\" name=\"w" + std::to_string(i) + "\"><demo src=\"demo/" + key +
                ".xml\"/><kind type=\"" + (i % 3 == 0 ? "FIGHT_COLLAB" : i % 3 == 1 ? "STATUS" : "MAGIC_COND") +
                "\"/><attr p=\"true\" m=\"false\" t=\"true\" f=\"false\"/><attack><power value=\"" +
                std::to_string(1000 + i) + "\"/><all min=\"1\" max=\"3\"/><core min=\"1\" max=\"2\"/>"
                "<height value=\"2\"/></attack><corect hit=\"10\" ct=\"-5\"/>"
                "<need mental=\"110\" ballet=\"6\" en=\"20\"/><train type=\"C\"/><aid>";
        // The same remainder chose the kind above, so the body must follow it: W0 is FIGHT_COLLAB
        // with two partners, W1 is STATUS with fund and mental values, W2 is MAGIC_COND with a
        // condition and a field. A file of 600 holds 200 of each.
        if (i % 3 == 0)
            text += "<chara id=\"" + CharaKey(0) + "\" weapon=\"W0\"/><chara id=\"" + CharaKey(1) + "\" weapon=\"W1\"/>";
        else if (i % 3 == 1)
            text += "<fund strength=\"50\" magic=\"0\" hit=\"5\" defence=\"0\" avoid=\"5\" skill=\"0\" sp=\"0\"/>"
                    "<mental value=\"10\"/>";
        else
            text += "<cond type=\"MOVE\" value=\"2\"/><field type=\"LINE\" friend=\"false\" size=\"0\" "
                    "src=\"fx/line.xml\"/>";
        text += "<special type=\"NORMAL\"/></aid></weaponinfo>\r\n";
    }
    return text + "</weapon>\r\n";
}

// The file layer reads only inside the game's folder: the set is a game folder of its own, made
// anew under the temporary folder (never in the build tree, which other runs share), named in
// its key table and face map by names inside it as a game's data names its files, made the
// game's folder while it loads, and removed at exit.
struct BootSet {
    std::filesystem::path folder;
    // Table key to file name relative to the folder, such as WEAPON_INIT to weapon.xml. The folder
    // itself is left out because the base folder supplies it during the load.
    std::map<std::string, std::string> keys;
    ~BootSet()
    {
        // The overload with an error code reports a failed removal there instead of throwing a
        // filesystem error out of a destructor that runs at program exit.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void Write(const std::filesystem::path& p, const std::string& text)
{
    // Binary mode keeps the \r\n line ends exactly as generated. The stream closes on return, so
    // the text has been handed over before a reader opens the file.
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A new empty folder under the temporary folder; empty when none could be made.
std::filesystem::path NewTemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "boot_bench_set_XXXXXX").string();
    // mkdtemp replaces the six X characters in the string itself, which is why the pattern is a
    // modifiable local and why the path is built from it only after the call succeeds.
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// Builds the set on the first call and returns the same one afterwards, so the benchmark's
// repeated runs share one folder and pay for the writing once.
const BootSet& FullSet()
{
    static BootSet set = [] {
        BootSet b;
        b.folder = NewTemporaryFolder();
        // For files the loader finds through the key table: writes the text and enters its name
        // under the key. The sprite and face files below use Write alone, because they are reached
        // by the names inside other files.
        auto file = [&b](const std::string& key, const std::string& name, const std::string& text) {
            Write(b.folder / name, text);
            b.keys[key] = name;
        };
        std::string ids, faceMap = "<?xml?>\r\n<facemap>\r\n", sprites = "<spritedef>\r\n";
        for (int i = 0; i < 300; ++i)
            ids += CharaKey(i) + "\r\n";
        for (int s = 0; s < 4; ++s)
            sprites += "<sprite name=\"S" + std::to_string(s) + "\"><plane name=\"P\"/><rect left=\"0\" top=\"0\" "
                       "right=\"200\" bottom=\"150\"/><offset x=\"4\" y=\"4\"/></sprite>\r\n";
        Write(b.folder / "face_sprites.xml", sprites + "</spritedef>\r\n");
        // All 100 faces refer to the one sprite file, and each has four looks, V0 to V3, built
        // from sprites S0 and S1.
        for (int f = 0; f < 100; ++f) {
            std::string face = "<face><spritedef src=\"face_sprites.xml\"/>";
            for (int v = 0; v < 4; ++v)
                face += "<faceinfo name=\"V" + std::to_string(v) + "\"><sprite name=\"S0\"/><sprite name=\"S1\"/>"
                        "</faceinfo>";
            const std::string name = "face_" + std::to_string(f) + ".xml";
            Write(b.folder / name, face + "</face>\r\n");
            faceMap += "<face name=\"FACE_" + std::to_string(f) + "\" src=\"" + name + "\"/>\r\n";
        }
        file("FACE_MAP", "facemap.xml", faceMap + "</facemap>\r\n");
        file("CHARA_ID", "chara_id.txt", ids);
        std::string weaponIds;
        for (int i = 0; i < 600; ++i)
            weaponIds += "W" + std::to_string(i) + "\r\n";
        file("WEAPON_ID", "weapon_id.txt", weaponIds);
        // The count must match the 600 names listed just above and the size that BM_LoadGameData
        // checks for.
        file("WEAPON_INIT", "weapon.xml", WeaponFile(600));
        file("FLAG_ID", "flag_id.txt", "SEEN\r\n");
        std::string scenarios = "<?xml?>\r\n<game>\r\n";
        for (int i = 0; i < 60; ++i)
            scenarios += Scenario(i);
        file("SCENARIO", "scenario.xml", scenarios + "</game>\r\n");
        std::string charas = "<?xml?>\r\n<chara>\r\n";
        for (int i = 0; i < 300; ++i)
            charas += Character(i);
        file("CHARA_INIT", "chara.xml", charas + "</chara>\r\n");
        file("CHARA_GROWTH", "status.xml", StatusText(99));
        file("ITEM_NAME", "item_name.txt", "Medicine\r\nCurry\r\n");
        return b;
    }();
    return set;
}

// Passes each line to put with its number counted from zero, and returns what Read gave so that
// the caller can report it. One string is reused for all lines, so put has to copy what it wants
// to keep.
int ReadLines(const std::string& path, const std::function<void(int, const std::string&)>& put)
{
    orvascoEngine::CDataFile file;
    int r = file.Read(path);
    std::string line;
    for (int i = 0; file.ReadLine(&line) == 0; ++i)
        put(i, line);
    return r;
}

void BM_LoadGameData(benchmark::State& state)
{
    // Called before the timed loop so that generating and writing the files is not measured.
    const BootSet& set = FullSet();
    if (set.folder.empty()) {
        state.SkipWithError("no temporary folder for the generated set");
        return;
    }
    CBootReaders readers;
    // A name's value is its line number, so the first line of chara_id.txt, CHARA_0, gets 0 and
    // CHARA_299 gets 299.
    readers.nameList = [](orvascoEngine::CNameTable* t, const std::string& p) {
        return ReadLines(p, [t](int i, const std::string& l) { t->Add(l, i); });
    };
    readers.lineTable = [](std::map<int, std::string>* t, const std::string& p) {
        return ReadLines(p, [t](int i, const std::string& l) { (*t)[i] = l; });
    };
    // A key the set does not have gives an empty string; the lookup itself never reports an error.
    KeyLookup keys = [&set](const std::string& k) {
        auto it = set.keys.find(k);
        return it == set.keys.end() ? std::string() : it->second;
    };
    CWeaponTable weapons;
    // This reader returns 0 whatever was read, so a short weapon table does not show up among the
    // failures; the size check after the load catches it.
    readers.weapons = [&weapons](const std::string& p) {
        LoadWeaponFile(&weapons, p, GlobalWeaponFileNames());
        return 0;
    };
    // The set becomes the base folder until this function returns. It has to be in place before
    // the loop, because the key table and the face map hold only relative names.
    vdr_test::ScopedBaseFolder base(set.folder.string());
    for (auto _ : state) {
        // The global tables and the weapon table outlive an iteration, so both are emptied first;
        // otherwise later loads would start with the earlier one's entries. This clearing is part
        // of the measured time.
        GlobalTables() = CGlobalTables();
        weapons.Clear();
        // New in each iteration, so every load fills empty tables, and their destruction is timed
        // along with the load.
        CFaceTable faces;
        CCharaDatabase characters;
        CScenarioTable scenarios;
        // The set names no skill, spirit or item registry; every other load must read whole.
        std::string failed;
        for (const CBootFailure& failure : LoadGameData(keys, {&faces, &characters, &scenarios}, readers))
            if (failure.key != "ABILITY" && failure.key != "SPIRIT" && failure.key != "ITEM")
                failed += (failed.empty() ? "" : ", ") + failure.key;
        if (!failed.empty()) {
            state.SkipWithError(("the load failed: " + failed).c_str());
            // SkipWithError only marks the run; a range-based loop has to be left explicitly or
            // the remaining iterations would still be carried out.
            break;
        }
        // These numbers repeat the ones in FullSet and must change with them. SC_59 is the last of
        // the 60 scenarios, so finding it shows that the file was read to its end.
        if (characters.Definitions().size() != 300 || faces.Faces().size() != 100 || weapons.Size() != 600 ||
            !scenarios.FindByName("SC_59")) {
            state.SkipWithError("incomplete load");
            break;
        }
    }
}
BENCHMARK(BM_LoadGameData)->Unit(benchmark::kMillisecond);

// The same load over the sample game in demo/, read through its own key table with the game's
// readers (name lists, line tables, weapon file, skill, spirit and item registries).
void BM_LoadDemoGameData(benchmark::State& state)
{
    const std::filesystem::path demo = std::filesystem::path(VDR_DEMO_DIR);
    // Must come before LoadConfig, whose path is relative to the base folder. The config is read
    // once, outside the timing, and has to outlive the lookup that refers to it.
    orvascoEngine::SetBaseFolder(demo.string());
    CConfigStore config;
    LoadConfig(&config, "data1/config.xml");
    KeyLookup keys = [&config](const std::string& k) { return config.Get(k); };
    CWeaponTable weapons;
    CSpiritRegistry spirits;
    CAbilityRegistry skills;
    CItemRegistry items;
    // The game reads the icons, texts and buttons with the registries.
    InstallAbilityLook(spirits);
    InstallAbilityLook(skills);
    InstallAbilityLook(items);
    CBootReaders readers;
    readers.nameList = orvascoEngine::LoadNameList;
    readers.lineTable = LoadLineTable;
    readers.weapons = [&weapons](const std::string& p) {
        LoadWeaponFile(&weapons, p, GlobalWeaponFileNames());
        return 0;
    };
    readers.skills = [&skills](const std::string& p) {
        skills.Load(p);
        return 0;
    };
    readers.spirits = [&spirits](const std::string& p) {
        spirits.Load(p);
        return 0;
    };
    readers.items = [&items](const std::string& p) {
        items.Load(p);
        return 0;
    };
    for (auto _ : state) {
        GlobalTables() = CGlobalTables();
        weapons.Clear();
        CFaceTable faces;
        CCharaDatabase characters;
        CScenarioTable scenarios;
        // No key is excused here, unlike in the generated set: a single reported failure, or a
        // load that leaves no characters, marks the run as an error.
        if (!LoadGameData(keys, {&faces, &characters, &scenarios}, readers).empty() || characters.Definitions().empty())
            state.SkipWithError("the sample game did not load whole");
    }
    // The folder was set by a plain call rather than a scoped object, so it is put back by hand;
    // benchmarks that run later would otherwise resolve names inside the sample game.
    orvascoEngine::ResetBaseFolder();
}
BENCHMARK(BM_LoadDemoGameData)->Unit(benchmark::kMillisecond);

// About 1 MB of one file kind, parsed over and over.
template <class Parse>
void ParseBench(benchmark::State& state, const std::string& unit, const std::string& head, const std::string& tail,
                Parse parse)
{
    // Whole units are added until the text reaches 1,048,576 bytes, so it is well formed and
    // overshoots by less than one unit plus the tail. It is built before the loop and only parsing
    // is timed.
    std::string text = head;
    while (text.size() < (1u << 20))
        text += unit;
    text += tail;
    for (auto _ : state)
        parse(text);
    // Taken after the loop, when the iteration count is final. The product is formed in 64 bits:
    // 3000 passes over 1 MB are already 3,145,728,000 bytes, more than a signed 32-bit number
    // holds.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_CharaGrammar(benchmark::State& state)
{
    // Clears names left by a load benchmark that ran earlier in the same process, so the result
    // does not depend on which benchmarks were selected.
    GlobalTables() = CGlobalTables();
    ParseBench(state, Character(1), "<?xml?><chara>", "</chara>", [](const std::string& t) {
        CCharaDatabase db;
        ParseCharaText(&db, t);
    });
}
BENCHMARK(BM_CharaGrammar)->Unit(benchmark::kMillisecond);

void BM_StatusGrammar(benchmark::State& state)
{
    // The repeated unit is one whole growth block with levels 2 to 99, roughly 11 KB, so fewer
    // than a hundred copies fill the text.
    std::string table = "<growth type=\"MAGIC_SLOW\">";
    for (int lv = 2; lv < 100; ++lv)
        table += "<growthinfo lv=\"" + std::to_string(lv) + "\">" + Fund() + "</growthinfo>\r\n";
    ParseBench(state, table + "</growth>", "<status>", "</status>", [](const std::string& t) {
        CCharaDatabase db;
        ParseStatusText(&db, t);
    });
}
BENCHMARK(BM_StatusGrammar)->Unit(benchmark::kMillisecond);

void BM_TrainGrammar(benchmark::State& state)
{
    // One block at a time, as the battle-list grammar reads them.
    std::string block = TrainBlock();
    // Rounded down, so a pass stays within 1 MB: a block of 274 bytes gives 3826 blocks, or
    // 1,048,324 bytes. The byte count below uses this real size, not the round figure.
    size_t blocks = (1u << 20) / block.size();
    for (auto _ : state) {
        for (size_t i = 0; i < blocks; ++i) {
            // A new record for each block, so nothing carries over from the block before; creating
            // it is part of the measured cost.
            CRosterRecord r;
            ParseTrainBlock(block, &r);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blocks * block.size()));
}
BENCHMARK(BM_TrainGrammar)->Unit(benchmark::kMillisecond);

void BM_ScenarioGrammar(benchmark::State& state)
{
    GlobalTables() = CGlobalTables();
    ParseBench(state, Scenario(1), "<game>", "</game>", [](const std::string& t) {
        CScenarioTable table;
        ParseScenarioText(&table, t);
    });
}
BENCHMARK(BM_ScenarioGrammar)->Unit(benchmark::kMillisecond);

void BM_FaceGrammar(benchmark::State& state)
{
    // The text has looks only and no spritedef element, unlike the faces in FullSet, so it names
    // no sprite file and the figure is for the face grammar alone.
    ParseBench(state, "<faceinfo name=\"SMILE\"><sprite name=\"N0\"/><sprite name=\"B0\"/></faceinfo>\r\n", "<face>",
               "</face>", [](const std::string& t) {
                   CFaceEntry entry;
                   ParseFaceText(&entry, t);
               });
}
BENCHMARK(BM_FaceGrammar)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies the main function, which runs the benchmarks registered above and accepts the library's
// usual options, such as --benchmark_filter to pick some of them.
BENCHMARK_MAIN();
