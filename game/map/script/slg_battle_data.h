// The battle-list file of a map as the map runs it: the map file and its state-table variant,
// the script functions by id with their names, the battle-event sets, the victory, defeat and
// expert conditions, the training records, the effect symbols and the unit and variable names.
// One per map, owned by the world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/core/text_util.h"
#include "game/gui/symbol_manager.h"
#include "game/defs/definition_reader.h"
#include "game/map/world/battle_data.h"
#include "game/map/states/clip_state.h"
#include "game/map/script/condition.h"

namespace VDR {

class CCommandList;
class CGuiDef;
class IMapEventCommands;
// The four battle-event records of one named set, compiled from a "<battle" element.
class BattleEventSet;

class CSlgBattleData;

// The compilers the battle-list reader hands the texts of its elements to. An unbound
// compiler compiles nothing: the element is still read and its name still takes its id.
struct SlgTextCompilers {
    std::function<std::unique_ptr<CSlgCondition>(const CSlgBattleData&, const std::string&)> condition;
    std::function<std::shared_ptr<BattleEventSet>(CSlgBattleData&, const std::string&)> battleEvents;
    // *stop: where the compilation stopped; the text's size when it compiled whole.
    std::function<orvascoEngine::ref_ptr<CCommandList>(CSlgWorld&, CSlgBattleData&, const std::string&, std::size_t* stop)>
        script;
};

class CSlgBattleData : public IBattleData {
public:
    // Ids 0..80 are map states; script functions named in the file count on from here.
    static constexpr int kFirstFunctionId = 81;
    static constexpr int kNoFunction = -1;

    // Empty, with the preset function names and the empty function; the condition and map-script
    // compilers are bound.
    CSlgBattleData();
    ~CSlgBattleData() override;
    CSlgBattleData(const CSlgBattleData&) = delete;
    CSlgBattleData& operator=(const CSlgBattleData&) = delete;

    // Back to the constructed state; the compilers and the GUI set stay bound.
    void Clear();

    // --- IBattleData ---
    // Clears and reads the battle list of the battle number's step in the world's scenario
    // entry again; false when no file could be read.
    bool Reload(int battleNumber, CSlgWorld* world) override;
    std::string MapFile() const override { return mapFile; }
    int FactoryId() const override { return mapKind; }
    void SetFactoryId(int id) override { mapKind = id; }
    // Loads the effect symbols from the file.
    void SetEffectFile(const std::string& name) override;
    // Loads a GUI definition file into the bound GUI definition set (none bound: nothing).
    void LoadResultPanels(const std::string& path);
    CCommandList* GetFunction(int id) override { return GetFunctionRef(id).get(); }
    int FindFunction(const std::string& name) const override { return functionNames.Find(name); }
    int FindUnitName(const std::string& name) const override { return unitNames.Find(name); }
    void AddUnitName(const std::string& name, int unitId) override { unitNames.Add(name, unitId); }
    int FindVariableId(const std::string& name) const override { return variableNames.Find(name); }
    const CRosterRecord* FindRoster(int index) const override;
    void AddRoster(int index, const CRosterRecord& record) override { AddTrainRecord(index, record); }
    bool CheckVictory(CSlgWorld* world) override;
    bool CheckLose(CSlgWorld* world) override;
    bool CheckExpert(CSlgWorld* world) override;

    // The list of a function id; the empty function for an id without one. Never null.
    const orvascoEngine::ref_ptr<CCommandList>& GetFunctionRef(int id) const;
    // The set of a battle id, null when none.
    BattleEventSet* GetBattleEvents(int battleId) const;
    int FindUnitId(const std::string& name) const { return unitNames.Find(name); }
    // The id of a function name; a new name gets 81 + the number of names.
    int DeclareFunction(const std::string& name);
    // Stores the list under the name's id; an id that has a list keeps its first one.
    void RegisterFunction(const std::string& name, const orvascoEngine::ref_ptr<CCommandList>& list);
    // The name gets the number of battle names as its id (a known name keeps its id); an id
    // that has a set keeps it. A null set only names the id.
    void AddBattleEvents(const std::string& name, std::shared_ptr<BattleEventSet> set);
    // An index that has a record keeps it.
    void AddTrainRecord(int index, const CRosterRecord& record);

