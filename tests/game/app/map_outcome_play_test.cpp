// Chapter 1's moor road decided in the real game, headless: the opening is read through, then
// the world is brought to its outcome directly (a lead or every enemy down) and the player
// phase's victory check runs. A defeat plays "GAME_OVER" and offers the continue panel, whose
// TITLE and MAP choices are taken; a victory shows the conditions, plays "MAP_CLEAR" and
// commits the results to the progress store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/game_map_services.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/button.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/map/command/battle_loop.h"
#include "game/map/command/condition_states.h"
#include "game/map/world/map_unit.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/step_script.h"

namespace VDR {
namespace {

CSlgWorld* MapWorldOf(CGameMain& root)
{
    auto* scene = test::TopSceneAs<CGameSlgScene>(root);
    return scene ? &scene->World() : nullptr;
}

// The map scene's context, where its states hand each other values.
CSceneContext* MapContextOf(CGameMain& root)
{
    auto* scene = test::TopSceneAs<CGameSlgScene>(root);
    return scene ? &scene->GetContext() : nullptr;
}

int TopStateId(CSlgWorld& world) { return world.stateStack ? world.stateStack->TopSceneId() : -1; }

IGuiContainer* TopState(CSlgWorld& world) { return world.stateStack ? world.stateStack->TopScene().get() : nullptr; }

// The screen point at the middle of a button of the map's panels (160 x 28).
bool ButtonPoint(IPanel* panel, const char* name, int* x, int* y)
{
    CGuiObject* button = panel ? panel->FindChild(name) : nullptr;
    if (!dynamic_cast<CButton*>(button))
        return false;
    CDrawState at;
    button->GetDrawState(at, true);
    *x = at.x + 80;
    *y = at.y + 14;
    return true;
}

std::string OutcomeLog(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    return all;
}

// Lines the map's states write when the sample game lacks a panel, clip or sound of the map's
// outcome and events, or when the compact display cannot show something.
int MissingDataLines(const std::vector<std::string>& texts)
{
    static const char* const kNames[] = {"PANEL_CONTINUE", "PANEL_PENALTY", "PANEL_ANNOUNCE", "PANEL_VICTORY",
                                         "PANEL_RESULT", "PANEL_BASICSTATUS", "LEVELUP_FACE", "PANEL_DEMOOFF",
                                         "PANEL_MAPWEAPON", "SAVELOAD", "SYSTEM", "EXIT", "MAP_CLEAR", "GAME_OVER",
                                         "ARIVE", "ARIVE_BOSS", "BOM", "BEACON", "LV_UP", "MSG_LEFT",
                                         "MSG_RIGHT"};
    int n = 0;
    for (const std::string& text : texts) {
        bool missing = text.find("compact display") != std::string::npos ||
                       text.find("effect script") != std::string::npos;
        for (const char* name : kNames)
            missing = missing || text.find(std::string("\"") + name + "\"") != std::string::npos;
        n += missing;
    }
    return n;
}

// From the title into the moor road until its player phase waits for the player: new game,
// the hero, the adventure and the map's opening messages read by clicks.
class ToPlayerPhase {
public:
    // True once the map's player phase has waited for 20 frames with no click pending.
    bool Step(CHeadlessPlayer& p, CGameMain& root, int frame)
    {
        // Title, hero and the adventure, read on at once.
        if (!m_opening.Step(p, root, frame))
            return false;
        CSlgWorld* world = MapWorldOf(root);
        // The sortie before the first phase: its button and question.
        if (world && TopStateId(*world) == map_state::kSortie) {
            m_sortie.Step(p, root, frame);
            m_lastClick = frame;
            return false;
        }
        if (world && TopStateId(*world) == map_state::kPlayerPhase)
            return frame - m_lastClick > 20;
        // The map's opening messages.
        if (frame % 8 == 0 && frame - m_lastClick >= 8) {
            p.Click(frame + 1, 320, 400);
            m_lastClick = frame;
        }
        return false;
    }
    // The map started again in its scene: its opening is read as before.
    void Restart() { m_sortie = test::CChapterOneDriver(test::CChapterOneDriver::Play::kEndPhases); }

private:
    test::CChapterOneOpening m_opening{0};
    test::CChapterOneDriver m_sortie{test::CChapterOneDriver::Play::kEndPhases};
    int m_lastClick = -100;
};

// Counts the map scenes called (a new map scene on top of the stack).
struct MapSceneCalls {
    int count = 0;
    const IGuiContainer* last = nullptr;
    void Watch(CGameMain& root)
    {
        IGuiContainer* top = root.GetSceneControl() ? root.GetSceneControl()->TopScene().get() : nullptr;
        const bool map = test::TopSceneId(root) == kSceneMapBattle;
        if (map && top != last)
            ++count;
        last = map ? top : nullptr;
    }
};

class MapOutcomePlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "map" / "01_moor_road.map"))
            GTEST_SKIP() << "no chapter 1 in the sample game at " << SampleGameFolder();
    }
    CHeadlessPlayer player;
};

