// Symbol files and the manager that makes screen objects from them.
//
//   <symbol>
//     <spritedef src="sprites.xml"/>
//     <include src="more_symbols.xml" pre="more_"/>
//     <graphic name="LOGO" type="ROTATE"><sprite name="logo"/></graphic>
//     <button name="OK_B" type="SPRITE"><range left="0" top="0" right="64" bottom="24"/>
//       <sprite name="ok_0"/><sprite name="ok_1"/><sprite name="ok_2"/></button>
//     <num name="DIGITS"> twelve <sprite name=.../> (0 to 9, minus, plus) </num>
//     <movieclip name="SPARK" type="DEMO">
//       <layer><keyframe><symbol name="LOGO"/><change value="3"/>
//         <draw x="0" y="0" alpha="100" width="100" height="100" angle="0"/></keyframe>
//         <tween><symbol name="LOGO"/><change value="8"/><draw .../><draw .../><edging value="50"/></tween>
//         <keyframe><se ctrl="PLAY" id="CHIME"/></keyframe><keyframe><end/></keyframe></layer>
//     </movieclip>
//   </symbol>
//
// A symbol's id is the number of symbols filed before its full name (load prefix + name), so
// ids run from 0 across every file of one manager; the first definition of a name
// stays. References are resolved while reading: a sprite or symbol must be defined earlier
// (-1 otherwise); the symbol "*" stands for no symbol (kNoSymbol).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/text_util.h"
#include "game/defs/definition_reader.h"
#include "game/gui/gui_object.h"
#include "game/defs/sprite_db.h"

namespace VDR {

// The id stored for the symbol name "*".
inline constexpr std::int32_t kNoSymbol = 2147483647;

enum SymbolKind {
    SymbolGraphic = 0,
    SymbolButton = 1,
    SymbolNumber = 2,
    SymbolMovieClip = 3,
};

enum ButtonSubType {
    ButtonNone = 0,
    ButtonSprite = 1,
    ButtonSymbol = 2,
};

enum MovieClipKind {
    ClipNormal = 0,
    ClipDemo = 1,
    ClipBorn = 2,
};

// Script types of keyframe tags.
enum ScriptType {
    ScriptNo = 0,
    ScriptSe = 1,
    ScriptSeWait = 2,
    ScriptStop = 4,
    ScriptEnd = 5,
    ScriptBackVelocity = 6,
    ScriptBackVisible = 7,
    ScriptMessage = 8,
    ScriptGauge = 9,
    ScriptBgm = 10,
};

struct CSymbolDef {
    CSymbolDef(int kind, int subType, int slotCount) : kind(kind), subType(subType), slots(slotCount, 0) {}
    virtual ~CSymbolDef() = default;

    int kind;
    int subType;
    // Sprite or symbol ids: 1 for a graphic, 3 for a button (normal, over, pressed), 12 for a
    // number display (digits 0 to 9, minus, plus).
    std::vector<std::int32_t> slots;
};

struct CButtonDef : CSymbolDef {
    CButtonDef() : CSymbolDef(SymbolButton, ButtonSymbol, 3) {}
    // The hit rectangle.
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct CLayerItemDef {
    enum { Keyframe = 0, Tween = 1 };
    explicit CLayerItemDef(int itemKind) : itemKind(itemKind) {}
    virtual ~CLayerItemDef() = default;

    int itemKind;
    // Frames the item lasts; -1 holds the layer on it.
    std::int32_t length = 1;
};

struct CKeyframeDef : CLayerItemDef {
    CKeyframeDef() : CLayerItemDef(Keyframe) {}
    // 0: content is a symbol id; 1: content is a script type (ScriptType) whose operands are
    // in draw.x and draw.y.
    int scriptFlag = 1;
    std::int32_t content = 0;
    CDrawState draw;
};

struct CTweenDef : CLayerItemDef {
    CTweenDef() : CLayerItemDef(Tween) {}
    std::int32_t symbolId = 0;
    CDrawState start;
    CDrawState end;
    // Easing strength in percent.
    std::int32_t edging = 0;
};

struct CLayerDef {
    std::vector<std::unique_ptr<CLayerItemDef>> items;
};

struct CMovieClipDef : CSymbolDef {
    CMovieClipDef() : CSymbolDef(SymbolMovieClip, ClipNormal, 0) {}
    std::vector<std::unique_ptr<CLayerDef>> layers;
    int clipKind = ClipNormal;
};

class CButton;
class CDrawHolder;
class CGraphicObject;
class CKeyframeTweenHolder;
class CMovieClip;
class CNumberObject;
class CSpriteButton;
class CStateButton;

class CSymbolManager {
public:
    // How deep instances may nest (a clip showing a clip showing ...).
    static constexpr int kMaxInstanceDepth = 16;
    // How many objects one outermost CreateInstance may make: a clip whose keyframes each show
    // the clip below grows by its fan-out at every level, and a few kilobytes of symbol file
    // could ask for millions. The sample game's largest instance makes five.
    static constexpr int kMaxInstancesPerCall = 20000;

    CSymbolManager();
    virtual ~CSymbolManager();
    CSymbolManager(const CSymbolManager&) = delete;
    CSymbolManager& operator=(const CSymbolManager&) = delete;

