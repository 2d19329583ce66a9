// The input as a slot file in a scratch folder: scanned, shown as a row in every mode, then
// loaded. The scan lists it as a game exactly when the load accepts it, as damaged otherwise.
// A refused load leaves the store as it was; an accepted one stores bytes that load back to
// the same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "engine/files/save_archive.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/panel.h"
#include "game/story/save_files.h"
#include "game/story/save_load_scene.h"
#include "tests/scratch_folder.h"

namespace {

std::vector<std::uint8_t> Stored(VDR::CProgressStore& store)
{
    orvascoEngine::CSaveArchive archive;
    store.Serialize(&archive);
    return *archive.GetBuffer();
}

const std::string& ScratchFolder()
{
    // Removed when the program ends.
    static const vdr_test::PlainScratchFolder scratch("vdr_save_slot_");
    static const std::string folder = [] {
        if (!scratch.Made())
            std::abort();
        std::filesystem::create_directories(scratch.Path() / "savedata");
        // The scratch folder is this program's game folder: names outside it are refused.
        orvascoEngine::SetBaseFolder(scratch.String());
        return scratch.String() + "/savedata";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VDR;
    const std::string& folder = ScratchFolder();
    {
        std::ofstream out(folder + "/003.sav", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static CScenarioTable& scenarios = *[] {
        auto* t = new CScenarioTable;
        for (const char* name : {"01_C", "CLEAR_NORMAL", "CLEAR_GOOD", "CLEAR_TRUE"}) {
            auto e = std::make_unique<CScenarioEntry>();
            e->id = t->AddName(name);
            e->chapter = e->id + 1;
            t->Insert(e);
        }
        return t;
    }();
    CSaveSummaries summaries;
    CDamagedSlots damaged;
    ScanSaveSlots(folder, &summaries, &damaged);
    const bool listed = summaries.count(3) != 0;
    if (listed == (damaged.count(3) != 0) && size <= static_cast<size_t>(kMaxSaveFileBytes))
        std::abort();  // a file is either a game or damaged
    CPanel row;
    for (int mode = 0; mode < 4; ++mode) {
        auto it = summaries.find(3);
        const CProgressSummary* summary = it == summaries.end() ? nullptr : it->second.get();
        FillSaveSlot(&row, summary, 3, &scenarios, mode == 1 || mode == 2, mode == 3, damaged.count(3) != 0);
        if (summary) {
            (void)SummaryCycleNumber(*summary);
            (void)LeadFullName(summary->ints[CProgressSummary::kLead]);
        }
    }

    CProgressStore live;
    live.Summary().ints[0] = 4;
    live.SetNextScenario(2);
    live.AddId(7);
    live.GetRoster(7, true)->level = 3;
    live.AddItem(1);
    const std::vector<std::uint8_t> before = Stored(live);
    const int loaded = LoadFromSlot(live, 3, folder);
    if ((loaded == 1) != listed)
        std::abort();
    if (loaded == 0) {
        if (Stored(live) != before)
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> after = Stored(live);
    orvascoEngine::CSaveArchive archive;
    *archive.GetBuffer() = after;
    archive.SetStoring(false);
    CProgressStore again;
    if (again.Load(&archive) != 0 || Stored(again) != after)
        std::abort();
    return 0;
}
