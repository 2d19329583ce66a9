// Fuzzes the battle animation definition grammar: the input is loaded as a definition file
// (registered as "!0", so that an include of "!0" reaches the include guard) beside fixture
// symbol and quote files; then every section is picked at every roll, every step name makes its
// clip, and every group chooses.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/mt_random.h"
#include "game/battle_demo/demo_definition.h"
#include "game/gui/movie_clip.h"
#include "game/map/world/map_unit.h"
#include "tests/game/battle_demo/demo_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace VDR;
    // The input first: it is "!0", the symbol fixture "!1" and the quote fixture "!2".
    std::string name = fuzzsupport::RegisterInput(data, size);
    fuzzsupport::CDemoFixtureFiles& fixtures = fuzzsupport::DemoFixtures();
    CSceneContext ctx;
    fixtures.root.AttachTo(ctx);
    {
        CDemoDefinition def;
        LoadDemoDefinition(def, name, ctx);
        for (int section = -1; section <= kDemoSectionCount; ++section) {
            for (int roll = 1; roll <= 100; ++roll)
                def.PickSectionSymbol(section, roll);
        }
        ctx.isUpdatePass = true;
        for (const char* step : fuzzsupport::kDemoStepNames) {
            std::unique_ptr<CMovieClip> clip(def.SelectSymbol(step, 50));
            clip->Process(ctx);
        }
        CMapUnit unit;
        unit.status.battle[CBattleValues::kHp] = 50;
        CMapUnit other;
        other.status.id = 3;
        orvascoEngine::CMtRandom::Shared().Seed(7);
        for (const auto& [group, conditions] : def.Groups()) {
            def.ChooseQuote(group, 10, &unit, &other, ctx, false);
            def.ChooseQuote(group, 0, &unit, nullptr, ctx, true);
        }
        for (const char* list : {"", "CALM", "HURT", "NONE"})
            def.ChooseQuote(list, 0, &unit, &other, ctx, true);
    }
    ctx.gameRoot.Release();
    return 0;
}
