#include "tests/game/app/mill_map_driver.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <queue>
#include <sstream>
#include <utility>

#include "engine/core/mt_random.h"
#include "game/app/game_scene_factory.h"
#include "game/data/spirit_effects.h"
#include "game/data/weapon.h"
#include "game/gui/yes_no_dialog.h"
#include "game/map/command/battle_loop.h"
#include "game/map/view/effect_layer.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"

namespace VDR::test {

// Helpers of this driver alone (a named namespace: the test program is built in unity batches).
namespace mill_drive {

// The mill's hill top, where the leader comes.
constexpr int kHillTop = MillMapCell(12, 4);

// A lead falls below this share of its HP: it drinks an item before it acts again.
constexpr int kWoundedPercent = 45;

int Height(CSlgWorld& world, int cell)
{
    const CMapCell* c = world.map ? world.map->GetCell(cell) : nullptr;
    return c ? static_cast<int>(c->Model().terrain.height) : 0;
}

std::vector<CMapUnit*> ActiveOfSide(CSlgWorld& world, int side)
{
    std::vector<CMapUnit*> found;
    for (const auto& [id, unit] : world.units)
        if (unit && unit->IsActive() && unit->side == side)
            found.push_back(unit.get());
    return found;
}

CMapUnit* UnitOfChara(CSlgWorld& world, const char* key)
{
    const int id = world.FindUnitIdByChara(GlobalTables().charaIds.Find(key));
    CMapUnit* unit = id >= 0 ? world.FindUnit(id) : nullptr;
    return unit && unit->IsActive() ? unit : nullptr;
}

bool IsChara(const CMapUnit& unit, const char* key) { return unit.status.id == GlobalTables().charaIds.Find(key); }

// The weapons a unit's weapon ring lists, in its order (item n is "WEAPON<n>", from 1).
std::vector<const CWeapon*> RingWeapons(CSlgWorld& world, const CMapUnit& unit)
{
    std::vector<const CWeapon*> listed;
    for (std::int32_t wid : unit.status.weaponIds) {
        const CWeapon* w = world.FindWeapon(wid);
        if (!w || w->definition.kind == weapon_kind::CURE || w->definition.kind == weapon_kind::REFILL)
            continue;
        listed.push_back(w);
    }
    return listed;
}

// Steps of a weapon's reach from `from` to `to`: a walk over the links that never enters a cell
// rising above the start by more than the weapon's height (lower cells are passed over); the
// target's cell within that height either way. -1 when out of reach.
int StrikeSteps(CSlgWorld& world, int from, int to, int heightReach, int maxSteps)
{
    const int origin = Height(world, from);
    if (!world.map || std::abs(Height(world, to) - origin) > heightReach)
        return -1;
    std::vector<int> steps(static_cast<size_t>(world.map->CellCount()), -1);
    std::vector<int> open{from};
    steps[static_cast<size_t>(from)] = 0;
    for (size_t i = 0; i < open.size(); ++i) {
        const int cell = open[i];
        if (cell == to)
            return steps[static_cast<size_t>(cell)];
        if (steps[static_cast<size_t>(cell)] >= maxSteps)
            continue;
        for (int link : world.map->GetCell(cell)->Model().terrain.links) {
            if (link < 0 || link >= world.map->CellCount() || steps[static_cast<size_t>(link)] >= 0 ||
                Height(world, link) - origin > heightReach)
                continue;
            steps[static_cast<size_t>(link)] = steps[static_cast<size_t>(cell)] + 1;
            open.push_back(link);
        }
    }
    return -1;
}

// The ring item of the first ordinary weapon that strikes from `from` at `to`; 0 when none does.
// core: whether the distance lies in that weapon's core range (full strength).
int StrikingItem(CSlgWorld& world, const CMapUnit& unit, int from, int to, bool* core = nullptr)
{
    const std::vector<const CWeapon*> listed = RingWeapons(world, unit);
    for (size_t i = 0; i < listed.size(); ++i) {
        const CWeapon* w = listed[i];
        if (w->definition.f)
            continue;
        const int d = StrikeSteps(world, from, to, w->GetHeightReach(true), w->GetMaxRange());
        if (d < std::max(1, static_cast<int>(w->definition.allRangeMin)))
            continue;
        if (w->definition.enCost > const_cast<CMapUnit&>(unit).status.GetEn())
            continue;
        if (core)
            *core = d >= w->definition.coreRangeMin && d <= w->definition.coreRangeMax;
        return static_cast<int>(i) + 1;
    }
    return 0;
}

// The cells the unit can end a move on with their cost, each step rising or falling no more
// than its jump.
std::map<int, int> Reach(CSlgWorld& world, CMapUnit& unit) { return MoveCells(world, unit, unit.status.GetJump()); }

// Walking distance (move points, heights by the jump) from a cell to every cell, ignoring units:
// how far a lead really is from a goal across the stream and the bank.
std::vector<int> WalkCost(CSlgWorld& world, int from, int jump) { return WalkCosts(world, from, jump); }

// Where a player clicks the cell (the unit on it, else the cell as drawn), inside the screen;
// false when the screen does not show it there.
bool CellPoint(CSlgWorld& world, int cell, int* x, int* y) { return OnScreenCellPoint(world, cell, x, y); }

// The empty cells well inside the screen, nearest its middle first (a click there opens the turn menu).
std::vector<int> EmptyMiddleCells(CSlgWorld& world)
{
    std::vector<std::pair<int, int>> found;
    for (int cell = 0; world.map && cell < world.map->CellCount(); ++cell) {
        const CMapCell* c = world.map->GetCell(cell);
        int x = 0, y = 0;
        if (!c || c->Model().unitId >= 0 || !CellPoint(world, cell, &x, &y) || x < 64 || x > 576 || y < 64 || y > 416)
            continue;
        found.emplace_back((x - 320) * (x - 320) + (y - 240) * (y - 240), cell);
    }
    std::sort(found.begin(), found.end());
    std::vector<int> cells;
    for (const auto& [d, cell] : found)
        cells.push_back(cell);
    return cells;
}

} // namespace mill_drive

using namespace mill_drive;

struct CMillMapDriver::Impl {
    // What one unit of the player's side does next.
    struct Order {
        int unit = -1;
        int moveTo = -1;     // -1: stays
        int target = -1;     // the foe struck (after the move)
        int aimCell = -1;    // the mortar's aim, thrown standing
        int weaponItem = 0;  // the weapon ring's item of the strike or the shot
        bool item = false;   // an item drunk instead of moving
        bool concent = false;
    };
    enum class Stage { kIdle, kSpirit, kItem, kMove, kAttack, kShoot, kEnd };

