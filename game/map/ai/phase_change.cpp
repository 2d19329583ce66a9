/*
 * Runs the change from one side's phase to the next. CPhaseChangeState::OnInit steps to the next
 * side that has units, readies the units of all three sides, starts the upkeep and shows that
 * side's banner. Update waits for the banner and then calls the phase-start event, after which
 * OnMessage goes on to the victory check and back to the caller, with a detour when an
 * announcement is due. The order matters: NextPhaseSide stores the new side in the world's
 * variables before PrepareSidePhase reads it. ApplyPhaseStartUpkeep works on a single unit and
 * leaves the phase alone.
 */
#include "game/map/ai/phase_change.h"

#include <algorithm>
#include <cstdint>

#include "game/data/ability_effect.h"
#include "game/data/items.h"
#include "game/data/skill_effects.h"
#include "game/data/status_rules.h"
#include "game/gui/movie_clip.h"
#include "game/gui/scene_context.h"
#include "game/gui/symbol_manager.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/map_view.h"
#include "game/map/view/effect_layer.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/event_arguments.h"
#include "game/map/flow_arguments.h"
#include "game/map/map_state_ids.h"
#include "game/map/view/turn_display.h"
#include "game/map/world.h"

namespace VDR {

namespace {

int Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi)
{
    // std::clamp is undefined when hi lies below lo, so a negative maximum collapses the range to
    // lo: bounds of 0 and -5 give 0.
    if (hi < lo)
        hi = lo;
    return static_cast<int>(std::clamp(v, lo, hi));
}

} // namespace

// A null unit or one without a strategy counts as not computer-controlled, and CPlayerAi answers
// false too.
bool IsComputerControlled(const CMapUnit* unit) { return unit && unit->ai && unit->ai->IsComputer(); }

// Returns the new side, or -1 when its list is missing or empty. The step is stored even then, so
// calling again moves on: from side 0 with side 1 empty, the first call stores 1 and returns -1,
// the second stores 2.
int NextPhaseSide(CSlgWorld& world)
{
    int side = world.GetVariable(world_var::kPhaseSide);
    int next = 1;
    if (side == 0) {
        next = 1;
    } else if (side == 1) {
        next = 2;
    } else if (side == 2) {
        next = 0;
        // The turn number rises only on the step from side 2 back to side 0, so a turn spans three
        // phases, skipped ones included.
        world.SetVariable(world_var::kTurn, world.GetVariable(world_var::kTurn) + 1);
    }
    world.SetVariable(world_var::kPhaseSide, next);
    // Counters tick on each step, also when the side stepped onto turns out to be empty.
    world.TickAllStatusCounters();
    const auto* list = world.SideList(next);
    return list && !list->empty() ? next : -1;
}

void PrepareSidePhase(CSlgWorld& world, int side)
{
    auto* list = world.SideList(side);
    if (!list)
        return;
    // computerPlayerIds is rebuilt only while the stored phase side is 0; readying the player list
    // in another phase leaves it as it was.
    const bool playerPhaseStart = side == unit_side::kPlayer && world.GetVariable(world_var::kPhaseSide) == 0;
    if (playerPhaseStart)
        world.computerPlayerIds.clear();
    // The loop walks a copy, so a deletion that touched the side's list could not upset it. The
    // list is then replaced by the survivors in their old order, which also drops ids without a
    // unit.
    const std::vector<std::int32_t> ids = *list;
    std::vector<std::int32_t> kept;
    for (std::int32_t id : ids) {
        CMapUnit* unit = world.FindUnit(id);
        if (!unit)
            continue;
        const int state = unit->placement.actionState;
        if (state >= unit_state::kDead && state <= unit_state::kRemoved) {
            // A fallen player unit that is not computer-controlled leaves the list but is not
            // deleted here.
            if (unit->side != unit_side::kPlayer || IsComputerControlled(unit))
                world.DeleteUnit(id);
            continue;
        }
        if (playerPhaseStart && IsComputerControlled(unit))
            world.computerPlayerIds.push_back(id);
        unit->placement.actionState = unit_state::kBefore;
        kept.push_back(id);
    }
    *list = std::move(kept);
}

void PrepareAllSides(CSlgWorld& world)
{
    for (int side = 0; side < 3; ++side)
        PrepareSidePhase(world, side);
}

