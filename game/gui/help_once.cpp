#include "game/gui/help_once.h"

#include "game/data/progress_store.h"
#include "game/gui/scene_context.h"

namespace VDR {

void ShowHelpOnce(int topic, const std::string& flagName, CProgressStore* store, CSceneContext& ctx)
{
    if (!store || !store->TestFlag(flagName, 0))
        return;
    // Set before opening: a help layer already in use drops the request, and the topic is
    // then not offered again.
    store->SetFlag(flagName, 1);
    if (ctx.gameRoot)
        ctx.gameRoot->OpenHelp(topic, ctx);
}

void PrepareHelpOnce(int topic, const std::string& flagName, CProgressStore* store, CSceneContext& ctx)
{
    if (store && store->TestFlag(flagName, 0) && ctx.gameRoot)
        ctx.gameRoot->PrepareHelp(topic);
}

} // namespace VDR
