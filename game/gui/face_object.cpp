/*
 * Fetches a face's sprite through the scene's game root, puts it on the widget and then sets the
 * offset from the new sprite's size. A failed variant lookup keeps the picture shown before, while
 * a failed name lookup clears it.
 */
#include "game/gui/face_object.h"

#include "game/defs/face_source.h"
#include "game/gui/symbol_manager.h"

namespace VDR {

namespace {

IFaceSource* FaceSource(CSceneContext& ctx)
{
    IGameRoot* root = ctx.gameRoot.get();
    return root ? root->GetFaceTable() : nullptr;
}

} // namespace

void CFaceObject::PlaceSprite(const CSpriteValue& sprite, int x, int y)
{
    SetSprite(sprite);
    // An x of 0 keeps the current position and ignores y as well: (0, 40) moves nothing.
    if (x != 0) {
        SetX(x);
        SetY(y);
    }
}

void CFaceObject::ShowFaceExpression(int faceId, int expression, CSceneContext& ctx, int x, int y)
{
    CSpriteValue sprite;
    if (IFaceSource* faces = FaceSource(ctx); faces && faces->FaceSprite(faceId, expression, m_battle, m_toward, &sprite))
        PlaceSprite(sprite, x, y);
    // Runs after the sprite change because the offset is taken from the current sprite's width and
    // height.
    AnchorFace();
}

void CFaceObject::ShowFace(int faceId, const std::string& selector, CSceneContext& ctx, int x, int y)
{
    CSpriteValue sprite;
    if (IFaceSource* faces = FaceSource(ctx);
        faces && faces->FaceSpriteByName(faceId, selector, m_battle, m_toward, &sprite))
        PlaceSprite(sprite, x, y);
    AnchorFace();
}

void CFaceObject::ShowFaceById(int faceId, CSceneContext& ctx, int x, int y)
{
    IGameRoot* root = ctx.gameRoot.get();
    if (!root)
        return;
    // A name plate that cannot be found shows no name: the one shown before would name another.
    if (faceId < 0) {
        CSymbolManager* symbols = root->GetOverlaySymbols();
        if (!symbols || !symbols->SetGraphicByName(this, "UNKNOWN_G", x, y))
            PlaceSprite(CSpriteValue(), x, y);
    } else {
        CSpriteValue sprite;
        IFaceSource* faces = FaceSource(ctx);
        if (!faces || !faces->NameSprite(faceId, &sprite))
            sprite = CSpriteValue();
        PlaceSprite(sprite, x, y);
    }
    // Unlike AnchorFace, this shifts by the full width for any nonzero m_battle, whatever m_toward
    // says, and leaves offset.y as it is.
    Sprite().offset.x = m_battle != 0 ? Sprite().Width() : 0;
}

} // namespace VDR
