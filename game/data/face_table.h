// Character faces: the face map lists the faces in order and names each face's file; a face
// file loads the face's sprites and defines its variants, each a pair of sprites (index 0
// normal, 1 battle). The face map can also group faces, so that one stands for others.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/core/text_util.h"
#include "game/gui/face_source.h"
#include "game/defs/sprite_db.h"
#include "game/defs/sprite_value.h"

namespace VDR {

class CFaceEntry {
public:
    // The sprite of a variant's pair; a pair of 0, 0 is made for a variant id not yet
    // present. False (nothing written) for an index other than 0 or 1.
    bool VariantSprite(std::int32_t variantId, int index, CSpriteValue* out);
    std::int32_t FindVariant(const std::string& name) const { return m_variantNames.Find(name); }
    // Loads the pictures of every sprite of the face, so that showing any of them reads no file.
    void LoadPictures();

    // Used by the face-file reader.
    CSpriteDb& Sprites() { return m_sprites; }
    void DefineVariant(const std::string& name, std::int32_t number, std::int32_t sprite0, std::int32_t sprite1);
    const std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>>& Variants() const { return m_variants; }
    // Has the plane of the sprite VariantSprite would give (a variant id without a pair gives
    // sprite 0), or of the "NAME" sprite, decoded ahead for its first show: true when asked.
    bool PrepareVariant(std::int32_t variantId, int index);
    bool PrepareName();

    std::string name;

private:
    CSpriteDb m_sprites;
    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> m_variants;
    orvascoEngine::CNameTable m_variantNames;
};

class CFaceTable : public IFaceSource {
public:
    static constexpr int kFitWidth = 100;
    static constexpr int kFitHeight = 75;

    CFaceTable() = default;
    CFaceTable(const CFaceTable&) = delete;
    CFaceTable& operator=(const CFaceTable&) = delete;

    CFaceEntry* Find(std::int32_t face) const;
    // Face b stands for face a: b equals a, or a's group holds b.
    bool IsInGroup(std::int32_t a, std::int32_t b) const;

    // The sprite that a face widget shows: variant by id or by name, index 0 or 1, cut to a
    // 100 x 75 window at its anchor when fit is set; the offset always becomes (0, 0). False,
    // with nothing written, for a face without entry or an index other than 0 or 1.
    bool FaceSprite(std::int32_t face, std::int32_t variantId, int index, bool fit, CSpriteValue* out) override;
    bool FaceSpriteByName(std::int32_t face, const std::string& variantName, int index, bool fit,
                          CSpriteValue* out) override;
    // The face's default picture, its sprite named "NAME"; false for a face without entry.
    // The face widget (CFaceObject) puts what these give on itself.
    bool NameSprite(std::int32_t face, CSpriteValue* out) override;
    // Has what FaceSprite (and NameSprite, with name) of a face will show decoded ahead by the
    // picture store's worker; the pictures asked for.
    int PrepareFace(std::int32_t face, std::int32_t variantId, int index, bool name);

    // Used by the face-map reader: a new entry under the next face number.
    CFaceEntry* AddFace(std::int32_t* number);
    void AddToGroup(std::int32_t key, std::int32_t member) { m_groups[key].insert(member); }
    const std::map<std::int32_t, std::unique_ptr<CFaceEntry>>& Faces() const { return m_faces; }
    const std::map<std::int32_t, std::set<std::int32_t>>& Groups() const { return m_groups; }
    void Clear();

private:
    std::map<std::int32_t, std::unique_ptr<CFaceEntry>> m_faces;
    std::map<std::int32_t, std::set<std::int32_t>> m_groups;
    std::int32_t m_nextFace = 0;
};

// The face map (its faces get numbers 0, 1, 2 ... and their names go into the global face-name
// table) and one face file. Missing files change nothing; a stopped parse keeps what was read
// and is logged with the file and offset. 0, 1 unreadable, 2 stopped.
int LoadFaceMap(CFaceTable* table, const std::string& path);
int LoadFaceFile(CFaceEntry* entry, const std::string& path);
bool ParseFaceMapText(CFaceTable* table, const std::string& text, size_t* stop = nullptr);
bool ParseFaceText(CFaceEntry* entry, const std::string& text, size_t* stop = nullptr);

} // namespace VDR
