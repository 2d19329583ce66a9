#include "game/battle_demo/demo_symbol_manager.h"

#include "engine/core/error_log.h"
#include "game/gui/movie_clip.h"

namespace VDR {

CDemoSymbolManager::CDemoSymbolManager()
{
    for (int i = kDemoReservedCount - 1; i >= 0; --i)
        RegisterName(DemoReservedNames[static_cast<size_t>(i)], -(i + 1));
}

std::int32_t CDemoSymbolManager::FindDemoSymbolId(const std::string& name) const
{
    // -1 from the table is only "DEF_HIT" when that is the name asked for.
    std::int32_t id = FindSymbolId(name);
    if (id == -1 && name != DemoReservedNames[0])
        return kDemoNoSymbol;
    return id;
}

CMovieClip* CDemoSymbolManager::CreateDemoClip(std::int32_t id, const std::string& what)
{
    auto* clip = new CMovieClip(ClipDemo);
    const auto* def = dynamic_cast<const CMovieClipDef*>(FindDef(id));
    if (def && def->kind == SymbolMovieClip)
        AttachLayers(clip, *def);
    else
        orvascoEngine::CErrorLog::Instance().Out("battle animation %s: no movie clip (id %d), the step is empty",
                                                 what.c_str(), id);
    return clip;
}

} // namespace VDR
