/*
 * Turns the records filled from map-script elements into commands at the end of a command list. A
 * builder first resolves the record's names to numbers through the battle list or the global
 * tables, then hands plain numbers on, usually to one of the Append functions. Those mostly put
 * the argument values on the list first and the call of a map state last, because the state takes
 * its values from the stack when the list runs. Building also leaves notes in the battle list and
 * texts in the world, which exist before a command has run.
 */
#include "game/map/script/script_builders.h"

#include "engine/core/error_log.h"
#include "engine/core/text_util.h"
#include "game/adventure/wait_states.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "game/map/states/event_arguments.h"
#include "game/map/states/core_commands.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

// The state's arguments must already be on the list, since this adds the call alone.
void Call(int state, CCommandList* list)
{
    list->Append(new CCallStateCommand(state));
}

// The value is pushed and then popped into the variable, so the pair leaves the stack as it found
// it. That is why it can stand before another command's arguments.
void SetVariable(int operand, int value, CCommandList* list)
{
    VariableSetArguments{value}.Append(list);
    list->Append(new CPopToVariableCommand(operand));
}

void PushToTarget(int unitId, CCommandList* list)
{
    SetVariable(CPopToVariableCommand::kToTargetUnit, unitId, list);
}

// A number of 0 or more wins and the name is not looked at; only a negative number sends the
// search to the battle list's names, where an absent name gives -1.
int UnitOf(int number, const std::string& name, const CSlgBattleData& data)
{
    return number >= 0 ? number : data.FindUnitId(name);
}

int CharaId(const std::string& key)
{
    return GlobalTables().charaIds.Find(key);
}

} // namespace

CScriptCommand* NewPushCommand(int operand)
{
    return new CPushCommand(operand);
}

void AppendArrivalCommands(int unitId, int train, int chara, int side, int aiType,
                           const std::vector<std::int32_t>& params, CCommandList* list, int aiTarget)
{
    // The arguments hold their own copy of the parameters, so the caller's record keeps its
    // negative placeholders. With params {3, -1} and aiTarget 12 the state gets {3, 12}; with
    // aiTarget -1 every negative value becomes -1.
    CreateUnitArguments args{unitId, train, chara, side, aiType, params};
    for (std::int32_t& p : args.params)
        if (p < 0)
            p = aiTarget;
    args.Append(list);
    Call(script_state::kCreateUnit, list);
}

void AppendPlaceAtCellCommands(int unitId, int cell, int facing, int cutIn, CCommandList* list)
{
    // Places without a reference unit: flag 0, and -1 for both reference and direction.
    AppendPlaceCommands(unitId, cell, facing, cutIn, 0, -1, -1, list);
}

void AppendPlaceCommands(int unitId, int cell, int facing, int cutIn, int referenceFlag, int referenceId,
                         int direction, CCommandList* list)
{
    // The unit and the cell travel in variables, the other five values on the stack. Both
    // variables are set before the call, or the state would work with whatever unit and cell an
    // earlier command left there.
    PushToTarget(unitId, list);
    SetVariable(CPopToVariableCommand::kToCursorCell, cell, list);
    PlaceUnitArguments{referenceId, direction, referenceFlag, facing, cutIn}.Append(list);
    Call(script_state::kPlaceUnit, list);
}

void AppendDeleteUnitCommands(int unitId, CCommandList* list)
{
    PushToTarget(unitId, list);
    Call(script_state::kDeleteUnit, list);
}

void AppendExitCommands(int unitId, int exitKind, CCommandList* list)
{
    PushToTarget(unitId, list);
    ExitUnitArguments{exitKind}.Append(list);
    Call(script_state::kExitUnit, list);
}

void AppendWeaponCommands(int unitId, CCommandList* list)
{
    PushToTarget(unitId, list);
    Call(script_state::kMakeWeapons, list);
}

void AppendBattleCommands(int battleId, bool animation, int side, CCommandList* list)
{
    ScriptedBattleArguments{battleId, animation ? 1 : 0, side}.Append(list);
    Call(script_state::kScriptedBattle, list);
}

void AppendConditionsCommands(const ConditionsRecord& r, CCommandList* list)
{
    // The values are matched by position and run opposite to the record's field order: show,
    // expert, lose, victory. All are ints, so the compiler would not notice a swap.
    AnnounceArguments{r.show, r.expert, r.lose, r.victory, AnnounceArguments::kChange}.Append(list);
    Call(script_state::kAnnounce, list);
}

void AppendWaitFramesCommands(int frames, CCommandList* list)
{
    WaitFramesArguments{frames}.Append(list);
    Call(script_state::kWaitFrames, list);
}

