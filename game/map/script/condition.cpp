/*
 * Tests compiled condition trees against the running battle and answers the side queries they rest
 * on. Evaluate on the root passes the world down, and groups combine the answers of their children
 * from left to right, stopping as soon as the result is known. Evaluation is not free of effects:
 * flag nodes can change variables and progress flags, so the order of children matters. Victory
 * nodes go back through the battle data to whole condition lists, while the death nodes hand over
 * to the queries at the end, which read the world's side lists and its fallen players.
 */
#include "game/map/script/condition.h"

#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"

#include "game/map/script/script_keywords.h"
#include "game/map/world/world.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// Each test of the condition language counts its words as it is evaluated.
VDR_KEYWORD_FAMILY(g_condSideWords, KeywordGroup::Scripts, "condition side", CondSideKeywords);
// Hits pass the node's own field as the word's number, so the tables here have to agree with the
// enums in condition.h.
VDR_KEYWORD_FAMILY(g_condUnitWords, KeywordGroup::Scripts, "condition unit test", CondUnitKindKeywords);
VDR_KEYWORD_FAMILY(g_condBattleWords, KeywordGroup::Scripts, "condition battle test", CondBattleKindKeywords);
VDR_KEYWORD_FAMILY(g_condFlagWords, KeywordGroup::Scripts, "condition flag operation", CondFlagOpKeywords);
VDR_KEYWORD_FAMILY(g_condSideTestWords, KeywordGroup::Scripts, "condition side test", CondSideTestKeywords);
VDR_KEYWORD_FAMILY(g_condCompareWords, KeywordGroup::Scripts, "condition comparison", CondCompareKeywords);
VDR_KEYWORD_FAMILY(g_condListWords, KeywordGroup::Scripts, "condition list", CondListKeywords);
// Each element counts as its node is tested.
VDR_KEYWORD_FAMILY(g_condElementWords, KeywordGroup::Scripts, "condition element", CondElementKeywords);

} // namespace

CProgressStore* ProgressOf(const CSceneContext& ctx)
{
    IGameDataRoot* root = GameDataOf(ctx);
    return root ? &root->Progress() : nullptr;
}

CProgressStore* ProgressOf(const CSlgWorld& world) { return world.gameData ? &world.gameData->Progress() : nullptr; }

// Stopping at the first false child also keeps later flag changes from happening, so a test placed
// before a SET guards it. Children must not be null.
bool CCondAnd::Evaluate(CSlgWorld& world)
{
    VDR_KEYWORD_HIT(g_condElementWords, 0);
    for (auto& child : children)
        if (!child->Evaluate(world))
            return false;
    return true;
}

// Children after the first true one are not evaluated. A SET or CALC child returns true and so
// ends the group.
bool CCondOr::Evaluate(CSlgWorld& world)
{
    VDR_KEYWORD_HIT(g_condElementWords, 1);
    for (auto& child : children)
        if (child->Evaluate(world))
            return true;
    return false;
}

// A missing child counts as false, so the node then holds.
bool CCondNot::Evaluate(CSlgWorld& world)
{
    VDR_KEYWORD_HIT(g_condElementWords, 2);
    return !(child && child->Evaluate(world));
}

bool CCondPhase::Evaluate(CSlgWorld& world)
{
    VDR_KEYWORD_HIT(g_condElementWords, 3);
    // A turn of 0 or less means no turn test. GT and LT include the turn itself: with turn 3, GT
    // holds from turn 3 on, LT up to turn 3 and EQ on turn 3 alone.
    if (turn > 0) {
        VDR_KEYWORD_HIT(g_condCompareWords, compare);
        const int t = world.Turn();
        const bool ok = compare == cond_compare::GT ? t >= turn : compare == cond_compare::LT ? t <= turn : t == turn;
        if (!ok)
            return false;
    }
    if (side >= 0)
        VDR_KEYWORD_HIT(g_condSideWords, side);
    return side < 0 || side == world.PhaseSide();
}

bool CCondFlag::Evaluate(CSlgWorld& world)
{
    VDR_KEYWORD_HIT(g_condElementWords, 5);
    CProgressStore* store = ProgressOf(world);
    VDR_KEYWORD_HIT(g_condFlagWords, operation);
    // The changing operations return true so that they do not break an "and" around them, and they
    // act again at each evaluation.
    switch (operation) {
    case cond_flag::COND:
        return world.GetVariable(id) == value;
    case cond_flag::COND_GLOBAL: {
        // Without a store the value stays -1, so a test against -1 holds.
        std::int32_t v = -1;
        if (store)
            store->GetFlag(id, &v);
        return v == value;
    }
    case cond_flag::SET:
        world.SetVariable(id, value);
        return true;
    // A negative value counts down: a variable at 5 with value -2 becomes 3.
    case cond_flag::CALC:
        // Wraps like the int it is rather than overflowing.
        world.SetVariable(id, static_cast<int>(static_cast<std::uint32_t>(world.GetVariable(id)) +
                                               static_cast<std::uint32_t>(value)));
        return true;
    // Without a store the change is dropped, yet the node still holds.
    case cond_flag::SET_GLOBAL:
        if (store)
            store->SetFlagById(id, value);
        return true;
    case cond_flag::CALC_GLOBAL:
        if (store)
            store->AddFlagById(id, value);
        return true;
    default:
        return false;
    }
}

