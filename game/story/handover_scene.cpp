#include "game/story/handover_scene.h"

#include <algorithm>
#include <vector>

#include "game/adventure/party_commands.h"
#include "game/data/progress_store.h"

namespace VDR {

void StartNewCycle(const CPartyData& data, int fairyStage, bool cleared)
{
    CProgressStore* store = data.progress;
    if (!store)
        return;
    CProgressSummary& summary = store->Summary();
    summary.ints[0] = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{summary.ints[0]} + 1, INT32_MAX));
    std::int32_t& bp = summary.ints[CProgressSummary::kBp];
    std::int32_t& fp = summary.ints[CProgressSummary::kFp];
    // 64 bits: three hundred characters' refunds at the caps pass the int range.
    std::int64_t bpTotal = bp;
    std::int64_t fpTotal = fp;
    // A copy: a refund never changes the id set, but the walk must not depend on that.
    const std::vector<std::int32_t> ids(store->Ids().begin(), store->Ids().end());
    for (std::int32_t id : ids) {
        bp = bp > kBpCap ? static_cast<std::int32_t>(kBpCap) : 0;
        fp = fp > kFpCap ? static_cast<std::int32_t>(kFpCap) : 0;
        ChangeCharaValue(id, kCharaBack, -1, -1, -1, data);
        bpTotal += bp;
        fpTotal += fp;
    }
    bp = static_cast<std::int32_t>(std::min<std::int64_t>(bpTotal / 2, kBpCap));
    fp = static_cast<std::int32_t>(std::min<std::int64_t>(fpTotal / 2, kFpCap));
    store->SetFlag("ENEMY_TRAIN", fairyStage);
    store->SetFlag("VICTORY", 0);
    store->SetFlag("HANDOVER", cleared ? 2 : 1);
}

} // namespace VDR
