// Moving one unit over the grid: the move area (8), the destination choice (9), the route (10),
// the walk of the sprite (11), the player's MOVE command that chains them (6) and the computer's
// move (7). The movement rule they apply (move points, height limit, move area) is
// game/map/rules/move_area.h, which the computer's planning calls too.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/watch_ptr.h"
#include "game/gui/tween.h"
#include "game/map/world/map_unit.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CMapCell;
struct CGridCell;
class CMapUnit;
class CSlgWorld;

// State 8. Its walk keeps in every reached cell's route cost the most move points left there
// and adds the cell to the world's marked-cell set; allies' cells are passed through, others'
// block.
class CMoveAreaState : public CSimpleState {
public:
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // The rule's move points, and the height limit of the unit kept for MarkArea.
    int GetMovePoints(CMapUnit* unit, CSlgWorld& world);
    // The rule's move-area walk (MoveAreaWalker) with this state's side and height limit.
    void MarkArea(CSlgWorld& world, int cell, int remaining);

    std::int64_t heightLimit = 0;
    int side = 0;
};

// State 15: the reach of the acting unit's weapons from its cell into the range marks (and the
// map weapon's shape when the preparation found one), then returns.
class CRangeWalkState : public CSimpleState {
public:
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

private:
    bool m_ready = false;
};

// What the route (state 10) leaves for the walk (state 11): the end marker with the destination
// cell at the bottom, the step directions above it, the first step on top. The walk takes one
// entry a step.
struct MoveRoute {
    int destination = 0;
    // In walking order; none when the way back to the unit was not found.
    std::vector<int> directions;

    void Push(CSceneContext& ctx) const;

    // One entry: a step's direction, or the end marker and the cell the walk ends on.
    struct Entry {
        bool end = false;
        int value = 0;
    };
    // The top entry, left in place; nothing on an empty stack.
    static std::optional<Entry> Peek(const CSceneContext& ctx);
    // Takes the top entry; nothing on an empty stack.
    static std::optional<Entry> Pop(CSceneContext& ctx);

private:
    // The end marker is the destination's index negated; cell 0 takes -2147483648.
    static int EndMarker(int cell) { return cell == 0 ? -2147483647 - 1 : -cell; }
    static Entry Read(int value);
};

// What the route (state 10) is called with: the cell the walk is to end on, one value on top.
// The caller gives the cell it was told (the player's choice, the computer's decision), so the
// move does not depend on where the pointer has been since.
struct RouteDestination {
    int cell = -1;

    void Push(CSceneContext& ctx) const;
    // Takes the top value; nothing on an empty stack.
    static std::optional<RouteDestination> Pop(CSceneContext& ctx);
};

// State 10: takes its RouteDestination and leaves the MoveRoute from the acting unit's cell to
// it, traced back from the destination. When the way back does not reach the unit's cell, or a
// step does not lead back over its link, the route holds no step; with no such cell, the route
// ends where the unit stands.
class CRouteState : public CSimpleState {
public:
    void Update(CSceneContext& ctx) override;
    static void PushRoute(CSlgWorld& world, CSceneContext& ctx, int destination);
};

// State 11: walks or jumps the acting unit's sprite along the route on the value stack, and
// the unit then stands on the route's destination. A release of either button skips to it.
class CMoveAnimState : public CSimpleState {
public:
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // The layer the walking sprite sits on now (2 on a free cell, above an ally's sprite).
    int Layer() const { return m_layer; }
    const CMapCell* FromCell() const { return m_from; }

private:
    void NextStep(CSlgWorld& world, CSceneContext& ctx);
    void Skip(CSlgWorld& world, CSceneContext& ctx);
    void StartTween(int fromX, int fromY, int toX, int toY, int frames, int edging);
    bool StepTween();
    void MoveSpriteTo(CSlgWorld& world, CMapCell* to);
    void SetAnimation(int state);

    CSlgWorld* m_world = nullptr;
    // Watching references: the walk spans frames.
    orvascoEngine::watch_ptr<CMapUnit> m_unit;
    int m_unitId = -1;
    orvascoEngine::watch_ptr<CMapCell> m_from;
    orvascoEngine::watch_ptr<CMapCell> m_to;
    orvascoEngine::watch_ptr<CMapCell> m_holder;  // the cell whose layer holds the sprite
    int m_layer = 2;
    int m_destination = -1;  // the cell the unit stands on at the end, once the walk has read it
    std::int64_t m_heightDiff = 0;
    std::int64_t m_indexDiff = 0;
    CDrawStateTween m_tween;
    int m_counter = 0;
};

// State 6, the player's MOVE: 8, 9, 10, 11, then the ring (5) of what the unit does next;
// cancelling that ring puts the unit back as it stood.
class CMoveCommandState : public CSimpleState {
public:
    // Sub-states. A kCall step calls the map state in its comment.
    enum : int {
        kCallMoveArea = 0,    // 8
        kCallMoveSelect = 2,  // 9
        kCallRoute = 3,       // 10
        kCallWalk = 4,        // 11
        kCallNextRing = 5,    // 5
        kRestore = 6,         // the ring was cancelled: the unit stands where it stood
        kDone = 7,
    };

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

    void SavePlacement(const CMapUnit& unit);
    void RestorePlacement(CSlgWorld& world);
    static void ClearMoveSpiritFlags(CSlgWorld& world);

private:
    int m_cell = -1;  // the unit's cell, then the chosen destination the route is called with
    CUnitPlacement m_saved;
};

// State 7, the computer's move to the cursor cell its decision set: 20 frames with the area
// shown, then 10 (called with that cell), 11.
class CAiMoveState : public CSimpleState {
public:
    // Sub-states. A kCall step calls the map state in its comment.
    enum : int {
        kShowArea = 0,
        kCallRoute = 1,  // 10
        kCallWalk = 2,   // 11
        kReturn = 3,
    };

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

private:
    int m_frames = 0;
};

// What the destination choice (state 9) leaves on the value stack: the chosen cell, or -1 on a
// cancel.
struct MoveSelectResult {
    static constexpr int kCancelled = -1;

    int cell = kCancelled;

    bool Cancelled() const { return cell < 0; }
    void Push(CSceneContext& ctx) const;
    // The top value, left in place; nothing on an empty stack.
    static std::optional<MoveSelectResult> Peek(const CSceneContext& ctx);
    // Takes the top value; nothing on an empty stack.
    static std::optional<MoveSelectResult> Pop(CSceneContext& ctx);
};

// State 9: the player picks the destination among the marked cells; its answer passes as a
// MoveSelectResult. Decide and cancel count when their button is released.
class CMoveSelectState : public CSimpleState {
public:
    // Sub-states.
    enum : int { kPointing = 0, kDecided = 1, kCancelled = 2 };

    // Set-up: its help topic is built ahead while still to be offered.
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

private:
    void Finish(CSceneContext& ctx);
};

// Moves the unit's picture (with its id) from the cell and layer holding it onto the first free
// layer of to, counting from 2; returns that layer. The id of a cell follows its layer 2.
int MoveUnitGraphic(CMapCell* from, int fromLayer, CMapCell* to, int unitId);
// The first layer from 2 that nothing occupies on the cell.
int FirstFreeUnitLayer(const CMapCell& cell);

} // namespace VDR
