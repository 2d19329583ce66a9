// The map's state list: every built-in state the map has is there under its id, each row makes
// a new state of the class it names, an id without a row makes nothing, and what a constructor
// is given (the input wait's cancel state, an event's function) comes from the world.
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

#include "game/adventure/wait_states.h"
#include "game/gui/sound_states.h"
#include "game/map/command/attack_check.h"
#include "game/map/command/attack_states.h"
#include "game/map/command/battle_loop.h"
#include "game/map/command/chara_menu.h"
#include "game/map/command/condition_states.h"
#include "game/map/command/item_command.h"
#include "game/map/command/map_end.h"
#include "game/map/command/move_states.h"
#include "game/map/command/options_state.h"
#include "game/map/command/ring_command_states.h"
#include "game/map/command/save_load_state.h"
#include "game/map/command/sortie.h"
#include "game/map/command/spirit_command.h"
#include "game/map/command/spirit_search.h"
#include "game/map/command/system_menu_state.h"
#include "game/map/command/target_state.h"
#include "game/map/command/turn_menu.h"
#include "game/map/command/unit_list.h"
#include "game/map/command/unit_status_state.h"
#include "game/map/command/weapon_select.h"
#include "game/map/events/arrival_states.h"
#include "game/map/events/effect_commands.h"
#include "game/map/events/map_state_list.h"
#include "game/map/events/message_history_state.h"
#include "game/map/events/scripted_battle_state.h"
#include "game/map/events/unit_change_states.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/states/ai_phase_state.h"
#include "game/map/states/battle_states.h"
#include "game/map/states/demo_off_state.h"
#include "game/map/states/event_states.h"
#include "game/map/states/map_weapon_area_state.h"
#include "game/map/states/map_weapon_start_state.h"
#include "game/map/states/phase_change_state.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/states/status_panel_state.h"
#include "game/map/states/view_states.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_doubles.h"

