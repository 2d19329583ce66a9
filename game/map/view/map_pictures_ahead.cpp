/*
 * Finds the picture files that a panel file and an effects file name, and has the current plane
 * factory prepare them before the map needs them. Ask does this in one call, while Post queues one
 * or two steps that RunFrameWork runs at later frame ends. Both end in AskFor, which notes
 * accepted paths in m_asked; LetGo drops those from the store, HandOver only forgets them.
 * Finished lists stay in m_pictures under their pair of files.
 */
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
    // Empty entries and entries of another type have no picture file to ask for and are passed
    // over; a path named twice goes in twice.
    for (const auto& numbered : planes.Entries())
        if (numbered.second && dynamic_cast<orvascoEngine::CPlaneCacheEntry*>(numbered.second.get()))
            out.push_back(numbered.second->path);
}

// Read as the map reads them, for the same paths; the planes themselves are not loaded.
std::unique_ptr<CGuiDef> ReadPanels(const std::string& panels)
{
    auto definitions = std::make_unique<CGuiDef>();
    // An empty name still gives an object, only with no file loaded, so callers can dereference
    // the result unchecked.
    if (!panels.empty())
        definitions->LoadFile(panels);
    return definitions;
}

void AddPanelPictures(CGuiDef& definitions, std::vector<std::string>& out)
{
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
    AddPanelPictures(*ReadPanels(panels), paths);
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
        // Refused paths are not noted, so LetGo leaves them alone. Of three paths with one
        // refused, two join m_asked and the result is 2.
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
    DropDefinitions();
    return AskFor(PicturesOf(panels, effects));
}

void CMapPicturesAhead::Post(const std::string& panels, const std::string& effects)
{
    using Ran = orvascoEngine::CFrameWorkQueue::Ran;
    m_work.Clear();
    DropDefinitions();
    m_postedThisFrame = true;
    const auto key = std::make_pair(panels, effects);
    // The panels' file (kept for the map), then the effects' file; the list of pictures is
    // kept once both are read, and a later post asks for it whole after the panels' step.
    const bool known = m_pictures.count(key) > 0;
    // Shared by both steps, which run after Post has returned: the first fills in the panels'
    // pictures, the second adds the effects' and stores the whole.
    auto read = std::make_shared<std::vector<std::string>>();
    m_work.Post([this, key, known, read] {
        m_definitions = ReadPanels(key.first);
        m_definitionsFile = key.first;
        if (known) {
            AskFor(m_pictures[key]);
            return Ran::kDone;
        }
        AddPanelPictures(*m_definitions, *read);
        AskFor(*read);
        return Ran::kDone;
    });
    if (known)
        return;
    m_work.Post([this, key, read] {
        std::vector<std::string> effectPictures;
        AddEffectPictures(key.second, effectPictures);
        // The first step has asked for the panels' pictures already. If the queue is cleared
        // before this step, no list is stored and the next post reads both files again.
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
    // The budget is checked only before a step starts: 7 ms into the frame one runs, 8 ms in it
    // waits, and a running step is not cut short.
    if (!m_work.Empty() && platform::WorkClock().NowMs() - frameStartMs < kFrameBudgetMs)
        m_work.Run(1);
}

std::unique_ptr<CGuiDef> CMapPicturesAhead::TakeDefinitions(const std::string& panels)
{
    if (!m_definitions || m_definitionsFile != panels)
        return nullptr;
    m_definitionsFile.clear();
    return std::move(m_definitions);
}

void CMapPicturesAhead::DropDefinitions()
{
    m_definitions.reset();
    m_definitionsFile.clear();
}

void CMapPicturesAhead::HandOver()
{
    m_work.Clear();
    DropDefinitions();
    // Forgotten without a Drop, so that a later LetGo, also the destructor's, does not take
    // pictures from the store that the map has taken over.
    m_asked.clear();
}

void CMapPicturesAhead::LetGo()
{
    m_work.Clear();
    DropDefinitions();
    for (const std::string& path : m_asked)
        orvascoEngine::CPictureStore::Instance().Drop(path);
    m_asked.clear();
}

} // namespace VDR
