// The attack states run headless on the map's state stack: presentation, application, removal
// and gains of an exchange and of a map weapon, with recording stand-ins for the compact display
// (38) and the unit exit (59).
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/game/map/battle_rules_fixture.h"
#include "game/data/progress_store.h"
#include "game/data/spirit_effects.h"
#include "game/audio/bgm_player.h"
#include "game/map/rules/battle_exchange.h"
#include "game/map/states/battle_states.h"
#include "game/map/rules/map_weapon.h"
#include "game/map/states/map_weapon_start_state.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/gui/button.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/gui/sound_recorder.h"
#include "tests/game/gui/symbol_test_util.h"
#include "tests/game/map/map_doubles.h"
#include "tests/game/map/map_services_double.h"

namespace VDR::test {
namespace {

// Calls the ids of its list one after another and notes every return.
class CSequenceState : public CSimpleState {
public:
    void OnInit(CSceneContext&) override { SetState(0); }
    void Update(CSceneContext&) override
    {
        if (GetState() == 0 && next < ids.size()) {
            SetState(1);
            CallState(ids[next++]);
        }
    }
    void OnMessage(int id, CSceneContext&) override
    {
        returned.push_back(id);
        SetState(0);
    }
    std::vector<int> ids;
    size_t next = 0;
    std::vector<int> returned;
};

// Notes what it was called with and returns on its first update; the exit stand-in also takes
// the unit of variable -7 off the map.
class CRecordingState : public CSimpleState {
public:
    CRecordingState(std::vector<std::string>* log, int id) : log(log), id(id) {}
    void OnInit(CSceneContext& ctx) override
    {
        CSlgWorld* world = AsWorld(ctx);
        std::string entry = std::to_string(id) + " top " + std::to_string(ctx.TopValue());
        ctx.PopValue();
        if (id == 59 && world) {
            const int unitId = world->GetVariable(world_var::kTargetUnit);
            entry += " unit " + std::to_string(unitId);
            if (CMapUnit* u = world->FindUnit(unitId)) {
                if (CGridCell* c = world->GetCell(u->placement.cell))
                    c->unitId = -1;
                u->placement.cell = -1;
            }
        }
        log->push_back(entry);
    }
    void Update(CSceneContext&) override { ReturnState(); }
    std::vector<std::string>* log;
    int id;
};

// Notes its call, runs its action and returns with its next answer on the value stack.
class CAnswerState : public CSimpleState {
public:
    CAnswerState(std::vector<std::string>* log, int id, std::vector<int>* answers, std::function<void()> action)
        : log(log), id(id), answers(answers), action(std::move(action))
    {
    }
    void OnInit(CSceneContext&) override { log->push_back(std::to_string(id)); }
    void Update(CSceneContext& ctx) override
    {
        if (action)
            action();
        ctx.PushValue(answers->empty() ? 0 : answers->front());
        if (!answers->empty())
            answers->erase(answers->begin());
        ReturnState();
    }
    std::vector<std::string>* log;
    int id;
    std::vector<int>* answers;
    std::function<void()> action;
};

class BattleServices : public CRecordingMapServices {
public:
    bool CanShowBattleAnimation() override { return animation; }
    bool IsBattleMusicChangeOn() override { return musicOption; }
    bool animation = false;
    bool musicOption = false;
};

class BattleStatesTest : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        world.services = &services;
        world.databases.progress = &progress;
        world.SetBattleData(std::make_unique<CPlainBattleData>());
        for (int id : {38, 59})
            services.makers[id] = [this, id](CSlgWorld&) {
                return orvascoEngine::ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CRecordingState>(&log, id));
            };
        auto sequence = orvascoEngine::make_ref<CSequenceState>();
        driver = sequence.get();
        services.makers[1] = [sequence](CSlgWorld&) { return orvascoEngine::ref_ptr<IGuiContainer>(sequence); };

        a = Unit(1, 0, 0);
        d = Unit(2, 1, 1);
        a->status.level = 10;
        d->status.level = 10;
        d->status.expNext = 100;
        d->status.penalty = 50;
        d->status.fp = 5;
        a->status.fund[CFundValues::kStrength] = 100;
        wa = Weapon(10, a, weapon_kind::FIGHT, 2000);
        progress.GetRoster(1, true);
    }
    // Runs frames until every state asked for has returned (at most 30), or until stop says so
    // after a frame.
    void RunSequence(std::vector<int> ids, const std::function<bool()>& stop = {})
    {
        host = std::make_unique<CStackHost>(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        table->RegisterEventStates(world);
        for (auto& [id, make] : overrides)
            table->Insert(id, make(world));
        host->UseTable(std::move(table));
        driver->ids = std::move(ids);
        host->stack->JumpScene(1);
        for (int frame = 0; frame < 30 && driver->returned.size() < driver->ids.size(); ++frame) {
            host->Frame();
            if (stop && stop())
                break;
        }
    }

    // States put in place of the table's own after registration.
    std::map<int, CRecordingMapServices::Maker> overrides;
    BattleServices services;
    CProgressStore progress;
    std::unique_ptr<CStackHost> host;
    CSequenceState* driver = nullptr;
    std::vector<std::string> log;
    CMapUnit *a = nullptr, *d = nullptr;
    CWeapon* wa = nullptr;
};

