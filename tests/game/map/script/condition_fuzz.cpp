// Fuzzes the condition compiler: every text compiles to a tree no deeper than the limit,
// which is evaluated with an exchange and then with a map-weapon hit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script_fuzz_support.h"

namespace {

int Depth(const VDR::CSlgCondition* node)
{
    if (auto* g = dynamic_cast<const VDR::CCondGroup*>(node)) {
        int d = 0;
        for (const auto& c : g->children)
            d = std::max(d, Depth(c.get()));
        return d + 1;
    }
    if (auto* n = dynamic_cast<const VDR::CCondNot*>(node))
        return Depth(n->child.get()) + 1;
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::FixtureWorld f(true);
    f.data->unitNames.Add("HERO", 0);
    f.data->unitNames.Add("BOSS", 2);
    f.data->variableNames.Add("COUNT", 0);
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t stop = 0;
    auto tree = VDR::CondParse(*f.data, text, &stop);
    if (stop > text.size() || Depth(tree.get()) > VDR::kMaxConditionLevels)
        std::abort();
    f.UseMapWeapon(false);
    tree->Evaluate(f.world);
    f.UseMapWeapon(true);
    tree->Evaluate(f.world);
    return 0;
}
