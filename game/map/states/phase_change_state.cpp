/*
 * Opens a side's phase: OnInit picks the side, runs its upkeep and shows the banner, and Update
 * waits for the banner before calling the phase start event. From then on OnMessage chooses each
 * next step by the id of the state that has returned, and Update makes the call. An expert result
 * leads through an announcement back to the victory check; another result ends the state and is
 * left on the value stack for the caller.
 */
#include "game/map/states/phase_change_state.h"

#include "game/map/ai/phase_upkeep.h"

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
#include "game/map/view/map_view.h"
#include "game/map/view/effect_layer.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/states/event_arguments.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/view/turn_display.h"
#include "game/map/world/world.h"

namespace VDR {

CPhaseChangeState::CPhaseChangeState()
{
    // The banner is a member and not added as a child, so its parent is set by hand and
    // UpdateChildren and DrawChildren have to run it.
    m_banner.SetParentPointer(this);
    m_banner.SetActive(false);
    m_banner.SetVisible(false);
}

CPhaseChangeState::~CPhaseChangeState() = default;

void CPhaseChangeState::Reset(CSceneContext& ctx)
{
    // The index is the side number, since OnInit switches the banner with SetState(side): side 1
    // shows ENEMY_PHASE.
    static const char* const kNames[kBannerNames] = {"PLAYER_PHASE", "ENEMY_PHASE", "NEUTRAL_PHASE"};
    CSlgWorld* world = AsWorld(ctx);
    m_banner.DeleteAllChildren();
    if (!world || !world->symbols)
        return;
    for (int i = 0; i < kBannerNames; ++i) {
        CGuiObject* clip = world->symbols->CreateInstanceByName(kNames[i]);
        if (clip) {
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
    // Asks up to three times and stops at the first side that is not negative.
    for (int tries = 0; tries < 3 && side < 0; ++tries)
        side = NextPhaseSide(*world);
    if (side < 0) {
        // No side has units: the map is lost.
        PhaseAnswer{PhaseAnswer::kLose}.Push(ctx);
        SetState(kReturn);
        return;
    }
    PrepareAllSides(*world);
    world->StartSideUpkeep(side);
    if (world->effectLayer && world->effectLayer->turnDisplay)
        world->effectLayer->turnDisplay->Reset(ctx);
    m_banner.SetState(side);
    // The clip is kept between phases, so it has to start over; one still finished from last time
    // would end the banner at once.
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
        // A side without a clip gives null here, so only the turn display is waited for.
        auto* clip = dynamic_cast<CMovieClip*>(m_banner.GetChild(m_banner.GetState()));
        if (clip && !clip->IsFinished())
            break;
        m_banner.SetActive(false);
        m_banner.SetVisible(false);
        SetState(kCallPhaseStartEvent);
        break;
    }
    case kReturn:
        // Moved on first, so a further Update does not return a second time.
        SetState(kReturned);
        ReturnState();
        break;
    // The state is not advanced here; OnMessage does that when the called state reports back.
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
        // The expert answer must come off the stack before the announcement's arguments go on. The
        // check runs again afterwards because it tests the expert condition ahead of victory, so a
        // victory reached at the same moment is only found then.
        if (VictoryCheckAnswer::Peek(ctx).result == VictoryCheckResult::kExpert && !ctx.valueStack.empty()) {
            VictoryCheckAnswer::Pop(ctx);
            CSlgWorld* world = AsWorld(ctx);
            if (world)
                world->SetProficiency(world->Proficiency() + 1);
            AnnounceArguments::ExpertAchieved().Push(ctx);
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
