#include "game/adventure/party_commands.h"

#include <algorithm>
#include <array>

#include "engine/core/int_clamp.h"
#include "game/adventure/adv_arguments.h"
#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/game_data_root.h"
#include "game/data/inter_unit_status.h"
#include "game/data/progress_store.h"
#include "game/gui/scene_context.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// The party commands count their words as they change the party.
VDR_KEYWORD_FAMILY(g_charaValueWords, KeywordGroup::Adventure, "party value", CharaValueKindKeywords);
VDR_KEYWORD_FAMILY(g_valueOpWords, KeywordGroup::Adventure, "party value operation", ValueOpKeywords);
VDR_KEYWORD_FAMILY(g_validCtrlWords, KeywordGroup::Adventure, "valid list control", ValidCtrlKeywords);
VDR_KEYWORD_FAMILY(g_trainAllWords, KeywordGroup::Adventure, "train_all control", TrainAllCtrlKeywords);

// Skill levels past this one all cost what this one costs (the price tables end earlier).
constexpr std::int64_t kLevelTableEnd = 16;

std::int64_t ClampSteps(std::int64_t steps) { return std::clamp<std::int64_t>(steps, 0, 10); }

// The FP that the training of a record cost: six fund increments and the trained skills.
std::int64_t FundRefund(const CRosterRecord& r, const CAbilityRegistry* skills)
{
    std::int64_t fund = 0;
    for (int i = CFundValues::kStrength; i <= CFundValues::kSkill; ++i)
        fund += r.trainFund[i];
    std::int64_t refund = 6 * fund;
    if (!skills)
        return refund;
    for (const CIdValue& s : r.skillLevels) {
        bool levelled = std::find(kTrainableSkillIds.begin(), kTrainableSkillIds.end(), s.id) !=
                        kTrainableSkillIds.end();
        if (!levelled) {
            refund += skills->GetLevelValue(s.id, s.value);
            continue;
        }
        // Levels 1..L; a saved level can be huge, and the price stops changing at the table's end.
        std::int64_t level = s.value;
        std::int64_t walked = std::min(level, kLevelTableEnd);
        for (std::int64_t l = 1; l <= walked; ++l)
            refund += skills->GetLevelValue(s.id, static_cast<int>(l));
        if (level > kLevelTableEnd)
            refund += (level - kLevelTableEnd) * skills->GetLevelValue(s.id, static_cast<int>(kLevelTableEnd));
    }
    return refund;
}

// The weapon cost rank a character's status folds to from its chain, the one the weapon
// training page charges by: a child's rank counts only above A (0), so a child of A under a
// parent of C pays, and gets back, C's prices.
int WeaponRankOf(const CCharaDatabase* characters, std::int32_t id)
{
    const CCharaDefinition* def = characters ? characters->Find(id) : nullptr;
    if (!def)
        return -1;
    CInterUnitStatus folded;
    def->BuildStatus(folded, false);
    return folded.weaponCostRank;
}

std::int64_t BattleRefund(const CRosterRecord& r, CCharaDatabase* characters, std::int32_t c)
{
    static constexpr std::array<std::pair<int, int>, 4> kRows = {{
        {CBattleValues::kHp, kTrainHp},
        {CBattleValues::kEn, kTrainEn},
        {CBattleValues::kTough, kTrainTough},
        {CBattleValues::kQuick, kTrainQuick},
    }};
    std::int64_t refund = 0;
    for (auto [value, row] : kRows) {
        std::int64_t steps = ClampSteps(r.trainSteps[value]);
        for (int k = 1; k <= steps; ++k)
            refund += BattleTrainingCost(row, k);
    }
    int rank = WeaponRankOf(characters, c);
    std::int64_t level = ClampSteps(r.weaponLevel);
    for (int l = 1; l <= level; ++l)
        refund += WeaponTrainingCost(rank, l);
    return refund;
}

void GainExperience(CRosterRecord& r, int type, std::int64_t value, std::int64_t max)
{
    std::int64_t n = type == kValueAbs ? value : r.expNext + value;
    std::int64_t levels = 0;
    if (n > kExpPerLevel) {
        if (max < 0) {
            // No cap: whole levels at once, so a huge gain costs no loop.
            levels = (n - 1) / kExpPerLevel;
            n -= levels * kExpPerLevel;
        } else {
            std::int64_t room = std::max<std::int64_t>(0, max - r.level);
            levels = std::min(room, (n - 1) / kExpPerLevel);
            n -= levels * kExpPerLevel;
            if (n > kExpPerLevel)
                n = kExpPerLevel;
        }
    }
    r.level = orvascoEngine::ClampToInt(r.level + levels);
    r.expNext = orvascoEngine::ClampToInt(n);
}

} // namespace

std::int64_t AddPointsClamped(std::int64_t value, std::int64_t delta, std::int64_t cap)
{
    if (value > cap)
        return cap;
    constexpr std::int64_t kDeltaBound = std::int64_t{1} << 40;
    return std::clamp<std::int64_t>(value + std::clamp(delta, -kDeltaBound, kDeltaBound), 0, cap);
}

