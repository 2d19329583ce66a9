/*
 * Lets the player pick the unit for the weapon in use. OnInit unlocks the input and switches the
 * range overlay on; Update turns a button release into a decision or a cancel, pushes one
 * TargetSelectResult and leaves through Finish, which locks the input and switches the weapon
 * range off. While pointing, the forecast panel is refilled only when the unit under the cursor
 * changes. Both the decision and the forecast depend on IsTargetValid, which reads range marks the
 * world must already hold. FillMapResultTotals stands apart and fills a result panel with the
 * map's totals.
 */
#include "game/map/command/target_state.h"

#include <cstdlib>

#include "engine/core/error_log.h"
#include "game/gui/weapon_fillers.h"
#include "game/gui/game_input.h"
#include "game/gui/help_window.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/map/view/map_view.h"
#include "game/map/world/range_marks.h"
#include "game/map/rules/attack_record.h"
#include "game/map/rules/battle_figures.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/world/map_services.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/view/status_panels.h"
#include "game/map/world/weapon_hooks.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

bool Released(CSceneContext& ctx, int button) { return ctx.input && ctx.input->GetButton(button) == kButtonReleased; }

} // namespace

void TargetSelectResult::Push(CSceneContext& ctx) const { ctx.PushValue(unitId); }

std::optional<TargetSelectResult> TargetSelectResult::Pop(CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return std::nullopt;
    return TargetSelectResult{ctx.TakeValue()};
}

void CTargetSelectState::OnInit(CSceneContext& ctx)
{
    SetState(kPointing);
    CSlgWorld* world = AsWorld(ctx);
    // Without these there is nothing to aim. A cancel is pushed before returning, so the caller
    // still finds an answer, and the input and overlay have not been touched yet.
    if (!world || !GetActingUnit(*world) || !world->WeaponInUse()) {
        orvascoEngine::CErrorLog::Instance().Out("CTargetSelectState: acting unit or weapon missing");
        TargetSelectResult{}.Push(ctx);
        ReturnState();
        return;
    }
    if (ctx.input) {
        ctx.input->SetLocked(false);
        // Dragging stays suspended for the whole choice; Finish lifts it, so each way out after
        // this point has to go through there.
        ctx.input->SetDragSuspended(true);
    }
    mapCursorEnabled = 1;
    if (COverlaySettings* s = OverlaySettings(*world)) {
        s->weaponRange = true;
        s->bright = true;
        s->highlight = true;
    }
    MoveCursorToFocus(*world, ctx);
    ShowHelpOnce(HelpTopicOfWeapon(world->WeaponInUse()->definition.kind), *world, ctx);
}

void CTargetSelectState::Reset(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    // Several kinds share a topic, so each topic is prepared once: FIGHT_COLLAB and MAGIC_COLLAB
    // both give 12, and the second is skipped. The loop needs the kinds from FIGHT to REFILL to be
    // consecutive numbers, and each topic to be below kHelpTopicCount.
    bool asked[kHelpTopicCount] = {};
    for (int kind = weapon_kind::FIGHT; kind <= weapon_kind::REFILL; ++kind) {
        const int topic = HelpTopicOfWeapon(kind);
        if (!asked[topic])
            PrepareHelpOnce(topic, *world, ctx);
        asked[topic] = true;
    }
}

int CTargetSelectState::HelpTopicOfWeapon(int kind)
{
    switch (kind) {
    case weapon_kind::FIGHT_COLLAB:
    case weapon_kind::MAGIC_COLLAB: return 12;
    case weapon_kind::FIGHT_COND:
    case weapon_kind::MAGIC_COND: return 11;
    case weapon_kind::STATUS: return 10;
    case weapon_kind::CURE: return 17;
    case weapon_kind::REFILL: return 18;
    // A kind without its own case gets the general topic, so a new weapon kind needs a case here
    // only if it has its own help.
    default: return 8;
    }
}

bool CTargetSelectState::IsTargetValid(CSlgWorld& world)
{
    CGridCell* cell = world.GetCursorCell();
    CWeapon* weapon = world.WeaponInUse();
    CMapUnit* attacker = GetActingUnit(world);
    const CRangeMarks marks(world);
    const int at = world.CursorCell();
    if (!cell || !marks.HasMarks(at) || !weapon || !attacker)
        return false;
    // Reached in no more steps than the distance.
    const int distance = marks.Distance(at);
    // A count equal to the distance still passes: at distance 3, a count of 3 is accepted and 4 is
    // refused.
    if (marks.SecondCount(at) > distance)
        return false;
    const int targetId = world.TargetUnitId();
    CMapUnit* target = world.FindUnit(targetId);
    // The order matters: the target is dereferenced only after it was found. The weapon rule is
    // also told whether the attacker has left kBefore, so the same cell can be judged differently
    // once the unit has acted.
    return targetId >= 0 && target &&
           CanUseWeaponOn(*weapon, attacker, attacker->placement.actionState != unit_state::kBefore, distance,
                          marks.HeightDifference(at), target, world);
}

namespace {

// The instance id the attacker holds the weapon under (-1 when it holds no such instance).
int HeldWeaponId(CSlgWorld& world, const CMapUnit& attacker, const CWeapon& weapon)
{
    // Compares instances by address, so another weapon with the same definition is not mistaken
    // for this one.
    for (std::int32_t id : attacker.status.weaponIds)
        if (world.FindWeapon(id) == &weapon)
            return id;
    return -1;
}

} // namespace

