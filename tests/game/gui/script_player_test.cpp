/*
 * Checks how script players step through a command list, and how sound arguments travel over the
 * context's value stack to the commands that use them. Several tests build a list, hand it to a
 * player and call Update once per frame, then read the value stack, the player's index or what a
 * fake has recorded. Others run on CStateHarness, which puts a recording sound cache and a scene
 * stack behind the context. Position lives in the player and values live in the context, so the
 * order of updates within a test matters.
 */
#include "game/gui/script_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/audio/bgm_player.h"
#include "game/gui/draw_holder.h"
#include "game/audio/sound_ctrl_keywords.h"
#include "game/audio/sound_globals.h"
#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "tests/game/gui/state_harness.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

// Records each run in a shared log; optionally yields or asks to run again.
class MarkCommand : public CScriptCommand {
public:
    MarkCommand(std::vector<std::string>* log, std::string name, bool yield, int runAgainTimes = 0)
        : m_log(log), m_name(std::move(name)), m_yield(yield), m_again(runAgainTimes)
    {
    }
    // A pending repeat takes precedence over m_yield: the run asks to be repeated and yields in
    // any case. With runAgainTimes 2 the first two runs ask again and the third follows m_yield,
    // so a retrying player logs the name three times.
    void Execute(CSceneContext& ctx) override
    {
        m_log->push_back(m_name);
        if (m_again > 0) {
            --m_again;
            RunningPlayer(ctx)->RunAgain();
            RunningPlayer(ctx)->Yield();
        } else if (m_yield) {
            RunningPlayer(ctx)->Yield();
        }
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    bool m_yield;
    int m_again;
};

// The flag is true here for a freshly allocated object; the tests pass false where the object
// lives on the test's own stack, such as a cache.
ref_ptr<CCommandList> NewList() { return ref_ptr<CCommandList>(new CCommandList(), true); }

// Runs a single update pass without the draw pass that CStateHarness::Frame adds, and leaves
// isUpdatePass set.
void Update(CGuiObject& obj, CSceneContext& ctx)
{
    ctx.isUpdatePass = true;
    obj.Process(ctx);
}

TEST(ScriptPlayer, RunsUntilAYieldAndGoesOnFromThereNextFrame)
{
    CSceneContext ctx;
    auto list = NewList();
    list->Append(new CPushCommand(5));
    list->Append(new CPushCommand(7));
    list->Append(new CYieldCommand());
    list->Append(new CPushCommand(9));
    // A list reports its command count as its state, and a command's key is its index, so the
    // fourth command has key 3.
    EXPECT_EQ(list->GetState(), 4);
    EXPECT_EQ(list->At(3)->GetKey(), 3);

    CScriptPlayer player;
    player.SetCommandList(list);
    EXPECT_EQ(list->GetParent().get(), &player);
    Update(player, ctx);
    EXPECT_EQ(ctx.valueStack, (std::deque<int>{5, 7}));
    // The state is the index of the next command to run, while the last index is that of the yield
    // which ended the pass.
    EXPECT_EQ(player.GetState(), 3);
    EXPECT_EQ(player.GetLastIndex(), 2);
    EXPECT_EQ(ctx.currentContainer, nullptr); // restored

    // Past the end the player yields without running anything, frame after frame.
    Update(player, ctx);
    Update(player, ctx);
    EXPECT_EQ(ctx.valueStack, (std::deque<int>{5, 7, 9}));
    EXPECT_EQ(player.GetState(), 4);

    // Reset rewinds the player but leaves the context's values alone: the three already there plus
    // 5 and 7 from the new run make five.
    player.Reset(ctx);
    Update(player, ctx);
    EXPECT_EQ(ctx.valueStack.size(), 5u);

    // An empty player, and one without a list, only yield.
    CScriptPlayer empty;
    Update(empty, ctx);
    EXPECT_EQ(empty.GetState(), 0);
}

TEST(ScriptPlayer, OnlyTheRetryPlayerRunsACommandAgain)
{
    // The commands keep a raw pointer to this log, so it is declared before the lists and outlives
    // them.
    std::vector<std::string> log;
    auto list = NewList();
    list->Append(new MarkCommand(&log, "a", false));
    list->Append(new MarkCommand(&log, "wait", true, 2));
    list->Append(new MarkCommand(&log, "b", true));
    CSceneContext ctx;

    CRetryScriptPlayer retry;
    retry.SetCommandList(list);
    // Frame 1 runs "a", which does not yield, and then "wait". Frame 2 repeats "wait", frame 3
    // runs it with its count used up, and frame 4 reaches "b".
    for (int frame = 0; frame < 4; ++frame)
        Update(retry, ctx);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "wait", "wait", "wait", "b"}));

    log.clear();
    // A new list is needed because the commands of the first one have spent their repeat counts.
    auto list2 = NewList();
    list2->Append(new MarkCommand(&log, "wait", true, 1));
    list2->Append(new MarkCommand(&log, "b", true));
    CScriptPlayer plain;
    plain.SetCommandList(list2);
    // "wait" asks to run again here too, but the plain player has already moved on, so the second
    // update runs "b".
    Update(plain, ctx);
    Update(plain, ctx);
    EXPECT_EQ(log, (std::vector<std::string>{"wait", "b"}));
    EXPECT_TRUE(plain.IsRunAgain()); // the plain player leaves the flag set
}