// A lead falls: the victory check decides a defeat, the game-over clip plays and the continue
// panel waits; MAP starts the map again, and from the second defeat TITLE leaves for the title.
TEST_F(MapOutcomePlayTest, ADefeatOffersTheContinuePanelWhoseMapRetriesAndWhoseTitleLeaves)
{
    ToPlayerPhase opening;
    MapSceneCalls maps;
    bool sawClip = false, saveShown = true;
    int panels = 0, lastTop = -1;
    bool retriedLeadUp = false;
    int retryAt = 0;
    const std::string picture = FramePath("map_continue_panel.png");
    std::filesystem::remove(picture);
    player.maxFrames = 9000;
    test::CStepScript script;
    // The lead falls and the player phase's victory check runs; without a map the play is lost.
    auto defeat = [&script](CHeadlessPlayer&, CGameMain& root, int) {
        CSlgWorld* world = MapWorldOf(root);
        CMapUnit* lead = world ? world->FindUnitByName("DOVAN") : nullptr;
        if (!lead) {
            script.Stop();
            return false;
        }
        lead->placement.actionState = unit_state::kDead;
        TopState(*world)->SetState(5);  // the player phase's victory check
        return true;
    };
    // Waits for the continue panel; then clicks choice.
    auto atPanel = [&](CHeadlessPlayer& p, CGameMain& root, int frame, const char* choice) {
        CSlgWorld* world = MapWorldOf(root);
        auto* loop = world ? dynamic_cast<CBattleLoopState*>(TopState(*world)) : nullptr;
        if (!loop)
            return false;
        if (loop->GetState() == CBattleLoopState::kClip && loop->ResultClip(1))
            sawClip = true;
        CContinuePanel* panel = loop->ContinuePanel();
        if (loop->GetState() != CBattleLoopState::kContinue || !panel || panel->GetState() != CContinuePanel::kWaiting ||
            root.GetInput()->IsLocked())
            return false;
        ++panels;
        if (CGuiObject* save = panel->Panel()->FindChild("SAVE"))
            saveShown = save->IsVisible();
        if (panels == 1)
            p.SaveFrame(frame + 1, picture);
        int x = 0, y = 0;
        if (!ButtonPoint(panel->Panel(), choice, &x, &y))
            return false;
        p.Click(frame + 3, x, y);
        return true;
    };
    script.Then("the player phase", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        return opening.Step(p, root, frame);
    });
    script.Then("the lead falls", defeat);
    script.Then(
        "the continue panel: MAP",
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return atPanel(p, root, frame, "MAP"); },
        [&](CHeadlessPlayer&, CGameMain&, int frame) {
            retryAt = frame;
            opening.Restart();
        });
    // The old map leaves through the battle loop, never in its player phase; the new one (which
    // may take the old scene's address) reads its opening again. No click of the opening's before
    // MAP's has been released.
    script
        .Then(
            "the map again to its player phase",
            [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
                return frame > retryAt + 12 && opening.Step(p, root, frame);
            },
            [&](CHeadlessPlayer&, CGameMain& root, int) {
                CSlgWorld* world = MapWorldOf(root);
                CMapUnit* lead = world ? world->FindUnitByName("DOVAN") : nullptr;
                retriedLeadUp = lead && lead->IsAlive();
            })
        .Meanwhile([&](CHeadlessPlayer&, CGameMain& root, int) {
            if (CSlgWorld* world = MapWorldOf(root))
                lastTop = TopStateId(*world);
        });
    script.Then("the lead falls again", defeat);
    script.Then("the continue panel: TITLE", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        return atPanel(p, root, frame, "TITLE");
    });
    script.WaitScene("the title", kSceneTitle);
    orvascoEngine::test::CScopedLogCapture log;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        maps.Watch(root);
        return script(p, root, frame);
    };
    const int frames = player.Run(SampleGameFolder());
    const std::vector<std::string> texts = log.Texts();
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting() << ", "
                               << maps.count << " maps, state " << lastTop << "; log:\n" << OutcomeLog(texts);
    EXPECT_TRUE(sawClip) << "the game-over clip played";
    EXPECT_EQ(panels, 2);
    EXPECT_FALSE(saveShown) << "no continue file: SAVE is hidden";
    EXPECT_GE(maps.count, 1);
    EXPECT_TRUE(retriedLeadUp) << "MAP started the map again with its units";
    EXPECT_TRUE(std::filesystem::exists(picture));
    EXPECT_EQ(MissingDataLines(texts), 0) << OutcomeLog(texts);
}

