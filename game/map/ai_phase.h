// The computer's phase (map state 4): the units of the phase side act one by one by their
// strategies (think, move, attack or wait, end of action, end-of-unit event, victory check);
// and the route probe with which the strategies measure routes between cells.
#pragma once

#include <map>
#include <vector>

#include "game/map/state_stack.h"

namespace VDR {

class CAiStrategyBase;
class CMapCell;
class CMapUnit;
class CSlgWorld;

// The unit-id list whose phase it is: the computer player list (side 0), the enemy list (1),
// the neutral list (any other value).
std::vector<int>* GetPhaseSideList(CSlgWorld& world);

// Route cost between two cells for units of one side: a bounded best-first search over the
// neighbour links; each entered cell costs its move cost. Visited cells and costs stay here.
class CRouteProbe : public CSimpleState {
public:
    explicit CRouteProbe(CSlgWorld* world) : world(world) {}

    // 0 blocked, 2 free: no cell, too high a step, a unit of another side; the target is free.
    int CanEnter(const CMapCell* cell, int fromHeight) const;
    // The search from cell at cost; the best cost to the target ends in bestCost.
    void Walk(int cell, int cost);
    // bestCost := -1, Walk(start, 0); the best cost (-1 when no route within the limits).
    int Measure(int start);
    // Measure from every cell at once, by one search backwards from the target: costs gets the
    // map's cell count of entries, each what Measure of that cell gives.
    void MeasureAll(std::vector<int>* costs) const;
    // The least of Measure over several targets (targetCell set to each in turn), from every
    // cell, by one search backwards from all of them: a route through another target costs
    // at least the route that stops there.
    void MeasureAllToAny(const std::vector<int>& targets, std::vector<int>* costs) const;

    CSlgWorld* world;
    int targetCell = -1;
    int heightLimit = 0;
    int side = 0;
    int costLimit = -1;
    int bestCost = -1;
};

// Map state 4. Sub-states: 0 next action or unit, 1 prepare, 2 think, 3 after a move, 4 attack
// (13), 5 move (7), 6 wait, 7 end of action (37), 8 end-of-unit event (77), 9 victory check
// (42), 10 announcement (43), 11 phase-end event (76), 12 return.
class CAiPhaseState : public CStateBase {
public:
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

    int Position() const { return static_cast<int>(m_position); }
    int RemainingActions() const { return m_remaining; }

private:
    void Next(CSlgWorld& world);
    void Prepare(CSlgWorld& world);
    void Think(CSlgWorld& world);

    size_t m_position = 0;
    CAiStrategyBase* m_decision = nullptr;
    int m_wait = 0;
    // The actions left to the unit under the iterator.
    int m_remaining = 0;
    // The actions left to each unit that has begun its turn in this phase: a walk that starts
    // over after an arrival neither takes a unit's second action nor gives it a third.
    std::map<int, int> m_actionsLeft;
    bool m_moveAfterAttack = false;
    // The decision had a destination (it moved) before it attacked.
    bool m_decidedMove = false;
    bool m_decidedWeapon = false;
    // The walk starts over at the first entry (an arrival, or the acting unit's entry gone).
    bool m_restart = false;
};

} // namespace VDR
