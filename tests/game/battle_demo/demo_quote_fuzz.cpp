// Fuzzes the quote grammar: the input is read into a quote set (twice, as two files of one
// set), then every list is found by name and number and every slot is read.
#include <cstddef>
#include <cstdint>

#include "game/battle_demo/demo_quotes.h"
#include "tests/game/battle_demo/demo_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace VDR;
    fuzzsupport::CDemoFixtureFiles& fixtures = fuzzsupport::DemoFixtures();
    std::string name = fuzzsupport::RegisterInput(data, size);
    CSceneContext ctx;
    fixtures.root.AttachTo(ctx);
    {
        CDemoQuoteSet set;
        LoadDemoQuoteFile(set, name, ctx);
        LoadDemoQuoteFile(set, name, ctx);
        std::size_t length = 0;
        for (std::int32_t number = -1; number <= set.ListCount(); ++number) {
            const CDemoQuoteList* list = set.Find(number);
            if (!list)
                continue;
            for (int slot = -1; slot <= list->Size(); ++slot) {
                if (const CDemoQuote* quote = list->Get(slot))
                    length += quote->text.size();
            }
        }
        for (const char* list : {"", "CALM", "A", "B"})
            set.Find(set.FindNumber(list));
        (void)length;
    }
    ctx.gameRoot.Release();
    return 0;
}
