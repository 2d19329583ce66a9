// The map scripts' message, window and turn-display commands, and the binding that lets the
// map-script compiler make them.
#pragma once

#include <string>

#include "game/gui/script_player.h"
#include "game/map/events/effect_script.h"
#include "game/map/events/map_message_text_ahead.h"
#include "game/map/script/script_builders.h"

namespace VDR {

// Takes its MapMessageArguments; shows the text in the side's window (made the one drawn),
// centres the view on the speaking unit and logs the message. A character of -1 with an existing
// unit takes the unit's face and the face name filed beside the text. With a read-ahead, the
// messages after the one shown are asked for.
class CMapMessageCommand : public CScriptCommand {
public:
    explicit CMapMessageCommand(CMapMessageTextAhead* ahead = nullptr) : m_ahead(ahead) {}
    void Execute(CSceneContext& ctx) override;

private:
    CMapMessageTextAhead* m_ahead;  // not owned
};

// Shows or hides the message windows, then lets the frame end.
class CShowMessageWindowsCommand : public CScriptCommand {
public:
    explicit CShowMessageWindowsCommand(bool visible) : m_visible(visible) {}
    void Execute(CSceneContext& ctx) override;
    bool IsShowing() const { return m_visible; }

private:
    bool m_visible;
};

// Pops a flag and slides the turn display in (not 0) or out; the script goes on.
class CTurnDisplaySlideCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// What the map scene binds into its battle data for the map-script compiler.
class CMapEventCommands : public IMapEventCommands {
public:
    CMapEventCommands();
    CScriptCommand* NewMessageCommand() override { return new CMapMessageCommand(&textAhead); }
    CScriptCommand* NewShowWindowsCommand(bool visible) override { return new CShowMessageWindowsCommand(visible); }
    CScriptCommand* NewTurnDisplaySlideCommand() override { return new CTurnDisplaySlideCommand(); }
    void CompileEffectScript(CSlgWorld& world, const CSlgBattleData& data, CCommandList* list, const std::string& text,
                             const CDefinitionPlace* place) override;

    // The help command of "<help": the help window's script step unless a caller binds another
    // (left empty, help elements are skipped with a log line).
    HelpCommandMaker helpCommand;
    // The messages of the map set up last, made ready ahead (its messages' commands ask it).
    CMapMessageTextAhead textAhead;
};

} // namespace VDR