    std::string mapFile;
    // The battle-list file being read and where in it the piece being compiled lies (its
    // line starts only while the file is read): the compilers' and the lists' messages name it.
    CDefinitionPlace place;
    std::string SourceFile() const override { return place.file; }
    // The name of the map script being compiled, for messages (empty outside one).
    std::string scriptName;
    // The cells the scripts' "<addmap" elements place units on, with where each element stands:
    // the map is read after the battle list, so they are checked against it then.
    struct PlacedCell {
        int cell;
        std::string where;
    };
    std::vector<PlacedCell> placedCells;
    void CheckPlaces(int cellCount) const override;
    // The scripts' calls of functions that had no list when they were compiled (named nowhere
    // yet, or declared only), with where each name stands: once the file is read, those still
    // without one are said (CheckCalls).
    struct ScriptCall {
        std::string name;
        int id;
        std::string element;
        std::string where;
    };
    std::vector<ScriptCall> calls;
    // Where each function's "<fun" element starts in the file's text (the first of a name).
    std::map<std::string, std::size_t> functionAt;
    // Logs each call that reaches no function (see calls); lineStarts place the functions.
    void CheckCalls(const std::vector<std::size_t>* lineStarts) const;
    // Where each "<addchara" names its character, by unit and character id (the first).
    std::map<std::pair<int, int>, std::string> addedCharacters;
    std::string WhereUnitIsAdded(int unitId, int characterId) const override;
    int mapKind = -1;
    std::map<int, orvascoEngine::ref_ptr<CCommandList>> functions;
    orvascoEngine::CNameTable functionNames;
    // Sets are held through their own deleters, so this layer needs no complete type.
    std::map<int, std::shared_ptr<BattleEventSet>> battleEvents;
    orvascoEngine::CNameTable battleNames;
    std::vector<std::unique_ptr<CSlgCondition>> victoryList, loseList, expertList;
    std::map<int, CRosterRecord> trainRecords;
    CSlgSymbolManager effectSymbols;
    std::string effectFile;
    orvascoEngine::CNameTable unitNames;
    orvascoEngine::CNameTable variableNames;

    // Bound by the map scene: the compilers and the scene's GUI definition set, into which the
    // "<victory" element loads its file (not owned; null loads nothing).
    SlgTextCompilers compilers;
    CGuiDef* guiDefinitions = nullptr;
    // Bound by the map scene: the event layer's commands for the map-script compiler (not
    // owned; null compiles those elements to nothing).
    IMapEventCommands* eventCommands = nullptr;
    // Expression names of messages whose speaker did not exist when they were compiled, by
    // text index; the message command resolves them when it runs.
    std::map<int, std::string> messageFaces;
    // The window side of every message, by text index: the texts made ahead are made as that
    // window will show them.
    std::map<int, int> messageSides;
    // The faces the compiled scripts may show: their messages' speakers known when compiled and
    // the characters their "<addchara" elements add.
    std::set<std::int32_t> scriptFaces;
    void CollectScriptFaces(std::set<std::int32_t>* faces) const override
    {
        faces->insert(scriptFaces.begin(), scriptFaces.end());
    }

private:
    enum ListKind : int { kVictoryList, kLoseList, kExpertList, kListCount };
    void SetPresets();
    // The active condition of a list; false while that list is already being checked.
    bool CheckList(ListKind kind, CSlgWorld* world);

    bool m_checking[kListCount] = {false, false, false};
    // A list that named itself has been reported once.
    bool m_reportedLoop[kListCount] = {false, false, false};
};

// Reads a battle-list file into the data (fresh start when world variable -24 is not 0, resume
// when it is 0). An unreadable file reads nothing. Stops at the first place the text does not
// match, keeping everything read before it (logged with the file and the offset), and so does
// each map script (also with the line and column). False when the file could not be read.
bool LoadSlgBattleFile(CSlgBattleData& data, const std::string& path, CSlgWorld& world);
// New battle data for a battle number of the world's scenario entry (its step file), with the
// map scene's GUI definition set and event commands bound (either may be null); null when no
// file could be read. What the map scene's services hand it.
std::unique_ptr<CSlgBattleData> LoadBattleDataOf(int battleNumber, CSlgWorld& world, CGuiDef* guiDefinitions,
                                                 IMapEventCommands* events);
// The grammar over a joined text; true when it matched to its end, else *stop is where the
// last element ended. A map script that stops compiling is logged with the file's name and the
// line and column its line starts give (one line without them).
bool ParseSlgBattleText(CSlgBattleData& data, const std::string& text, CSlgWorld& world,
                        std::size_t* stop = nullptr, const std::string& file = {},
                        const std::vector<std::size_t>* lineStarts = nullptr);

// The map variable the battle list declares under name (its "<flag>" block), read or written
// in the world. A name it lacks, or a world without battle data, reads and writes variable -1.
int MapVariableByName(CSlgWorld& world, const std::string& name);
void SetMapVariableByName(CSlgWorld& world, const std::string& name, int value);

} // namespace VDR
