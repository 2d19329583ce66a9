// A unit on the map: side, status, where it stands, what it may still do this phase, its
// weapon instances (by id, owned by the world), its strategy and its map symbols.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/archivable.h"
#include "engine/core/ref_ptr.h"
#include "engine/core/watch_ptr.h"
#include "game/data/unit_status.h"
#include "game/map/world/ai_strategy.h"

namespace VDR {

class CSlgWorld;
class CSymbolManager;
class CAbilityRegistry;
class CWeapon;

// Where the units' weapon instances are looked up by id: the world that holds them.
class IWeaponInstances {
public:
    virtual CWeapon* FindWeapon(int id) const = 0;

protected:
    ~IWeaponInstances() = default;
};

namespace unit_state {
enum : int { kBefore = 0, kMoved1 = 1, kMoved2 = 2, kAfter = 4, kDead = 5, kDeadEvent = 6, kRemoved = 7 };
}
namespace unit_side {
enum : int { kPlayer = 0, kEnemy = 1, kNeutral = 2 };
}
// Commands a unit may be allowed or forbidden.
namespace unit_command {
enum : int { kMove, kAttack, kSpirit, kItem, kCure, kRefill, kPers, kCount };
}

class CUnitPlacement : public orvascoEngine::IArchivable {
public:
    void Serialize(orvascoEngine::ISaveArchive* archive) override;

    std::int32_t cell = -1;
    std::int32_t actionState = 0;
    std::int32_t facing = 0;   // 0 top, 1 left, 2 bottom, 3 right; tables read facing & 3
    std::uint8_t revealed = 0;
    std::uint8_t pinch = 0;
    std::uint8_t commands[unit_command::kCount] = {1, 1, 1, 1, 1, 1, 1};
};

// Watchable: records and states that keep a unit past a frame find it gone once the world
// deletes it.
class CMapUnit : public orvascoEngine::IArchivable, public orvascoEngine::CWatchable {
public:
    CMapUnit() = default;
    ~CMapUnit() override = default;
    CMapUnit(const CMapUnit&) = delete;
    CMapUnit& operator=(const CMapUnit&) = delete;

    // The unit record of the continue file. Loading needs the factory that rebuilds the
    // strategy; it reads the whole record first and changes the unit only when the archive
    // reports no failure.
    void Serialize(orvascoEngine::ISaveArchive* archive) override;
    void Load(orvascoEngine::ISaveArchive* archive, IAiFactory* factory);

    bool IsAlive() const;
    bool IsActive() const;
    // Damage (negative heals), kept within 0..maximum HP; the pinch flag follows.
    void AddHpDamage(std::int64_t amount);
    void UpdatePinch();
    // Full EN, every weapon refilled; with lowerMorale, morale -10 within 50..150.
    void RefreshEn(const IWeaponInstances* weapons, bool lowerMorale);
    int FindWeaponByDef(int weaponId, const IWeaponInstances* weapons) const;
    void AddLinkedUnit(int id) { linkedUnits.push_back(id); }
    void SetAi(std::unique_ptr<IAiStrategy> strategy) { ai = std::move(strategy); }
    // A new symbol manager for the unit's map sprite, loaded from path (replacing the one the
    // unit shared before).
    void LoadMapSymbols(const std::string& path);

    void TickStatusCounters(CSlgWorld* world);
    void PhaseStartUpkeep(CSlgWorld* world, bool entering, bool reset);
    int ChooseCounterWeapon(int distance, int secondCount, int heightDiff, CSlgWorld* world, int referencePower,
                            int exclude);
    void ChangeMoraleByPersonality(int event);
    // True at the first carried item with a slot key >= 0 that the item registry holds and
    // whose activation test passes (KORVEL always, VENDRIC on a coin flip); later items are
    // not asked.
    bool HasTriggeredItem(const CAbilityRegistry& items, CSlgWorld* world);

    std::int32_t id = -1;
    std::int32_t side = -1;
    CMapUnitStatus status;
    std::int32_t battleRecordIndex = -1;
    CUnitPlacement placement;
    std::uint8_t hasWeapons = 0;
    std::vector<std::int32_t> linkedUnits;
    std::unique_ptr<IAiStrategy> ai;
    // Shared by the units of one side with the same map file.
    orvascoEngine::ref_ptr<CSymbolManager> mapSymbols;
};

} // namespace VDR
