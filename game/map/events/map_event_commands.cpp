/*
 * Carries out the map scripts' message, window and turn-display commands. Each takes its
 * arguments, if it has any, from the script and acts on the world's effect layer, whose parts may
 * be absent. A message goes furthest: it settles who speaks, fills and shows a window, asks for
 * upcoming texts, centres the map and logs the result. CMapEventCommands supplies these commands
 * to the script compiler.
 */
#include "game/map/events/map_event_commands.h"

#include "engine/core/error_log.h"
#include "game/adventure/message_window.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/gui/help_window.h"
#include "game/map/states/event_arguments.h"
#include "game/map/states/state_stack.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/map_view.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/view/turn_display.h"
#include "game/map/world/world.h"

namespace VDR {

void CMapMessageCommand::Execute(CSceneContext& ctx)
{
    // Popped before the world is checked, so the arguments are consumed even when nothing can be
    // shown.
    const MapMessageArguments args = MapMessageArguments::Pop(ctx);
    const int hide = args.hideName;
    const int textIndex = args.textIndex;
    int face = args.face;
    int character = args.character;
    int unitId = args.unitId;
    const int side = args.side;
    auto* world = AsWorld(ctx);
    if (!world)
        return;

    // A speaker that did not exist when the script was compiled: its face comes from the unit now.
    if (character < 0 && unitId >= 0) {
        if (const CMapUnit* unit = world->FindUnit(unitId)) {
            character = unit->status.faceNumber;
            auto* data = dynamic_cast<CSlgBattleData*>(world->BattleData());
            IGameDataRoot* root = GameDataOf(ctx);
            CFaceEntry* entry = root ? root->Faces().Find(character) : nullptr;
            if (data && entry) {
                // The face name is filed under the text's index; if there is none, the popped face
                // stays while the character is already the unit's.
                auto name = data->messageFaces.find(textIndex);
                if (name != data->messageFaces.end())
                    face = entry->FindVariant(name->second);
            }
        }
    }

    if (CEffectLayer* layer = world->effectLayer) {
        CGuiSwitch& windows = layer->MessageSwitch();
        // The side doubles as the window's child key. Without a message window there, the text is
        // not shown, but the view still moves and the message is logged.
        if (auto* window = dynamic_cast<CMessageWindow*>(windows.GetChild(side))) {
            auto text = world->texts.find(textIndex);
            window->SetMessage(character, face, text == world->texts.end() ? std::string() : text->second, hide == 1,
                               ctx);
            window->SetActive(true);
            // The map shows one window at a time: the one shown speaks (an adventure dims the
            // listener's, which the map does not show).
            window->SetSpeaking(true);
            windows.SetState(side);
        }
    }
    if (m_ahead)
        m_ahead->AskAfter(*world, textIndex);

    // Runs after the character is settled, so a message that names no unit can still find its
    // speaker by face; the log entry gets the id found.
    if (unitId < 0)
        unitId = world->FindUnitIdByFace(character);
    if (unitId >= 0)
        if (const CMapUnit* unit = world->FindUnit(unitId))
            if (world->map && unit->placement.cell >= 0)
                world->map->CenterOnCell(unit->placement.cell);
    world->LogMessage(MessageLogEntry{hide, textIndex, face, character, unitId, side});
}

void CShowMessageWindowsCommand::Execute(CSceneContext& ctx)
{
    auto* world = AsWorld(ctx);
    if (world && world->effectLayer)
        world->effectLayer->ShowMessageWindows(m_visible);
    // Yielding ends the script's turn for this frame, even when there was no layer to change.
    if (CScriptPlayer* player = RunningPlayer(ctx))
        player->Yield();
}

void CTurnDisplaySlideCommand::Execute(CSceneContext& ctx)
{
    const bool in = TurnDisplaySlideArguments::Pop(ctx).slideIn != 0;
    auto* world = AsWorld(ctx);
    if (world && world->effectLayer && world->effectLayer->turnDisplay)
        world->effectLayer->turnDisplay->Slide(in);
}

CMapEventCommands::CMapEventCommands()
    : helpCommand([]() -> CScriptCommand* { return new CHelpScriptCommand(); })
{
}

void CMapEventCommands::CompileEffectScript(CSlgWorld& world, const CSlgBattleData& data, CCommandList* list,
                                            const std::string& text, const CDefinitionPlace* place)
{
    // The help maker is handed over at each call, so binding another one affects just the scripts
    // compiled afterwards.
    EffectScriptParse(world, list, text, helpCommand, nullptr, place, &data);
}

} // namespace VDR
