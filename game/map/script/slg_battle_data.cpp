#include "game/map/script/slg_battle_data.h"

#include "engine/core/error_log.h"
#include "game/data/scenario_table.h"
#include "game/gui/gui_def.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "game/map/script/battle_events.h"
#include "game/map/script/script_parser.h"
#include "game/map/world.h"

namespace VDR {

using orvascoEngine::ref_ptr;

CSlgBattleData::CSlgBattleData()
{
    compilers.condition = [](const CSlgBattleData& data, const std::string& text) -> std::unique_ptr<CSlgCondition> {
        return CondParse(data, text);
    };
    compilers.battleEvents = [](CSlgBattleData& data, const std::string& text) {
        return BattleEventParse(data, text);
    };
    compilers.script = [](CSlgWorld& world, CSlgBattleData& data, const std::string& text, std::size_t* stop) {
        return ScriptParse(world, data, text, stop);
    };
    SetPresets();
}

CSlgBattleData::~CSlgBattleData() = default;

void CSlgBattleData::SetPresets()
{
    // Map states that scripts call by name, and "NONE", the empty function.
    functionNames.Add("VICTORY_VIEW", 41);
    functionNames.Add("ATTACK_DEL", 20);
    functionNames.Add("PENALTY", 69);
    functionNames.Add("MENU_SELECT", 2);
    functionNames.Add("NONE", kNoFunction);
    auto* empty = new CCommandList;
    empty->Append(new CReturnCommand);
    functions[kNoFunction] = ref_ptr<CCommandList>(empty, true);
}

void CSlgBattleData::Clear()
{
    mapFile.clear();
    mapKind = -1;
    functions.clear();
    functionNames.Clear();
    battleEvents.clear();
    battleNames.Clear();
    victoryList.clear();
    loseList.clear();
    expertList.clear();
    trainRecords.clear();
    effectSymbols.Clear();
    effectFile.clear();
    messageFaces.clear();
    unitNames.Clear();
    variableNames.Clear();
    SetPresets();
}

bool CSlgBattleData::Reload(int battleNumber, CSlgWorld* world)
{
    Clear();
    if (!world || !world->sharedEntry)
        return false;
    return LoadSlgBattleFile(*this, world->sharedEntry->GetStepFile(battleNumber), *world);
}

void CSlgBattleData::SetEffectFile(const std::string& name)
{
    effectFile = name;
    effectSymbols.LoadFile(name);
}

void CSlgBattleData::LoadResultPanels(const std::string& path)
{
    if (guiDefinitions)
        guiDefinitions->LoadFile(path);
}

const CRosterRecord* CSlgBattleData::FindRoster(int index) const
{
    auto it = trainRecords.find(index);
    return it == trainRecords.end() ? nullptr : &it->second;
}

namespace {

bool CheckList(const std::vector<std::unique_ptr<CSlgCondition>>& list, int indexVariable, CSlgWorld* world)
{
    if (!world)
        return false;
    const int i = world->GetVariable(indexVariable);
    if (i < 0 || static_cast<size_t>(i) >= list.size() || !list[static_cast<size_t>(i)])
        return false;
    return list[static_cast<size_t>(i)]->Evaluate(*world);
}

} // namespace

bool CSlgBattleData::CheckVictory(CSlgWorld* world)
{
    return CheckList(victoryList, world_var::kVictoryIndex, world);
}

bool CSlgBattleData::CheckLose(CSlgWorld* world)
{
    return CheckList(loseList, world_var::kLoseIndex, world);
}

bool CSlgBattleData::CheckExpert(CSlgWorld* world)
{
    return CheckList(expertList, world_var::kExpertIndex, world);
}

const ref_ptr<CCommandList>& CSlgBattleData::GetFunctionRef(int id) const
{
    auto it = functions.find(id);
    if (it == functions.end() || !it->second)
        it = functions.find(kNoFunction);
    return it->second;
}

BattleEventSet* CSlgBattleData::GetBattleEvents(int battleId) const
{
    auto it = battleEvents.find(battleId);
    return it == battleEvents.end() ? nullptr : it->second.get();
}

int CSlgBattleData::DeclareFunction(const std::string& name)
{
    int id = functionNames.Find(name);
    if (id == -1 && name != "NONE") {
        id = kFirstFunctionId + static_cast<int>(functionNames.Size());
        functionNames.Add(name, id);
    }
    return id;
}

void CSlgBattleData::RegisterFunction(const std::string& name, const ref_ptr<CCommandList>& list)
{
    const int id = DeclareFunction(name);
    if (!list)
        return;
    auto it = functions.find(id);
    if (it != functions.end() && it->second) {
        orvascoEngine::CErrorLog::Instance().Out("battle list: function \"%s\" defined again; the first stays", name.c_str());
        return;
    }
    functions[id] = list;
}

void CSlgBattleData::AddBattleEvents(const std::string& name, std::shared_ptr<BattleEventSet> set)
{
    battleNames.Add(name, static_cast<std::int32_t>(battleNames.Size()));
    const int id = battleNames.Find(name);
    if (set && !battleEvents.count(id))
        battleEvents.emplace(id, std::move(set));
}

void CSlgBattleData::AddTrainRecord(int index, const CRosterRecord& record)
{
    trainRecords.emplace(index, record);
}

} // namespace VDR
