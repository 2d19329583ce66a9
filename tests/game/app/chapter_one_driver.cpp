/*
 * Plays the sample game through a headless player: one class clicks from the title screen to the
 * first battle, the other then fights the map by mouse clicks. For each frame, Step records the
 * phase, waits until the top map state has settled, and lets Answer queue input for the next
 * frame. In the player phase Answer asks Plan for an order, and m_stage carries that order through
 * the character menu, rings and target selection that follow. Plan relies on the free functions
 * here, which work out reachable cells, link distances and usable items from the world's data.
 */
#include "tests/game/app/chapter_one_driver.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "game/app/game_scene_factory.h"
#include "game/data/items.h"
#include "game/data/spirit_effects.h"
#include "game/data/weapon.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/gui/yes_no_dialog.h"
#include "game/map/states/battle_states.h"
#include "game/map/view/effect_layer.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/states/state_table.h"
#include "game/map/command/battle_loop.h"
#include "game/map/command/condition_states.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/world/world.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {

namespace {

// The unit standing on each cell (alive units only).
std::map<int, const CMapUnit*> UnitsByCell(const CSlgWorld& world)
{
    std::map<int, const CMapUnit*> byCell;
    // The pointers are borrowed from world.units, so the result must not be kept across a change
    // to the units.
    for (const auto& [id, unit] : world.units)
        if (unit && unit->IsActive())
            byCell[unit->placement.cell] = unit.get();
    return byCell;
}

// The distances the unit's weapons strike at (map weapons left out).
std::pair<int, int> StrikeRange(CSlgWorld& world, const CMapUnit& unit)
{
    // One span covers the counted weapons together: ranges 1-1 and 2-4 give 1-4. A minimum of 0 is
    // raised to 1, and a unit with no weapon to count gets 1-1.
    int lo = INT_MAX, hi = 0;
    for (std::int32_t wid : unit.status.weaponIds) {
        const CWeapon* w = world.FindWeapon(wid);
        if (!w || w->definition.f)
            continue;
        lo = std::min(lo, std::max(1, static_cast<int>(w->definition.allRangeMin)));
        hi = std::max(hi, w->GetMaxRange());
    }
    return lo == INT_MAX ? std::pair{1, 1} : std::pair{lo, std::max(lo, hi)};
}

bool IsFoe(const CMapUnit& unit) { return unit.side == unit_side::kEnemy && unit.IsActive(); }

// The empty cells well inside the screen, nearest its middle first (a click there opens the turn
// menu; should one not answer, the next is tried).
std::vector<int> EmptyCellsNearMiddle(CSlgWorld& world)
{
    const std::map<int, const CMapUnit*> byCell = UnitsByCell(world);
    std::vector<std::pair<int, int>> found;
    for (int cell = 0; world.map && cell < world.map->CellCount(); ++cell) {
        // The limits keep a 64 pixel margin around a middle of (320, 240), edges included: x = 576
        // passes, 577 does not.
        int x = 0, y = 0;
        if (byCell.count(cell) || !CellScreenPoint(world, cell, &x, &y) || x < 64 || x > 576 || y < 64 || y > 416)
            continue;
        // The squared distance comes first in the pair, so the sort puts the nearest cell in front
        // and settles ties by the lower cell index. A cell shown at (352, 256) gets 32*32 + 16*16
        // = 1280.
        found.emplace_back((x - 320) * (x - 320) + (y - 240) * (y - 240), cell);
    }
    std::sort(found.begin(), found.end());
    std::vector<int> cells;
    for (const auto& [d, cell] : found)
        cells.push_back(cell);
    return cells;
}

} // namespace

// Counts links between two cells by breadth-first search, ignoring terrain cost and the units in
// the way. The first time a cell is reached is by a shortest path, so its step count is never
// rewritten. The same cell gives 0; a missing map, a missing cell or an unconnected goal gives -1,
// which callers must not take for a short distance.
int CellSteps(CSlgWorld& world, int from, int to)
{
    if (!world.map || !world.map->GetCell(from) || !world.map->GetCell(to))
        return -1;
    std::vector<int> steps(static_cast<size_t>(world.map->CellCount()), -1);
    std::deque<int> open{from};
    steps[static_cast<size_t>(from)] = 0;
    while (!open.empty()) {
        const int cell = open.front();
        open.pop_front();
        if (cell == to)
            return steps[static_cast<size_t>(cell)];
        for (int link : world.map->GetCell(cell)->Model().terrain.links) {
            if (link >= 0 && link < world.map->CellCount() && steps[static_cast<size_t>(link)] < 0) {
                steps[static_cast<size_t>(link)] = steps[static_cast<size_t>(cell)] + 1;
                open.push_back(link);
            }
        }
    }
    return -1;
}

