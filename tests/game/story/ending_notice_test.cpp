// The ending (clip, question, save, return or title) and the notices (pictures by the clear
// marks, the marks themselves, and the continuation after the good ending).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "game/gui/game_input.h"
#include "game/gui/yes_no_dialog.h"
#include "game/story/ending_scene.h"
#include "game/story/notice_scene.h"
#include "game/story/save_load_scene.h"
#include "tests/game/story/story_harness.h"

namespace VDR::test {
namespace {

class StoryScenesTest : public StoryTest {
protected:
    // A harness whose chapters are the ending's and the clear chapters; chapter 05_C is current
    // and its step 2 plays the sample ending clip.
    std::unique_ptr<CStoryHarness> Make(const char* withoutChapter = "")
    {
        auto h = std::make_unique<CStoryHarness>();
        h->root.saveFolder = saves.string();
        for (const char* name : {"05_C", "CLEAR_NORMAL", "CLEAR_GOOD", "CLEAR_TRUE", "52_C", "53_C"}) {
            if (std::string(name) == withoutChapter)
                continue;
            auto e = std::make_unique<CScenarioEntry>();
            e->id = h->root.scenarios.AddName(name);
            h->root.scenarios.Insert(e);
        }
        CScenarioEntry* chapter = h->root.scenarios.FindByName("05_C");
        chapter->stepFiles[2] = "data1/gui/ed_clip.xml";
        h->ctx.sharedEntry.Reset(chapter);
        return h;
    }

