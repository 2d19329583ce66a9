#include "game/map/command/deploy_unit.h"

#include <memory>

#include "engine/core/error_log.h"
#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/progress_store.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/world/map_services.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A battle list's training block counts its elements as a unit is built from it.
VDR_KEYWORD_FAMILY(g_trainTagWords, KeywordGroup::Scripts, "training block element", TrainTagKeywords);

void CountTrainTags([[maybe_unused]] const CRosterRecord& record)
{
#if VDR_KEYWORD_COUNT
    for (int i = 0; i < static_cast<int>(TrainTagKeywords.size()); ++i)
        if ((record.trainTags & (1u << i)) != 0)
            VDR_KEYWORD_HIT(g_trainTagWords, i);
#endif
}

bool IsHandoverPlay(const CProgressStore& progress)
{
    return progress.TestFlag("HANDOVER", 1) || progress.TestFlag("HANDOVER", 2);
}

// The training record of the battle list under number, a default one filed there first when the
// list defines none.
CRosterRecord TrainingRecordCopy(CSlgWorld& world, std::int32_t number)
{
    if (const CRosterRecord* r = world.FindCharaGrowth(number))
        return *r;
    CRosterRecord fresh;
    world.AddCharaGrowth(number, fresh);
    return fresh;
}

std::unique_ptr<IAiStrategy> BuildAi(CSlgWorld& world, std::int32_t type, const std::vector<std::int32_t>& params,
                                     std::int32_t side)
{
    std::unique_ptr<IAiStrategy> ai;
    if (world.aiFactory)
        ai = world.aiFactory->CreateAi(type, params);
    else
        ai = CreateAi(type, params);
    if (ai)
        return ai;
    // An enemy or neutral that fell back to the player's strategy would get the player's
    // reaction ring in a computer phase; they stand still instead.
    const int fallback = side == unit_side::kPlayer ? ai_type::PLAYER : ai_type::NO;
    orvascoEngine::CErrorLog::Instance().Out("deploy: no strategy of type %d with %d parameters; type %d instead",
                                             type, static_cast<int>(params.size()), fallback);
    if (world.aiFactory)
        return world.aiFactory->CreateAi(fallback, {});
    return CreateAi(fallback, {});
}

// The key of a character id in the character list, for messages; empty when none has it.
std::string CharacterKey(std::int32_t characterId)
{
    for (const auto& [key, id] : GlobalTables().charaIds.Entries())
        if (id == characterId)
            return key;
    return std::string();
}

} // namespace

int DeployUnit(std::int32_t characterId, std::int32_t unitId, std::int32_t side, std::int32_t trainRecord,
               std::int32_t aiType, const std::vector<std::int32_t>& aiParams, CMapUnit& unit, CSlgWorld& world,
               const std::string& addedAt)
{
    CCharaDatabase* characters = world.databases.characters;
    if (!characters || !characters->Find(characterId)) {
        const std::string key = CharacterKey(characterId);
        if (addedAt.empty())
            orvascoEngine::CErrorLog::Instance().Out("deploy: character %d (\"%s\") has no definition", characterId,
                                                     key.c_str());
        else if (characterId >= 0)
            orvascoEngine::CErrorLog::Instance().Out("%s: <addchara> adds character \"%s\" (%d), which no character "
                                                     "file defines; no unit is added",
                                                     addedAt.c_str(), key.c_str(), characterId);
        return deploy_result::kNoCharacter;
    }
    unit.id = unitId;
    unit.side = side;
    CProgressStore* progress = WorldProgress(world);

    if (trainRecord < 0) {
        CRosterRecord fallback(characterId);
        CRosterRecord* roster = progress ? progress->GetRoster(characterId, true) : &fallback;
        characters->ApplyLevelChange(unit.status, characterId, roster, 0);
    } else {
        CRosterRecord copy = TrainingRecordCopy(world, trainRecord);
        if (side == unit_side::kEnemy && progress && IsHandoverPlay(*progress)) {
            std::int32_t raise = 0;
            if (!progress->GetFlag(GlobalTables().flagIds.Find("ENEMY_TRAIN"), &raise))
                raise = 0;
            copy.AddTrainingLevels(raise);
        }
        characters->ApplyLevelChange(unit.status, characterId, &copy, 0);
        CountTrainTags(copy);
        if (side == unit_side::kPlayer && progress) {
            // From here on the character's progress continues from its roster record, which the
            // map's result commit writes back into.
            CRosterRecord* roster = progress->GetRoster(characterId, true);
            *roster = copy;
            roster->characterId = ResolveCharaAlias(characterId);
            trainRecord = -1;
        }
    }
    unit.battleRecordIndex = trainRecord;

    if (CAbilityRegistry* items = world.databases.items)
        ApplyStatusItemsOnPlacement(&unit, *items);

    unit.ai = BuildAi(world, aiType, aiParams, side);
    if (auto* base = dynamic_cast<CAiStrategyBase*>(unit.ai.get()))
        base->AdjustWait(&unit);
    return deploy_result::kOk;
}

} // namespace VDR
