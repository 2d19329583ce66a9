// Bringing a unit onto a map after the map file's own set-up: its values from the character's
// roster or a training record of the battle list, its value-changing items and its strategy.
// Entering the unit into the world and placing it is the caller's business.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VDR {

class CMapUnit;
class CSlgWorld;

// Results of DeployUnit.
namespace deploy_result {
enum : int { kOk = 0, kNoCharacter = 1 };
}

// Fills a freshly constructed unit. trainRecord -1 draws on the character's roster record (made
// when missing); 0 or more on a copy of that training record (a default record is filed under a
// number the battle list lacks), raised by ENEMY_TRAIN for enemies on a hand-over play and, for
// the player's side, written over the roster record. A character without a definition deploys
// nothing (kNoCharacter): the caller drops the unit. A strategy the type and parameters cannot
// build falls back to the player's on side 0 and to standing still elsewhere. addedAt: where a
// map script names the character ("map script F, file \"x\", line l, column c"), which the
// message of a character without a definition names (a key that no list holds was said there
// when the script was read).
int DeployUnit(std::int32_t characterId, std::int32_t unitId, std::int32_t side, std::int32_t trainRecord,
               std::int32_t aiType, const std::vector<std::int32_t>& aiParams, CMapUnit& unit, CSlgWorld& world,
               const std::string& addedAt = std::string());

} // namespace VDR
