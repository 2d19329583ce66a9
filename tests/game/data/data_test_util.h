// Shared fixture pieces of the game-data tests: fresh name tables with a few keys.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include <stdlib.h>

#include <gtest/gtest.h>

#include "game/tables/global_tables.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/scratch_folder.h"

namespace VDR::test {

// Empties every global table and numbers the given names from 0.
inline void ResetTables(std::initializer_list<const char*> charas = {}, std::initializer_list<const char*> weapons = {},
                        std::initializer_list<const char*> faces = {}, std::initializer_list<const char*> music = {})
{
    GlobalTables() = CGlobalTables();
    int i = 0;
    for (const char* n : charas)
        GlobalTables().charaIds.Add(n, i++);
    i = 0;
    for (const char* n : weapons)
        GlobalTables().weaponIds.Add(n, i++);
    i = 0;
    for (const char* n : faces)
        GlobalTables().faceNames.Add(n, i++);
    i = 0;
    for (const char* n : music)
        GlobalTables().musicNames.Add(n, i++);
}

// A path in this test program's own temporary folder; TempPath("") is the folder (which a test
// reading its files through the game makes the game's folder, vdr_test::ScopedBaseFolder).
inline std::string TempPath(const std::string& name)
{
    static const vdr_test::ScratchFolder folder("vdr_game_data_");
    return (folder.Path() / name).string();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace VDR::test
