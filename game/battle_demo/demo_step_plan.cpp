#include "game/battle_demo/demo_step_plan.h"

#include <algorithm>

#include "game/battle_demo/demo_cut_ins.h"
#include "game/data/weapon.h"
#include "game/map/world/battle_record.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A condition weapon's step counts as the plan takes it.
VDR_KEYWORD_FAMILY(g_conditionStepWords, KeywordGroup::BattleAnimation, "condition step", DemoConditionSteps);

} // namespace


namespace {

template <std::size_t N>
bool InSet(const std::array<std::int32_t, N>& set, std::int32_t skill)
{
    return std::find(set.begin(), set.end(), skill) != set.end();
}

class CPlanner {
public:
    CPlanner(const CBattleRecord& record, const std::array<int, 4>& rolls) : m_record(record), m_rolls(rolls) {}

    DemoStepPlan Run()
    {
        const CBattleSide& a = Side(kDemoSlotA);
        // Any selector but 0 puts the attacker on the right.
        m_plan.sel = m_record.attackerIsPlayer != 0 ? 1 : 0;
        if (!a.unit)
            return m_plan;
        const CWeapon* weapon = a.action.weapon;
        if (weapon && weapon->definition.f) {
            m_plan.playable = true;
            MapWeaponFlow();
        } else if (Side(kDemoSlotD).unit) {
            m_plan.playable = true;
            FullFlow();
        }
        return m_plan;
    }

private:
    const CBattleSide& Side(int slot) const { return m_record.sides[slot]; }
    int Sel() const { return m_plan.sel; }
    int Other() const { return 1 - m_plan.sel; }
    std::int32_t& Var(int n) { return m_plan.variables[static_cast<size_t>(n)]; }

    DemoPlanItem& Step(int slot, bool weapon, const char* name, int roll)
    {
        DemoPlanItem item;
        item.kind = DemoPlanItem::kStep;
        item.slot = slot;
        item.weapon = weapon;
        item.name = name;
        item.roll = roll;
        m_plan.items.push_back(std::move(item));
        return m_plan.items.back();
    }
    void Quote(int slot, bool weapon, const std::string& quoteName, const char* situation, std::int64_t damage,
               int speaker, int other)
    {
        DemoPlanItem item;
        item.kind = DemoPlanItem::kQuote;
        item.slot = slot;
        item.weapon = weapon;
        item.byName = !quoteName.empty();
        item.name = item.byName ? quoteName : std::string(situation);
        item.damage = damage;
        item.speaker = speaker;
        item.other = other;
        m_plan.items.push_back(std::move(item));
    }
    void Curtain(int flag)
    {
        DemoPlanItem item;
        item.kind = DemoPlanItem::kCurtain;
        item.curtain = flag;
        m_plan.items.push_back(std::move(item));
    }

    // A layer per admitted skill that has a key on the side; a skill without one takes no row.
    template <std::size_t N>
    static void SkillCutIns(DemoPlanItem& step, int side, const std::set<int>& skills,
                            const std::array<std::int32_t, N>& filter, int firstRow)
    {
        int row = firstRow;
        for (int skill : skills) {  // ascending
            if (!InSet(filter, skill))
                continue;
            const char* key = FindDemoCutInKey(side, skill);
            if (!key)
                continue;
            DemoCutInPlan cut;
            cut.kind = DemoCutInPlan::kSkill;
            cut.side = side;
            cut.key = key;
            cut.skill = skill;
            cut.row = row;
            cut.drawKey = kDemoCutInTopKey - row;
            step.cutIns.push_back(std::move(cut));
            ++row;
        }
    }
    static void HitPointCutIns(DemoPlanItem& step, int side, const std::set<int>& skills, bool critical)
    {
        if (critical) {
            DemoCutInPlan cut;
            cut.kind = DemoCutInPlan::kCritical;
            cut.side = side;
            cut.drawKey = kDemoCutInTopKey;
            step.cutIns.push_back(std::move(cut));
        }
        SkillCutIns(step, side, skills, DemoHitPointCutInSkills, critical ? 1 : 0);
    }
    static void NamedCutIn(DemoPlanItem& step, int side, int kind)
    {
        DemoCutInPlan cut;
        cut.kind = DemoCutInPlan::kNamed;
        cut.side = side;
        cut.key = DemoNamedCutIns[static_cast<size_t>(kind)][static_cast<size_t>(side)];
        cut.drawKey = kDemoCutInTopKey;
        step.cutIns.push_back(std::move(cut));
    }

