// A player for chapter 2's mill map in headless plays. It takes the map wherever it stands (the
// sortie after the mill's adventure, or any turn's player phase, e.g. right after CONTINUE has
// resumed a saved map), reads the world to choose its orders (who moves where, whom it strikes,
// where the miller's mortar is thrown) and carries them out with real input only: pointer moves
// and clicks on cells, on ring items found by name and on panel buttons. It reports what happened
// so that the plays can check it: turns, exchanges, the mortar's hits, who fell.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace VDR {

class CGameMain;
class CHeadlessPlayer;
class CSlgWorld;

namespace test {

// What the driver saw of the map until it finished.
struct MillMapReport {
    int firstTurn = 0;          // the turn the driver first found the map in
    int lastTurn = 0;           // the turn at the map's end (or at the stop)
    int arrivalTurn = -1;       // the turn the driver first saw the raiders' leader on the map; -1: never
    int exchanges = 0;          // ordinary exchanges the player's side started
    int animatedExchanges = 0;  // battle animation scenes played (either side's exchanges)
    int mapWeaponShots = 0;     // mortar shots fired through the map weapon command
    int mapWeaponHits = 0;      // foes whose HP the mortar's shots lowered (each foe once a shot)
    int animatedMapWeaponShots = 0;  // mortar shots fired with the battle animation switch on
    int animatedAttacks = 0;    // the player's exchanges started with the battle animation switch on
    int playerDown = 0;         // player units that fell
    int enemiesDown = 0;        // enemy units that fell
    int continueAnswers = 0;    // times the continue panel was answered
    int concentTurns = 0;       // player units seen with CONCENT on them, each once a turn
    int spiritRingCancels = 0;  // spirit rings the driver left with a right click
    bool bossFell = false;      // the leader came and fell
    bool won = false;           // the leader fell and the map's scene gave way to the runner's next step
    bool lost = false;          // the continue panel came (a lead fell)
    bool stopped = false;       // stopped at the start of the asked turn's player phase
    std::set<int> unanswered;   // map states that waited for the player with no answer
};

class CMillMapDriver {
public:
    // The seed the shared generator is given when the driver takes the map (the exchanges' rolls
    // and the computer's choices then repeat whatever came before).
    static constexpr std::uint32_t kSeed = 20261215;

    enum class Goal {
        kWin,  // the leader falls and the map is won
        kLose, // a lead walks into the raiders alone and falls; the continue panel is answered
    };

    struct Options {
        Goal goal = Goal::kWin;
        // Won by turn 6 with nobody down (the map's expert condition): the leads make for the
        // hill at once rather than meeting the nearest raider first. (A retried map offers no
        // expert condition; the play is the same.)
        bool expert = false;
        // The miller fires the mortar through its command at least once, into the foes.
        bool useMapWeapon = false;
        // The battle animation switch stays on for at least one exchange, which then plays in the
        // battle animation scene; the others are shown in the compact display.
        bool animatedExchanges = false;
        // The first mortar shot keeps the switch on: it plays in the battle animation scene
        // (the weapon's own battle animation), the later ones in the compact display.
        bool animatedMapWeapon = false;
        // > 0: Step answers true once this turn's player phase waits for the first order (the
        // turn menu can then be opened, e.g. to SAVE); nothing of that phase is ordered.
        int stopAtTurn = 0;
        // kLose: the continue panel's button clicked after the defeat ("MAP" or "TITLE"); empty:
        // Step answers true as soon as the panel waits, and nothing is clicked.
        std::string afterDefeat;
        // The shared generator's seed, given once when the driver first finds the map; 0 keeps
        // the generator as it is.
        std::uint32_t seed = kSeed;
        // A steadier hand: the units the screen shows are ordered first, a turn menu opened by a
        // click that missed its unit is closed instead of ending the phase, and a long walk or
        // exchange is waited out (only repeated answers count as the game refusing a choice).
        // Off, the plays keep the fixed-seed courses they were tuned on.
        bool steady = false;
    };

    CMillMapDriver();
    explicit CMillMapDriver(Options options);
    ~CMillMapDriver();
    CMillMapDriver(const CMillMapDriver&) = delete;
    CMillMapDriver& operator=(const CMillMapDriver&) = delete;

    // Call after every frame once the map scene is on top (earlier calls do nothing). Gives the
    // input the map waits for; answers true once the driver is done: the map won and its scene
    // gone (the runner goes on), the defeat answered (or its panel waiting, see afterDefeat), or
    // the asked turn reached. Frames while the battle animation is on top are watched, not
    // answered. A lead with less than 45 % of its HP drinks its MEDI (once); the miller
    // throws the mortar (with useMapWeapon) whenever a throw from where he stands catches a foe.
    // MILL_TRACE=1 in the environment prints every answer with the units' cells and HP.
    bool Step(CHeadlessPlayer& player, CGameMain& root, int frame);

    const MillMapReport& Report() const;
    const Options& GetOptions() const;

    // Called once per shot when the mortar's area is marked under the pointer, just before the
    // click that throws it (the frame just presented shows the area), with the aimed cell.
    std::function<void(CHeadlessPlayer&, CSlgWorld&, int aimCell)> onMapWeaponArea;

    // A line a frame or an event for failure messages: the map state on top, the turn, units.
    std::string Describe() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Cells of the mill (16 x 12) by column and row.
constexpr int kMillMapWidth = 16;
constexpr int kMillMapHeight = 12;
constexpr int MillMapCell(int x, int y) { return y * kMillMapWidth + x; }

} // namespace test
} // namespace VDR
