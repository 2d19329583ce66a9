// The computer's strategies: every map unit owns one. Besides deciding what a computer unit
// does in its phase, a strategy answers for the per-unit upkeep that player units get too (status
// counters, phase-start recovery through ApplyPhaseStartUpkeep with its registries, morale by
// personality, the weapon to answer an attack with).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "game/map/world/ai_strategy.h"
#include "game/map/world/cell_walk.h"
#include "game/map/rules/reach.h"

namespace VDR {

class CAbilityRegistry;
struct BlowForecast;
class CMapUnit;
class CSlgWorld;
class CWeapon;

namespace ai_type {
enum : int {
    PLAYER, NORMAL, WAIT, BATTERY, WALL_COUNTER, NORMAL_PARAM, FIELD_PARAM, WALL, SORVINE, NORMAL_EVAL, NO,
    FIELD_EVAL, kCount
};
}
namespace ai_move {
enum : int { MOVE, MOVE_NO, MOVE_ATK, MOVE_BATTERY, MOVE_ONLY, MOVE_ONLY_ATK };
}

// The registries the upkeep applies skills and items through (null: none applied).
struct AiRegistries {
    const CAbilityRegistry* skills = nullptr;
    const CAbilityRegistry* items = nullptr;
};

// The morale change of a personality (0..3) and an event (0..7); 0 outside the table.
int PersonalityMorale(int nature, int event);

// The base of every strategy: the three chosen values and the shared upkeep's entry points.
class CAiStrategyBase : public IAiStrategy {
public:
    explicit CAiStrategyBase(int type) : m_type(type) {}

    void Serialize(orvascoEngine::ISaveArchive* archive) override;
    bool IsComputer() const override { return true; }
    void TickStatusCounters(CMapUnit* unit, CSlgWorld* world) override;
    void PhaseStartUpkeep(CMapUnit* unit, CSlgWorld* world, bool entering, bool reset) override;
    int ChooseExchangeWeapon(CMapUnit* unit, int distance, int secondCount, int heightDiff, CSlgWorld* world,
                             int referencePower, int excludeWeapon) const override;
    void ChangeMoraleByPersonality(CMapUnit* unit, int event) override;
    void ExportParams(CAiParamRecord* out) const override;

    // Whether Think can decide anything (false: the unit waits in an AI phase).
    virtual bool CanThink() const { return false; }
    // Fills target, weapon and destination.
    virtual void Think(CMapUnit* unit, CSlgWorld& world);
    // TWICE_ACTION doubles the wait.
    virtual void AdjustWait(CMapUnit* unit) {}

    int Type() const { return m_type; }
    void SetRegistries(const AiRegistries& registries) { m_registries = registries; }

    int target = -1;
    int weapon = -1;
    int destination = -1;
    // Where the map weapon it chose is aimed (0..3, 4 the diamond); left as it was when Think
    // chose none, so the phase clears it before asking.
    int mapWeaponDirection = -1;

protected:
    virtual void ExportList(std::vector<std::int32_t>* params) const {}
    virtual int ExportType() const { return m_type; }

    AiRegistries m_registries;

private:
    int m_type;
};

// Not computer-controlled: upkeep only.
class CPlayerAi : public CAiStrategyBase {
public:
    CPlayerAi() : CAiStrategyBase(ai_type::PLAYER) {}
    bool IsComputer() const override { return false; }
};

// Never acts, never reacts.
class CNoActionAi : public CAiStrategyBase {
public:
    CNoActionAi() : CAiStrategyBase(ai_type::NO) {}
    int ChooseExchangeWeapon(CMapUnit*, int, int, int, CSlgWorld*, int, int) const override { return -3; }
};

// Never acts; defends (no reaction while stunned).
class CWallAi : public CAiStrategyBase {
public:
    CWallAi() : CAiStrategyBase(ai_type::WALL) {}
    int ChooseExchangeWeapon(CMapUnit* unit, int, int, int, CSlgWorld*, int, int) const override;
};

// Never acts; answers with a weapon or defends.
class CWallCounterAi : public CAiStrategyBase {
public:
    CWallCounterAi() : CAiStrategyBase(ai_type::WALL_COUNTER) {}
    int ChooseExchangeWeapon(CMapUnit* unit, int distance, int secondCount, int heightDiff, CSlgWorld* world,
                             int referencePower, int excludeWeapon) const override;
};

// The standard strategy: attack from where it stands, else move to attack, else move toward.
class CStandardAi : public CAiStrategyBase {
public:
    CStandardAi(int type, int wait, int mode, int fixedTarget)
        : CAiStrategyBase(type), wait(wait), mode(mode), fixedTarget(fixedTarget) {}