TEST_F(BattleStatesTest, AnExchangeIsShownAppliedClearedAndRewarded)
{
    const BattleParticipant entries[AttackRecord::kParticipants] = {{a, 10, 100, 0}, {d, reaction::kNone, 0, 0}};
    Roll(1);
    Roll(100);
    ResolveAttack(RecordOf(entries), &world);
    EXPECT_EQ(RollsLeft(), 0u);
    ASSERT_TRUE(Record().sides[0].action.destroyed);

    RunSequence({18, 19, 20, 21});
    EXPECT_EQ(driver->returned, (std::vector<int>{18, 19, 20, 21}));
    // The animation scene cannot be made here: the compact display showed it.
    EXPECT_EQ(log, (std::vector<std::string>{"38 top 0", "59 top 0 unit 2"}));
    EXPECT_EQ(d->status.GetHp(), 0);
    EXPECT_EQ(d->placement.actionState, unit_state::kDead);
    EXPECT_EQ(d->placement.cell, -1);
    EXPECT_EQ(a->status.killCount, 1);
    EXPECT_EQ(a->status.expNext, 400);  // 100 experience at factor 100
    EXPECT_EQ(world.GetVariable(world_var::kBpTotal), 60);
    EXPECT_EQ(world.GetVariable(world_var::kFpTotal), 5);
    EXPECT_EQ(progress.GetRoster(1, false)->expNext, 400);
    EXPECT_TRUE(world.ctx.valueStack.empty());
}

TEST_F(BattleStatesTest, AMapWeaponTargetIsShownAppliedClearedAndRewarded)
{
    for (int i = 0; i < 8; ++i)
        DrawnCell(world, i)->Model().marks.shapeDistance = i;
    wa->definition.f = true;
    wa->definition.fieldShape = map_weapon_shape::THROW;
    world.SetVariable(world_var::kActingUnit, 1);
    world.SetVariable(world_var::kWeaponInUse, 10);
    world.SetVariable(world_var::kPresentation, 0);
    world.markedCells = {1};
    Roll(1);
    Roll(100);
    ExecuteMapWeapon(&world, 0);  // a throw reads no direction
    ASSERT_EQ(world.mapWeaponRecord.targets.size(), 1u);
    ASSERT_TRUE(world.mapWeaponRecord.targets[0].destroyed);

    RunSequence({18, 19, 20, 21});
    EXPECT_EQ(log, (std::vector<std::string>{"38 top 0", "59 top 0 unit 2"}));
    EXPECT_EQ(d->placement.cell, -1);
    EXPECT_EQ(a->status.killCount, 1);
    EXPECT_EQ(a->status.expNext, 450);  // half of an exchange's 100
    EXPECT_EQ(world.GetVariable(world_var::kBpTotal), 50);  // no 6 / 5
}

class MapWeaponStateTest : public BattleStatesTest {
protected:
    void SetUp() override
    {
        BattleStatesTest::SetUp();
        e = Unit(3, 1, 2);
        wa->definition.f = true;
        wa->definition.enCost = 10;
        world.SetVariable(world_var::kActingUnit, 1);
        world.SetVariable(world_var::kWeaponInUse, 10);
        world.SetVariable(world_var::kPresentation, 0);
        overrides[23] = [this](CSlgWorld&) {
            return orvascoEngine::ref_ptr<IGuiContainer>(
                orvascoEngine::make_ref<CAnswerState>(&log, 23, &areaAnswers, nullptr));
        };
        // The confirmation resolves the attack: 100 damage on each target, none destroyed.
        overrides[24] = [this](CSlgWorld&) {
            return orvascoEngine::ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CAnswerState>(
                &log, 24, &confirmAnswers, [this] {
                    if (!confirmAnswers.empty() && confirmAnswers.front() < 0)
                        return;
                    CMapWeaponRecord& rec = world.mapWeaponRecord;
                    rec.Reset();
                    rec.attacker = a;
                    rec.weapon = wa;
                    for (CMapUnit* u : targets) {
                        CMapWeaponHit hit;
                        hit.unit = u;
                        hit.hit = 1;
                        hit.damage = 100;
                        rec.targets.push_back(hit);
                    }
                    Record().Reset();
                    Record().sides[0].unit = a;
                    Record().sides[0].action.weapon = wa;
                }));
        };
    }
    std::vector<int> areaAnswers, confirmAnswers;
    std::vector<CMapUnit*> targets;
    CMapUnit* e = nullptr;
};

