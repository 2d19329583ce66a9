// The look of the ids of a spirit, skill or item registry: the icon ("KEY_G"), text ("KEY_T")
// and button ("KEY_B") definitions of the file the registry's Load names, read into a GUI
// definition set that the registry holds and put on widgets by id.
#pragma once

#include <memory>
#include <string>

#include "engine/core/ref_ptr.h"
#include "game/data/ability_effect.h"
#include "game/gui/button.h"
#include "game/gui/gui_def.h"

namespace VDR {

class CHoverGraphic;
class CHoverText;

class CAbilityLook : public IAbilityLook {
public:
    void LoadFile(const std::string& path) override { m_definitions.LoadFile(path); }
    CGuiDef& Definitions() { return m_definitions; }

private:
    CGuiDef m_definitions;
};

// Gives the registry a new, empty look (before its Load, which has the look read its file) and
// returns the look's definition set.
CGuiDef& InstallAbilityLook(CAbilityRegistry& registry);
// The definition set of the registry's look; null when it has none.
CGuiDef* AbilityDefinitions(const CAbilityRegistry& registry);

// The look of an id put on a widget. A negative id or one without effect changes nothing (and
// binds nothing: no event); a registry without look acts as one whose look lacks the id.
void ApplyAbilityGraphic(const CAbilityRegistry& registry, CHoverGraphic* graphic, int id);
void ApplyAbilityText(const CAbilityRegistry& registry, CHoverText* text, int id);
void ApplyAbilityButton(const CAbilityRegistry& registry, CStateButton* button, int id);
orvascoEngine::ref_ptr<CGuiEvent> ApplyAbilityButtonWithHandler(const CAbilityRegistry& registry, CStateButton* button,
                                                                int id, const GuiHandler& handler, int value);
// Loads the pictures of an id's button ahead of ApplyAbilityButton (CGuiDef::LoadPictures), or
// of its graphic ahead of ApplyAbilityGraphic; nothing for an id without effect.
void LoadAbilityButtonPictures(const CAbilityRegistry& registry, int id);
void LoadAbilityGraphicPictures(const CAbilityRegistry& registry, int id);

} // namespace VDR
