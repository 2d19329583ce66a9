/*
 * Plays one prepared battle and returns to the script. OnInit takes the arguments, clears the
 * world's battle record and fills it from the event set, Update calls the battle-show state, and
 * OnMessage hears that state's end. The presentation setting may be replaced for the battle's
 * length and is put back afterwards.
 */
#include "game/map/events/scripted_battle_state.h"

#include "game/map/world/battle_record.h"
#include "game/map/states/event_arguments.h"
#include "game/map/view/map_view.h"
#include "game/map/script/battle_events.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

enum : int { kShowing = 0, kShow = 1, kShown = 2, kDone = 3 };

} // namespace

void CScriptedBattleState::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    CBattleRecord* record = world ? world->battleRecord.get() : nullptr;
    if (record) {
        record->Reset();
        record->backgroundName = world->grid ? world->grid->demoBackground : std::string();
        record->oneSided = 1;
    }
    // Popped before the checks below, so the arguments are taken even when no battle can be
    // played.
    const ScriptedBattleArguments args = ScriptedBattleArguments::Pop(ctx);
    if (record)
        record->attackerIsPlayer = args.side;
    if (world) {
        m_savedPresentation = world->Presentation();
        if (args.presentation >= 0)
            world->SetPresentation(args.presentation);
    }
    const int setId = args.battleId;
    auto* data = world ? dynamic_cast<CSlgBattleData*>(world->BattleData()) : nullptr;
    BattleEventSet* set = data ? data->GetBattleEvents(setId) : nullptr;
    // The setting goes back at once here, because no battle-show message will come to do it.
    if (!set || !record) {
        if (world)
            world->SetPresentation(m_savedPresentation);
        SetState(kDone);
        return;
    }
    FillBattleRecordFromEvents(*set, *record, *world);
    SetState(kShow);
}

void CScriptedBattleState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kShow:
        // The state changes before the call, so later updates do nothing until OnMessage sets
        // kShown.
        SetState(kShowing);
        CallState(map_state::kBattleShow);
        break;
    case kShown:
        SetState(kDone);
        break;
    case kDone:
        // One past kDone matches no case above, so the return is made once.
        SetState(kDone + 1);
        ReturnState();
        break;
    default:
        break;
    }
}

void CScriptedBattleState::OnMessage(int message, CSceneContext& ctx)
{
    if (message != map_state::kBattleShow)
        return;
    if (CSlgWorld* world = AsWorld(ctx))
        world->SetPresentation(m_savedPresentation);
    SetState(kShown);
}

} // namespace VDR
