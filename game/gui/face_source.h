// What a face widget needs of the game's face table: the sprite of a face's variant, by
// number or by name, and its default picture. The table itself belongs to the game data, which
// builds on the GUI; the widget sees it only through this interface.
#pragma once

#include <cstdint>
#include <string>

#include "game/defs/sprite_value.h"

namespace VDR {

class IFaceSource {
public:
    virtual ~IFaceSource() = default;
    // The sprite of a variant of the face (index 0 normal, 1 battle), cut to the 100 x 75
    // window when fit is set. False, with nothing written, when there is no such face or index.
    virtual bool FaceSprite(std::int32_t face, std::int32_t variantId, int index, bool fit, CSpriteValue* out) = 0;
    virtual bool FaceSpriteByName(std::int32_t face, const std::string& variantName, int index, bool fit,
                                  CSpriteValue* out) = 0;
    // The face's default picture (its sprite "NAME"); false when there is no such face.
    virtual bool NameSprite(std::int32_t face, CSpriteValue* out) = 0;
};

} // namespace VDR