TEST_F(MapWeaponStateTest, EachTargetIsShownAndAppliedAfterOneUseOfTheWeapon)
{
    targets = {d, e};
    RunSequence({22});
    EXPECT_EQ(driver->returned, (std::vector<int>{22}));
    EXPECT_EQ(log, (std::vector<std::string>{"23", "24", "38 top 0", "38 top 0"}));
    EXPECT_EQ(d->status.GetHp(), 900);
    EXPECT_EQ(e->status.GetHp(), 900);
    EXPECT_EQ(a->status.GetEn(), 90);  // one use, two targets
    EXPECT_EQ(world.mapWeaponRecord.currentTarget, 2);
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));
}

TEST_F(MapWeaponStateTest, CancelsAndComputerAttackers)
{
    struct Row {
        const char* name;
        int attackerSide;
        std::vector<int> area, confirm;
        std::vector<std::string> calls;
        int answer;
    };
    const Row rows[] = {
        {"area cancelled", 0, {-1}, {}, {"23"}, -1},
        {"confirmation cancelled, then the area", 0, {0, -1}, {-1}, {"23", "24", "23"}, -1},
        {"a computer attacker starts at the confirmation", 1, {}, {0}, {"24", "38 top 0"}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        targets = {r.attackerSide == 0 ? d : e};
        a->side = r.attackerSide;
        areaAnswers = r.area;
        confirmAnswers = r.confirm;
        log.clear();
        world.ctx.valueStack.clear();
        driver->returned.clear();
        driver->next = 0;
        a->status.used[CBattleValues::kEn] = 0;
        RunSequence({22});
        EXPECT_EQ(driver->returned, (std::vector<int>{22}));
        EXPECT_EQ(log, r.calls);
        EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{r.answer}));
        EXPECT_EQ(a->status.GetEn(), r.answer < 0 ? 100 : 90);
    }
}

TEST_F(MapWeaponStateTest, AnAttackWithoutTargetsUsesTheWeaponAndGoesToTheGains)
{
    RunSequence({22});
    EXPECT_EQ(driver->returned, (std::vector<int>{22}));
    EXPECT_EQ(log, (std::vector<std::string>{"23", "24"}));
    EXPECT_EQ(a->status.GetEn(), 90);
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));
}

// The map weapon's list, answered step by step: with the animation on the presentation comes
// once before the targets, each target takes its four steps, the weapon is used once and the
// command's answer is left at the end; a cancelled confirmation goes back to the aim.
TEST_F(MapWeaponStateTest, OneStepListRunsFromTheAimToTheGains)
{
    using Outcome = CMapWeaponSteps::Outcome;
    services.animation = true;
    world.SetVariable(world_var::kPresentation, 1);
    CMapWeaponRecord& rec = world.mapWeaponRecord;
    rec.attacker = a;
    rec.weapon = wa;
    for (CMapUnit* u : {d, e}) {
        CMapWeaponHit hit;
        hit.unit = u;
        rec.targets.push_back(hit);
    }
    CMapWeaponSteps steps;
    steps.Start(true);
    // The answers the called states leave: the aim and the confirmation go on (0), the
    // confirmation once taken back (-1).
    const std::map<int, std::deque<int>> answers = {{23, {0}}, {24, {0}}};
    std::vector<int> called;
    bool takenBack = false;
    Outcome outcome = Outcome::kNext;
    for (int guard = 0; guard < 40 && outcome == Outcome::kNext; ++guard) {
        const int step = steps.Current();
        called.push_back(step);
        EXPECT_EQ(steps.Answer(step == 18 ? 19 : 18, world), Outcome::kNotAStep);
        world.ctx.valueStack.clear();
        if (step == 24 && !takenBack) {
            takenBack = true;
            world.ctx.valueStack = {-1};
        } else if (auto it = answers.find(step); it != answers.end()) {
            world.ctx.valueStack = it->second;
        }
        outcome = steps.Answer(step, world);
    }
    EXPECT_EQ(outcome, Outcome::kDone);
    EXPECT_EQ(called, (std::vector<int>{23, 24, 23, 24, 78, 18, 38, 19, 79, 20, 38, 19, 79, 20, 21}));
    EXPECT_EQ(rec.currentTarget, 2);
    EXPECT_EQ(a->status.GetEn(), 90);  // used once for two targets
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));

    // A computer attacker starts at the confirmation; with the animation off the presentation is
    // passed over, and without targets the gains follow at once. A cancelled aim is kCancelled
    // with its answer left for the caller.
    rec.targets.clear();
    world.SetVariable(world_var::kPresentation, 0);
    steps.Start(false);
    EXPECT_EQ(steps.Current(), 24);
    world.ctx.valueStack = {0};
    EXPECT_EQ(steps.Answer(24, world), Outcome::kNext);
    EXPECT_EQ(steps.Answer(78, world), Outcome::kNext);
    ASSERT_EQ(steps.Current(), 18);
    EXPECT_TRUE(CMapWeaponSteps::ShowsNothing(18, &world));
    steps.Skip(world);
    EXPECT_EQ(steps.Current(), 21);
    EXPECT_EQ(a->status.GetEn(), 80);
    steps.Start(true);
    world.ctx.valueStack = {-1};
    EXPECT_EQ(steps.Answer(23, world), Outcome::kCancelled);
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{-1}));
}

