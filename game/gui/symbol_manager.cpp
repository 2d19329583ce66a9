/*
 * Turns symbol files into definitions filed by number and builds trees of GUI objects from them on
 * request. Loading gives each new name the next id; CreateInstance then looks the id up, and Build
 * picks the maker for its kind. Buttons and movie clips call CreateInstance again for the symbols
 * they show, so one request can recurse, and a shared list of the ids being built, with an object
 * count, bounds it. Sprites come from the manager's sprite table, and other methods refill
 * existing objects or walk the definitions without building anything.
 */
#include "game/gui/symbol_manager.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "game/gui/button.h"
#include "game/gui/draw_holder.h"
#include "game/gui/graphic_object.h"
#include "game/gui/movie_clip.h"
#include "game/gui/number_object.h"
#include "game/gui/script_commands.h"
#include "game/gui/symbol_keywords.h"

namespace VDR {

namespace {

// A symbol counts its kind each time an instance of it is built.
VDR_KEYWORD_FAMILY(g_graphicKindWords, KeywordGroup::Screens, "graphic kind", GraphicKindKeywords);
VDR_KEYWORD_FAMILY(g_buttonKindWords, KeywordGroup::Screens, "button kind", ButtonKindKeywords);
VDR_KEYWORD_FAMILY(g_numberKindWords, KeywordGroup::Screens, "number kind", NumberKindKeywords);

} // namespace

VDR_KEYWORD_FAMILY(g_clipKindWords, KeywordGroup::Screens, "clip kind", ClipKindKeywords);

CSymbolManager::CSymbolManager() = default;

CSymbolManager::~CSymbolManager() { Clear(); }

void CSymbolManager::LoadFileWithPrefix(const std::string& path, const std::string& prefix)
{
    {
        // Under the same prefix a second read defines no new name.
        CIncludeScope scope(m_chain, "symbol", path, prefix);
        if (scope.Entered()) {
            std::string text;
            std::vector<std::size_t> lineStarts;
            if (ReadDefinitionText(path, &text, &lineStarts) != 0) {
                // It defines nothing.
                orvascoEngine::CErrorLog::Instance().Out("symbol file \"%s\" cannot be read%s", path.c_str(),
                                                         scope.IncludedAt().c_str());
                scope.Unread();
            } else {
                // An included file names itself in the log while it is read.
                std::string outer = std::exchange(m_readingFile, path);
                CParseWatch watch(text);
                if (!ParseText(text, prefix))
                    LogDefinitionStop("symbol", path, lineStarts, watch.Stop(m_stopOffset));
                // The outer name is put back so that later messages about the including file name
                // that file again.
                m_readingFile = std::move(outer);
            }
        }
    }
    // Set even when the file could not be read or its parse stopped early, so it tells that a load
    // was tried, not that it succeeded.
    m_loaded = true;
}

std::int32_t CSymbolManager::ResolveSpriteName(const std::string& name)
{
    const std::int32_t id = m_sprites.FindSpriteId(name);
    // The insert succeeds only the first time, so a missing name is logged once until Clear,
    // however many symbols use it. The negative id is still returned to each caller.
    if (id < 0 && m_missingSprites.insert(name).second)
        orvascoEngine::CErrorLog::Instance().Out("symbol file \"%s\": no sprite \"%s\" (drawn as nothing)",
                                                 m_readingFile.c_str(), name.c_str());
    return id;
}

// Drops all that was read but keeps the registered names, which are added again once the name
// table is empty. Numbering restarts at 0, so an id or a definition pointer kept from before must
// not be used afterwards.
void CSymbolManager::Clear()
{
    m_definitions.clear();
    m_missingSprites.clear();
    m_sprites.Clear();
    m_names.Clear();
    m_chain.ForgetRead();
    m_nextId = 0;
    for (const auto& [name, id] : m_registered)
        m_names.Add(name, id);
    m_loaded = false;
}

// The name goes into two places: the live table for lookups, and m_registered, from which Clear
// restores it. No definition is filed for the id here.
void CSymbolManager::RegisterName(const std::string& name, std::int32_t id)
{
    m_registered.emplace_back(name, id);
    m_names.Add(name, id);
}

const CSymbolDef* CSymbolManager::FindDef(std::int32_t id) const
{
    auto it = m_definitions.find(id);
    return it == m_definitions.end() ? nullptr : it->second.get();
}

// The first definition of a name wins. For a taken name the record is handed back through
// rejected, which must then not be null, and no id is used up: after ids 0 and 1, a duplicate
// returns null and the next new name gets 2.
CSymbolDef* CSymbolManager::DefineSymbol(const std::string& name, std::unique_ptr<CSymbolDef> def,
                                         std::unique_ptr<CSymbolDef>* rejected)
{
    if (m_names.Find(name) >= 0) {
        *rejected = std::move(def);
        return nullptr;
    }
    std::int32_t id = m_nextId++;
    m_names.Add(name, id);
    // The pointer is taken before the move, which leaves def empty. The map keeps ownership.
    CSymbolDef* filed = def.get();
    m_definitions[id] = std::move(def);
    return filed;
}

} // namespace VDR

