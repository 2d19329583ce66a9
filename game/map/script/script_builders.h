// The records that the map-script compiler fills, one per element, and the builders that turn
// them into commands. Names become ids while compiling; a name not in its table gives -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/gui/script_player.h"
#include "game/map/script/unit_param_command.h"

namespace VDR {

struct CDefinitionPlace;

class CSlgWorld;
class CSlgBattleData;

// Map states that the compiled scripts call.
namespace script_state {
enum : int {
    kAnnounce = 43, kSortie = 54, kCreateUnit = 55, kDeleteUnit = 56, kChangeChara = 57, kPlaceUnit = 58,
    kExitUnit = 59, kMakeWeapons = 60, kWaitInput = 61, kWaitCallback = 62, kSeWait = 63, kScriptedBattle = 66,
    kWaitFrames = 67
};
}

// The message, window and turn-display commands and the effect-script compiler come with the
// map's event layer; the map-script compiler reaches them through this. Without one bound,
// "<msg", "<state", "<phase" and "<effect" are read and compile to nothing (logged).
class IMapEventCommands {
public:
    virtual ~IMapEventCommands() = default;
    // Takes its MapMessageArguments (game/map/states/event_arguments.h).
    virtual CScriptCommand* NewMessageCommand() = 0;
    virtual CScriptCommand* NewShowWindowsCommand(bool visible) = 0;
    // Takes its TurnDisplaySlideArguments (game/map/states/event_arguments.h).
    virtual CScriptCommand* NewTurnDisplaySlideCommand() = 0;
    // Compiles an effect script into the list at its end; its names are those of data, the
    // battle list being read (the world may hold another list, or none, until the read ends).
    virtual void CompileEffectScript(CSlgWorld& world, const CSlgBattleData& data, CCommandList* list,
                                     const std::string& text, const CDefinitionPlace* place) = 0;
};

struct MessageRecord {
    int side = 0;
    int speaker = 0;
    std::string speakerName;
    std::string face;
    std::string text;
    bool hideName = false;
};

struct SoundRecord {
    int control = 0;
    std::string name;
    int frames = 0;
};

struct FadeRecord {
    int direction = 0;
    int frames = 0;
    int color = 0;
};

struct ScriptAiRecord {
    int type = 0;
    std::vector<std::int32_t> params;
    std::string targetName;
};

struct AddCharaRecord {
    int unitId = -1;
    std::string unitName;
    int train = -1;
    std::string chara;
    int side = 0;
    ScriptAiRecord ai;
    // Where the element stands, for the messages of a name that resolves to nothing
    // ("map script F, file \"x\", line l, column c"; empty: not said).
    std::string where;
};

struct AddMapRecord {
    int unitId = -1;
    std::string unitName;
    int cutIn = -1;
    int referenceFlag = 0;
    std::string referenceName;
    int direction = -1;
    int cell = 0;
    int facing = 0;
    std::string where;  // as AddCharaRecord's
};

struct ExitRecord {
    int unitId = -1;
    std::string unitName;
    int exitKind = -1;
};

struct UnitParamRecord {
    std::string target;
    int kind = 0;
    int subKind = 0;
    ScriptAiRecord ai;
};

struct ScriptBattleRecord {
    int battleId = -1;
    bool animation = false;
    int side = 0;
};

struct ConditionsRecord {
    int victory = 0;
    int lose = 0;
    int expert = 0;
    int show = 0;
};

struct SallyRecord {
    int maximum = 0;
    int centre = 0;
    std::vector<std::string> required;
    std::vector<std::string> fixed;
    std::vector<std::int32_t> cells;
};

struct ChangeCharaRecord {
    std::string unitName;
    int unitId = -1;
    std::string chara;
    int train = -1;
    int levelMode = 0;
    int levelOffset = 0;
};

CScriptCommand* NewPushCommand(int operand);

void AppendArrivalCommands(int unitId, int train, int chara, int side, int aiType,
                           const std::vector<std::int32_t>& params, CCommandList* list, int aiTarget);
void AppendPlaceAtCellCommands(int unitId, int cell, int facing, int cutIn, CCommandList* list);
void AppendPlaceCommands(int unitId, int cell, int facing, int cutIn, int referenceFlag, int referenceId,
                         int direction, CCommandList* list);
void AppendDeleteUnitCommands(int unitId, CCommandList* list);
void AppendExitCommands(int unitId, int exitKind, CCommandList* list);
void AppendWeaponCommands(int unitId, CCommandList* list);
void AppendBattleCommands(int battleId, bool animation, int side, CCommandList* list);
void AppendConditionsCommands(const ConditionsRecord& r, CCommandList* list);
void AppendWaitFramesCommands(int frames, CCommandList* list);

// "PLAYER" -3, "ENEMY" -2, "NETUTORAL" -1, else the unit-name table (-1 when absent).
int ResolveUnitReference(const std::string& name, const CSlgBattleData& data);

// The builders of the elements that need names resolved. events may be null (see above).
// data: the battle list being compiled (the map compiles it before the world holds it), where
// a speaker not on the map yet is found by its map id.
void BuildMessage(MessageRecord& r, CSlgWorld& world, CSlgBattleData* data, IMapEventCommands* events,
                  CCommandList* list);
void BuildAddChara(const AddCharaRecord& r, CSlgWorld& world, CSlgBattleData& data, CCommandList* list);
// An unknown character or unit name is logged with r.where; a cell is kept in data.placedCells
// for the check against the map once it is read.
void BuildAddMap(const AddMapRecord& r, CSlgBattleData& data, CCommandList* list);
void BuildExit(const ExitRecord& r, const CSlgBattleData& data, CCommandList* list);
void BuildDeleteUnitByName(const std::string& name, const CSlgBattleData& data, CCommandList* list);
void BuildSetWeaponByName(const std::string& name, const CSlgBattleData& data, CCommandList* list);
void BuildUnitParam(const UnitParamRecord& r, const CSlgBattleData& data, CCommandList* list);
void BuildBattle(const ScriptBattleRecord& r, CCommandList* list);
void BuildSally(const SallyRecord& r, const CSlgBattleData& data, CCommandList* list);
void BuildChangeChara(const ChangeCharaRecord& r, const CSlgBattleData& data, CCommandList* list);

} // namespace VDR
