// What the map's command states build their screens from: the map scene's GUI definition set and
// the registries whose buttons and tests they show. None owned; a missing one leaves its part out.
#pragma once

namespace VDR {

class CAbilityRegistry;
class CGuiDef;

struct CommandSources {
    CGuiDef* definitions = nullptr;
    const CAbilityRegistry* spirits = nullptr;
    const CAbilityRegistry* items = nullptr;
};

} // namespace VDR