void AddBattlePoints(CProgressStore& store, std::int64_t delta)
{
    std::int32_t& bp = store.Summary().ints[CProgressSummary::kBp];
    bp = static_cast<std::int32_t>(AddPointsClamped(bp, delta, kBpCap));
}

void AddFundPoints(CProgressStore& store, std::int64_t delta)
{
    std::int32_t& fp = store.Summary().ints[CProgressSummary::kFp];
    fp = static_cast<std::int32_t>(AddPointsClamped(fp, delta, kFpCap));
}

void ChangeCharaValue(std::int32_t c, int kind, int type, std::int64_t value, std::int64_t max,
                      const CPartyData& data)
{
    if (!data.progress || kind < kCharaExp || kind > kCharaDel)
        return;
    VDR_KEYWORD_HIT(g_charaValueWords, kind);
    VDR_KEYWORD_HIT(g_valueOpWords, type);
    // Script values are 64-bit; far past any cap, so no sum below can overflow.
    constexpr std::int64_t kValueBound = std::int64_t{1} << 40;
    value = std::clamp(value, -kValueBound, kValueBound);
    max = std::clamp(max, -kValueBound, kValueBound);
    CProgressStore& store = *data.progress;
    bool creates = kind == kCharaChange || kind == kCharaCopy;
    // A negative source (a key missing from the character list) never gains a record.
    if (creates && c < 0)
        return;
    CRosterRecord* r = store.GetRoster(c, creates);
    if (!r)
        return;
    switch (kind) {
    case kCharaExp:
        GainExperience(*r, type, value, max);
        break;
    case kCharaKill: {
        std::int64_t kills = type == kValueAbs ? value : r->killCount + value;
        r->killCount = orvascoEngine::ClampToInt(kills);
        break;
    }
    case kCharaChange:
    case kCharaCopy: {
        if (value < 0 || value > INT32_MAX)
            break;
        auto target = static_cast<std::int32_t>(value);
        CRosterRecord source = *r;
        CRosterRecord* t = store.GetRoster(target, true);
        if (!t)
            break;
        *t = source;
        t->characterId = ResolveCharaAlias(target);
        if (kind == kCharaChange) {
            // Moving a record onto itself keeps it.
            if (ResolveCharaAlias(c) != ResolveCharaAlias(target))
                store.RemoveRoster(c);
        } else {
            t->skillLevels.clear();
            t->items.clear();
        }
        break;
    }
    case kCharaBack:
        AddBattlePoints(store, BattleRefund(*r, data.characters, c));
        AddFundPoints(store, FundRefund(*r, data.skills));
        break;
    case kCharaClear:
        for (int i = 0; i < CFundValues::kCount; ++i)
            r->trainFund[i] = 0;
        for (int i = 0; i < CBattleValues::kCount; ++i)
            r->trainSteps[i] = 0;
        r->weaponLevel = 0;
        r->skillLevels.clear();
        break;
    case kCharaDel:
        store.RemoveRoster(c);
        break;
    default:
        break;
    }
}

void ChangeCharaValue(std::int32_t c, int kind, int type, std::int64_t value, std::int64_t max, CSceneContext& ctx)
{
    IGameDataRoot* data = GameDataOf(ctx);
    if (!data)
        return;
    ChangeCharaValue(c, kind, type, value, max, CPartyData{&data->Progress(), &data->Characters(), &data->Skills()});
}

void CValidListCommand::Execute(CSceneContext& ctx)
{
    IGameDataRoot* data = GameDataOf(ctx);
    CProgressStore* store = data ? &data->Progress() : nullptr;
    int ctrl = GetState();
    VDR_KEYWORD_HIT(g_validCtrlWords, ctrl);
    if (ctrl == kValidClear) {
        if (store) {
            std::vector<std::int32_t> ids(store->Ids().begin(), store->Ids().end());
            for (std::int32_t id : ids)
                store->RemoveId(id);
        }
        return;
    }
    const ValidListArguments args = ValidListArguments::Pop(ctx);
    // The last id pushed first, as the stack gives them.
    for (auto id = args.ids.rbegin(); store && id != args.ids.rend(); ++id)
        ctrl == kValidAdd ? store->AddId(*id) : store->RemoveId(*id);
}

void CTrainCommand::Execute(CSceneContext& ctx) { ChangeCharaValue(character, kind, type, value, max, ctx); }

void CTrainAllCommand::Execute(CSceneContext& ctx)
{
    IGameDataRoot* data = GameDataOf(ctx);
    if (!data)
        return;
    VDR_KEYWORD_HIT(g_trainAllWords, ctrl);
    for (std::int32_t id : characters) {
        if (ctrl == kTrainAllNormal || data->Progress().HasId(id))
            ChangeCharaValue(id, kind, type, value, max, ctx);
    }
}

} // namespace VDR
