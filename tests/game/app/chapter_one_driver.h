// A player for the moor-road map of chapter 1 in headless plays: it reads the world to choose
// (which lead acts, where it moves, whom it strikes, when CONCENT and the MEDI are worth it)
// and carries the choice out with real input only: pointer moves and clicks on cells, on ring
// items found by name and on panel buttons. It also keeps the trace of the battle: every
// unit's cell and HP at the start of each phase.
#pragma once

#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/app/step_script.h"

namespace VDR {

class CGameMain;
class CHeadlessPlayer;
class CMapUnit;
class CSlgWorld;

namespace test {

// One unit at the start of a phase.
struct TraceUnit {
    int id = -1;
    int cell = -1;
    int hp = 0;
    bool operator==(const TraceUnit&) const = default;
};

// The world at the start of a phase (turn, side 0 player / 1 enemy).
struct TracePhase {
    int turn = 0;
    int side = 0;
    std::vector<TraceUnit> units;
    bool operator==(const TracePhase&) const = default;
};

// What one lead does next; unit -1: nobody is left to act, the phase is ended.
struct LeadOrder {
    int unit = -1;
    int moveTo = -1;      // -1: stays
    int target = -1;      // the foe struck after the move; -1: none
    bool concent = false; // CONCENT before the move
    bool medi = false;    // the MEDI instead of moving
};

// Cells a unit can end its move on (empty, or its own), with the move cost of each: a walk over
// the cell links by the entered cells' move costs within the unit's move, each step rising or
// falling no more than jump, never through a foe's cell.
std::map<int, int> MoveCells(CSlgWorld& world, const CMapUnit& unit, int jump = INT_MAX);
// The move cost from a cell to every cell (INT_MAX where it does not come) by the move area's
// walk (oracle::MoveWalk, the movement states' rules) with limit points and jump as the height
// limit, through no cell that held names.
std::vector<int> WalkCosts(const CSlgWorld& world, int from, int jump, int limit = INT_MAX,
                           const std::function<bool(int cell)>& held = {});

// Of the cells the map marks for a move (free, or held by the unit mover), the one nearest goal
// by steps (the first marked one when goal is -1); -1 when none is marked.
int NearestMarkedCell(CSlgWorld& world, int goal, int mover);

// Steps between two cells over the links (-1 when unlinked).
int CellSteps(CSlgWorld& world, int from, int to);

// The number n of the item ring's "ITEM<n>" that holds the unit's MEDI: the ring lists, slot by
// slot, the drinkable items the unit carries that would act now. 0 when the unit carries no MEDI
// or is not hurt (an item such as the OTSU is carried, never drunk).
int MediRingItem(CSlgWorld& world, CMapUnit& unit);

// The way from the title into the map: NEW GAME, the hero selection's OK, the adventure read on
// by clicks. Step answers true once the map scene is on top.
class CChapterOneOpening {
public:
    // readFrom: the adventure frames shown before the clicks begin (the first message is read
    // as it waits, for its picture); 0 reads on at once.
    explicit CChapterOneOpening(int readFrom = 92);

    // After the title and the hero selection: reads the adventure through, true while the map
    // is on top (again after a retry of the map).
    bool Step(CHeadlessPlayer& player, CGameMain& root, int frame);
    // Frames the adventure was on top.
    int AdventureFrames() const { return m_adventureFrames; }
    // The step of the way to the adventure that waits ("done" once the adventure is reached).
    std::string Waiting() const { return m_script.Waiting(); }

private:
    int m_readFrom;
    int m_adventureFrames = 0;
    CStepScript m_script;
};

class CChapterOneDriver {
public:
    enum class Play { kToWin, kEndPhases };

    explicit CChapterOneDriver(Play play) : m_play(play) {}

    // The next order for the player's side, read from the world.
    LeadOrder Plan(CSlgWorld& world) const;
    // Adds the world to the trace when a new phase has begun since the last call.
    void Observe(CSlgWorld& world);
    // Called after every frame while the map scene is on top: reads the map's top state and
    // gives the input it waits for (nothing while the map plays on its own).
    void Step(CHeadlessPlayer& player, CGameMain& root, int frame);

    const std::vector<TracePhase>& Trace() const { return m_trace; }
    bool PassedSortie() const { return m_passedSortie; }
    bool UsedConcent() const { return m_usedConcent; }
    bool UsedMedi() const { return m_usedMedi; }
    // Whether a level-up page came up and was pictured (frames/chapter1_level_up.png).
    // Whether a first level-up page showed (and was pictured, when a picture name was given).
    bool SawLevelUp() const { return m_levelUpPictured; }
    // Names the picture of the first level-up page; none is written without a name. Many plays
    // run this driver: only one may write a given picture, or which play's is left depends on the
    // order the test programs end in.
    void PictureLevelUpAs(std::string name) { m_levelUpPicture = std::move(name); }
    // The rows (0 victory, 1 defeat, 2 expert) of every change of conditions that was announced,
    // one string of row keys per announcement; the expert condition's notice is not one.
    const std::vector<std::string>& ConditionChanges() const { return m_conditionChanges; }
    // Times the continue panel was answered.
    int ContinueAnswers() const { return m_continueAnswers; }
    // The continue panel's button the driver clicks after a defeat ("TITLE" or "MAP").
    std::string continueChoice = "TITLE";
    // True: the attack check's start is clicked with the animation switch as it stands (the
    // exchange plays as the battle animation while the switch is on); false: the switch is
    // turned off first.
    bool keepAnimation = false;
    // Map states that were on top, waiting for the player, with no answer of the driver.
    const std::set<int>& UnansweredStates() const { return m_unanswered; }
    // The map state on top at the last step and the frame it came on top (for failure reports).
    int LastTop() const { return m_lastTop; }
    int LastTopSince() const { return m_topSince; }

private:
    enum class Stage { kIdle, kSpirit, kItem, kMove, kAttack, kEnd };

    bool Answer(CHeadlessPlayer& player, CGameMain& root, int top, int frame);

    Play m_play;
    std::vector<TracePhase> m_trace;
    LeadOrder m_order;
    int m_mediItem = 0;  // the ring item of the MEDI ordered
    Stage m_stage = Stage::kIdle;
    int m_busyUntil = -1;
    int m_lastTop = -1;
    int m_topSince = 0;
    int m_continueAnswers = 0;
    int m_emptyTries = 0;
    bool m_passedSortie = false;
    bool m_usedConcent = false;
    bool m_usedMedi = false;
    bool m_levelUpPictured = false;
    std::string m_levelUpPicture;
    std::set<int> m_unanswered;
    std::vector<std::string> m_conditionChanges;
    int m_announceSeenAt = -1;
};

} // namespace test
} // namespace VDR
