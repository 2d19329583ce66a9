// Small rule scenarios played through the map's own states: a level field of w x h cells
// (cell = w y + x), units placed from a compact list, and the battle run phase by phase with
// a snapshot of every unit's cell and HP at each phase start. The player's own units (Hand) are
// played by steps of clicks (Play): wait for a state, click a cell or a named button, and on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "engine/core/mt_random.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/gui/yes_no_dialog.h"
#include "game/map/command/attack_check.h"
#include "game/map/command/chara_menu.h"
#include "game/map/command/item_command.h"
#include "game/map/events/map_state_list.h"
#include "game/map/command/spirit_command.h"
#include "game/map/command/weapon_select.h"
#include "game/map/events/event_map_tables.h"
#include "game/map/states/map_weapon_start_state.h"
#include "game/map/view/effect_layer.h"
#include "game/data/item_effects.h"
#include "game/data/spirit_effects.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/rules/spirit_hooks.h"
#include "game/tables/keyword_count.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {

#if VDR_KEYWORD_COUNT
// How often the rules of a keyword ran so far in this process (a counting build counts; a test
// reads the change over a play).
inline std::uint64_t KeywordCountOf(const char* family, const char* word)
{
    for (const CKeywordFamily* f : KeywordFamilies()) {
        if (std::string(f->Name()) != family)
            continue;
        for (size_t i = 0; i < f->Words().size(); ++i)
            if (f->Words()[i] == word)
                return f->Count(static_cast<int>(i));
    }
    ADD_FAILURE() << "no keyword " << family << " " << word;
    return 0;
}
#endif

// The units most scenarios name: the player's P and P2 and the enemy's E, and the sides. A file
// takes the names it uses by using-declarations, which keep them apart from the names of the
// files a unity build puts beside it.
namespace scenario_units {
using unit_side::kEnemy;
using unit_side::kPlayer;
constexpr int kP = 1;
constexpr int kP2 = 2;
constexpr int kE = 11;
} // namespace scenario_units

// Names each case of a table after its row's name (the name generator of
// INSTANTIATE_TEST_SUITE_P).
struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return std::string(info.param.name);
    }
};

// One unit of a scenario: HP, move 3, jump 2, morale 100, every other value 0, and one
// sword of power 300 reaching from rangeMin to rangeMax cells (all of them its core range),
// usable after moving unless told.
struct ScenarioUnit {
    int id;
    int side;
    int cell;
    int aiType;
    std::vector<std::int32_t> params = {};
    int hp = 1000;
    int rangeMax = 1;
    bool afterMove = true;
    int rangeMin = 1;
};

// Where each unit stands and its HP at one phase start.
struct ScenarioSnapshot {
    int side = -1;
    int turn = -1;
    std::map<int, int> cells;
    std::map<int, int> hps;
};

// Gives unit the skill at level: possessed (what "has the skill" asks) and levelled (what
// "a level of the skill" asks), as a character's status would have it.
inline void GiveSkill(CMapUnit* unit, int skillId, int level)
{
    unit->status.skills.emplace_back(skillId, level);
    unit->status.skillLevels.emplace_back(skillId, level);
}

