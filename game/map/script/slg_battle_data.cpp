/*
 * Keeps what one map's battle list compiles to and answers the running map from it. The
 * constructor binds the text compilers and sets the preset functions; Reload clears the data and
 * has LoadSlgBattleFile fill it again. Names become ids in the name tables, and command lists and
 * event sets are stored and fetched by those ids. Calls and placements that can't be judged during
 * reading are collected, so CheckCalls belongs after the whole file is read and CheckPlaces after
 * the map's cell count is known.
 */
#include "game/map/script/slg_battle_data.h"

#include "engine/core/error_log.h"
#include "game/data/scenario_table.h"
#include "game/gui/gui_def.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "game/map/script/battle_events.h"
#include "game/map/script/script_keywords.h"
#include "game/map/script/script_parser.h"
#include "game/map/world/world.h"

namespace VDR {

using orvascoEngine::ref_ptr;

VDR_KEYWORD_FAMILY(g_battleListTagWords, KeywordGroup::Scripts, "battle list element", BattleListTagKeywords);

CSlgBattleData::CSlgBattleData()
{
    // The condition compiler gets the data read-only; the event and script compilers get it
    // writable.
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

// Runs on empty tables, from the constructor and as the last step of Clear. The four map states
// have ids below kFirstFunctionId, so they can't meet an id that DeclareFunction hands out.
void CSlgBattleData::SetPresets()
{
    // Map states that scripts call by name, and "NONE", the empty function.
    functionNames.Add("VICTORY_VIEW", 41);
    functionNames.Add("ATTACK_DEL", 20);
    functionNames.Add("PENALTY", 69);
    functionNames.Add("MENU_SELECT", 2);
    functionNames.Add("NONE", kNoFunction);
    // GetFunctionRef falls back to this entry without testing for it, so it must exist from
    // construction on and again after Clear.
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
    scriptFaces.clear();
    placedCells.clear();
    calls.clear();
    functionAt.clear();
    addedCharacters.clear();
    unitNames.Clear();
    variableNames.Clear();
    for (int kind = 0; kind < kListCount; ++kind) {
        m_checking[kind] = false;
        m_reportedLoop[kind] = false;
    }
    // Has to follow the clears above, which also took away the preset names and the empty
    // function.
    SetPresets();
}

void CSlgBattleData::CheckPlaces(int cellCount) const
{
    // Only logs; the collected cells stay as they are. With 400 cells, 399 passes while 400 and -1
    // are reported.
    for (const PlacedCell& placed : placedCells)
        if (placed.cell < 0 || placed.cell >= cellCount)
            orvascoEngine::CErrorLog::Instance().Out("%s: <addmap> places its unit on cell %d, outside the map's "
                                                     "%d cells (0 to %d); the unit stays off the map",
                                                     placed.where.c_str(), placed.cell, cellCount, cellCount - 1);
}

void CSlgBattleData::CheckCalls(const std::vector<std::size_t>* lineStarts) const
{
    for (const ScriptCall& call : calls) {
        // The name is looked up afresh because call.id dates from compiling, when the name may
        // have had no id yet.
        const int id = FindFunction(call.name);
        auto it = id >= kFirstFunctionId ? functions.find(id) : functions.end();
        if (it != functions.end() && it->second) {
            // Defined after the call (or around it: a function gets its id when its body has
            // ended), so the call was compiled before its name had an id.
            if (call.id >= 0)
                continue;
            auto at = functionAt.find(call.name);
            std::string line;
            // Without line starts, or without a recorded position for the function, the message
            // goes out with no line number.
            if (at != functionAt.end() && lineStarts) {
                std::size_t number = 0, column = 0;
                DefinitionTextPosition(*lineStarts, at->second, &number, &column);
                line = " (line " + std::to_string(number) + ")";
            }
            orvascoEngine::CErrorLog::Instance().Out(
                "%s: %s names function \"%s\", which <def> does not declare and whose <fun>%s is read only after it; "
                "the call does nothing",
                call.where.c_str(), call.element.c_str(), call.name.c_str(), line.c_str());
        } else if (id >= 0) {
            orvascoEngine::CErrorLog::Instance().Out("%s: %s names function \"%s\", which <def> declares but no <fun> "
                                                     "defines; the call does nothing",
                                                     call.where.c_str(), call.element.c_str(), call.name.c_str());
        } else {
            orvascoEngine::CErrorLog::Instance().Out("%s: %s names function \"%s\", which no <fun> defines; the call "
                                                     "does nothing",
                                                     call.where.c_str(), call.element.c_str(), call.name.c_str());
        }
    }
}

std::string CSlgBattleData::WhereUnitIsAdded(int unitId, int characterId) const
{
    auto it = addedCharacters.find({unitId, characterId});
    return it == addedCharacters.end() ? std::string() : it->second;
}

bool CSlgBattleData::Reload(int battleNumber, CSlgWorld* world)
{
    // Clearing comes before the checks, so even a reload that returns false has dropped the
    // previous battle's functions, conditions and names.
    Clear();
    if (!world || !world->scenario)
        return false;
    return LoadSlgBattleFile(*this, world->scenario->GetStepFile(battleNumber), *world);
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
    // The pointer leads into trainRecords and dies with Clear, so it must not be held across a
    // Reload.
    auto it = trainRecords.find(index);
    return it == trainRecords.end() ? nullptr : &it->second;
}

// Asks the world which entry of the list is active now and evaluates that one alone. No world, an
// index outside the list or an empty slot gives false. The three local arrays are indexed by
// ListKind and must follow its order.
bool CSlgBattleData::CheckList(ListKind kind, CSlgWorld* world)
{
    static const char* const kNames[kListCount] = {"VICTORY", "LOSE", "EXPERT"};
    static constexpr int (CSlgWorld::*kActiveIndex[kListCount])() = {&CSlgWorld::VictoryIndex, &CSlgWorld::LoseIndex,
                                                                    &CSlgWorld::ExpertIndex};
    const std::vector<std::unique_ptr<CSlgCondition>>* lists[kListCount] = {&victoryList, &loseList, &expertList};
    if (!world)
        return false;
    // A list that names itself, directly or through another list, would ask itself for ever:
    // where it meets itself it answers false.
    if (m_checking[kind]) {
        // Logged once per list until Clear resets the flag, however often the looping condition is
        // asked.
        if (!m_reportedLoop[kind]) {
            m_reportedLoop[kind] = true;
            orvascoEngine::CErrorLog::Instance().Out(
                "battle list \"%s\": condition list %s names itself; it counts as false where it meets itself",
                place.file.c_str(), kNames[kind]);
        }
        return false;
    }
    const std::vector<std::unique_ptr<CSlgCondition>>& list = *lists[kind];
    const int i = (world->*kActiveIndex[kind])();
    if (i < 0 || static_cast<size_t>(i) >= list.size() || !list[static_cast<size_t>(i)])
        return false;
    // Adding kind to kVic relies on the three list tags standing in a row in ListKind's order.
    VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kVic + static_cast<int>(kind));
    VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kCheck);
    // Evaluating can lead back into CheckList. If the victory condition asks for the lose list and
    // that one asks for victory, the inner victory call finds this flag set and returns false; the
    // lose condition goes on with that answer, and the outer call still returns its own result.
    m_checking[kind] = true;
    const bool result = list[static_cast<size_t>(i)]->Evaluate(*world);
    m_checking[kind] = false;
    return result;
}

