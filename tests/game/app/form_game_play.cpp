/*
 * Makes the folder a form game play runs in, and copies the live state of a map scene into plain
 * notes. MakeFormGameFolder lays one folder tree over another in a scratch directory. SeeMap walks
 * the world's units, variables, effects, battle record and cells, calls SeeSide for the sides of
 * the record and ShownHelpTitle for the help window, and returns a MapSeen. The notes hold values
 * and no pointers, so they stay good after the world moves on. What is absent keeps its default in
 * the notes or has no entry.
 */
#include "tests/game/app/form_game_play.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>

#include "game/app/game_main.h"
#include "game/app/overlay_manager.h"
#include "game/audio/bgm_player.h"
#include "game/gui/help_window.h"
#include "game/gui/text_object.h"
#include "game/map/view/turn_display.h"
#include "game/data/progress_store.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/map_view.h"
#include "game/map/world/ai_strategy.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/map_unit.h"
#include "game/map/world/world.h"
#include "game/data/weapon.h"
#include "game/tables/global_tables.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"

namespace VDR::test {

namespace fs = std::filesystem;

vdr_test::ScratchFolder MakeFormGameFolder(const std::string& name, std::string* error)
{
    const fs::path overlay = SampleGameFolder().parent_path() / "tests" / "game" / "app" / "form_game";
    // Both folders are checked before anything is made, so a missing one costs no copying. error
    // must not be null; it is written only on failure.
    if (!fs::exists(SampleGameFolder() / "data1" / "config.xml") || !fs::exists(overlay / "data1" / "db")) {
        *error = "no sample game at " + SampleGameFolder().string() + " or no form game at " + overlay.string();
        return {};
    }
    vdr_test::ScratchFolder folder(name + "_");
    if (!folder.Made()) {
        *error = "no scratch folder for " + name;
        return {};
    }
    const fs::path game = folder.Path();
    std::error_code failed;
    fs::copy(SampleGameFolder(), game, fs::copy_options::recursive, failed);
    // The order matters: the overlay goes second, and overwrite_existing lets it replace the
    // sample's files, where a plain recursive copy would fail on a file found in both trees. A
    // failed first copy skips this one, so its error is the one reported.
    if (!failed)
        fs::copy(overlay, game, fs::copy_options::recursive | fs::copy_options::overwrite_existing, failed);
    if (failed) {
        *error = "cannot make " + game.string() + ": " + failed.message();
        // Leaving here ends folder, which takes the half-made copy away with it.
        return {};
    }
    return folder;
}

RecordSideSeen SeeSide(const CBattleSide& side)
{
    RecordSideSeen seen;
    // -1 stands for a side with no unit, and on the next line for one with no weapon.
    seen.unit = side.unit.get() ? side.unit->id : -1;
    seen.weaponDef = side.action.weapon.get() ? side.action.weapon->definitionId : -1;
    seen.damage = side.action.damage;
    seen.enDamage = side.action.enDamage;
    seen.weaponEn = side.action.weaponEn;
    seen.critical = side.action.critical != 0;
    seen.destroyed = side.action.destroyed != 0;
    seen.actionSkills = side.action.activatedSkills;
    seen.actionSkillEn = side.action.skillEn;
    seen.text1 = side.action.text1;
    seen.text2 = side.action.text2;
    seen.resultSkills = side.result.activatedSkills;
    seen.resultSkillEn = side.result.skillEn;
    seen.code = side.result.code;
    return seen;
}

std::string ShownHelpTitle(CGameMain& root)
{
    auto* window = root.GetOverlay() ? dynamic_cast<CHelpWindow*>(root.GetOverlay()->FindChild(COverlayManager::kLayerHelp))
                                     : nullptr;
    std::string title;
    if (window && window->TopPanel())
        FindInTree(window->TopPanel(), [&](CGuiObject* o) {
            auto* text = dynamic_cast<CTextObject*>(o);
            if (text && !text->GetLabelText().empty())
                title = text->GetLabelText();
            // Turns true once a label has been found, so the first non-empty text in the walk
            // gives the title.
            return !title.empty();
        });
    return title;
}

MapSeen SeeMap(CGameMain& root, CSlgWorld& world)
{
    MapSeen seen;
    for (const auto& [id, unit] : world.units) {
        // Skipped before units[id] is touched, so an empty slot leaves no entry rather than one
        // full of defaults.
        if (!unit)
            continue;
        UnitSeen& u = seen.units[id];
        const CMapUnitStatus& s = unit->status;
        u.side = unit->side;
        u.chara = s.id;
        u.cell = unit->placement.cell;
        u.action = unit->placement.actionState;
        u.facing = unit->placement.facing;
        u.level = s.level;
        u.hp = s.GetHp();
        u.maxHp = s.battle[CBattleValues::kHp];
        u.en = s.GetEn();
        u.maxEn = s.battle[CBattleValues::kEn];
        u.sp = s.GetSp();
        u.maxSp = s.fund[CFundValues::kSp];
        u.morale = s.morale;
        u.revealed = unit->placement.revealed != 0;
        u.hasWeapons = unit->hasWeapons != 0;
        for (size_t i = 0; i < u.commands.size(); ++i)
            u.commands[i] = unit->placement.commands[i];
        u.links = unit->linkedUnits;
        for (const CIdValue& item : s.items)
            u.items.push_back(item.id);
        // Ids the world cannot resolve are dropped, so weaponDefs can be shorter than weaponIds
        // and its positions need not match.
        if (unit->hasWeapons)
            for (std::int32_t wid : s.weaponIds)
                if (const CWeapon* w = world.FindWeapon(wid))
                    u.weaponDefs.push_back(w->definitionId);
        // Without a strategy aiType stays -1, the parameters empty and computer false.
        if (unit->ai) {
            CAiParamRecord params;
            unit->ai->ExportParams(&params);
            u.aiType = params.type;
            u.aiParams = params.params;
            u.computer = unit->ai->IsComputer();
        }
        if (world.map)
            if (CMapCell* cell = world.map->GetCell(u.cell))
                if (CGuiObject* sprite = cell->FindChild(CMapCell::kUnitLayer))
                    u.spriteShown = sprite->IsVisible();
    }
    for (const auto& [key, value] : world.variables)
        seen.variables[key] = value;
    if (world.effectLayer) {
        for (const auto& [id, entry] : world.effectLayer->Effects()) {
            // The entry is made even for an effect without an object, so the notes can tell it
            // from an effect not in the table.
            EffectSeen& e = seen.effects[id];
            e.object = entry.object != nullptr;
            if (!entry.object)
                continue;
            e.visible = entry.object->IsVisible();
            e.active = entry.object->IsActive();
            CDrawState at;
            entry.object->GetDrawState(at, false);
            e.x = at.x;
            e.y = at.y;
            e.key = entry.object->GetKey();
            if (entry.host == world.effectLayer) {
                e.host = 1;
            } else if (entry.host && world.map) {
                // Finds the cell's number by comparing the host with each cell in turn. A host
                // that is neither the layer nor a cell leaves host at 0.
                for (int c = 0; c < world.map->CellCount(); ++c)
                    if (static_cast<IGuiContainer*>(world.map->GetCell(c)) == entry.host) {
                        e.host = 2;
                        e.hostCell = c;
                    }
            }
        }
    }
    // Without a record the sides keep their defaults, with -1 for unit and weapon.
    if (CBattleRecord* record = world.battleRecord.get())
        for (int i = 0; i < CBattleRecord::kSides; ++i)
            seen.record[static_cast<size_t>(i)] = SeeSide(record->sides[i]);
    if (CBgmPlayer* music = root.GetMusicPlayer()) {
        seen.musicState = music->GetState();
        seen.musicTrack = music->GetTrack();
    }
    seen.cursorShown = root.GetInput() && root.GetInput()->IsCursorVisible();
    if (world.map) {
        seen.viewX = world.map->X();
        seen.viewY = world.map->Y();
        seen.backChildren = world.map->background.ChildCount();
        for (int c = 0; c < world.map->CellCount(); ++c) {
            CMapCell* cell = world.map->GetCell(c);
            if (!cell)
                continue;
            seen.cellPos[c] = {cell->X(), cell->Y()};
            for (const CGuiObject* child : cell->Children())
                seen.cellChildren[c].push_back(child->GetKey());
            // cellGraphics and cellGraphicsShown grow together, so one index serves both. A cell
            // whose object layer is missing or empty has no entry in either.
            if (auto* graphics = dynamic_cast<CGuiContainer*>(cell->FindChild(CMapCell::kObjectLayer)))
                for (const CGuiObject* child : graphics->Children()) {
                    seen.cellGraphics[c].push_back(child->GetKey());
                    seen.cellGraphicsShown[c].push_back(child->IsVisible());
                }
        }
    }
    if (world.effectLayer && world.effectLayer->turnDisplay)
        if (IPanel* ball = world.effectLayer->turnDisplay->Panel()) {
            CDrawState at;
            if (auto* object = dynamic_cast<CGuiObject*>(ball)) {
                object->GetDrawState(at, true);
                seen.turnBallX = at.x;
                seen.turnBallY = at.y;
            }
        }
    seen.helpTitle = ShownHelpTitle(root);
    seen.frameSkip = root.FrameSkip();
    for (const char* name : {"FORD_TOLL", "FORD_CROSSED", "FORD_BELLS", "SLG_START", "SLG_START2",
                                    "SLG_CHARA_METOR"}) {
        std::int32_t value = -1;
        // value is put back to -1 when GetFlag fails, whatever the call left in it, so a note can
        // tell a flag that was not found from one holding 0.
        if (!root.Progress().GetFlag(GlobalTables().flagIds.Find(name), &value))
            value = -1;
        seen.flags[name] = value;
    }
    return seen;
}

} // namespace VDR::test
