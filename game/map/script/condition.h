// Compiled conditions of a map: victory, defeat and expert conditions and the tests of
// conditional calls. A tree is built once when its file is read and evaluated on the world as
// often as its owner asks; a node owns its subtree.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/map/states/slg_condition.h"

namespace VDR {

class CSlgWorld;
class CSlgBattleData;
class CSceneContext;
class CProgressStore;

// The children of "<and>", "<or>" and of every compiled text's root.
class CCondGroup : public CSlgCondition {
public:
    std::vector<std::unique_ptr<CSlgCondition>> children;
};

// True at the end of its children, false at the first false one (an empty group holds).
class CCondAnd : public CCondGroup {
public:
    bool Evaluate(CSlgWorld& world) override;
};

// True at the first true child; false when none is (or it has none).
class CCondOr : public CCondGroup {
public:
    bool Evaluate(CSlgWorld& world) override;
};

class CCondNot : public CSlgCondition {
public:
    explicit CCondNot(std::unique_ptr<CSlgCondition> child) : child(std::move(child)) {}
    bool Evaluate(CSlgWorld& world) override;
    std::unique_ptr<CSlgCondition> child;
};

namespace cond_compare {
enum : int { EQ = 0, GT = 1, LT = 2 };
}

class CCondPhase : public CSlgCondition {
public:
    bool Evaluate(CSlgWorld& world) override;
    int compare = cond_compare::EQ;
    int turn = 0;
    // -1: any side.
    int side = -1;
};

namespace cond_battle {
enum : int { CHARA = 0, DAMAGE = 1 };
}

class CCondBattle : public CSlgCondition {
public:
    bool Evaluate(CSlgWorld& world) override;
    int unitId = -1;
    int kind = cond_battle::CHARA;
    int value = 0;
};

namespace cond_flag {
enum : int { COND = 0, COND_GLOBAL = 1, SET = 2, CALC = 3, SET_GLOBAL = 4, CALC_GLOBAL = 5 };
}

// Tests or changes a world variable, or a progress flag for the *_GLOBAL operations.
class CCondFlag : public CSlgCondition {
public:
    bool Evaluate(CSlgWorld& world) override;
    int operation = cond_flag::COND;
    int id = -1;
    int value = 1;
};

namespace cond_list {
enum : int { VICTORY = 0, LOSE = 1, EXPERT = 2 };
}

class CCondVictory : public CSlgCondition {
public:
    explicit CCondVictory(int listKind) : listKind(listKind) {}
    bool Evaluate(CSlgWorld& world) override;
    int listKind;
};

namespace cond_unit {
enum : int { HP = 0, EXIST = 1, INDEX = 2, CHARA = 3, DAMAGE = 4, ID = 5 };
// Unit references besides unit ids.
enum : int { kTarget = -2, kActing = -1 };
}

class CCondChara : public CSlgCondition {
public:
    bool Evaluate(CSlgWorld& world) override;
    // -1 until the element's type is read: a node cut short there never holds.
    int kind = -1;
    int unitRef = cond_unit::kActing;
    int value = 0;
};

namespace cond_side_test {
enum : int { ALL = 0, ONE = 1, ALL_ALIVE = 2, ONE_ALIVE = 3 };
}

class CCondDeath : public CSlgCondition {
public:
    bool Evaluate(CSlgWorld& world) override;
    // -1 until read: a node cut short never holds.
    int kind = -1;
    int side = -1;
};

class CCondDeathLive : public CSlgCondition {
public:
    bool Evaluate(CSlgWorld& world) override;
    int side = -1;
    std::set<std::int32_t> ids;
};

// The progress store of the context's game root; null when the root has no game data.
CProgressStore* ProgressOf(const CSceneContext& ctx);
// The progress store of the world's game data; null when it has none.
CProgressStore* ProgressOf(const CSlgWorld& world);

// Side queries over the world's side lists (0 player, 1 enemy, 2 neutral) and its set of
// player units lost during the map. A listed unit exists when the world finds it.
bool IsSideAnnihilated(int side, const CSlgWorld& world);
bool IsSideUnitDown(int side, const CSlgWorld& world);
bool AreAllSideUnitsAlive(int side, const CSlgWorld& world);
bool IsAnySideUnitAlive(int side, const CSlgWorld& world);
bool IsUnitGroupAnnihilated(int side, const CSlgWorld& world, const std::set<std::int32_t>& ids);

// Compiles a condition text; unit and variable names resolve through the battle data. Never
// fails: the tree holds what was compiled up to the first place the text does not match
// (logged with its offset). Trees are at most kMaxConditionLevels levels deep counting the
// root; an "<and>", "<or>", "<not>" or "</not>" that would go deeper ends the compile there.
constexpr int kMaxConditionLevels = 64;
std::unique_ptr<CCondAnd> CondParse(const CSlgBattleData& data, const std::string& text,
                                    std::size_t* stop = nullptr);

} // namespace VDR