bool CCondVictory::Evaluate(CSlgWorld& world)
{
    VDR_KEYWORD_HIT(g_condElementWords, 6);
    IBattleData* data = world.BattleData();
    if (!data)
        return false;
    VDR_KEYWORD_HIT(g_condListWords, listKind);
    switch (listKind) {
    case cond_list::VICTORY:
        // Defeat goes first: when both lists hold, this node is false. The lose list is thus
        // evaluated here too, with whatever its conditions change.
        return !data->CheckLose(&world) && data->CheckVictory(&world);
    case cond_list::LOSE:
        return data->CheckLose(&world);
    case cond_list::EXPERT:
        return data->CheckExpert(&world);
    default:
        return false;
    }
}

namespace {

int ResolveUnitRef(int ref, CSlgWorld& world)
{
    // The two negative references are looked up at each evaluation, so one node can mean a
    // different unit each time; other values are unit ids already.
    if (ref == cond_unit::kTarget)
        return world.TargetUnitId();
    if (ref == cond_unit::kActing)
        return world.ActingUnitId();
    return ref;
}

// A map weapon is in use when variable -8 names an instance whose definition is one.
bool IsMapWeaponInUse(CSlgWorld& world)
{
    const CWeapon* weapon = world.WeaponInUse();
    return weapon && weapon->definition.f;
}

} // namespace

bool CCondChara::Evaluate(CSlgWorld& world)
{
    VDR_KEYWORD_HIT(g_condElementWords, 7);
    CMapUnit* unit = world.FindUnit(ResolveUnitRef(unitRef, world));
    VDR_KEYWORD_HIT(g_condUnitWords, kind);
    switch (kind) {
    case cond_unit::HP: {
        // A unit that is not found counts as having nothing left, as it does for DAMAGE below; the
        // other kinds fail without one.
        if (!unit)
            return true;
        // current / maximum <= value / 100, exactly; no maximum counts as nothing left.
        const std::int64_t maximum = unit->status.battle[0];
        const std::int64_t current = unit->status.GetHp();
        if (maximum <= 0)
            return 0 <= value;
        // Multiplying out avoids rounding: with value 30 and a maximum of 150, 45 points hold
        // (4500 <= 4500) and 46 do not (4600), though 46 * 100 / 150 would round down to 30. The
        // 64-bit products cannot overflow.
        return 100 * current <= static_cast<std::int64_t>(value) * maximum;
    }
    case cond_unit::EXIST:
        return unit && unit->IsAlive();
    // Unlike EXIST, this and the two id tests do not ask whether the unit is alive.
    case cond_unit::INDEX:
        return unit && unit->placement.cell == value;
    case cond_unit::CHARA:
        return unit && unit->status.id == value;
    case cond_unit::DAMAGE:
        return !unit || unit->status.used[0] >= value;
    case cond_unit::ID:
        return unit && unit->id == value;
    default:
        return false;
    }
}