bool CSlgBattleData::CheckVictory(CSlgWorld* world)
{
    return CheckList(kVictoryList, world);
}

bool CSlgBattleData::CheckLose(CSlgWorld* world)
{
    return CheckList(kLoseList, world);
}

bool CSlgBattleData::CheckExpert(CSlgWorld* world)
{
    return CheckList(kExpertList, world);
}

const ref_ptr<CCommandList>& CSlgBattleData::GetFunctionRef(int id) const
{
    // The result refers to an entry of functions, which Clear destroys; a caller that may outlive
    // a Reload needs its own ref_ptr copy.
    auto it = functions.find(id);
    if (it == functions.end() || !it->second)
        it = functions.find(kNoFunction);
    return it->second;
}

BattleEventSet* CSlgBattleData::GetBattleEvents(int battleId) const
{
    auto it = battleEvents.find(battleId);
    if (it == battleEvents.end())
        return nullptr;
    VDR_KEYWORD_HIT(g_battleListTagWords, battle_list_tag::kBattle);
    return it->second.get();
}

int CSlgBattleData::DeclareFunction(const std::string& name)
{
    int id = functionNames.Find(name);
    // An id of -1 means either an unknown name or NONE, whose id is kNoFunction, so NONE is told
    // apart by its text and gets no new id.
    if (id == -1 && name != "NONE") {
        // With the five presets in the table the first new name gets 81 + 5 = 86, the next 87. Ids
        // stay distinct as long as names are only added between clears.
        id = kFirstFunctionId + static_cast<int>(functionNames.Size());
        functionNames.Add(name, id);
    }
    return id;
}

void CSlgBattleData::RegisterFunction(const std::string& name, const ref_ptr<CCommandList>& list)
{
    // The name takes its id even when the list is null. NONE yields -1, which the presets have
    // filled, so defining it ends in the message below and can't replace the empty function.
    const int id = DeclareFunction(name);
    if (!list)
        return;
    auto it = functions.find(id);
    if (it != functions.end() && it->second) {
        orvascoEngine::CErrorLog::Instance().Out("battle list: function \"%s\" defined again; the first stays", name.c_str());
        return;
    }
    functions[id] = list;
    // The function's element acts each time its first command runs.
    VDR_KEYWORD_MARK(*list, g_battleListTagWords, battle_list_tag::kFun, 0);
}

void CSlgBattleData::AddBattleEvents(const std::string& name, std::shared_ptr<BattleEventSet> set)
{
    // The size is read before the name goes in: the first name gets 0, the second 1. The id is
    // then looked up, since a known name keeps its old one and the size would be wrong for it.
    battleNames.Add(name, static_cast<std::int32_t>(battleNames.Size()));
    const int id = battleNames.Find(name);
    // Only a real set occupies the id, so a null one leaves room for a later set of the same name.
    if (set && !battleEvents.count(id))
        battleEvents.emplace(id, std::move(set));
}

void CSlgBattleData::AddTrainRecord(int index, const CRosterRecord& record)
{
    // emplace does nothing for an index already present; assigning through [] would replace the
    // first record.
    trainRecords.emplace(index, record);
}

namespace {

int MapVariableId(const CSlgWorld& world, const std::string& name)
{
    return world.BattleData() ? world.BattleData()->FindVariableId(name) : -1;
}

} // namespace

int MapVariableByName(CSlgWorld& world, const std::string& name)
{
    // The name is resolved at each call, so the id comes from the battle data the world holds at
    // that moment.
    return world.GetVariable(MapVariableId(world, name));
}

void SetMapVariableByName(CSlgWorld& world, const std::string& name, int value)
{
    world.SetVariable(MapVariableId(world, name), value);
}

} // namespace VDR