    // A new object for a symbol id, owned by the caller; null for an id without definition, for
    // a symbol that is already being built further up (a clip or button that shows itself),
    // beyond kMaxInstanceDepth, and for an outermost call that would make more than
    // kMaxInstancesPerCall objects (logged; nothing of it is kept).
    virtual CGuiObject* CreateInstance(std::int32_t id);
    virtual CGuiObject* CreateInstanceByName(const std::string& name);
    // The object of a frame-script keyframe (never null): script type and its definition.
    virtual CGuiObject* CreateCommand(int type, const CKeyframeDef& def);
    // n is not used.
    virtual CMovieClip* CreateMovieClip(const CMovieClipDef& def, int n);
    virtual CGuiObject* CreateGraphic(const CSymbolDef& def);
    // A state button (symbol children) or a sprite button, the keep variant when keep is set.
    virtual CButton* CreateButton(const CSymbolDef& def, bool keep);
    // A number display with the twelve digit sprites of the definition.
    virtual CGuiObject* CreateNumber(const CSymbolDef& def);
    // Keyframe holders with a draw state of their own, the BORN variants when born is set.
    virtual CDrawHolder* CreateHolder(bool born);
    virtual CKeyframeTweenHolder* CreateTweenHolder(bool born);

    void LoadFile(const std::string& path) { LoadFileWithPrefix(path, ""); }
    // Reads and parses the file, then marks the manager loaded whether or not it was accepted.
    // A file that is already being read by this manager, or one 16 includes deep, is skipped.
    void LoadFileWithPrefix(const std::string& path, const std::string& prefix);
    // The symbol grammar over text (up to its first 0 byte): true when it read to the end.
    // What it read before a stop stays.
    bool ParseText(const std::string& text, const std::string& prefix);
    // Forgets every symbol, name and sprite; not loaded.
    void Clear();

    // Files a name under an id of the caller's choosing (a derived manager's reserved names).
    // Symbols still take ids from 0 in the order they are defined; Clear keeps these names.
    void RegisterName(const std::string& name, std::int32_t id);
    // The id of a full symbol name, -1 when absent.
    std::int32_t FindSymbolId(const std::string& name) const { return m_names.Find(name); }
    // The definition of an id; null when none.
    const CSymbolDef* FindDef(std::int32_t id) const;
    // Files def under name with the next id when the name is new, and returns it; a name
    // already present keeps its definition and def is handed back through *rejected.
    CSymbolDef* DefineSymbol(const std::string& name, std::unique_ptr<CSymbolDef> def,
                             std::unique_ptr<CSymbolDef>* rejected);

    // Loads the planes of every sprite an instance of the symbol shows, the symbols it shows
    // followed (each once), so that making one later reads no picture. Quiet: an id without
    // definition, or a sprite without record, loads nothing.
    void LoadPictures(std::int32_t id);
    // The picture files LoadPictures(id) would load, each added to *paths unless listed there
    // already; nothing is loaded.
    void PicturesOf(std::int32_t id, std::vector<std::string>* paths);
    // A button of a button symbol; null when id is not a button symbol.
    CButton* CreateButtonById(std::int32_t id, bool keep);
    // The object of one definition, by its kind.
    CGuiObject* Build(const CSymbolDef& def);
    void SetSpriteById(CGraphicObject* graphic, std::int32_t spriteId);
    void SetSpriteByName(CGraphicObject* graphic, const std::string& spriteName);
    // The sprite of a graphic symbol; then x and y when they are not 0. A symbol of another
    // kind, or none, leaves the graphic as it was and answers false.
    bool SetGraphicById(CGraphicObject* graphic, std::int32_t id, int x, int y);
    bool SetGraphicByName(CGraphicObject* graphic, const std::string& name, int x, int y);
    // The twelve digit sprites of a number symbol; then x and y when they are not 0. A symbol
    // of another kind leaves the number as it was.
    void SetNumberGraphicsById(CNumberObject* number, std::int32_t id, int x, int y);
    // Refills a state button from a button symbol; then x and y when they are not 0.
    void SetButtonById(CStateButton* button, std::int32_t id, int x, int y);
    void SetButtonByName(CStateButton* button, const std::string& name, int x, int y);
    // The hit rectangle and the three state children (an empty object for a state whose symbol
    // makes nothing). Nothing happens for a definition that is not a button's.
    void FillStateButton(CStateButton* button, const CSymbolDef& def);
    // The hit rectangle and the three state sprites.
    void FillSpriteButton(CSpriteButton* button, const CSymbolDef& def);
    // Builds the layers of a clip definition into an existing clip.
    void AttachLayers(CMovieClip* clip, const CMovieClipDef& def);

    CSpriteDb& Sprites() { return m_sprites; }
    // The id of a sprite a symbol being read names; a name that no sprite file of this manager
    // holds (its graphic would draw nothing) is logged once per name.
    std::int32_t ResolveSpriteName(const std::string& name);
    const orvascoEngine::CNameTable& Names() const { return m_names; }
    const std::map<std::int32_t, std::unique_ptr<CSymbolDef>>& Definitions() const { return m_definitions; }
    bool IsLoaded() const { return m_loaded; }

private:
    // Each sprite an instance of the symbol shows, the symbols it shows followed (each once).
    void ForEachShownSprite(std::int32_t id, const std::function<void(std::int32_t)>& sprite);
    std::map<std::int32_t, std::unique_ptr<CSymbolDef>> m_definitions;
    orvascoEngine::CNameTable m_names;
    std::vector<std::pair<std::string, std::int32_t>> m_registered;
    std::int32_t m_nextId = 0;
    CSpriteDb m_sprites;
    bool m_loaded = false;
    CIncludeChain m_chain;
    std::size_t m_stopOffset = 0;
    // The file being read (for the log) and the missing sprite names logged already.
    std::string m_readingFile;
    std::set<std::string> m_missingSprites;
    // The ids whose instances are being built, outermost first.
    std::vector<std::int32_t> m_building;
    // Objects made so far by the outermost CreateInstance, and whether it went past the limit.
    int m_madeInCall = 0;
    bool m_callTooLarge = false;
};

} // namespace VDR
