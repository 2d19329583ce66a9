// Help topics that are offered once: each topic's progress flag is 0 until its help was shown.
#pragma once

#include <string>

namespace VDR {

class CProgressStore;
class CSceneContext;

// When the store's flag flagName is 0: sets it to 1 and opens topic through the game root.
// A flag of any other value, a flag the store does not have, or no store: nothing.
void ShowHelpOnce(int topic, const std::string& flagName, CProgressStore* store, CSceneContext& ctx);
// When ShowHelpOnce would open topic now: has the game root build its title and text ahead.
void PrepareHelpOnce(int topic, const std::string& flagName, CProgressStore* store, CSceneContext& ctx);

} // namespace VDR