    // Opens the ending of step with the return flag and plays it up to the question.
    static CEndingScene* EndingToQuestion(CStoryHarness& h, int step, int returnFlag)
    {
        h.Call(11, {step, returnFlag});
        auto* scene = dynamic_cast<CEndingScene*>(h.stack.TopScene().get());
        if (!scene)
            return nullptr;
        EXPECT_EQ(scene->GetState(), CEndingScene::kFadingIn);
        h.EndFade();
        for (int i = 0; i < 2000 && scene->GetState() == CEndingScene::kPlaying; ++i)
            h.Frame();
        EXPECT_EQ(scene->GetState(), CEndingScene::kClipEnded);
        int waited = 0;
        for (; waited < 200 && scene->GetState() == CEndingScene::kClipEnded; ++waited)
            h.Frame();
        EXPECT_EQ(waited, CEndingScene::kWaitFrames);
        EXPECT_EQ(scene->GetState(), CEndingScene::kClipFadingOut);
        h.EndFade();
        EXPECT_EQ(scene->GetState(), CEndingScene::kDialogFadingIn);
        h.EndFade();
        EXPECT_EQ(scene->GetState(), CEndingScene::kAsking);
        return scene;
    }
};

TEST_F(StoryScenesTest, EveryAnswerOfTheEndingLeavesForTheRunnerOrTheTitle)
{
    struct Row {
        const char* answer;
        int returnFlag;
        int expectedTop; // 1 the runner (the caller), 2 the title
    };
    const Row rows[] = {{"no", 1, 1}, {"no", 0, 2}, {"cancel", 1, 1}, {"yes", 1, 1}, {"yes", 0, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.answer) + " flag " + std::to_string(r.returnFlag));
        auto h = Make();
        CEndingScene* scene = EndingToQuestion(*h, 2, r.returnFlag);
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(h->Values().empty());
        std::string answer = r.answer;
        if (answer == "cancel") {
            scene->OnNo(scene->GetContext());
        } else {
            scene->OnYesNo(CStoryHarness::Event(kEventDecide, answer == "yes" ? 0 : 1), scene->GetContext());
        }
        if (answer == "yes") {
            EXPECT_EQ(scene->GetState(), CEndingScene::kYesFadingOut);
            h->EndFade();
            // The save scene in its mode after an ending; it leaves with the right button.
            ASSERT_EQ(h->stack.TopSceneId(), 4);
            auto* save = dynamic_cast<CSaveLoadScene*>(h->stack.TopScene().get());
            ASSERT_NE(save, nullptr);
            EXPECT_EQ(save->GetMode(), kSaveLoadAfterEnding);
            EXPECT_GE(h->root.hides, 1);
            h->EndFade();
            h->Release(kButtonCancel);
            h->EndFade();
        } else {
            EXPECT_EQ(scene->GetState(), CEndingScene::kNoFadingOut);
            h->EndFade();
        }
        h->Frame();
        EXPECT_EQ(h->stack.TopSceneId(), r.expectedTop);
        if (r.expectedTop == 1) {
            EXPECT_EQ(h->factory->messages, std::vector<int>{11});
        }
        EXPECT_TRUE(h->Values().empty());
    }
}

// The pointer is hidden from the ending's first frame until its question, which shows the pointer
// and glides it onto the dialog in the middle of the screen, and leaves the input free once the
// dialog has faded in; an answer hides it again while the screen fades out.
TEST_F(StoryScenesTest, ThePointerStaysHiddenUntilTheQuestionAndGlidesOntoIt)
{
    auto h = Make();
    h->input.cursorVisible = true;
    CEndingScene* scene = EndingToQuestion(*h, 2, 1);
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(h->input.cursorLog.empty());
    EXPECT_FALSE(h->input.cursorLog.front()) << "hidden as the ending opens";
    EXPECT_TRUE(h->input.cursorVisible);
    EXPECT_EQ(h->input.glides, (std::vector<CRecordingInput::Glide>{{320, 240, 7}}));
    // The dialog holds the input while it fades in over its 10 frames.
    for (int i = 0; i < 10; ++i)
        h->Frame();
    EXPECT_FALSE(h->input.locked);
    scene->OnYesNo(CStoryHarness::Event(kEventDecide, 1), scene->GetContext());
    EXPECT_FALSE(h->input.cursorVisible);
    EXPECT_TRUE(h->input.locked);
}

// Only a decide answers the question: the pointer entering, leaving or pressing YES or NO leaves
// it asking, and so does a decide before the question is up.
TEST_F(StoryScenesTest, OnlyADecideOnTheQuestionAnswersIt)
{
    auto h = Make();
    h->Call(11, {2, 1});
    auto* early = dynamic_cast<CEndingScene*>(h->stack.TopScene().get());
    ASSERT_NE(early, nullptr);
    early->OnYesNo(CStoryHarness::Event(kEventDecide, 0), early->GetContext());
    EXPECT_EQ(early->GetState(), CEndingScene::kFadingIn);

    h = Make();
    CEndingScene* scene = EndingToQuestion(*h, 2, 1);
    ASSERT_NE(scene, nullptr);
    for (int kind : {kEventFocus, kEventLeave, kEventPress})
        for (int value : {0, 1}) {
            scene->OnYesNo(CStoryHarness::Event(kind, value), scene->GetContext());
            EXPECT_EQ(scene->GetState(), CEndingScene::kAsking) << kind << " " << value;
        }
    scene->OnYesNo(CStoryHarness::Event(kEventDecide, 0), scene->GetContext());
    EXPECT_EQ(scene->GetState(), CEndingScene::kYesFadingOut);
}

TEST_F(StoryScenesTest, AnEndingIntoAClearChapterMakesItCurrentAndItsSaveIsAClearSave)
{
    auto h = Make();
    h->root.progress.SetNextScenario(h->root.scenarios.FindId("CLEAR_GOOD"));
    CEndingScene* scene = EndingToQuestion(*h, 2, 1);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(h->root.progress.Summary().ints[CProgressSummary::kScenario], h->root.scenarios.FindId("CLEAR_GOOD"));
    scene->OnYesNo(CStoryHarness::Event(kEventDecide, 0), scene->GetContext());
    h->EndFade();
    auto* save = dynamic_cast<CSaveLoadScene*>(h->stack.TopScene().get());
    ASSERT_NE(save, nullptr);
    h->EndFade();
    save->OnSlotButton(CStoryHarness::Event(kEventFocus, 0), save->GetContext());
    save->OnSlotButton(CStoryHarness::Event(kEventDecide, 0), save->GetContext());
    CSaveSummaries summaries;
    ScanSaveSlots(saves.string(), &summaries);
    ASSERT_EQ(summaries.count(0), 1u);
    EXPECT_TRUE(IsClearChapter(h->root.scenarios, summaries.at(0)->ints[CProgressSummary::kScenario]));
}

TEST_F(StoryScenesTest, AClipThatLoopsEndsAfterItsLengthAndOneThatPlaysOnceWhenItFinishes)
{
    // The sample clip plays once; the same clip as a looping one never reports its end.
    const std::filesystem::path looping = root / "loop_clip.xml";
    std::ifstream in(demo / "data1/gui/ed_clip.xml", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find(" type=\"DEMO\""), 12, "");
    std::ofstream(looping) << text;
    int playedOnce = 0, playedLooping = 0;
    for (int* played : {&playedOnce, &playedLooping}) {
        auto h = Make();
        if (played == &playedLooping)
            h->root.scenarios.FindByName("05_C")->stepFiles[2] = looping.string();
        h->Call(11, {2, 1});
        auto* scene = dynamic_cast<CEndingScene*>(h->stack.TopScene().get());
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->Clip(), nullptr);
        h->EndFade();
        while (*played < 5000 && scene->GetState() == CEndingScene::kPlaying) {
            h->Frame();
            ++*played;
        }
        EXPECT_EQ(scene->GetState(), CEndingScene::kClipEnded);
    }
    // The clip's items last 60 + 60 + 1 frames.
    EXPECT_LE(playedOnce, 122);
    EXPECT_GE(playedLooping, 2);
    EXPECT_LE(playedLooping, 122);
}