    CMillMapDriver* owner = nullptr;
    Options options;
    MillMapReport report;
    Order order;
    Stage stage = Stage::kIdle;
    bool seeded = false;
    bool sawMap = false;
    bool done = false;
    bool bossSeen = false;
    int bossId = -1;
    int busyUntil = -1;
    int lastTop = -1;
    int topSince = 0;
    int emptyTries = 0;
    int lastScene = -1;
    int sceneSince = 0;
    std::set<int> concentUsed;   // units that spent CONCENT this turn
    std::set<std::pair<int, int>> concentSeen;  // (turn, unit) with CONCENT on it
    int concentTurn = -1;
    std::set<int> itemUsed;      // units that have drunk an item
    std::map<int, int> alive;    // active unit id -> side, as last seen
    std::map<int, int> shotHp;   // foes in the blast as the shot was thrown, their HP
    bool shotPending = false;
    std::string last;

    bool Finish()
    {
        done = true;
        return true;
    }

    // Units that left the map since the last frame are counted as fallen.
    void Watch(CSlgWorld& world)
    {
        std::map<int, int> now;
        for (const auto& [id, unit] : world.units)
            if (unit && unit->IsActive())
                now[id] = unit->side;
        for (const auto& [id, side] : alive)
            if (!now.count(id)) {
                if (side == unit_side::kPlayer)
                    ++report.playerDown;
                else if (side == unit_side::kEnemy)
                    ++report.enemiesDown;
            }
        alive = std::move(now);
        const int turn = world.GetVariable(world_var::kTurn);
        for (CMapUnit* unit : ActiveOfSide(world, unit_side::kPlayer))
            if (unit->status.effectFlags[CMapUnitStatus::kFlagConcent] != 0 && concentSeen.insert({turn, unit->id}).second)
                ++report.concentTurns;
        if (report.firstTurn == 0)
            report.firstTurn = turn;
        report.lastTurn = turn;
        if (CMapUnit* boss = UnitOfChara(world, "RAIDER_LORD_VARGA")) {
            if (!bossSeen) {
                bossSeen = true;
                bossId = boss->id;
                if (report.arrivalTurn < 0)
                    report.arrivalTurn = turn;
            }
        } else if (bossSeen) {
            report.bossFell = true;
        }
    }

