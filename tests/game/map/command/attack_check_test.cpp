// The attack confirmation: participants and geometry, supporters on both sides, the animation
// switch, the start of the exchange, the defender's reaction and who may cancel.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "game/data/skill_effects.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/symbol_manager.h"
#include "game/map/states/clip_state.h"
#include "game/gui/face_object.h"
#include "game/defs/face_source.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/rules/attack_record.h"
#include "game/map/rules/battle_figures.h"
#include "game/map/command/attack_check.h"
#include "game/map/command/attack_states.h"
#include "game/map/command/weapon_select.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/range_overlay_cell.h"
#include "tests/game/gui/recording_root.h"

namespace VDR::test {
namespace {

// "PANEL_BATTLEMAIN" with its start panel: the reaction button and the animation switch.
CPanel* MakeMainPanel()
{
    auto* main = new CPanel();
    auto* start = new CPanel();
    auto* action = new CCtrlPanel();
    for (const char* page : {"ATK", "AVOID", "DEF", "DONT_ATK"})
        action->AddChild(new CButton(), page);
    start->AddChild(action, "ACTION_BUTTON");
    auto* demo = new CCtrlPanel();
    demo->AddChild(new CButton(), "ON_BUTTON");
    demo->AddChild(new CButton(), "OFF_BUTTON");
    start->AddChild(demo, "DEMO_ONOFF");
    start->AddChild(new CButton(), "BATTLESTART");
    start->AddChild(new CButton(), "HEADER_ACTION");
    main->AddChild(start, "PANEL_BATTLESTART");
    return main;
}

// "PANEL_SUPPORT_PLAYER" or "PANEL_SUPPORT_ENEMY" as the sample game lays them out: both sides
// with every figure a side may show, all of them visible as built.
CPanel* MakeSupportPanel()
{
    auto* owner = new CPanel();
    for (const char* name : {"PANEL_SUPPORT_L", "PANEL_SUPPORT_R"}) {
        auto* side = new CPanel();
        side->AddChild(new CGraphicObject(), "BACK");
        for (const char* chip : {"CHARA", "CHARA1", "CHARA2", "CHARA3", "CHARA4"}) {
            auto* c = new CPanel();
            auto* chipButton = new CStateButton();
            chipButton->SetX(36);
            chipButton->SetY(12);
            c->AddChild(chipButton, "CHIP");
            c->AddChild(new CNumberObject(), "REMAIN");
            side->AddChild(c, chip);
        }
        side->AddChild(new CNumberObject(), "HIT");
        side->AddChild(new CTextObject(), "WEAPON_NAME");
        side->AddChild(new CCtrlPanel(), "MARK_RANGE");
        side->AddChild(new CButton(), "WEAPON_SELECT");
        auto* hp = new CGauge();
        hp->SetCounter(new CRemainObject());
        side->AddChild(hp, "HP");
        side->AddChild(new CGraphicObject(), "HP_MAX");
        side->AddChild(new CGraphicObject(), "HP_NOW");
        owner->AddChild(side, name);
    }
    return owner;
}

CCircleMenu* MakeReactionRing()
{
    auto* ring = new CCircleMenu();
    for (const char* name : {"COUNTER", "AVOID", "DEF"}) {
        auto* item = new CCircleItem();
        auto* b = new CButton();
        b->SetHitRect({-5, -5, 5, 5});
        item->SetHeld(b);
        ring->AddItem(item, name);
    }
    return ring;
}

class AttackCheckTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        attacker = Fighter(1, 0, 12);
        defender = Fighter(2, 1, 13);
        world.SetVariable(world_var::kActingUnit, 1);
        world.SetVariable(world_var::kTargetUnit, 2);
        world.SetVariable(world_var::kWeaponInUse, 10);
        world.SetVariable(world_var::kPhaseSide, 0);
        world.SetVariable(world_var::kPresentation, 1);
        Mark(13, 1, 1, 0);
        world.effectLayer = &layer;
    }
    void TearDown() override
    {
        host.reset();
        world.effectLayer = nullptr;
    }
    // A unit with one FIGHT weapon (id 10 x unit id) of range 1..2 and the player's strategy.
    CMapUnit* Fighter(int id, int side, int cell, int power = 100)
    {
        CMapUnit* u = Unit(id, side, cell);
        auto w = CreateWeapon(weapon_kind::FIGHT);
        w->definition.kind = weapon_kind::FIGHT;
        w->definition.name = "W" + std::to_string(id);
        w->definition.power = power;
        w->definition.allRangeMin = 1;
        w->definition.allRangeMax = 2;
        w->definition.height = 9;
        world.AddWeapon(id * 10, std::move(w));
        u->status.weaponIds.push_back(id * 10);
        u->hasWeapons = 1;
        u->SetAi(std::make_unique<CPlayerAi>());
        return u;
    }
    void Mark(int cell, int distance, int steps, int height)
    {
        CCellMarks* o = &world.GetCell(cell)->marks;
        o->cost = distance;
        o->steps = steps;
        o->heightDiff = height;
    }
    CAttackCheckState* Open()
    {
        Start(17);
        state = dynamic_cast<CAttackCheckState*>(host->table->Find(17));
        state->AttachMainPanel(MakeMainPanel());
        state->AttachReactionRing(MakeReactionRing());
        if (withSupportPanels)
            state->AttachSupportPanels(MakeSupportPanel(), MakeSupportPanel());
        host->Frame();
        return state;
    }
    // The names of the support panel's figures in sight, side by side ("L/HIT").
    std::vector<std::string> ShownSupportFigures()
    {
        std::vector<std::string> shown;
        auto* panel = dynamic_cast<IPanel*>(state->FindChild(2));
        for (const char* side : {"PANEL_SUPPORT_L", "PANEL_SUPPORT_R"})
            for (const char* name : {"BACK", "CHARA", "CHARA1", "CHARA2", "HIT", "WEAPON_NAME", "MARK_RANGE",
                                     "WEAPON_SELECT", "HP", "HP_MAX", "HP_NOW"}) {
                CGuiObject* o = panel ? panel->FindByPath(std::string(side) + "/" + name) : nullptr;
                auto* p = dynamic_cast<CPanel*>(o);
                if (o && (p ? p->IsContentVisible() : o->IsVisible()))
                    shown.push_back(std::string(side).substr(14) + "/" + name);
            }
        return shown;
    }
    CButton* StartButton(const char* path)
    {
        return dynamic_cast<CButton*>(static_cast<IPanel*>(state->MainPanel())->FindByPath(path));
    }
    CCtrlPanel* Switch(const char* path)
    {
        return dynamic_cast<CCtrlPanel*>(static_cast<IPanel*>(state->MainPanel())->FindByPath(path));
    }
    void RightClick()
    {
        host->input.buttons[1] = 3;
        host->Frame();
        host->input.buttons[1] = 0;
    }

