// A command list as text ("PUSH 3; POP->-7; CALL 58"), for comparing compiled scripts.
#pragma once

#include <string>

#include "game/adventure/script_builders.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "game/map/states/core_commands.h"
#include "game/map/script/script_builders.h"

namespace VDR::test {

// A command of the event layer, named by what it is; it counts the times it is run.
class CNamedCommand : public CScriptCommand {
public:
    // The name is the whole dump text of the command, arguments included, as in WINDOWS 1.
    explicit CNamedCommand(std::string name) : name(std::move(name)) {}
    void Execute(CSceneContext&) override { ++runs; }
    std::string name;
    int runs = 0;
};

// The event layer's commands as named commands; an effect script becomes "EFFECT text".
class CRecordingEvents : public IMapEventCommands {
public:
    CScriptCommand* NewMessageCommand() override { return new CNamedCommand("MSG"); }
    CScriptCommand* NewShowWindowsCommand(bool visible) override
    {
        return new CNamedCommand(visible ? "WINDOWS 1" : "WINDOWS 0");
    }
    CScriptCommand* NewTurnDisplaySlideCommand() override { return new CNamedCommand("SLIDE"); }
    void CompileEffectScript(CSlgWorld&, const CSlgBattleData&, CCommandList* list, const std::string& text,
                             const CDefinitionPlace*) override
    {
        // The text is stored as handed over, so a dump may contain any character of it, a question
        // mark included; the fuzz target leaves dumps holding EFFECT out of its check for that
        // sign.
        list->Append(new CNamedCommand("EFFECT " + text));
    }
};

// Tries the command types in turn and prints the first that fits. The number comes from GetState,
// which holds the pushed value, the called state or the mode: a push with state 4 gives PUSH 4.
inline std::string DumpCommand(CScriptCommand* c)
{
    const std::string n = std::to_string(c->GetState());
    if (auto* named = dynamic_cast<CNamedCommand*>(c))
        return named->name;
    if (dynamic_cast<CPushCommand*>(c))
        return "PUSH " + n;
    if (dynamic_cast<CCallStateCommand*>(c))
        return "CALL " + n;
    if (dynamic_cast<CReturnCommand*>(c))
        return "END";
    // State 0 stands for variable -7 and any other state prints as -10, so a pop to a further
    // variable would need its own text.
    if (dynamic_cast<CPopToVariableCommand*>(c))
        return c->GetState() == 0 ? "POP->-7" : "POP->-10";
    // The suffix marks a call left without a condition, as when the text breaks off inside its
    // flag.
    if (auto* cc = dynamic_cast<CCondCallCommand*>(c))
        return "CONDCALL " + n + (cc->Condition() ? "" : " (none)");
    if (dynamic_cast<CMapEndCommand*>(c))
        return "MAPEND " + n;
    if (dynamic_cast<CRecordSortieIdsCommand*>(c))
        return "PARTY";
    if (dynamic_cast<CCursorVisibleCommand*>(c))
        return c->IsVisible() ? "CURSOR 1" : "CURSOR 0";
    if (dynamic_cast<CBgmCommand*>(c))
        return "BGM " + n;
    if (dynamic_cast<CSeCommand*>(c))
        return "SE " + n;
    if (dynamic_cast<CFadeCommand*>(c))
        return "FADE";
    // Target, kind and type come first, then however many values there are: PARAM 1 9 0 2 is
    // target 1, kind 9, type 0 and the single value 2.
    if (auto* p = dynamic_cast<CChangeUnitParamCommand*>(c)) {
        std::string s = "PARAM " + std::to_string(p->target) + " " + std::to_string(p->kind) + " " +
                        std::to_string(p->type);
        for (int v : p->values)
            s += " " + std::to_string(v);
        return s;
    }
    // A new command type needs its branch above, or the fuzz target aborts on this sign.
    return "?";
}

inline std::string DumpList(const CCommandList* list)
{
    // Keeps a missing list apart from an empty one, which dumps as an empty string.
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