    void CountShot(CSlgWorld& world)
    {
        for (const auto& [id, hp] : shotHp) {
            CMapUnit* unit = world.FindUnit(id);
            const int now = unit && unit->IsActive() ? unit->status.GetHp() : 0;
            if (now < hp)
                ++report.mapWeaponHits;
        }
        shotHp.clear();
        shotPending = false;
    }

    // The mortar's best throw from where the unit stands: the foe's cell whose blast (one step
    // round it) catches the most foes; -1 when no foe is in its reach.
    int BestAim(CSlgWorld& world, CMapUnit& unit, int* item) const
    {
        const std::vector<const CWeapon*> listed = RingWeapons(world, unit);
        const CWeapon* mortar = nullptr;
        for (size_t i = 0; i < listed.size(); ++i)
            if (listed[i]->definition.f) {
                mortar = listed[i];
                *item = static_cast<int>(i) + 1;
                break;
            }
        if (!mortar || mortar->definition.enCost > unit.status.GetEn())
            return -1;
        const int lo = std::max(1, static_cast<int>(mortar->definition.allRangeMin)), hi = mortar->GetMaxRange();
        const int reach = mortar->GetHeightReach(true), height = Height(world, unit.placement.cell);
        const std::vector<CMapUnit*> foes = ActiveOfSide(world, unit_side::kEnemy);
        int best = 0, aim = -1;
        for (const CMapUnit* target : foes) {
            const int d = CellSteps(world, unit.placement.cell, target->placement.cell);
            if (d < lo || d > hi || std::abs(Height(world, target->placement.cell) - height) > reach)
                continue;
            // Each foe caught counts, the leader thrice.
            int caught = 0;
            for (const CMapUnit* foe : foes)
                if (CellSteps(world, target->placement.cell, foe->placement.cell) <= mortar->definition.fieldSize &&
                    std::abs(Height(world, foe->placement.cell) - height) <= reach)
                    caught += foe->id == bossId ? 3 : 1;
            if (caught > best) {
                best = caught;
                aim = target->placement.cell;
            }
        }
        return aim;
    }

    // The foe a unit strikes best from a cell in its reach: the leader first, then the weakest;
    // false when none is in reach.
    bool BestStrike(CSlgWorld& world, CMapUnit& unit, Order* out) const
    {
        const std::map<int, int> reach = Reach(world, unit);
        CMapUnit* leader = bossId >= 0 ? world.FindUnit(bossId) : nullptr;
        std::vector<int> toLeader;
        if (leader && leader->IsActive())
            toLeader = WalkCost(world, leader->placement.cell, unit.status.GetJump());
        int bestScore = INT_MAX;
        for (CMapUnit* foe : ActiveOfSide(world, unit_side::kEnemy)) {
            const int hp = foe->status.GetHp();
            const bool boss = foe->id == bossId;
            for (const auto& [cell, cost] : reach) {
                bool core = false;
                const int item = StrikingItem(world, unit, cell, foe->placement.cell, &core);
                // A blow out of the weapon's core range barely scratches: not worth the action.
                if (item == 0 || !core)
                    continue;
                // The leader is the goal; among the others the weakest falls first. Foes around
                // the cell count against it (each can strike back in their phase).
                int around = 0;
                for (CMapUnit* other : ActiveOfSide(world, unit_side::kEnemy))
                    around += other != foe && CellSteps(world, cell, other->placement.cell) <= 1;
                // Out of the weapon's core range the blow is weak; on the way to the leader
                // (once he has come) a blow at another foe should not hold the lead back.
                int score = (boss ? 0 : 100000) + hp + 600 * around + cost + (core ? 0 : 3000);
                if (!boss && !toLeader.empty() && toLeader[static_cast<size_t>(cell)] != INT_MAX)
                    score += 400 * toLeader[static_cast<size_t>(cell)];
                if (score < bestScore) {
                    bestScore = score;
                    out->target = foe->id;
                    out->weaponItem = item;
                    out->moveTo = cell == unit.placement.cell ? -1 : cell;
                }
            }
        }
        return out->target >= 0;
    }

