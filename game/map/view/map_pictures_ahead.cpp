#include "game/map/view/map_pictures_ahead.h"

#include <memory>

#include "engine/cache/plane_cache.h"
#include "engine/draw/planes/picture_store.h"
#include "engine/draw/planes/plane_surface.h"
#include "game/gui/gui_def.h"
#include "game/gui/symbol_manager.h"
#include "platform/clock.h"

namespace VDR {

namespace {

void AddPaths(const orvascoEngine::CPlaneCache& planes, std::vector<std::string>& out)
{
    for (const auto& numbered : planes.Entries())
        if (numbered.second && dynamic_cast<orvascoEngine::CPlaneCacheEntry*>(numbered.second.get()))
            out.push_back(numbered.second->path);
}

// Read as the map reads them, for the same paths; the planes themselves are not loaded.
void AddPanelPictures(const std::string& panels, std::vector<std::string>& out)
{
    CGuiDef definitions;
    if (!panels.empty())
        definitions.LoadFile(panels);
    AddPaths(definitions.GetSymbols().Sprites(), out);
}

void AddEffectPictures(const std::string& effects, std::vector<std::string>& out)
{
    CSymbolManager symbols;
    if (!effects.empty())
        symbols.LoadFile(effects);
    AddPaths(symbols.Sprites(), out);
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
    std::vector<std::string> paths;
    AddPanelPictures(panels, paths);
    AddEffectPictures(effects, paths);
    return m_pictures.emplace(key, std::move(paths)).first->second;
}

std::size_t CMapPicturesAhead::AskFor(const std::vector<std::string>& paths)
{
    orvascoEngine::ref_ptr<orvascoEngine::IPlaneFactory> factory =
        orvascoEngine::CPlaneFactoryRegistry::GetCurrentFactory();
    if (!factory)
        return 0;
    std::size_t asked = 0;
    for (const std::string& path : paths) {
        if (!factory->PrepareLoad(path, true))
            continue;
        m_asked.push_back(path);
        ++asked;
    }
    return asked;
}

std::size_t CMapPicturesAhead::Ask(const std::string& panels, const std::string& effects)
{
    m_work.Clear();
    return AskFor(PicturesOf(panels, effects));
}

void CMapPicturesAhead::Post(const std::string& panels, const std::string& effects)
{
    using Ran = orvascoEngine::CFrameWorkQueue::Ran;
    m_work.Clear();
    m_postedThisFrame = true;
    const auto key = std::make_pair(panels, effects);
    if (m_pictures.count(key)) {
        m_work.Post([this, key] {
            AskFor(m_pictures[key]);
            return Ran::kDone;
        });
        return;
    }
    // The panels' file, then the effects' file; the list is kept once both are read.
    auto read = std::make_shared<std::vector<std::string>>();
    m_work.Post([this, panels, read] {
        AddPanelPictures(panels, *read);
        AskFor(*read);
        return Ran::kDone;
    });
    m_work.Post([this, key, read] {
        std::vector<std::string> effectPictures;
        AddEffectPictures(key.second, effectPictures);
        AskFor(effectPictures);
        read->insert(read->end(), effectPictures.begin(), effectPictures.end());
        m_pictures.emplace(key, std::move(*read));
        return Ran::kDone;
    });
}

void CMapPicturesAhead::RunFrameWork(std::uint32_t frameStartMs)
{
    if (m_postedThisFrame) {
        m_postedThisFrame = false;
        return;
    }
    if (!m_work.Empty() && platform::WorkClock().NowMs() - frameStartMs < kFrameBudgetMs)
        m_work.Run(1);
}

void CMapPicturesAhead::HandOver()
{
    m_work.Clear();
    m_asked.clear();
}

void CMapPicturesAhead::LetGo()
{
    m_work.Clear();
    for (const std::string& path : m_asked)
        orvascoEngine::CPictureStore::Instance().Drop(path);
    m_asked.clear();
}

} // namespace VDR