    void SetVariables(int slot)
    {
        const CBattleSide& p = Side(slot);
        Var(5 * slot + 0) = p.action.damage;
        Var(5 * slot + 1) = p.action.enDamage;
        Var(5 * slot + 2) = p.action.weaponEn;
        Var(5 * slot + 3) = p.action.skillEn;
        Var(5 * slot + 4) = p.result.skillEn;
    }
    void SetUpActor(int slot, int opponent)
    {
        if (Side(slot).action.weapon) {
            m_plan.loadWeapon[static_cast<size_t>(slot)] = true;
            m_plan.weaponOpponent[static_cast<size_t>(slot)] = opponent;
        }
        SetVariables(slot);
    }
    // A participant takes part when it has a unit and its result says so.
    bool TakesPart(int slot) const
    {
        return Side(slot).unit && Side(slot).result.code != battle_result::kNothing;
    }

    void MapWeaponFlow()
    {
        const CBattleSide& a = Side(kDemoSlotA);
        m_plan.mapWeapon = true;
        Var(kDemoVarMapWeapon) = 1;
        m_plan.loadChara[0] = true;
        m_plan.loadWeapon[0] = true;
        Var(0) = a.action.damage;
        Var(1) = 0;
        Var(2) = a.action.weaponEn;
        Var(3) = a.action.skillEn;
        Var(4) = a.result.skillEn;
        Step(kDemoSlotA, false, "INTRO", 100);
        SkillCutIns(Step(kDemoSlotA, false, "WAIT_ATTACK_SKILL", 100), Sel(), a.action.activatedSkills,
                    DemoAttackCutInSkills, 0);
        Step(kDemoSlotA, false, "WAIT_ATTACK_WEAPON", 100);
        Quote(kDemoSlotA, true, a.action.text1, "ATTACK", 0, kDemoSlotA, kDemoSlotA);
        Step(kDemoSlotA, true, "ATTACK", m_rolls[0]);
        m_plan.speedIndex = Sel() != 0 ? kDemoSpeedOther : kDemoSpeedFromLeft;
        m_plan.panelShown[static_cast<size_t>(Sel())] = true;
        m_plan.panelShown[static_cast<size_t>(Other())] = false;
    }

    void FullFlow()
    {
        const CBattleSide& a = Side(kDemoSlotA);
        const CBattleSide& d = Side(kDemoSlotD);
        m_countered = a.result.code != battle_result::kNothing;
        m_firstStrike = m_countered && d.action.HasActivatedSkill(4);
        m_status = a.action.weapon && a.action.weapon->definition.kind == weapon_kind::STATUS;
        m_dsPart = TakesPart(kDemoSlotDS);
        m_asPart = TakesPart(kDemoSlotAS);
        Var(kDemoVarSupportDefends) = m_dsPart ? 1 : 0;

        m_plan.loadChara[0] = true;
        m_plan.loadChara[1] = true;
        m_plan.loadChara[2] = m_asPart;
        m_plan.loadChara[3] = m_dsPart;
        SetUpActor(kDemoSlotA, m_dsPart ? kDemoSlotDS : kDemoSlotD);
        if (m_countered)
            SetUpActor(kDemoSlotD, kDemoSlotA);
        if (m_asPart)
            SetUpActor(kDemoSlotAS, kDemoSlotD);
        if (m_dsPart)
            SetUpActor(kDemoSlotDS, -1);

        bool ended = m_firstStrike ? FirstStrikeBranch() : NormalBranch();
        if (!ended)
            SupportAttack();

        m_plan.speedIndex = Sel() != 0 || m_firstStrike ? kDemoSpeedOther : kDemoSpeedFromLeft;
        m_plan.panelShown = {true, true};
    }