    CMapUnit* attacker = nullptr;
    CMapUnit* defender = nullptr;
    CAttackCheckState* state = nullptr;
    bool withSupportPanels = false;
    CEffectLayer layer;
};

TEST_F(AttackCheckTest, TheResultPassesAsOneValueAndLeavesTheCallersOwn)
{
    const struct {
        int presentation;
        bool ran;
    } rows[] = {{0, true}, {1, true}, {AttackCheckResult::kNoExchange, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.presentation);
        world.ctx.valueStack = {7};
        AttackCheckResult{r.presentation}.Push(world);
        EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{7, r.presentation}));
        const std::optional<AttackCheckResult> back = AttackCheckResult::Pop(world);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->presentation, r.presentation);
        EXPECT_EQ(back->ExchangeRan(), r.ran);
        EXPECT_EQ(world.ctx.valueStack, std::deque<int>{7});
    }
    // Nothing left is no answer at all, not an answer of 0.
    world.ctx.valueStack.clear();
    EXPECT_FALSE(AttackCheckResult::Pop(world).has_value());
}

TEST_F(AttackCheckTest, TheGeometryComesFromTheMarksAndARouteFromTheDefender)
{
    world.GetCell(13)->terrain.height = 3;
    Mark(13, 1, 1, 3);
    Open();
    EXPECT_EQ(state->Distance(), 1);
    EXPECT_EQ(state->SecondCount(), 1);
    // The attacker stands lower: it sees the difference negative, the defender positive.
    EXPECT_EQ(state->AttackerHeight(), -3);
    EXPECT_EQ(state->DefenderHeight(), 3);
    EXPECT_EQ(state->CounterDistance(), 1);
    EXPECT_EQ(state->Participant(CAttackCheckState::kAttacker).unit, attacker);
    EXPECT_EQ(state->Participant(CAttackCheckState::kAttacker).weapon, 10);
    // The defender's strategy counters with its own weapon.
    EXPECT_EQ(state->Reaction(), 20);
    EXPECT_FALSE(state->CannotCounter());
    // The route marks are cleared again.
    EXPECT_EQ(DrawnCell(world, 12)->Model().marks.routeCost, -1);
}