// Gives the MEDI's place, counted from 1, among the consumable items the unit could use now, or 0
// when it is not among them. Slots failing the test do not count: a usable drink, a non-consumable
// and then a usable MEDI give 2, which Answer turns into the ring name "ITEM2".
int MediRingItem(CSlgWorld& world, CMapUnit& unit)
{
    int n = 0;
    for (int slot = 0; slot < unit.status.itemSlots; ++slot) {
        const std::int32_t id = unit.status.GetItemAtSlot(slot);
        // Only the drinkable items are asked whether they would act (some others roll for it).
        if (id < 0 || !IsConsumableItem(id) || !CanActivateItem(&unit, &world, id))
            continue;
        ++n;
        if (id == kItemMedi)
            return n;
    }
    return 0;
}

// Spreads a movement allowance from one cell and turns what is left into what was spent: with a
// limit of 5 and 2 left on a cell, its cost is 3. Cells not reached keep INT_MAX, as does the
// whole result when the map or the starting cell is missing.
std::vector<int> WalkCosts(const CSlgWorld& world, int from, int jump, int limit, const std::function<bool(int)>& held)
{
    const std::vector<oracle::Cell> cells = CellsOf(world);
    std::vector<int> cost(cells.size(), INT_MAX);
    if (!world.map || !world.map->GetCell(from))
        return cost;
    oracle::MoveWalk walk{cells, jump, held};
    walk.Mark(from, limit);
    for (size_t i = 0; i < cells.size(); ++i)
        if (walk.left[i] >= 0)
            cost[i] = static_cast<int>(limit - walk.left[i]);
    return cost;
}

// Lists the cells where the unit could end a move, each with its cost. Cells of units on another
// side are reported to the walk as held, while those of its own side are not; the latter are
// dropped afterwards because nobody can stop there. The unit's own cell stays in, so standing
// still counts as a move of cost 0.
std::map<int, int> MoveCells(CSlgWorld& world, const CMapUnit& unit, int jump)
{
    std::map<int, int> reach;
    if (!world.map || !world.map->GetCell(unit.placement.cell))
        return reach;
    const int move = const_cast<CMapUnit&>(unit).status.GetMove();
    const std::map<int, const CMapUnit*> byCell = UnitsByCell(world);
    const std::vector<int> cost = WalkCosts(world, unit.placement.cell, jump, move, [&](int cell) {
        auto held = byCell.find(cell);
        return held != byCell.end() && held->second->side != unit.side;
    });
    for (int cell = 0; cell < world.map->CellCount(); ++cell) {
        auto held = byCell.find(cell);
        const bool free = held == byCell.end() || held->second == &unit;
        if (cost[static_cast<size_t>(cell)] != INT_MAX && free)
            reach[cell] = cost[static_cast<size_t>(cell)];
    }
    return reach;
}

// Picks, among the cells with a route cost, the one fewest links from the goal; on a tie the
// lowest index wins. A negative goal makes each distance 0, so the first acceptable cell is taken.
// Occupied cells are passed over unless the occupant is the mover, and a mover of -1 therefore
// excludes them all. The result is -1 when nothing fits.
int NearestMarkedCell(CSlgWorld& world, int goal, int mover)
{
    int cell = -1, best = INT_MAX;
    for (int i = 0; world.map && i < world.map->CellCount(); ++i) {
        const CGridCell* c = world.GetCell(i);
        if (!c || !c->takesMarks || c->marks.routeCost < 0 || (c->unitId >= 0 && c->unitId != mover))
            continue;
        const int d = goal >= 0 ? CellSteps(world, i, goal) : 0;
        if (d >= 0 && d < best) {
            best = d;
            cell = i;
        }
    }
    return cell;
}

