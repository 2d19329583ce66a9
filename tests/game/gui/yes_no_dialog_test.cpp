/*
 * Runs the yes/no dialog against small GUI definitions written inline, so that each test controls
 * which widgets exist. The fixture parses a definition, initialises one dialog from it and binds
 * both handlers to a recorder; tests then open the dialog, feed it frames through a shared test
 * context and read back panel, input lock and recorder. Tests that compare several kinds, or need
 * another definition, build their own dialog. A definition has to be parsed before OnInit, and
 * OnInit has to run before Open.
 */
#include "game/gui/yes_no_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

struct Answers {
    void OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext&) { values.push_back(event->value); }
    // Counts calls instead of setting a flag, so a second answer to the same question shows up as
    // 2.
    void OnCancel(CSceneContext&) { ++cancels; }
    std::vector<int> values;
    int cancels = 0;
};

class YesNoDialogTest : public ::testing::Test {
protected:
    YesNoDialogTest()
    {
        // EXPECT and not ASSERT: the fatal form returns from the function with a value, which a
        // constructor cannot do.
        EXPECT_TRUE(defs.Parse("<interface><panel name=\"YESNO\">"
                               "<widget name=\"YES\"><obj type=\"BUTTON\"/></widget>"
                               "<widget name=\"NO\"><obj type=\"BUTTON\"/></widget>"
                               "<widget name=\"CAUTION\"><obj type=\"GRAPHIC\"/></widget>"
                               "<widget name=\"ASK\"><obj/></widget>"
                               "<widget name=\"CHARA_NUMBER\"><text type=\"NORMAL\">0</text><pos x=\"12\"/></widget>"
                               "</panel></interface>"));
        dialog.OnInit(defs);
        dialog.SetX(320);
        dialog.SetY(200);
        CYesNoDialog::CancelHandler cancel;
        // Binding the address here is fine although answers is declared last: every member is
        // built before the constructor body runs.
        cancel.BindMember(&answers, &Answers::OnCancel);
        dialog.SetCancelHandler(cancel);
        GuiHandler buttons;
        buttons.BindMember(&answers, &Answers::OnButton);
        dialog.BindButtons(buttons, 7, 8);
    }
    CGuiObject* Child(const char* name) { return dialog.Panel()->FindChild(name); }
    int X(const char* name)
    {
        CDrawState s;
        Child(name)->GetDrawState(s, false);
        return s.x;
    }
    int Alpha()
    {
        CDrawState s;
        dialog.GetDrawState(s, false);
        return s.alpha;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            dialog.Process(t.Update());
    }

    // Declared first, so the display exists before the dialog is built and is destroyed after it.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    test::TestContext t;
    CGuiDef defs;
    CYesNoDialog dialog;
    Answers answers;
};

