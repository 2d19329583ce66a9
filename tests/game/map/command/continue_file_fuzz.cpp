// Fuzzes the test that decides whether the continue panel offers "SAVE" and whether "LOAD"
// ends the map: it must accept exactly the files that the resume then loads, for the map the
// probe runs (battle 5 of no chapter).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/files/data_file.h"
#include "engine/files/save_archive.h"
#include "game/data/progress_store.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/command/battle_loop.h"
#include "game/map/states/slg_scene.h"
#include "tests/scratch_folder.h"

namespace {

// The input as data4.con in a scratch folder, which is this program's game folder (names
// outside the game's folder are refused).
std::string FilePath()
{
    // Removed when the program ends.
    static const vdr_test::PlainScratchFolder scratch("vdr_continue_fuzz_");
    static const std::string path = [] {
        if (!scratch.Made())
            std::abort();
        orvascoEngine::SetBaseFolder(scratch.String());
        return scratch.String() + "/data4.con";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace VDR;
    const std::string path = FilePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CAiFactory factory;
    CSlgWorld probe;
    probe.aiFactory = &factory;
    probe.InitVariables();
    probe.SetVariable(world_var::kBattleNumber, 5);
    const bool accepted = ContinueFileLoads(path, probe);
    if (!probe.units.empty() || probe.GetVariable(world_var::kBattleNumber) != 5)
        std::abort();  // the check loads into scratch objects only

    // The resume reads the file as the file layer hands it over (scrambled content, which starts
    // with "OPK1", descrambled), so the record is read from those bytes, not from the raw input.
    CSlgWorld world;
    world.aiFactory = &factory;
    CProgressStore store;
    orvascoEngine::CSaveArchive file;
    file.SetStoring(false);
    const bool loaded = file.Load(path) == 0 && ReadContinueRecord(*file.GetBuffer(), &store, world, -1) &&
                        world.GetVariable(world_var::kBattleNumber) == 5;
    if (accepted != loaded)
        std::abort();
    if (!loaded && !world.units.empty())
        std::abort();
    return 0;
}