TEST_F(StoryScenesTest, AnEndingWithoutItsClipGoesStraightToTheWait)
{
    for (int step : {7, 2}) {
        SCOPED_TRACE(step);
        auto h = Make();
        if (step == 2)
            h->ctx.sharedEntry.Reset(nullptr); // no current chapter
        h->Call(11, {step, 1});
        auto* scene = dynamic_cast<CEndingScene*>(h->stack.TopScene().get());
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->Clip(), nullptr);
        h->EndFade();
        h->Frame();
        EXPECT_EQ(scene->GetState(), CEndingScene::kClipEnded);
        // A click ends the wait early.
        h->Release(kButtonDecide);
        EXPECT_EQ(scene->GetState(), CEndingScene::kClipFadingOut);
    }
}

struct NoticeRow {
    CClearMarks before;
    int lead;
    bool trueEnd;
    std::vector<std::string> pictures;
    CClearMarks after;
};

TEST(NoticeTable, PicturesAndMarksOverThreeClears)
{
    const CClearMarks none;
    const CClearMarks heroine{false, true, false};
    const CClearMarks both{true, true, false};
    const CClearMarks all{true, true, true};
    const NoticeRow rows[] = {
        {none, 1, false, {"KOKUCHI1_G"}, heroine},                  // first clear, with the heroine
        {heroine, 0, false, {"KOKUCHI2_G"}, both},                  // then with the hero
        {both, 1, false, {}, both},                                 // a third clear shows nothing
        {both, 0, true, {"KOKUCHI3_G"}, all},                       // a first true end
        {all, 0, true, {}, all},                                    // the next one shows no KOKUCHI3
        {{true, false, false}, 1, false, {"KOKUCHI2_G"}, both},     // hero first, then the heroine
        {{true, false, false}, 0, false, {}, {true, false, false}}, // the same lead again
        {none, 0, true, {"KOKUCHI1_G", "KOKUCHI3_G"}, {true, false, true}},
    };
    for (const NoticeRow& r : rows) {
        EXPECT_EQ(NoticePictures(r.before, r.lead, r.trueEnd), r.pictures);
        CClearMarks after = MarksAfterClear(r.before, r.lead, r.trueEnd);
        EXPECT_EQ(after.hero, r.after.hero);
        EXPECT_EQ(after.heroine, r.after.heroine);
        EXPECT_EQ(after.trueEnd, r.after.trueEnd);
    }
}

