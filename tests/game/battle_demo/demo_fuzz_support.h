// What the battle animation fuzzers share: small fixture symbol and quote files in memory, the
// step names that the scene asks definitions for, and a context whose root holds game data.
#pragma once

#include <array>
#include <string>

#include "engine/files/data_file.h"
#include "game/tables/global_tables.h"
#include "tests/game/battle_demo/demo_files.h"
#include "tests/game/gui/definition_fuzz_support.h"
#include "tests/game/map/script/data_root.h"

namespace fuzzsupport {

inline constexpr std::array<const char*, 38> kDemoStepNames = {
    "ALTER_AGO", "ATTACK", "AVOID", "BACK_ATK", "BACK_DEF", "BARRIAR", "DEFENCE", "EXIT", "FIGHT_COND", "HIT",
    "INTRO", "INTRO_BACK_ATTACK", "INTRO_BACK_DEF", "INTRO_COUNTER", "INTRO_REVENGE", "INTRO_REVERSE",
    "MAGIC_COND", "STATUS", "WAIT_ATTACK_BACK_DEF", "WAIT_ATTACK_BACK_HP", "WAIT_ATTACK_BACK_SKILL",
    "WAIT_ATTACK_BACK_WEAPON", "WAIT_ATTACK_DEF", "WAIT_ATTACK_HP", "WAIT_ATTACK_SKILL", "WAIT_ATTACK_WEAPON",
    "WAIT_COUNTER_BACK_DEF", "WAIT_COUNTER_DEF", "WAIT_COUNTER_HP", "WAIT_COUNTER_SKILL", "WAIT_COUNTER_WEAPON",
    "WAIT_JOUTAI_ACTION", "WAIT_JOUTAI_AVOID", "WAIT_JOUTAI_DEFENCE", "WAIT_JOUTAI_EN", "WAIT_JOUTAI_HIT",
    "WAIT_JOUTAI_MOVE", "DEF_HIT"};

// The fixture files, registered once per process: a symbol file (clips STAND, SLASH, HIT,
// INTRO) and a quote file (lists CALM and HURT), reachable by the names kept here.
struct CDemoFixtureFiles {
    CDemoFixtureFiles()
    {
        symbols = files.Add(VDR::test::DemoClipSymbols({"STAND", "SLASH", "HIT", "INTRO"}));
        quotes = files.Add("<?xml version=\"1.0\"?><demo_msg>"
                           "<msglist name=\"CALM\" size=\"2\"><msg side=\"LEFT\" chara=\"FUZZ_FACE\" face=\"A\">x</msg>"
                           "</msglist><msglist name=\"HURT\" size=\"1\"></msglist></demo_msg>");
        std::int32_t number = -1;
        root.faces.AddFace(&number)->DefineVariant("A", 0, 0, 0);
        VDR::GlobalTables().faceNames.Add("FUZZ_FACE", number);
        VDR::GlobalTables().charaIds.Add("FUZZ_CHARA", 3);
        root.characters.Insert(3, std::make_unique<VDR::CCharaDefinition>());
    }
    VDR::test::CMemoryFiles files;
    VDR::test::CDataRoot root;
    std::string symbols;
    std::string quotes;
};

inline CDemoFixtureFiles& DemoFixtures()
{
    static CDemoFixtureFiles* fixtures = new CDemoFixtureFiles();
    return *fixtures;
}

} // namespace fuzzsupport