// Decides for the first lead in playerIds that is active and still ready; the others get their
// turn when Answer plans again. The choices come in order: drink, strike, approach. It changes no
// driver state, since the flags for used items and spirits are set in Answer once the click is
// queued.
LeadOrder CChapterOneDriver::Plan(CSlgWorld& world) const
{
    LeadOrder order;
    if (m_play == Play::kEndPhases)
        return order;
    std::vector<const CMapUnit*> foes;
    for (const auto& [id, unit] : world.units)
        if (unit && IsFoe(*unit))
            foes.push_back(unit.get());
    for (std::int32_t id : world.playerIds) {
        CMapUnit* lead = world.FindUnit(id);
        if (!lead || !lead->IsActive() || !world.IsReadyUnit(id))
            continue;
        order.unit = id;
        // A wounded lead drinks the MEDI (once) before it strikes again.
        if (!m_usedMedi && MediRingItem(world, *lead) > 0) {
            order.medi = true;
            return order;
        }
        const auto [lo, hi] = StrikeRange(world, *lead);
        const std::map<int, int> reach = MoveCells(world, *lead);
        // The weakest foe it can strike from a cell in reach, from the cheapest such cell.
        int bestHp = INT_MAX, bestCost = INT_MAX;
        for (const CMapUnit* foe : foes) {
            const int hp = const_cast<CMapUnit*>(foe)->status.GetHp();
            for (const auto& [cell, cost] : reach) {
                const int d = CellSteps(world, cell, foe->placement.cell);
                if (d < lo || d > hi)
                    continue;
                // Low HP outranks a short walk: a foe with 12 HP at cost 4 beats one with 30 HP at
                // cost 1. Cost decides only between equal HP, such as several cells around the
                // same foe.
                if (hp < bestHp || (hp == bestHp && cost < bestCost)) {
                    bestHp = hp;
                    bestCost = cost;
                    order.target = foe->id;
                    // -1 stands for staying put, which lets Answer skip the move command.
                    order.moveTo = cell == lead->placement.cell ? -1 : cell;
                }
            }
        }
        if (order.target >= 0) {
            order.concent = !m_usedConcent;
            return order;
        }
        // Nobody in reach: close in on the nearest foe (the cell that comes nearest it).
        int bestSteps = INT_MAX;
        for (const auto& [cell, cost] : reach)
            for (const CMapUnit* foe : foes) {
                const int d = CellSteps(world, cell, foe->placement.cell);
                // The strict comparison keeps the lowest cell index on a tie, because reach is
                // ordered by cell. Unconnected cells give -1 and must be ruled out first, or they
                // would look nearest.
                if (d >= 0 && d < bestSteps) {
                    bestSteps = d;
                    order.moveTo = cell == lead->placement.cell ? -1 : cell;
                }
            }
        return order;
    }
    return LeadOrder{};
}