    // Where a unit with nobody to strike walks: towards the leader (or his hill before he
    // comes), the miller keeping a step behind.
    int Approach(CSlgWorld& world, CMapUnit& unit) const
    {
        const std::map<int, int> reach = Reach(world, unit);
        int goal = kHillTop;
        if (CMapUnit* boss = bossId >= 0 ? world.FindUnit(bossId) : nullptr; boss && boss->IsActive())
            goal = boss->placement.cell;
        else if (!options.expert) {
            // Before the leader, the nearest foe is met first.
            int best = INT_MAX;
            for (CMapUnit* foe : ActiveOfSide(world, unit_side::kEnemy)) {
                const int d = CellSteps(world, unit.placement.cell, foe->placement.cell);
                if (d >= 0 && d < best) {
                    best = d;
                    goal = foe->placement.cell;
                }
            }
        }
        const std::vector<int> cost = WalkCost(world, goal, unit.status.GetJump());
        const bool miller = IsChara(unit, "PLAYER_HESK");
        int bestCell = -1, bestScore = INT_MAX;
        for (const auto& [cell, spent] : reach) {
            int score = cost[static_cast<size_t>(cell)];
            if (score == INT_MAX)
                continue;
            if (miller) {
                // The miller stands two to four steps from the nearest foe, for his mortar.
                int nearest = INT_MAX;
                for (CMapUnit* foe : ActiveOfSide(world, unit_side::kEnemy))
                    nearest = std::min(nearest, CellSteps(world, cell, foe->placement.cell));
                if (nearest < 2)
                    score += 1000;
            }
            score = score * 4 + spent;
            if (score < bestScore) {
                bestScore = score;
                bestCell = cell;
            }
        }
        return bestCell == unit.placement.cell ? -1 : bestCell;
    }

    bool Wounded(CMapUnit& unit) const
    {
        return unit.status.GetHp() * 100 < unit.status.battle[0] * kWoundedPercent;
    }

    Order Plan(CSlgWorld& world) const
    {
        Order next;
        std::vector<CMapUnit*> ready;
        for (std::int32_t id : world.playerIds) {
            CMapUnit* unit = world.FindUnit(id);
            if (unit && unit->IsActive() && world.IsReadyUnit(id))
                ready.push_back(unit);
        }
        // The miller throws first, before the leads stand among the foes; in a steady play first
        // of all come the units the screen shows (the view may stand on the hill after the
        // leader's arrival, and a click meant for a unit out of view opens the turn menu).
        std::stable_sort(ready.begin(), ready.end(), [](const CMapUnit* a, const CMapUnit* b) {
            return IsChara(*a, "PLAYER_HESK") > IsChara(*b, "PLAYER_HESK");
        });
        if (options.steady)
            std::stable_sort(ready.begin(), ready.end(), [&world](const CMapUnit* a, const CMapUnit* b) {
                int x = 0, y = 0;
                return CellPoint(world, a->placement.cell, &x, &y) > CellPoint(world, b->placement.cell, &x, &y);
            });
        for (CMapUnit* unit : ready) {
            next = Order{};
            next.unit = unit->id;
            if (options.goal == Goal::kLose) {
                // Only the first lead walks into the raiders, and never strikes.
                if (!IsChara(*unit, "PLAYER_DOVAN") && !IsChara(*unit, "PLAYER_MIRETH"))
                    continue;
                const std::vector<CMapUnit*> side = ActiveOfSide(world, unit_side::kPlayer);
                if (std::any_of(side.begin(), side.end(), [&](const CMapUnit* u) {
                        return u->id < unit->id && (IsChara(*u, "PLAYER_DOVAN") || IsChara(*u, "PLAYER_MIRETH"));
                    }))
                    continue;
                int goal = -1, best = INT_MAX;
                for (CMapUnit* foe : ActiveOfSide(world, unit_side::kEnemy)) {
                    const int d = CellSteps(world, unit->placement.cell, foe->placement.cell);
                    if (d >= 0 && d < best) {
                        best = d;
                        goal = foe->placement.cell;
                    }
                }
                if (goal < 0)
                    continue;
                const std::vector<int> cost = WalkCost(world, goal, unit->status.GetJump());
                int bestCell = -1, bestCost = INT_MAX;
                for (const auto& [cell, spent] : Reach(world, *unit))
                    if (cost[static_cast<size_t>(cell)] < bestCost) {
                        bestCost = cost[static_cast<size_t>(cell)];
                        bestCell = cell;
                    }
                if (bestCell < 0 || bestCell == unit->placement.cell)
                    continue;
                next.moveTo = bestCell;
                return next;
            }
            if (Wounded(*unit) && !itemUsed.count(unit->id) && MediRingItem(world, *unit) > 0) {
                next.item = true;
                return next;
            }
            if (IsChara(*unit, "PLAYER_HESK") && options.useMapWeapon) {
                int item = 0;
                const int aim = BestAim(world, *unit, &item);
                if (aim >= 0) {
                    next.aimCell = aim;
                    next.weaponItem = item;
                    return next;
                }
            }
            if (BestStrike(world, *unit, &next)) {
                next.concent = next.target == bossId && !concentUsed.count(unit->id);
                return next;
            }
            next.moveTo = Approach(world, *unit);
            if (next.moveTo >= 0)
                return next;
        }
        return Order{};
    }

