// The small panels that tell the state of a unit on the map: its ailments, its support counts
// and the spirit commands in effect on it; and the pointer's move onto what a state works on.
#pragma once

#include <cstdint>

namespace VDR {

class CAbilityRegistry;
class CPanel;
class CSceneContext;
class CSlgWorld;

// The spirit id whose icon each effect flag shows, in the order the icons are filled.
extern const int kEffectFlagSpirits[18];

// Puts the pointer at once on the acting unit, else on the cursor cell (ctx: the map scene's
// context, whose input it moves).
void MoveCursorToFocus(CSlgWorld& world, CSceneContext& ctx);
// Offers help topic 0..28 once, by its own flag in the world's progress store (the map
// services' store when the world has none), through the game root of ctx.
void ShowHelpOnce(int topic, CSlgWorld& world, CSceneContext& ctx);
// When ShowHelpOnce would open topic now: its title and text are built ahead (a state calls it
// while it sets up, so that offering the help later draws no text in that frame).
void PrepareHelpOnce(int topic, CSlgWorld& world, CSceneContext& ctx);
// True while topic's help has not been offered yet: ShowHelpOnce would open it.
bool HelpOnceDue(int topic, CSlgWorld& world);

// Only "BACK"; when revealed also "ACTION", "MOVE", "TOUGH", "HIT", "AVOID" for each counter
// (unable to act, move, toughness, hit, avoid halved) above 0.
void FillStatusBoostPanel(CPanel& panel, const std::int32_t counters[5], bool revealed);
// Only "BACK"; when revealed also "ENGO_ATK1".. and "ENGO_DEF1".. up to the counts. The counts
// come from data: the walk stops at the first name the panel lacks.
void FillSupportIcons(CPanel& panel, int attackCount, int defenceCount, bool revealed);
// "ICON1", "ICON2"... get the spirit graphic of each set flag in table order; the rest hidden.
// spirits may be null (the icons are shown without a graphic).
void FillStatusIcons(CPanel& panel, const std::uint8_t flags[18], const CAbilityRegistry* spirits);

} // namespace VDR
