#include "game/map/command/command_states.h"

#include "game/adventure/wait_states.h"
#include "game/map/command/attack_check.h"
#include "game/map/command/attack_states.h"
#include "game/map/command/chara_menu.h"
#include "game/map/command/move_states.h"
#include "game/map/command/small_states.h"
#include "game/map/command/target_state.h"
#include "game/map/command/turn_menu.h"
#include "game/map/command/unit_status_state.h"
#include "game/map/command/weapon_select.h"
#include "game/map/world.h"

namespace VDR {

const std::vector<int>& CommandStateIds()
{
    static const std::vector<int> ids = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 32, 33, 34, 35, 36, 37, 39, 67};
    return ids;
}

orvascoEngine::ref_ptr<IGuiContainer> MakeCommandState(int id, CSlgWorld& world)
{
    (void)world;
    IGuiContainer* state = nullptr;
    switch (id) {
    case 5: state = new CCharaMenu(); break;
    case 6: state = new CMoveCommandState(); break;
    case 7: state = new CAiMoveState(); break;
    case 8: state = new CMoveAreaState(); break;
    case 9: state = new CMoveSelectState(); break;
    case 10: state = new CRouteState(); break;
    case 11: state = new CMoveAnimState(); break;
    case 12: state = new CAttackCommandState(); break;
    case 13: state = new CAiAttackState(); break;
    case 14: state = new CWeaponSelectState(false); break;
    case 15: state = new CRangeWalkState(); break;
    case 16: state = new CTargetSelectState(); break;
    case 17: state = new CAttackCheckState(); break;
    case 32: state = new CCureCommandState(); break;
    case 33: state = new CRefillCommandState(); break;
    case 34: state = new CRefillApplyState(); break;
    case 35: state = new CUnitStatusState(); break;
    case 36: state = new CLoveCommandState(); break;
    case 37: state = new CEndCommandState(); break;
    case 39: state = new CTurnMenu(); break;
    case 67: state = new CWaitFramesState(); break;
    default: return {};
    }
    return orvascoEngine::ref_ptr<IGuiContainer>(state, true);
}

} // namespace VDR
