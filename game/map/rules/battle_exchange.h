// The attack exchange: attack, counter, support attack and support defence rolled in one go
// into the world's battle record, before anything is shown. Only one-shot spirit flags and
// MAGICRELEASE's boost (undone before Run returns) touch the units here; the result states
// apply the record afterwards.
#pragma once

#include <cstdint>

#include "engine/core/watch_ptr.h"

namespace VDR {

class CMapUnit;
class CWeapon;
class CSlgWorld;
class CBattleRecord;
class CBattleRecordBase;
struct AttackRecord;

// Defender reactions in place of a weapon-instance id.
namespace reaction {
enum : int { kEvade = -1, kDefend = -2, kNone = -3 };
}

// One participant: its unit (null for an absent supporter, or once the world has deleted it),
// weapon-instance id (or reaction), and the figures the attack confirmation computed for it (a
// sure miss as 0, a sure hit as 200).
struct BattleParticipant {
    orvascoEngine::watch_ptr<CMapUnit> unit;
    std::int32_t weapon = reaction::kNone;
    std::int32_t hitRate = 0;
    std::int32_t hitModifier = 0;
};

// The damage-reduction skills of a target: the first it possesses is the only one asked. The
// result is the amount removed (0 when none acted); damage changes unless reductions are
// ignored, and the skill is recorded in targetResult only then.
int ApplyDamageReduceSkills(int* damage, CMapUnit* target, CBattleRecordBase* targetResult, int enUsedTarget,
                            bool weaponHasM, bool weaponHasT, CSlgWorld* world, bool ignoreReductions);

// The critical rate of each blow an exchange may strike, by round kind (round_kind): the
// attacker's on the defender, the defender's counter on the attacker, the attack supporter's on
// the defender and the attacker's on the defence supporter, each with the striker's weapon (1 or
// more). 0 for a blow without both units or without the striker's weapon. The rate reads only the
// weapon and the two units' skill and side, which no round changes, so it is fixed before the
// first round.
void FigureCriticalRates(const BattleParticipant (&entries)[4], CSlgWorld* world, std::int32_t (&rates)[4]);

// True when an avoid skill of the target cancels a hit.
bool TryAvoidSkills(CMapUnit* target, CBattleRecordBase* targetResult, int enUsedTarget, CSlgWorld* world,
                    CMapUnit* attacker, CBattleRecordBase* attackerAction);

class CBattleExchange {
public:
    static constexpr int kEntries = 4;

    // Takes the participants, the geometry and the critical rates of the attack's record, and
    // resolves one exchange into the world's battle record (logged and nothing done without
    // one).
    void Run(const AttackRecord& attack, CSlgWorld* world);

    // Participant a attacks b; true when the round hit.
    bool DoRound(int a, int b, int enUsedA, int enUsedB, CSlgWorld* world, int damageSoFarB);
    bool DefenderStrikesFirst(CMapUnit* defender, CWeapon* defenderWeapon, CMapUnit* attacker, CSlgWorld* world);
    // Support defence: the defender's supporter takes the attacker's hit.
    bool ExtraRound(int enUsedAttacker, CSlgWorld* world);

    BattleParticipant entries[kEntries];
    std::int32_t attackDistance = 1;
    std::int32_t counterDistance = 1;
    std::int32_t attackHeightDifference = 0;
    std::int32_t counterHeightDifference = 0;
    // The critical rate of each blow by round kind (FigureCriticalRates).
    std::int32_t criticalRates[kEntries] = {};
    // MAGICRELEASE: the side that released and its boosts, reset by every Run.
    std::int32_t releaseSide = -1;
    std::int32_t releasePowerBoost = 0;
    std::int32_t releaseToughBoost = 0;

private:
    void RunRounds(CSlgWorld* world);
    bool RollHit(int a, int b, CWeapon* weapon, CBattleRecordBase* recording, int enUsedB, CSlgWorld* world);
    void CalcRoundDamage(int a, int b, CWeapon* weapon, int recordingSide, int enUsedB, int damageSoFarB,
                         CSlgWorld* world);
    void ConsumeOneShotSpirits(CMapUnit* unit, bool hit, const CWeapon* weapon);
    CWeapon* EntryWeapon(int i, CSlgWorld* world) const;
    // Takes MAGICRELEASE's boosts off its side's unit and weapon; no release side afterwards.
    void UndoRelease();

    CBattleRecord* m_record = nullptr;
};

} // namespace VDR
