// Weapon instances on the map: a copy of the weapon's definition and the state that play
// changes (current ammunition, range bonuses), in six kinds.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/archivable.h"
#include "engine/core/text_util.h"
#include "engine/core/watch_ptr.h"
#include "game/data/progress_store.h"
#include "game/data/weapon_info.h"
#include "game/data/weapon_range_bonus.h"

namespace VDR {

// Watchable: records and states that keep an instance past a frame find it gone once the world
// releases it.
class CWeapon : public orvascoEngine::IArchivable, public orvascoEngine::CWatchable {
public:
    CWeapon() = default;
    ~CWeapon() override = default;

    // Definition id, current ammunition and the reserved int; the definition itself is
    // copied again from the weapon table on resume.
    void Serialize(orvascoEngine::ISaveArchive* archive) override;

    int GetMaxRange() const;
    int GetMaxRange2() const;
    int GetHeightReach(bool useWaiver) const;
    // A LINE map weapon reaches every distance up to its core maximum; others need the
    // core minimum too.
    bool IsInRange2(int distance) const;
    // The definition id is the key's id among the weapon names (-1 for a key they lack).
    bool HasName(const std::string& weaponKey, const orvascoEngine::CNameTable& weaponNames) const;
    void RefillAmmo() { currentAmmo = definition.ammunition; }
    bool HasAmmunition() const { return definition.ammunition > 0; }

    std::int32_t definitionId = -1;
    CWeaponInfo definition;
    std::int32_t currentAmmo = 0;
    WeaponRangeBonus rangeBonus;
    std::int32_t reserved = 0;
    // Its place among the unit's weapons of its kind by power, from 0 (not saved: made again).
    std::int32_t rank = 0;
};

// Used together with partner units standing next to the user.
class CCollabWeapon : public CWeapon {
public:
    // The base members, then the partner count and each partner id. A count that the bytes
    // left cannot hold marks the archive failed and loads no partners.
    void Serialize(orvascoEngine::ISaveArchive* archive) override;

    std::set<std::int32_t> partners;  // unit ids
    bool ready = false;               // not saved
};

class CCondWeapon : public CWeapon {};
class CStatusWeapon : public CWeapon {};
class CCureWeapon : public CWeapon {};
class CRefillWeapon : public CWeapon {};

// A new instance of the class for the kind, with defaults; the caller sets the definition id
// and copies the definition in.
std::unique_ptr<CWeapon> CreateWeapon(int kind);

// What a weapon gets when its unit enters the map, before the unit's weapon items:
// BALLETSAVE and MAGICSAVE, then the current ammunition unless keepAmmo.
void ApplyWeaponSkills(CWeapon* weapon, bool hasBalletSave, bool hasMagicSave, bool keepAmmo);
// The training level that counts for a unit of side whose record holds recordLevel: on a
// hand-over play (flag HANDOVER 1 or 2) an enemy adds the flag ENEMY_TRAIN (0 when absent);
// the sum is clamped to 0..10.
int WeaponTrainingLevel(int recordLevel, int side, const CProgressStore& store);
// The training power of a unit's own weapon; STATUS, CURE and REFILL weapons do not train.
void AddWeaponTraining(CWeapon* weapon, int trainingLevel);
// The training power of a collaboration weapon from its partners' levels.
void AddCollabWeaponTraining(CWeapon* weapon, const std::vector<int>& partnerLevels);

} // namespace VDR
