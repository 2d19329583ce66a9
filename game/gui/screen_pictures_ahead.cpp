/*
 * Keeps, per definition file and object name, the list of picture paths that object shows, and
 * hands those paths to the current plane factory to be loaded ahead. Reading, posting and asking
 * all get their list from PicturesOf, which parses the file on the first request and answers from
 * the map afterwards.
 */
#include "game/gui/screen_pictures_ahead.h"

#include <algorithm>

#include "engine/draw/planes/picture_store.h"
#include "engine/draw/planes/plane_surface.h"
#include "game/gui/gui_def.h"

namespace VDR {

CScreenPicturesAhead& CScreenPicturesAhead::Instance()
{
    static CScreenPicturesAhead lists;
    return lists;
}

// The store is made first, so it still stands when the lists end with the process.
CScreenPicturesAhead::CScreenPicturesAhead() { orvascoEngine::CPictureStore::Instance(); }

const std::vector<std::string>& CScreenPicturesAhead::PicturesOf(const std::string& file, const std::string& name)
{
    const auto key = std::make_pair(file, name);
    auto found = m_pictures.find(key);
    if (found != m_pictures.end())
        return found->second;
    // Read as the screen reads them, for the same paths; the planes themselves are not loaded.
    CGuiDef definitions;
    // An empty file name skips the parse; whatever list results is still stored under its key.
    if (!file.empty())
        definitions.LoadFile(file);
    // The reference stays good while other lists are added, since map nodes do not move; Forget
    // ends it.
    return m_pictures.emplace(key, definitions.PicturesOf(name)).first->second;
}

bool CScreenPicturesAhead::Knows(const std::string& file, const std::string& name) const
{
    return m_pictures.count(std::make_pair(file, name)) != 0;
}

bool CScreenPicturesAhead::PostRead(orvascoEngine::CFrameWorkQueue& work, const std::string& file,
                                    const std::string& name)
{
    using Ran = orvascoEngine::CFrameWorkQueue::Ran;
    if (file.empty())
        return false;
    return work.Post([this, file, name] {
        // Checked when the step runs, not when it is posted: Read or Ask may have filled the list
        // in between.
        if (Knows(file, name))
            return Ran::kNothing;
        Read(file, name);
        return Ran::kDone;
    });
}

std::size_t CScreenPicturesAhead::Read(const std::string& file, const std::string& name)
{
    return PicturesOf(file, name).size();
}

std::size_t CScreenPicturesAhead::Ask(const std::string& file, const std::string& name)
{
    orvascoEngine::ref_ptr<orvascoEngine::IPlaneFactory> factory =
        orvascoEngine::CPlaneFactoryRegistry::GetCurrentFactory();
    if (!factory)
        return 0;
    const std::vector<std::string>& paths = PicturesOf(file, name);
    std::size_t asked = 0;
    const std::size_t count = std::min(paths.size(), orvascoEngine::CPictureStore::kMaxPictures);
    // The result counts only the paths the factory accepted, so it can be lower than count.
    for (std::size_t n = 0; n < count; ++n)
        if (factory->PrepareLoad(paths[n], false))
            ++asked;
    return asked;
}

} // namespace VDR