namespace VDR {

namespace {

// Removes the id from the building list when an instance is done.
class CBuildScope {
public:
    // Pushes and pops strictly in pairs, so the list reads as the path from the outermost symbol
    // to the current one. Copying is deleted because a second destructor would pop an id that is
    // still being built.
    CBuildScope(std::vector<std::int32_t>& building, std::int32_t id) : m_building(building)
    {
        m_building.push_back(id);
    }
    ~CBuildScope() { m_building.pop_back(); }
    CBuildScope(const CBuildScope&) = delete;
    CBuildScope& operator=(const CBuildScope&) = delete;

private:
    std::vector<std::int32_t>& m_building;
};

orvascoEngine::Rect HitRectOf(const CButtonDef& def) { return {def.left, def.top, def.right, def.bottom}; }

// The slot of a definition, -1 past its slots.
std::int32_t Slot(const CSymbolDef& def, int i)
{
    return i >= 0 && i < static_cast<int>(def.slots.size()) ? def.slots[static_cast<size_t>(i)] : -1;
}

} // namespace

// Returns a new object that the caller owns, or null for an unknown id or a refused build. Three
// limits apply: a symbol may not contain itself, nesting may not exceed kMaxInstanceDepth, and one
// outermost call may not make more than kMaxInstancesPerCall objects.
CGuiObject* CSymbolManager::CreateInstance(std::int32_t id)
{
    const CSymbolDef* def = FindDef(id);
    if (!def)
        return nullptr;
    // Only ancestors are in the list, so a symbol may appear twice side by side but not inside
    // itself: with 4 showing 7 and 7 showing 4, the inner 4 is refused.
    for (std::int32_t building : m_building) {
        if (building == id) {
            orvascoEngine::CErrorLog::Instance().Out("symbol %d shows itself: no instance", id);
            return nullptr;
        }
    }
    if (static_cast<int>(m_building.size()) >= kMaxInstanceDepth) {
        orvascoEngine::CErrorLog::Instance().Out("symbol %d nests too deep: no instance", id);
        return nullptr;
    }
    // The count and the flag belong to the whole tree, so nested calls must not reset them.
    const bool outermost = m_building.empty();
    if (outermost) {
        m_madeInCall = 0;
        m_callTooLarge = false;
    }
    // Once the limit is passed, the remaining nested calls give up here, which also keeps the
    // message below to one per tree.
    if (m_callTooLarge)
        return nullptr;
    // Counting happens before building, so the object that reaches the limit is still made and the
    // next one is refused. This id is not in the list yet; its front names the symbol first asked
    // for.
    if (++m_madeInCall > kMaxInstancesPerCall) {
        m_callTooLarge = true;
        orvascoEngine::CErrorLog::Instance().Out("symbol %d: its instance would make more than %d objects: no instance",
                                                 outermost ? id : m_building.front(), kMaxInstancesPerCall);
        return nullptr;
    }
    CGuiObject* made = nullptr;
    {
        CBuildScope scope(m_building, id);
        made = Build(*def);
    }
    // Nested calls hand back what they made, since their parents take it over. Only the outermost
    // call deletes the incomplete tree, so passing the object limit yields null and not a tree
    // with gaps.
    if (outermost && m_callTooLarge) {
        delete made;
        return nullptr;
    }
    return made;
}

CGuiObject* CSymbolManager::Build(const CSymbolDef& def)
{
    switch (def.kind) {
    case SymbolGraphic:
        VDR_KEYWORD_HIT(g_graphicKindWords, def.subType);
        return CreateGraphic(def);
    case SymbolButton:
        VDR_KEYWORD_HIT(g_buttonKindWords, def.subType);
        return CreateButton(def, false);
    case SymbolNumber:
        VDR_KEYWORD_HIT(g_numberKindWords, def.subType);
        return CreateNumber(def);
    case SymbolMovieClip: {
        // A clip's record is a CMovieClipDef unless a derived manager filed another.
        const auto* clipDef = dynamic_cast<const CMovieClipDef*>(&def);
        if (clipDef)
            VDR_KEYWORD_HIT(g_clipKindWords, clipDef->clipKind);
        return clipDef ? CreateMovieClip(*clipDef, 0) : nullptr;
    }
    default:
        return nullptr;
    }
}

CGuiObject* CSymbolManager::CreateInstanceByName(const std::string& name)
{
    return CreateInstance(FindSymbolId(name));
}

// Makes the object for a script keyframe. Such a keyframe uses its draw position as operands: x
// and y are the two arguments of ScriptSe and ScriptBgm, and ScriptSeWait takes x alone. Sound
// commands are wrapped in a player that honours a request to run again; stop and end are plain
// command objects.
CGuiObject* CSymbolManager::CreateCommand(int type, const CKeyframeDef& def)
{
    // Each build function runs before playerWith returns, so capturing def by reference is enough.
    auto playerWith = [](auto build) {
        auto* player = new CRetryScriptPlayer();
        orvascoEngine::ref_ptr<CCommandList> list(new CCommandList(), true);
        build(list.get());
        player->SetCommandList(list);
        return player;
    };
    switch (type) {
    case ScriptSe:
        return playerWith([&def](CCommandList* list) { AppendSeCommandsById(def.draw.x, def.draw.y, list); });
    case ScriptSeWait:
        return playerWith([&def](CCommandList* list) { AppendSeWaitCommands(def.draw.x, list); });
    case ScriptStop:
        return new CStopClipCommand();
    case ScriptEnd:
        return new CEndClipCommand();
    case ScriptBgm:
        // Fades of keyframe music last 30 frames.
        return playerWith([&def](CCommandList* list) { AppendBgmCommandsById(def.draw.x, def.draw.y, 30, list); });
    default:
        // An unknown type gives an empty object and not null, so BuildLayers still has a child for
        // the holder.
        return new CGuiObject();
    }
}

CMovieClip* CSymbolManager::CreateMovieClip(const CMovieClipDef& def, int n)
{
    auto* clip = new CMovieClip(def.clipKind);
    BuildLayers(*this, clip, def);
    return clip;
}

CGuiObject* CSymbolManager::CreateGraphic(const CSymbolDef& def)
{
    // The qualifier is needed because the member function of the same name hides the free one.
    CGraphicObject* graphic = VDR::CreateGraphic(def.subType);
    graphic->SetSprite(m_sprites.GetSprite(Slot(def, 0)));
    return graphic;
}

CButton* CSymbolManager::CreateButton(const CSymbolDef& def, bool keep)
{
    // CreateButtonById passes on a definition of whatever kind the id has, so the kind is checked
    // here.
    if (def.kind != SymbolButton)
        return nullptr;
    if (def.subType == ButtonSymbol) {
        CStateButton* button = keep ? new CKeepButton() : new CStateButton();
        FillStateButton(button, def);
        return button;
    }
    CSpriteButton* button = keep ? new CKeepSpriteButton() : new CSpriteButton();
    FillSpriteButton(button, def);
    return button;
}

CGuiObject* CSymbolManager::CreateNumber(const CSymbolDef& def)
{
    auto* number = new CNumberObject();
    for (int i = 0; i < kNumberSpriteCount; ++i)
        number->SetSprite(i, m_sprites.GetSprite(Slot(def, i)));
    return number;
}

CDrawHolder* CSymbolManager::CreateHolder(bool born)
{
    return born ? new CBornDrawHolder() : new CDrawStateHolder();
}

CKeyframeTweenHolder* CSymbolManager::CreateTweenHolder(bool born)
{
    return born ? new CBornTweenHolder() : new CKeyframeTweenHolder();
}

// Walks the definitions reachable from id with a stack of its own and calls sprite for the sprites
// they show, building no objects. The seen set visits each symbol once, so symbols that show each
// other still end the walk. A sprite used by two symbols is reported twice.
void CSymbolManager::ForEachShownSprite(std::int32_t id, const std::function<void(std::int32_t)>& sprite)
{
    std::set<std::int32_t> seen;
    std::vector<std::int32_t> next{id};
    auto follow = [&next](std::int32_t symbol) {
        if (symbol != kNoSymbol)
            next.push_back(symbol);
    };
    while (!next.empty()) {
        const std::int32_t symbol = next.back();
        next.pop_back();
        const CSymbolDef* def = FindDef(symbol);
        if (!def || !seen.insert(symbol).second)
            continue;
        if (const auto* clipDef = dynamic_cast<const CMovieClipDef*>(def)) {
            for (const auto& layer : clipDef->layers) {
                for (const auto& item : layer->items) {
                    // A script keyframe is skipped because its content is a command type, not a
                    // symbol id; following it would reach an unrelated symbol.
                    if (item->itemKind == CLayerItemDef::Tween)
                        follow(static_cast<const CTweenDef&>(*item).symbolId);
                    else if (const auto& keyframe = static_cast<const CKeyframeDef&>(*item); !keyframe.scriptFlag)
                        follow(keyframe.content);
                }
            }
            continue;
        }
        // A symbol button shows symbols in its slots; every other kind shows sprites.
        const bool showsSymbols = def->kind == SymbolButton && def->subType == ButtonSymbol;
        for (std::int32_t slot : def->slots) {
            if (showsSymbols)
                follow(slot);
            else if (m_sprites.Sprites().count(slot) != 0)
                sprite(slot);
        }
    }
}

void CSymbolManager::LoadPictures(std::int32_t id)
{
    ForEachShownSprite(id, [this](std::int32_t sprite) { m_sprites.GetSprite(sprite); });
}

// Appends to paths without clearing it, so the pictures of several symbols can be gathered by
// repeated calls. A path already present is not added again.
void CSymbolManager::PicturesOf(std::int32_t id, std::vector<std::string>* paths)
{
    ForEachShownSprite(id, [this, paths](std::int32_t sprite) {
        orvascoEngine::ref_ptr<orvascoEngine::CLoadCacheEntry> entry;
        // The at call finds its sprite because the walk reports only ids that are in the sprite
        // table. Entries that cannot be found or are not planes are skipped.
        if (m_sprites.Find(m_sprites.Sprites().at(sprite).planeId, &entry) != 0 || !entry ||
            !dynamic_cast<orvascoEngine::CPlaneCacheEntry*>(entry.get()))
            return;
        if (std::find(paths->begin(), paths->end(), entry->path) == paths->end())
            paths->push_back(entry->path);
    });
}

CButton* CSymbolManager::CreateButtonById(std::int32_t id, bool keep)
{
    const CSymbolDef* def = FindDef(id);
    return def ? CreateButton(*def, keep) : nullptr;
}

void CSymbolManager::SetSpriteById(CGraphicObject* graphic, std::int32_t spriteId)
{
    graphic->SetSprite(m_sprites.GetSprite(spriteId));
}

void CSymbolManager::SetSpriteByName(CGraphicObject* graphic, const std::string& spriteName)
{
    SetSpriteById(graphic, m_sprites.FindSpriteId(spriteName));
}

// Changes an existing graphic to show the first sprite of a graphic symbol. With an unknown id or
// another kind it returns false and leaves the graphic untouched.
bool CSymbolManager::SetGraphicById(CGraphicObject* graphic, std::int32_t id, int x, int y)
{
    const CSymbolDef* def = FindDef(id);
    if (!def || def->kind != SymbolGraphic)
        return false;
    SetSpriteById(graphic, Slot(*def, 0));
    // Zero means "keep the present coordinate", so x = 0, y = 40 moves the graphic vertically
    // only. The number and button setters below follow the same rule.
    if (x != 0)
        graphic->SetX(x);
    if (y != 0)
        graphic->SetY(y);
    return true;
}

bool CSymbolManager::SetGraphicByName(CGraphicObject* graphic, const std::string& name, int x, int y)
{
    return SetGraphicById(graphic, FindSymbolId(name), x, y);
}

void CSymbolManager::SetNumberGraphicsById(CNumberObject* number, std::int32_t id, int x, int y)
{
    const CSymbolDef* def = FindDef(id);
    if (!def || def->kind != SymbolNumber)
        return;
    for (int i = 0; i < kNumberSpriteCount; ++i)
        number->SetSprite(i, m_sprites.GetSprite(Slot(*def, i)));
    if (x != 0)
        number->SetX(x);
    if (y != 0)
        number->SetY(y);
}

void CSymbolManager::SetButtonById(CStateButton* button, std::int32_t id, int x, int y)
{
    const CSymbolDef* def = FindDef(id);
    if (!def || def->kind != SymbolButton)
        return;
    FillStateButton(button, *def);
    if (x != 0)
        button->SetX(x);
    if (y != 0)
        button->SetY(y);
}

void CSymbolManager::SetButtonByName(CStateButton* button, const std::string& name, int x, int y)
{
    SetButtonById(button, FindSymbolId(name), x, y);
}

// Sets the hit area and one child for each of the three states, for both button subtypes. A record
// that is not a CButtonDef leaves the button as it was.
void CSymbolManager::FillStateButton(CStateButton* button, const CSymbolDef& def)
{
    const auto* buttonDef = dynamic_cast<const CButtonDef*>(&def);
    if (!buttonDef)
        return;
    button->SetHitRect(HitRectOf(*buttonDef));
    for (int state = 0; state < 3; ++state) {
        CGuiObject* child = nullptr;
        if (def.subType == ButtonSprite) {
            // A button drawn from sprites holds sprite ids, not symbol ids: each state shows its
            // sprite (taken as a symbol id, it showed whatever symbol had that number).
            auto* graphic = new CGraphicObject();
            graphic->SetSprite(m_sprites.GetSprite(Slot(def, state)));
            child = graphic;
        } else {
            // Inside a CreateInstance call these children share its limits. When the button is
            // filled directly and nothing is being built, each state counts as an outermost call
            // with its own object count.
            child = CreateInstance(Slot(def, state));
        }
        // A state whose symbol gave no instance gets an empty object, so no null child is passed.
        button->SetStateChild(state, child ? child : new CGuiObject());
    }
}

void CSymbolManager::FillSpriteButton(CSpriteButton* button, const CSymbolDef& def)
{
    const auto* buttonDef = dynamic_cast<const CButtonDef*>(&def);
    if (!buttonDef)
        return;
    button->SetHitRect(HitRectOf(*buttonDef));
    for (int state = 0; state < 3; ++state)
        button->SetSprite(state, m_sprites.GetSprite(Slot(def, state)));
}

void CSymbolManager::AttachLayers(CMovieClip* clip, const CMovieClipDef& def) { BuildLayers(*this, clip, def); }

// Adds a new layer to the clip for each layer definition, with one holder per item at the item's
// own index. CreateMovieClip and AttachLayers share it, so a clip made elsewhere gets the same
// structure. The clip's kind, not the definition's, decides whether born holders are used.
void BuildLayers(CSymbolManager& manager, CMovieClip* clip, const CMovieClipDef& def)
{
    const bool born = clip->GetKind() == ClipBorn;
    for (const auto& layerDef : def.layers) {
        auto* layer = new CMovieLayer();
        const int count = static_cast<int>(layerDef->items.size());
        layer->SetKeyframeCount(count);
        clip->AddLayer(layer);
        for (int j = 0; j < count; ++j) {
            const CLayerItemDef& item = *layerDef->items[static_cast<size_t>(j)];
            CDrawHolder* holder = nullptr;
            CGuiObject* instance = nullptr;
            if (item.itemKind == CLayerItemDef::Tween) {
                const auto& tweenDef = static_cast<const CTweenDef&>(item);
                CKeyframeTweenHolder* tweenHolder = manager.CreateTweenHolder(born);
                if (tweenDef.symbolId != kNoSymbol)
                    instance = manager.CreateInstance(tweenDef.symbolId);
                CDrawStateTween& tween = tweenHolder->Tween();
                tween.length = tweenDef.length;
                tween.edging = tweenDef.edging;
                tween.start = tweenDef.start;
                tween.end = tweenDef.end;
                // The output begins as a copy of the start state with the frame at 0, so the tween
                // holds a usable state before its first step.
                tween.output = tweenDef.start;
                tween.frame = 0;
                holder = tweenHolder;
            } else {
                const auto& keyframeDef = static_cast<const CKeyframeDef&>(item);
                holder = manager.CreateHolder(born);
                // For a script keyframe the draw values are command operands, so they go to
                // CreateCommand and are not set as the holder's draw state.
                if (keyframeDef.scriptFlag) {
                    instance = manager.CreateCommand(keyframeDef.content, keyframeDef);
                } else {
                    if (keyframeDef.content != kNoSymbol)
                        instance = manager.CreateInstance(keyframeDef.content);
                    holder->SetDrawState(keyframeDef.draw);
                }
            }
            if (instance)
                holder->SetChild(instance);
            // The holder owns its child only when one was made. An item without an instance still
            // gets a holder, which keeps its length and the indexes of later items: lengths 5, 3,
            // 2 fill slots 0, 1, 2 even if the second shows nothing.
            holder->SetNotOwned(instance == nullptr);
            holder->SetState(item.length);
            layer->SetKeyframe(holder, j);
        }
    }
}

} // namespace VDR
