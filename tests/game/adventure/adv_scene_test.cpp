// The adventure scene as its caller sees it: one value popped, the step's script played, the
// return once <main> ends; a step without a script returns at once.
#include <gtest/gtest.h>

#include "game/app/game_main.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/adventure/adv_fixture.h"

namespace VDR {
namespace {

class AdvSceneTest : public ::testing::Test {
protected:
    AdvSceneTest()
    {
        test::FillAdvNames();
        caller.gameRoot.Reset(&root);
        caller.input = &input;
        entry = orvascoEngine::ref_ptr<CScenarioEntry>(new CScenarioEntry, true);
        caller.sharedEntry = entry;
    }
    ~AdvSceneTest() override { caller.gameRoot.Release(); }

    void Step(const std::string& script)
    {
        std::string path = folder.Write("step.txt", std::vector<std::uint8_t>(script.begin(), script.end()));
        entry->stepFiles[3] = path;
    }
    // Frames until the scene asks to leave (its state past 1), at most limit.
    int RunUntilDone(CAdvScene& scene, int limit)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            caller.isUpdatePass = true;
            scene.Process(caller);
            caller.isUpdatePass = false;
            scene.Process(caller);
            if (scene.GetState() == 2)
                return frame;
        }
        return -1;
    }

    testfixture::TempFolder folder;
    test::CAdvRoot root;
    test::CResettingInput input;
    CSceneContext caller;
    orvascoEngine::ref_ptr<CScenarioEntry> entry;
};

TEST_F(AdvSceneTest, PopsOneValuePlaysTheStepAndReturns)
{
    Step("<?xml?><adv><fun name=\"F\"><wait frame=\"2\"/></fun>"
         "<main><msg side=\"LEFT\" chara=\"FACE_DOVAN\" face=\"N\">hello</msg><call name=\"F\"/><call name=\"F\"/>"
         "</main></adv>");
    caller.PushValue(5);
    caller.PushValue(3);
    CAdvScene scene;
    scene.OnInit(caller);
    EXPECT_EQ(caller.valueStack, std::deque<int>{5});
    EXPECT_EQ(scene.GetContext().variables[0], 3);
    EXPECT_TRUE(input.locked);
    EXPECT_FALSE(input.cursorVisible);
    int frames = RunUntilDone(scene, 20);
    EXPECT_EQ(frames, 4); // two waits of two frames (a return costs no frame), then the return
    EXPECT_EQ(scene.GetContext().history.size(), 1u);
    EXPECT_EQ(scene.GetContext().GetMessageText(0), "hello");
    EXPECT_EQ(caller.valueStack, std::deque<int>{5});
}

TEST_F(AdvSceneTest, AStepWithoutMainReturnsOnTheFirstUpdate)
{
    caller.PushValue(9); // no file for step 9
    CAdvScene scene;
    scene.OnInit(caller);
    EXPECT_TRUE(caller.valueStack.empty());
    EXPECT_EQ(RunUntilDone(scene, 5), 1);

    Step("<?xml?><adv><fun name=\"ONLY\"><wait frame=\"1\"/></fun></adv>");
    caller.PushValue(3);
    CAdvScene other;
    other.OnInit(caller);
    EXPECT_EQ(RunUntilDone(other, 5), 1);
}

// A script that stops compiling part-way (a mistyped value in <main>, or in a file it includes)
// has lists without their ends: the scene plays none of it and returns at once, saying why.
TEST_F(AdvSceneTest, AStepThatDoesNotCompileWholeReturnsOnTheFirstUpdate)
{
    const std::string included = folder.Write("broken_fun.txt", [] {
        const std::string text = "<?xml?><adv><fun name=\"F\"><wait frame=\"x\"/></fun></adv>";
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    const std::string scripts[] = {
        "<?xml?><adv><main><wait frame=\"2\"/><wait kind=\"INPUT\"/><wait frame=\"x\"/></main></adv>",
        "<?xml?><adv><include src=\"" + included + "\"/><main><wait frame=\"2\"/></main></adv>",
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        Step(script);
        caller.PushValue(3);
        testfixture::ScopedLogCapture log;
        CAdvScene scene;
        scene.OnInit(caller);
        EXPECT_EQ(RunUntilDone(scene, 5), 1);
        EXPECT_TRUE(caller.valueStack.empty());
        ASSERT_FALSE(log.Texts().empty());
        EXPECT_NE(log.Texts().back().find("step.txt\" does not compile whole; back to the caller"), std::string::npos)
            << log.Texts().back();
    }
}

// Every frame of an adventure is drawn: the root's frame skip is off from the scene's start and
// set back from the options when it returns, on when the options have it on and off when not.
TEST_F(AdvSceneTest, FrameSkipIsOffWhileTheStepPlaysAndFollowsTheOptionsAfter)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    Step("<?xml?><adv><main><wait frame=\"2\"/></main></adv>");
    for (std::uint8_t option : {1, 0}) {
        SCOPED_TRACE(option ? "frame skip on in the options" : "frame skip off in the options");
        CGameMain game;
        game.Options().frameSkip = option;
        game.ApplyFrameSkip();
        ASSERT_EQ(game.FrameSkip(), option != 0);
        CSceneContext ctx;
        ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&game, false);
        ctx.input = &input;
        ctx.sharedEntry = entry;
        ctx.PushValue(3);
        CAdvScene scene;
        scene.OnInit(ctx);
        EXPECT_FALSE(game.FrameSkip()) << "as the step starts";
        ctx.isUpdatePass = true;
        scene.Process(ctx);
        EXPECT_FALSE(game.FrameSkip()) << "while the step plays";
        int frames = 0;
        for (; frames < 10 && scene.GetState() != 2; ++frames) {
            ctx.isUpdatePass = true;
            scene.Process(ctx);
            ctx.isUpdatePass = false;
            scene.Process(ctx);
        }
        ASSERT_EQ(scene.GetState(), 2) << "the step never returned";
        EXPECT_EQ(game.FrameSkip(), option != 0) << "after the return";
    }
}

