/*
 * Puts the icon, text and button definitions of an ability id on widgets. An id becomes its
 * registry key, a suffix is added, and the definition set of the registry's look does the rest.
 * InstallAbilityLook has to run first for that set to exist; without it the picture loads and
 * plain applies do nothing, while the handler variant still binds.
 */
#include "game/gui/ability_look.h"

namespace VDR {

CGuiDef& InstallAbilityLook(CAbilityRegistry& registry)
{
    // The reference is taken before the move, which leaves the local pointer null. It stays valid
    // as long as the registry keeps this look.
    auto look = std::make_unique<CAbilityLook>();
    CGuiDef& definitions = look->Definitions();
    registry.SetLook(std::move(look));
    return definitions;
}

CGuiDef* AbilityDefinitions(const CAbilityRegistry& registry)
{
    // A missing look and a look of another class both give null here, so callers have one case to
    // test.
    auto* look = dynamic_cast<CAbilityLook*>(registry.Look());
    return look ? &look->Definitions() : nullptr;
}

void ApplyAbilityGraphic(const CAbilityRegistry& registry, CHoverGraphic* graphic, int id)
{
    CGuiDef* definitions = AbilityDefinitions(registry);
    // An id whose key is FIRE asks for the definition FIRE_G.
    if (const std::string* key = registry.KeyOf(id); key && graphic && definitions)
        definitions->ApplyGraphicDef(graphic, *key + "_G");
}

void ApplyAbilityText(const CAbilityRegistry& registry, CHoverText* text, int id)
{
    CGuiDef* definitions = AbilityDefinitions(registry);
    if (const std::string* key = registry.KeyOf(id); key && text && definitions)
        definitions->ApplyTextDef(text, *key + "_T");
}

void ApplyAbilityButton(const CAbilityRegistry& registry, CStateButton* button, int id)
{
    CGuiDef* definitions = AbilityDefinitions(registry);
    if (const std::string* key = registry.KeyOf(id); key && button && definitions)
        definitions->ApplyButtonDef(button, *key + "_B");
}

orvascoEngine::ref_ptr<CGuiEvent> ApplyAbilityButtonWithHandler(const CAbilityRegistry& registry, CStateButton* button,
                                                                int id, const GuiHandler& handler, int value)
{
    // Key and button are tested before the look, so an empty result means nothing was bound.
    const std::string* key = registry.KeyOf(id);
    if (!key || !button)
        return {};
    // Without a look the button is bound as with a look that lacks the id's button.
    if (CGuiDef* definitions = AbilityDefinitions(registry))
        return definitions->ApplyButtonDefWithHandler(button, *key + "_B", handler, value);
    return BindHandler(button, handler, value);
}

void LoadAbilityButtonPictures(const CAbilityRegistry& registry, int id)
{
    CGuiDef* definitions = AbilityDefinitions(registry);
    if (const std::string* key = registry.KeyOf(id); key && definitions)
        definitions->LoadPictures(*key + "_B");
}

void LoadAbilityGraphicPictures(const CAbilityRegistry& registry, int id)
{
    CGuiDef* definitions = AbilityDefinitions(registry);
    if (const std::string* key = registry.KeyOf(id); key && definitions)
        definitions->LoadPictures(*key + "_G");
}

} // namespace VDR