int ResolveUnitReference(const std::string& name, const CSlgBattleData& data)
{
    // The side words are tested before the table, so a unit that carries one of these names cannot
    // be reached through this function.
    if (name == "PLAYER")
        return -3;
    if (name == "ENEMY")
        return -2;
    // The word as scripts spell it; an unknown name gives the same -1, the neutral side.
    if (name == "NETUTORAL")
        return -1;
    const int id = data.FindUnitId(name);
    if (id < 0)
        orvascoEngine::CErrorLog::Instance().Out("map script: unit \"%s\" unknown; the neutral side is meant",
                                                 name.c_str());
    return id;
}

void BuildMessage(MessageRecord& r, CSlgWorld& world, CSlgBattleData* data, IMapEventCommands* events,
                  CCommandList* list)
{
    // A negative speaker means that speakerName is a name from the face table, with no unit behind
    // it. Otherwise the speaker is a unit, found by name if one is given and by number if not.
    int character = -1;
    int unitId = -1;
    bool resolveLater = false;
    if (r.speaker < 0) {
        character = GlobalTables().faceNames.Find(r.speakerName);
    } else {
        const CMapUnit* unit = r.speakerName.empty() ? world.FindUnit(r.speaker) : world.FindUnitByName(r.speakerName);
        if (unit) {
            character = unit->status.faceNumber;
            unitId = unit->id;
        } else {
            // Not created yet: the message command takes the face from the unit when it runs.
            unitId = r.speakerName.empty() ? r.speaker : data ? data->FindUnitId(r.speakerName) : -1;
            // character is still -1 here, so the face cannot be chosen now; the variant's name is
            // kept under the message's index further down.
            resolveLater = true;
        }
    }
    int face = -1;
    if (IGameDataRoot* root = world.gameData)
        if (CFaceEntry* entry = root->Faces().Find(character))
            face = entry->FindVariant(r.face);
    if (data && character >= 0)
        data->scriptFaces.insert(character);

    // The work is done on a copy, so r.text stays as read. The distance from the start to the
    // pointer that UnescapeNewlines returns becomes the new length.
    std::string text = r.text;
    text.push_back('\0');
    text.resize(static_cast<size_t>(orvascoEngine::UnescapeNewlines(text.data()) - text.data()));
    // The count of stored texts serves as the next key: with 5 texts, keys 0 to 4, the new one
    // gets 5. Removing a text from the world would make a later message reuse a key and overwrite
    // its text.
    const int index = static_cast<int>(world.texts.size());
    world.texts[index] = text;
    if (resolveLater && data)
        data->messageFaces[index] = r.face;
    if (data)
        data->messageSides[index] = r.side;

    // Leaving before the arguments are appended keeps values off the stack that no command would
    // take. The text and the notes in data are stored by then, so the index is used up all the
    // same.
    if (!events) {
        orvascoEngine::CErrorLog::Instance().Out("map script: no message command; message %d not shown", index);
        return;
    }
    MapMessageArguments{r.side, unitId, character, face, index, r.hideName ? 1 : 0}.Append(list);
    list->Append(events->NewMessageCommand());
}

void BuildAddChara(const AddCharaRecord& r, CSlgWorld& world, CSlgBattleData& data, CCommandList* list)
{
    // The added unit's face is the one its character's status gets.
    if (IGameDataRoot* root = world.gameData) {
        // The status is built only to read its face number and is then dropped; the unit itself is
        // created when the commands run.
        if (const CCharaDefinition* definition = root->Characters().Find(CharaId(r.chara))) {
            CMapUnitStatus status;
            definition->BuildStatus(status, false);
            if (status.faceNumber >= 0)
                data.scriptFaces.insert(status.faceNumber);
        }
    }
    const int unitId = UnitOf(r.unitId, r.unitName, data);
    if (!r.charaWhere.empty())
        data.addedCharacters.emplace(std::make_pair(unitId, CharaId(r.chara)), r.charaWhere);
    if (CharaId(r.chara) < 0 && !r.where.empty())
        orvascoEngine::CErrorLog::Instance().Out("%s: <addchara> names character \"%s\", which the character "
                                                 "list does not hold; no unit is added",
                                                 r.where.c_str(), r.chara.c_str());
    if (unitId < 0 && r.unitId < 0 && !r.where.empty())
        orvascoEngine::CErrorLog::Instance().Out("%s: <addchara> names unit \"%s\", which the battle list's <id> "
                                                 "does not hold",
                                                 r.where.c_str(), r.unitName.c_str());
    // This value replaces the negative AI parameters in AppendArrivalCommands. "CHANGE" gives -2,
    // so params {-1, 4} become {-2, 4}; no name, or one the battle list lacks, gives -1.
    int target = -1;
    if (r.ai.targetName == "CHANGE")
        target = -2;
    else if (!r.ai.targetName.empty())
        target = data.FindUnitId(r.ai.targetName);
    AppendArrivalCommands(unitId, r.train, CharaId(r.chara), r.side, r.ai.type, r.ai.params, list, target);
}

