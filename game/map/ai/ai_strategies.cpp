#include "game/map/ai/ai_strategies.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

#include "engine/core/int_clamp.h"
#include "engine/core/mt_random.h"
#include "game/data/skill_effects.h"
#include "game/data/status_conditions.h"
#include "game/data/status_rules.h"
#include "game/map/world/cell_walk.h"
#include "game/map/rules/move_area.h"
#include "game/map/world/range_marks.h"
#include "game/map/rules/reach.h"
#include "game/map/world/weapon_hooks.h"
#include "game/map/rules/attack_record.h"
#include "game/map/rules/map_weapon.h"
#include "game/map/ai/phase_upkeep.h"
#include "game/map/world/world.h"
#include "game/map/ai/ai_keywords.h"
#include "game/data/keyword_tables.h"
#include "game/tables/keyword_count.h"

namespace VDR {

using orvascoEngine::ISaveArchive;

namespace {

// The nature counts when it turns an event into a morale change, the move mode when a standard
// strategy decides, and the EVAL switches when an evaluating strategy looks for a target.
VDR_KEYWORD_FAMILY(g_natureWords, KeywordGroup::GameData, "nature", NatureKeys);
VDR_KEYWORD_FAMILY(g_moveModeWords, KeywordGroup::MapAi, "AI move mode", MoveModeKeywords);
VDR_KEYWORD_FAMILY(g_evalRangeWords, KeywordGroup::MapAi, "AI eval range", EvalRangeKeywords);
VDR_KEYWORD_FAMILY(g_evalHpWords, KeywordGroup::MapAi, "AI eval HP", EvalHpKeywords);


constexpr int kRouteCostLimit = 60;

int CellHeight(const CSlgWorld& world, int cell)
{
    const CGridCell* c = world.GetCell(cell);
    return c ? c->terrain.height : 0;
}

// A weapon's use test that leaves the value stack as it found it (collaboration weapons
// report through it).
bool CanUseAt(CWeapon& w, CMapUnit* unit, bool moved, CSlgWorld& world, int distance, int secondCount, int heightDiff)
{
    const bool ok = WeaponCanUse(w, unit, moved, &world, distance, secondCount, heightDiff);
    CollabReport::Pop(world, w);
    return ok;
}

bool IsOpponent(const CMapUnit* unit, const CMapUnit* other)
{
    if (!other || !other->IsAlive())
        return false;
    if (unit->side == unit_side::kPlayer)
        return other->side == unit_side::kEnemy;
    return other->side == unit_side::kPlayer;
}

// A free cell of the movement area: marked with move points left, and nobody else on it.
bool IsFreeAreaCell(const CSlgWorld& world, const CMapUnit* unit, int index)
{
    const CGridCell* cell = world.GetCell(index);
    const CRangeMarks marks(world);
    if (!cell || !marks.HasMarks(index) || marks.RouteCost(index) < 0 || index == unit->placement.cell)
        return false;
    const CMapUnit* other = world.FindUnit(cell->unitId);
    return !other || other == unit;
}

// The free cells of the movement area, in cell order: a cell with move points left is in the
// marked-cell set (the move-area walk puts it there), which is read in ascending order.
std::vector<int> FreeAreaCells(const CSlgWorld& world, const CMapUnit* unit)
{
    std::vector<int> out;
    for (std::int32_t c : world.markedCells)
        if (IsFreeAreaCell(world, unit, c))
            out.push_back(c);
    return out;
}

// Whether the unit carries weapons and every one of them reaches no distance (an all-range
// maximum below 1 or below its minimum, range bonus counted; a map weapon whose area reaches no
// cell): it can strike nobody from anywhere, so it has nobody to walk toward. A unit without
// weapons is no such unit.
bool WeaponsReachNobody(const CMapUnit* unit, const CSlgWorld& world)
{
    bool carries = false;
    for (std::int32_t wid : unit->status.weaponIds) {
        const CWeapon* w = world.FindWeapon(wid);
        if (!w)
            continue;
        carries = true;
        const CWeaponInfo& d = w->definition;
        if (d.f ? w->GetMaxRange() + (d.fieldShape == map_weapon_shape::THROW ? d.fieldSize : 0) >= 1
                : w->GetMaxRange() >= std::max(1, d.allRangeMin))
            return false;
    }
    return carries;
}

// Full power at the distance, range bonus counted: the blow's own test (ForecastBlow), which the
// exchange's damage halves by.
bool InCoreRange(const CWeapon* w, int distance)
{
    return w && w->IsInRange2(distance);
}

} // namespace

int PersonalityMorale(int nature, int event)
{
    static const int kTable[4][8] = {
        {0, 1, 0, 3, -1, 4, 1, -1},
        {0, 0, 0, 0, 1, 4, 1, 0},
        {0, 1, 1, 1, 1, 4, 1, 1},
        {0, 2, -1, 0, 2, 4, 1, 2},
    };
    if (nature < 0 || nature > 3 || event < 0 || event > 7)
        return 0;
    VDR_KEYWORD_HIT(g_natureWords, nature);
    return kTable[nature][event];
}

// --- base ---

void CAiStrategyBase::Serialize(ISaveArchive* archive)
{
    CAiParamRecord record;
    ExportParams(&record);
    record.Serialize(archive);
}

void CAiStrategyBase::ExportParams(CAiParamRecord* out) const
{
    out->type = ExportType();
    out->params.clear();
    ExportList(&out->params);
}

void CAiStrategyBase::TickStatusCounters(CMapUnit* unit, CSlgWorld*)
{
    for (std::int32_t& c : unit->status.counters)
        c = std::max(c - 1, 0);
}

void CAiStrategyBase::ChangeMoraleByPersonality(CMapUnit* unit, int event)
{
    AddMorale(&unit->status, PersonalityMorale(unit->status.nature, event));
}

void CAiStrategyBase::PhaseStartUpkeep(CMapUnit* unit, CSlgWorld* world, bool entering, bool reset)
{
    ApplyPhaseStartUpkeep(unit, world, m_registries, entering, reset);
}

int CAiStrategyBase::ChooseExchangeWeapon(CMapUnit* unit, int distance, int secondCount, int heightDiff,
                                          CSlgWorld* world, int referencePower, int excludeWeapon) const
{
    if (!unit->placement.commands[unit_command::kAttack] || distance < 0 || IsActionStopped(unit->status) || !world)
        return -3;
    int best = -3;
    std::int64_t bestGap = 0;
    for (std::int32_t wid : unit->status.weaponIds) {
        CWeapon* w = world->FindWeapon(wid);
        if (!w)
            continue;
        const CWeaponInfo& d = w->definition;
        if (d.kind == weapon_kind::STATUS || d.kind == weapon_kind::CURE || d.kind == weapon_kind::REFILL || d.f)
            continue;
        if (excludeWeapon && (d.kind == weapon_kind::FIGHT_COLLAB || d.kind == weapon_kind::MAGIC_COLLAB ||
                              d.attackMode == attack_mode::COUNTER_SPECIAL))
            continue;
        if (!CanUseAt(*w, unit, false, *world, distance, secondCount, heightDiff))
            continue;
        const std::int64_t gap = std::llabs(static_cast<std::int64_t>(d.power) - referencePower);
        if (best == -3 || gap < bestGap) {
            best = wid;
            bestGap = gap;
        }
    }
    return best;
}

void CAiStrategyBase::Think(CMapUnit*, CSlgWorld&)
{
    weapon = -1;
    destination = -1;
}

int CWallAi::ChooseExchangeWeapon(CMapUnit* unit, int, int, int, CSlgWorld*, int, int) const
{
    return IsActionStopped(unit->status) ? -3 : -2;
}

int CWallCounterAi::ChooseExchangeWeapon(CMapUnit* unit, int distance, int secondCount, int heightDiff,
                                         CSlgWorld* world, int referencePower, int excludeWeapon) const
{
    if (IsActionStopped(unit->status))
        return -3;
    int w = CAiStrategyBase::ChooseExchangeWeapon(unit, distance, secondCount, heightDiff, world, referencePower,
                                                  excludeWeapon);
    return w == -3 ? -2 : w;
}

// --- standard ---

// Keeps a strategy's reach floods for the length of one decision.
class CReachCacheScope {
public:
    explicit CReachCacheScope(const CStandardAi& ai) : m_ai(ai) { m_ai.m_keepReach = true; }
    ~CReachCacheScope()
    {
        m_ai.m_keepReach = false;
        m_ai.ClearReachCache();
    }
    CReachCacheScope(const CReachCacheScope&) = delete;
    CReachCacheScope& operator=(const CReachCacheScope&) = delete;

private:
    const CStandardAi& m_ai;
};

void CStandardAi::ClearReachCache() const
{
    m_reach.clear();
    m_links.clear();
    m_reachCalc.reset();
}

const std::vector<std::pair<int, int>>& CStandardAi::LinksNear(const CSlgWorld& world, int to, int maxLinks) const
{
    auto it = m_links.find(to);
    if (it == m_links.end())
        it = m_links.emplace(to, LinksTo(world, to, maxLinks)).first;
    return it->second;
}

CWeaponReachCalc& CStandardAi::ReachCalc(CMapUnit* unit, CSlgWorld& world) const
{
    if (!m_reachCalc) {
        m_reachCalc = std::make_unique<CWeaponReachCalc>(&world);
        m_reachCalc->SetLimits(unit, false);
    }
    return *m_reachCalc;
}

int CStandardAi::ReachDistance(CMapUnit* unit, CSlgWorld& world, int fromCell, int toCell) const
{
    if (!m_keepReach)
        ClearReachCache();
    CWeaponReachCalc& calc = ReachCalc(unit, world);
    // No flood goes further in cost than in links: a cell too many links from the target needs
    // none (the limit is the same through a decision).
    if (LinksAt(LinksNear(world, toCell, calc.costLimit), fromCell) < 0)
        return -1;
    auto it = m_reach.find(fromCell);
    if (it == m_reach.end()) {
        // As the attack floods once the unit stands there.
        calc.originCell = fromCell;
        calc.originHeight = CellHeight(world, fromCell);
        it = m_reach.emplace(fromCell, calc.Flood()).first;
    }
    return CostAt(it->second, toCell);
}

void CStandardAi::ExportList(std::vector<std::int32_t>* params) const
{
    params->assign({wait, mode, fixedTarget});
}

void CStandardAi::AdjustWait(CMapUnit* unit)
{
    if (unit->status.HasSkill(skill::TWICE_ACTION))
        wait = orvascoEngine::ClampToInt(static_cast<std::int64_t>(wait) * 2);
}

std::vector<CMapUnit*> CStandardAi::Opponents(CMapUnit* unit, CSlgWorld& world) const
{
    std::vector<CMapUnit*> out;
    const auto* list = world.SideList(unit->side == unit_side::kPlayer ? unit_side::kEnemy : unit_side::kPlayer);
    if (!list)
        return out;
    for (std::int32_t id : *list) {
        CMapUnit* other = world.FindUnit(id);
        if (IsOpponent(unit, other) && other->IsActive())
            out.push_back(other);
    }
    return out;
}

void CStandardAi::ComputeReach(CMapUnit* unit, CSlgWorld& world)
{
    world.ResetRangeMarks();
    CWeaponReachCalc calc(&world);
    calc.PrepareUnit(unit, false);
    calc.originCell = unit->placement.cell;
    calc.Walk();
    reachMin = calc.minRange == 2147483647 ? 0 : calc.minRange;
    heightReach = calc.heightLimit;
}

bool CStandardAi::IsBetterWeapon(const BlowForecast* best, const BlowForecast& candidate)
{
    if (!best)
        return true;
    if (!best->inCoreRange && candidate.inCoreRange)
        return true;
    return best->power < candidate.power;
}

int CStandardAi::BestWeapon(CMapUnit* unit, CSlgWorld& world, CMapUnit* targetUnit, int fromCell, bool moved) const
{
    if (!targetUnit)
        return -1;
    // The attack from there floods from that cell: the target must be among what it reaches.
    const int distance = ReachDistance(unit, world, fromCell, targetUnit->placement.cell);
    if (distance < 0)
        return -1;
    const int height = HeightDistance(CellHeight(world, fromCell), CellHeight(world, targetUnit->placement.cell));
    BlowForecast best;
    int bestId = -1;
    for (std::int32_t wid : unit->status.weaponIds) {
        CWeapon* w = world.FindWeapon(wid);
        if (!w || w->definition.f || !CanUseWeaponOn(*w, unit, moved, distance, height, targetUnit, world))
            continue;
        // Weapons are compared by the blow the attack would strike with them.
        const BlowForecast blow =
            ForecastBlow(unit, *w, targetUnit, distance, height, world, false, BlowFigures::kReach);
        if (IsBetterWeapon(bestId < 0 ? nullptr : &best, blow)) {
            best = blow;
            bestId = wid;
        }
    }
    return bestId;
}

std::int64_t CStandardAi::Score(CMapUnit* targetUnit, int remainingMove, int distance, const CWeapon* w) const
{
    return 1000 * (InCoreRange(w, distance) ? 1 : 0) + 25 * static_cast<std::int64_t>(remainingMove) +
           20 * static_cast<std::int64_t>(distance) - targetUnit->status.GetHp() / 50;
}

int CStandardAi::KeepFixedOrCurrentTarget(CMapUnit* unit, CSlgWorld& world)
{
    const int here = unit->placement.cell;
    if (fixedTarget >= 0) {
        int w = BestWeapon(unit, world, world.FindUnit(fixedTarget), here, false);
        if (w < 0)
            return 0;
        target = fixedTarget;
        weapon = w;
        return 1;
    }
    if (CMapUnit* current = world.FindUnit(target); current && IsOpponent(unit, current)) {
        int w = BestWeapon(unit, world, current, here, false);
        if (w >= 0) {
            weapon = w;
            return 1;
        }
    }
    return -1;
}

bool CStandardAi::FindTargetInPlace(CMapUnit* unit, CSlgWorld& world)
{
    const int here = unit->placement.cell;
    if (const int kept = KeepFixedOrCurrentTarget(unit, world); kept >= 0)
        return kept == 1;
    CMapUnit* weakest = nullptr;
    int weakestWeapon = -1;
    for (CMapUnit* other : Opponents(unit, world)) {
        int w = BestWeapon(unit, world, other, here, false);
        if (w >= 0 && (!weakest || other->status.GetHp() < weakest->status.GetHp())) {
            weakest = other;
            weakestWeapon = w;
        }
    }
    if (!weakest)
        return false;
    target = weakest->id;
    weapon = weakestWeapon;
    return true;
}

bool CStandardAi::FindAttackPosition(CMapUnit* unit, CSlgWorld& world)
{
    auto canUseAfterMove = [&](int wid) {
        const CWeapon* w = world.FindWeapon(wid);
        return w && w->definition.p;
    };
    const std::vector<int> area = FreeAreaCells(world, unit);
    if (fixedTarget >= 0) {
        CMapUnit* fixed = world.FindUnit(fixedTarget);
        for (size_t i = 0; fixed && i < area.size(); ++i) {
            const int c = area[i];
            int w = BestWeapon(unit, world, fixed, c, true);
            if (w < 0)
                continue;
            destination = c;
            target = fixedTarget;
            weapon = canUseAfterMove(w) ? w : -1;
            return true;
        }
        return false;
    }
    bool found = false;
    std::int64_t bestScore = 0;
    for (CMapUnit* other : Opponents(unit, world)) {
        for (int c : area) {
            int w = BestWeapon(unit, world, other, c, true);
            if (w < 0)
                continue;
            const int remaining = CRangeMarks(world).RouteCost(c);
            const int distance = ReachDistance(unit, world, c, other->placement.cell);
            std::int64_t score = Score(other, remaining, distance, world.FindWeapon(w));
            bool take = !found || score > bestScore || (score == bestScore && (orvascoEngine::CMtRandom::Shared().Get() & 1));
            if (take) {
                found = true;
                bestScore = score;
                destination = c;
                target = other->id;
                weapon = canUseAfterMove(w) ? w : -1;
            }
        }
    }
    return found;
}

void CStandardAi::MoveToward(CMapUnit* unit, CSlgWorld& world)
{
    const std::vector<int> area = FreeAreaCells(world, unit);
    int smallest = INT_MAX;
    for (int c : area)
        smallest = std::min(smallest, CRangeMarks(world).RouteCost(c));
    if (smallest == INT_MAX)
        return;
    std::vector<CMapUnit*> goals;
    if (fixedTarget >= 0) {
        if (CMapUnit* fixed = world.FindUnit(fixedTarget))
            goals.push_back(fixed);
    } else {
        goals = Opponents(unit, world);
    }
    std::vector<int> candidates;
    for (int c : area)
        if (CRangeMarks(world).RouteCost(c) == smallest)
            candidates.push_back(c);
    // For each opponent in list order, the route from each candidate in cell order: the first
    // smallest found wins. A later opponent wins only by a cheaper route, so its search stops
    // below the best so far.
    CRouteProbe probe(&world);
    probe.heightLimit = unit->status.GetJump();
    probe.side = unit->side;
    std::vector<int> costs;
    int bestCost = -1;
    int bestCell = -1;
    for (const CMapUnit* goal : goals) {
        probe.costLimit = bestCost < 0 ? kRouteCostLimit : bestCost - 1;
        if (probe.costLimit < 0)
            break;
        probe.targetCell = goal->placement.cell;
        probe.MeasureFrom(candidates, &costs);
        for (size_t i = 0; i < candidates.size(); ++i) {
            const int c = candidates[i];
            const int cost = costs[i];
            if (cost >= 0 && (bestCost < 0 || cost < bestCost)) {
                bestCost = cost;
                bestCell = c;
            }
        }
    }
    if (bestCell < 0)
        return;
    destination = bestCell;
}

void CStandardAi::Think(CMapUnit* unit, CSlgWorld& world)
{
    CReachCacheScope reach(*this);
    weapon = -1;
    destination = -1;
    if (IsActionStopped(unit->status))
        return;
    if (forgetTarget) {
        target = -1;
        forgetTarget = false;
    }
    // A provoked unit goes for its provoker for this decision.
    CMapUnitStatus& s = unit->status;
    const bool provoked = s.effectFlags[CMapUnitStatus::kFlagProvo] != 0;
    const int savedFixed = fixedTarget;
    if (provoked)
        std::swap(fixedTarget, s.provokerId);
    CMapUnit* fixed = fixedTarget >= 0 ? world.FindUnit(fixedTarget) : nullptr;
    if (fixedTarget < 0 || !fixed || !fixed->IsAlive())
        fixedTarget = -1;
    if (wait > 0) {
        --wait;
    } else {
        Decide(unit, world);
    }
    if (provoked) {
        const int provoker = fixedTarget;
        fixedTarget = savedFixed;
        s.provokerId = provoker;
        if (provoker >= 0 && target == provoker) {
            s.effectFlags[CMapUnitStatus::kFlagProvo] = 0;
            s.provokerId = -1;
            forgetTarget = true;
        }
    }
}

void CStandardAi::Decide(CMapUnit* unit, CSlgWorld& world)
{
    VDR_KEYWORD_HIT(g_moveModeWords, mode);
    ComputeReach(unit, world);
    const bool moveOnly = mode == ai_move::MOVE_ONLY || mode == ai_move::MOVE_ONLY_ATK;
    bool search = moveOnly;
    if (!search)
        search = !FindTargetInPlace(unit, world) && mode != ai_move::MOVE_NO &&
                 unit->placement.actionState == unit_state::kBefore;
    // Walking toward a foe that no weapon of the unit can ever reach would only take it to and
    // fro beside the foe, turn after turn: it stays. (MOVE_ONLY walks whatever it carries.)
    if (search && mode == ai_move::MOVE && WeaponsReachNobody(unit, world))
        search = false;
    if (search) {
        weapon = -1;
        if (mode == ai_move::MOVE_BATTERY)
            foeInReach = world.HasFoeInReach(static_cast<std::int64_t>(reachMin) - 1, heightReach, unit->side);
        world.ClearRouteMarks();
        MarkMoveArea(world, unit->placement.cell, GetMovePoints(world, unit));
        if (!FindAttackPosition(unit, world) && (mode == ai_move::MOVE || mode == ai_move::MOVE_ONLY))
            MoveToward(unit, world);
        const bool needsAttack = mode == ai_move::MOVE_ATK || mode == ai_move::MOVE_ONLY_ATK ||
                                 (mode == ai_move::MOVE_BATTERY && !foeInReach);
        if (needsAttack && weapon < 0)
            destination = -1;
    }
    if (destination < 0)
        world.ClearRouteMarks();
}

void CRandomTargetAi::Think(CMapUnit* unit, CSlgWorld& world)
{
    if (wait <= 0) {
        const auto* list = world.SideList(unit->side == unit_side::kPlayer ? unit_side::kEnemy : unit_side::kPlayer);
        // An empty list keeps -1.
        if (list && !list->empty())
            fixedTarget = (*list)[orvascoEngine::CMtRandom::Shared().Get() % list->size()];
        else
            fixedTarget = -1;
    }
    CStandardAi::Think(unit, world);
}

// --- eval ---

CEvalAi::CEvalAi(int type, int wait, int mode, int fixedTarget, bool moveSwitch, bool distanceSwitch, bool hpSwitch)
    : CStandardAi(type, wait, mode, fixedTarget),
      moveWeight(moveSwitch ? -30 : 30),
      distanceWeight(distanceSwitch ? 20 : -20),
      hpSign(hpSwitch ? -1 : 1)
{
}

void CEvalAi::ExportList(std::vector<std::int32_t>* params) const
{
    params->assign({wait, mode, fixedTarget, moveWeight <= 0 ? 1 : 0, distanceWeight > 0 ? 1 : 0, hpSign <= 0 ? 1 : 0});
}

std::int64_t CEvalAi::Score(CMapUnit* targetUnit, int remainingMove, int distance, const CWeapon* w) const
{
    return static_cast<std::int64_t>(remainingMove) * moveWeight + static_cast<std::int64_t>(distance) * distanceWeight +
           1000 * (InCoreRange(w, distance) ? 1 : 0) - static_cast<std::int64_t>(hpSign) * targetUnit->status.GetHp() / 50;
}

std::int64_t CEvalAi::ScoreAlt(CMapUnit* targetUnit, int distance, const CWeapon* w) const
{
    return -(static_cast<std::int64_t>(hpSign) * targetUnit->status.GetHp() / 50) +
           1000 * (InCoreRange(w, distance) ? 1 : 0) - static_cast<std::int64_t>(distance) * distanceWeight;
}

bool CEvalAi::FindTargetInPlace(CMapUnit* unit, CSlgWorld& world)
{
    // e_move and e_atk: SHORT 0, LONG 1; e_hp: LOW 0, HIGH 1 (the constructor's switches).
    VDR_KEYWORD_HIT(g_evalRangeWords, moveWeight <= 0 ? 1 : 0);
    VDR_KEYWORD_HIT(g_evalRangeWords, distanceWeight > 0 ? 1 : 0);
    VDR_KEYWORD_HIT(g_evalHpWords, hpSign <= 0 ? 1 : 0);
    const int here = unit->placement.cell;
    if (const int kept = KeepFixedOrCurrentTarget(unit, world); kept >= 0)
        return kept == 1;
    CMapUnit* best = nullptr;
    int bestWeapon = -1;
    std::int64_t bestScore = 0;
    for (CMapUnit* other : Opponents(unit, world)) {
        int w = BestWeapon(unit, world, other, here, false);
        if (w < 0)
            continue;
        std::int64_t score = ScoreAlt(other, ReachDistance(unit, world, here, other->placement.cell), world.FindWeapon(w));
        if (!best || score > bestScore) {
            best = other;
            bestWeapon = w;
            bestScore = score;
        }
    }
    if (!best)
        return false;
    target = best->id;
    weapon = bestWeapon;
    return true;
}

// --- field ---

namespace {

// How many units a map weapon's area holds against the unit, and whether the fixed target is
// among them.
struct AreaCount {
    int count = -1;
    bool hasFixed = false;
};

AreaCount CountArea(const std::set<std::int32_t>& hit, int fixedTarget)
{
    return {static_cast<int>(hit.size()), fixedTarget >= 0 && hit.count(fixedTarget) != 0};
}

// A throw's aim: every cell the player could aim at (its shape distance within the weapon's
// range) is tried as the blast centre, in cell order; the blast holding the most opponents
// wins, the one holding the fixed target on an equal count, else the first. Its blast is left
// marked, as the player's aim leaves it for the attack; none holding an opponent leaves no
// marks.
AreaCount AimThrow(CMapUnit* unit, CSlgWorld& world, const CWeapon& w, int fixedTarget)
{
    const CWeaponInfo& d = w.definition;
    const std::int64_t maxRange = w.GetMaxRange();
    const int heightReach = w.GetHeightReach(true);
    const int from = unit->placement.cell;
    AreaCount best;
    int bestCentre = -1;
    const CRangeMarks marks(world);
    // A cell with a shape distance has its shape entry in the range buckets.
    std::vector<int> shaped;
    for (const auto& bucket : world.rangeBuckets)
        for (const RangeEntry& e : bucket)
            if (e.shape)
                shaped.push_back(e.cell);
    std::sort(shaped.begin(), shaped.end());
    shaped.erase(std::unique(shaped.begin(), shaped.end()), shaped.end());
    for (int c : shaped) {
        const int shapeDistance = marks.ShapeDistance(c);
        if (!marks.HasMarks(c) || shapeDistance < 0 || shapeDistance < d.allRangeMin || shapeDistance > maxRange)
            continue;
        MarkThrowBlast(&world, c, d.fieldSize, from, heightReach);
        std::set<std::int32_t> hit;
        world.CollectTargets(map_weapon_shape::THROW, unit->side, 0, 0, 0, &hit);
        const AreaCount here = CountArea(hit, fixedTarget);
        if (here.count > best.count || (here.count == best.count && here.hasFixed && !best.hasFixed)) {
            best = here;
            bestCentre = c;
        }
    }
    if (best.count > 0)
        MarkThrowBlast(&world, bestCentre, d.fieldSize, from, heightReach);
    else
        world.ClearRouteMarks();
    return best;
}

// The map weapon's decision: the line with most opponents (ties as the rules say), the whole
// diamond of a centred weapon, or the best blast of a throw; true when the weapon is chosen.
// A chosen throw leaves its blast marked.
bool ChooseMapWeapon(CMapUnit* unit, CSlgWorld& world, int mapWeaponId, int threshold, int fixedTarget, int* dirOut)
{
    CWeapon* w = world.FindWeapon(mapWeaponId);
    if (!w)
        return false;
    const bool usable = WeaponCheckCondition(*w, unit, unit->placement.actionState != unit_state::kBefore, &world);
    CollabReport::Pop(world, *w);
    if (!usable)
        return false;
    CWeaponReachCalc calc(&world);
    world.ResetRangeMarks();
    calc.PrepareUnit(unit, true);
    calc.originCell = unit->placement.cell;
    calc.Walk();
    calc.mapWeapon = w;
    // The buckets were sized for the unit's last map weapon; the one aimed may reach further,
    // and a mark without its bucket entry would outlive the next reset of the range marks.
    const std::int64_t aimedReach =
        w->GetMaxRange() + (w->definition.fieldShape == map_weapon_shape::THROW ? w->definition.fieldSize : 0);
    world.SizeRangeBuckets(std::max<std::int64_t>(world.RangeBucketCount(), aimedReach));
    calc.MarkWeaponRange(unit->placement.cell);
    const CWeaponInfo& d = w->definition;
    const bool line = d.fieldShape == map_weapon_shape::LINE;
    int bestDir = 0;
    AreaCount best;
    if (d.fieldShape == map_weapon_shape::THROW) {
        best = AimThrow(unit, world, *w, fixedTarget);
    } else {
        for (int dir = 0; dir < (line ? 4 : 1); ++dir) {
            std::set<std::int32_t> hit;
            // A centred weapon's area is its whole diamond, which the target queries know as 4.
            world.CollectTargets(line ? 1 : 0, unit->side, d.allRangeMin, w->GetMaxRange(), line ? dir : 4, &hit);
            const AreaCount here = CountArea(hit, fixedTarget);
            bool take = best.count < 0;
            if (!take && here.count == best.count && here.hasFixed == best.hasFixed)
                take = (orvascoEngine::CMtRandom::Shared().Get() & 1) == 0;
            else if (!take && here.count == best.count && here.hasFixed && !best.hasFixed)
                take = true;
            else if (!take && here.count > best.count && here.hasFixed == best.hasFixed)
                take = true;
            if (take) {
                bestDir = dir;
                best = here;
            }
        }
    }
    int opponents = 0;
    if (const auto* list = world.SideList(unit->side == unit_side::kPlayer ? unit_side::kEnemy : unit_side::kPlayer))
        opponents = static_cast<int>(list->size());
    if (best.count > 0 && (best.count >= opponents || best.count >= threshold || best.hasFixed)) {
        *dirOut = d.fieldShape == map_weapon_shape::CENTER ? 4 : bestDir;
        return true;
    }
    if (d.fieldShape == map_weapon_shape::THROW)
        world.ClearRouteMarks();
    return false;
}

int FirstMapWeapon(CMapUnit* unit, CSlgWorld& world)
{
    for (std::int32_t wid : unit->status.weaponIds) {
        const CWeapon* w = world.FindWeapon(wid);
        if (w && w->definition.f)
            return wid;
    }
    return -1;
}

} // namespace

void CFieldAi::ExportList(std::vector<std::int32_t>* params) const
{
    params->assign({wait, mode, fixedTarget, threshold, mapWeaponId});
}

bool CStandardAi::ThinkMapWeaponFirst(CMapUnit* unit, CSlgWorld& world, int& mapWeaponId, int threshold)
{
    weapon = -1;
    destination = -1;
    if (wait > 0) {
        --wait;
        return true;
    }
    if (mapWeaponId < 0)
        mapWeaponId = FirstMapWeapon(unit, world);
    if (IsActionStopped(unit->status))
        return true;
    int dir = 0;
    if (mapWeaponId >= 0 && ChooseMapWeapon(unit, world, mapWeaponId, threshold, fixedTarget, &dir)) {
        mapWeaponDirection = dir;
        weapon = mapWeaponId;
        target = -1;
        // A throw's blast stays marked: the attack takes its targets from it.
        const CWeapon* w = world.FindWeapon(mapWeaponId);
        if (!w || w->definition.fieldShape != map_weapon_shape::THROW)
            world.ClearRouteMarks();
        return true;
    }
    return false;
}

void CFieldAi::Think(CMapUnit* unit, CSlgWorld& world)
{
    if (!ThinkMapWeaponFirst(unit, world, mapWeaponId, threshold))
        CStandardAi::Think(unit, world);
}

void CFieldEvalAi::ExportList(std::vector<std::int32_t>* params) const
{
    CEvalAi::ExportList(params);
    params->push_back(threshold);
    params->push_back(mapWeaponId);
}

void CFieldEvalAi::Think(CMapUnit* unit, CSlgWorld& world)
{
    if (!ThinkMapWeaponFirst(unit, world, mapWeaponId, threshold))
        CEvalAi::Think(unit, world);
}

// --- factory ---

std::unique_ptr<CAiStrategyBase> CreateAi(int type, const std::vector<std::int32_t>& params)
{
    // The map script writes each parameter only when it is given: a missing one takes its
    // default (wait 0, mode MOVE, no fixed target, the EVAL switches off, and no threshold, so
    // that the map weapon waits for all opponents or the fixed target).
    auto at = [&](size_t i, std::int32_t fallback) { return i < params.size() ? params[i] : fallback; };
    const int wait = at(0, 0);
    const int mode = at(1, ai_move::MOVE);
    const int target = at(2, -1);
    const bool moveSwitch = at(3, 0) != 0;
    const bool distanceSwitch = at(4, 0) != 0;
    const bool hpSwitch = at(5, 0) != 0;
    switch (type) {
    case ai_type::PLAYER: return std::make_unique<CPlayerAi>();
    case ai_type::NORMAL: return std::make_unique<CStandardAi>(type, 0, ai_move::MOVE, -1);
    case ai_type::WAIT: return std::make_unique<CStandardAi>(type, wait, ai_move::MOVE, -1);
    case ai_type::BATTERY: return std::make_unique<CStandardAi>(type, 0, ai_move::MOVE_NO, -1);
    case ai_type::WALL_COUNTER: return std::make_unique<CWallCounterAi>();
    case ai_type::NORMAL_PARAM: return std::make_unique<CStandardAi>(type, wait, mode, target);
    case ai_type::FIELD_PARAM: return std::make_unique<CFieldAi>(wait, mode, target, at(3, kNoMapWeaponThreshold));
    case ai_type::WALL: return std::make_unique<CWallAi>();
    case ai_type::SORVINE: return std::make_unique<CRandomTargetAi>(wait, mode, target);
    case ai_type::NORMAL_EVAL:
        return std::make_unique<CEvalAi>(type, wait, mode, target, moveSwitch, distanceSwitch, hpSwitch);
    case ai_type::NO: return std::make_unique<CNoActionAi>();
    case ai_type::FIELD_EVAL:
        return std::make_unique<CFieldEvalAi>(wait, mode, target, moveSwitch, distanceSwitch, hpSwitch,
                                              at(6, kNoMapWeaponThreshold));
    default: return nullptr;
    }
}

std::unique_ptr<CAiStrategyBase> CreateAiForSide(int type, const std::vector<std::int32_t>& params, int side)
{
    std::unique_ptr<CAiStrategyBase> ai = CreateAi(type, params);
    if (ai)
        return ai;
    if (side == unit_side::kPlayer)
        return std::make_unique<CPlayerAi>();
    return std::make_unique<CNoActionAi>();
}

std::unique_ptr<IAiStrategy> CAiFactory::CreateAi(int type, const std::vector<std::int32_t>& params)
{
    std::unique_ptr<CAiStrategyBase> ai = VDR::CreateAi(type, params);
    if (ai)
        ai->SetRegistries(m_registries);
    return ai;
}

} // namespace VDR
