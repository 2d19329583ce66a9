#include "game/gui/movie_clip.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/gui/clip_wait.h"
#include "game/gui/draw_holder.h"
#include "game/gui/script_commands.h"
#include "tests/game/gui/symbol_test_util.h"

namespace VDR {
namespace {

using test::Draw;
using test::Frame;
using test::Keyframe;
using Sprites = std::vector<int>;

class MovieClipTest : public ::testing::Test {
protected:
    std::unique_ptr<CMovieClip> Make(const std::string& clips, const std::string& name = "C")
    {
        EXPECT_TRUE(manager.ParseText("<symbol>" + test::Graphics(10) + clips + "</symbol>", ""));
        test::NumberGraphics(manager, 10);
        auto* clip = dynamic_cast<CMovieClip*>(manager.CreateInstanceByName(name));
        EXPECT_NE(clip, nullptr);
        return std::unique_ptr<CMovieClip>(clip);
    }
    Sprites Step(CMovieClip& clip) { return Frame(clip, ctx, manager.drawn); }

    test::ProbeManager manager;
    CSceneContext ctx;
};

std::string Layer(std::initializer_list<std::string> keyframes)
{
    std::string out = "<layer>";
    for (const auto& k : keyframes)
        out += k;
    return out + "</layer>";
}

const std::string kShortAndLong = Layer({Keyframe("G1"), Keyframe("G2"), Keyframe("G3")}) +
                                  Layer({Keyframe("G4"), Keyframe("G5"), Keyframe("G6"), Keyframe("G7"), Keyframe("G8")});

TEST_F(MovieClipTest, NormalClipRewindsInTheUpdateWhereItsLastLayerEnds)
{
    auto clip = Make("<movieclip name=\"C\">" + kShortAndLong + "</movieclip>");
    EXPECT_EQ(clip->LayerCount(), 2);
    const Sprites expected[] = {{2, 5}, {3, 6}, {7}, {8}, {1, 4}, {2, 5}};
    for (const Sprites& frame : expected) {
        EXPECT_EQ(Step(*clip), frame);
        EXPECT_FALSE(clip->IsFinished());
    }
}

TEST_F(MovieClipTest, DemoClipStaysFinishedAndDrawsNothing)
{
    auto clip = Make("<movieclip name=\"C\" type=\"DEMO\">" + kShortAndLong + "</movieclip>");
    const Sprites expected[] = {{2, 5}, {3, 6}, {7}, {8}};
    for (const Sprites& frame : expected) {
        EXPECT_EQ(Step(*clip), frame);
        EXPECT_FALSE(clip->IsFinished());
    }
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(Step(*clip), Sprites{});
        EXPECT_TRUE(clip->IsFinished());
    }
    clip->Rewind(ctx);
    EXPECT_FALSE(clip->IsFinished());
    EXPECT_EQ(Step(*clip), (Sprites{2, 5}));
}

TEST_F(MovieClipTest, KeyframeLengthsAndAHeldKeyframe)
{
    auto clip = Make("<movieclip name=\"C\">" + Layer({Keyframe("G1", 3), Keyframe("G2", 0), Keyframe("G3", -1)}) +
                     "</movieclip>");
    // Created before an update: the first keyframe shows n - 1 times; a 0-frame keyframe once;
    // the held keyframe for ever.
    Sprites seen;
    for (int frame = 0; frame < 8; ++frame)
        for (int s : Step(*clip))
            seen.push_back(s);
    EXPECT_EQ(seen, (Sprites{1, 1, 2, 3, 3, 3, 3, 3}));
    EXPECT_FALSE(clip->IsFinished());

    // An "<end/>" keyframe ends a held clip: a NORMAL clip starts again in the same update.
    auto ended = Make("<movieclip name=\"E\">" + Layer({Keyframe("G1", -1)}) +
                          Layer({Keyframe("G2", 2), "<keyframe><end/></keyframe>"}) + "</movieclip>",
                      "E");
    EXPECT_EQ(Step(*ended), (Sprites{1, 2}));
    EXPECT_EQ(Step(*ended), (Sprites{1}));   // the end keyframe draws nothing of its own
    EXPECT_EQ(Step(*ended), (Sprites{1, 2})); // it ran: rewound
}

TEST_F(MovieClipTest, StopKeyframeFreezesTheClip)
{
    auto clip = Make("<movieclip name=\"C\">" + Layer({Keyframe("G1"), Keyframe("G2"), Keyframe("G3"), Keyframe("G4")}) +
                     Layer({"<keyframe><no/></keyframe>", "<keyframe><stop/></keyframe>", Keyframe("G9")}) +
                     "</movieclip>");
    EXPECT_EQ(Step(*clip), (Sprites{2}));
    EXPECT_FALSE(IsIdleOrInactive(clip.get()));
    EXPECT_EQ(Step(*clip), (Sprites{3, 9}));
    EXPECT_TRUE(IsIdleOrInactive(clip.get()));
    EXPECT_EQ(clip->GetState(), CMovieClip::Stopped);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Step(*clip), (Sprites{3, 9}));
    clip->Rewind(ctx);
    EXPECT_EQ(clip->GetState(), CMovieClip::Playing);
    EXPECT_FALSE(clip->IsActive()); // a rewind does not wake a stopped clip
}

