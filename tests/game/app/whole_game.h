// The whole sample game is played in stretches chained by save folders: a stretch starts the
// program on a copy of the folder an earlier stretch left, plays, quits through the game's own
// exit and leaves its folder (every .sav, data4.con and config.ini) for the next stretch. Only
// files carry the game from one start to the next, as between two runs of the program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/files/data_file.h"
#include "game/story/save_files.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/game/app/headless_player.h"

namespace VDR::test {

// The folders of the chain, below the build folder's "whole_game". Each is made by a CTest
// test that is the CTest fixture of the same name with "whole_game_" before it: chapter 1's win
// (test whole_game.chapter1, fixture whole_game_after_chapter1) and path A, the heroine's
// chapter 2 (test whole_game.path_a, fixture whole_game_after_path_a). Stretches that start from
// a folder require its fixture; their cases are named WholeGame* in game_story_play_tests, which
// leaves them out of its ordinary run.
inline constexpr const char* kAfterChapterOne = "after_chapter1";
inline constexpr const char* kAfterPathA = "after_path_a";

inline std::filesystem::path WholeGameFolder(const std::string& name)
{
#ifdef VDR_WHOLE_GAME_FOLDER
    const std::filesystem::path base = VDR_WHOLE_GAME_FOLDER;
#else
    const std::filesystem::path base = std::filesystem::temp_directory_path() / "vdr_whole_game";
#endif
    return base / name;
}

// Replaces folder `to` with the save folder of a run (runFolder/savedata); false when the run
// has no save folder or the copy fails.
inline bool KeepSaveFolder(const std::string& runFolder, const std::filesystem::path& to)
{
    const std::filesystem::path from = std::filesystem::path(runFolder) / "savedata";
    std::error_code error;
    if (!std::filesystem::is_directory(from, error))
        return false;
    std::filesystem::remove_all(to, error);
    std::filesystem::create_directories(to, error);
    if (error)
        return false;
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, error);
    return !error;
}

// The used slots of a save folder, in order.
inline std::vector<int> UsedSaveSlots(const std::filesystem::path& saves)
{
    // The folder is made the game's folder for the scan: names reach nothing outside it.
    CSaveSummaries summaries;
    {
        vdr_test::ScopedBaseFolder base(saves.string());
        ScanSaveSlots(".", &summaries);
    }
    std::vector<int> slots;
    for (const auto& [slot, summary] : summaries)
        slots.push_back(slot);
    return slots;
}

// The error log's texts, a line each (what a failed check shows).
inline std::string LogLines(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    return all;
}

// A stretch that plays the mill chapter: skipped when the sample game has no chapter 2.
class CMillStretchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "map" / "02_mill.xml"))
            GTEST_SKIP() << "no chapter 2 in the sample game at " << SampleGameFolder();
    }
};

} // namespace VDR::test