// The pieces of the map's screens a player's clicks reach: the unit's command ring, the weapon
// ring (each weapon an icon of one button a page, the pages named after the kinds), the attack
// confirmation's start button, its reaction button and ring (when the player's unit is
// attacked) and the yes/no question; no pictures.
inline const char* const kPlayerHandDefinitions =
    "<interface><panel name=\"YESNO\"><widget name=\"YES\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"NO\"><obj type=\"BUTTON\"/></widget></panel>"
    "<panel name=\"HAND_ATK_ITEM\"><widget name=\"ATK_B\"><obj type=\"BUTTON\"/></widget></panel>"
    "<circle name=\"CHARA_CIRCLE\"><r value=\"40\"/><frame intro=\"3\" exit=\"3\"/>"
    "<widget name=\"MOVE\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"ATK\"><panel name=\"HAND_ATK_ITEM\"/></widget>"
    "<widget name=\"CURE\"><obj type=\"BUTTON\"/></widget><widget name=\"PIT\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"SP\"><obj type=\"BUTTON\"/></widget><widget name=\"ITEM\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"SPEC\"><obj type=\"BUTTON\"/></widget><widget name=\"LOVE\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"END\"><obj type=\"BUTTON\"/></widget></circle>"
    "<panel name=\"HAND_ICON\" type=\"CTRL\">"
    "<widget name=\"KAKUTOU1\"><obj type=\"BUTTON\"/></widget><widget name=\"KAKUTOU2\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"KAKUTOU3\"><obj type=\"BUTTON\"/></widget><widget name=\"MAJUTSU1\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"MAJUTSU2\"><obj type=\"BUTTON\"/></widget><widget name=\"MAJUTSU3\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"JOUTAI\"><obj type=\"BUTTON\"/></widget><widget name=\"UP\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"CURE\"><obj type=\"BUTTON\"/></widget><widget name=\"REFILL\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"GATTAI\"><obj type=\"BUTTON\"/></widget><widget name=\"GATTAI2\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"GATTAI3\"><obj type=\"BUTTON\"/></widget><widget name=\"SPARE\"><obj type=\"BUTTON\"/></widget>"
    "</panel>"
    "<panel name=\"HAND_WEAPON_ITEM\"><widget name=\"ICON\"><panel name=\"HAND_ICON\"/></widget></panel>"
    "<circle name=\"WEAPON_CIRCLE\"><r value=\"30\"/><frame intro=\"3\" exit=\"3\"/>"
    "<widget name=\"WEAPON1\"><panel name=\"HAND_WEAPON_ITEM\"/></widget>"
    "<widget name=\"WEAPON2\"><panel name=\"HAND_WEAPON_ITEM\"/></widget>"
    "<widget name=\"WEAPON3\"><panel name=\"HAND_WEAPON_ITEM\"/></widget>"
    "<widget name=\"WEAPON4\"><panel name=\"HAND_WEAPON_ITEM\"/></widget>"
    "<widget name=\"WEAPON5\"><panel name=\"HAND_WEAPON_ITEM\"/></widget>"
    "<widget name=\"WEAPON6\"><panel name=\"HAND_WEAPON_ITEM\"/></widget>"
    "</circle>"
    "<panel name=\"HAND_SPIRIT_ITEM\"><widget name=\"ICON\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"PEKE\"><obj type=\"KEEP\"/></widget></panel>"
    "<circle name=\"SPIRIT_CIRCLE\"><r value=\"40\"/><frame intro=\"3\" exit=\"3\"/>"
    "<widget name=\"SPIRIT1\"><panel name=\"HAND_SPIRIT_ITEM\"/></widget>"
    "<widget name=\"SPIRIT2\"><panel name=\"HAND_SPIRIT_ITEM\"/></widget>"
    "<widget name=\"SPIRIT3\"><panel name=\"HAND_SPIRIT_ITEM\"/></widget>"
    "<widget name=\"SPIRIT4\"><panel name=\"HAND_SPIRIT_ITEM\"/></widget>"
    "<widget name=\"SPIRIT5\"><panel name=\"HAND_SPIRIT_ITEM\"/></widget>"
    "<widget name=\"SPIRIT6\"><panel name=\"HAND_SPIRIT_ITEM\"/></widget>"
    "</circle>"
    "<panel name=\"SP_MAP\"><widget name=\"FRAME\"><obj type=\"KEEP\"/></widget></panel>"
    "<circle name=\"ITEM_CIRCLE\"><r value=\"40\"/><frame intro=\"3\" exit=\"3\"/>"
    "<widget name=\"ITEM1\"><obj type=\"BUTTON\"/></widget><widget name=\"ITEM2\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"ITEM3\"><obj type=\"BUTTON\"/></widget></circle>"
    "<panel name=\"HAND_ACTION\" type=\"CTRL\">"
    "<widget name=\"ATK\"><obj type=\"BUTTON\"/></widget><widget name=\"AVOID\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"DEF\"><obj type=\"BUTTON\"/></widget><widget name=\"DONT_ATK\"><obj type=\"BUTTON\"/></widget>"
    "</panel>"
    "<panel name=\"HAND_BATTLESTART\"><widget name=\"BATTLESTART\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"ACTION_BUTTON\"><panel name=\"HAND_ACTION\"/></widget></panel>"
    "<circle name=\"COUNTER_CIRCLE\"><r value=\"40\"/><frame intro=\"3\" exit=\"3\"/>"
    "<widget name=\"COUNTER\"><obj type=\"BUTTON\"/></widget><widget name=\"AVOID\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"DEF\"><obj type=\"BUTTON\"/></widget></circle>"
    "<panel name=\"PANEL_BATTLEMAIN\">"
    "<widget name=\"PANEL_BATTLESTART\"><panel name=\"HAND_BATTLESTART\"/></widget></panel>"
    "</interface>";