TEST_F(AttackCheckTest, BothRatesAreFiguredAgainstTheOpponent)
{
    Mark(13, 1, 1, 0);
    Open();
    const BattleParticipant& a = state->Participant(CAttackCheckState::kAttacker);
    const BattleParticipant& d = state->Participant(CAttackCheckState::kDefender);
    CWeapon* spear = world.FindWeapon(a.weapon);
    CWeapon* answer = world.FindWeapon(d.weapon);
    ASSERT_NE(spear, nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(a.hitRate, CalcHitRate(attacker, *spear, defender, 1, 0, &world, false));
    EXPECT_GT(a.hitRate, 0) << "the attacker's rate was figured without a defender";
    EXPECT_EQ(d.hitRate, CalcHitRate(defender, *answer, attacker, 1, 0, &world, false));
}

TEST_F(AttackCheckTest, TheRecordIsBuiltFromTheWorldWithoutTouchingItsMarks)
{
    world.GetCell(13)->terrain.height = 3;
    Mark(13, 1, 1, 3);
    // A route mark left on the attacker's cell by an earlier walk.
    DrawnCell(world, 12)->Model().marks.routeCost = 5;
    AttackRecord r;
    ASSERT_EQ(BuildAttackRecord(&r, attacker, 10, defender, SupportPicker::kPlayerAttacks, world), 0);
    EXPECT_EQ(r.distance, 1);
    EXPECT_EQ(r.secondCount, 1);
    EXPECT_EQ(r.attackerHeight, -3);
    EXPECT_EQ(r.defenderHeight, 3);
    // One step from the defender's cell 13 back to the attacker's 12.
    EXPECT_EQ(r.counterDistance, 1);
    EXPECT_EQ(r.participants[AttackRecord::kAttacker].unit, attacker);
    EXPECT_EQ(r.participants[AttackRecord::kAttacker].weapon, 10);
    EXPECT_EQ(r.participants[AttackRecord::kDefender].unit, defender);
    EXPECT_EQ(r.participants[AttackRecord::kDefender].weapon, 20);
    EXPECT_FALSE(r.cannotCounter);
    EXPECT_EQ(world.GetCell(12)->marks.routeCost, 5) << "the counter's route was walked into the marks";
    EXPECT_TRUE(world.markedCells.empty());
}

TEST_F(AttackCheckTest, TheRecordCarriesTheCriticalRateOfEachBlow)
{
    // The player's attacker: CT 15 + skill 50 - 30 = 35. The computer's counter: CT 40 + 30 - 50
    // = 20, a quarter for a computer unit: 5. No supporters, so neither support blow has a rate.
    world.FindWeapon(10)->definition.criticalCorrection = 15;
    world.FindWeapon(20)->definition.criticalCorrection = 40;
    attacker->status.fund[CFundValues::kSkill] = 50;
    defender->status.fund[CFundValues::kSkill] = 30;
    AttackRecord r;
    ASSERT_EQ(BuildAttackRecord(&r, attacker, 10, defender, SupportPicker::kPlayerAttacks, world), 0);
    ASSERT_EQ(r.participants[AttackRecord::kDefender].weapon, 20);
    EXPECT_EQ(r.criticalRates[round_kind::kAttack], 35);
    EXPECT_EQ(r.criticalRates[round_kind::kCounter], 5);
    EXPECT_EQ(r.criticalRates[round_kind::kSupportAttack], 0);
    EXPECT_EQ(r.criticalRates[round_kind::kOnDefenceSupporter], 0);
    // A defence supporter of skill 20 comes: the attacker's blow on it is 15 + 50 - 20 = 45.
    CMapUnit* guard = Fighter(3, 1, 14);
    guard->status.fund[CFundValues::kSkill] = 20;
    r.participants[AttackRecord::kDefenceSupporter].unit = guard;
    FigureAttackCriticals(&r, world);
    EXPECT_EQ(r.criticalRates[round_kind::kOnDefenceSupporter], 45);
    // The defender evades instead: the counter has no weapon and so no rate.
    r.participants[AttackRecord::kDefender].weapon = reaction::kEvade;
    FigureAttackHit(&r, AttackRecord::kDefender, world);
    EXPECT_EQ(r.criticalRates[round_kind::kCounter], 0);
    EXPECT_EQ(r.criticalRates[round_kind::kAttack], 35);
}

TEST_F(AttackCheckTest, TheGeometrySignsTheHeightForTheSideStandingLower)
{
    const struct {
        const char* name;
        int attackerHeight, targetHeight, marked;
        int expectAttacker;
    } rows[] = {
        {"attacker lower", 0, 3, 3, -3},
        {"attacker higher", 3, 0, 3, 3},
        {"level", 2, 2, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        world.GetCell(12)->terrain.height = r.attackerHeight;
        world.GetCell(13)->terrain.height = r.targetHeight;
        Mark(13, 2, 1, r.marked);
        AttackGeometry g;
        ASSERT_TRUE(MeasureAttack(&g, 12, 13, world));
        EXPECT_EQ(g.distance, 2);
        EXPECT_EQ(g.secondCount, 1);
        EXPECT_EQ(g.attackerHeight, r.expectAttacker);
        EXPECT_EQ(g.defenderHeight, -r.expectAttacker);
    }
    // Off the map, or on a cell without marks, nothing is measured.
    AttackGeometry g;
    world.GetCell(14)->takesMarks = false;
    EXPECT_FALSE(MeasureAttack(&g, 12, 14, world));
    EXPECT_FALSE(MeasureAttack(&g, 12, 99, world));
    EXPECT_EQ(g.distance, -1);
}

TEST_F(AttackCheckTest, NoRecordWithoutTheDefendersMarksOrAWeapon)
{
    AttackRecord r;
    EXPECT_EQ(BuildAttackRecord(&r, attacker, 99, defender, SupportPicker::kPlayerAttacks, world), 1);
    EXPECT_EQ(r.participants[AttackRecord::kAttacker].unit, nullptr);
    world.GetCell(13)->takesMarks = false;
    EXPECT_EQ(BuildAttackRecord(&r, attacker, 10, defender, SupportPicker::kPlayerAttacks, world), 1);
    EXPECT_EQ(r.participants[AttackRecord::kDefender].unit, nullptr);
    EXPECT_EQ(r.distance, -1);
}

TEST_F(AttackCheckTest, AStatusAttackSkipsSupportersAndCannotBeAnswered)
{
    world.weapons[10] = CreateWeapon(weapon_kind::STATUS);
    world.weapons[10]->definition.kind = weapon_kind::STATUS;
    Fighter(3, 0, 11);
    attacker->status.supportAttacksLeft = 0;
    world.FindUnit(3)->status.supportAttacksLeft = 2;
    Open();
    EXPECT_EQ(state->Reaction(), reaction::kNone);
    EXPECT_TRUE(state->CannotCounter());
    EXPECT_EQ(state->Participant(CAttackCheckState::kAttacker).hitRate, 100);
    EXPECT_EQ(state->Participant(CAttackCheckState::kAttacker).hitModifier, 0);
    EXPECT_EQ(state->Participant(CAttackCheckState::kAttackSupporter).unit, nullptr);
    EXPECT_EQ(state->SelectedChip(), -1);
}

TEST_F(AttackCheckTest, SupportersQualifyByRulesAndTiesGoToTheLater)
{
    // Neighbours of the attacker's cell 12: 7, 11, 13, 17 on the grid.
    CMapUnit* a = Fighter(3, 0, 7, 100);
    CMapUnit* b = Fighter(4, 0, 11, 100);
    CMapUnit* busy = Fighter(5, 0, 17, 300);
    for (CMapUnit* u : {a, b, busy})
        u->status.supportAttacksLeft = 1;
    busy->placement.actionState = unit_state::kMoved1;
    Open();
    EXPECT_EQ(state->CandidateAt(0).unitId, 3);
    EXPECT_EQ(state->CandidateAt(1).unitId, 4);
    EXPECT_EQ(state->CandidateAt(2).unitId, -1);
    // Equal power: the later candidate.
    EXPECT_EQ(state->SelectedChip(), 1);
    EXPECT_EQ(state->Participant(CAttackCheckState::kAttackSupporter).unit, b);
    EXPECT_EQ(state->Participant(CAttackCheckState::kAttackSupporter).weapon, 40);
}

// The attacker stands 3 below the defender: the player's supporter strikes at that difference,
// so its stronger weapon counts only while its height reach is 3 or more.
TEST_F(AttackCheckTest, ThePlayersSupporterTakesAWeaponThatReachesTheAttacksHeight)
{
    world.GetCell(13)->terrain.height = 3;
    Mark(13, 1, 1, 3);
    CMapUnit* helper = Fighter(4, 0, 11, 100);  // weapon 40 reaches 9 high
    helper->status.supportAttacksLeft = 1;
    auto strong = CreateWeapon(weapon_kind::FIGHT);
    strong->definition.kind = weapon_kind::FIGHT;
    strong->definition.power = 300;
    strong->definition.allRangeMin = 1;
    strong->definition.allRangeMax = 2;
    CWeapon* strongRaw = strong.get();
    world.AddWeapon(41, std::move(strong));
    helper->status.weaponIds.push_back(41);
    for (const auto& [reach, chosen] : {std::pair{3, 41}, std::pair{2, 40}}) {
        SCOPED_TRACE(testing::Message() << "reach " << reach);
        host.reset();
        strongRaw->definition.height = reach;
        Open();
        ASSERT_EQ(state->AttackerHeight(), -3);
        EXPECT_EQ(state->Participant(CAttackCheckState::kAttackSupporter).unit, helper);
        EXPECT_EQ(state->Participant(CAttackCheckState::kAttackSupporter).weapon, chosen);
    }
}

TEST_F(AttackCheckTest, ASupporterMustReachTheHeightUnlessItCanFly)
{
    CMapUnit* high = Fighter(3, 0, 7);
    high->status.supportAttacksLeft = 1;
    world.GetCell(7)->terrain.height = 5;
    // FLY acts from morale 130; FLOAT does not help a supporter.
    high->status.morale = 130;
    struct Row {
        const char* name;
        int skill;
        bool reaches;
    } rows[] = {{"jump 2", -1, false}, {"FLOAT", skill::FLOAT, false}, {"FLY", skill::FLY, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        high->status.skills.clear();
        if (r.skill >= 0)
            high->status.skills.push_back({r.skill, 1});
        EXPECT_EQ(CanSupportReach(*high, 7, 12, world), r.reaches);
    }
}

TEST_F(AttackCheckTest, DefenceSupportersAreTheDefendersNeighboursAndDirectStopsThem)
{
    CMapUnit* weak = Fighter(3, 1, 8);
    CMapUnit* strong = Fighter(4, 1, 14);
    weak->status.supportDefencesLeft = 1;
    strong->status.supportDefencesLeft = 1;
    weak->status.battle[CBattleValues::kHp] = 500;
    Open();
    EXPECT_EQ(state->Participant(CAttackCheckState::kDefenceSupporter).unit, strong);

    host.reset();
    attacker->status.effectFlags[CMapUnitStatus::kFlagDirect] = 1;
    Open();
    EXPECT_EQ(state->Participant(CAttackCheckState::kDefenceSupporter).unit, nullptr);
}

// A collaboration attack already has its partners at its side: they do not support it, and the
// defender gets no supporter against it.
TEST_F(AttackCheckTest, ACollaborationLeavesOutItsPartnersAndTheDefenceSupporters)
{
    CMapUnit* partner = Fighter(3, 0, 7, 300);
    CMapUnit* other = Fighter(4, 0, 11, 100);
    CMapUnit* guard = Fighter(5, 1, 8);
    for (CMapUnit* u : {partner, other})
        u->status.supportAttacksLeft = 1;
    guard->status.supportDefencesLeft = 1;
    auto collab = CreateWeapon(weapon_kind::FIGHT_COLLAB);
    collab->definition.kind = weapon_kind::FIGHT_COLLAB;
    static_cast<CCollabWeapon*>(collab.get())->partners = {3};
    const int hp = defender->status.GetHp();

    const SupporterChoice plainAttack = ChooseAttackSupporter(*attacker, world.FindWeapon(10), 1, 1, 0, hp, world);
    ASSERT_EQ(plainAttack.chosen, 0);
    EXPECT_EQ(plainAttack.candidates[0].unitId, 3) << "the stronger weapon";
    EXPECT_EQ(ChooseDefenceSupporter(*defender, attacker, world.FindWeapon(10), world).chosen, 0);

    const SupporterChoice collabAttack = ChooseAttackSupporter(*attacker, collab.get(), 1, 1, 0, hp, world);
    ASSERT_EQ(collabAttack.chosen, 0);
    EXPECT_EQ(collabAttack.candidates[0].unitId, 4);
    EXPECT_EQ(collabAttack.candidates[1].unitId, -1);
    const SupporterChoice collabDefence = ChooseDefenceSupporter(*defender, attacker, collab.get(), world);
    EXPECT_EQ(collabDefence.chosen, -1);
    EXPECT_EQ(collabDefence.candidates[0].unitId, -1);
}

// A support side shows only what its supporter brings: nothing at all without one, the chip and
// the weapon row for an attack supporter, the chip and the HP for a defence supporter (unknown
// marks only for a foe not yet revealed, as the figures are for a known unit).
TEST_F(AttackCheckTest, TheSupportSidesShowOnlyTheirOwnSupportersFigures)
{
    withSupportPanels = true;
    struct Case {
        const char* name;
        int phaseSide;
        bool attackSupporter, defenceSupporter;
        std::vector<std::string> shown;
    } cases[] = {
        {"player's phase, nobody", 0, false, false, {}},
        {"player's phase, both", 0, true, true,
         {"L/BACK", "L/CHARA", "L/HP", "L/HP_MAX", "L/HP_NOW", "R/BACK", "R/CHARA1", "R/CHARA2", "R/HIT", "R/WEAPON_NAME",
          "R/MARK_RANGE", "R/WEAPON_SELECT"}},
        {"computer's phase, nobody", 1, false, false, {}},
        {"computer's phase, both", 1, true, true,
         {"L/BACK", "L/CHARA", "L/HIT", "L/WEAPON_NAME", "L/MARK_RANGE", "R/BACK", "R/CHARA1", "R/CHARA2", "R/HP"}},
    };
    // Two of the attacker's side beside it (a chip each in the player's phase) and two of the
    // defender's beside the defender.
    CMapUnit* helpers[] = {Fighter(3, 0, 7), Fighter(4, 0, 11), Fighter(5, 1, 8), Fighter(6, 1, 14)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.reset();
        const int own = c.phaseSide, other = 1 - c.phaseSide;
        attacker->side = own;
        defender->side = other;
        world.SetVariable(world_var::kPhaseSide, c.phaseSide);
        for (int i = 0; i < 4; ++i) {
            helpers[i]->side = i < 2 ? own : other;
            // The player's own units are known; a foe's HP is unknown until it has fought.
            helpers[i]->placement.revealed = helpers[i]->side == unit_side::kPlayer ? 1 : 0;
            helpers[i]->status.supportAttacksLeft = i < 2 && c.attackSupporter ? 1 : 0;
            helpers[i]->status.supportDefencesLeft = i >= 2 && c.defenceSupporter ? 1 : 0;
        }
        Open();
        EXPECT_EQ(ShownSupportFigures(), c.shown);
    }
}

// The defence supporter's HP: its figures on the gauge once it is revealed, the unknown marks in
// their place until then, in either phase.
TEST_F(AttackCheckTest, TheDefenceSupportersHpShowsItsFiguresOnlyWhenRevealed)
{
    withSupportPanels = true;
    CMapUnit* guard = Fighter(3, 1, 14);
    guard->status.supportDefencesLeft = 1;
    guard->status.used[CBattleValues::kHp] = 500;
    const struct {
        const char* name;
        int phaseSide;
        const char* side;
        int revealed;
    } rows[] = {
        {"player's phase, foe revealed", 0, "PANEL_SUPPORT_L", 1},
        {"player's phase, foe unknown", 0, "PANEL_SUPPORT_L", 0},
        {"computer's phase, own revealed", 1, "PANEL_SUPPORT_R", 1},
        {"computer's phase, own unknown", 1, "PANEL_SUPPORT_R", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        host.reset();
        world.SetVariable(world_var::kPhaseSide, r.phaseSide);
        attacker->side = r.phaseSide;
        defender->side = guard->side = 1 - r.phaseSide;
        guard->placement.revealed = static_cast<std::uint8_t>(r.revealed);
        Open();
        ASSERT_EQ(state->Participant(CAttackCheckState::kDefenceSupporter).unit, guard);
        auto* side = dynamic_cast<IPanel*>(static_cast<IPanel*>(state->FindChild(2))->FindByPath(r.side));
        ASSERT_NE(side, nullptr);
        auto* gauge = dynamic_cast<CGauge*>(side->FindChild("HP"));
        auto* remain = dynamic_cast<CRemainObject*>(gauge->GetCounter());
        ASSERT_NE(remain, nullptr);
        EXPECT_TRUE(gauge->IsVisible());
        EXPECT_EQ(remain->Current().IsVisible(), r.revealed != 0);
        EXPECT_EQ(remain->Max().IsVisible(), r.revealed != 0);
        EXPECT_EQ(side->FindChild("HP_MAX")->IsVisible(), r.revealed == 0);
        EXPECT_EQ(side->FindChild("HP_NOW")->IsVisible(), r.revealed == 0);
        // 3000 less the 500 taken, of 3000.
        EXPECT_EQ(gauge->GetValue(), 2500);
        EXPECT_EQ(remain->Max().GetValue(), 3000);
    }
}

// A face table that notes which face and expression each request asks for, and has none.
class NotingFaces : public IFaceSource {
public:
    bool FaceSprite(std::int32_t, std::int32_t, int, bool, CSpriteValue*) override { return false; }
    bool FaceSpriteByName(std::int32_t face, const std::string& name, int, bool, CSpriteValue*) override
    {
        asked.push_back(std::to_string(face) + " " + name);
        return false;
    }
    bool NameSprite(std::int32_t, CSpriteValue*) override { return false; }
    std::vector<std::string> asked;
};

class FacesRoot : public test::CRecordingRoot {
public:
    IFaceSource* GetFaceTable() override { return &faces; }
    CSymbolManager* GetOverlaySymbols() override { return nullptr; }
    NotingFaces faces;
};

// Each side's face is its participant's, in its default expression: the player's unit on the
// right whichever side attacks.
TEST_F(AttackCheckTest, EachActionSideShowsItsParticipantsFace)
{
    FacesRoot root;
    world.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
    attacker->status.faceNumber = 4;
    defender->status.faceNumber = 7;
    const struct {
        const char* name;
        int phaseSide;
        int left, right;
    } rows[] = {{"player's phase", 0, 7, 4}, {"computer's phase", 1, 4, 7}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        host.reset();
        root.faces.asked.clear();
        world.SetVariable(world_var::kPhaseSide, r.phaseSide);
        attacker->side = r.phaseSide;
        defender->side = 1 - r.phaseSide;
        Start(17);
        state = dynamic_cast<CAttackCheckState*>(host->table->Find(17));
        CPanel* main = MakeMainPanel();
        CFaceObject* faces[2] = {new CFaceObject(), new CFaceObject()};
        for (int side = 0; side < 2; ++side) {
            auto* action = new CPanel();
            action->AddChild(faces[side], "CHARA");
            main->AddChild(action, side == 0 ? "PANEL_ACTION_L" : "PANEL_ACTION_R");
        }
        state->AttachMainPanel(main);
        state->AttachReactionRing(MakeReactionRing());
        host->Frame();
        EXPECT_EQ(root.faces.asked,
                  (std::vector<std::string>{std::to_string(r.left) + " DEFAULT", std::to_string(r.right) + " DEFAULT"}));
    }
    host.reset();
    world.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>();
}

// A chip shows its unit: the unit's button pictures on the chips the player picks from, and the
// unit's standing picture in place of the button on the other side's fixed chip.
TEST_F(AttackCheckTest, SupporterChipsShowTheirUnitsPictures)
{
    withSupportPanels = true;
    CMapUnit* left = Fighter(3, 0, 7);
    CMapUnit* right = Fighter(4, 0, 11);
    CMapUnit* guard = Fighter(5, 1, 14);
    left->status.supportAttacksLeft = right->status.supportAttacksLeft = 1;
    guard->status.supportDefencesLeft = 1;
    for (CMapUnit* u : {left, right, guard}) {
        u->mapSymbols = orvascoEngine::make_ref<CSymbolManager>();
        ASSERT_TRUE(u->mapSymbols->ParseText(
            "<symbol><graphic name=\"BEFORE_BOTTOM\"><sprite name=\"none\"/></graphic>"
            "<button name=\"BUTTON_SLG\"><range left=\"0\" top=\"0\" right=\"9\" bottom=\"9\"/>"
            "<symbol name=\"BEFORE_BOTTOM\"/><symbol name=\"BEFORE_BOTTOM\"/><symbol name=\"BEFORE_BOTTOM\"/>"
            "</button></symbol>",
            ""));
    }
    Open();
    auto* panel = dynamic_cast<IPanel*>(state->FindChild(2));
    ASSERT_NE(panel, nullptr);
    // The player's side: a button with the unit's pictures on each candidate's chip, the later
    // (chosen) one kept down.
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        auto* chip = dynamic_cast<CStateButton*>(panel->FindByPath("PANEL_SUPPORT_R/CHARA" + std::to_string(n) + "/CHIP"));
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->GetHitRect().right, 9);
        EXPECT_NE(chip->GetStateChild(0), nullptr);
        EXPECT_EQ(chip->GetState(), n == 2 ? kButtonKept : kButtonNormal);
    }
    // The foe's supporter: its standing picture where the button stood.
    CGuiObject* fixed = panel->FindByPath("PANEL_SUPPORT_L/CHARA/CHIP");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(dynamic_cast<CButton*>(fixed), nullptr);
    EXPECT_NE(dynamic_cast<CClipState*>(fixed), nullptr);
    CDrawState at;
    fixed->GetDrawState(at, false);
    EXPECT_EQ(at.x, 36);
    EXPECT_EQ(at.y, 12);
}

TEST_F(AttackCheckTest, TheSwitchTogglesTheAnimationAndStartLeavesIt)
{
    Open();
    CCtrlPanel* demo = Switch("PANEL_BATTLESTART/DEMO_ONOFF");
    EXPECT_EQ(demo->GetSelected(), demo->FindChildKey("ON_BUTTON"));
    static_cast<CButton*>(demo->GetCurrentPage())->OnDecide(world);
    EXPECT_EQ(world.GetVariable(world_var::kPresentation), 0);
    EXPECT_EQ(demo->GetSelected(), demo->FindChildKey("OFF_BUTTON"));
    static_cast<CButton*>(demo->GetCurrentPage())->OnDecide(world);
    EXPECT_EQ(world.GetVariable(world_var::kPresentation), 1);
    static_cast<CButton*>(demo->GetCurrentPage())->OnDecide(world);

    // The start lets the record go as it stands; the check rolls nothing itself.
    world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
    StartButton("PANEL_BATTLESTART/BATTLESTART")->OnDecide(world);
    Run();
    ASSERT_EQ(driver->returned, std::vector<int>{17});
    EXPECT_EQ(Stack(), std::vector<int>{0});
    ASSERT_NE(world.confirmedAttack, nullptr);
    EXPECT_EQ(world.confirmedAttack->participants[AttackRecord::kAttacker].unit, attacker);
    EXPECT_EQ(world.confirmedAttack->participants[AttackRecord::kAttacker].weapon, 10);
    EXPECT_EQ(world.battleRecord.get()->sides[0].unit, nullptr);
    EXPECT_TRUE(host->input.locked);
    EXPECT_FALSE(host->input.cursorVisible);
    // Both forecasts were shown and are hidden again.
    ASSERT_GE(services.calls.size(), 2u);
    EXPECT_EQ(services.calls[services.calls.size() - 2], "hide 0");
    EXPECT_EQ(services.calls.back(), "hide 1");
}

TEST_F(AttackCheckTest, OnlyThePlayersOwnAttackCanBeCancelled)
{
    Open();
    RightClick();
    Run(5);
    ASSERT_EQ(driver->returned, std::vector<int>{17});
    EXPECT_EQ(Stack(), std::vector<int>{-1});

    // A computer unit attacks: the right button does nothing.
    host.reset();
    driver->returned.clear();
    world.ctx.valueStack.clear();
    world.SetVariable(world_var::kPhaseSide, 1);
    attacker->side = 1;
    defender->side = 0;
    Open();
    RightClick();
    Run(5);
    EXPECT_TRUE(driver->returned.empty());
}

TEST_F(AttackCheckTest, AnEvadingDefenderHalvesTheShownRateBeforeTheModifier)
{
    world.SetVariable(world_var::kPhaseSide, 1);
    attacker->side = 1;
    defender->side = 0;
    Open();
    CCtrlPanel* action = Switch("PANEL_BATTLESTART/ACTION_BUTTON");
    ASSERT_TRUE(action->IsVisible());
    EXPECT_EQ(action->GetSelected(), action->FindChildKey("ATK"));
    static_cast<CButton*>(action->GetCurrentPage())->OnDecide(world);
    for (int i = 0; i < 20; ++i)
        host->Frame();
    ASSERT_TRUE(state->ReactionRing()->IsItemShown("AVOID"));
    EXPECT_FALSE(state->ReactionRing()->IsItemShown("DEF") && !state->ReactionRing()->IsItemShown("COUNTER"));
    static_cast<CButton*>(state->ReactionRing()->FindItem("AVOID")->GetHeld())->OnDecide(world);
    for (int i = 0; i < 20; ++i)
        host->Frame();
    EXPECT_EQ(state->Reaction(), reaction::kEvade);
    EXPECT_EQ(action->GetSelected(), action->FindChildKey("AVOID"));
    const BattleParticipant& a = state->Participant(CAttackCheckState::kAttacker);
    const int expected = std::clamp(a.hitRate / 2 + a.hitModifier, 0, 200);
    EXPECT_EQ(state->ShownHit(CAttackCheckState::kAttacker), expected);
    // The evading defender shows no rate of its own.
    EXPECT_EQ(state->ShownHit(CAttackCheckState::kDefender), 0);
}

// The player's reaction ring opens where the pointer is: the map scene's input hands the
// pointer's position to the world's focus point, which the ring is placed at.
TEST_F(AttackCheckTest, TheReactionRingOpensAtThePointer)
{
    world.SetVariable(world_var::kPhaseSide, 1);
    attacker->side = 1;
    defender->side = 0;
    Open();
    host->input.x = 211;
    host->input.y = 157;
    CCtrlPanel* action = Switch("PANEL_BATTLESTART/ACTION_BUTTON");
    static_cast<CButton*>(action->GetCurrentPage())->OnDecide(world);
    for (int i = 0; i < 20; ++i)
        host->Frame();
    ASSERT_TRUE(state->ReactionRing()->IsItemShown("AVOID"));
    EXPECT_EQ(std::make_pair(world.focusX, world.focusY), std::make_pair(211, 157));
}

// A computer's STATUS attack always lands: whichever reaction the player picks for the
// defender, the attacker's figure stays the sure 100 and nothing halves it.
TEST_F(AttackCheckTest, AStatusAttackStaysASureHitWhateverTheReaction)
{
    world.SetVariable(world_var::kPhaseSide, 1);
    attacker->side = 1;
    defender->side = 0;
    world.weapons[10] = CreateWeapon(weapon_kind::STATUS);
    world.weapons[10]->definition.kind = weapon_kind::STATUS;
    world.weapons[10]->definition.allRangeMin = 1;
    world.weapons[10]->definition.allRangeMax = 2;
    Open();
    CCtrlPanel* action = Switch("PANEL_BATTLESTART/ACTION_BUTTON");
    ASSERT_TRUE(action->IsVisible());
    for (const char* choice : {"AVOID", "DEF"}) {
        static_cast<CButton*>(action->GetCurrentPage())->OnDecide(world);
        for (int i = 0; i < 20; ++i)
            host->Frame();
        ASSERT_TRUE(state->ReactionRing()->IsItemShown(choice)) << choice;
        static_cast<CButton*>(state->ReactionRing()->FindItem(choice)->GetHeld())->OnDecide(world);
        for (int i = 0; i < 20; ++i)
            host->Frame();
        ASSERT_EQ(action->GetSelected(), action->FindChildKey(choice)) << choice;
        EXPECT_EQ(state->Participant(CAttackCheckState::kAttacker).hitRate, 100) << choice;
        EXPECT_EQ(state->Participant(CAttackCheckState::kAttacker).hitModifier, 0) << choice;
        EXPECT_EQ(state->ShownHit(CAttackCheckState::kAttacker), 100) << choice;
    }
}

TEST_F(AttackCheckTest, ThePlayersCheckOffersItsHelpOnceItIsUp)
{
    services.store.SetFlag("SLG_ATK_CHECK", 0);
    Open();
    EXPECT_TRUE(services.store.TestFlag("SLG_ATK_CHECK", 1));
}

TEST_F(AttackCheckTest, ReactionNamesAndTexts)
{
    EXPECT_EQ(CAttackCheckState::ReactionButtonName(-3), "DONT_ATK");
    EXPECT_EQ(CAttackCheckState::ReactionButtonName(-2), "DEF");
    EXPECT_EQ(CAttackCheckState::ReactionButtonName(-1), "AVOID");
    EXPECT_EQ(CAttackCheckState::ReactionButtonName(20), "ATK");
    EXPECT_EQ(CAttackCheckState::ReactionText(20, world), "W2");
}

TEST_F(AttackCheckTest, WithoutItsPanelThePlayersAttackIsTakenBackAndTheComputersGoesAhead)
{
    Start(17);
    Run(5);
    ASSERT_EQ(driver->returned, std::vector<int>{17});
    EXPECT_EQ(Stack(), std::vector<int>{-1});

    host.reset();
    driver->returned.clear();
    world.ctx.valueStack.clear();
    world.SetVariable(world_var::kPhaseSide, 1);
    attacker->side = 1;
    defender->side = 0;
    Start(17);
    Run(5);
    ASSERT_EQ(driver->returned, std::vector<int>{17});
    EXPECT_EQ(Stack(), std::vector<int>{1});

    // A computer-controlled unit of the player's attacks in the player's phase: it cannot be
    // taken back either, so the attack goes to the attack flow as set up.
    host.reset();
    driver->returned.clear();
    world.ctx.valueStack.clear();
    world.confirmedAttack.reset();
    world.SetVariable(world_var::kPhaseSide, 0);
    attacker->side = 0;
    defender->side = 1;
    attacker->SetAi(CreateAiForSide(ai_type::NORMAL, {}, 0));
    ASSERT_TRUE(attacker->ai->IsComputer());
    Start(17);
    Run(5);
    ASSERT_EQ(driver->returned, std::vector<int>{17});
    EXPECT_EQ(Stack(), std::vector<int>{1});
    ASSERT_NE(world.confirmedAttack, nullptr);
    EXPECT_EQ(world.confirmedAttack->participants[AttackRecord::kAttacker].unit, attacker);
    EXPECT_EQ(world.confirmedAttack->participants[AttackRecord::kDefender].unit, defender);
}

TEST_F(AttackCheckTest, WithoutATargetItAnswersCancelledAtOnce)
{
    world.SetVariable(world_var::kTargetUnit, 77);
    Open();
    Run(5);
    ASSERT_EQ(driver->returned, std::vector<int>{17});
    EXPECT_EQ(Stack(), std::vector<int>{-1});
}

// The player's attack and the computer's run the same steps from the confirmation on; the
// exchange is resolved on the confirmed record once the confirmation lets it go, and a taken-back
// attack leaves nothing to resolve.
TEST_F(AttackCheckTest, OneStepListRunsFromTheConfirmationToTheResult)
{
    using Outcome = CAttackSteps::Outcome;
    using Unanswered = CAttackSteps::Unanswered;
    const std::vector<int> order = {17, 78, 18, 19, 79, 20, 21};
    auto confirm = [&] {
        auto record = std::make_shared<AttackRecord>();
        ASSERT_EQ(BuildAttackRecord(record.get(), attacker, 10, defender, SupportPicker::kPlayerAttacks, world), 0);
        world.confirmedAttack = record;
    };
    for (Unanswered unanswered : {Unanswered::kTakenBack, Unanswered::kGoesAhead}) {
        SCOPED_TRACE(static_cast<int>(unanswered));
        world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
        CAttackSteps steps;
        steps.Start(unanswered);
        confirm();
        world.ctx.valueStack = {1};
        std::vector<int> called;
        for (size_t i = 0; i < order.size(); ++i) {
            called.push_back(steps.Current());
            // An answer from a state that is not the step's changes nothing.
            EXPECT_EQ(steps.Answer(16, world), Outcome::kNotAStep);
            EXPECT_EQ(steps.Answer(steps.Current(), world), i + 1 < order.size() ? Outcome::kNext : Outcome::kDone);
            if (i == 0) {
                // Resolved once, on the confirmed record, when the confirmation let it go.
                EXPECT_EQ(world.confirmedAttack, nullptr);
                EXPECT_EQ(world.battleRecord.get()->sides[0].unit, attacker);
                EXPECT_EQ(world.battleRecord.get()->sides[1].unit, defender);
                EXPECT_TRUE(world.ctx.valueStack.empty());
            }
        }
        EXPECT_EQ(called, order);
        EXPECT_EQ(steps.Current(), 17) << "the list starts over";
    }

    // Taken back (-1), or no answer at all: the player's attack goes back, the computer's goes
    // ahead; either way the confirmed record is dropped and only a let-go one is resolved.
    const struct {
        std::deque<int> stack;
        Unanswered unanswered;
        Outcome outcome;
    } rows[] = {
        {{AttackCheckResult::kNoExchange}, Unanswered::kTakenBack, Outcome::kTakenBack},
        {{AttackCheckResult::kNoExchange}, Unanswered::kGoesAhead, Outcome::kTakenBack},
        {{}, Unanswered::kTakenBack, Outcome::kTakenBack},
        {{}, Unanswered::kGoesAhead, Outcome::kNext},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.stack.size() << " " << static_cast<int>(r.unanswered));
        world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
        CAttackSteps steps;
        steps.Start(r.unanswered);
        confirm();
        world.ctx.valueStack = r.stack;
        EXPECT_EQ(steps.Answer(17, world), r.outcome);
        EXPECT_EQ(world.confirmedAttack, nullptr);
        EXPECT_EQ(world.battleRecord.get()->sides[0].unit, r.outcome == Outcome::kNext ? attacker : nullptr);
        EXPECT_EQ(steps.Current(), r.outcome == Outcome::kNext ? 78 : 17);
    }
}

} // namespace
} // namespace VDR::test