TEST_F(StoryScenesTest, TheNoticesShowEachPictureItsOwnTimeAndStoreTheMarksAtOnce)
{
    auto h = Make();
    h->root.progress.SetNextScenario(h->root.scenarios.FindId("CLEAR_TRUE"));
    h->root.progress.Summary().ints[CProgressSummary::kLead] = 0;
    h->Call(13, {});
    auto* scene = dynamic_cast<CNoticeScene*>(h->stack.TopScene().get());
    ASSERT_NE(scene, nullptr);
    // Stored before anything is shown: a crash now keeps the clear.
    EXPECT_EQ(h->root.markStores, 1);
    EXPECT_TRUE(h->root.marks.hero);
    EXPECT_TRUE(h->root.marks.trueEnd);
    EXPECT_TRUE(h->root.cleared);
    EXPECT_EQ(scene->Pictures(), (std::vector<std::string>{"KOKUCHI1_G", "KOKUCHI3_G"}));
    EXPECT_EQ(h->Values(), std::vector<int>{0});
    h->EndFade(); // the frame after the fade counts as the first
    EXPECT_EQ(scene->GetState(), CNoticeScene::kShowing);
    for (int i = 2; i < CNoticeScene::kShowFrames; ++i)
        h->Frame();
    // A notice's heading and three lines are read in five seconds (60 frames a second).
    EXPECT_GE(CNoticeScene::kShowFrames, 5 * 60);
    EXPECT_EQ(scene->GetPosition(), 0);
    h->Frame();
    EXPECT_EQ(scene->GetPosition(), 1);
    for (int i = 1; i < CNoticeScene::kShowFrames; ++i)
        h->Frame();
    EXPECT_EQ(scene->GetState(), CNoticeScene::kShowing);
    h->Release(kButtonCancel);
    EXPECT_EQ(scene->GetState(), CNoticeScene::kFadingOut);
    h->EndFade();
    h->Frame();
    EXPECT_EQ(h->stack.TopSceneId(), 1);
    EXPECT_EQ(h->factory->messages, std::vector<int>{13});
    EXPECT_EQ(h->Values(), std::vector<int>{0});
}

TEST_F(StoryScenesTest, OnlyAProficiencyOfExactly50AfterTheGoodEndingGoesOn)
{
    struct Row {
        int proficiency;
        const char* missing;
        int pushed;
    };
    const Row rows[] = {{49, "", 0}, {50, "", 1}, {51, "", 0}, {50, "53_C", 0}, {50, "52_C", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.proficiency) + " without " + r.missing);
        auto h = Make(r.missing);
        CProgressStore& store = h->root.progress;
        store.SetNextScenario(h->root.scenarios.FindId("CLEAR_GOOD"));
        store.Summary().ints[CProgressSummary::kProficiency] = r.proficiency;
        store.Summary().ints[CProgressSummary::kLead] = 1;
        h->Call(13, {});
        EXPECT_EQ(h->Values(), std::vector<int>{r.pushed});
        if (r.pushed == 1) {
            EXPECT_EQ(h->root.markStores, 0);
            EXPECT_FALSE(h->root.cleared);
            EXPECT_EQ(store.Summary().ints[CProgressSummary::kScenario], h->root.scenarios.FindId("52_C"));
            EXPECT_EQ(store.GetNextScenario(), h->root.scenarios.FindId("53_C"));
            EXPECT_EQ(h->ctx.sharedEntry.get(), h->root.scenarios.FindByName("52_C"));
            h->Frame();
            EXPECT_EQ(h->stack.TopSceneId(), 1);
        } else {
            EXPECT_EQ(h->root.markStores, 1);
            EXPECT_TRUE(h->root.marks.heroine);
            EXPECT_TRUE(h->root.cleared);
            EXPECT_EQ(h->stack.TopSceneId(), 13);
        }
    }
}

TEST_F(StoryScenesTest, ANormalClearWithNothingToShowReturnsAtOnceAndIsNoClearForTheHandover)
{
    auto h = Make();
    h->root.marks = {true, true, false};
    h->root.progress.SetNextScenario(h->root.scenarios.FindId("CLEAR_NORMAL"));
    h->Call(13, {});
    h->Frame();
    EXPECT_EQ(h->stack.TopSceneId(), 1);
    EXPECT_EQ(h->Values(), std::vector<int>{0});
    EXPECT_FALSE(h->root.cleared);
}

} // namespace
} // namespace VDR::test
