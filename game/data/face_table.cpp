/*
 * Answers sprite requests for character faces. A request finds the entry by face number, lets it
 * pick one of a variant's two sprites, then adjusts the rectangle and offset for the caller.
 * PrepareFace makes the same choice but gives no sprite and only asks for the picture to be
 * decoded. AddFace hands out the numbers in sequence, and Clear starts them again at 0.
 */
#include "game/data/face_table.h"

namespace VDR {

bool CFaceEntry::VariantSprite(std::int32_t variantId, int index, CSpriteValue* out)
{
    if (index != 0 && index != 1)
        return false;
    // An existing pair is left as it is; an unknown id is stored as 0, 0, so a mere lookup can
    // grow m_variants.
    auto& pair = m_variants.try_emplace(variantId, 0, 0).first->second;
    *out = m_sprites.GetSprite(index == 0 ? pair.first : pair.second);
    return true;
}

namespace {

bool PrepareSprite(CSpriteDb& sprites, std::int32_t spriteId)
{
    auto it = sprites.Sprites().find(spriteId);
    return it != sprites.Sprites().end() && sprites.PreparePlane(it->second.planeId);
}

} // namespace

bool CFaceEntry::PrepareVariant(std::int32_t variantId, int index)
{
    if (index != 0 && index != 1)
        return false;
    // Uses find, not try_emplace, so preparing adds no pair; sprite 0 is what VariantSprite would
    // pick for a missing id.
    auto it = m_variants.find(variantId);
    std::int32_t sprite = 0;
    if (it != m_variants.end())
        sprite = index == 0 ? it->second.first : it->second.second;
    return PrepareSprite(m_sprites, sprite);
}

bool CFaceEntry::PrepareName() { return PrepareSprite(m_sprites, m_sprites.FindSpriteId("NAME")); }

void CFaceEntry::LoadPictures()
{
    for (const auto& sprite : m_sprites.Sprites())
        if (sprite.second.planeId >= 0)
            m_sprites.GetPlane(sprite.second.planeId);
}

void CFaceEntry::DefineVariant(const std::string& variantName, std::int32_t number, std::int32_t sprite0,
                               std::int32_t sprite1)
{
    m_variantNames.Add(variantName, number);
    m_variants[number] = {sprite0, sprite1};
}

CFaceEntry* CFaceTable::Find(std::int32_t face) const
{
    auto it = m_faces.find(face);
    return it == m_faces.end() ? nullptr : it->second.get();
}

bool CFaceTable::IsInGroup(std::int32_t a, std::int32_t b) const
{
    // Holds even for a face without a group. The relation runs one way: with 7 in the group of 3,
    // (3, 7) is true but (7, 3) needs its own entry.
    if (a == b)
        return true;
    auto it = m_groups.find(a);
    return it != m_groups.end() && it->second.count(b) != 0;
}

namespace {

void Fit(bool fit, CSpriteValue* sprite)
{
    if (fit) {
        // The corner moves first, since right and bottom are measured from it: left 40 with offset
        // 10 gives 50 to 150.
        sprite->rect.left += sprite->offset.x;
        sprite->rect.top += sprite->offset.y;
        sprite->rect.right = sprite->rect.left + CFaceTable::kFitWidth;
        sprite->rect.bottom = sprite->rect.top + CFaceTable::kFitHeight;
    }
    sprite->offset = orvascoEngine::Point{};
}

} // namespace

bool CFaceTable::FaceSprite(std::int32_t face, std::int32_t variantId, int index, bool fit, CSpriteValue* out)
{
    CFaceEntry* entry = Find(face);
    if (!entry || !entry->VariantSprite(variantId, index, out))
        return false;
    Fit(fit, out);
    return true;
}

bool CFaceTable::FaceSpriteByName(std::int32_t face, const std::string& variantName, int index, bool fit,
                                  CSpriteValue* out)
{
    CFaceEntry* entry = Find(face);
    if (!entry || !entry->VariantSprite(entry->FindVariant(variantName), index, out))
        return false;
    Fit(fit, out);
    return true;
}

bool CFaceTable::NameSprite(std::int32_t face, CSpriteValue* out)
{
    CFaceEntry* entry = Find(face);
    if (!entry)
        return false;
    *out = entry->Sprites().GetSpriteByName("NAME");
    return true;
}

int CFaceTable::PrepareFace(std::int32_t face, std::int32_t variantId, int index, bool name)
{
    CFaceEntry* entry = Find(face);
    if (!entry)
        return 0;
    // An index other than 0 or 1 adds nothing here, yet the name sprite can still count, so the
    // result is 0 to 2.
    int asked = entry->PrepareVariant(variantId, index) ? 1 : 0;
    if (name && entry->PrepareName())
        ++asked;
    return asked;
}

CFaceEntry* CFaceTable::AddFace(std::int32_t* number)
{
    *number = m_nextFace++;
    // The entry lives on the heap, so the returned pointer survives later AddFace calls and ends
    // with Clear.
    auto& slot = m_faces[*number];
    slot = std::make_unique<CFaceEntry>();
    return slot.get();
}

void CFaceTable::Clear()
{
    m_faces.clear();
    m_groups.clear();
    m_nextFace = 0;
}

} // namespace VDR