CChapterOneOpening::CChapterOneOpening(int readFrom) : m_readFrom(readFrom)
{
    m_script.ClickInScene("the title: new game", kSceneTitle, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
    m_script.ClickInScene("the hero selection: OK", kSceneHeroSelect, 400, 416);
}

// Runs the scripted menu clicks to their end, then clicks through the adventure scene, and returns
// true once the battle map is the top scene. The frame counter advances only while the adventure
// scene is on top: with m_readFrom at 100, clicks may start from its 101st frame, on frame numbers
// divisible by 8.
bool CChapterOneOpening::Step(CHeadlessPlayer& player, CGameMain& root, int frame)
{
    if (!m_script.Done()) {
        m_script(player, root, frame);
        return false;
    }
    if (TopSceneId(root) == kSceneAdventure && ++m_adventureFrames > m_readFrom && frame % 8 == 0)
        player.Click(frame + 1, 320, 400);
    return TopSceneId(root) == kSceneMapBattle;
}

// Meant to be called frame by frame; it does nothing until a battle map is the top scene.
void CChapterOneDriver::Step(CHeadlessPlayer& player, CGameMain& root, int frame)
{
    auto* scene = TopSceneAs<CSlgScene>(root);
    if (!scene)
        return;
    // Observed before the waiting checks below, so a phase that passes while the driver is busy or
    // settling is still traced.
    Observe(scene->World());
    const int top = TopMapStateId(*scene);
    if (top != m_lastTop) {
        // An open turn menu shows that the last click on an empty cell worked, so the next search
        // starts again from the nearest cell.
        if (top == map_state::kTurnMenu)
            m_emptyTries = 0;
        m_lastTop = top;
        m_topSince = frame;
    }
    if (frame < m_busyUntil || frame - m_topSince < kMapSettleFrames || !root.IsFadeIdle())
        return;
    // An answer at frame 200 queues its input for 201 and holds the driver until 201 +
    // kMapClickFrames. When nothing was queued, the next frame asks again.
    if (Answer(player, root, top, frame + 1))
        m_busyUntil = frame + 1 + kMapClickFrames;
}

// Returns true when it has queued input for frame next, false when there is nothing to do yet.
// Help windows and questions come first, as they can lie over whichever state is on top; the
// level-up picture and the announcement notes must precede the read-on step, which may click those
// pages away.
bool CChapterOneDriver::Answer(CHeadlessPlayer& player, CGameMain& root, int top, int next)
{
    auto* scene = TopSceneAs<CSlgScene>(root);
    CSlgWorld& world = scene->World();
    if (AnswerHelpOrQuestion(player, next, root, world))
        return true;
    const bool free = root.GetInput() && !root.GetInput()->IsLocked();
    // The first level-up page is pictured before it is clicked away.
    if (top == map_state::kBattleResult && free && !m_levelUpPictured) {
        auto* result = dynamic_cast<CBattleResultState*>(TopMapState(*scene));
        if (result && result->OnLevelUpPage()) {
            if (!m_levelUpPicture.empty())
                player.SaveFrame(next, FramePath(m_levelUpPicture));
            // Set even when no picture is wanted. Returning here holds the driver for the usual
            // wait, so the saved frame still shows the page.
            m_levelUpPictured = true;
            return true;
        }
    }
    // A change of conditions is noted with the rows it shows, once per announcement.
    if (top == map_state::kAnnounce && free && m_topSince != m_announceSeenAt) {
        // The frame at which the state came on top identifies the announcement, so later calls
        // during the same stay do not note it again.
        m_announceSeenAt = m_topSince;
        auto* announce = dynamic_cast<CAnnounceState*>(TopMapState(*scene));
        CCtrlPanel* change = announce ? announce->ChangePanel() : nullptr;
        auto* rows = change ? dynamic_cast<IPanel*>(change->FindChild("VICTORY")) : nullptr;
        if (rows && change->GetSelected() == change->FindChildKey("VICTORY")) {
            std::string shown;
            for (int key = 0; key < 3; ++key) {
                CGuiObject* row = rows->FindChildByKey(key);
                // The keys of the visible rows are joined: rows 0 and 2 shown give "02". Nothing
                // is returned here, so the same call goes on to answer the announcement.
                if (row && row->IsVisible())
                    shown += std::to_string(key);
            }
            m_conditionChanges.push_back(shown);
        }
    }
    // A wait for a click with no speech on the screen would take a player's click unseen.
    if (top == map_state::kWaitInput && !ShownSpeechWindow(world))
        m_unanswered.insert(top);
    // An empty optional means the state is not of this kind and the switch goes on; a held false
    // means it is, but no click was queued.
    if (const std::optional<bool> readOn = AnswerReadOnState(player, next, *scene, top, free))
        return *readOn;
    switch (top) {
    case map_state::kSortie:
        if (!free || !ClickPanelButton(player, next, TopMapState(*scene), "SYUTSUGEKI_B"))
            return false;
        m_passedSortie = true;
        return true;
    case map_state::kBattleLoop: {
        // The continue panel after a defeat.
        CContinuePanel* panel = WaitingContinuePanel(*scene, free);
        if (!panel)
            return false;
        if (!ClickPanelButton(player, next, panel->Panel(), continueChoice))
            return false;
        ++m_continueAnswers;
        return true;
    }
    case map_state::kPlayerPhase: {
        if (!MapWaitsForPlayer(root))
            return false;
        // Planned afresh at each return to the player phase, so the order reflects the previous
        // lead's move and strike. The stages below read m_order and m_mediItem without planning
        // again.
        m_order = Plan(world);
        m_mediItem = m_order.medi ? MediRingItem(world, *world.FindUnit(m_order.unit)) : 0;
        if (m_order.unit < 0) {
            m_stage = Stage::kEnd;
            const std::vector<int> empty = EmptyCellsNearMiddle(world);
            if (empty.empty())
                return false;
            // Each failed try moves one cell further out and wraps round: with three empty cells
            // the picks are 0, 1, 2, 0.
            return ClickCell(player, next, world, empty[static_cast<size_t>(m_emptyTries++) % empty.size()]);
        }
        // The first command the order needs; the later states move m_stage on, so the menu picks
        // the next command when it comes back.
        m_stage = m_order.medi      ? Stage::kItem
                  : m_order.concent ? Stage::kSpirit
                  : m_order.moveTo >= 0 ? Stage::kMove
                  : m_order.target >= 0 ? Stage::kAttack
                                        : Stage::kEnd;
        return ClickCell(player, next, world, world.FindUnit(m_order.unit)->placement.cell);
    }
    case map_state::kCharaMenu: {
        // Indexed by the numeric value of m_stage, so the entries must stay in step with the order
        // of the Stage enumeration.
        static const char* const kCommand[] = {"END", "SP", "ITEM", "MOVE", "ATK", "END"};
        if (ClickRingItem(player, next, *scene, kCommand[static_cast<int>(m_stage)]))
            return true;
        // The command is not offered (the spirit spent, nobody in reach): the lead waits.
        m_stage = Stage::kEnd;
        return ClickRingItem(player, next, *scene, "END");
    }
    case map_command::kSpiritRing: {
        const int slot = ConcentSlot(world.FindUnit(m_order.unit));
        m_stage = m_order.moveTo >= 0 ? Stage::kMove : m_order.target >= 0 ? Stage::kAttack : Stage::kEnd;
        // The slot counts from 0 and the ring names from 1: slot 2 is "SPIRIT3".
        if (slot >= 0 && ClickRingItem(player, next, *scene, "SPIRIT" + std::to_string(slot + 1))) {
            m_usedConcent = true;
            return true;
        }
        return false;
    }
    case map_command::kSpiritTarget:
        // The spirit is cast on the lead itself, so the click goes to its own cell.
        return world.FindUnit(m_order.unit) && ClickCell(player, next, world, world.FindUnit(m_order.unit)->placement.cell);
    case map_command::kItemRing:
        // A lead that drinks does nothing more; if the menu returns, it picks END.
        m_stage = Stage::kEnd;
        if (m_mediItem > 0 && ClickRingItem(player, next, *scene, "ITEM" + std::to_string(m_mediItem))) {
            m_usedMedi = true;
            return true;
        }
        return false;
    case map_command::kMoveSelect: {
        m_stage = m_order.target >= 0 ? Stage::kAttack : Stage::kEnd;
        // The game's own marks have the last word: the planned cell is taken when it is marked and
        // free, at distance 0, otherwise the nearest such cell to it.
        const int cell = NearestMarkedCell(world, m_order.moveTo, -1);
        return cell >= 0 && ClickCell(player, next, world, cell);
    }
    case map_command::kWeaponRing:
        return ClickFirstWeapon(player, next, *scene);
    case map_state::kTargetSelect: {
        CMapUnit* target = world.FindUnit(m_order.target);
        m_stage = Stage::kEnd;
        return target && ClickCell(player, next, world, target->placement.cell);
    }
    case map_command::kAttackCheck:
        // The battle animation off (the exchange shows in the compact display) unless it is kept,
        // then the start.
        if (!free)
            return false;
        // At most one click is queued per call; the start button is tried only when the animation
        // is kept or the ON_BUTTON click returned false.
        return (!keepAnimation && ClickPanelButton(player, next, TopMapState(*scene), "ON_BUTTON")) ||
               ClickPanelButton(player, next, TopMapState(*scene), "BATTLESTART");
    default:
        // Notes states that accept input but have no answer here, so that a test can see where the
        // play got stuck.
        if (free && root.GetInput()->IsCursorVisible())
            m_unanswered.insert(top);
        return false;
    }
}

// Adds a trace entry when the turn or the side differs from the last one. Later calls in the same
// phase return early, so the cells and HP are those of the first frame observed in it, before the
// phase's later moves and strikes.
void CChapterOneDriver::Observe(CSlgWorld& world)
{
    const int turn = world.GetVariable(world_var::kTurn);
    const int side = world.GetVariable(world_var::kPhaseSide);
    if (!m_trace.empty() && m_trace.back().turn == turn && m_trace.back().side == side)
        return;
    TracePhase phase;
    phase.turn = turn;
    phase.side = side;
    for (const auto& [id, unit] : world.units)
        if (unit && unit->IsActive())
            phase.units.push_back({id, unit->placement.cell, unit->status.GetHp()});
    m_trace.push_back(std::move(phase));
}

} // namespace VDR::test