// The map scene as the states see it: its definitions are the scenario's.
class CScenarioScene : public CGuiContainer, public ISceneDefinitions {
public:
    explicit CScenarioScene(CGuiDef& definitions) : m_definitions(definitions) {}
    CGuiDef& GetGuiDef() override { return m_definitions; }

private:
    CGuiDef& m_definitions;
};

// One step of the player's hand: wait until ready holds, then act (a click).
struct HandStep {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

class CRuleScenario {
public:
    CRuleScenario(int width, int height)
    {
        orvascoEngine::CMtRandom::Shared().ClearScript();
        world.SetBattleData(std::make_unique<CSideCountBattleData>());
        world.services = &services;
        world.InitVariables();
        world.SetVariable(world_var::kFreshStart, 1);
        InstallBattleStates(services);
        EXPECT_TRUE(definitions.Parse(kTurnRingDefinitions));
        world.guiDef = &definitions;
        world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
        BuildMap(&world, Grid(width, height));
    }
    ~CRuleScenario()
    {
        orvascoEngine::CMtRandom::Shared().ClearScript();
        host.reset();
        world.effectLayer = nullptr;
    }
    CMapUnit* Add(const ScenarioUnit& u)
    {
        CMapUnit* unit = AddFighter(world, u.id, u.side, u.cell, u.hp, 300, u.aiType, u.params, u.rangeMax);
        if (CWeapon* sword = world.FindWeapon(1000 + u.id)) {
            sword->definition.p = u.afterMove ? 1 : 0;
            sword->definition.coreRangeMin = u.rangeMin;
            sword->definition.allRangeMin = u.rangeMin;
        }
        return unit;
    }
    // The player's units act under the computer's control; the player ends each phase.
    void Start()
    {
        orvascoEngine::CMtRandom::Shared().Seed(seed);
        for (std::int32_t id : world.playerIds)
            if (IsComputerControlled(world.FindUnit(id)))
                world.computerPlayerIds.push_back(id);
        PlaceUnitSprites(world);
        if (hands) {
            EXPECT_TRUE(definitions.Parse(kPlayerHandDefinitions));
            auto* dialog = new CYesNoDialog();
            dialog->OnInit(definitions);
            layer.SetYesNoDialog(dialog);
            world.effectLayer = &layer;
            host = std::make_unique<CStackHost>(world, orvascoEngine::make_ref<CScenarioScene>(definitions));
        } else {
            host = std::make_unique<CStackHost>(world);
        }
        // The kind the scenario names, else the battle list's, as the map scene takes it.
        const int kind = mapKind >= 0 ? mapKind : world.BattleData() ? world.BattleData()->FactoryId() : -1;
        if (kind >= 0)
            services.stateTables = CreateSpecialStateTable;
        auto table = CreateSlgStateTable(kind, world);
        table->RegisterStates(world);
        table->RegisterEventStates(world);
        host->UseTable(std::move(table));
        host->stack->JumpScene(0);
    }
    // Rolls decided by the scenario: the shared generator hands out these values, oldest first,
    // before its own. A percentage roll (value % 100 + 1 against the chance) of chance c passes
    // with c - 1 and fails with c. What a scenario leaves unused is dropped when it ends.
    void ScriptRolls(const std::vector<std::uint32_t>& values)
    {
        for (std::uint32_t v : values)
            orvascoEngine::CMtRandom::Shared().ScriptNext(v);
    }
    static std::size_t RollsLeft() { return orvascoEngine::CMtRandom::Shared().ScriptedLeft(); }
    int PhaseSide() { return world.GetVariable(world_var::kPhaseSide); }
    int Turn() { return world.GetVariable(world_var::kTurn); }
    // Frames until done holds (true), the map ends or the frames run out (false). Every change
    // of side or turn on the way is logged with the units as they stood when it began.
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int f = 0; f < 6000; ++f) {
            Log();
            if (done())
                return true;
            if (host->SceneState() == CSlgStateStack::kMapEndState) {
                ADD_FAILURE() << "the map ended after " << f << " frames";
                return false;
            }
            ender.Frame(*host);
            ProcessLayer();
        }
        ADD_FAILURE() << "still waiting in state " << host->stack->TopSceneId() << " of side " << PhaseSide() << "'s phase";
        return done();
    }
    // Plays until the phase of side in turn has begun; its snapshot holds the field as the
    // phases before it left it.
    bool PlayToPhase(int side, int turn)
    {
        return RunUntil([=, this] { return PhaseSide() == side && Turn() == turn; });
    }
    const ScenarioSnapshot* Phase(int side, int turn) const
    {
        for (const ScenarioSnapshot& s : log)
            if (s.side == side && s.turn == turn)
                return &s;
        return nullptr;
    }

    // The player's own hand: unit is left to the player (the player's strategy object, which
    // still keeps its phase-start upkeep), and the map gets the screens its clicks reach (call
    // before Start).
    CMapUnit* Hand(CMapUnit* unit)
    {
        if (IsComputerControlled(unit))
            unit->SetAi(std::make_unique<CPlayerAi>());
        hands = true;
        return unit;
    }
    // The unit ring's SP and ITEM commands open their own rings (the spirits and the items as the
    // game's start-up wires them; call before Start).
    void UseCommandRings()
    {
        spiritRegistry.Load("");
        spiritRegistry.SetUnitHooks(&SpiritUnitHooks());
        itemRegistry.Load("");
        itemRegistry.SetUnitHooks(&ItemUnitHooks());
        world.databases.spirits = &spiritRegistry;
        world.databases.items = &itemRegistry;
        const CommandSources sources{nullptr, &spiritRegistry, &itemRegistry};
        for (int id : state_group::kSelections)
            services.makers[id] = [id, sources](CSlgWorld& w) { return MakeMapState(id, w, sources); };
    }
    // Plays the steps in order; each waits for its moment within the frame budget.
    bool Play(const std::vector<HandStep>& steps)
    {
        for (const HandStep& step : steps) {
            SCOPED_TRACE(step.what);
            int f = 0;
            for (; f < 2000 && !step.ready(); ++f) {
                if (host->SceneState() == CSlgStateStack::kMapEndState)
                    break;
                Log();
                host->Frame();
                ProcessLayer();
            }
            if (!step.ready()) {
                ADD_FAILURE() << "\"" << step.what << "\" never came; state " << host->stack->TopSceneId();
                return false;
            }
            step.act();
            Log();
            host->Frame();
            ProcessLayer();
            host->input.buttons[0] = 0;
        }
        return true;
    }
    // What the player's clicks reach.
    bool Waits(int state) const
    {
        const int top = host->stack->TopSceneId();
        return top == state && host->table->Find(top) && !host->input.locked;
    }
    bool PhaseWaits() const
    {
        return Waits(map_state::kPlayerPhase) && host->table->Find(map_state::kPlayerPhase)->GetState() == 0;
    }
    // A click on cell: the pointer over it names the unit there (or none), then the button goes up.
    void ClickCell(int cell)
    {
        CGridCell* c = world.GetCell(cell);
        world.SetVariable(world_var::kCursorCell, cell);
        world.SetVariable(world_var::kTargetUnit, c ? c->unitId : -1);
        host->input.buttons[0] = kButtonReleased;
    }
    CCircleMenu* RingOf(int state) const
    {
        CGuiObject* s = host->table->Find(state);
        if (auto* m = dynamic_cast<CCharaMenu*>(s))
            return m->Ring();
        if (auto* m = dynamic_cast<CTurnMenu*>(s))
            return m->Ring();
        if (auto* m = dynamic_cast<CWeaponSelectState*>(s))
            return m->Ring();
        return nullptr;
    }
    bool RingOpen(int state) const
    {
        CCircleMenu* ring = RingOf(state);
        return Waits(state) && ring && ring->GetState() == kCircleOpen;
    }
    // The button an item of a ring holds (ATK holds a panel with its button).
    CButton* RingButton(int state, const std::string& name) const
    {
        CCircleMenu* ring = RingOf(state);
        CCircleItem* item = ring ? ring->FindItem(name) : nullptr;
        CGuiObject* held = item ? item->GetHeld() : nullptr;
        if (auto* panel = dynamic_cast<IPanel*>(held))
            held = panel->FindChild(name + "_B");
        return dynamic_cast<CButton*>(held);
    }
    bool RingOffers(int state, const std::string& name) const
    {
        CCircleMenu* ring = RingOf(state);
        return ring && ring->IsItemShown(name);
    }
    void Decide(CButton* button)
    {
        if (button)
            button->OnDecide(world);
        else
            ADD_FAILURE() << "no button to click";
    }
    // The steps that reach the common places.
    HandStep OpenRing(int cell)
    {
        return {"click the unit on " + std::to_string(cell), [this] { return PhaseWaits(); },
                [this, cell] { ClickCell(cell); }};
    }
    HandStep ChooseCommand(const std::string& name)
    {
        return {"choose " + name, [this] { return RingOpen(map_state::kCharaMenu); },
                [this, name] { Decide(RingButton(map_state::kCharaMenu, name)); }};
    }
    // The n-th weapon of the ring (from 1): its icon's page button.
    HandStep PickWeapon(int n)
    {
        return {"pick weapon " + std::to_string(n), [this] { return RingOpen(map_state::kWeaponSelect); },
                [this, n] {
                    CCircleMenu* ring = RingOf(map_state::kWeaponSelect);
                    CCtrlPanel* icon =
                        ring ? CWeaponSelectState::FindItemIcon(*ring, "WEAPON" + std::to_string(n)) : nullptr;
                    Decide(icon ? dynamic_cast<CButton*>(icon->GetCurrentPage()) : nullptr);
                }};
    }
    HandStep MoveTo(int cell)
    {
        return {"move to " + std::to_string(cell), [this] { return Waits(map_state::kMoveSelect); },
                [this, cell] { ClickCell(cell); }};
    }
    // Waits for a moment without a click.
    static HandStep WaitFor(const std::string& what, std::function<bool()> ready)
    {
        return {what, std::move(ready), [] {}};
    }
    // A spirit of user's slot 0 (cost 10 unless told, from 50 SP) used on target through the
    // spirit state, as the spirit command ends in it, while the player's phase waits.
    HandStep UseSpirit(int spiritId, int user, int target, int cost = 10)
    {
        return {"use spirit " + std::to_string(spiritId), [this] { return PhaseWaits(); },
                [this, spiritId, user, target, cost] {
                    CMapUnit* unit = world.FindUnit(user);
                    unit->status.fund[CFundValues::kSp] = 50;
                    unit->status.spirits[0] = CIdValue(spiritId, cost);
                    world.SetVariable(world_var::kActingUnit, user);
                    world.SetVariable(world_var::kTargetUnit, target);
                    world.SetVariable(world_var::kPanelChoice, 0);
                    host->stack->CallScene(kSpiritUseState, true);
                }};
    }
    static constexpr int kSpiritUseState = 28;
    // The spirit ring's item of slot (from 0): its ICON button.
    CButton* SpiritButton(int slot) const
    {
        CCircleMenu* ring = SpiritRing();
        CCircleItem* item = ring ? ring->FindItem("SPIRIT" + std::to_string(slot + 1)) : nullptr;
        auto* panel = item ? dynamic_cast<IPanel*>(item->GetHeld()) : nullptr;
        return panel ? dynamic_cast<CButton*>(panel->FindChild("ICON")) : nullptr;
    }
    CCircleMenu* SpiritRing() const
    {
        auto* s = dynamic_cast<CSpiritCommandState*>(host->table->Find(map_state::kSpiritCommand));
        return s ? s->Ring() : nullptr;
    }
    bool SpiritRingOpen() const
    {
        CCircleMenu* ring = SpiritRing();
        return Waits(map_state::kSpiritCommand) && ring && ring->GetState() == kCircleOpen;
    }
    // The spirit of slot chosen on the open spirit ring (after ChooseCommand("SP")).
    HandStep ChooseSpirit(int slot)
    {
        return {"choose the spirit of slot " + std::to_string(slot), [this] { return SpiritRingOpen(); },
                [this, slot] { Decide(SpiritButton(slot)); }};
    }
    // The spirit's target, pointed at among the marked units.
    HandStep PickSpiritTarget(int cell)
    {
        return {"aim the spirit at " + std::to_string(cell), [this] { return Waits(map_state::kSpiritTarget); },
                [this, cell] { ClickCell(cell); }};
    }
    // The n-th item of the open item ring (from 1).
    HandStep ChooseItem(int n)
    {
        return {"choose item " + std::to_string(n),
                [this] {
                    auto* s = dynamic_cast<CItemCommandState*>(host->table->Find(map_state::kItemCommand));
                    return Waits(map_state::kItemCommand) && s && s->Ring() &&
                           s->Ring()->GetState() == kCircleOpen;
                },
                [this, n] {
                    auto* s = dynamic_cast<CItemCommandState*>(host->table->Find(map_state::kItemCommand));
                    CCircleItem* item = s && s->Ring() ? s->Ring()->FindItem("ITEM" + std::to_string(n)) : nullptr;
                    Decide(item ? dynamic_cast<CButton*>(item->GetHeld()) : nullptr);
                }};
    }
    HandStep PickTarget(int cell)
    {
        return {"point at " + std::to_string(cell), [this] { return Waits(map_state::kTargetSelect); },
                [this, cell] { ClickCell(cell); }};
    }
    // In the computer's phase, the player's answer to an attack on its unit: the reaction button
    // opens the ring of reactions, and the named one (COUNTER, AVOID or DEF) is chosen.
    std::vector<HandStep> React(const std::string& reaction)
    {
        return {{"open the reactions", [this] { return Waits(map_state::kAttackCheck); },
                 [this] {
                     auto* check = dynamic_cast<CAttackCheckState*>(host->table->Find(map_state::kAttackCheck));
                     auto* main = check ? dynamic_cast<IPanel*>(check->MainPanel()) : nullptr;
                     auto* action = main ? dynamic_cast<CCtrlPanel*>(main->FindByPath("PANEL_BATTLESTART/ACTION_BUTTON")) : nullptr;
                     Decide(action ? dynamic_cast<CButton*>(action->GetCurrentPage()) : nullptr);
                 }},
                {"choose " + reaction,
                 [this] {
                     auto* check = dynamic_cast<CAttackCheckState*>(host->table->Find(map_state::kAttackCheck));
                     CCircleMenu* ring = check ? check->ReactionRing() : nullptr;
                     return Waits(map_state::kAttackCheck) && ring && ring->GetState() == kCircleOpen;
                 },
                 [this, reaction] {
                     auto* check = dynamic_cast<CAttackCheckState*>(host->table->Find(map_state::kAttackCheck));
                     CCircleItem* item = check->ReactionRing()->FindItem(reaction);
                     Decide(item ? dynamic_cast<CButton*>(item->GetHeld()) : nullptr);
                 }}};
    }
    HandStep StartBattle()
    {
        return {"start the battle", [this] { return Waits(map_state::kAttackCheck); },
                [this] {
                    auto* check = dynamic_cast<CAttackCheckState*>(host->table->Find(map_state::kAttackCheck));
                    auto* main = check ? dynamic_cast<IPanel*>(check->MainPanel()) : nullptr;
                    CGuiObject* start = main ? main->FindByPath("PANEL_BATTLESTART/BATTLESTART") : nullptr;
                    Decide(dynamic_cast<CButton*>(start));
                }};
    }
    // The turn menu's PHASEEND, and YES when the question of units still to act comes.
    std::vector<HandStep> EndPhase()
    {
        return {{"open the turn menu", [this] { return PhaseWaits(); },
                 [this] {
                     int empty = -1;
                     for (int i = 0; empty < 0 && i < world.map->CellCount(); ++i)
                         if (world.GetCell(i)->unitId < 0)
                             empty = i;
                     ClickCell(empty);
                 }},
                {"choose PHASEEND", [this] { return RingOpen(map_state::kTurnMenu); },
                 [this] { Decide(RingButton(map_state::kTurnMenu, "PHASEEND")); }},
                {"answer yes", [this] { return DialogWaits(); }, [this] { Decide(DialogButton("YES")); }}};
    }
    // A map weapon's start panel waits for the player's word, whoever fires; BATTLESTART goes on.
    bool MapWeaponStartWaits() const
    {
        auto* start = host->stack->TopSceneId() == map_state::kMapWeaponStart
                          ? dynamic_cast<CMapWeaponStartState*>(host->table->Find(map_state::kMapWeaponStart))
                          : nullptr;
        return start && start->GetState() == CMapWeaponStartState::kChoosing;
    }
    void StartMapWeapon()
    {
        auto event = orvascoEngine::make_ref<CGuiEvent>();
        event->kind = kEventDecide;
        event->value = CMapWeaponStartState::kBattleStart;
        dynamic_cast<CMapWeaponStartState*>(host->table->Find(map_state::kMapWeaponStart))->OnChoice(event, world);
    }
    bool DialogWaits()
    {
        auto* dialog = dynamic_cast<CYesNoDialog*>(layer.FindChild(CEffectLayer::kDialogKey));
        return dialog && dialog->Panel();
    }
    CButton* DialogButton(const char* name)
    {
        auto* dialog = dynamic_cast<CYesNoDialog*>(layer.YesNoDialog());
        return dialog && dialog->Panel() ? dynamic_cast<CButton*>(dialog->Panel()->FindChild(name)) : nullptr;
    }

    CSpiritRegistry spiritRegistry;
    CItemRegistry itemRegistry;
    std::uint32_t seed = 7;
    // The map kind (-1: the battle list's); the services hand out its table (set before Start).
    int mapKind = -1;
    bool hands = false;
    CGuiDef definitions;
    test::CSceneWorld world;
    CRecordingMapServices services;
    CPlayerPhaseEnder ender;
    // The question's layer, when the player's hand plays (it outlives the states).
    CEffectLayer layer;
    std::unique_ptr<CStackHost> host;
    std::vector<ScenarioSnapshot> log;

private:
    void ProcessLayer()
    {
        if (!hands)
            return;
        world.ctx.isUpdatePass = true;
        layer.Process(world);
        world.ctx.isUpdatePass = false;
    }
    void Log()
    {
        const int side = PhaseSide();
        const int turn = Turn();
        if (!log.empty() && log.back().side == side && log.back().turn == turn)
            return;
        ScenarioSnapshot s;
        s.side = side;
        s.turn = turn;
        for (const auto& [id, unit] : world.units) {
            s.cells[id] = unit->placement.cell;
            s.hps[id] = unit->status.GetHp();
        }
        log.push_back(std::move(s));
    }
};

} // namespace VDR::test
