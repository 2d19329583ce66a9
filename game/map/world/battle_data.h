// What the world needs of the parsed battle-list file of its map. The battle-list reader
// implements it; the world owns the object it is given.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "game/data/progress_store.h"

namespace VDR {

class CSlgWorld;
class CCommandList;

class IBattleData {
public:
    virtual ~IBattleData() = default;
    // Reads the battle-list file of a battle number into this object again (resume).
    virtual bool Reload(int battleNumber, CSlgWorld* world) = 0;
    // The map file the battle list names.
    virtual std::string MapFile() const = 0;
    // The file the data was read from, for messages; empty when there is none.
    virtual std::string SourceFile() const { return std::string(); }
    // State-table variant, -1 when the file names none.
    virtual int FactoryId() const = 0;
    virtual void SetFactoryId(int id) = 0;
    virtual void SetEffectFile(const std::string& name) = 0;
    // The command list of a script function, or of the empty function -1.
    virtual CCommandList* GetFunction(int id) = 0;
    virtual int FindFunction(const std::string& name) const = 0;
    // Unit names of the scripts: name -> unit id (-1 when absent).
    virtual int FindUnitName(const std::string& name) const = 0;
    virtual void AddUnitName(const std::string& name, int unitId) = 0;
    // Map variables of the scripts: name -> world variable index (-1 when absent).
    virtual int FindVariableId(const std::string& name) const = 0;
    // Roster records of the training blocks by index.
    virtual const CRosterRecord* FindRoster(int index) const = 0;
    virtual void AddRoster(int index, const CRosterRecord& record) = 0;
    virtual bool CheckLose(CSlgWorld* world) = 0;
    virtual bool CheckExpert(CSlgWorld* world) = 0;
    virtual bool CheckVictory(CSlgWorld* world) = 0;
    // Adds the faces the scripts may show (their messages' speakers and the characters they
    // add), so that the map can load their pictures while it opens; none by default.
    virtual void CollectScriptFaces(std::set<std::int32_t>* faces) const {}
    // Logs each cell the scripts place a unit on that lies outside a map of cellCount cells
    // (the map is read after the battle list); none by default.
    virtual void CheckPlaces(int cellCount) const {}
    // Where the script element that adds the unit as that character names the character
    // ("map script F, file \"x\", line l, column c"), for the message of a character that
    // cannot be made; empty when no script adds it so.
    virtual std::string WhereUnitIsAdded(int unitId, int characterId) const { return std::string(); }
};

} // namespace VDR