TEST_F(BattleStatesTest, TheAnimationRunsThroughTheMapScene)
{
    services.animation = true;
    Record().sides[0].unit = a;
    Record().sides[1].unit = d;
    RunSequence({18});
    EXPECT_EQ(host->SceneState(), 2);
    EXPECT_TRUE(driver->returned.empty());
    host->scene->SetState(4);
    host->Frame();
    host->Frame();
    EXPECT_EQ(driver->returned, (std::vector<int>{18}));
    EXPECT_EQ(host->SceneState(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(BattleStatesTest, BattleMusicFollowsTheAnimationAndTheOption)
{
    CBgmPlayer player{orvascoEngine::ref_ptr<orvascoEngine::IBgmCache>()};
    world.ctx.musicPlayer = &player;
    Record().sides[0].unit = a;
    Record().sides[1].unit = d;
    Record().attackerIsPlayer = 1;
    d->status.musicId = 7;
    struct Row { bool animation; bool option; int expected; };
    for (const Row& r : {Row{false, false, -1}, Row{false, true, 7}, Row{true, false, 7}}) {
        player.Stop();
        services.animation = r.animation;
        services.musicOption = r.option;
        driver->returned.clear();
        driver->next = 0;
        RunSequence({18});
        if (r.animation) {
            host->scene->SetState(4);
            host->Frame();
        }
        EXPECT_EQ(player.GetTrack(), r.expected) << r.animation << r.option;
    }
    world.ctx.musicPlayer = nullptr;
}

TEST_F(BattleStatesTest, SpiritUseState)
{
    a->status.fund[CFundValues::kSp] = 50;
    a->status.spirits[3] = CIdValue(spirit::AGAIN, 20);
    a->placement.actionState = unit_state::kAfter;
    world.SetVariable(world_var::kActingUnit, 1);
    world.SetVariable(world_var::kTargetUnit, 1);
    world.SetVariable(world_var::kPanelChoice, 3);
    RunSequence({28});
    EXPECT_EQ(driver->returned, (std::vector<int>{28}));
    EXPECT_EQ(a->status.GetSp(), 30);
    EXPECT_EQ(a->placement.actionState, unit_state::kBefore);
}

// The result panels as the map's definitions lay them out, each number a plain number object.
CGuiObject* ResultPanel(const char* name, CSceneContext&)
{
    auto* panel = new CPanel;
    auto panelOf = [](std::initializer_list<const char*> numbers) {
        auto* inner = new CPanel;
        for (const char* n : numbers)
            inner->AddChild(new CNumberObject, n);
        return inner;
    };
    const std::string n = name;
    if (n == "PANEL_RESULT") {
        panel->AddChild(panelOf({"CHARALEVEL"}), "TITLE_CHARA");
        panel->AddChild(panelOf({"EXP", "BP", "FP"}), "GET_EXPBPFP");
        auto* items = new CPanel;
        for (const char* row : {"ITEM1", "ITEM2", "ITEM3"})
            items->AddChild(new CGuiObject, row);
        panel->AddChild(items, "GET_ITEM");
    } else if (n == "LEVELUP_FACE") {
        panel->AddChild(new CNumberObject, "PRELEVEL");
        panel->AddChild(new CNumberObject, "UPLEVEL");
    }
    return panel;
}

class BattleResultTest : public BattleStatesTest {
protected:
    void SetUp() override
    {
        BattleStatesTest::SetUp();
        overrides[21] = [this](CSlgWorld&) {
            auto made = orvascoEngine::make_ref<CBattleResultState>(&ResultPanel);
            made->Reset(world);
            state = made.get();
            return orvascoEngine::ref_ptr<IGuiContainer>(made);
        };
        d->status.items = {CIdValue(7, 0), CIdValue(9, 1)};
        const BattleParticipant entries[AttackRecord::kParticipants] = {{a, 10, 100, 0},
                                                                        {d, reaction::kNone, 0, 0}};
        Roll(1);
        Roll(100);
        ResolveAttack(RecordOf(entries), &world);
        EXPECT_EQ(RollsLeft(), 0u);
    }
    // Applies the exchange, then opens the result panel and leaves it waiting.
    void Open()
    {
        RunSequence({19, 21});
        ASSERT_NE(state, nullptr);
    }
    void Confirm()
    {
        state->SetState(CBattleResultState::kConfirmed);
        host->Frame();
    }
    static int Number(CGuiObject* panel, const std::string& path)
    {
        auto* n = dynamic_cast<CNumberBase*>(dynamic_cast<IPanel*>(panel)->FindByPath(path));
        return n ? n->GetValue() : -99;
    }
    // A panel shows or hides its contents.
    static bool Visible(const CGuiObject* o)
    {
        const auto* panel = dynamic_cast<const CPanel*>(o);
        return o && (panel ? panel->IsContentVisible() : o->IsVisible());
    }
    static bool Shown(CGuiObject* panel, const std::string& path)
    {
        return Visible(dynamic_cast<IPanel*>(panel)->FindByPath(path));
    }

    CBattleResultState* state = nullptr;
};

TEST_F(BattleResultTest, TheResultPanelShowsTheGainsUntilConfirmed)
{
    Open();
    EXPECT_EQ(driver->returned, (std::vector<int>{19}));
    CGuiObject* result = state->ResultPanel();
    EXPECT_TRUE(Visible(result));
    EXPECT_FALSE(Visible(state->LevelUpPanel()));
    EXPECT_FALSE(Visible(state->BasicStatusPanel()));
    EXPECT_EQ(Number(result, "TITLE_CHARA/CHARALEVEL"), 10);
    EXPECT_EQ(Number(result, "GET_EXPBPFP/EXP"), 100);
    EXPECT_EQ(Number(result, "GET_EXPBPFP/BP"), 60);
    EXPECT_EQ(Number(result, "GET_EXPBPFP/FP"), 5);
    EXPECT_TRUE(Shown(result, "GET_ITEM"));
    EXPECT_TRUE(Shown(result, "GET_ITEM/ITEM1"));
    EXPECT_TRUE(Shown(result, "GET_ITEM/ITEM2"));
    EXPECT_FALSE(Shown(result, "GET_ITEM/ITEM3"));
    // The totals are in the world before the player sees them.
    EXPECT_EQ(world.GetVariable(world_var::kBpTotal), 60);
    world.SetVariable(world_var::kPhaseSide, 0);
    Confirm();
    EXPECT_EQ(driver->returned, (std::vector<int>{19, 21}));
    EXPECT_FALSE(Visible(result));
    EXPECT_TRUE(host->input.locked);
}

TEST_F(BattleResultTest, ALevelUpShowsItsPageBeforeTheStateEnds)
{
    a->status.expNext = 50;
    Open();
    EXPECT_EQ(state->Gains().levelsGained, 1);
    Confirm();
    EXPECT_EQ(driver->returned, (std::vector<int>{19}));
    EXPECT_TRUE(state->OnLevelUpPage());
    EXPECT_FALSE(Visible(state->ResultPanel()));
    EXPECT_TRUE(Visible(state->LevelUpPanel()));
    EXPECT_TRUE(Visible(state->BasicStatusPanel()));
    // It runs as well as shows: its names answer the pointer with their tips.
    EXPECT_TRUE(state->BasicStatusPanel()->IsActive());
    CDrawState at;
    state->BasicStatusPanel()->GetDrawState(at, false);
    EXPECT_EQ(at.x, 20);
    EXPECT_EQ(at.y, 190);
    EXPECT_EQ(Number(state->LevelUpPanel(), "PRELEVEL"), 10);
    EXPECT_EQ(Number(state->LevelUpPanel(), "UPLEVEL"), 11);
    EXPECT_EQ(world.idle, 0);
    // Waiting again until the page is confirmed.
    host->Frame();
    EXPECT_EQ(driver->returned, (std::vector<int>{19}));
    Confirm();
    EXPECT_EQ(driver->returned, (std::vector<int>{19, 21}));
    EXPECT_EQ(world.idle, 1);
    EXPECT_TRUE(host->input.locked);
}

// The level-up page pauses the music under its jingle and resumes it where it paused: Play
// would start the track over (a streamed track heard again from its first bytes).
TEST_F(BattleResultTest, TheLevelUpPageResumesTheMusicWhereItPaused)
{
    orvascoEngine::ref_ptr<test::CRecordingBgmCache> cache(new test::CRecordingBgmCache, true);
    test::CRecordingSound* track = cache->Add(4, "MAP");
    CBgmPlayer player{orvascoEngine::ref_ptr<orvascoEngine::IBgmCache>(cache)};
    player.Load(4);
    player.Play();
    world.ctx.musicPlayer = &player;
    a->status.expNext = 50;
    Open();
    Confirm();
    ASSERT_TRUE(state->OnLevelUpPage());
    EXPECT_EQ(track->log, (std::vector<std::string>{"Play", "Pause"}));
    Confirm();
    EXPECT_EQ(driver->returned, (std::vector<int>{19, 21}));
    EXPECT_EQ(track->log, (std::vector<std::string>{"Play", "Pause", "Replay"}));
    EXPECT_EQ(player.GetState(), CBgmPlayer::Playing);
    world.ctx.musicPlayer = nullptr;
}

// The level-up page shows only after the confirmation: the frame that opens the result panel
// leaves filling it to the next frame.
TEST_F(BattleResultTest, TheLevelUpPageIsFilledAfterTheEntryFrame)
{
    a->status.expNext = 50;
    RunSequence({19, 21}, [this] { return state && state->Gains().unit; });
    ASSERT_EQ(state->Gains().levelsGained, 1);
    EXPECT_TRUE(Visible(state->ResultPanel()));
    EXPECT_NE(Number(state->LevelUpPanel(), "UPLEVEL"), 11) << "filled in the entry frame";
    host->Frame();
    EXPECT_EQ(Number(state->LevelUpPanel(), "PRELEVEL"), 10);
    EXPECT_EQ(Number(state->LevelUpPanel(), "UPLEVEL"), 11);
}

TEST_F(BattleResultTest, WithoutTheResultPanelTheGainsStillCountAndTheStateEnds)
{
    overrides[21] = [this](CSlgWorld&) {
        auto made = orvascoEngine::make_ref<CBattleResultState>([](const char*, CSceneContext&) { return nullptr; });
        made->Reset(world);
        state = made.get();
        return orvascoEngine::ref_ptr<IGuiContainer>(made);
    };
    Open();
    EXPECT_EQ(driver->returned, (std::vector<int>{19, 21}));
    EXPECT_EQ(world.GetVariable(world_var::kBpTotal), 60);
    EXPECT_EQ(a->status.killCount, 1);
}

} // namespace
} // namespace VDR::test

namespace VDR::test {
namespace {

// The confirmation panel as the map's definitions lay it out: the animation switch with its two
// buttons and the start button.
CGuiObject* MapWeaponPanel(CSceneContext&)
{
    auto* panel = new CPanel;
    auto* onOff = new CCtrlPanel;
    onOff->AddChild(new CButton, "ON_BUTTON");
    onOff->AddChild(new CButton, "OFF_BUTTON");
    panel->AddChild(onOff, "DEMO_ONOFF");
    panel->AddChild(new CButton, "BATTLESTART");
    return panel;
}

class MapWeaponStartTest : public BattleStatesTest {
protected:
    void SetUp() override
    {
        BattleStatesTest::SetUp();
        for (int i = 0; i < 8; ++i)
            DrawnCell(world, i)->Model().marks.shapeDistance = i;
        wa->definition.f = true;
        wa->definition.fieldShape = map_weapon_shape::THROW;
        world.SetVariable(world_var::kActingUnit, 1);
        world.SetVariable(world_var::kWeaponInUse, 10);
        world.SetVariable(world_var::kPresentation, 1);
        world.SetVariable(world_var::kPhaseSide, 0);
        world.markedCells = {1};
        overrides[24] = [this](CSlgWorld&) {
            auto made = orvascoEngine::make_ref<CMapWeaponStartState>(&MapWeaponPanel);
            state = made.get();
            return orvascoEngine::ref_ptr<IGuiContainer>(made);
        };
    }
    void Choose(int value)
    {
        auto event = orvascoEngine::make_ref<CGuiEvent>();
        event->kind = kEventDecide;
        event->value = value;
        state->OnChoice(event, world);
    }
    CCtrlPanel* Switch() { return static_cast<CCtrlPanel*>(static_cast<CPanel*>(state->Panel())->FindChild("DEMO_ONOFF")); }
    CMapWeaponStartState* state = nullptr;
};

TEST_F(MapWeaponStartTest, TheSwitchFlipsTheAnimationAndTheStartResolvesTheAttack)
{
    RunSequence({24});
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->GetState(), CMapWeaponStartState::kChoosing);  // no cut-in: open at once
    EXPECT_FALSE(host->input.locked);
    EXPECT_EQ(Switch()->GetSelected(), Switch()->FindChildKey("ON_BUTTON"));
    Choose(CMapWeaponStartState::kOnButton);
    EXPECT_EQ(world.GetVariable(world_var::kPresentation), 0);
    EXPECT_EQ(Switch()->GetSelected(), Switch()->FindChildKey("OFF_BUTTON"));
    Choose(CMapWeaponStartState::kOffButton);
    EXPECT_EQ(world.GetVariable(world_var::kPresentation), 1);

    Roll(1);
    Roll(100);
    Choose(CMapWeaponStartState::kBattleStart);
    EXPECT_TRUE(host->input.locked);
    EXPECT_FALSE(host->input.cursorVisible);
    ASSERT_EQ(world.mapWeaponRecord.targets.size(), 1u);
    EXPECT_EQ(world.mapWeaponRecord.targets[0].unit, d);
    host->Frame();
    EXPECT_EQ(driver->returned, (std::vector<int>{24}));
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));
}

