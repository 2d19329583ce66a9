// A small battlefield for the battle rules: a line of cells, plain units with round values,
// weapon instances, the named weapons the rules know, the game's battle record, and rolls
// queued on the shared generator.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/mt_random.h"
#include "game/data/weapon.h"
#include "game/map/world/battle_record.h"
#include "game/map/rules/attack_record.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "map_fixture.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {

// Weapon definition ids of the named weapons.
enum : int { kBrennik = 900, kBrennikEnemy, kZolter, kZolterEnemy, kVeiledPulse };

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGlobalTables& t = GlobalTables();
        t.weaponIds.Set("BRENNIK", kBrennik);
        t.weaponIds.Set("BRENNIK_ENEMY", kBrennikEnemy);
        t.weaponIds.Set("ZOLTER", kZolter);
        t.weaponIds.Set("ZOLTER_ENEMY", kZolterEnemy);
        t.weaponIds.Set("VEILED_PULSE", kVeiledPulse);
        BuildMap(&world, Line(8));
        world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
        orvascoEngine::CMtRandom::Shared().ClearScript();
    }
    void TearDown() override { orvascoEngine::CMtRandom::Shared().ClearScript(); }

    // HP 1000, EN 100, morale 100, every other value 0.
    CMapUnit* Unit(int id, int side, int cell)
    {
        CMapUnit* u = PlaceUnit(&world, id, side, cell);
        u->status.id = id;
        u->status.battle[CBattleValues::kHp] = 1000;
        u->status.battle[CBattleValues::kEn] = 100;
        u->status.morale = 100;
        u->hasWeapons = 1;
        return u;
    }

    CWeapon* Weapon(int instanceId, CMapUnit* owner, int kind, int power, int definitionId = 1)
    {
        auto w = CreateWeapon(kind);
        w->definitionId = definitionId;
        w->definition.kind = kind;
        w->definition.power = power;
        w->definition.coreRangeMin = 1;
        w->definition.coreRangeMax = 1;
        w->definition.allRangeMin = 1;
        w->definition.allRangeMax = 1;
        CWeapon* raw = w.get();
        world.AddWeapon(instanceId, std::move(w));
        if (owner)
            owner->status.weaponIds.push_back(instanceId);
        return raw;
    }

    static void Possess(CMapUnit* u, int skillId) { u->status.skills.emplace_back(skillId, 0); }
    static void Level(CMapUnit* u, int skillId, int level) { u->status.skillLevels.emplace_back(skillId, level); }
    static void Flag(CMapUnit* u, int flag) { u->status.effectFlags[flag] = 1; }
    static bool HasFlag(CMapUnit* u, int flag) { return u->status.effectFlags[flag] != 0; }

    // Queues a percentage roll of r (1..100).
    static void Roll(int r) { orvascoEngine::CMtRandom::Shared().ScriptNext(static_cast<std::uint32_t>(r - 1)); }
    static void Raw(std::uint32_t v) { orvascoEngine::CMtRandom::Shared().ScriptNext(v); }
    static std::size_t RollsLeft() { return orvascoEngine::CMtRandom::Shared().ScriptedLeft(); }

    CBattleRecord& Record() { return *world.battleRecord; }

    // The record the attack flow hands the exchange, for participants set by hand: attacker and
    // defender one cell apart on level ground, the critical rates figured from the participants
    // as the record's builder figures them.
    AttackRecord RecordOf(const BattleParticipant (&participants)[AttackRecord::kParticipants])
    {
        AttackRecord r;
        for (int i = 0; i < AttackRecord::kParticipants; ++i)
            r.participants[i] = participants[i];
        r.distance = r.counterDistance = 1;
        FigureAttackCriticals(&r, world);
        return r;
    }

    // The states among these tests run on the map scene's context over it.
    CSceneWorld world;
};

} // namespace VDR::test
