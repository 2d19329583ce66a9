// A small party for the intermission tests: characters with definitions, a progress store with
// roster records, party ids and items, and a scenario table with the next chapter.
#pragma once

#include <climits>
#include <initializer_list>
#include <memory>
#include <vector>

#include "game/data/chara_database.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/intermission/intermission_context.h"
#include "game/tables/global_tables.h"

namespace VDR::test {

// Character ids by key: the two leads, the linked-form keys, and a few plain members.
enum : int {
    kDovan = 0, kMireth, kVesk, kNoctis, kIsoldra, kKestrelEx, kLossiaEx, kLossia, kKestrel, kVeskHeir,
    kPlainA, kPlainB, kPlainC, kUndefined
};

inline void ResetInterTables()
{
    GlobalTables() = CGlobalTables();
    int i = 0;
    for (const char* chara : {"DOVAN", "MIRETH", "PLAYER_VESK_QRX", "PLAYER_NOCTIS", "PLAYER_ISOLDRA",
                              "PLAYER_KESTREL_EX", "PLAYER_LOSSIA_EX", "PLAYER_LOSSIA", "PLAYER_KESTREL", "VESK_HEIR",
                              "PLAIN_A", "PLAIN_B", "PLAIN_C", "UNDEFINED"})
        GlobalTables().charaIds.Add(chara, i++);
    i = 0;
    for (const char* flag : {"VICTORY", "INTER_SELECT", "INTER_FUND", "INTER_SKILL", "INTER_BATTLE", "INTER_WEAPON",
                             "INTER_ITEM"})
        GlobalTables().flagIds.Add(flag, i++);
}

inline std::int32_t FlagOf(const CProgressStore& store, const char* name)
{
    std::int32_t v = -1;
    store.GetFlag(GlobalTables().flagIds.Find(name), &v);
    return v;
}

struct InterParty {
    InterParty()
    {
        ResetInterTables();
        for (int id = kDovan; id < kUndefined; ++id)
            Define(id);
        // The heir descends from VESK_QRX.
        db.Find(kVeskHeir)->parent.Reset(db.Find(kVesk));
        auto next = std::make_unique<CScenarioEntry>();
        next->id = scenarios.AddName("02_C");
        next->normal = 50;
        nextEntry = next.get();
        scenarios.Insert(next);
        progress.SetNextScenario(nextEntry->id);
        // A new game prepares the one-time help flags.
        for (const char* flag : {"INTER_SELECT", "INTER_FUND", "INTER_SKILL", "INTER_BATTLE", "INTER_WEAPON",
                                 "INTER_ITEM"})
            progress.SetFlag(flag, 0);
        ctx.databases.progress = &progress;
        ctx.databases.scenarios = &scenarios;
        ctx.databases.characters = &db;
    }

    CCharaDefinition* Define(int id)
    {
        auto d = std::make_unique<CCharaDefinition>();
        d->id = id;
        d->battle[CBattleValues::kHp] = 1000 + id;
        d->battle[CBattleValues::kEn] = 100;
        return db.Insert(id, std::move(d));
    }

    // A roster record, in the party unless outside.
    CRosterRecord* Member(int id, bool inParty = true)
    {
        CRosterRecord* r = progress.GetRoster(id, true);
        r->level = 3;
        if (inParty)
            progress.AddId(id);
        return r;
    }

    void Build()
    {
        BuildItemHolders(ctx);
        BuildUnits(ctx);
    }

    std::vector<std::int32_t> List() const { return {ctx.unitList.begin(), ctx.unitList.end()}; }

    CCharaDatabase db;
    CProgressStore progress;
    CScenarioTable scenarios;
    CScenarioEntry* nextEntry = nullptr;
    CIntermissionContext ctx;
};

} // namespace VDR::test