    bool CanThink() const override { return true; }
    void Think(CMapUnit* unit, CSlgWorld& world) override;
    void AdjustWait(CMapUnit* unit) override;

    // Weapon reach from the unit's cell into the cells' overlays; records the reach minimum and
    // the height reach.
    virtual void ComputeReach(CMapUnit* unit, CSlgWorld& world);
    virtual bool FindTargetInPlace(CMapUnit* unit, CSlgWorld& world);
    virtual bool FindAttackPosition(CMapUnit* unit, CSlgWorld& world);
    // Sets the destination toward the opponents; leaves it as it is when no route is found.
    virtual void MoveToward(CMapUnit* unit, CSlgWorld& world);
    virtual std::int64_t Score(CMapUnit* targetUnit, int remainingMove, int distance, const CWeapon* w) const;
    // The candidate's blow beats the best so far: there is none yet, only the candidate strikes at
    // full power there, or it is the stronger.
    static bool IsBetterWeapon(const BlowForecast* best, const BlowForecast& candidate);
    // The choice in place that every strategy makes first: the fixed target (1 with a usable
    // weapon, 0 without), else the current target while a weapon reaches it (1); -1 when
    // neither decides and the strategy picks among the opponents.
    int KeepFixedOrCurrentTarget(CMapUnit* unit, CSlgWorld& world);
    // The map-weapon strategies' first steps: the wait, the unit's first map weapon, the counter
    // that holds it, then a map weapon worth firing. True when the turn is decided (or waits);
    // false leaves the ordinary choice to the caller.
    bool ThinkMapWeaponFirst(CMapUnit* unit, CSlgWorld& world, int& mapWeaponId, int threshold);
    // The best weapon id against a target from a cell (-1 none).
    int BestWeapon(CMapUnit* unit, CSlgWorld& world, CMapUnit* targetUnit, int fromCell, bool moved) const;

    int wait;
    int mode;
    int fixedTarget;
    bool foeInReach = false;
    int reachMin = 0;
    int heightReach = 0;
    bool forgetTarget = false;

protected:
    void ExportList(std::vector<std::int32_t>* params) const override;
    int ExportType() const override { return ai_type::NORMAL_PARAM; }
    // The decision after the PROVO swap and the fixed-target check.
    void Decide(CMapUnit* unit, CSlgWorld& world);
    std::vector<CMapUnit*> Opponents(CMapUnit* unit, CSlgWorld& world) const;
    // The distance at which the unit standing on a cell reaches another cell: what the flood
    // of its attack from there records (-1 when it does not reach it). The floods are kept by
    // cell while Think runs (nothing moves within a decision), made afresh otherwise.
    int ReachDistance(CMapUnit* unit, CSlgWorld& world, int fromCell, int toCell) const;

private:
    friend class CReachCacheScope;
    void ClearReachCache() const;
    // The fewest links to a cell from the cells within maxLinks of it (LinksTo), kept by cell
    // through a decision.
    const std::vector<std::pair<int, int>>& LinksNear(const CSlgWorld& world, int to, int maxLinks) const;
    // The unit's flood, its limits set from its weapons once a decision.
    CWeaponReachCalc& ReachCalc(CMapUnit* unit, CSlgWorld& world) const;