// The confirmation keeps the area the aim chose drawn, whatever the weapon's shape: a thrown
// weapon's blast by its marked cells (cell 1, one step from its centre), a centred weapon's
// diamond and a line weapon's chosen line by the weapon range. The drawing goes from the map
// with the attack that resolves the area or with a cancel (the aim, opened again, draws anew).
TEST_F(MapWeaponStartTest, TheAreaStaysDrawnWhileThePlayerConfirms)
{
    struct Row {
        const char* name;
        int shape;
        bool marks;  // the marked cells are drawn (else the weapon range)
        int filter;  // the weapon range's filter when that is drawn
    };
    world.mapWeaponDirection = 2;
    const Row rows[] = {{"throw", map_weapon_shape::THROW, true, 0},
                        {"centre", map_weapon_shape::CENTER, false, kFilterEveryDirection},
                        {"line", map_weapon_shape::LINE, false, 2}};
    for (const Row& r : rows)
        for (const bool start : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (start ? ", start" : ", cancel"));
            wa->definition.fieldShape = r.shape;
            world.markedCells = {1};
            DrawnCell(world, 1)->Model().marks.routeCost = 1;
            COverlaySettings& drawn = world.map->overlaySettings;
            drawn.moveRange = false;
            drawn.weaponRange = false;
            drawn.filterKind = kFilterOrdinary;
            driver->returned.clear();
            driver->next = 0;
            world.ctx.valueStack.clear();
            RunSequence({24}, [this] { return state && state->GetState() == CMapWeaponStartState::kChoosing; });
            ASSERT_EQ(state->GetState(), CMapWeaponStartState::kChoosing);
            EXPECT_EQ(drawn.moveRange, r.marks);
            EXPECT_EQ(drawn.weaponRange, !r.marks);
            if (r.marks)
                EXPECT_EQ(DrawnCell(world, 1)->Model().marks.routeCost, 1);
            else
                EXPECT_EQ(drawn.filterKind, r.filter);
            if (start) {
                Roll(1);
                Roll(100);
                Choose(CMapWeaponStartState::kBattleStart);
            } else {
                state->SetState(CMapWeaponStartState::kCancelled);
            }
            host->Frame();
            EXPECT_EQ(driver->returned, (std::vector<int>{24}));
            EXPECT_FALSE(drawn.moveRange);
            EXPECT_FALSE(drawn.weaponRange);
        }
}

