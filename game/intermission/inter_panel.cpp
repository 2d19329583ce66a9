/*
 * Creates a named panel from the definitions and gives null for missing definitions or a failed
 * creation, logging only the latter.
 */
#include "game/intermission/inter_panel.h"

#include "engine/core/error_log.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"

namespace VDR {

CPanel* MakeInterPanel(CGuiDef* defs, const char* name)
{
    if (!defs)
        return nullptr;
    auto* panel = CreateObjectAs<CPanel>(defs, name);
    if (!panel)
        orvascoEngine::CErrorLog::Instance().Out("intermission: no panel \"%s\"", name);
    return panel;
}

} // namespace VDR