void BuildAddMap(const AddMapRecord& r, CSlgBattleData& data, CCommandList* list)
{
    const int referenceId = r.referenceName.empty() ? -1 : data.FindUnitId(r.referenceName);
    if (!r.where.empty()) {
        if (r.unitId < 0 && data.FindUnitId(r.unitName) < 0)
            orvascoEngine::CErrorLog::Instance().Out("%s: <addmap> names unit \"%s\", which the battle list's <id> "
                                                     "does not hold; no unit is placed",
                                                     r.where.c_str(), r.unitName.c_str());
        // Only a placement with reference flag 0 has its cell noted, together with the element's
        // place for a later message.
        if (r.referenceFlag == 0)
            data.placedCells.push_back({r.cell, r.where});
    }
    AppendPlaceCommands(UnitOf(r.unitId, r.unitName, data), r.cell, r.facing, r.cutIn, r.referenceFlag, referenceId,
                        r.direction, list);
}

void BuildExit(const ExitRecord& r, const CSlgBattleData& data, CCommandList* list)
{
    AppendExitCommands(UnitOf(r.unitId, r.unitName, data), r.exitKind, list);
}

void BuildDeleteUnitByName(const std::string& name, const CSlgBattleData& data, CCommandList* list)
{
    AppendDeleteUnitCommands(data.FindUnitId(name), list);
}

void BuildSetWeaponByName(const std::string& name, const CSlgBattleData& data, CCommandList* list)
{
    AppendWeaponCommands(data.FindUnitId(name), list);
}

void BuildUnitParam(const UnitParamRecord& r, const CSlgBattleData& data, CCommandList* list)
{
    std::vector<std::int32_t> values;
    // For LOVE the target's id is the whole value list, and the AI parameters are ignored.
    if (r.kind == unit_param::LOVE) {
        values.push_back(data.FindUnitId(r.ai.targetName));
    } else if (!r.ai.targetName.empty()) {
        const int target = data.FindUnitId(r.ai.targetName);
        // Negative parameters stand for the target: {-1, 5} with target 8 becomes {8, 5}. Without
        // a target name the branch below passes them on unchanged.
        for (std::int32_t p : r.ai.params)
            values.push_back(p < 0 ? target : p);
    } else {
        values = r.ai.params;
    }
    // An ACTION takes its sub-kind from the AI record's type, and r.subKind is not used.
    const int subKind = r.kind == unit_param::ACTION ? r.ai.type : r.subKind;
    // The target may be a side word here, unlike in the other builders, so -3 to -1 are meaningful
    // values. The command carries its values itself and needs no arguments on the stack.
    list->Append(new CChangeUnitParamCommand(ResolveUnitReference(r.target, data), r.kind, subKind, std::move(values)));
}

void BuildBattle(const ScriptBattleRecord& r, CCommandList* list)
{
    AppendBattleCommands(r.battleId, r.animation, r.side, list);
}

void BuildSally(const SallyRecord& r, const CSlgBattleData& data, CCommandList* list)
{
    // A name without id would push -1, which ends its group early and leaves the rest of the
    // values on the stack: it is left out.
    auto idsOf = [&data](const std::vector<std::string>& names) {
        // The order of the names is kept and gaps close up: ids 4, unknown, 7 give {4, 7}.
        std::vector<int> ids;
        for (const std::string& name : names) {
            const int id = data.FindUnitId(name);
            if (id < 0) {
                orvascoEngine::CErrorLog::Instance().Out("map script: sortie unit \"%s\" unknown; left out",
                                                         name.c_str());
                continue;
            }
            ids.push_back(id);
        }
        return ids;
    };
    SortieArguments args;
    args.required = idsOf(r.required);
    args.fixed = idsOf(r.fixed);
    args.cells.assign(r.cells.begin(), r.cells.end());
    args.centre = r.centre;
    args.maximum = r.maximum;
    args.Append(list);
    Call(script_state::kSortie, list);
}

void BuildChangeChara(const ChangeCharaRecord& r, const CSlgBattleData& data, CCommandList* list)
{
    // The values go by position, level offset first and unit last, which differs from the record's
    // field order.
    ChangeCharaArguments{r.levelOffset, r.levelMode, r.train, CharaId(r.chara), UnitOf(r.unitId, r.unitName, data)}
        .Append(list);
    Call(script_state::kChangeChara, list);
}

} // namespace VDR
