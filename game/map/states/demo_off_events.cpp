/*
 * Turns a finished battle record, or one map-weapon hit, into a flat list of display events, so
 * the player of the list needs no battle rules. Rows name the participants of an exchange: 0
 * attacker, 1 defender, 2 attack supporter, 3 defence supporter. Lambdas lay out the attack and
 * the counter, whose order depends on who strikes first, and the builder collects the unit clips
 * as events are added.
 */
#include "game/map/states/demo_off_events.h"

#include <algorithm>

#include "game/data/skill_effects.h"
#include "game/data/weapon.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/map_unit.h"

namespace VDR {

namespace {

using namespace demo_effect;
using demo_clip::kAttack;
using demo_clip::kAvoid;
using demo_clip::kDamage;
using demo_clip::kDefend;
using demo_clip::kStand;

bool IsConditionWeapon(int kind) { return kind == weapon_kind::FIGHT_COND || kind == weapon_kind::MAGIC_COND; }

// The "_L" form on the ENEMY half, the "_R" form on the PLAYER half.
int Sided(bool enemyHalf, int leftForm, int rightForm) { return enemyHalf ? leftForm : rightForm; }

// The pause after a miss shows no number: a damage of 0 beside the miss's word would read as a
// hit for nothing.
constexpr int kNoAmount = -1;

int WeaponKind(const CBattleSide& side) { return side.action.weapon ? side.action.weapon->definition.kind : -1; }

class CPlanBuilder {
public:
    explicit CPlanBuilder(DemoOffPlan& plan) : m_plan(plan) {}

    // Lists each row and clip type once, at its first use. A plain hit without counter or critical
    // gives seven events but only four clips: both stands, the attack and the damage.
    void Add(bool half, int row, int type, int effect, int wait = -1, int amount = -1)
    {
        m_plan.events.push_back({half, row, type, effect, wait, amount});
        const DemoOffClip clip{row, type};
        if (std::find(m_plan.clips.begin(), m_plan.clips.end(), clip) == m_plan.clips.end())
            m_plan.clips.push_back(clip);
    }