namespace VDR {
namespace {

struct Expected {
    int id;
    std::type_index made;
};

template <class State>
Expected Is(int id)
{
    return {id, std::type_index(typeid(State))};
}

// Every built-in state of the map by id, with its class: the phases and the view's states, the
// commands, the selection screens, the battle's loop and end, the exchange's and the map
// weapon's steps, the panels, the scripts' states, the waits shared with the adventure and the
// event states. Ids 44, 47, 52, 53, 64 and 70 have none.
const std::vector<Expected>& ExpectedStates()
{
    static const std::vector<Expected> rows = {
        Is<CMapTopState>(0), Is<CContinueStartState>(1), Is<CBattleLoopState>(2), Is<CPlayerPhaseState>(3),
        Is<CAiPhaseState>(4), Is<CCharaMenu>(5), Is<CMoveCommandState>(6), Is<CAiMoveState>(7),
        Is<CMoveAreaState>(8), Is<CMoveSelectState>(9), Is<CRouteState>(10), Is<CMoveAnimState>(11),
        Is<CAttackCommandState>(12), Is<CAiAttackState>(13), Is<CWeaponSelectState>(14), Is<CRangeWalkState>(15),
        Is<CTargetSelectState>(16), Is<CAttackCheckState>(17), Is<CBattleShowState>(18), Is<CBattleApplyState>(19),
        Is<CAttackDelState>(20), Is<CBattleResultState>(21), Is<CMapWeaponState>(22), Is<CMapWeaponAreaState>(23),
        Is<CMapWeaponStartState>(24), Is<CSpiritFlowState>(25), Is<CSpiritCommandState>(26),
        Is<CSpiritTargetState>(27), Is<CSpiritUseState>(28), Is<CItemFlowState>(29), Is<CItemCommandState>(30),
        Is<CItemUseState>(31), Is<CCureCommandState>(32), Is<CRefillCommandState>(33), Is<CRefillApplyState>(34),
        Is<CUnitStatusState>(35), Is<CLoveCommandState>(36), Is<CEndCommandState>(37), Is<CDemoOffState>(38),
        Is<CTurnMenu>(39), Is<CPhaseChangeState>(40), Is<CConditionViewState>(41), Is<CVictoryCheckState>(42),
        Is<CAnnounceState>(43), Is<CUnitListState>(45), Is<CSpiritSearchState>(46), Is<COptionsState>(48),
        Is<CSlgSaveLoadState>(49), Is<CSystemMenuState>(50), Is<CStatusPanel>(51), Is<CSortieState>(54),
        Is<CCreateUnitState>(55), Is<CDeleteUnitState>(56), Is<CChangeCharaState>(57), Is<CArrivalState>(58),
        Is<CUnitExitState>(59), Is<CMakeWeaponsState>(60), Is<CWaitInputState>(61), Is<CWaitCallbackState>(62),
        Is<CSeState>(63), Is<CEffectWaitState>(65), Is<CScriptedBattleState>(66), Is<CWaitFramesState>(67),
        Is<CSlgMessageHistoryState>(68), Is<CPenaltyState>(69), Is<CPointerGlideState>(71),
        Is<CViewScrollState>(72), Is<CEventDispatchState>(73), Is<CEventDispatchState>(74),
        Is<CEventDispatchState>(75), Is<CEventDispatchState>(76), Is<CEventDispatchState>(77),
        Is<CEventDispatchState>(78), Is<CEventDispatchState>(79), Is<CEventDispatchState>(80)};
    return rows;
}

// Battle data that knows the functions of some event names.
class CNamedFunctionsData : public test::CPlainBattleData {
public:
    int FindFunction(const std::string& name) const override
    {
        if (name == "SLG_START_EVENT")
            return 120;
        if (name == "BATTLE_END_EVENT")
            return 95;
        return -1;
    }
};

TEST(MapStateList, EveryIdMakesANewStateOfTheClassItsRowNames)
{
    CSlgWorld world;
    for (const Expected& e : ExpectedStates()) {
        SCOPED_TRACE("state " + std::to_string(e.id));
        // Every id is checked, whatever an earlier one showed.
        const MapStateRow* row = MapStateRowOf(e.id);
        orvascoEngine::ref_ptr<IGuiContainer> first = MakeMapState(e.id, world);
        orvascoEngine::ref_ptr<IGuiContainer> second = MakeMapState(e.id, world);
        if (!row || !first || !second) {
            ADD_FAILURE() << "no row or no state";
            continue;
        }
        EXPECT_TRUE(std::type_index(*row->made) == e.made)
            << "row names " << row->made->name() << ", not " << e.made.name();
        const IGuiContainer& made = *first;
        EXPECT_TRUE(std::type_index(typeid(made)) == e.made)
            << "made " << typeid(made).name() << ", not " << e.made.name();
        EXPECT_NE(first.get(), second.get());
    }
}

TEST(MapStateList, ItHoldsExactlyTheseIdsInAscendingOrderAndNoOtherIdMakesAState)
{
    std::vector<int> listed;
    for (const MapStateRow& row : MapStateList())
        listed.push_back(row.id);
    std::vector<int> expected;
    for (const Expected& e : ExpectedStates())
        expected.push_back(e.id);
    EXPECT_EQ(listed, expected);
    // The ids the map has no state for, the ends of the range and beyond it.
    CSlgWorld world;
    for (int id : {-2, -1, 44, 47, 52, 53, 64, 70, 81, 200}) {
        EXPECT_EQ(MapStateRowOf(id), nullptr) << id;
        EXPECT_FALSE(MakeMapState(id, world)) << id;
    }
}

TEST(MapStateList, TheInputWaitCancelsIntoTheMessageLog)
{
    CSlgWorld world;
    orvascoEngine::ref_ptr<IGuiContainer> wait = MakeMapState(map_state::kWaitInput, world);
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->GetState(), 68);
}

// An event state calls the function of its event's name in the world's battle data; without the
// name there, or without battle data, the empty function (-1).
TEST(MapStateList, AnEventStateCallsTheFunctionOfItsEventsName)
{
    struct Case {
        int id;
        bool withData;
        int target;
    };
    const Case cases[] = {{73, true, 120}, {79, true, 95}, {78, true, -1}, {74, true, -1}, {73, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.id) + (c.withData ? " with data" : " without data"));
        CSlgWorld world;
        if (c.withData)
            world.SetBattleData(std::make_unique<CNamedFunctionsData>());
        orvascoEngine::ref_ptr<IGuiContainer> state = MakeMapState(c.id, world);
        auto* dispatch = dynamic_cast<CEventDispatchState*>(state.get());
        ASSERT_NE(dispatch, nullptr);
        EXPECT_EQ(dispatch->GetTarget(), c.target);
    }
}

} // namespace
} // namespace VDR