    // Each branch answers true when the exchange ends with it (no support check).
    bool NormalBranch()
    {
        Step(kDemoSlotA, false, "INTRO", 100);
        AttackSteps();
        if (m_status) {
            Step(kDemoSlotD, false, "INTRO_REVERSE", 100);
            Step(kDemoSlotA, true, "HIT", m_rolls[0]);
        } else {
            ReactionSteps();
        }
        if (m_countered) {
            if (!m_dsPart) {
                if (Side(kDemoSlotA).action.destroyed)
                    return true;
            } else {
                Step(kDemoSlotDS, false, "EXIT", 100);
                Step(kDemoSlotD, false, "INTRO_REVENGE", 100);
            }
            CounterSteps();
        }
        return false;
    }

    bool FirstStrikeBranch()
    {
        NamedCutIn(Step(kDemoSlotD, false, "INTRO_COUNTER", 100), Other(), kDemoCutInCounterFirst);
        CounterSteps();
        if (!Side(kDemoSlotD).action.destroyed) {
            AttackSteps();
            ReactionSteps();
        }
        return false;
    }

    void AttackSteps()
    {
        const CBattleSide& a = Side(kDemoSlotA);
        SkillCutIns(Step(kDemoSlotA, false, "WAIT_ATTACK_SKILL", 100), Sel(), a.action.activatedSkills,
                    DemoAttackCutInSkills, 0);
        Step(kDemoSlotA, false, "WAIT_ATTACK_WEAPON", 100);
        Quote(kDemoSlotA, true, a.action.text1, "ATTACK", 0, kDemoSlotA, m_dsPart ? kDemoSlotDS : kDemoSlotD);
        Step(kDemoSlotA, true, "ATTACK", m_rolls[0]);
        Curtain(0);
    }

    void ReactionSteps()
    {
        int reactor = m_dsPart ? kDemoSlotDS : kDemoSlotD;
        const CBattleSide& r = Side(reactor);
        if (!m_dsPart) {
            Step(kDemoSlotD, false, "INTRO_REVENGE", 100);
            SkillCutIns(Step(kDemoSlotD, false, "WAIT_COUNTER_DEF", 100), Other(), r.result.activatedSkills,
                        DemoDefenceCutInSkills, 0);
        } else {
            Quote(kDemoSlotDS, false, r.result.text2, "BACK_DEF", 0, kDemoSlotDS, kDemoSlotD);
            NamedCutIn(Step(kDemoSlotDS, false, "INTRO_BACK_DEF", 100), Other(), kDemoCutInSupportDefence);
            SkillCutIns(Step(kDemoSlotDS, false, "WAIT_COUNTER_BACK_DEF", 100), Other(), r.result.activatedSkills,
                        DemoDefenceCutInSkills, 0);
        }
        Step(kDemoSlotA, true, GetOutcomeWord(r.result.code), m_rolls[0]);
        std::int32_t damage = Var(0);
        if (damage > 0)
            ConditionStep(reactor, kDemoSlotA);
        Quote(reactor, false, r.result.text1, GetReactionQuoteWord(damage, r.result), damage, reactor, kDemoSlotA);
        HitPointCutIns(Step(reactor, false, "WAIT_ATTACK_HP", 100), Other(), r.result.activatedSkills,
                       Side(kDemoSlotA).action.critical != 0);
    }

    void CounterSteps()
    {
        const CBattleSide& a = Side(kDemoSlotA);
        const CBattleSide& d = Side(kDemoSlotD);
        SkillCutIns(Step(kDemoSlotD, false, "WAIT_COUNTER_SKILL", 100), Other(), d.action.activatedSkills,
                    DemoAttackCutInSkills, 0);
        Step(kDemoSlotD, false, "WAIT_COUNTER_WEAPON", 100);
        Quote(kDemoSlotD, true, d.action.text1, "ATTACK", 0, kDemoSlotD, kDemoSlotA);
        Step(kDemoSlotD, true, "ATTACK", m_rolls[1]);
        Curtain(1);
        Step(kDemoSlotA, false, "INTRO", 100);
        SkillCutIns(Step(kDemoSlotA, false, "WAIT_ATTACK_DEF", 100), Sel(), a.result.activatedSkills,
                    DemoDefenceCutInSkills, 0);
        Step(kDemoSlotD, true, GetOutcomeWord(a.result.code), m_rolls[1]);
        std::int32_t damage = Var(5);
        if (damage > 0)
            ConditionStep(kDemoSlotA, kDemoSlotD);
        Quote(kDemoSlotA, false, a.result.text1, GetReactionQuoteWord(damage, a.result), damage, kDemoSlotA,
              kDemoSlotD);
        HitPointCutIns(Step(kDemoSlotA, false, "WAIT_COUNTER_HP", 100), Sel(), a.result.activatedSkills,
                       d.action.critical != 0);
    }

