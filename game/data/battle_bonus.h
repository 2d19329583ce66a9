// The scratch record into which the battle figures collect the bonuses of spirits and
// skills before they are applied: hit, defence, evade and damage parts.
#pragma once

namespace VDR {

struct BattleBonus {
    int bonusA = 0;
    int bonusB = 0;
    int bonusC = 0;
    int bonusD = 0;
};

} // namespace VDR