// Blanks and comments may stand after "</adv>" as between any two tokens, in the step's own
// file and in a file it includes: the step plays as the same files without them do, its
// message shown, and nothing is said of a stop.
TEST_F(AdvSceneTest, AStepEndingInBlanksAndCommentsPlaysAsWithout)
{
    const std::string ending = "\r\n \r\n\t\r\n\r\n<!-- the end -->\r\n\t";
    auto write = [this](const std::string& name, const std::string& text) {
        return folder.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    const std::string says = "<?xml?>\r\n<adv>\r\n<fun name=\"SAYS\"><msg side=\"LEFT\" chara=\"FACE_DOVAN\" "
                             "face=\"N\">hello</msg></fun>\r\n</adv>";
    const std::string plain = write("says.txt", says);
    const std::string ended = write("says_ended.txt", says + ending);
    const std::string own = "<?xml?>\r\n<adv>\r\n<main><msg side=\"LEFT\" chara=\"FACE_DOVAN\" face=\"N\">hello</msg>"
                            "<wait frame=\"2\"/></main>\r\n</adv>";
    auto including = [](const std::string& file) {
        return "<?xml?>\r\n<adv>\r\n<include src=\"" + file +
               "\"/>\r\n<main><call name=\"SAYS\"/><wait frame=\"2\"/></main>\r\n</adv>\r\n";
    };
    const struct {
        std::string script, without;
    } rows[] = {
        {own + ending, own},
        {including(ended), including(plain)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        int frames[2] = {0, 0};
        for (int pass = 0; pass < 2; ++pass) {
            Step(pass == 0 ? row.without : row.script);
            caller.PushValue(3);
            testfixture::ScopedLogCapture log;
            CAdvScene scene;
            scene.OnInit(caller);
            frames[pass] = RunUntilDone(scene, 10);
            ASSERT_EQ(scene.GetContext().history.size(), 1u);
            EXPECT_EQ(scene.GetContext().GetMessageText(0), "hello");
            // (The scene has no screen definitions here: only the scripts' own lines count.)
            for (const std::string& line : log.Texts()) {
                if (line.find(".txt") != std::string::npos) {
                    EXPECT_TRUE(line.find("stopped") == std::string::npos && line.find("whole") == std::string::npos)
                        << line;
                }
            }
        }
        EXPECT_GT(frames[0], 2);
        EXPECT_EQ(frames[1], frames[0]);
    }
}

// A file that cannot be read compiles nothing, and the script that includes it goes on: the
// step plays its <main>, where the call of the missing file's function names nothing (-1)
// and is passed over. The log names the file.
TEST_F(AdvSceneTest, AnIncludeThatCannotBeReadLeavesTheStepToPlayWithoutIt)
{
    const std::string missing = folder.Path("never_written.txt");
    Step("<?xml?><adv><include src=\"" + missing +
         "\"/><main><call name=\"FROM_MISSING\"/><msg side=\"LEFT\" chara=\"FACE_DOVAN\" face=\"N\">alone</msg>"
         "<wait frame=\"2\"/></main></adv>");
    caller.PushValue(3);
    testfixture::ScopedLogCapture log;
    CAdvScene scene;
    scene.OnInit(caller);
    EXPECT_GT(RunUntilDone(scene, 10), 2);
    ASSERT_EQ(scene.GetContext().history.size(), 1u);
    EXPECT_EQ(scene.GetContext().GetMessageText(0), "alone");
    const std::vector<std::string> lines = log.Texts();
    auto logged = [&lines](const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(logged(missing + " cannot be read")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(logged("unknown function \"FROM_MISSING\"")) << ::testing::PrintToString(lines);
    EXPECT_FALSE(logged("back to the caller")) << ::testing::PrintToString(lines);
}

} // namespace
} // namespace VDR
