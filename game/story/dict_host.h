// What the dictionary scenes need of the game root beyond the object tree's services: the key
// table, the overlay's caution picture, the options' music level and clear marks, the sound
// effect list and the weapon table. The game root implements it; the scenes find it through
// the context's root.
#pragma once

#include <string>

#include "game/gui/scene_context.h"

namespace VDR {

class CWeaponTable;

class IDictHost {
public:
    virtual ~IDictHost() = default;
    // The value the key table holds under key (a file name); empty when none.
    virtual std::string KeyValue(const std::string& key) = 0;
    // Shows or takes away the overlay's dictionary caution picture.
    virtual void ShowDictCaution(bool show) = 0;
    // The options' music level (0 to 100) and its store.
    virtual int MusicLevel() = 0;
    virtual void SetMusicLevel(int level) = 0;
    // True when the game was cleared with the hero and with the heroine.
    virtual bool ClearedWithBothLeads() = 0;
    // Empties the sound-effect cache and reads its list again.
    virtual void ReloadSeList() = 0;
    // The weapon table; null when the root has none.
    virtual const CWeaponTable* Weapons() = 0;
};

// The dictionary host behind a context's root; null when the root is not one.
inline IDictHost* DictHostOf(const CSceneContext& ctx)
{
    return dynamic_cast<IDictHost*>(ctx.gameRoot.get());
}

} // namespace VDR