    // Standing cell -> the cells its flood records.
    mutable std::map<int, ReachedCells> m_reach;
    // Target cell -> the link counts to it from the cells near enough.
    mutable std::map<int, std::vector<std::pair<int, int>>> m_links;
    mutable std::unique_ptr<CWeaponReachCalc> m_reachCalc;
    mutable bool m_keepReach = false;
};

// A random opponent becomes the fixed target before each decision.
class CRandomTargetAi : public CStandardAi {
public:
    CRandomTargetAi(int wait, int mode, int fixedTarget) : CStandardAi(ai_type::SORVINE, wait, mode, fixedTarget) {}
    void Think(CMapUnit* unit, CSlgWorld& world) override;

protected:
    int ExportType() const override { return ai_type::SORVINE; }
};

// Scores targets and cells with three switchable weights.
class CEvalAi : public CStandardAi {
public:
    CEvalAi(int type, int wait, int mode, int fixedTarget, bool moveSwitch, bool distanceSwitch, bool hpSwitch);
    bool FindTargetInPlace(CMapUnit* unit, CSlgWorld& world) override;
    std::int64_t Score(CMapUnit* targetUnit, int remainingMove, int distance, const CWeapon* w) const override;
    std::int64_t ScoreAlt(CMapUnit* targetUnit, int distance, const CWeapon* w) const;

    int moveWeight;
    int distanceWeight;
    int hpSign;

protected:
    void ExportList(std::vector<std::int32_t>* params) const override;
    int ExportType() const override { return ai_type::NORMAL_EVAL; }
};

// A standard strategy that knows its map weapon and the target count it fires at: it fires
// the map weapon when that pays off, else it decides as the standard strategy.
class CFieldAi : public CStandardAi {
public:
    CFieldAi(int wait, int mode, int fixedTarget, int threshold)
        : CStandardAi(ai_type::FIELD_PARAM, wait, mode, fixedTarget), threshold(threshold) {}
    void Think(CMapUnit* unit, CSlgWorld& world) override;

    int mapWeaponId = -1;
    int threshold;

protected:
    void ExportList(std::vector<std::int32_t>* params) const override;
    int ExportType() const override { return ai_type::FIELD_PARAM; }
};

class CFieldEvalAi : public CEvalAi {
public:
    CFieldEvalAi(int wait, int mode, int fixedTarget, bool a, bool b, bool c, int threshold)
        : CEvalAi(ai_type::FIELD_EVAL, wait, mode, fixedTarget, a, b, c), threshold(threshold) {}
    void Think(CMapUnit* unit, CSlgWorld& world) override;

    int mapWeaponId = -1;
    int threshold;

protected:
    void ExportList(std::vector<std::int32_t>* params) const override;
    int ExportType() const override { return ai_type::FIELD_EVAL; }
};

// The map-weapon threshold of a FIELD strategy given none: no count of opponents reaches it.
constexpr int kNoMapWeaponThreshold = 0x7fffffff;

// A strategy of a type and its parameters, the missing ones taking their defaults; null for a
// type outside 0..11.
std::unique_ptr<CAiStrategyBase> CreateAi(int type, const std::vector<std::int32_t>& params);
// CreateAi, falling back by side when it makes nothing: PLAYER for side 0, NO for the others.
std::unique_ptr<CAiStrategyBase> CreateAiForSide(int type, const std::vector<std::int32_t>& params, int side);

// The world's factory: CreateAi with the registries handed to every strategy.
class CAiFactory : public IAiFactory {
public:
    explicit CAiFactory(const AiRegistries& registries = {}) : m_registries(registries) {}
    std::unique_ptr<IAiStrategy> CreateAi(int type, const std::vector<std::int32_t>& params) override;
    // The registries for the strategies made from now on (a map's scene learns the game's once
    // its world has its databases).
    void SetRegistries(const AiRegistries& registries) { m_registries = registries; }
    const AiRegistries& Registries() const { return m_registries; }

private:
    AiRegistries m_registries;
};

} // namespace VDR
