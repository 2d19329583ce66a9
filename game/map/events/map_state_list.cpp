/*
 * Makes map states from a table that ties a state id to a class and a maker function. MakeMapState
 * finds the row by binary search and calls its maker with the id, the world and the command
 * sources in one bundle. Plain rows use the default constructor and sourced rows pass the command
 * sources on, while the options, the input wait and the events have makers of their own. The table
 * is built at first use and shared from then on, and the search depends on its rows being in
 * ascending id.
 */
#include "game/map/events/map_state_list.h"

#include <algorithm>

#include "game/adventure/wait_states.h"
#include "game/gui/sound_states.h"
#include "game/map/world/battle_data.h"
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
#include "game/map/events/message_history_state.h"
#include "game/map/events/scripted_battle_state.h"
#include "game/map/events/unit_change_states.h"
#include "game/map/world/map_services.h"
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

namespace VDR {

using orvascoEngine::make_ref;
using orvascoEngine::ref_ptr;

namespace {

using Make = ref_ptr<IGuiContainer> (*)(const MapStateInputs&);

// Its address serves as a row's maker, so it takes the inputs to fit the common signature though
// it reads none of them.
template <class State>
ref_ptr<IGuiContainer> MadeAlone(const MapStateInputs&)
{
    return make_ref<State>();
}

// The sources come from the inputs and not from the world, so sources that a caller hands to
// MakeMapState reach the command screen.
template <class State>
ref_ptr<IGuiContainer> MadeWithSources(const MapStateInputs& in)
{
    return make_ref<State>(in.sources);
}

// A state whose constructor needs nothing.
template <class State>
MapStateRow Row(int id)
{
    // A type_info object lasts as long as the program, so the row may keep its address. Compare
    // two of them by value and not by pointer, because the language does not promise one address
    // per type.
    return {id, &typeid(State), &MadeAlone<State>};
}

// A command screen: its constructor takes the command sources.
template <class State>
MapStateRow SourcedRow(int id)
{
    return {id, &typeid(State), &MadeWithSources<State>};
}

// A state made its own way.
template <class State>
MapStateRow Row(int id, Make make)
{
    // State sets only the recorded class here. Nothing checks it against what make builds, so the
    // two have to be kept in agreement by hand.
    return {id, &typeid(State), make};
}

// The options change the user's settings that the services keep.
ref_ptr<IGuiContainer> OptionsOfTheServices(const MapStateInputs& in)
{
    // Without services the options state is given a null settings pointer.
    IMapServices* services = in.world.services;
    return make_ref<COptionsState>(services ? services->MapSettings() : nullptr);
}

// The map's wait for input, shared with the adventure, cancels into the message log.
ref_ptr<IGuiContainer> InputWaitIntoTheLog(const MapStateInputs&)
{
    auto state = make_ref<CWaitInputState>();
    // Set on this new object alone, so the wait states made elsewhere keep their own target.
    state->SetState(map_state::kMessageHistory);
    return state;
}

// An event state calls the battle list's function of its event's name (-1, the empty one,
// when the list has none).
ref_ptr<IGuiContainer> EventDispatch(const MapStateInputs& in)
{
    IBattleData* data = in.world.BattleData();
    // Eight rows share this maker and only the id tells them apart: the id picks the event name,
    // and the name picks the function.
    const char* name = MapEventName(in.id);
    // The lookup happens while the state is made, so the index belongs to the battle list that the
    // world holds at this moment. A null name is tested too, which keeps it from reaching
    // FindFunction.
    return make_ref<CEventDispatchState>(data && name ? data->FindFunction(name) : -1);
}

// Builds the whole table anew on each call, which is why MapStateList keeps the result.
std::vector<MapStateRow> Rows()
{
    using namespace map_state;
    // Keep the rows in ascending id, even where that splits up related states: the binary search
    // in MapStateRowOf can miss a row that stands out of order. An id may have one row only, since
    // the search stops at the first of equal ids.
    return {
        Row<CMapTopState>(kTop),
        Row<CContinueStartState>(kContinueStart),
        Row<CBattleLoopState>(kBattleLoop),
        Row<CPlayerPhaseState>(kPlayerPhase),
        Row<CAiPhaseState>(kAiPhase),
        Row<CCharaMenu>(kCharaMenu),
        Row<CMoveCommandState>(kMoveCommand),
        Row<CAiMoveState>(kComputerMove),
        Row<CMoveAreaState>(kMoveArea),
        Row<CMoveSelectState>(kMoveSelect),
        Row<CRouteState>(kRoute),
        Row<CMoveAnimState>(kMoveAnim),
        Row<CAttackCommandState>(kAttackCommand),
        Row<CAiAttackState>(kComputerAttack),
        Row<CWeaponSelectState>(kWeaponSelect),
        Row<CRangeWalkState>(kMoveRange),
        Row<CTargetSelectState>(kTargetSelect),
        Row<CAttackCheckState>(kAttackCheck),
        Row<CBattleShowState>(kBattleShow),
        Row<CBattleApplyState>(kBattleApply),
        Row<CAttackDelState>(kAttackDel),
        Row<CBattleResultState>(kBattleResult),
        Row<CMapWeaponState>(kMapWeapon),
        Row<CMapWeaponAreaState>(kMapWeaponArea),
        Row<CMapWeaponStartState>(kMapWeaponStart),
        Row<CSpiritFlowState>(kSpiritFlow),
        SourcedRow<CSpiritCommandState>(kSpiritCommand),
        SourcedRow<CSpiritTargetState>(kSpiritTarget),
        Row<CSpiritUseState>(kSpiritUse),
        Row<CItemFlowState>(kItemFlow),
        SourcedRow<CItemCommandState>(kItemCommand),
        SourcedRow<CItemUseState>(kItemUse),
        Row<CCureCommandState>(kCureCommand),
        Row<CRefillCommandState>(kRefillCommand),
        Row<CRefillApplyState>(kRefill),
        Row<CUnitStatusState>(kUnitStatus),
        Row<CLoveCommandState>(kLoveCommand),
        Row<CEndCommandState>(kEndOfAction),
        Row<CDemoOffState>(kDemoOff),
        Row<CTurnMenu>(kTurnMenu),
        Row<CPhaseChangeState>(kPhaseChange),
        Row<CConditionViewState>(kMapResult),
        Row<CVictoryCheckState>(kVictoryCheck),
        Row<CAnnounceState>(kAnnounce),
        SourcedRow<CUnitListState>(kUnitList),
        SourcedRow<CSpiritSearchState>(kSpiritSearch),
        Row<COptionsState>(kOptions, &OptionsOfTheServices),
        Row<CSlgSaveLoadState>(kSaveLoad),
        Row<CSystemMenuState>(kSystemMenu),
        Row<CStatusPanel>(kStatusPanel),
        SourcedRow<CSortieState>(kSortie),
        Row<CCreateUnitState>(kArrival),
        Row<CDeleteUnitState>(kRemoval),
        Row<CChangeCharaState>(kUnitSwap),
        Row<CArrivalState>(kArrivalCutIn),
        Row<CUnitExitState>(kExit),
        Row<CMakeWeaponsState>(kCreateWeapons),
        Row<CWaitInputState>(kWaitInput, &InputWaitIntoTheLog),
        Row<CWaitCallbackState>(kWaitCallback),
        Row<CSeState>(kSoundEffect),
        Row<CEffectWaitState>(kEffectWait),
        Row<CScriptedBattleState>(kScriptedBattle),
        Row<CWaitFramesState>(kWaitFrames),
        Row<CSlgMessageHistoryState>(kMessageHistory),
        Row<CPenaltyState>(kPenalty),
        Row<CPointerGlideState>(kPointerGlide),
        Row<CViewScrollState>(kViewScroll),
        Row<CEventDispatchState>(kSlgStartEvent, &EventDispatch),
        Row<CEventDispatchState>(kSlgEndEvent, &EventDispatch),
        Row<CEventDispatchState>(kPhaseStartEvent, &EventDispatch),
        Row<CEventDispatchState>(kPhaseEndEvent, &EventDispatch),
        Row<CEventDispatchState>(kCharaEndEvent, &EventDispatch),
        Row<CEventDispatchState>(kBattleStartEvent, &EventDispatch),
        Row<CEventDispatchState>(kBattleEndEvent, &EventDispatch),
        Row<CEventDispatchState>(kLoveStartEvent, &EventDispatch),
    };
}

} // namespace

const std::vector<MapStateRow>& MapStateList()
{
    // Filled on the first call and not changed afterwards, so the row pointers that MapStateRowOf
    // hands out stay valid.
    static const std::vector<MapStateRow> rows = Rows();
    return rows;
}

const MapStateRow* MapStateRowOf(int id)
{
    const std::vector<MapStateRow>& rows = MapStateList();
    // Finds the first row whose id is not below the wanted one. With rows 3, 5 and 8, asking for 5
    // lands on 5, while asking for 6 lands on 8 and the equality test below turns that into null.
    auto it = std::lower_bound(rows.begin(), rows.end(), id, [](const MapStateRow& r, int v) { return r.id < v; });
    // The end test comes first, because an id above the last row leaves no row to read.
    return it != rows.end() && it->id == id ? &*it : nullptr;
}

// Reads the world's fields at the time of the call, so the definitions and registries must be set
// before a command screen is made from them.
CommandSources CommandSourcesOf(const CSlgWorld& world)
{
    CommandSources sources;
    sources.definitions = world.guiDef;
    sources.spirits = world.databases.spirits;
    sources.items = world.databases.items;
    return sources;
}

ref_ptr<IGuiContainer> MakeMapState(int id, CSlgWorld& world)
{
    // The sources are gathered for any id, including those whose maker ignores them.
    return MakeMapState(id, world, CommandSourcesOf(world));
}

ref_ptr<IGuiContainer> MakeMapState(int id, CSlgWorld& world, const CommandSources& sources)
{
    const MapStateRow* row = MapStateRowOf(id);
    if (!row)
        return {};
    // The inputs are a temporary that ends with this call, so a maker must not let a state keep a
    // reference to them. The world is different: it is the caller's own object and is only
    // referred to.
    return row->make(MapStateInputs{id, world, sources});
}

} // namespace VDR