// The cut-in is made when the weapon in use differs from the one it was made for last time,
// and only then: a map weapon without a cut-in is reported when it comes into use, not again at
// each confirmation of the same weapon.
TEST_F(MapWeaponStartTest, TheCutInIsMadeAgainOnlyWhenTheWeaponInUseChanges)
{
    CWeapon* other = Weapon(11, a, weapon_kind::MAGIC, 50);
    other->definition.f = true;
    other->definition.fieldShape = map_weapon_shape::CENTER;
    orvascoEngine::test::CScopedLogCapture log;
    auto confirm = orvascoEngine::make_ref<CMapWeaponStartState>(&MapWeaponPanel);
    confirm->Reset(world);
    auto reports = [&] {
        int n = 0;
        for (const std::string& text : log.Texts())
            n += text.find("no cut-in clip") != std::string::npos ? 1 : 0;
        return n;
    };
    struct Step {
        int weapon;
        int reports;
    };
    for (const Step& s : {Step{10, 1}, Step{10, 1}, Step{11, 2}, Step{11, 2}, Step{11, 2}, Step{10, 3}}) {
        world.SetVariable(world_var::kWeaponInUse, s.weapon);
        confirm->OnInit(world);
        EXPECT_EQ(reports(), s.reports) << "weapon " << s.weapon;
        EXPECT_EQ(confirm->CutIn(), nullptr);
    }
}