TEST_F(MovieClipTest, StarKeyframeMovesTheSharedInstanceToItsOwnDrawState)
{
    auto clip = Make("<movieclip name=\"C\">" +
                     Layer({Keyframe("G1", 1, Draw(5, 6)), Keyframe("*", 1, Draw(30, 40)), Keyframe("UNDEFINED", 1),
                            Keyframe("G2", 1)}) +
                     Layer({Keyframe("*", 4)}) + "</movieclip>");
    clip->SetX(100);
    auto& log = manager.drawn;
    Step(*clip);
    ASSERT_EQ(log.size(), 1u); // the second layer's first keyframe has nothing to show
    EXPECT_EQ(log[0].sprite, 1);
    EXPECT_EQ(log[0].world.x, 130);
    EXPECT_EQ(log[0].world.y, 40);
    Step(*clip); // an undefined symbol also shows the previous instance, at its own (0, 0)
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].sprite, 1);
    EXPECT_EQ(log[0].world.x, 100);
    Step(*clip);
    EXPECT_EQ(log[0].sprite, 2);
    Step(*clip); // rewound: the first holder has its instance back, at (5, 6)
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].world.x, 105);
    EXPECT_EQ(log[0].world.y, 6);
}

TEST_F(MovieClipTest, BornClipTurnsItsLayersPositions)
{
    auto clip = Make("<movieclip name=\"C\" type=\"BORN\">" + Layer({Keyframe("G1", 5, Draw(10, 0))}) + "</movieclip>");
    CDrawObject parent;
    parent.SetX(200);
    parent.SetY(100);
    clip->SetParentPointer(&parent);
    clip->SetAngle(128);
    Step(*clip);
    ASSERT_EQ(manager.drawn.size(), 1u);
    EXPECT_EQ(manager.drawn[0].world.x, 200);
    EXPECT_EQ(manager.drawn[0].world.y, 110);
    EXPECT_EQ(manager.drawn[0].world.angle, 128);

    const struct {
        CDrawState parent, local, expected;
    } rows[] = {
        {{0, 0, 255, 256, 256, 0}, {10, -4, 128, 256, 256, 5}, {10, -4, 128, 256, 256, 5}},
        {{7, 9, 255, 512, 256, 256}, {10, 3, 255, 128, 256, 300}, {-13, 6, 255, 256, 256, 45}},
        {{0, 0, 255, 256, 256, 64}, {100, 0, 255, 256, 256, 0}, {71, 71, 255, 256, 256, 64}},
        // Each side scaled by its own: 128 x 512 / 256 = 256 wide, 200 x 384 / 256 = 300 high.
        {{0, 0, 255, 512, 384, 0}, {0, 0, 255, 128, 200, 0}, {0, 0, 255, 256, 300, 0}},
        // Half a pixel to the left rounds away from 0: 128 x -1 / 256 = -0.5 gives -1.
        {{0, 0, 255, 128, 256, 0}, {-1, 0, 255, 256, 256, 0}, {-1, 0, 255, 128, 256, 0}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ComposeRotatedDrawState(row.parent, row.local), row.expected);
}

// A clip's own place within a turned parent: a BORN clip's is turned with it (a quarter turn takes
// (10, 0) to (0, 10)), a NORMAL clip's is only added.
TEST_F(MovieClipTest, OnlyABornClipsOwnPlaceTurnsWithItsParent)
{
    CDrawObject parent;
    parent.SetX(200);
    parent.SetY(100);
    parent.SetAngle(128);
    const struct {
        const char* type;
        int x, y;
    } rows[] = {{"BORN", 200, 110}, {"NORMAL", 210, 100}};
    for (const auto& r : rows) {
        auto clip = Make(std::string("<movieclip name=\"") + r.type + "\" type=\"" + r.type + "\">" +
                             Layer({Keyframe("G1", 5)}) + "</movieclip>",
                         r.type);
        clip->SetParentPointer(&parent);
        clip->SetX(10);
        CDrawState world;
        clip->GetDrawState(world, true);
        EXPECT_EQ(world.x, r.x) << r.type;
        EXPECT_EQ(world.y, r.y) << r.type;
        EXPECT_EQ(world.angle, 128) << r.type;
    }
}

TEST_F(MovieClipTest, TweensStepWhileCurrentAndRestartOnRewind)
{
    auto clip = Make("<movieclip name=\"C\" type=\"DEMO\"><layer><tween><symbol name=\"G1\"/><change value=\"4\"/>" +
                     Draw(0, 0) + Draw(40, 80) + "</tween></layer></movieclip>");
    std::vector<int> xs;
    for (int frame = 0; frame < 4; ++frame) {
        Step(*clip);
        xs.push_back(manager.drawn.empty() ? -1 : manager.drawn[0].world.x);
    }
    EXPECT_EQ(xs, (std::vector<int>{10, 20, 30, -1}));
    EXPECT_TRUE(clip->IsFinished());
    clip->Rewind(ctx);
    Step(*clip);
    EXPECT_EQ(manager.drawn[0].world.x, 10);
}

// Layers added under keys out of order (the battle animation adds its cut-in rows under keys
// counting down) run and draw in key order, each key's layers in the order they came.
TEST_F(MovieClipTest, LayersRunAndDrawInKeyOrder)
{
    auto clip = Make("<movieclip name=\"C\">" + Layer({Keyframe("G1", 3)}) + "</movieclip>");
    auto add = [&](int key, const char* symbol) {
        auto* layer = new CMovieLayer();
        layer->SetKeyframeCount(1);
        clip->AddLayer(layer, key);
        auto* holder = new CDrawStateHolder();
        holder->SetChild(manager.CreateInstanceByName(symbol));
        holder->SetState(3);
        layer->SetKeyframe(holder, 0);
    };
    add(30, "G5");
    add(20, "G4");
    add(10, "G2");
    add(10, "G3");
    EXPECT_EQ(Step(*clip), (Sprites{1, 2, 3, 4, 5}));
    const int keys[] = {0, 10, 10, 20, 30};
    ASSERT_EQ(clip->LayerCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(clip->GetLayer(i)->GetKey(), keys[i]) << i;
    // No layer before the first or past the last.
    EXPECT_EQ(clip->GetLayer(-1), nullptr);
    EXPECT_EQ(clip->GetLayer(5), nullptr);
}

// A clip's length is that of its longest layer, each keyframe counted for its frames and a held
// one for one: 3 + 1 + 1 against 4 + 4.
TEST_F(MovieClipTest, ALengthIsTheLongestLayersFrames)
{
    auto clip = Make("<movieclip name=\"C\">" + Layer({Keyframe("G1", 3), Keyframe("G2"), Keyframe("G3", -1)}) +
                     Layer({Keyframe("G4", 4), Keyframe("G5", 4)}) + "</movieclip>");
    EXPECT_EQ(ClipLength(*clip), 8);
    auto held = Make("<movieclip name=\"H\">" + Layer({Keyframe("G1", 3), Keyframe("G2"), Keyframe("G3", -1)}) +
                     "</movieclip>", "H");
    EXPECT_EQ(ClipLength(*held), 5);
}

TEST_F(MovieClipTest, AnEmptyLayerIsEndedFromTheStart)
{
    auto demo = Make("<movieclip name=\"D\" type=\"DEMO\"><layer></layer>" + Layer({Keyframe("G1", 2)}) + "</movieclip>",
                     "D");
    EXPECT_EQ(demo->GetFinishedLayers(), 1);
    EXPECT_EQ(demo->GetLayer(0)->GetState(), -1);
    int w = -1;
    int h = -1;
    demo->GetLayer(0)->GetSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    demo->GetSize(w, h);
    EXPECT_EQ(w, 11);
    EXPECT_EQ(h, 21);
    EXPECT_EQ(Step(*demo), (Sprites{1}));
    EXPECT_EQ(Step(*demo), Sprites{});
    EXPECT_TRUE(demo->IsFinished());
    demo->Rewind(ctx);
    EXPECT_EQ(demo->GetFinishedLayers(), 1);

    auto alone = Make("<movieclip name=\"A\" type=\"DEMO\"><layer></layer></movieclip>", "A");
    EXPECT_TRUE(alone->IsFinished());
    EXPECT_EQ(Step(*alone), Sprites{});
    auto normal = Make("<movieclip name=\"N\"><layer></layer></movieclip>", "N");
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Step(*normal), Sprites{});
}

} // namespace
} // namespace VDR