TEST_F(YesNoDialogTest, KindAndCountChooseCautionFrameAndNumber)
{
    struct Case {
        int kind, count;
        bool caution, number;
        // The number's x in the definition is 12; kinds 2 and 4 move it to -61 and -29, and the
        // place is checked even where the number is hidden.
        int frame, x;
    } cases[] = {
        {2, 3, true, true, 2, -61},
        {4, 5, true, true, 4, -29},
        {1, 2, true, true, 1, 12}, // other kinds keep the definition's place
        {0, 0, true, false, 0, 12},
        {-1, 0, false, false, -1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
        // A new dialog for each row, as state left by the last one would blur the result: the -61
        // of kind 2 could still stand when kind 1 expects 12.
        CYesNoDialog fresh;
        fresh.OnInit(defs);
        fresh.Open(c.kind, t.ctx, c.count);
        IPanel* panel = fresh.Panel();
        EXPECT_EQ(panel->FindChild("CAUTION")->IsVisible(), c.caution);
        EXPECT_EQ(panel->FindChild("ASK")->IsVisible(), c.caution);
        // Kind -1 hides the question, so there is no frame to compare.
        if (c.frame >= 0) {
            EXPECT_EQ(panel->FindChild("ASK")->GetState(), c.frame);
        }
        auto* number = dynamic_cast<CTextObject*>(panel->FindChild("CHARA_NUMBER"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->IsVisible(), c.number);
        if (c.number) {
            EXPECT_EQ(number->GetLabelText(), std::to_string(c.count));
        }
        CDrawState s;
        number->GetDrawState(s, false);
        EXPECT_EQ(s.x, c.x);
    }
}

// A question written as words, one page per kind: the kind opened picks its page, so each
// question reads its own sentence.
TEST_F(YesNoDialogTest, AQuestionOfWordsShowsThePageOfTheKind)
{
    CGuiDef words;
    ASSERT_TRUE(words.Parse("<interface><panel name=\"ASK_WORDS\" type=\"CTRL\">"
                            "<widget name=\"K0\"><text>zero</text></widget>"
                            "<widget name=\"K1\"><text>one</text></widget>"
                            "<widget name=\"K2\"><text>two</text></widget></panel>"
                            "<panel name=\"YESNO\">"
                            "<widget name=\"YES\"><obj type=\"BUTTON\"/></widget>"
                            "<widget name=\"NO\"><obj type=\"BUTTON\"/></widget>"
                            "<widget name=\"ASK\"><panel name=\"ASK_WORDS\"/></widget>"
                            "</panel></interface>"));
    // Starts with 2, so a switch that merely stays on its first page fails at once, and goes on
    // out of order so that counting up would fail too.
    for (int kind : {2, 0, 1}) {
        SCOPED_TRACE(kind);
        CYesNoDialog fresh;
        fresh.OnInit(words);
        fresh.Open(kind, t.ctx, 0);
        auto* pages = dynamic_cast<CCtrlPanel*>(fresh.Panel()->FindChild("ASK"));
        ASSERT_NE(pages, nullptr);
        EXPECT_TRUE(pages->IsVisible());
        EXPECT_EQ(pages->GetSelected(), kind);
    }
}

TEST_F(YesNoDialogTest, FadesInLockedThenACancelClickAnswersOnce)
{
    dialog.Open(2, t.ctx, 3);
    EXPECT_EQ(dialog.GetState(), kDialogFadingIn);
    EXPECT_TRUE(t.input.locked);
    EXPECT_EQ(Alpha(), 0);
    // Stops one frame short of the full fade, to pin the change of state and the unlocking to
    // exactly frame kFadeFrames.
    for (int i = 0; i < CYesNoDialog::kFadeFrames - 1; ++i) {
        t.input.buttons[kButtonCancel] = kButtonReleased; // ignored: the input is locked
        Frames(1);
    }
    EXPECT_EQ(answers.cancels, 0);
    EXPECT_EQ(dialog.GetState(), kDialogFadingIn);
    Frames(1);
    EXPECT_EQ(Alpha(), 255);
    EXPECT_EQ(dialog.GetState(), kDialogWaiting);
    EXPECT_FALSE(t.input.locked);

    t.input.buttons[kButtonCancel] = kButtonReleased;
    Frames(1);
    EXPECT_EQ(answers.cancels, 1);
    EXPECT_EQ(dialog.GetState(), kDialogCancelled);
    // The cancelled state has to be final: further frames leave the count at 1.
    Frames(3);
    EXPECT_EQ(answers.cancels, 1);
}

TEST_F(YesNoDialogTest, ButtonsCarryTheBoundValues)
{
    auto* yes = dynamic_cast<CButton*>(Child("YES"));
    auto* no = dynamic_cast<CButton*>(Child("NO"));
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    // Reads the values off the buttons' events without a click: the first number given to
    // BindButtons belongs to YES, the second to NO.
    EXPECT_EQ(yes->GetEvent()->value, 7);
    EXPECT_EQ(no->GetEvent()->value, 8);
}

TEST_F(YesNoDialogTest, ActiveAndVisibleGoToThePanel)
{
    dialog.SetActive(false);
    EXPECT_FALSE(dialog.Panel()->IsActive());
    // Opening still starts the fade while inactive; only the frames are ignored, so a full fade's
    // worth of them leaves the state unchanged.
    dialog.Open(0, t.ctx, 0);
    Frames(CYesNoDialog::kFadeFrames);
    EXPECT_EQ(dialog.GetState(), kDialogFadingIn) << "an inactive dialog does not run";
    dialog.SetActive(true);
    dialog.SetVisible(false);
    EXPECT_FALSE(static_cast<CPanel*>(dialog.Panel())->IsContentVisible());
}

TEST_F(YesNoDialogTest, WithoutItsPanelTheDialogAnswersAsCancelled)
{
    // Never parsed, so OnInit finds no YESNO panel in it.
    CGuiDef empty;
    CYesNoDialog bare;
    bare.OnInit(empty);
    CYesNoDialog::CancelHandler cancel;
    cancel.BindMember(&answers, &Answers::OnCancel);
    // Set before Open, because without a panel Open itself calls the handler, before any frame has
    // run.
    bare.SetCancelHandler(cancel);
    bare.Open(2, t.ctx, 3);
    EXPECT_EQ(answers.cancels, 1);
    // With no panel there is no fade to end the lock, so a lock taken here would stay on.
    EXPECT_FALSE(t.input.locked);
    // No expectation follows: both passes just have to get through without a panel.
    bare.Process(t.Update());
    bare.Process(t.Draw());
}

} // namespace
} // namespace VDR