TEST_F(MapWeaponStartTest, OnlyThePlayersOwnAttackCanBeCancelled)
{
    struct Row {
        const char* name;
        int phaseSide;
        bool computer;
        bool cancellable;
    };
    const Row rows[] = {{"player", 0, false, true}, {"enemy phase", 1, false, false}, {"computer-run unit", 0, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        world.SetVariable(world_var::kPhaseSide, r.phaseSide);
        a->SetAi(r.computer ? std::make_unique<CRecordingAi>(1, std::vector<std::int32_t>{}) : nullptr);
        driver->returned.clear();
        driver->next = 0;
        world.ctx.valueStack.clear();
        RunSequence({24});
        EXPECT_EQ(state->CancelWatcher()->IsActive(), r.cancellable);
        // Whatever the phase, the choice opens with the input unlocked and the cursor shown.
        EXPECT_FALSE(host->input.locked);
        EXPECT_TRUE(host->input.cursorVisible);
        state->SetState(CMapWeaponStartState::kCancelled);
        host->Frame();
        EXPECT_EQ(driver->returned, (std::vector<int>{24}));
        EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{-1}));
        EXPECT_EQ(host->input.cursorVisible, r.phaseSide == 0);
    }
}

TEST_F(MapWeaponStartTest, TheCutInPlaysOutBeforeTheAnswer)
{
    testfixture::TempFolder folder;
    const std::string text = "<symbol>" + Graphics(2) + "<movieclip name=\"CUTIN\" type=\"DEMO\"><layer>" +
                             Keyframe("G0") + Keyframe("G1") + Keyframe("G0") + Keyframe("G1") +
                             "</layer></movieclip></symbol>";
    wa->definition.demoSource = folder.Write("cutin.sym", {text.begin(), text.end()});
    RunSequence({24}, [this] { return state && state->CutIn(); });
    ASSERT_NE(state->CutIn(), nullptr);
    CMovieLayer* first = state->CutIn()->GetLayer(0);
    ASSERT_NE(first, nullptr);
    // The choice opens, the input unlocked, on the frame the cut-in's first layer moves on to
    // its second picture (state 1), not a picture later.
    int frames = 0;
    while (state->GetState() == CMapWeaponStartState::kIntro && frames < 10) {
        host->Frame();
        ++frames;
    }
    EXPECT_EQ(state->GetState(), CMapWeaponStartState::kChoosing);
    EXPECT_EQ(first->GetState(), 1) << "the choice opened on the cut-in's second picture, " << frames
                                    << " frames after the one that entered";
    EXPECT_FALSE(host->input.locked);
    Roll(1);
    Roll(100);
    state->CutIn()->Reset(world);  // the start comes while the cut-in still plays
    Choose(CMapWeaponStartState::kBattleStart);
    host->Frame();
    EXPECT_TRUE(driver->returned.empty());
    for (int i = 0; i < 6 && driver->returned.empty(); ++i)
        host->Frame();
    EXPECT_EQ(driver->returned, (std::vector<int>{24}));
    EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{0}));
}

TEST_F(MapWeaponStartTest, TheCutInComesFromTheFieldsEffectFileBesideTheBattleAnimation)
{
    // The weapon's demo file is its battle animation definition (no symbols of its own); the
    // cut-in is the field's effect file.
    testfixture::TempFolder folder;
    const std::string cut = "<symbol>" + Graphics(1) + "<movieclip name=\"CUTIN\" type=\"DEMO\"><layer>" +
                            Keyframe("G0") + Keyframe("G0") + "</layer></movieclip></symbol>";
    const std::string demo = "<?xml version=\"1.0\"?><demodef><symboldef src=\"none.xml\"/></demodef>";
    wa->definition.demoSource = folder.Write("weapon.xml", {demo.begin(), demo.end()});
    wa->definition.fieldSource = folder.Write("cutin.sym", {cut.begin(), cut.end()});
    EXPECT_EQ(CMapWeaponStartState::CutInSource(wa->definition), wa->definition.fieldSource);
    RunSequence({24});
    EXPECT_NE(state->CutIn(), nullptr);
}

} // namespace
} // namespace VDR::test
