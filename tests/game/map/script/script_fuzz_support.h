// The world the map-script fuzzers run on: named units on all three sides (one fallen, one
// off the map), a map weapon in use with a current hit, an exchange with all four sides, a
// progress store and a scenario entry.
#pragma once

#include <memory>

#include "game/data/scenario_table.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "tests/game/map/script/data_root.h"
#include "tests/game/map/script/script_dump.h"
#include "game/tables/global_tables.h"
#include "tests/game/map/map_fixture.h"

namespace fuzzsupport {

// Only side 2 stays out of the exchange, yet it still answers with a unit and damage. Unit ids
// equal the side numbers, and damage rises by side: 10, 20, 30, 40 for sides 0 to 3.
struct FixtureExchange : VDR::IExchangeView {
    bool TakesPart(int side) const override { return side != 2; }
    std::int32_t UnitId(int side) const override { return side; }
    std::int64_t DamageDealt(int side) const override { return 10 * (side + 1); }
    bool CurrentMapWeaponHit(std::int32_t* unit, std::int64_t* damage) const override
    {
        *unit = 2;
        *damage = 25;
        return true;
    }
};

struct FixtureWorld {
    explicit FixtureWorld(bool fresh)
    {
        VDR::CGlobalTables& t = VDR::GlobalTables();
        // The tables are global, so they are replaced first; names left by an earlier input would
        // otherwise change how the next one compiles.
        t = VDR::CGlobalTables();
        t.flagIds.Add("VICTORY", 0);
        t.flagIds.Add("ROUTE", 1);
        t.charaIds.Add("ALDO", 0);
        auto d = std::make_unique<VDR::CSlgBattleData>();
        data = d.get();
        world.SetBattleData(std::move(d));
        root.AttachTo(world);
        data->eventCommands = &events;
        data->unitNames.Add("HERO", 0);
        data->unitNames.Add("BOSS", 2);
        data->DeclareFunction("OPENING");
        data->AddBattleEvents("DUEL", nullptr);
        world.exchangeView = &exchange;
        entry = orvascoEngine::make_ref<VDR::CScenarioEntry>();
        entry->normal = 3;
        world.scenario = entry;
        store.Summary().ints[VDR::CProgressSummary::kProficiency] = 5;
        world.SetVariable(-24, fresh ? 1 : 0);
        // Units 0 and 1 are on side 0, units 2 and 3 on side 1, unit 4 on side 2. Unit 1 has a
        // zero first battle value, unit 3 action state 5 and unit 4 cell -1, which puts it off the
        // map; the first used value is ten times the id.
        const int sides[] = {0, 0, 1, 1, 2};
        for (int id = 0; id < 5; ++id) {
            auto unit = std::make_unique<VDR::CMapUnit>();
            unit->id = id;
            unit->side = sides[id];
            unit->placement.cell = id == 4 ? -1 : id;
            unit->placement.actionState = id == 3 ? 5 : 0;
            unit->status.battle[0] = id == 1 ? 0 : 100;
            unit->status.used[0] = 10 * id;
            world.AddUnit(id, std::move(unit), true);
        }
        // Number 7 has no unit among ids 0 to 4.
        world.fallenPlayers.insert(7);
        auto weapon = std::make_unique<VDR::CWeapon>();
        weapon->definition.f = true;
        world.AddWeapon(0, std::move(weapon));
        world.SetVariable(-6, 0);
        world.SetVariable(-7, 2);
    }
    // Variable -8 takes 0, the key the weapon was added under, or -1 for no weapon.
    void UseMapWeapon(bool on) { world.SetVariable(-8, on ? 0 : -1); }

    VDR::CSlgBattleData* data;
    VDR::test::CDataRoot root;
    // Refers into root, so root has to be declared before it.
    VDR::CProgressStore& store = root.store;
    FixtureExchange exchange;
    VDR::test::CRecordingEvents events;
    orvascoEngine::ref_ptr<VDR::CScenarioEntry> entry;
    // Declared last so that it is destroyed first: the world and the battle data it owns hold
    // pointers to root, exchange and events.
    VDR::test::CSceneWorld world;
};

} // namespace fuzzsupport
