// The game data that the game root owns, as the scenes and scripts below the application reach
// it: the progress store, the scenario table, the character database, the skill registry and
// the face table. The game root implements it; objects find it through the context's root.
#pragma once

namespace VDR {

class CProgressStore;
class CScenarioTable;
class CCharaDatabase;
class CAbilityRegistry;
class CFaceTable;
class CWeaponTable;

class IGameDataRoot {
public:
    virtual ~IGameDataRoot() = default;
    virtual CProgressStore& Progress() = 0;
    virtual CScenarioTable& Scenarios() = 0;
    virtual CCharaDatabase& Characters() = 0;
    virtual CAbilityRegistry& Skills() = 0;
    virtual CFaceTable& Faces() = 0;
    // The item and spirit registries and the weapon table; null when the root has none.
    virtual CAbilityRegistry* ItemRegistry() { return nullptr; }
    virtual CAbilityRegistry* SpiritRegistry() { return nullptr; }
    virtual CWeaponTable* Weapons() { return nullptr; }
};

// The game data of the context's root (a scene context's gameRoot); null when the root has
// none. Written for any context so that the game data never needs the scene's record.
template <class Context>
IGameDataRoot* GameDataOf(const Context& ctx)
{
    return dynamic_cast<IGameDataRoot*>(ctx.gameRoot.get());
}

} // namespace VDR