// Every enemy down once the chief has come: before that the conditions are announced and
// viewed; the victory check decides, the clear clip plays and the results reach the store.
TEST_F(MapOutcomePlayTest, AVictoryShowsTheConditionsPlaysTheClearClipAndCommitsTheResults)
{
    ToPlayerPhase opening;
    bool sawAnnounce = false, sawView = false, sawClip = false, sawExpertMet = false;
    std::string rowsShown;
    std::int32_t turnsBefore = -1, turnsAfter = -1, turn = -1;
    int waited = 0, chapterShown = -1;
    std::string titleShown, titleOfMap;
    const std::string picture = FramePath("map_conditions.png");
    std::filesystem::remove(picture);
    player.maxFrames = 6000;
    test::CStepScript script;
    // The map's world; without one the play is lost.
    auto worldOrStop = [&script](CGameMain& root) {
        CSlgWorld* world = MapWorldOf(root);
        if (!world)
            script.Stop();
        return world;
    };
    // The top state is id, free for the player, for the tenth frame in a row.
    auto tenthFrameIn = [&waited](CGameMain& root, int id) {
        CSlgWorld* world = MapWorldOf(root);
        return world && TopStateId(*world) == id && !root.GetInput()->IsLocked() && ++waited == 10;
    };
    script.Then("the player phase", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        return opening.Step(p, root, frame);
    });
    // The victory condition set (index 0), the defeat and expert conditions kept (an index under
    // -2), shown: what a "vic" command that changes only the victory hands the announcement.
    script.Then(
        "the conditions change",
        [&](CHeadlessPlayer&, CGameMain& root, int) { return worldOrStop(root) != nullptr; },
        [](CHeadlessPlayer&, CGameMain& root, int) {
            CSlgWorld* world = MapWorldOf(root);
            for (int value : {1, -3, -3, 0, 0})
                MapContextOf(root)->PushValue(value);
            TopState(*world)->SetState(6);
        });
    script.Then(
        "the announcement",
        [&](CHeadlessPlayer&, CGameMain& root, int) { return tenthFrameIn(root, map_state::kAnnounce); },
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            // Only the victory's row is announced.
            auto* announce = dynamic_cast<CAnnounceState*>(TopState(*MapWorldOf(root)));
            auto* rows = announce && announce->ChangePanel()
                             ? dynamic_cast<IPanel*>(announce->ChangePanel()->FindChild("VICTORY"))
                             : nullptr;
            for (int key = 0; key < 3; ++key)
                rowsShown += rows && rows->FindChildByKey(key) && rows->FindChildByKey(key)->IsVisible()
                                 ? std::to_string(key)
                                 : "";
            sawAnnounce = true;
            p.Click(frame + 1, 320, 240);
            waited = 0;
        });
    script.Then(
        "the conditions' view",
        [&](CHeadlessPlayer&, CGameMain& root, int) { return tenthFrameIn(root, map_state::kMapResult); },
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            CSlgWorld* world = MapWorldOf(root);
            auto* view = dynamic_cast<CConditionViewState*>(TopState(*world));
            sawView = view && view->Panel() && view->Panel()->IsVisible();
            if (auto* number = view && view->Panel() ? dynamic_cast<CNumberBase*>(
                                                           view->Panel()->FindByPath("TITLE/CAPTER"))
                                                     : nullptr)
                chapterShown = number->GetValue();
            if (auto* title = view && view->Panel() ? dynamic_cast<CTextObject*>(
                                                          view->Panel()->FindByPath("TITLE/STORYTITLE"))
                                                    : nullptr)
                titleShown = title->GetLabelText();
            if (world->scenario)
                titleOfMap = world->scenario->title;
            p.SaveFrame(frame + 1, picture);
            p.Click(frame + 3, 320, 240);
            waited = 0;
        });
    script.Then("back in the player phase", [&](CHeadlessPlayer&, CGameMain& root, int) {
        CSlgWorld* world = MapWorldOf(root);
        return world && TopStateId(*world) == map_state::kPlayerPhase && ++waited == 20;
    });
    script.Then(
        "every enemy down",
        [&](CHeadlessPlayer&, CGameMain& root, int) { return worldOrStop(root) != nullptr; },
        [&](CHeadlessPlayer&, CGameMain& root, int) {
            CSlgWorld* world = MapWorldOf(root);
            SetMapVariableByName(*world, "CHIEF_ARRIVED", 1);
            for (const auto& [id, unit] : world->units) {
                if (unit->side != unit_side::kPlayer)
                    unit->placement.actionState = unit_state::kDead;
            }
            turnsBefore = root.Progress().Summary().ints[CProgressSummary::kTurns];
            turn = world->GetVariable(world_var::kTurn);
            TopState(*world)->SetState(5);
            waited = 0;
        });
    script.Then("the map cleared", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        // A win in the first turn with nobody down meets the chapter's expert condition: its
        // notice waits for a click.
        if (tenthFrameIn(root, map_state::kAnnounce)) {
            sawExpertMet = true;
            p.Click(frame + 1, 320, 240);
            waited = 0;
        }
        if (CSlgWorld* world = MapWorldOf(root)) {
            auto* loop = dynamic_cast<CBattleLoopState*>(TopState(*world));
            if (loop && loop->GetState() == CBattleLoopState::kClip && loop->ResultClip(0))
                sawClip = true;
        }
        return test::TopSceneId(root) != kSceneMapBattle;
    });
    script.Then(
        "the results", [](CHeadlessPlayer&, CGameMain&, int) { return true; },
        [&](CHeadlessPlayer&, CGameMain& root, int) {
            turnsAfter = root.Progress().Summary().ints[CProgressSummary::kTurns];
        });
    orvascoEngine::test::CScopedLogCapture log;
    player.watch = std::ref(script);
    const int frames = player.Run(SampleGameFolder());
    const std::vector<std::string> texts = log.Texts();
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting() << "; log:\n"
                               << OutcomeLog(texts);
    EXPECT_TRUE(sawAnnounce);
    EXPECT_EQ(rowsShown, "0") << "the announcement's rows (0 victory, 1 defeat, 2 expert)";
    EXPECT_TRUE(sawView);
    // The view names the chapter being played, not the one the story goes on to.
    EXPECT_EQ(chapterShown, 1);
    EXPECT_FALSE(titleOfMap.empty());
    EXPECT_EQ(titleShown, titleOfMap);
    EXPECT_TRUE(sawClip) << "the clear clip played";
    EXPECT_TRUE(sawExpertMet) << "the win in turn 1 with nobody down met the expert condition";
    EXPECT_GE(turn, 1);
    EXPECT_EQ(turnsAfter, turnsBefore + turn) << "the map's turns were committed";
    EXPECT_TRUE(std::filesystem::exists(picture));
    EXPECT_EQ(MissingDataLines(texts), 0) << OutcomeLog(texts);
}


