// The "<face" element: a plain graphic that shows a character's face from the game's face
// table, standing on its position with its bottom edge (and its right edge for a battle face
// that does not face toward the viewer). The table is reached through the root's face source.
#pragma once

#include <string>

#include "game/gui/graphic_object.h"
#include "game/gui/scene_context.h"

namespace VDR {

class CFaceObject : public CGraphicObject {
public:
    int GetBattle() const { return m_battle; }
    void SetBattle(int battle) { m_battle = battle; }
    bool IsToward() const { return m_toward; }
    void SetToward(bool toward) { m_toward = toward; }

    // Offset: (rectangle width for a battle face not facing toward, else 0; rectangle height).
    void AnchorFace()
    {
        CSpriteValue& s = Sprite();
        s.offset.x = m_battle != 0 && !m_toward ? s.Width() : 0;
        s.offset.y = s.Height();
    }

    // The face's variant by number (the expression); moved to (x, y) when x is not 0.
    void ShowFaceExpression(int faceId, int expression, CSceneContext& ctx, int x, int y);
    // The face's variant by name.
    void ShowFace(int faceId, const std::string& selector, CSceneContext& ctx, int x, int y);
    // The face's default picture; a negative id shows the overlays' "UNKNOWN_G" graphic.
    void ShowFaceById(int faceId, CSceneContext& ctx, int x, int y);

private:
    void PlaceSprite(const CSpriteValue& sprite, int x, int y);

    int m_battle = 0;
    bool m_toward = false;
};

} // namespace VDR