TEST(ScriptBuilders, MusicCommandsPushTheirOperandsAndPopThemBack)
{
    const struct {
        int control;
        std::vector<int> pushed;
        int track;      // the music player's track afterwards
        int state;      // and its state
    } rows[] = {
        {SoundCtrlPlay, {3}, 3, CBgmPlayer::Playing},
        {SoundCtrlFadeIn, {3, 60}, 3, CBgmPlayer::FadingIn},
        {SoundCtrlFadeOut, {60}, -1, CBgmPlayer::FadingOut},
        {SoundCtrlStop, {}, -1, CBgmPlayer::Stopped},
        {SoundCtrlPause, {}, -1, CBgmPlayer::Paused},
        {SoundCtrlReplay, {}, -1, CBgmPlayer::Playing},
        {SoundCtrlPlayLoop, {}, -1, CBgmPlayer::Stopped},
        {SoundCtrlPlayAgain, {}, -1, CBgmPlayer::Stopped},
        {SoundCtrlPlayLoopAgain, {}, -1, CBgmPlayer::Stopped},
    };
    for (const auto& row : rows) {
        // The cache and player are rebuilt for each row, so no track or state carries over. The
        // cache comes first because the music player refers to it until its own destruction.
        test::CRecordingBgmCache cache;
        cache.Add(3, "FIELD");
        CBgmPlayer music{ref_ptr<orvascoEngine::IBgmCache>(&cache, false)};
        CSceneContext ctx;
        ctx.musicPlayer = &music;
        ctx.PushValue(-99); // a caller's value below stays

        auto list = NewList();
        // Every control is given both track 3 and 60 frames; the builder pushes only the operands
        // that control uses.
        AppendBgmCommandsById(row.control, 3, 60, list.get());
        // The extra one is the music command itself, which follows its operands.
        ASSERT_EQ(list->Size(), static_cast<int>(row.pushed.size()) + 1) << row.control;
        for (size_t i = 0; i < row.pushed.size(); ++i) {
            auto* push = dynamic_cast<CPushCommand*>(list->At(static_cast<int>(i)));
            ASSERT_NE(push, nullptr);
            EXPECT_EQ(push->GetState(), row.pushed[i]) << row.control;
        }
        CScriptPlayer player;
        player.SetCommandList(list);
        Update(player, ctx);
        EXPECT_EQ(player.GetState(), list->Size()) << row.control; // the music command yields
        EXPECT_EQ(ctx.valueStack, std::deque<int>{-99}) << row.control;
        EXPECT_EQ(music.GetTrack(), row.track) << row.control;
        EXPECT_EQ(music.GetState(), row.state) << row.control;
        if (row.control == SoundCtrlFadeIn) {
            // 60 frames: after one update the level is 100 / 60 = 1.
            music.Update();
            // The cast holds because track 3 was made by cache.Add; a silent sound from a missing
            // track would not be a CRecordingSound. The recorder's volume starts at 12345, so this
            // value must have been set by the player.
            EXPECT_EQ(static_cast<test::CRecordingSound*>(music.GetSound().get())->volume, -8550);
        }
    }
}