// Player phases ended at once with the battle animation off: the raiders close in, and their
// attacks are shown in the compact display (state 38) over the map, each display ending on its own, with
// nothing missing from the sample game's data.
TEST_F(MapOutcomePlayTest, TheEnemyPhasesShowTheirExchangesInTheCompactDisplay)
{
    ToPlayerPhase opening;
    int phasesEnded = 0, displays = 0, inDisplay = 0, longestDisplay = 0, sinceClick = 0;
    bool wasInDisplay = false, savedFrame = false;
    const std::string picture = FramePath("map_compact_display.png");
    std::filesystem::remove(picture);
    player.maxFrames = 12000;
    player.mixSound = true;
    auto topOf = [](CGameMain& root) {
        CSlgWorld* world = MapWorldOf(root);
        return world ? TopStateId(*world) : -1;
    };
    test::CStepScript script;
    script.Then("the player phase", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        return opening.Step(p, root, frame);
    });
    script.Then(
        "end the phase",
        [&](CHeadlessPlayer&, CGameMain& root, int) {
            if (topOf(root) == map_state::kPlayerPhase)
                return true;
            script.Stop();
            return false;
        },
        [&](CHeadlessPlayer&, CGameMain& root, int) {
            CSlgWorld* world = MapWorldOf(root);
            ++phasesEnded;
            // The battle animation off (the player's choice on the attack panel).
            world->SetVariable(world_var::kPresentation, 0);
            MapContextOf(root)->PushValue(-1);
            TopState(*world)->SetState(7);
        });
    script
        .Then("the enemy phase back to the player",
              [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
                  CSlgWorld* world = MapWorldOf(root);
                  if (!world) {
                      script.Stop();
                      return false;
                  }
                  const int top = TopStateId(*world);
                  if (top == map_state::kPlayerPhase && ++sinceClick > 20) {
                      sinceClick = 0;
                      return true;
                  }
                  // The attack panel of a foe's strike waits for the start; messages of the enemy
                  // phase (the chief's arrival) are read by a click.
                  if (top == 17 && frame % 40 == 0 && !root.GetInput()->IsLocked()) {
                      test::ClickPanelButton(p, frame + 1, TopState(*world), "BATTLESTART");
                      return false;
                  }
                  if (top != map_state::kPlayerPhase && top != map_state::kDemoOff && frame % 40 == 0)
                      p.Click(frame + 1, 600, 60);
                  return false;
              })
        // Until a display has been seen over two phases at least.
        .RepeatFrom(
            "end the phase",
            [&](CHeadlessPlayer&, CGameMain&, int) { return !(displays > 0 && phasesEnded >= 2); }, 3);
    orvascoEngine::test::CScopedLogCapture log;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        const bool display = topOf(root) == map_state::kDemoOff;
        if (display) {
            ++inDisplay;
            longestDisplay = std::max(longestDisplay, inDisplay);
            if (inDisplay == 12 && !savedFrame) {
                p.SaveFrame(frame + 1, picture);
                savedFrame = true;
            }
        } else {
            inDisplay = 0;
        }
        if (display && !wasInDisplay)
            ++displays;
        wasInDisplay = display;
        return script(p, root, frame);
    };
    const int frames = player.Run(SampleGameFolder());
    const std::vector<std::string> texts = log.Texts();
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting() << "; log:\n"
                               << OutcomeLog(texts);
    EXPECT_GT(displays, 0);
    EXPECT_LT(longestDisplay, 300) << "every display ends";
    EXPECT_TRUE(std::filesystem::exists(picture));
    EXPECT_EQ(MissingDataLines(texts), 0) << OutcomeLog(texts);
}

} // namespace
} // namespace VDR