void ApplyPhaseStartUpkeep(CMapUnit* unit, CSlgWorld* world, const AiRegistries& registries, bool entering, bool reset)
{
    CMapUnitStatus& s = unit->status;
    if (reset) {
        s.morale = 100;
        s.supportAttacksLeft = 0;
        s.supportDefencesLeft = 0;
    }
    // Has to follow the reset, which would otherwise overwrite the bonus with 100.
    if (entering && s.killCount >= 50)
        AddMorale(&s, 5);
    for (int flag : {CMapUnitStatus::kFlagHit, CMapUnitStatus::kFlagConcent, CMapUnitStatus::kFlagFaith,
                     CMapUnitStatus::kFlagDefence, CMapUnitStatus::kFlagCharge})
        s.effectFlags[flag] = 0;
    if (entering) {
        if (s.GetSkillLevel(skill::BATTLESPIRIT) > 0)
            AddMorale(&s, 5);
    } else if (s.GetSkillLevel(skill::FIGHTUP) > 0) {
        AddMorale(&s, 2);
    }
    const CAbilityRegistry* skills = registries.skills;
    const CAbilityRegistry* items = registries.items;
    auto applySkill = [&](int id) {
        if (skills)
            skills->ApplyToUnit(unit, s.GetSkillLevel(id), id);
    };
    // The first skill found in the order S, M, L is the one applied, so a unit holding both S and
    // L gets only S.
    for (int id : {skill::HP_RECOVER_S, skill::HP_RECOVER_M, skill::HP_RECOVER_L}) {
        if (s.HasSkill(id)) {
            applySkill(id);
            break;
        }
    }
    // Stays true unless an EN recovery skill, CHALICE_CONECT or kItemRunehand takes the place of
    // the flat 5 EN below. The skills clear it even when there is no registry to apply them.
    bool naturalEn = true;
    for (int id : {skill::EN_RECOVER_S, skill::EN_RECOVER_M, skill::EN_RECOVER_L}) {
        if (s.HasSkill(id)) {
            applySkill(id);
            naturalEn = false;
            break;
        }
    }
    // The value counts SP spent, so lowering it gives SP back: 23 spent becomes 13, and 7 becomes
    // 0.
    if (s.GetSkillLevel(skill::SPRECOVER) > 0)
        s.SetSpUsed(Clamp(static_cast<std::int64_t>(s.GetSpUsed()) - 10, 0, s.fund[CFundValues::kSp]));
    // The count is set to the level, not added to, so unused supports do not pile up. Without the
    // skill it keeps its earlier value.
    if (int level = s.GetSkillLevel(skill::BACKUPATTACK); level > 0)
        s.supportAttacksLeft = level;
    if (int level = s.GetSkillLevel(skill::BACKUPDEFENCE); level > 0)
        s.supportDefencesLeft = level;
    if (s.HasSkill(skill::CHALICE_CONECT)) {
        applySkill(skill::CHALICE_CONECT);
        naturalEn = false;
    }
    for (int id : {static_cast<int>(skill::SELDANE), static_cast<int>(skill::TRUE_DIVISION)}) {
        if (s.HasSkill(id))
            applySkill(id);
    }
    if (items) {
        // EARRING and RIBBON count at the side's phase starts, once per piece; a deployment
        // is no phase start.
        ApplyUpkeepItems(unit, world, *items, !entering);
        if (s.HasItem(kItemRunehand))
            naturalEn = false;
    }
    const int maxEn = s.battle[CBattleValues::kEn];
    if (naturalEn)
        s.used[CBattleValues::kEn] = Clamp(static_cast<std::int64_t>(s.used[CBattleValues::kEn]) - 5, 0, maxEn);
    // A unit off the map has no cell to take from.
    const CGridCell* cell = world ? world->GetCell(unit->placement.cell) : nullptr;
    if (!cell)
        return;
    const std::int64_t maxHp = s.battle[CBattleValues::kHp];
    // Negative damage heals, so a positive hpChange restores HP: 10 percent of 5500 is passed as
    // -550, while -10 is passed as 550 damage.
    unit->AddHpDamage(-(static_cast<std::int64_t>(cell->terrain.hpChange) * maxHp / 100));
    if (s.GetHp() <= 0)
        s.used[CBattleValues::kHp] -= 10;
    // Dividing by -100 turns a gain into less EN used: enChange 10 with a maximum of 200 gives
    // -20. The clamp keeps the amount used between 0 and the maximum.
    const std::int64_t enDelta = static_cast<std::int64_t>(maxEn) * cell->terrain.enChange / -100;
    s.used[CBattleValues::kEn] = Clamp(s.used[CBattleValues::kEn] + enDelta, 0, maxEn);
}

CPhaseChangeState::CPhaseChangeState()
{
    m_banner.SetParentPointer(this);
    m_banner.SetActive(false);
    m_banner.SetVisible(false);
}