int CTargetSelectState::ForecastHit(CSlgWorld& world, CMapUnit* attacker, const CWeapon& weapon, CMapUnit* target)
{
    // What the attack's record holds for the attacker's blow, as the confirmation will build it.
    AttackRecord record;
    // Zero means the record was built. Any other result falls through to the estimate below, so a
    // forecast number is produced either way.
    if (attacker && BuildAttackRecord(&record, attacker, HeldWeaponId(world, *attacker, weapon), target,
                                      SupportPicker::kPlayerAttacks, world) == 0)
        return FinalHitRate(record.blows[AttackRecord::kAttacker].hit);
    // No record (a weapon it does not hold, a target off the marks): the blow from the cursor
    // cell's marks, or at distance 0 on level ground off them.
    AttackGeometry g;
    if (!MeasureAttack(&g, attacker ? attacker->placement.cell : -1, world.CursorCell(), world))
        g.distance = 0;
    return FinalHitRate(ForecastBlow(attacker, weapon, target, g.distance, g.attackerHeight, world, false).hit);
}

void CTargetSelectState::HideForecast(CSlgWorld& world)
{
    // Relies on m_shownPanel still naming the panel last shown. With no target shown (-1) there is
    // nothing to hide.
    if (m_shownTarget >= 0 && world.services && world.effectLayer)
        world.services->ShowPanelItem(*world.effectLayer, false, m_shownPanel);
}

// Common way out for a decision and a cancel. The answer must already be on the value stack,
// because ReturnState hands control back to the caller that reads it.
void CTargetSelectState::Finish(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        HideForecast(*world);
    SetState(kPointing);
    if (ctx.input) {
        ctx.input->SetLocked(true);
        ctx.input->SetDragSuspended(false);
    }
    mapCursorEnabled = 0;
    if (CSlgWorld* world = AsWorld(ctx); world && OverlaySettings(*world)) {
        OverlaySettings(*world)->weaponRange = false;
        OverlaySettings(*world)->highlight = false;
    }
    ReturnState();
}

void CTargetSelectState::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    // A release is read only while pointing, and the switch below handles the new sub-state in the
    // same pass. If both buttons are released at once, the decision wins.
    if (GetState() == kPointing) {
        if (Released(ctx, kButtonDecide))
            SetState(kDecided);
        else if (Released(ctx, kButtonCancel))
            SetState(kCancelled);
    }
    switch (GetState()) {
    case kDecided:
        // A click on an unsuitable cell pushes nothing and goes back to pointing; the pass then
        // continues with the forecast code below.
        if (!IsTargetValid(*world)) {
            SetState(kPointing);
            break;
        }
        TargetSelectResult{world->TargetUnitId()}.Push(ctx);
        Finish(ctx);
        return;
    case kCancelled:
        TargetSelectResult{}.Push(ctx);
        Finish(ctx);
        return;
    default: break;
    }
    // Only the pointing sub-state gets this far. Forgetting the shown target when the pointer
    // leaves it makes the panel fill again if the pointer comes back to the same unit.
    if (!IsTargetValid(*world)) {
        HideForecast(*world);
        m_shownTarget = -1;
        return;
    }
    const int targetId = world->TargetUnitId();
    // The panel already shows this unit. Stopping here avoids building an attack record on each
    // pass while the pointer rests.
    if (targetId == m_shownTarget)
        return;
    m_shownTarget = targetId;
    // IsTargetValid has just confirmed the weapon, the target and the acting unit, so they are
    // used without null checks.
    CWeapon* weapon = world->WeaponInUse();
    CMapUnit* target = world->FindUnit(targetId);
    const int kind = weapon->definition.kind;
    int value = 0;
    // These kinds deal no blow to forecast, so panel 1 shows the target's morale; the other kinds
    // use panel 0 with the hit rate from ForecastHit.
    if (kind == weapon_kind::STATUS || kind == weapon_kind::CURE || kind == weapon_kind::REFILL) {
        m_shownPanel = 1;
        value = target->status.GetMorale();
    } else {
        m_shownPanel = 0;
        value = ForecastHit(*world, GetActingUnit(*world), *weapon, target);
    }
    if (world->services && world->effectLayer) {
        world->services->FillForecastPanel(*world->effectLayer, m_shownPanel, target, m_shownPanel == 0 ? 0 : 1, value,
                                           0, 0);
        world->services->ShowPanelItem(*world->effectLayer, true, m_shownPanel);
    }
}

void FillMapResultTotals(IPanel& panel, CSlgWorld& world)
{
    CProgressStore* progress = world.databases.progress;
    // The world's own progress store comes first; the services are asked only when it has none.
    if (!progress && world.services)
        progress = world.services->ProgressStore();
    FillChapterPanel(panel, world.scenario.get(), progress, 0);
    // Pairs a child's name in the panel with the world getter that supplies its number; a further
    // total needs only another row.
    const struct {
        const char* name;
        int (CSlgWorld::*value)();
    } totals[] = {{"BP_ALL", &CSlgWorld::BpTotal},
                  {"FP_ALL", &CSlgWorld::FpTotal},
                  {"TURN_ALL", &CSlgWorld::Turn},
                  {"JUKUREN_ALL", &CSlgWorld::Proficiency}};
    for (const auto& t : totals) {
        // A panel that lacks a name, or has something other than a number there, is left as it is
        // for that total.
        if (auto* n = dynamic_cast<CNumberBase*>(panel.FindByPath(t.name)))
            n->SetValue((world.*t.value)());
    }
}

} // namespace VDR