    int dragUntil = -1;
    // The last answer was a drag of the view.
    bool dragged = false;
    // The driver opened the turn menu itself (to end the phase); menus it did not open that it
    // closed this turn.
    bool turnMenuAsked = false;
    int menusClosed = 0, menusClosedTurn = -1;
    int lastAnswered = -1;
    int sameAnswers = 0;

    // Clicks the cell; one off the screen is dragged into view first (the click comes from the
    // next answer).
    bool ClickMillCell(CHeadlessPlayer& player, int frame, CSlgWorld& world, int cell)
    {
        int x = 0, y = 0;
        if (CellPoint(world, cell, &x, &y)) {
            player.Click(frame, x, y);
            return true;
        }
        const int until = DragViewTowards(player, frame, world, cell);
        if (until == 0)
            return false;
        dragUntil = until;
        dragged = true;
        if (std::getenv("MILL_TRACE"))
            std::fprintf(stderr, "drag towards cell %d until frame %d\n", cell, until);
        return true;
    }

    bool Step(CHeadlessPlayer& player, CGameMain& root, int frame);
    bool Answer(CHeadlessPlayer& player, CGameMain& root, CSlgScene& scene, int top, int next);
};

CMillMapDriver::CMillMapDriver() : CMillMapDriver(Options{}) {}

CMillMapDriver::CMillMapDriver(Options options) : m_impl(std::make_unique<Impl>())
{
    m_impl->options = std::move(options);
    m_impl->owner = this;
}

CMillMapDriver::~CMillMapDriver() = default;

const MillMapReport& CMillMapDriver::Report() const { return m_impl->report; }

const CMillMapDriver::Options& CMillMapDriver::GetOptions() const { return m_impl->options; }

std::string CMillMapDriver::Describe() const { return m_impl->last; }

bool CMillMapDriver::Step(CHeadlessPlayer& player, CGameMain& root, int frame)
{
    if (m_impl->done)
        return true;
    auto* scene = TopSceneAs<CSlgScene>(root);
    const int sceneId = TopSceneId(root);
    if (sceneId != m_impl->lastScene) {
        if (sceneId == kSceneBattleDemo)
            ++m_impl->report.animatedExchanges;
        m_impl->lastScene = sceneId;
        m_impl->sceneSince = frame;
    }
    if (!scene) {
        // The battle animation plays over the map; anything else after the map is its end.
        if (m_impl->sawMap && sceneId != kSceneBattleDemo && sceneId >= 0) {
            m_impl->report.won = m_impl->report.bossFell && !m_impl->report.lost;
            return m_impl->Finish();
        }
        return false;
    }
    m_impl->sawMap = true;
    if (!m_impl->seeded) {
        m_impl->seeded = true;
        if (m_impl->options.seed != 0)
            orvascoEngine::CMtRandom::Shared().Seed(m_impl->options.seed);
    }
    m_impl->Watch(scene->World());
    if (m_impl->done)
        return true;
    return m_impl->Step(player, root, frame);
}

bool CMillMapDriver::Impl::Step(CHeadlessPlayer& player, CGameMain& root, int frame)
{
    auto* scene = TopSceneAs<CSlgScene>(root);
    CSlgWorld& world = scene->World();
    const int top = TopMapStateId(*scene);
    if (top != lastTop) {
        if (top == map_state::kTurnMenu)
            emptyTries = 0;
        lastTop = top;
        topSince = frame;
    }
    {
        std::ostringstream line;
        line << "frame " << frame << " turn " << world.GetVariable(world_var::kTurn) << " side "
             << world.GetVariable(world_var::kPhaseSide) << " top " << top << " since " << topSince << " view "
             << (world.map ? world.map->X() : 0) << "," << (world.map ? world.map->Y() : 0) << ":";
        for (const auto& [id, unit] : world.units)
            if (unit && unit->IsActive())
                line << " " << id << "@" << unit->placement.cell << "/" << unit->status.GetHp();
        last = line.str();
    }
    if (shotPending && top == map_state::kPlayerPhase)
        CountShot(world);
    if (std::getenv("MILL_TRACE") && frame % 500 == 0)
        std::fprintf(stderr, "%s | waits %d locked %d cursor %d fade %d help %d\n", last.c_str(), MapWaitsForPlayer(root) ? 1 : 0,
                     root.GetInput() && root.GetInput()->IsLocked() ? 1 : 0,
                     root.GetInput() && root.GetInput()->IsCursorVisible() ? 1 : 0, root.IsFadeIdle() ? 1 : 0,
                     HelpShown(root) ? 1 : 0);
    if (frame < busyUntil || frame < dragUntil || frame - topSince < kMapSettleFrames || !root.IsFadeIdle())
        return false;
    if (options.stopAtTurn > 0 && top == map_state::kPlayerPhase &&
        world.GetVariable(world_var::kTurn) == options.stopAtTurn && world.GetVariable(world_var::kPhaseSide) == 0 &&
        MapWaitsForPlayer(root)) {
        report.stopped = true;
        return Finish();
    }
    // A state answered again and again without leaving (a choice the game refuses): cancelled,
    // and the unit waits. A steady play counts only answers: a state the map plays through by
    // itself (a long walk, an exchange) stays on top for many frames and is no refusal; else
    // every frame counts, and a long walk is cut short with the strike after it.
    if (!options.steady)
        ++sameAnswers;
    if (top == lastAnswered && sameAnswers > 6 && top != map_state::kPlayerPhase && top != map_state::kWaitInput) {
        sameAnswers = 0;
        stage = Stage::kEnd;
        order.target = -1;
        order.aimCell = -1;
        player.Click(frame + 1, 320, 240, true);
        busyUntil = frame + 1 + kMapClickFrames;
        return false;
    }
    if (!options.steady && top != lastAnswered) {
        lastAnswered = top;
        sameAnswers = 0;
    }
    if (Answer(player, root, *scene, top, frame + 1)) {
        if (options.steady) {
            sameAnswers = top == lastAnswered ? sameAnswers + 1 : 0;
            lastAnswered = top;
        }
        busyUntil = frame + 1 + kMapClickFrames;
        if (std::getenv("MILL_TRACE"))
            std::fprintf(stderr, "%s | order u%d m%d t%d a%d w%d stage %d\n", last.c_str(), order.unit, order.moveTo,
                         order.target, order.aimCell, order.weaponItem, static_cast<int>(stage));
    }
    return done;
}

bool CMillMapDriver::Impl::Answer(CHeadlessPlayer& player, CGameMain& root, CSlgScene& scene, int top, int next)
{
    CSlgWorld& world = scene.World();
    if (AnswerHelpOrQuestion(player, next, root, world))
        return true;
    // A drag that the view's edge stopped leaves the pointer off the token it started on, and
    // its release on an empty cell opens the turn menu, which a player closes again.
    if (std::exchange(dragged, false) && top == map_state::kTurnMenu) {
        player.Click(next, 320, 240, true);
        return true;
    }
    const bool free = root.GetInput() && !root.GetInput()->IsLocked();
    const int turn = world.GetVariable(world_var::kTurn);
    if (turn != concentTurn) {
        concentTurn = turn;
        concentUsed.clear();
    }
    // A wait for a click with no speech on the screen would take a player's click unseen.
    if (top == map_state::kWaitInput && !ShownSpeechWindow(world))
        report.unanswered.insert(top);
    // In a steady play a turn menu the driver did not open (its click on a unit met an empty
    // cell) is closed while someone still has orders: opened by mistake, it ends no phase.
    if (options.steady && top == map_state::kTurnMenu && !turnMenuAsked && free) {
        if (menusClosedTurn != turn) {
            menusClosedTurn = turn;
            menusClosed = 0;
        }
        if (menusClosed < 3 && Plan(world).unit >= 0) {
            ++menusClosed;
            player.Click(next, 320, 240, true);
            return true;
        }
    }
    if (const std::optional<bool> readOn = AnswerReadOnState(player, next, scene, top, free))
        return *readOn;
    switch (top) {
    case map_state::kSortie:
        return free && ClickPanelButton(player, next, TopMapState(scene), "SYUTSUGEKI_B");
    case map_state::kBattleLoop: {
        CContinuePanel* panel = WaitingContinuePanel(scene, free);
        if (!panel)
            return false;
        report.lost = true;
        if (options.afterDefeat.empty()) {
            Finish();
            return false;
        }
        if (!ClickPanelButton(player, next, panel->Panel(), options.afterDefeat))
            return false;
        ++report.continueAnswers;
        Finish();
        return true;
    }
    case map_state::kPlayerPhase: {
        if (!MapWaitsForPlayer(root))
            return false;
        order = Plan(world);
        turnMenuAsked = order.unit < 0;
        if (order.unit < 0) {
            // Nobody left with something to do: the phase ends from the turn menu.
            stage = Stage::kIdle;
            const std::vector<int> empty = EmptyMiddleCells(world);
            if (empty.empty())
                return false;
            return ClickMillCell(player, next, world, empty[static_cast<size_t>(emptyTries++) % empty.size()]);
        }
        stage = order.item          ? Stage::kItem
                : order.aimCell >= 0 ? Stage::kShoot
                : order.concent      ? Stage::kSpirit
                : order.moveTo >= 0  ? Stage::kMove
                                     : Stage::kAttack;
        return ClickMillCell(player, next, world, world.FindUnit(order.unit)->placement.cell);
    }
    case map_state::kCharaMenu: {
        CMapUnit* acting = world.FindUnit(world.GetVariable(world_var::kActingUnit));
        // After the move the strike is chosen from where the unit stands now.
        if (acting && acting->placement.actionState != unit_state::kBefore && stage != Stage::kEnd) {
            stage = Stage::kEnd;
            if (options.goal == Goal::kWin) {
                Order strike;
                for (CMapUnit* foe : ActiveOfSide(world, unit_side::kEnemy)) {
                    const int item = StrikingItem(world, *acting, acting->placement.cell, foe->placement.cell);
                    if (item == 0)
                        continue;
                    const bool better = strike.target < 0 || foe->id == bossId ||
                                        (world.FindUnit(strike.target)->id != bossId &&
                                         foe->status.GetHp() < world.FindUnit(strike.target)->status.GetHp());
                    if (better) {
                        strike.target = foe->id;
                        strike.weaponItem = item;
                    }
                }
                if (strike.target >= 0) {
                    order.target = strike.target;
                    order.weaponItem = strike.weaponItem;
                    stage = Stage::kAttack;
                }
            }
        }
        static const char* const kCommand[] = {"END", "SP", "ITEM", "MOVE", "ATK", "ATK", "END"};
        if (ClickRingItem(player, next, scene, kCommand[static_cast<int>(stage)]))
            return true;
        // The command is not offered: the unit waits (or, before it has moved, is put back).
        stage = Stage::kEnd;
        if (ClickRingItem(player, next, scene, "END"))
            return true;
        if (acting && acting->placement.actionState == unit_state::kBefore && ClickRingItem(player, next, scene, "MOVE")) {
            // A unit that cannot end by itself before moving walks nowhere: its own cell.
            order.moveTo = acting->placement.cell;
            stage = Stage::kMove;
            return true;
        }
        return false;
    }
    case map_command::kSpiritRing: {
        // The ring opens, and after a choice turns away while the state stays: a click then
        // would land past it, and the right click below would take the choice back.
        if (CCircleMenu* ring = FindShownRing(scene); ring && ring->GetState() != kCircleOpen)
            return false;
        const int slot = ConcentSlot(world.FindUnit(order.unit));
        stage = order.moveTo >= 0 ? Stage::kMove : Stage::kAttack;
        concentUsed.insert(order.unit);
        if (slot >= 0 && ClickRingItem(player, next, scene, "SPIRIT" + std::to_string(slot + 1)))
            return true;
        ++report.spiritRingCancels;
        player.Click(next, 320, 240, true);
        return true;
    }
    case map_command::kSpiritTarget:
        return world.FindUnit(order.unit) && ClickMillCell(player, next, world, world.FindUnit(order.unit)->placement.cell);
    case map_command::kItemRing: {
        stage = Stage::kEnd;
        itemUsed.insert(order.unit);
        CMapUnit* drinker = world.FindUnit(order.unit);
        const int medi = drinker ? MediRingItem(world, *drinker) : 0;
        if (medi > 0 && ClickRingItem(player, next, scene, "ITEM" + std::to_string(medi)))
            return true;
        player.Click(next, 320, 240, true);
        return true;
    }
    case map_command::kMoveSelect: {
        stage = options.goal == Goal::kWin && order.target >= 0 ? Stage::kAttack : Stage::kEnd;
        // The planned cell when the game marks it; else the marked cell nearest it.
        const int cell = NearestMarkedCell(world, order.moveTo, order.unit);
        return cell >= 0 && ClickMillCell(player, next, world, cell);
    }
    case map_command::kWeaponRing:
        if (order.weaponItem > 0 && ClickRingItem(player, next, scene, "WEAPON" + std::to_string(order.weaponItem)))
            return true;
        // In the enemy's phase (the counter's weapon) or without a plan: the first offered.
        return ClickFirstWeapon(player, next, scene);
    case map_state::kTargetSelect: {
        CMapUnit* target = world.FindUnit(order.target);
        stage = Stage::kEnd;
        if (target && target->IsActive() && ClickMillCell(player, next, world, target->placement.cell))
            return true;
        player.Click(next, 320, 240, true);
        return true;
    }
    case map_command::kMapWeaponArea: {
        if (order.aimCell < 0) {
            player.Click(next, 320, 240, true);
            return true;
        }
        // The pointer goes to the aim first, so the blast is marked (and seen) before the click.
        int x = 0, y = 0;
        if (!CellPoint(world, order.aimCell, &x, &y))
            return false;
        if (world.GetVariable(world_var::kCursorCell) != order.aimCell || world.markedCells.empty()) {
            player.MoveTo(next, x, y);
            return true;
        }
        if (owner->onMapWeaponArea)
            owner->onMapWeaponArea(player, world, order.aimCell);
        shotHp.clear();
        for (int cell : world.markedCells)
            if (CGridCell* c = world.GetCell(cell); c && c->unitId >= 0)
                if (CMapUnit* unit = world.FindUnit(c->unitId); unit && unit->IsActive() && unit->side == unit_side::kEnemy)
                    shotHp[unit->id] = unit->status.GetHp();
        player.Click(next, x, y);
        return true;
    }
    case map_command::kMapWeaponStart:
    case map_command::kAttackCheck: {
        if (!free)
            return false;
        const bool playerPhase = world.GetVariable(world_var::kPhaseSide) == 0;
        const bool keep = top == map_command::kAttackCheck
                              // (the mortar's animated shot is no exchange)
                              ? options.animatedExchanges &&
                                    report.animatedExchanges == report.animatedMapWeaponShots && playerPhase
                              : options.animatedMapWeapon && report.animatedMapWeaponShots == 0;
        if (!keep && ClickPanelButton(player, next, TopMapState(scene), "ON_BUTTON"))
            return true;
        if (keep && ClickPanelButton(player, next, TopMapState(scene), "OFF_BUTTON"))
            return true;
        if (!ClickPanelButton(player, next, TopMapState(scene), "BATTLESTART"))
            return false;
        if (top == map_command::kMapWeaponStart) {
            ++report.mapWeaponShots;
            if (keep)
                ++report.animatedMapWeaponShots;
            shotPending = true;
            order.aimCell = -1;
        } else if (playerPhase) {
            ++report.exchanges;
            if (keep)
                ++report.animatedAttacks;
        }
        stage = Stage::kEnd;
        return true;
    }
    case map_state::kPenalty:
        // The fallen units' penalty is shown until a click.
        if (!free)
            return false;
        player.Click(next, 320, 240);
        return true;
    case map_state::kBattleShow:
    case map_state::kExit:
        // The exchange shows, the map leaves: each goes on by itself.
        return false;
    default:
        if (free && root.GetInput()->IsCursorVisible())
            report.unanswered.insert(top);
        return false;
    }
}

} // namespace VDR::test
