// One behaviour interface for spirit commands, skills and items: each id has one effect
// object, filed in a registry and always reached through it by id. The effect objects keep
// only constant tables; everything they change lives in the status, unit or weapon passed in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace VDR {

class CUnitStatus;
class CMapUnit;
class CSlgWorld;
class CWeapon;

class CAbilityEffect {
public:
    explicit CAbilityEffect(std::string key) : m_key(std::move(key)) {}
    virtual ~CAbilityEffect() = default;
    CAbilityEffect(const CAbilityEffect&) = delete;
    CAbilityEffect& operator=(const CAbilityEffect&) = delete;

    const std::string& GetKey() const { return m_key; }

    virtual int GetLevelValue(int level) const { return 0; }
    virtual int GetLevelValue2(int level) const { return 0; }
    virtual void ApplyToStatus(CUnitStatus* status, int value) const {}
    virtual void ApplyToUnit(CMapUnit* unit, int value) const {}
    virtual void RemoveFromStatus(CUnitStatus* status, int value) const {}
    virtual void RemoveFromUnit(CMapUnit* unit, int value) const {}
    virtual void ApplyToWeapon(CWeapon* weapon, int value) const {}
    virtual void RemoveFromWeapon(CWeapon* weapon, int value) const {}
    virtual bool RollTrigger(CMapUnit* unit, CMapUnit* opponent, int value, CSlgWorld* world) const
    {
        return false;
    }
    virtual bool CanActivate(CMapUnit* unit, int value, CSlgWorld* world) const { return false; }
    virtual bool CanTarget(CMapUnit* unit, int value, CSlgWorld* world) const { return false; }
    virtual void Use(CMapUnit* unit, int value, CSlgWorld* world) const {}

private:
    std::string m_key;
};

// What an effect does with a map unit and the world is written with the map, which this layer
// never sees; the map provides one handler per registry and the game's root installs it. The
// registry asks the handler only for ids it holds, passing the id's effect object along.
class IUnitEffectHooks {
public:
    virtual ~IUnitEffectHooks() = default;
    virtual void ApplyToUnit(const CAbilityEffect& effect, int id, CMapUnit* unit, int value) const = 0;
    virtual bool RollTrigger(const CAbilityEffect& effect, int id, CMapUnit* unit, CMapUnit* opponent, int value,
                             CSlgWorld* world) const = 0;
    virtual bool CanActivate(const CAbilityEffect& effect, int id, CMapUnit* unit, int value,
                             CSlgWorld* world) const = 0;
    virtual bool CanTarget(const CAbilityEffect& effect, int id, CMapUnit* unit, int value,
                           CSlgWorld* world) const = 0;
    virtual void Use(const CAbilityEffect& effect, int id, CMapUnit* unit, int value, CSlgWorld* world) const = 0;
};

// The icons, texts and buttons of a registry's ids are screen definitions, read and applied
// above this layer (game/gui/ability_look.h). The registry holds the look its owner gave it and
// has it read the file that Load names, beside the effects.
class IAbilityLook {
public:
    virtual ~IAbilityLook() = default;
    // Reads a definition file into the look (a missing or broken file leaves it without them).
    virtual void LoadFile(const std::string& path) = 0;
};

// The skill registry is this class itself; spirits and items override Load.
class CAbilityRegistry {
public:
    // An empty map and no look.
    CAbilityRegistry();
    // The look goes first, then every effect.
    virtual ~CAbilityRegistry();
    CAbilityRegistry(const CAbilityRegistry&) = delete;
    CAbilityRegistry& operator=(const CAbilityRegistry&) = delete;

    // Creates the effect objects of every id. The path names the file of the ids' icon,
    // text and button definitions (read by the look); it never decides which ids exist.
    virtual void Load(const std::string& path);

    // The effect filed under id, or null; never adds the id.
    const CAbilityEffect* Find(int id) const;
    // The key of an id the registry holds, or null (also for a negative id). The look of an id
    // is named key + "_G", "_T", "_B".
    const std::string* KeyOf(int id) const;
    std::size_t Count() const { return m_effects.size(); }

    int GetLevelValue(int id, int level) const;
    int GetLevelValue2(int id, int level) const;
    void ApplyToStatus(CUnitStatus* status, int value, int id) const;
    void ApplyToUnit(CMapUnit* unit, int value, int id) const;
    void RemoveFromStatus(CUnitStatus* status, int value, int id) const;
    void ApplyToWeapon(CWeapon* weapon, int value, int id) const;
    bool RollTrigger(CMapUnit* unit, CMapUnit* opponent, int value, CSlgWorld* world, int id) const;
    bool CanActivate(CMapUnit* unit, int value, CSlgWorld* world, int id) const;
    bool CanTarget(CMapUnit* unit, int value, CSlgWorld* world, int id) const;
    void Use(CMapUnit* unit, int value, CSlgWorld* world, int id) const;

    // The look of the ids, given by the registry's owner before Load; null until then.
    void SetLook(std::unique_ptr<IAbilityLook> look) { m_look = std::move(look); }
    IAbilityLook* Look() const { return m_look.get(); }
    // The unit forwarders (ApplyToUnit, RollTrigger, CanActivate, CanTarget, Use) go through
    // the handler when one is installed, else to the effect object's own slot. Not owned.
    void SetUnitHooks(const IUnitEffectHooks* hooks) { m_unitHooks = hooks; }

protected:
    // Has the look read the icon, text and button definitions of the ids (a missing or broken
    // file leaves it without them; the effects are made all the same); nothing without a look.
    void LoadIcons(const std::string& path);

    // Files an effect under id, replacing any earlier one.
    void File(int id, std::unique_ptr<CAbilityEffect> effect);
    void ClearEffects() { m_effects.clear(); }

private:
    // Declared first so that it is destroyed after the look.
    std::map<int, std::unique_ptr<CAbilityEffect>> m_effects;
    std::unique_ptr<IAbilityLook> m_look;
    const IUnitEffectHooks* m_unitHooks = nullptr;
};

} // namespace VDR
