/*
 * Turns a map state id into a newly made state object and names the ids for which that works.
 * MakeCommandState picks the class by a switch and returns the object in a ref_ptr, or an empty
 * one for an id it does not know. CommandStateIds is a separate list, so a new id has to be
 * entered in both places.
 */
#include "game/map/command/command_states.h"

#include "game/adventure/wait_states.h"
#include "game/map/command/attack_check.h"
#include "game/map/command/attack_states.h"
#include "game/map/command/chara_menu.h"
#include "game/map/command/move_states.h"
#include "game/map/command/ring_command_states.h"
#include "game/map/command/target_state.h"
#include "game/map/command/turn_menu.h"
#include "game/map/command/unit_status_state.h"
#include "game/map/command/weapon_select.h"
#include "game/map/world.h"

namespace VDR {

const std::vector<int>& CommandStateIds()
{
    using namespace map_state;
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // entries follow the numeric order of the ids, and each needs a case in MakeCommandState, or
    // its state comes back empty.
    static const std::vector<int> ids = {
        kCharaMenu, kMoveCommand, kComputerMove, kMoveArea, kMoveSelect, kRoute, kMoveAnim, kAttackCommand,
        kComputerAttack, kWeaponSelect, kMoveRange, kTargetSelect, kAttackCheck, kCureCommand,
        kRefillCommand, kRefill, kUnitStatus, kLoveCommand, kEndOfAction, kTurnMenu, kWaitFrames};
    return ids;
}

orvascoEngine::ref_ptr<IGuiContainer> MakeCommandState(int id, CSlgWorld& world)
{
    (void)world;
    IGuiContainer* state = nullptr;
    // A new object is made on each call, so two callers asking for the same id do not share a
    // state.
    switch (id) {
    case map_state::kCharaMenu: state = new CCharaMenu(); break;
    case map_state::kMoveCommand: state = new CMoveCommandState(); break;
    case map_state::kComputerMove: state = new CAiMoveState(); break;
    case map_state::kMoveArea: state = new CMoveAreaState(); break;
    case map_state::kMoveSelect: state = new CMoveSelectState(); break;
    case map_state::kRoute: state = new CRouteState(); break;
    case map_state::kMoveAnim: state = new CMoveAnimState(); break;
    case map_state::kAttackCommand: state = new CAttackCommandState(); break;
    case map_state::kComputerAttack: state = new CAiAttackState(); break;
    case map_state::kWeaponSelect: state = new CWeaponSelectState(false); break;
    case map_state::kMoveRange: state = new CRangeWalkState(); break;
    case map_state::kTargetSelect: state = new CTargetSelectState(); break;
    case map_state::kAttackCheck: state = new CAttackCheckState(); break;
    case map_state::kCureCommand: state = new CCureCommandState(); break;
    case map_state::kRefillCommand: state = new CRefillCommandState(); break;
    case map_state::kRefill: state = new CRefillApplyState(); break;
    case map_state::kUnitStatus: state = new CUnitStatusState(); break;
    case map_state::kLoveCommand: state = new CLoveCommandState(); break;
    case map_state::kEndOfAction: state = new CEndCommandState(); break;
    case map_state::kTurnMenu: state = new CTurnMenu(); break;
    case map_state::kWaitFrames: state = new CWaitFramesState(); break;
    // Leaves before the wrapping below, so a null pointer is never put into the ref_ptr there.
    default: return {};
    }
    return orvascoEngine::ref_ptr<IGuiContainer>(state, true);
}

} // namespace VDR
