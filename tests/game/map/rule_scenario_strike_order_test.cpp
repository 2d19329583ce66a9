// Who strikes first in an exchange, and a collaboration weapon of magic, played through the
// map's own states. Values worked out by hand from the exchange's order and figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/mt_random.h"
#include "game/data/items.h"
#include "rule_scenario.h"

namespace VDR::test::strike_order_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kE = 11;
constexpr int kE2 = 12;

// The shared generator hands out one value over and over while a test runs.
class CScriptedRolls {
public:
    explicit CScriptedRolls(std::uint32_t value)
    {
        auto& random = orvascoEngine::CMtRandom::Shared();
        random.ClearScript();
        for (int i = 0; i < 20000; ++i)
            random.ScriptNext(value);
    }
    ~CScriptedRolls() { orvascoEngine::CMtRandom::Shared().ClearScript(); }
};

// P (player, BATTERY: it answers with its sword and never moves) on 12; E (enemy, NORMAL, HP
// 100) walks from 15 to 13 and strikes P; E2 (enemy, no strategy) stands far off on 29 so that
// E's fall does not end the map. Every strike hits (146 against any roll) for 150, or 187 as a
// critical, and either side's strike fells E.
// A defender carrying VENDRIC strikes first when the generator's next value is even: P's
// strike fells E before E strikes, so P loses nothing. With an odd value, or without the item,
// E strikes first and P's answer fells it.
struct OrderRow {
    const char* name;
    bool vendric;
    std::uint32_t rolls;
    std::vector<int> pLost;
};
void PrintTo(const OrderRow& row, std::ostream* os) { *os << row.name; }

const OrderRow kOrderRows[] = {
    {"VendricOnAnEvenValueStrikesFirst", true, 2, {0}},
    {"VendricOnAnOddValueWaits", true, 3, {150, 187}},
    {"WithoutVendricTheAttackerFirst", false, 2, {150, 187}},
};

class RuleScenarioStrikeOrder : public ::testing::TestWithParam<OrderRow> {};

TEST_P(RuleScenarioStrikeOrder, WhoFallsBeforeStriking)
{
    const OrderRow& r = GetParam();
    CRuleScenario play(10, 3);
    CMapUnit* p = play.Add({kP, kPlayer, 12, ai_type::BATTERY});
    play.Add({kE, kEnemy, 15, ai_type::NORMAL, {}, 100});
    play.Add({kE2, kEnemy, 29, ai_type::NO});
    if (r.vendric)
        p->status.AppendItem(kItemVendric, 0);
    play.Start();
    CScriptedRolls rolls(r.rolls);
    // E falls in its own phase, and the map takes it off.
    ASSERT_TRUE(play.RunUntil([&play] {
        const CMapUnit* e = play.world.FindUnit(kE);
        return !e || !e->IsAlive();
    }));
    EXPECT_EQ(play.PhaseSide(), kEnemy);
    EXPECT_EQ(play.Turn(), 1);
    const int lost = 1000 - p->status.GetHp();
    EXPECT_NE(std::find(r.pLost.begin(), r.pLost.end(), lost), r.pLost.end()) << "P lost " << lost;
}

INSTANTIATE_TEST_SUITE_P(Items, RuleScenarioStrikeOrder, ::testing::ValuesIn(kOrderRows),
                         [](const ::testing::TestParamInfo<OrderRow>& info) { return std::string(info.param.name); });

// A MAGIC_COLLAB weapon: E (BATTERY) on 14 strikes P on 13 with the weapon it shares with E2
// (enemy, no strategy), both linked to each other. It needs the partner on one of the nine
// cells around E with the EN for its cost of 10; a use takes 10 EN from both. The strike is
// (morale 100 + magic 0) x 300 / 200 = 150, or 187 as a critical; without the partner beside E
// it has no weapon to strike with.
TEST(RuleScenarioMagicCollab, WithItsPartnerBesideAndWithoutIt)
{
    constexpr int kCollabDefinition = 501;
    struct Row {
        const char* name;
        int partnerCell;
        std::vector<int> pLost;
        int enUsed;
    } rows[] = {{"PartnerBeside", 24, {150, 187}, 10}, {"PartnerTooFar", 26, {0}, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CRuleScenario play(10, 3);
        play.Add({kP, kPlayer, 13, ai_type::NO});
        CMapUnit* e = play.Add({kE, kEnemy, 14, ai_type::BATTERY});
        CMapUnit* e2 = play.Add({kE2, kEnemy, r.partnerCell, ai_type::NO});
        for (auto [unit, partner] : {std::pair{e, e2}, std::pair{e2, e}}) {
            const int id = 1000 + unit->id;
            auto made = CreateWeapon(weapon_kind::MAGIC_COLLAB);
            made->definition = play.world.FindWeapon(id)->definition;
            made->definition.kind = weapon_kind::MAGIC_COLLAB;
            made->definition.enCost = 10;
            made->definition.partners = {{partner->status.id, kCollabDefinition}};
            made->definitionId = kCollabDefinition;
            auto* collab = dynamic_cast<CCollabWeapon*>(made.get());
            ASSERT_NE(collab, nullptr);
            collab->partners = {partner->id};
            collab->ready = true;
            play.world.AddWeapon(id, std::move(made));
        }
        play.Start();
        ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
        const int lost = play.Phase(kEnemy, 1)->hps.at(kP) - play.Phase(kPlayer, 2)->hps.at(kP);
        EXPECT_NE(std::find(r.pLost.begin(), r.pLost.end(), lost), r.pLost.end()) << "P lost " << lost;
        EXPECT_EQ(e->status.used[CBattleValues::kEn], r.enUsed);
        EXPECT_EQ(e2->status.used[CBattleValues::kEn], r.enUsed);
    }
}

} // namespace
} // namespace VDR::test::strike_order_scenario
