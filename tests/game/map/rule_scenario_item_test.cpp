// Items played through the map's own states: a consumable used through the item-use state (31)
// in the player's first phase, and the pieces that act at the start of each phase of their
// holder's side, seen at the player's next phase. Values worked out by hand from each item's
// effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/item_effects.h"
#include "game/data/items.h"
#include "game/map/events/map_state_list.h"
#include "game/map/rules/item_hooks.h"
#include "rule_scenario.h"

namespace VDR::test::item_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kE = 11;
constexpr int kItemUseState = 31;

// P (player, no strategy) on 15 holds the row's items; E (enemy, no strategy) stands far off
// on 29; nobody fights. P: HP 1000, EN 200, SP 80, morale 100; its sword holds 5 shots.
struct ItemRow {
    const char* name;
    std::vector<int> items;  // carried, slot keys 0, 1, ...
    bool use;                // the first is used in the player's first phase
    int damage;              // P's HP damage, EN used, SP used, morale and sword shots at the start
    int enUsed;
    int spUsed;
    int morale;
    int shots;
    // After the use (or, for the pieces that act at phase starts, at the player's second phase):
    int hp;
    int enUsed2;
    int spUsed2;
    int morale2;
    int shots2;
    int kills = 0;  // P's kill count
};
void PrintTo(const ItemRow& row, std::ostream* os) { *os << row.name; }

// Without any item the player's second phase start gives back 5 EN (the natural regain) and
// nothing else.
const ItemRow kItemRows[] = {
    // MEDI: all HP; CURRY: all EN; PALLEN: 50 SP (70 used -> 20); MAGAZINE: every weapon full;
    // MABO: weapons, HP and EN.
    {"Medi", {kItemMedi}, true, 300, 30, 0, 100, 5, 1000, 30, 0, 100, 5},
    {"Curry", {kItemCurry}, true, 0, 30, 0, 100, 5, 1000, 0, 0, 100, 5},
    {"Pallen", {kItemPallen}, true, 0, 0, 70, 100, 5, 1000, 0, 20, 100, 5},
    {"Magazine", {kItemMagazine}, true, 0, 0, 0, 100, 1, 1000, 0, 0, 100, 5},
    {"Mabo", {kItemMabo}, true, 300, 30, 0, 100, 1, 1000, 0, 0, 100, 5},
    // At the player's second phase start: EARRING morale + 10, two of them + 20, RIBBON + 5,
    // never above 150; EN used 60 - 5.
    {"Earring", {kItemEarring}, false, 0, 60, 0, 100, 5, 1000, 55, 0, 110, 5},
    {"TwoEarrings", {kItemEarring, kItemEarring}, false, 0, 60, 0, 100, 5, 1000, 55, 0, 120, 5},
    {"Ribbon", {kItemRibbon}, false, 0, 60, 0, 100, 5, 1000, 55, 0, 105, 5},
    {"EarringAtTheTop", {kItemEarring}, false, 0, 60, 0, 145, 5, 1000, 55, 0, 150, 5},
    // KESTREL: 1000 / 10 = 100 HP back.
    {"Kestrel", {kItemKestrel}, false, 300, 60, 0, 100, 5, 800, 55, 0, 100, 5},
    // RUNEHAND: 200 / 10 = 20 EN back in place of the natural 5.
    {"Runehand", {kItemRunehand}, false, 0, 60, 0, 100, 5, 1000, 40, 0, 100, 5},
    // OSKRA: every weapon refilled.
    {"Oskra", {kItemOskra}, false, 0, 60, 0, 100, 1, 1000, 55, 0, 100, 5},
    {"NoItem", {}, false, 300, 60, 0, 100, 1, 700, 55, 0, 100, 1},
    // Fifty kills add 5 morale when the unit enters the map, not at its phase starts.
    {"FiftyKillsAtThePhaseStarts", {}, false, 0, 60, 0, 100, 5, 1000, 55, 0, 100, 5, 50},
};

class RuleScenarioItem : public ::testing::TestWithParam<ItemRow> {};

TEST_P(RuleScenarioItem, WhatTheUnitHasAfterwards)
{
    const ItemRow& r = GetParam();
    CItemRegistry items;
    items.Load("");
    // As the game's start-up does: the items act on map units through the map's hooks.
    items.SetUnitHooks(&ItemUnitHooks());
    CAiFactory factory(AiRegistries{nullptr, &items});
    CRuleScenario play(10, 3);
    play.world.databases.items = &items;
    const CommandSources sources{nullptr, nullptr, &items};
    for (int id : state_group::kSelections)
        play.services.makers[id] = [id, sources](CSlgWorld& world) { return MakeMapState(id, world, sources); };
    play.world.aiFactory = &factory;
    CMapUnit* p = play.Add({kP, kPlayer, 15, ai_type::NO});
    p->SetAi(factory.CreateAi(ai_type::NO, {}));
    play.Add({kE, kEnemy, 29, ai_type::NO});
    CMapUnitStatus& s = p->status;
    s.battle[CBattleValues::kEn] = 200;
    s.fund[CFundValues::kSp] = 80;
    s.used[CBattleValues::kHp] = r.damage;
    s.used[CBattleValues::kEn] = r.enUsed;
    s.SetSpUsed(r.spUsed);
    s.morale = r.morale;
    s.killCount = r.kills;
    for (size_t i = 0; i < r.items.size(); ++i)
        s.AppendItem(r.items[i], static_cast<int>(i));
    CWeapon* sword = play.world.FindWeapon(1000 + kP);
    sword->definition.ammunition = 5;
    sword->currentAmmo = r.shots;
    play.Start();

    if (r.use) {
        ASSERT_TRUE(play.RunUntil([&play] {
            const int top = play.host->stack->TopSceneId();
            return play.PhaseSide() == kPlayer && top == map_state::kPlayerPhase && play.host->table->Find(top) &&
                   play.host->table->Find(top)->GetState() == 0 && !play.host->input.locked;
        }));
        play.world.SetVariable(world_var::kActingUnit, kP);
        play.world.SetVariable(world_var::kPanelChoice, 0);
        play.host->stack->CallScene(kItemUseState, true);
        play.host->Frame();
        EXPECT_EQ(play.host->stack->TopSceneId(), map_state::kPlayerPhase);
        // The used piece is gone.
        EXPECT_TRUE(s.items.empty());
    } else {
        ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
        EXPECT_EQ(s.items.size(), r.items.size());
    }
    EXPECT_EQ(s.GetHp(), r.hp);
    EXPECT_EQ(s.used[CBattleValues::kEn], r.enUsed2);
    EXPECT_EQ(s.GetSpUsed(), r.spUsed2);
    EXPECT_EQ(s.morale, r.morale2);
    EXPECT_EQ(sword->currentAmmo, r.shots2);
}

INSTANTIATE_TEST_SUITE_P(Items, RuleScenarioItem, ::testing::ValuesIn(kItemRows),
                         [](const ::testing::TestParamInfo<ItemRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VDR::test::item_scenario
