// The attack's record: the four participants with their weapons (or the defender's reaction)
// and hit figures, the critical rate of each blow, the geometry between attacker and defender
// (distance, second count, the counter's route, the heights each side sees) and the supporters
// each side may bring.
// BuildAttackRecord makes it from the world before anything is shown or rolled: the computer's
// choices (its counter weapon, its supporters) are made there too. The attack check shows the
// record and lets the player change a reaction or a supporter, each change refigured here; the
// attack flow then has the exchange resolve the record as it stands (ResolveAttack).
#pragma once

#include <cstdint>

#include "game/map/rules/battle_exchange.h"
#include "game/map/rules/battle_figures.h"

namespace VDR {

class CMapUnit;
class CSlgWorld;
class CWeapon;

// One blow as the rules predict it before anything is rolled: what a unit's weapon does to its
// opponent at a distance and a height difference. The attack record's participants are made of
// these; the forecast shows their hit and the computer chooses its weapon by their core range
// and power; the exchange rolls against the same hit, and its damage takes the full power
// exactly where inCoreRange holds.
struct BlowForecast {
    // The distance within the weapon's core range, its range bonus counted: full power there,
    // half power anywhere else in its range.
    bool inCoreRange = false;
    int power = 0;
    // A sure hit as rate 200, a sure miss as 0 (CalcHitChance); 0 when the hit was not asked for.
    HitChance hit;
};
// How much of a blow to figure: its reach (core range and power) is enough to compare weapons.
enum class BlowFigures : std::uint8_t { kReach, kWithHit };
BlowForecast ForecastBlow(const CMapUnit* unit, const CWeapon& weapon, const CMapUnit* opponent, int distance,
                          int heightDifference, const CSlgWorld& world, bool supportAttack,
                          BlowFigures figures = BlowFigures::kWithHit);

// Whether the unit can use the weapon on the target from where they stand: the distance within
// the weapon's whole range, the height difference (never negative here) within its height reach,
// a target the weapon accepts, and the weapon's own conditions (after a move or not) met. The one
// test of the player's target choice and of the computer's weapon choice; it leaves the value
// stack as it found it.
bool CanUseWeaponOn(CWeapon& weapon, CMapUnit* user, bool moved, int distance, int heightDifference,
                    CMapUnit* target, CSlgWorld& world);

struct AttackRecord {
    enum : int { kAttacker = 0, kDefender = 1, kAttackSupporter = 2, kDefenceSupporter = 3 };
    static constexpr int kParticipants = CBattleExchange::kEntries;

    BattleParticipant participants[kParticipants];
    // Each participant's blow against its opponent, whose hit its entry above carries; a
    // participant without a weapon, a unit or an opponent has an empty one.
    BlowForecast blows[kParticipants];
    // The critical rate of each blow by round kind (FigureCriticalRates), refigured with the hits.
    // The damages are not here: each round works its own out as it comes, since the skills that
    // act in a round (MAGICRELEASE's boost of the weapon's power and cut of its unit's toughness,
    // CHALICE_CONECT's fifth) and the TOUGH flag a hit uses up change the damage of that round
    // and of those after it.
    std::int32_t criticalRates[kParticipants] = {};
    // From the attacker's reach marks on the defender's cell.
    int distance = -1;
    int secondCount = -1;
    // The route cost from the defender to the attacker (-1 out of its reach).
    int counterDistance = -1;
    // Height differences as each side sees them: negative for the side standing lower.
    int attackerHeight = 0;
    int defenderHeight = 0;
    // A STATUS weapon: a sure 100, no counter, no supporters.
    bool statusAttack = false;
    bool cannotCounter = false;
    // The supporters each side could bring, each with its chosen one (none for a STATUS attack).
    SupporterChoice attackSupport;
    SupporterChoice defenceSupport;
};

// The geometry of an attack on a cell of the attacker's reach, as the reach flood marked it:
// the distance, the second count and the height difference, negative for the attacker when it
// stands lower (the defender sees the opposite). False, with everything left as it was, when
// the target cell carries no marks.
struct AttackGeometry {
    int distance = -1;
    int secondCount = -1;
    int attackerHeight = 0;
    int defenderHeight = 0;
};
bool MeasureAttack(AttackGeometry* geometry, int attackerCell, int targetCell, const CSlgWorld& world);

// The geometry of a map weapon's hit on a cell, as the aim's marks hold it: the shape's distance,
// plus for a THROW the blast's steps from its centre, and the height difference to the
// attacker's cell, never negative (a map weapon sees every height from above). A cell without
// marks is at distance 0 on level ground. The second count is not read.
AttackGeometry MeasureMapWeaponHit(const CWeapon& weapon, int targetCell, const CSlgWorld& world);

// Which side's supporters the player picks: the attacker's in the player's phase, the
// defender's in the computer's. The other side's choice is made for it while building; the
// player's side starts with its best candidate, which the player may change.
enum class SupportPicker : int { kPlayerAttacks, kComputerAttacks };

// Builds the record of attacker with its weapon instance against defender. The geometry is
// read from the range marks the attacker's reach flood left; the counter's route is walked from
// the defender as values, no mark is touched. Returns 0, or 1 when a unit, the weapon or the
// defender's marks are missing (the record is then left empty).
int BuildAttackRecord(AttackRecord* record, CMapUnit* attacker, int weaponId, CMapUnit* defender,
                      SupportPicker picker, CSlgWorld& world);

// Refigures participant i's hit against its opponent (the defender for the attacking side, the
// attacker for the defender) after its weapon or the opponent's reaction changed, and with it the
// critical rates. A participant without a weapon, or without a unit or an opponent, gets 0;
// asStatusAttack gives the sure 100.
void FigureAttackHit(AttackRecord* record, int i, CSlgWorld& world, bool asStatusAttack = false);

// Refigures the critical rate of every blow from the participants as they stand: after a
// participant, its weapon or a supporter changed (FigureAttackHit does it with the hit).
void FigureAttackCriticals(AttackRecord* record, CSlgWorld& world);

// Resolves the attack as its record stands: the exchange rolled into the world's battle record.
void ResolveAttack(const AttackRecord& attack, CSlgWorld* world);

// The rate shown for participant i: 0 without a weapon; halved when the opponent evades (never a
// STATUS attack's, which always lands), plus the modifier, within 0..200 (a sure hit reads 200).
int ShownAttackHit(const AttackRecord& record, int i);

// The weapon the player's attack supporter takes on its own: what its strategy would counter
// with at the attack's distance and height.
int AttackSupporterWeapon(CMapUnit& supporter, const AttackRecord& record, CSlgWorld& world);

} // namespace VDR