    void SupportAttack()
    {
        const CBattleSide& a = Side(kDemoSlotA);
        const CBattleSide& as = Side(kDemoSlotAS);
        if (!m_dsPart && a.action.destroyed)
            return;
        if (Side(kDemoSlotD).action.destroyed)
            return;
        if (!m_asPart)
            return;
        if (m_countered && !m_firstStrike)
            Step(kDemoSlotA, false, "EXIT", 100);
        else if (m_dsPart)
            Step(kDemoSlotDS, false, "EXIT", 100);
        else
            Step(kDemoSlotD, false, "EXIT", 100);
        Quote(kDemoSlotAS, false, as.result.text2, "BACK_ATK", 0, kDemoSlotAS, kDemoSlotA);
        NamedCutIn(Step(kDemoSlotAS, false, "INTRO_BACK_ATTACK", 100), Sel(), kDemoCutInSupportAttack);
        SkillCutIns(Step(kDemoSlotAS, false, "WAIT_ATTACK_BACK_SKILL", 100), Sel(), as.action.activatedSkills,
                    DemoAttackCutInSkills, 0);
        Step(kDemoSlotAS, false, "WAIT_ATTACK_BACK_WEAPON", 100);
        Quote(kDemoSlotAS, true, as.action.text1, "ATTACK", 0, kDemoSlotAS, kDemoSlotD);
        Step(kDemoSlotAS, true, "ATTACK", m_rolls[2]);
        Curtain(0);
        Step(kDemoSlotD, false, "INTRO_REVENGE", 100);
        SkillCutIns(Step(kDemoSlotD, false, "WAIT_ATTACK_BACK_DEF", 100), Other(), as.result.activatedSkills,
                    DemoDefenceCutInSkills, 0);
        Step(kDemoSlotAS, true, GetOutcomeWord(as.result.code), m_rolls[2]);
        // Both blows: the sum of two int figures needs the wider type.
        const std::int64_t damage = std::int64_t{Var(0)} + Var(10);
        if (damage > 0)
            ConditionStep(kDemoSlotD, kDemoSlotAS);
        Quote(kDemoSlotD, false, as.result.text1, GetReactionQuoteWord(damage, as.result), damage, kDemoSlotD,
              kDemoSlotAS);
        HitPointCutIns(Step(kDemoSlotD, false, "WAIT_ATTACK_BACK_HP", 100), Other(), as.result.activatedSkills,
                       as.action.critical != 0);
    }

    // The condition step of a condition weapon that dealt damage, shown by the actor in slot.
    void ConditionStep(int slot, int attacker)
    {
        const CBattleAction& act = Side(attacker).action;
        if (!act.weapon || act.damage <= 0)
            return;
        int kind = act.weapon->definition.kind;
        if (kind != weapon_kind::FIGHT_COND && kind != weapon_kind::MAGIC_COND)
            return;
        if (const char* name = DemoConditionStep(act.weapon->definition.conditionTarget)) {
            VDR_KEYWORD_HIT(g_conditionStepWords, act.weapon->definition.conditionTarget);
            Step(slot, false, name, 100);
        }
    }

    const CBattleRecord& m_record;
    std::array<int, 4> m_rolls;
    DemoStepPlan m_plan;
    bool m_countered = false;
    bool m_firstStrike = false;
    bool m_status = false;
    bool m_dsPart = false;
    bool m_asPart = false;
};

} // namespace

DemoStepPlan PlanSteps(const CBattleRecord& record, const std::array<int, 4>& rolls)
{
    return CPlanner(record, rolls).Run();
}

} // namespace VDR
