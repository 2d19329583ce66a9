// The built-in map states' ids, which states below the state table call each other by. They sit
// with the world, below the states, because the computer's phase and the flow answers name them.
#pragma once

namespace VDR {

// Built-in map state ids, one name each. Ids 44, 47, 52, 53, 64 and 70 have no state.
namespace map_state {
enum : int {
    kTop = 0, kContinueStart = 1, kBattleLoop = 2, kPlayerPhase = 3, kAiPhase = 4, kCharaMenu = 5,
    kMoveCommand = 6, kComputerMove = 7, kMoveArea = 8, kMoveSelect = 9, kRoute = 10, kMoveAnim = 11,
    kAttackCommand = 12, kComputerAttack = 13, kWeaponSelect = 14, kMoveRange = 15, kTargetSelect = 16,
    kAttackCheck = 17, kBattleShow = 18, kBattleApply = 19, kAttackDel = 20, kBattleResult = 21,
    kMapWeapon = 22, kMapWeaponArea = 23, kMapWeaponStart = 24,
    kSpiritFlow = 25, kSpiritCommand = 26, kSpiritTarget = 27, kSpiritUse = 28,
    kItemFlow = 29, kItemCommand = 30, kItemUse = 31,
    kCureCommand = 32, kRefillCommand = 33, kRefill = 34, kUnitStatus = 35, kLoveCommand = 36,
    kEndOfAction = 37, kDemoOff = 38, kTurnMenu = 39,
    kPhaseChange = 40, kMapResult = 41, kVictoryCheck = 42, kAnnounce = 43, kUnitList = 45, kSpiritSearch = 46,
    kOptions = 48, kSaveLoad = 49, kSystemMenu = 50, kStatusPanel = 51,
    kSortie = 54, kArrival = 55, kRemoval = 56, kUnitSwap = 57, kArrivalCutIn = 58, kExit = 59,
    kCreateWeapons = 60, kWaitInput = 61, kWaitCallback = 62, kSoundEffect = 63, kEffectWait = 65,
    kScriptedBattle = 66, kWaitFrames = 67, kMessageHistory = 68, kPenalty = 69, kPointerGlide = 71,
    kViewScroll = 72,
    kSlgStartEvent = 73, kSlgEndEvent = 74, kPhaseStartEvent = 75, kPhaseEndEvent = 76,
    kCharaEndEvent = 77, kBattleStartEvent = 78, kBattleEndEvent = 79, kLoveStartEvent = 80,
    kLastBuiltIn = 80
};
}

// What the victory check (state 42) leaves on the value stack. Its caller takes an expert answer
// and announces it; victory and lose stay there for the caller's own caller, which ends the map.
enum class VictoryCheckResult : int { kNone = -1, kVictory = 0, kLose = 1, kExpert = 2 };

// What the end of action (state 37) leaves on the value stack: the unit's action is over. The
// unit's action ring hands it on to the phase, which then runs the unit's end event.
inline constexpr int kActionEnded = 2;

// The announcement's (state 43) kind on top of its arguments for an expert condition achieved;
// any other kind announces a change of the conditions.
inline constexpr int kAnnounceExpertAchieved = 3;

} // namespace VDR