bool CCondBattle::Evaluate(CSlgWorld& world)
{
    VDR_KEYWORD_HIT(g_condElementWords, 4);
    const int acting = world.ActingUnitId();
    const int target = world.TargetUnitId();
    const bool mapWeapon = IsMapWeaponInUse(world);
    const IExchangeView* ex = world.exchangeView;
    std::int32_t hitUnit = -1;
    std::int64_t hitDamage = 0;
    const bool hit = mapWeapon && ex && ex->CurrentMapWeaponHit(&hitUnit, &hitDamage);
    VDR_KEYWORD_HIT(g_condBattleWords, kind);

    // The acting unit takes part in either case. With a map weapon the other one is the unit being
    // hit now, not the world's target.
    if (kind == cond_battle::CHARA) {
        if (unitId == acting)
            return true;
        if (mapWeapon)
            return hit && unitId == hitUnit;
        return unitId == target;
    }
    if (kind != cond_battle::DAMAGE)
        return false;

    std::int64_t d = 0;
    if (mapWeapon) {
        // A unit that is not being hit now has taken 0 from the map weapon.
        d = hit && unitId == hitUnit ? hitDamage : 0;
    } else if (ex) {
        auto part = [ex](int side) { return ex->TakesPart(side); };
        if (unitId == acting) {
            d = part(IExchangeView::kAttacker) ? ex->DamageDealt(IExchangeView::kDefender) : 0;
        } else if (unitId == target) {
            // A defence supporter takes the attacker's damage in the target's place, while the
            // attack supporter's still goes to the target. With 300 from the attacker and 120 from
            // its supporter the target has 420, or 120 when a defence supporter stands in and has
            // the 300.
            if (part(IExchangeView::kDefender) && !part(IExchangeView::kDefenceSupporter))
                d = ex->DamageDealt(IExchangeView::kAttacker);
            if (part(IExchangeView::kAttackSupporter))
                d += ex->DamageDealt(IExchangeView::kAttackSupporter);
        } else if (part(IExchangeView::kDefenceSupporter) && ex->UnitId(IExchangeView::kDefenceSupporter) == unitId) {
            d = ex->DamageDealt(IExchangeView::kAttacker);
        }
    }
    // A unit outside the exchange has damage 0, so a value of 0 or less holds for it too.
    return value <= d;
}

bool CCondDeath::Evaluate(CSlgWorld& world)
{
    VDR_KEYWORD_HIT(g_condElementWords, 8);
    VDR_KEYWORD_HIT(g_condSideWords, side);
    VDR_KEYWORD_HIT(g_condSideTestWords, kind);
    switch (kind) {
    case cond_side_test::ALL:
        return IsSideAnnihilated(side, world);
    case cond_side_test::ONE:
        return IsSideUnitDown(side, world);
    case cond_side_test::ALL_ALIVE:
        return AreAllSideUnitsAlive(side, world);
    case cond_side_test::ONE_ALIVE:
        return IsAnySideUnitAlive(side, world);
    default:
        return false;
    }
}

bool CCondDeathLive::Evaluate(CSlgWorld& world)
{
    VDR_KEYWORD_HIT(g_condElementWords, 9);
    VDR_KEYWORD_HIT(g_condSideWords, side);
    return IsUnitGroupAnnihilated(side, world, ids);
}

// --- side queries ---

namespace {

const std::vector<std::int32_t>& ListOf(int side, const CSlgWorld& world)
{
    // Static, so the returned reference stays valid for a side without a list.
    static const std::vector<std::int32_t> none;
    const std::vector<std::int32_t>* list = world.SideList(side);
    return list ? *list : none;
}

bool AnyLivingUnit(int side, const CSlgWorld& world)
{
    for (std::int32_t id : ListOf(side, world)) {
        const CMapUnit* unit = world.FindUnit(id);
        if (unit && unit->IsAlive())
            return true;
    }
    return false;
}

} // namespace

bool IsSideAnnihilated(int side, const CSlgWorld& world)
{
    // A side with no list, or whose units are not found, counts as annihilated.
    return !AnyLivingUnit(side, world);
}

bool IsSideUnitDown(int side, const CSlgWorld& world)
{
    // Lost player units are taken from the world's own set, so the player's side list is not
    // consulted.
    if (side == unit_side::kPlayer)
        return !world.fallenPlayers.empty();
    bool anyExists = false;
    for (std::int32_t id : ListOf(side, world)) {
        const CMapUnit* unit = world.FindUnit(id);
        if (!unit)
            continue;
        anyExists = true;
        if (!unit->IsAlive())
            return true;
    }
    // With no unit found at all the side counts as down. If one is found alive and another is not
    // found, the answer is false.
    return !anyExists;
}

bool AreAllSideUnitsAlive(int side, const CSlgWorld& world)
{
    if (side == unit_side::kPlayer)
        return world.fallenPlayers.empty();
    for (std::int32_t id : ListOf(side, world)) {
        const CMapUnit* unit = world.FindUnit(id);
        // A unit that is not found is passed over, so a side with none found passes this query and
        // IsSideUnitDown alike.
        if (unit && !unit->IsAlive())
            return false;
    }
    return true;
}

bool IsAnySideUnitAlive(int side, const CSlgWorld& world)
{
    return AnyLivingUnit(side, world);
}

bool IsUnitGroupAnnihilated(int side, const CSlgWorld& world, const std::set<std::int32_t>& ids)
{
    for (std::int32_t id : ListOf(side, world)) {
        const CMapUnit* unit = world.FindUnit(id);
        // The ids are the units that may survive: with 4 and 7 alive and ids holding 7, the answer
        // is false until 4 falls, then true although 7 lives.
        if (unit && unit->IsAlive() && !ids.count(id))
            return false;
    }
    return true;
}

} // namespace VDR
