// A command list as text ("PUSH 3; CALL 58; END"), for comparing compiled scripts.
#pragma once

#include <string>

#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"

namespace VDR::test {

inline std::string DumpCommand(CScriptCommand* c)
{
    if (dynamic_cast<CPushCommand*>(c))
        return "PUSH " + std::to_string(c->GetState());
    if (dynamic_cast<CCallStateCommand*>(c))
        return "CALL " + std::to_string(c->GetState());
    if (dynamic_cast<CReturnCommand*>(c))
        return "END";
    return "?";
}

inline std::string DumpList(const CCommandList* list)
{
    if (!list)
        return "<null>";
    std::string out;
    for (int i = 0; i < list->Size(); ++i) {
        if (i)
            out += "; ";
        out += DumpCommand(list->At(i));
    }
    return out;
}

} // namespace VDR::test