// The sound commands' values by control, bottom first: PLAY the track, FADE_OUT the frames,
// FADE_IN the track then the frames, the rest nothing; the effect its number. Taken back whole,
// the caller's value below stays.
TEST(ScriptBuilders, SoundArgumentsKeepTheirOrderAndAreTakenBackWhole)
{
    struct Row {
        int control;
        std::vector<int> pushed;
        int track, frames;
    };
    // Track and frames differ (7 and 45), so a swapped order would show up. Operands a control
    // does not push come back as 0.
    for (const Row& row : {Row{SoundCtrlPlay, {7}, 7, 0}, Row{SoundCtrlFadeOut, {45}, 0, 45},
                           Row{SoundCtrlFadeIn, {7, 45}, 7, 45}, Row{SoundCtrlStop, {}, 0, 0},
                           Row{SoundCtrlPause, {}, 0, 0}}) {
        CSceneContext ctx;
        ctx.PushValue(99);
        BgmArguments{row.control, 7, 45}.Push(ctx);
        // Skips the caller's 99 at the bottom and compares only what Push added.
        EXPECT_EQ(std::vector<int>(ctx.valueStack.begin() + 1, ctx.valueStack.end()), row.pushed) << row.control;
        // For a fade in, 45 lies on top and 7 below it, so the frames have to come off before the
        // track.
        const BgmArguments back = BgmArguments::Pop(row.control, ctx);
        EXPECT_EQ(back.track, row.track) << row.control;
        EXPECT_EQ(back.frames, row.frames) << row.control;
        EXPECT_EQ(std::vector<int>(ctx.valueStack.begin(), ctx.valueStack.end()), std::vector<int>{99}) << row.control;
    }
    CSceneContext ctx;
    ctx.PushValue(99);
    SeArguments{12}.Push(ctx);
    EXPECT_EQ(std::vector<int>(ctx.valueStack.begin(), ctx.valueStack.end()), (std::vector<int>{99, 12}));
    EXPECT_EQ(SeArguments::Pop(ctx).number, 12);
    EXPECT_EQ(std::vector<int>(ctx.valueStack.begin(), ctx.valueStack.end()), std::vector<int>{99});
}

TEST(ScriptBuilders, NamesResolveThroughTheSoundTables)
{
    // These tables are shared by everything that calls SoundGlobals, so the names added here have
    // to be removed again within the test.
    SoundGlobals().musicNames.Add("ROAD", 12);
    SoundGlobals().soundEffectNames.Add("BELL", 6);
    CCommandList list;
    AppendBgmCommands(&list, {SoundCtrlPlay, "ROAD", 0});
    AppendBgmCommands(&list, {SoundCtrlPlay, "NOWHERE", 0});
    AppendSeCommands(&list, {SoundCtrlPlayAgain, "BELL", 0});
    AppendSeCommands(&list, {SoundCtrlPlay, "NOWHERE", 0});
    // Clearing comes before the assertion, which would leave the function on failure and skip the
    // cleanup. It also shows that names are resolved on appending, since the numbers below survive
    // it.
    SoundGlobals().musicNames.Clear();
    SoundGlobals().soundEffectNames.Clear();
    // Each of the four calls appends two commands, a number push at an even index and the sound
    // command right after it. An unknown name is pushed as -1.
    ASSERT_EQ(list.Size(), 8);
    EXPECT_EQ(list.At(0)->GetState(), 12);
    EXPECT_EQ(list.At(2)->GetState(), -1);
    EXPECT_EQ(list.At(4)->GetState(), 6);
    EXPECT_EQ(list.At(5)->GetState(), SoundCtrlPlayAgain);
    EXPECT_EQ(list.At(6)->GetState(), -1);
}

