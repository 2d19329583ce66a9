// Plain doubles of the battle data and the strategy factory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/map/world/ai_strategy.h"
#include "game/map/world/battle_data.h"
#include "game/map/world/map_unit.h"

namespace VDR::test {

// Stands in for the map's battle data and for the strategies that drive its units, with answers a
// test can set or read directly. The battle data keeps names and rosters in maps that its add
// methods fill and its find methods search, while its script lookups find nothing and its end
// checks stay false, so it decides no battle. The factory logs each request before answering it,
// and the strategies it builds hold their parameters and count the status and upkeep calls they
// receive.
class CPlainBattleData : public IBattleData {
public:
    bool Reload(int, CSlgWorld*) override { return true; }
    std::string MapFile() const override { return ""; }
    int FactoryId() const override { return factoryId; }
    void SetFactoryId(int id) override { factoryId = id; }
    void SetEffectFile(const std::string& name) override { effectFile = name; }
    CCommandList* GetFunction(int) override { return nullptr; }
    int FindFunction(const std::string&) const override { return -1; }
    int FindUnitName(const std::string& name) const override
    {
        auto it = unitNames.find(name);
        return it == unitNames.end() ? -1 : it->second;
    }
    void AddUnitName(const std::string& name, int unitId) override { unitNames[name] = unitId; }
    int FindVariableId(const std::string&) const override { return -1; }
    // The pointer leads into the map's own node, so adding other rosters leaves it valid; adding
    // the same index again overwrites the record it points to.
    const CRosterRecord* FindRoster(int index) const override
    {
        auto it = rosters.find(index);
        return it == rosters.end() ? nullptr : &it->second;
    }
    void AddRoster(int index, const CRosterRecord& record) override { rosters.insert_or_assign(index, record); }
    bool CheckLose(CSlgWorld*) override { return false; }
    bool CheckExpert(CSlgWorld*) override { return false; }
    bool CheckVictory(CSlgWorld*) override { return false; }

    int factoryId = -1;
    std::string effectFile;
    std::map<std::string, int> unitNames;
    std::map<int, CRosterRecord> rosters;
};

// A strategy that stores what built it and counts what it was asked.
class CRecordingAi : public IAiStrategy {
public:
    CRecordingAi(int type, std::vector<std::int32_t> params) : type(type), params(std::move(params)) {}
    // Goes through ExportParams, so the archive gets the same type and parameters that an export
    // gives.
    void Serialize(orvascoEngine::ISaveArchive* ar) override
    {
        CAiParamRecord r;
        ExportParams(&r);
        r.Serialize(ar);
    }
    bool IsComputer() const override { return type != 0; }
    void TickStatusCounters(CMapUnit*, CSlgWorld*) override { ++ticks; }
    void PhaseStartUpkeep(CMapUnit*, CSlgWorld*, bool, bool) override { ++upkeeps; }
    int ChooseExchangeWeapon(CMapUnit*, int, int, int, CSlgWorld*, int, int) const override { return -2; }
    // The event number itself is the change, with no clamping: event 3 takes morale 100 to 103.
    void ChangeMoraleByPersonality(CMapUnit* unit, int event) override { unit->status.morale += event; }
    void ExportParams(CAiParamRecord* out) const override
    {
        out->type = type;
        out->params = params;
    }

    int type;
    std::vector<std::int32_t> params;
    int ticks = 0;
    int upkeeps = 0;
};

class CRecordingAiFactory : public IAiFactory {
public:
    std::unique_ptr<IAiStrategy> CreateAi(int type, const std::vector<std::int32_t>& params) override
    {
        // Logged before the range check, so a refused type such as 12 returns null yet still
        // leaves its entry here.
        built.emplace_back(type, params);
        if (type < 0 || type > 11)
            return nullptr;
        return std::make_unique<CRecordingAi>(type, params);
    }
    std::vector<std::pair<int, std::vector<std::int32_t>>> built;
};

} // namespace VDR::test