    // The target's reaction to one hit, then the pause with the number.
    void AddHitEvents(bool h, int attackerRow, int targetRow, int damage, bool critical, const CBattleResult& result,
                      int weaponKind)
    {
        // h is the half that strikes, so the reaction belongs to the other one.
        const bool g = !h;
        if (critical)
            Add(h, attackerRow, kStand, kCrity);
        int type = kDamage;
        int effect = kBashi;
        if (result.code == battle_result::kMissed) {
            type = kAvoid;
            effect = result.HasAvoidSkill() ? kBunshin : Sided(g, kMissL, kMissR);
        } else if (result.code == battle_result::kGuarded) {
            type = kDefend;
            effect = kDef;
        } else if (weaponKind == weapon_kind::STATUS) {
            type = kStand;
            effect = Sided(g, kStatusUpL, kStatusUpR);
        }
        // Tested last because it replaces only the word: a guarded hit keeps its defend clip but
        // shows the barrier.
        if (result.HasDamageReduceSkill())
            effect = Sided(g, kBarrierL, kBarrierR);
        Add(g, targetRow, type, effect);
        // A condition weapon that did damage shows its number together with the condition word;
        // otherwise a plain pause carries the number.
        if (IsConditionWeapon(weaponKind) && damage > 0)
            Add(g, targetRow, kStand, Sided(g, kConditionL, kConditionR), 20, damage);
        else
            Add(g, targetRow, kStand, kPause, 15, result.code == battle_result::kMissed ? kNoAmount : damage);
    }

private:
    DemoOffPlan& m_plan;
};

} // namespace

// Only the standing and avoiding clips differ between the halves. An unknown type gives null.
const char* UnitClipName(int clipType, int half)
{
    const bool enemy = half == demo_half::kEnemy;
    switch (clipType) {
    case kStand: return enemy ? "BEFORE_BOTTOM" : "BEFORE_LEFT";
    case kAttack: return "ATK";
    case kDefend: return "DEFENCE";
    case kAvoid: return enemy ? "AVOID_L" : "AVOID_R";
    case kDamage: return "DAMAGE";
    default: return nullptr;
    }
}

DemoOffPlan BuildExchangeEvents(const CBattleRecord& record)
{
    DemoOffPlan plan;
    const CBattleSide& A = record.sides[CBattleRecord::kAttacker];
    const CBattleSide& D = record.sides[CBattleRecord::kDefender];
    const CBattleSide& AS = record.sides[CBattleRecord::kAttackSupporter];
    const CBattleSide& DS = record.sides[CBattleRecord::kDefenceSupporter];
    if (!A.unit || !D.unit)
        return plan;

    plan.halfShown[demo_half::kPlayer] = plan.halfShown[demo_half::kEnemy] = true;
    plan.playerDigitSet1 = true;
    CPlanBuilder b(plan);
    // The defender gets whichever half the attacker does not use, without looking at its own side,
    // so the two never share one.
    const bool a = IsEnemyHalf(A.unit->side);
    const bool d = !a;
    // The attacker's result describes the hit it took, so kNothing there means that no counter was
    // made.
    const bool countered = A.result.code != battle_result::kNothing;
    const bool firstStrike = countered && D.action.HasActivatedSkill(skill::COUNTER);
    // A supporter without a unit has nothing to show.
    const bool dsPart = DS.result.code != battle_result::kNothing && DS.unit;
    const bool asPart = AS.result.code != battle_result::kNothing && AS.unit;

    // With a defence supporter, row 3 steps in and takes the hit, judged by the supporter's own
    // result. The defender then stands again, ready for a counter.
    auto attackEvents = [&] {
        if (dsPart) {
            b.Add(d, 1, kStand, kEngoDef);
            b.Add(a, 0, kStand, kGoOn);
            b.Add(d, 3, kStand, kGoOn);
            b.AddHitEvents(a, 0, 3, A.action.damage, A.action.critical, DS.result, WeaponKind(A));
            b.Add(d, 1, kStand, kGoOn);
        } else {
            b.AddHitEvents(a, 0, 1, A.action.damage, A.action.critical, D.result, WeaponKind(A));
        }
    };
    auto counterEvents = [&] {
        b.Add(d, 1, kAttack, kWaitUnitClip);
        b.Add(d, 1, kStand, kGoOn);
        b.AddHitEvents(d, 1, 0, D.action.damage, D.action.critical, A.result, WeaponKind(D));
    };

    b.Add(a, 0, kStand, kGoOn);
    b.Add(d, 1, kStand, kGoOn);
    b.Add(a, 0, kStand, kPause, 5);
    if (firstStrike) {
        b.Add(d, 1, kStand, kCounter);
        counterEvents();
        // An action's destroyed flag speaks of its target: if the first strike destroyed the
        // attacker, no attack follows.
        if (!D.action.destroyed) {
            b.Add(a, 0, kAttack, kWaitUnitClip);
            b.Add(a, 0, kStand, kGoOn);
            attackEvents();
        }
    } else {
        b.Add(a, 0, kAttack, kWaitUnitClip);
        b.Add(a, 0, kStand, kGoOn);
        attackEvents();
        if (countered) {
            // When a supporter took the hit, the flag is about the supporter, so the defender can
            // still counter.
            if (!dsPart && A.action.destroyed)
                return plan;
            counterEvents();
        }
    }
    if (!dsPart && A.action.destroyed)
        return plan;
    // The supporter attacks only if the counter left the attacker alive. Its hit is read from its
    // own result, since the defender's describes the main attack.
    if (!D.action.destroyed && asPart) {
        b.Add(a, 2, kStand, kEngoAtk);
        b.Add(a, 2, kAttack, kWaitUnitClip);
        b.Add(a, 2, kStand, kGoOn);
        b.AddHitEvents(a, 2, 1, AS.action.damage, AS.action.critical, AS.result, WeaponKind(AS));
    }
    return plan;
}

// Needs no second half: the steps are an opening pause, an optional critical word, one reaction
// and the number.
DemoOffPlan BuildMapWeaponEvents(const CMapWeaponHit& target, int weaponKind)
{
    DemoOffPlan plan;
    if (!target.unit)
        return plan;
    const bool g = IsEnemyHalf(target.unit->side);
    plan.centreCell = target.unit->placement.cell;
    plan.halfShown[g ? demo_half::kEnemy : demo_half::kPlayer] = true;
    plan.playerDigitSet1 = !g;
    // The target's clips sit in row 0, the attacker's, but the target is the side attacked:
    // its half is headed as the defender's, not as the one who fired (who is not shown).
    plan.headerPage = 1;
    CPlanBuilder b(plan);
    b.Add(g, 0, kStand, kGoOn);
    b.Add(g, 0, kStand, kPause, 5);
    if (target.critical)
        b.Add(g, 0, kStand, kCrity);
    // A status weapon never counts as missed, so its amount is passed on even when the hit flag is
    // off.
    const bool missed = weaponKind != weapon_kind::STATUS && !target.hit;
    if (weaponKind == weapon_kind::STATUS)
        b.Add(g, 0, kStand, Sided(g, kStatusUpL, kStatusUpR));
    else if (target.hit && target.HasDamageReduceSkill())
        b.Add(g, 0, kDefend, Sided(g, kBarrierL, kBarrierR));
    else if (target.hit)
        b.Add(g, 0, kDamage, kBashi);
    else
        b.Add(g, 0, kAvoid, target.HasAvoidSkill() ? kBunshin : Sided(g, kMissL, kMissR));
    if (IsConditionWeapon(weaponKind) && target.damage > 0)
        b.Add(g, 0, kStand, Sided(g, kConditionL, kConditionR), 20, target.damage);
    else
        b.Add(g, 0, kStand, kPause, 10, missed ? kNoAmount : target.damage);
    return plan;
}

} // namespace VDR
