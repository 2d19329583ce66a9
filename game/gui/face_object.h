// The "<face" element: a plain graphic that shows a character's face from the game's face
// table, standing on its position with its bottom edge (and its right edge for a battle face
// that does not face toward the viewer).
//
// The show operations are defined here, inline: they read the face table of the game data,
// which itself builds on the GUI, so only the code that shows faces links the game data.
#pragma once

#include <string>

#include "game/data/face_table.h"
#include "game/gui/graphic_object.h"
#include "game/gui/scene_context.h"
#include "game/gui/symbol_manager.h"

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
    void ShowFaceExpression(int faceId, int expression, CSceneContext& ctx, int x, int y)
    {
        if (CFaceTable* table = FaceTable(ctx))
            table->SetFaceGraphic(*this, faceId, expression, m_battle, x, y, m_toward);
        AnchorFace();
    }
    // The face's variant by name.
    void ShowFace(int faceId, const std::string& selector, CSceneContext& ctx, int x, int y)
    {
        if (CFaceTable* table = FaceTable(ctx))
            table->SetFaceSprite(*this, faceId, selector, m_battle, x, y, m_toward);
        AnchorFace();
    }
    // The face's default picture; a negative id shows the overlays' "UNKNOWN_G" graphic.
    void ShowFaceById(int faceId, CSceneContext& ctx, int x, int y)
    {
        IGameRoot* root = ctx.gameRoot.get();
        if (faceId < 0) {
            if (CSymbolManager* symbols = root ? root->GetOverlaySymbols() : nullptr)
                symbols->SetGraphicByName(this, "UNKNOWN_G", x, y);
        } else if (CFaceTable* table = FaceTable(ctx)) {
            table->PutNameSprite(*this, faceId, x, y);
        }
        Sprite().offset.x = m_battle != 0 ? Sprite().Width() : 0;
    }

private:
    static CFaceTable* FaceTable(CSceneContext& ctx)
    {
        IGameRoot* root = ctx.gameRoot.get();
        return root ? root->GetFaceTable() : nullptr;
    }

    int m_battle = 0;
    bool m_toward = false;
};

} // namespace VDR