TEST(ScriptCommands, PlayDoesNotRestartAPlayingEffectButPlayNDoes)
{
    test::CStateHarness h;
    auto* sound = h.root.sounds.Add(4);
    // The effect keeps playing from one control to the next. The first Play starts it, the second
    // finds it playing, PlayAgain starts it anew, and the loop request leaves it alone, which
    // makes two starts from four requests.
    for (int control : {SoundCtrlPlay, SoundCtrlPlay, SoundCtrlPlayAgain, SoundCtrlPlayLoop}) {
        auto list = NewList();
        AppendSeCommandsById(control, 4, list.get());
        CRetryScriptPlayer player;
        player.SetCommandList(list);
        Update(player, h.ctx);
    }
    EXPECT_EQ(sound->plays, 2);
    EXPECT_EQ(h.root.sounds.log,
              (std::vector<std::string>{"PlayIfStopped 4", "PlayIfStopped 4", "Play 4", "PlayLoopIfStopped 4"}));
    EXPECT_TRUE(h.ctx.valueStack.empty());
}

TEST(ScriptCommands, SeWaitHoldsTheKeyframeUntilTheEffectStops)
{
    test::CStateHarness h;
    auto* sound = h.root.sounds.Add(4);
    const struct {
        int number;
        bool playing;
        // The first pass holds the keyframe even when nothing plays, so a row with 0 is still held
        // once and let go on the next pass. Number 77 has no sound in the cache and behaves like a
        // stopped effect.
        int framesHeld; // update passes with the holder's length at -1 after the first
    } rows[] = {{4, false, 0}, {4, true, 3}, {77, false, 0}};
    for (const auto& row : rows) {
        sound->playing = row.playing;
        CDrawHolder holder;
        auto* player = new CRetryScriptPlayer();
        auto list = NewList();
        AppendSeWaitCommands(row.number, list.get());
        player->SetCommandList(list);
        holder.SetChild(player);

        Update(holder, h.ctx);
        EXPECT_EQ(holder.GetState(), -1); // held from the first pass
        for (int frame = 0; frame < row.framesHeld; ++frame) {
            Update(holder, h.ctx);
            EXPECT_EQ(holder.GetState(), -1);
        }
        sound->playing = false;
        Update(holder, h.ctx); // the pass after the effect stopped lets go
        EXPECT_EQ(holder.GetState(), 1) << row.number << row.playing;
    }
}

TEST(ScriptCommands, CallAndEndThroughASceneStack)
{
    test::CStateHarness h;
    // Wraps the given commands in a player that a maker can return as a scene; the commands must
    // be newly allocated, as the list takes them over.
    auto script = [](std::initializer_list<CScriptCommand*> commands) {
        auto* player = new CScriptPlayer();
        auto list = NewList();
        for (CScriptCommand* c : commands)
            list->Append(c);
        player->SetCommandList(list);
        return player;
    };
    h.factory->makers[50] = [&] {
        return script({new CPushCommand(9), new CCallStateCommand(70), new CPushCommand(11), new CReturnCommand()});
    };
    h.factory->makers[70] = [&] { return script({new CCursorVisibleCommand(false), new CReturnCommand()}); };

    h.stack.CallScene(50, true);
    // One frame is enough for the whole chain: the call, the return from 70 and the return from
    // 50.
    h.Frame();
    // 50 called 70, which hid the cursor and returned; 50 went on and returned too.
    EXPECT_EQ(h.factory->created, (std::vector<int>{1, 50, 70}));
    // Only state 1 writes to this list, and it hears of 50 alone, because 70 returned to 50. The
    // leading 1 among the created ids comes from the harness constructor.
    EXPECT_EQ(h.factory->messages, std::vector<int>{50});
    EXPECT_EQ(h.stack.TopSceneId(), 1);
    EXPECT_FALSE(h.input.cursorVisible);
    // A single 9 followed by 11 shows that 50 resumed after its call instead of starting over.
    EXPECT_EQ(h.ctx.valueStack, (std::deque<int>{9, 11}));
}

} // namespace
} // namespace VDR
