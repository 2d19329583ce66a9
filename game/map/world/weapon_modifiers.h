// What a unit's weapon instances get when the unit enters a map (or a battle is resumed): the
// ammunition and EN skills, the training bought between maps, the weapon items, and the links
// of collaboration weapons with their partner units; also what leaving and one use of a
// collaboration weapon do to the partners.
#pragma once

#include "game/data/weapon.h"

namespace VDR {

class CAbilityRegistry;
class CCharaDatabase;
class CMapUnit;
class CSlgWorld;

// Where the modifiers read from. A null member skips what needs it: no training without the
// store, no weapon items without the registry; without the database a partner's character
// must equal the listed one (no descendants).
struct WeaponRuleSources {
    CProgressStore* progress = nullptr;
    const CAbilityRegistry* items = nullptr;
    const CCharaDatabase* characters = nullptr;
};

// The unit's instance of a weapon definition, or null (also without a weapon list).
CWeapon* FindUnitWeaponByDef(const CMapUnit* unit, int definitionId, CSlgWorld* world);
// The first unit of the side whose character is chara or descends from it; null when none.
CMapUnit* FindSideUnitByChara(CSlgWorld* world, int chara, int side, const CCharaDatabase* characters);
// The weapon training level that counts for the unit: its battle-data record when it names
// one, else its roster record (created when missing), plus ENEMY_TRAIN for an enemy on a
// hand-over play, clamped to 0..10. The record is read unraised, so ENEMY_TRAIN counts once.
int UnitWeaponTrainingLevel(const CMapUnit* unit, CSlgWorld* world, CProgressStore* progress);

void ApplyWeaponBattleModifiers(CWeapon& weapon, CMapUnit* unit, CSlgWorld* world, bool keepAmmo,
                                const WeaponRuleSources& sources);
// A partner gone from the world is dropped from the partners and ends the modifiers there
// (no training, no items).
void ApplyCollabWeaponBattleModifiers(CCollabWeapon& weapon, CMapUnit* unit, CSlgWorld* world, bool keepAmmo,
                                      const WeaponRuleSources& sources);
// Links a collaboration weapon of a unit just placed with the partner units of its side; each
// side of a link that now has all its partners becomes ready and gets its modifiers.
void EvaluateCollabPartners(CMapUnit* unit, CCollabWeapon& weapon, CSlgWorld* world,
                            const WeaponRuleSources& sources);
// The unit leaves: the partners' instances forget it.
void UnlinkCollabWeapon(CCollabWeapon& weapon, CMapUnit* unit, CSlgWorld* world, const CCharaDatabase* characters);
// One use: the user's round and EN, then each partner's own instance of the weapon its
// character carries; a partner gone from the world ends the walk.
void ConsumeCollabWeapon(CCollabWeapon& weapon, CMapUnit* user, CSlgWorld* world, const CCharaDatabase* characters);

} // namespace VDR
