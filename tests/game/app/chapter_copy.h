// A play of a chapter of the tests' own: a copy of the sample game under the temporary folder,
// into which the test puts its chapter's files (from tests/game/app/<folder>), removed after the
// test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/game/app/headless_player.h"

namespace VDR::test {

class ChapterCopyTest : public ::testing::Test {
protected:
    // folder: the chapter's files below tests/game/app; the test is skipped without the sample
    // game's first map or without the folder's battle.xml.
    explicit ChapterCopyTest(std::string folder) : m_folder(std::move(folder)) {}

    void SetUp() override
    {
        namespace fs = std::filesystem;
        data = SampleGameFolder().parent_path() / "tests" / "game" / "app" / m_folder;
        if (!fs::exists(SampleGameFolder() / "map" / "01_moor_road.map") || !fs::exists(data / "battle.xml"))
            GTEST_SKIP() << "no sample game or chapter files at " << SampleGameFolder();
        game = fs::path(testing::TempDir()) / ("vdr_" + m_folder + "_" + std::to_string(::getpid()));
        fs::remove_all(game);
        fs::copy(SampleGameFolder(), game, fs::copy_options::recursive);
    }
    void TearDown() override
    {
        if (!game.empty())
            std::filesystem::remove_all(game);
    }
    // Puts the chapter's file name in place of (or beside) the copy's file at.
    void Place(const std::string& name, const std::filesystem::path& at) const
    {
        std::filesystem::copy_file(data / name, game / at, std::filesystem::copy_options::overwrite_existing);
    }

    std::filesystem::path data, game;
    CHeadlessPlayer player;

private:
    std::string m_folder;
};

} // namespace VDR::test
