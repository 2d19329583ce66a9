/*
 * Carries out one unit change of a map script. Execute gets the map world from the context,
 * ExecuteOn turns the target into one unit or the living units of a side, and Apply makes the
 * change that kind selects. What type means depends on kind: an amount mode for HP, EN and SP, set
 * or add for MENTAL, a command index for VALID, a strategy type for ACTION. ACTION takes the whole
 * value list, the other kinds at most its first value.
 */
#include "game/map/script/unit_param_command.h"

#include "engine/core/error_log.h"
#include "game/data/status_rules.h"
#include "game/map/ai/ai_strategies.h"

#include "game/map/states/state_stack.h"
#include "game/map/script/unit_param_keywords.h"
#include "game/map/world/world.h"
#include "game/tables/keyword_count.h"

namespace VDR {

// The unit changes of the map script: each counts its kind, and the words its value is made of.
VDR_KEYWORD_FAMILY(g_directionWords, KeywordGroup::MapAi, "direction", DirectionKeywords);

namespace {

// kind serves directly as a position in this table, so the unit_param enum and UnitParamKeywords
// must keep the same order: SP is 10 in the enum and the eleventh word.
VDR_KEYWORD_FAMILY(g_unitParamWords, KeywordGroup::MapAi, "unit change kind", UnitParamKeywords);
VDR_KEYWORD_FAMILY(g_amountModeWords, KeywordGroup::MapAi, "unit change amount", AmountModeKeywords);
VDR_KEYWORD_FAMILY(g_commandFlagWords, KeywordGroup::MapAi, "unit command", CommandFlagKeywords);
VDR_KEYWORD_FAMILY(g_actionStateWords, KeywordGroup::MapAi, "unit action state", ActionStateKeywords);

// The amount of an HP, EN or SP change: script values and ratios in 64 bits.
std::int64_t Amount(int mode, std::int64_t v, std::int64_t maximum, std::int64_t current)
{
    VDR_KEYWORD_HIT(g_amountModeWords, mode);
    switch (mode) {
    // Multiplies before dividing: a maximum of 250 and a v of 30 give 7500 / 100 = 75, while 30 /
    // 100 alone would be 0.
    case unit_param::RATIO_MAX: return maximum * v / 100;
    case unit_param::RATIO_CURRENT: return current * v / 100;
    default: return v;
    }
}

} // namespace

void CChangeUnitParamCommand::Execute(CSceneContext& ctx)
{
    if (auto* world = AsWorld(ctx)) {
        ExecuteOn(world);
        return;
    }
    orvascoEngine::CErrorLog::Instance().Out("unit change: the script does not run on a map world");
}

void CChangeUnitParamCommand::ExecuteOn(CSlgWorld* world)
{
    // A unit named by id is changed even when it is not alive, unlike the units of a side, so ACT
    // can still act on a dead one.
    if (target >= 0) {
        if (CMapUnit* u = world->FindUnit(target))
            Apply(u, world, false);
        return;
    }
    const int side = target == -3 ? unit_side::kPlayer : target == -2 ? unit_side::kEnemy : unit_side::kNeutral;
    // Iterates over a copy of the ids, so the loop stays valid if a change alters the side's list.
    const std::vector<std::int32_t> ids = *world->SideList(side);
    for (std::int32_t id : ids) {
        CMapUnit* u = world->FindUnit(id);
        if (u && u->IsAlive())
            Apply(u, world, true);
    }
}

void CChangeUnitParamCommand::Apply(CMapUnit* u, CSlgWorld* world, bool wholeSide)
{
    const std::int64_t v = values.empty() ? 0 : values.front();
    CMapUnitStatus& s = u->status;
    VDR_KEYWORD_HIT(g_unitParamWords, kind);
    switch (kind) {
    case unit_param::HP:
        // The amount is passed on as damage, not as the new HP.
        u->AddHpDamage(Amount(type, v, s.battle[CBattleValues::kHp], s.GetHp()));
        break;
    case unit_param::EN:
        AddEnUsed(&s, Amount(type, v, s.battle[CBattleValues::kEn], s.GetEn()));
        break;
    case unit_param::SP:
        AddSpUsed(&s, Amount(type, v, s.fund[CFundValues::kSp], s.GetSp()));
        break;
    case unit_param::MENTAL:
        // Setting is the script's own choice and stays unclamped; adding keeps 50..150.
        if (type == 0)
            s.morale = static_cast<std::int32_t>(v);
        else
            AddMorale(&s, v);
        break;
    case unit_param::ACT:
        // Action states are not positions, so the value is searched in the pairs: 4 counts
        // position 1, AFTER, and any negative v is taken as -1, position 5.
        VDR_KEYWORD_HIT(g_actionStateWords, KeywordPairIndex(ActionStateKeywords, v >= 0 ? static_cast<int>(v) : -1));
        if (v >= 0)
            u->placement.actionState = static_cast<std::int32_t>(v);
        else
            u->placement.actionState = u->placement.actionState == unit_state::kDead ? unit_state::kDeadEvent
                                                                                    : unit_state::kRemoved;
        break;
    case unit_param::WAY:
        // Facing, like APPER and LOVE below, changes only for a unit named by id; a whole-side
        // command leaves it alone.
        if (!wholeSide) {
            VDR_KEYWORD_HIT(g_directionWords, v);
            u->placement.facing = static_cast<std::int32_t>(v);
        }
        break;
    case unit_param::APPER:
        if (!wholeSide)
            u->placement.revealed = v != 0 ? 1 : 0;
        break;
    case unit_param::VALID:
        // type indexes the commands array below, so it is checked before the write.
        if (type < 0 || type >= unit_command::kCount) {
            orvascoEngine::CErrorLog::Instance().Out("unit change: command index %d outside 0..6", type);
            break;
        }
        VDR_KEYWORD_HIT(g_commandFlagWords, type);
        u->placement.commands[type] = v != 0 ? 1 : 0;
        break;
    case unit_param::ACTION:
        u->ai.reset();
        if (world->aiFactory) {
            // Called once for each unit, so on a whole side every unit gets its own strategy from
            // the same type and values.
            u->ai = world->aiFactory->CreateAi(type, values);
            // A type the factory does not know: never a unit without a strategy. The player's own units stay the player's, the others stand.
            if (!u->ai) {
                orvascoEngine::CErrorLog::Instance().Out(
                    "unit change: no strategy of type %d with %zu values for unit %d; it falls back by side", type,
                    values.size(), u->id);
                u->ai = world->aiFactory->CreateAi(u->side == unit_side::kPlayer ? ai_type::PLAYER : ai_type::NO,
                                                   {});
            }
        }
        break;
    case unit_param::LOVE:
        if (!wholeSide)
            u->AddLinkedUnit(static_cast<std::int32_t>(v));
        break;
    default:  // STATE and unknown kinds change nothing
        break;
    }
}

} // namespace VDR
