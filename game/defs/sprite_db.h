// The sprite table of sprite definition files: named rectangles of the planes of CPlaneDb.
//
//   <spritedef>
//     <planedef src="planes.xml"/>
//     <include src="more_sprites.xml"/>
//     <sprite name="ok_button"><plane name="back"/>
//       <rect left="0" top="0" right="64" bottom="24"/><offset x="32" y="12"/></sprite>
//   </spritedef>
//
// A sprite's plane key and name are used as written; the load's prefix goes only to the
// planes its "<planedef" elements load. The first sprite of a name stays.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "game/defs/plane_db.h"
#include "game/defs/sprite_value.h"

namespace VDR {

struct SpriteRecord {
    int planeId = -1;
    orvascoEngine::Rect rect;
    orvascoEngine::Point offset;
};

class CSpriteDb : public CPlaneDb {
public:
    void LoadFile(const std::string& name, const std::string& prefix);
    void LoadByName(const std::string& name) { LoadFile(name, ""); }
    int Clear() override;

    int FindSpriteId(const std::string& name) const { return m_spriteNames.Find(name); }
    // The sprite of an id (an empty one, with a null plane, when the id has none).
    CSpriteValue GetSprite(int id);
    CSpriteValue GetSpriteByName(const std::string& name) { return GetSprite(FindSpriteId(name)); }
    // Copies the name's record; leaves *record as it was when there is none.
    void FindByName(const std::string& name, SpriteRecord* record) const;
    // Files a finished sprite under its name unless the name has a record already.
    void DefineSprite(const std::string& name, const SpriteRecord& record);
    const std::map<int, SpriteRecord>& Sprites() const { return m_sprites; }

    // The parse entry of sprite files; see CPlaneDb::ParsePlanes.
    bool ParseSprites(const std::string& text, const std::string& prefix, std::size_t* stopOffset);

private:
    std::map<int, SpriteRecord> m_sprites;
    orvascoEngine::CNameTable m_spriteNames;
    CIncludeChain m_spriteChain;
};

} // namespace VDR
