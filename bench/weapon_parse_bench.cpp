// The weapon grammar over generated weapon files: bytes per second of the parse alone.
#include <benchmark/benchmark.h>

#include <string>

#include "game/data/weapon_info.h"

namespace {

// A weapon file of n records of every shape the grammar knows, with comments and CR LF
// already joined away as the loader does.
std::string MakeWeaponFile(int n, orvascoEngine::CNameTable* weapons, orvascoEngine::CNameTable* charas)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><weapon>";
    for (int i = 0; i < n; ++i) {
        std::string key = "W" + std::to_string(i);
        // Registered under its own index, so "W7" answers 7. The FIGHT_COLLAB records refer to W0
        // and W1, so n must be at least 2 for both names to be in the table.
        weapons->Add(key, i);
        // The kind chosen here by i % 3 has to match the aid block chosen below: record 3 is
        // FIGHT_COLLAB with two chara partners, 4 is STATUS with fund and mental, 5 is MAGIC_COND
        // with cond and field.
        text += "<!-- weapon " + key + " --><weaponinfo id=\"" + key + "\" name=\"\x8C\x95 " + key +
                "\"><demo src=\"demo/" + key + ".xml\"/><bgm src=\"BGM_X\"/><kind type=\"" +
                (i % 3 == 0 ? "FIGHT_COLLAB" : i % 3 == 1 ? "STATUS" : "MAGIC_COND") +
                "\"/><attr p=\"true\" m=\"false\" t=\"true\" f=\"false\"/><attack><power value=\"" +
                std::to_string(1000 + i) + "\"/><all min=\"1\" max=\"3\"/><core min=\"1\" max=\"2\"/>"
                "<height value=\"2\"/></attack><corect hit=\"10\" ct=\"-5\"/>"
                "<need mental=\"110\" ballet=\"6\" en=\"20\"/><train type=\"C\"/><aid>";
        if (i % 3 == 0)
            text += "<chara id=\"ALDA\" weapon=\"W0\"/><chara id=\"BREN\" weapon=\"W1\"/>";
        else if (i % 3 == 1)
            text += "<fund strength=\"50\" magic=\"0\" hit=\"5\" defence=\"0\" avoid=\"5\" skill=\"0\" sp=\"0\"/>"
                    "<mental value=\"10\"/>";
        else
            text += "<cond type=\"MOVE\" value=\"2\"/><field type=\"LINE\" friend=\"false\" size=\"0\" "
                    "src=\"fx/line.xml\"/>";
        text += "<special type=\"NORMAL\"/></aid></weaponinfo>";
    }
    charas->Add("ALDA", 0);
    charas->Add("BREN", 1);
    return text + "</weapon>";
}

// The text and the name tables are made once before the loop, so their cost stays out of the time.
void BM_WeaponFile(benchmark::State& state)
{
    orvascoEngine::CNameTable weapons, charas, bgm;
    bgm.Add("BGM_X", 0);
    const std::string text = MakeWeaponFile(static_cast<int>(state.range(0)), &weapons, &charas);
    VDR::WeaponFileNames names{&weapons, &charas, &bgm};
    for (auto _ : state) {
        // A new table for each pass, so Size() counts one parse's records; making and destroying
        // it is timed too.
        VDR::CWeaponTable table;
        bool full = VDR::ParseWeaponText(&table, text, names);
        if (!full || table.Size() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("weapon file did not parse");
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
// Both counts divide by three, giving 100 or 1000 records of each kind, so the two rates compare
// the same mix at ten times the length.
BENCHMARK(BM_WeaponFile)->Arg(300)->Arg(3000);

} // namespace

BENCHMARK_MAIN();
