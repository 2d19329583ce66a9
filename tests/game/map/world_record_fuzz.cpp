// Fuzzes the continue-file record of the world. A refused load changes nothing; an accepted
// one stores a record that loads back and stores to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/files/save_archive.h"
#include "game/map/view/map_view.h"
#include "game/map/world/world.h"

namespace {

using namespace VDR;

class CKeptAi : public IAiStrategy {
public:
    CKeptAi(int type, std::vector<std::int32_t> params) : record() { record.type = type; record.params = std::move(params); }
    void Serialize(orvascoEngine::ISaveArchive* ar) override { record.Serialize(ar); }
    bool IsComputer() const override { return record.type != 0; }
    // The record only is read back; what else a strategy is asked is counted.
    void TickStatusCounters(CMapUnit*, CSlgWorld*) override { ++asked; }
    void PhaseStartUpkeep(CMapUnit*, CSlgWorld*, bool, bool) override { ++asked; }
    int ChooseExchangeWeapon(CMapUnit*, int, int, int, CSlgWorld*, int, int) const override { return -3; }
    void ChangeMoraleByPersonality(CMapUnit*, int) override { ++asked; }
    void ExportParams(CAiParamRecord* out) const override { *out = record; }
    CAiParamRecord record;
    int asked = 0;
};

class CKeptAiFactory : public IAiFactory {
public:
    std::unique_ptr<IAiStrategy> CreateAi(int type, const std::vector<std::int32_t>& params) override
    {
        if (type < 0 || type > 11)
            return nullptr;
        return std::make_unique<CKeptAi>(type, params);
    }
};

std::vector<std::uint8_t> Store(CSlgWorld* world)
{
    orvascoEngine::CSaveArchive ar;
    ar.SetStoring(true);
    world->Serialize(&ar);
    return *ar.GetBuffer();
}

bool Load(CSlgWorld* world, const std::uint8_t* data, std::size_t size)
{
    orvascoEngine::CSaveArchive ar;
    ar.GetBuffer()->assign(data, data + size);
    ar.SetStoring(false);
    return world->LoadWorld(&ar);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CKeptAiFactory factory;
    CSlgWorld world;
    world.aiFactory = &factory;
    auto unit = std::make_unique<CMapUnit>();
    unit->id = 5;
    unit->side = 1;
    world.AddUnit(5, std::move(unit), true);
    world.SetVariable(1, 2);
    const std::vector<std::uint8_t> before = Store(&world);
    if (!Load(&world, data, size)) {
        if (Store(&world) != before)
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> first = Store(&world);
    CSlgWorld again;
    again.aiFactory = &factory;
    if (!Load(&again, first.data(), first.size()))
        std::abort();
    if (Store(&again) != first)
        std::abort();
    // The resume rebuild runs over whatever the record holds (no databases here): units,
    // weapons and partners it names may be missing.
    again.SetMap(orvascoEngine::make_ref<CSlgMap>());
    again.ReloadBattleData();
    for (const auto& [id, u] : again.units) {
        int x = 0, y = 0;
        again.SetVariable(world_var::kActingUnit, id);
        again.GetTargetScreenPos(3, &x, &y);
    }
    return 0;
}
