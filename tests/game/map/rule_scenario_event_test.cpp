// The map's battle-time events played through the map's own states: each event function logs
// its name, the phase it runs in and what the conditions that read an exchange say at that
// moment; the order and the answers are worked out by hand from the flow of the phases, the
// attack and the victory check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/gui/script_commands.h"
#include "game/map/script/condition.h"
#include "game/map/states/state_stack.h"
#include "rule_scenario.h"

namespace VDR::test::event_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kP2 = 2;
constexpr int kE = 11;

// Logs "NAME side/turn" and, when given conditions, one letter each: T holds, F does not.
// With acting set it logs the acting unit (variable -6) instead of conditions.
class CLogEventCommand : public CScriptCommand {
public:
    CLogEventCommand(std::string name, std::vector<std::string>* log,
                     const std::vector<std::unique_ptr<CSlgCondition>>* conditions, bool acting)
        : m_name(std::move(name)), m_log(log), m_conditions(conditions), m_acting(acting)
    {
    }
    void Execute(CSceneContext& ctx) override
    {
        auto* world = AsWorld(ctx);
        if (!world)
            return;
        std::string s = m_name + " " + std::to_string(world->GetVariable(world_var::kPhaseSide)) + "/" +
                        std::to_string(world->GetVariable(world_var::kTurn));
        if (m_acting)
            s += " " + std::to_string(world->GetVariable(world_var::kActingUnit));
        if (m_conditions) {
            s += " ";
            for (const auto& c : *m_conditions)
                s += c->Evaluate(*world) ? "T" : "F";
        }
        m_log->push_back(s);
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    const std::vector<std::unique_ptr<CSlgCondition>>* m_conditions;
    bool m_acting;
};

std::unique_ptr<CSlgCondition> Battle(int unitId, int kind, int value = 0)
{
    auto c = std::make_unique<CCondBattle>();
    c->unitId = unitId;
    c->kind = kind;
    c->value = value;
    return c;
}

std::unique_ptr<CSlgCondition> Chara(int unitId, int kind, int value)
{
    auto c = std::make_unique<CCondChara>();
    c->unitRef = unitId;
    c->kind = kind;
    c->value = value;
    return c;
}

// P (player, a wall that answers: under the computer, it never acts but answers attacks) on
// 12, P2 (the same) far off on 20, E (enemy, NORMAL) on 15 with HP eHp. Every event has a
// function.
class CEventPlay {
public:
    explicit CEventPlay(int eHp)
    {
        auto* data = dynamic_cast<CSideCountBattleData*>(play.world.BattleData());
        int id = 500;
        for (const char* name : {"SLG_START_EVENT", "SLG_END_EVENT", "PHASE_START_EVENT", "PHASE_END_EVENT",
                                 "CHARA_END_EVENT", "BATTLE_START_EVENT", "BATTLE_END_EVENT"}) {
            const std::string event(name);
            const std::string shortName = event.substr(0, event.size() - 6);  // without "_EVENT"
            const bool battle = shortName.rfind("BATTLE", 0) == 0;
            data->names[event] = id;
            CCommandList* f = data->Function(id);
            f->Append(new CLogEventCommand(shortName, &log, battle ? &conditions : nullptr,
                                           shortName == "CHARA_END"));
            f->Append(new CReturnCommand());
            ++id;
        }
        // What the battle events ask of the exchange, in this order.
        conditions.push_back(Battle(kP, cond_battle::CHARA));         // P is its target
        conditions.push_back(Battle(kE, cond_battle::CHARA));         // E is acting
        conditions.push_back(Battle(kP2, cond_battle::CHARA));        // P2 has no part
        conditions.push_back(Battle(kP, cond_battle::DAMAGE, 100));   // E dealt P 150 or 187
        conditions.push_back(Battle(kP, cond_battle::DAMAGE, 200));   // not 200
        conditions.push_back(Battle(kE, cond_battle::DAMAGE, 100));   // P's answer dealt E 100 or more
        conditions.push_back(Chara(kP, cond_unit::DAMAGE, 100));      // P's HP damage: only once applied
        conditions.push_back(Battle(kP, cond_battle::DAMAGE, 150));   // E dealt P 150 or 187: at least 150
        play.Add({kP, kPlayer, 12, ai_type::WALL_COUNTER});
        play.Add({kP2, kPlayer, 20, ai_type::WALL_COUNTER});
        play.Add({kE, kEnemy, 15, ai_type::NORMAL, {}, eHp});
    }

    CRuleScenario play{10, 3};
    std::vector<std::string> log;
    std::vector<std::unique_ptr<CSlgCondition>> conditions;
};

// The map opens with its start event and then the player's phase at once (no phase change, so
// no phase-start event). The player's units under the computer act first, in list order, each
// action followed by its end event; then the player ends the phase from the turn menu, which runs
// the phase-end event: once, as every phase runs it (the end of the computer's part of the
// player's list does not end the phase). The phase change to
// the enemy runs the phase-start event. E walks to 13 and attacks: the battle-start event comes
// after the exchange is worked out and before it is applied (P's HP is still whole), the
// battle-end event after it is applied; then E's action ends (its end event names it), and the
// end of the enemy's list ends the phase. The next phase change starts the player's turn 2.
TEST(RuleScenarioEvents, TheOrderOfAPhaseAndAnAttack)
{
    CEventPlay e(1000);
    e.play.Start();
    ASSERT_TRUE(e.play.PlayToPhase(kPlayer, 2));
    // One more frame for the player's phase-start event.
    const std::vector<std::string> expected = {
        "SLG_START 0/1",           "CHARA_END 0/1 1",        "CHARA_END 0/1 2",  "PHASE_END 0/1",
        "PHASE_START 1/1",         "BATTLE_START 1/1 TTFTFTFT",
        "BATTLE_END 1/1 TTFTFTTT", "CHARA_END 1/1 11",       "PHASE_END 1/1",    "PHASE_START 0/2",
    };
    ASSERT_TRUE(e.play.RunUntil([&] { return e.log.size() >= expected.size(); }));
    ASSERT_GE(e.log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(e.log.begin(), e.log.begin() + static_cast<long>(expected.size())), expected);
}

// P's answer destroys E (HP 100): after the battle-end event E's action is over (its end event
// still runs), the victory check finds no enemy left and the map ends with its end event; no
// phase-end event comes.
TEST(RuleScenarioEvents, AWonBattleEndsWithTheMapsEndEvent)
{
    CEventPlay e(100);
    e.play.Start();
    ASSERT_TRUE(e.play.RunUntil([&e] {
        return e.play.host->SceneState() == CSlgStateStack::kMapEndState && !e.log.empty() &&
               e.log.back().rfind("SLG_END", 0) == 0;
    }));
    ASSERT_GE(e.log.size(), 4u);
    const std::vector<std::string> tail(e.log.end() - 4, e.log.end());
    EXPECT_EQ(tail[0].substr(0, 16), "BATTLE_START 1/1");
    EXPECT_EQ(tail[1].substr(0, 14), "BATTLE_END 1/1");
    EXPECT_EQ(tail[2], "CHARA_END 1/1 11");
    EXPECT_EQ(tail[3].substr(0, 7), "SLG_END");
    EXPECT_EQ(e.play.world.ctx.TopValue(), 0);  // victory
}

} // namespace
} // namespace VDR::test::event_scenario
