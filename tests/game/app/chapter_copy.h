// A play of a chapter of the tests' own: a copy of the sample game under the temporary folder,
// into which the test puts its chapter's files (from tests/game/app/<folder>), removed after the
// test (kept, and named on stderr, when it failed).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/game/app/headless_player.h"
#include "tests/scratch_folder.h"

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
        m_copy = vdr_test::ScratchFolder("vdr_" + m_folder + "_");
        ASSERT_TRUE(m_copy.Made()) << "no scratch folder for " << m_folder;
        game = m_copy.Path();
        fs::copy(SampleGameFolder(), game, fs::copy_options::recursive);
    }
    // Puts the chapter's file name in place of (or beside) the copy's file at.
    void Place(const std::string& name, const std::filesystem::path& at) const
    {
        std::filesystem::copy_file(data / name, game / at, std::filesystem::copy_options::overwrite_existing);
    }

private:
    // Declared before the player, so that it outlives the player's run.
    vdr_test::ScratchFolder m_copy;

protected:
    std::filesystem::path data, game;
    CHeadlessPlayer player;

private:
    std::string m_folder;
};

} // namespace VDR::test