CPhaseChangeState::~CPhaseChangeState() = default;

// Each clip sits at the index of its side, which is how OnInit and Update find it again. A clip
// that could not be created leaves its slot empty, and both cope with that.
void CPhaseChangeState::Reset(CSceneContext& ctx)
{
    static const char* const kNames[kBannerNames] = {"PLAYER_PHASE", "ENEMY_PHASE", "NEUTRAL_PHASE"};
    CSlgWorld* world = AsWorld(ctx);
    m_banner.DeleteAllChildren();
    if (!world || !world->symbols)
        return;
    for (int i = 0; i < kBannerNames; ++i) {
        CGuiObject* clip = world->symbols->CreateInstanceByName(kNames[i]);
        if (clip) {
            // AddChild hands back the child it displaced, and this code is responsible for
            // deleting it.
            CGuiObject* old = m_banner.AddChild(clip, i);
            delete old;
        }
    }
}

void CPhaseChangeState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world) {
        SetState(kReturn);
        return;
    }
    int side = -1;
    // Three steps visit each side once from any starting side, ending with the one that has just
    // played.
    for (int tries = 0; tries < 3 && side < 0; ++tries)
        side = NextPhaseSide(*world);
    if (side < 0) {
        // No side has units: the map is lost.
        PhaseAnswer{PhaseAnswer::kLose}.Push(ctx);
        SetState(kReturn);
        return;
    }
    // Runs once the new side is stored, and before the upkeep so that fallen units have already
    // left the lists.
    PrepareAllSides(*world);
    world->StartSideUpkeep(side);
    if (world->effectLayer && world->effectLayer->turnDisplay)
        world->effectLayer->turnDisplay->Reset(ctx);
    m_banner.SetState(side);
    if (CGuiObject* child = m_banner.GetChild(side))
        child->Reset(ctx);
    m_banner.SetActive(true);
    m_banner.SetVisible(true);
    SetState(kBanner);
}

void CPhaseChangeState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case kBanner: {
        CTurnDisplay* display = world && world->effectLayer ? world->effectLayer->turnDisplay : nullptr;
        if (display && display->IsBusy())
            break;
        // The banner ends only when the turn display is idle and the clip has finished; a missing
        // clip does not hold it up.
        auto* clip = dynamic_cast<CMovieClip*>(m_banner.GetChild(m_banner.GetState()));
        if (clip && !clip->IsFinished())
            break;
        m_banner.SetActive(false);
        m_banner.SetVisible(false);
        SetState(kCallPhaseStartEvent);
        break;
    }
    case kReturn:
        // The state moves on before ReturnState, so a further Update falls to the default case and
        // cannot return twice.
        SetState(kReturned);
        ReturnState();
        break;
    case kCallPhaseStartEvent:
        CallState(map_state::kPhaseStartEvent);
        break;
    case kCallVictoryCheck:
        CallState(map_state::kVictoryCheck);
        break;
    case kCallAnnounce:
        CallState(map_state::kAnnounce);
        break;
    default:
        break;
    }
}

void CPhaseChangeState::OnMessage(int id, CSceneContext& ctx)
{
    switch (id) {
    case map_state::kVictoryCheck:
        if (VictoryCheckAnswer::Peek(ctx).result == VictoryCheckResult::kExpert && !ctx.valueStack.empty()) {
            // The expert answer is consumed here, before the announcement's arguments go onto the
            // stack, so the caller does not receive it as the phase's answer.
            VictoryCheckAnswer::Pop(ctx);
            ctx.variables[world_var::kProficiency] += 1;
            AnnounceArguments::ExpertAchieved().Push(ctx);
            CSlgWorld* world = AsWorld(ctx);
            if (world && world->effectLayer && world->effectLayer->turnDisplay)
                world->effectLayer->turnDisplay->UpdateInfoText(*world);
            SetState(kCallAnnounce);
        } else {
            // Any other answer stays on the stack as this phase's answer.
            SetState(kReturn);
        }
        break;
    case map_state::kAnnounce:
    case map_state::kPhaseStartEvent:
        // An announcement leads back to the victory check, since the expert answer took the place
        // of a result that could end the phase change.
        SetState(kCallVictoryCheck);
        break;
    default:
        SetState(kReturn);
        break;
    }
}

void CPhaseChangeState::UpdateChildren(CSceneContext& ctx)
{
    if (m_banner.IsActive())
        m_banner.Process(ctx);
}

void CPhaseChangeState::DrawChildren(CSceneContext& ctx)
{
    if (m_banner.IsVisible())
        m_banner.Process(ctx);
}

} // namespace VDR
