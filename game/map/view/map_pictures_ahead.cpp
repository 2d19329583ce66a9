#include "game/map/view/map_pictures_ahead.h"

#include "engine/cache/plane_cache.h"
#include "engine/draw/planes/picture_store.h"
#include "engine/draw/planes/plane_surface.h"
#include "game/gui/gui_def.h"
#include "game/gui/symbol_manager.h"

namespace VDR {

namespace {

void AddPaths(const orvascoEngine::CPlaneCache& planes, std::vector<std::string>& out)
{
    for (const auto& numbered : planes.Entries())
        if (numbered.second && dynamic_cast<orvascoEngine::CPlaneCacheEntry*>(numbered.second.get()))
            out.push_back(numbered.second->path);
}

} // namespace

CMapPicturesAhead& CMapPicturesAhead::Instance()
{
    static CMapPicturesAhead asks;
    return asks;
}

// The store is made first, so it still stands when the asks end with the process.
CMapPicturesAhead::CMapPicturesAhead() { orvascoEngine::CPictureStore::Instance(); }

CMapPicturesAhead::~CMapPicturesAhead() { LetGo(); }

const std::vector<std::string>& CMapPicturesAhead::PicturesOf(const std::string& panels, const std::string& effects)
{
    const auto key = std::make_pair(panels, effects);
    auto found = m_pictures.find(key);
    if (found != m_pictures.end())
        return found->second;
    // Read as the map reads them, for the same paths; the planes themselves are not loaded.
    std::vector<std::string> paths;
    CGuiDef definitions;
    if (!panels.empty())
        definitions.LoadFile(panels);
    AddPaths(definitions.GetSymbols().Sprites(), paths);
    CSymbolManager symbols;
    if (!effects.empty())
        symbols.LoadFile(effects);
    AddPaths(symbols.Sprites(), paths);
    return m_pictures.emplace(key, std::move(paths)).first->second;
}

std::size_t CMapPicturesAhead::Ask(const std::string& panels, const std::string& effects)
{
    orvascoEngine::ref_ptr<orvascoEngine::IPlaneFactory> factory =
        orvascoEngine::CPlaneFactoryRegistry::GetCurrentFactory();
    if (!factory)
        return 0;
    std::size_t asked = 0;
    for (const std::string& path : PicturesOf(panels, effects)) {
        if (!factory->PrepareLoad(path, true))
            continue;
        m_asked.push_back(path);
        ++asked;
    }
    return asked;
}

void CMapPicturesAhead::LetGo()
{
    for (const std::string& path : m_asked)
        orvascoEngine::CPictureStore::Instance().Drop(path);
    m_asked.clear();
}

} // namespace VDR
