// The scrolling battle background: 16.16 values and their rounding, the file's limits, strips
// that scroll without end, and the background manager's graphics and holders.
#include "game/battle_demo/demo_back.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/gui/scene_context.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/battle_demo/demo_files.h"
#include "tests/game/gui/gui_test_support.h"

namespace VDR {
namespace {

// Checks the arithmetic under the scrolling without loading a file: rounding 16.16 to a pixel,
// turning a file velocity into 16.16, and adding a copy's state to its parent's. The strip tests
// below rest on these results.
TEST(DemoBackFixed, RoundingVelocitiesAndComposition)
{
    struct Round {
        std::int32_t fixed;
        std::int32_t pixel;
    };
    // The nearest pixel, halves up on either side of 0 (-0.5 to 0, -1.5 to -1, as 0.5 to 1).
    const Round rounds[] = {{-32768, 0}, {-32769, -1}, {-32767, 0}, {32768, 1}, {32767, 0}, {0, 0},
                            {-65536, -1}, {-98304, -1}, {-98305, -2}, {98304, 2}, {2147483647, 32768},
                            {-2147483647 - 1, -32768}};
    // The expected pixels fit adding 32768 and flooring the division by 65536: -98304 gives
    // -65536, so -1, while -98305 falls just below that and gives -2. At 2147483647 the sum no
    // longer fits 32 bits, so the rounding needs a wider intermediate.
    for (const Round& r : rounds)
        EXPECT_EQ(DemoBackRound(r.fixed), r.pixel) << r.fixed;

    struct Velocity {
        double value;
        bool fits;
        std::int32_t fixed;
    };
    // The accepted values fit the floor of the number plus twice its fraction, in pixels: 1.25
    // gives 1 + 0.5 = 1.5 pixels, or 98304, and -0.5 gives -1 + 1 = 0. By the same sum 32767.5
    // comes to 32768 pixels, one past what a signed 16.16 value holds, while -32768 just fits.
    const Velocity velocities[] = {{0.5, true, 65536},      {1.25, true, 98304},  {2, true, 131072},
                                   {0, true, 0},            {1, true, 65536},    {-0.5, true, 0},
                                   {-2, true, -131072},     {1e39, false, 0},     {32767.5, false, 0},
                                   {-32768, true, -2147483647 - 1}};
    for (const Velocity& v : velocities) {
        // A starting value that no row expects, so a conversion that reports success without
        // writing its result fails the check below. For a refused value only the return is
        // checked, not what is left here.
        std::int32_t fixed = 12345;
        EXPECT_EQ(DemoVelocityToFixed(v.value, &fixed), v.fits) << v.value;
        if (v.fits) {
            EXPECT_EQ(fixed, v.fixed) << v.value;
        }
    }

    // 2147483000 + 2000 is 2147485000, past the largest 32-bit value, so the composed x must stop
    // at 2147483647 instead of wrapping to a negative position. The y shows that an ordinary sum
    // passes through unchanged.
    CDrawState parent;
    parent.x = 2147483000;
    CDrawState own;
    own.x = 2000;
    own.y = -5;
    CDrawState out = ComposeDemoBack(parent, own);
    EXPECT_EQ(out.x, 2147483647);
    EXPECT_EQ(out.y, -5);
}

// Builds background files in memory from small text helpers, so that a test spells out just the
// part it is about. The sprite file is registered first because the symbol file must contain its
// name. G is a bare graphic; K and T hold G at (3, 4), in a keyframe and in a tween, so both kinds
// of holder can be checked for fixed-point offsets.
class DemoBackTest : public ::testing::Test {
protected:
    DemoBackTest()
    {
        std::string sprites = files.Add("<spritedef><sprite name=\"strip\"><plane name=\"p\"/>"
                                        "<rect left=\"0\" top=\"0\" right=\"8\" bottom=\"8\"/></sprite></spritedef>");
        symbolFile = files.Add(
            "<symbol><spritedef src=\"" + sprites +
            "\"/><graphic name=\"G\"><sprite name=\"strip\"/></graphic>"
            "<movieclip name=\"K\"><layer><keyframe><symbol name=\"G\"/><change value=\"-1\"/>"
            "<draw x=\"3\" y=\"4\" alpha=\"100\" width=\"100\" height=\"100\" angle=\"0\"/></keyframe></layer></movieclip>"
            "<movieclip name=\"T\"><layer><tween><symbol name=\"G\"/><change value=\"5\"/>"
            "<draw x=\"3\" y=\"4\" alpha=\"100\" width=\"100\" height=\"100\" angle=\"0\"/>"
            "<draw x=\"3\" y=\"4\" alpha=\"100\" width=\"100\" height=\"100\" angle=\"0\"/></tween></layer></movieclip>"
            "</symbol>");
    }

    // Gives all ten speed entries the same value, so a test may pick any moving speed index and
    // know the step. The value goes in as raw text, which lets a case write a number such as 1e39
    // that must be refused.
    static std::string Vel(const char* value)
    {
        std::string out = "<vel>";
        for (int k = 1; k <= 10; ++k)
            out += "<" + std::to_string(k) + " value=\"" + value + "\"/>";
        return out + "</vel>";
    }
    // The slot number counts from 0, so a layer of 2 takes 0 and 1. Every line sits at y 10, which
    // the drawing tests below expect in their results.
    static std::string Line(const char* type, int no, const std::string& symbols, const std::string& vel)
    {
        return std::string("<line type=\"") + type + "\" no=\"" + std::to_string(no) + "\" y=\"10\">" + symbols + vel +
               "</line>";
    }
    // The default bounds and jump suit two copies placed 640 pixels apart: a copy reaching either
    // bound can be put 640 pixels beyond its twin and the strip stays whole.
    static std::string Copy(const char* name, const char* x, const char* left = "-640", const char* right = "640",
                            const char* move = "640")
    {
        return std::string("<symbol name=\"") + name + "\" x=\"" + x + "\" left=\"" + left + "\" right=\"" + right +
               "\" move=\"" + move + "\"/>";
    }
    // Reads symbolFile at the time of the call, so a test that assigns another symbol file first
    // gets backgrounds built on that one.
    std::string File(int forward, int back, const std::string& lines) const
    {
        return "<demo_back forward=\"" + std::to_string(forward) + "\" back=\"" + std::to_string(back) +
               "\"><symboldef src=\"" + symbolFile + "\"/>" + lines + "</demo_back>";
    }
    // The second copy starts exactly on its right bound, so it jumps in the first update, even at
    // the still speed.
    std::string TwoCopies() const { return Copy("G", "0") + Copy("G", "640"); }

    test::CMemoryFiles files;
    std::string symbolFile;
    CDemoBackSymbolManager symbols;
    // Backgrounds keep the address of this object, so changing speedIndex between two updates
    // changes the speed of one already loaded. As a fixture member it outlives the backgrounds
    // made inside the tests.
    CDemoSettings settings;
    CSceneContext ctx;
};

// Separates refusing the whole file from losing one line. A bad layer count leaves both layers
// empty, even when the other count was good; a bad number inside a line stops the reading but
// keeps the layers and the element already begun; a line without a slot or an unknown symbol name
// is passed over and the file still counts as fully read.
TEST_F(DemoBackTest, FileLimitsAndWhatAStopLeaves)
{
    struct Case {
        const char* what;
        std::string text;
        bool full;
        int forward;
        int back;
        int backFilled; // elements in the back layer
    };
    // The x of 40000 used below would be 2621440000 in 16.16, past the 32-bit limit of 2147483647,
    // so it stops the reading just as the oversized velocity does.
    const std::string good = Line("BACK", 1, TwoCopies(), Vel("1"));
    std::string shortVel = "<vel><1 value=\"1\"/><2 value=\"1\"/></vel>";
    const Case cases[] = {
        {"no declaration, one line", File(0, 2, good), true, 0, 2, 1},
        {"declaration", "<?xml version=\"1.0\"?>" + File(1, 2, good), true, 1, 2, 1},
        {"no line", File(0, 0, ""), false, 0, 0, 0},
        {"forward 256, the most", File(256, 2, good), true, 256, 2, 1},
        {"back 256, the most", File(0, 256, good), true, 0, 256, 1},
        {"forward 257", File(257, 2, good), false, 0, 0, 0},
        {"back 257", File(0, 257, good), false, 0, 0, 0},
        {"back -1", File(1, -1, good), false, 0, 0, 0},
        {"no 5 in a layer of 2, then a good line", File(0, 2, Line("BACK", 5, TwoCopies(), Vel("1")) + good), true, 0, 2,
         1},
        {"a repeated line", File(0, 2, good + good), true, 0, 2, 1},
        {"x 40000", File(0, 2, Line("BACK", 0, Copy("G", "40000") + Copy("G", "0"), Vel("1"))), false, 0, 2, 1},
        {"value 1e39", File(0, 2, Line("BACK", 0, TwoCopies(), Vel("1e39"))), false, 0, 2, 1},
        {"two velocities", File(0, 2, Line("BACK", 0, TwoCopies(), shortVel)), false, 0, 2, 1},
        {"unknown symbol", File(0, 2, Line("BACK", 0, Copy("NONE", "0") + Copy("G", "640"), Vel("1"))), true, 0, 2, 1},
    };
    for (const Case& c : cases) {
        // A new manager and background for each case keep symbols and elements of one file from
        // hiding what the next one failed to load.
        CDemoBackSymbolManager manager;
        CDemoBack back(&settings);
        EXPECT_EQ(ParseDemoBackText(back, manager, c.text, nullptr), c.full) << c.what;
        EXPECT_EQ(back.LayerSize(kDemoBackLayerForward), c.forward) << c.what;
        EXPECT_EQ(back.LayerSize(kDemoBackLayerBack), c.back) << c.what;
        int filled = 0;
        for (int i = 0; i < back.LayerSize(kDemoBackLayerBack); ++i)
            filled += back.Element(kDemoBackLayerBack, i) != nullptr;
        EXPECT_EQ(filled, c.backFilled) << c.what;
        // No element outside the layers and their slots.
        for (auto [layer, slot] : {std::pair{kDemoBackLayerBack, -1}, std::pair{kDemoBackLayerBack, back.LayerSize(kDemoBackLayerBack)},
                                   std::pair{-1, 0}, std::pair{2, 0}})
            EXPECT_EQ(back.Element(layer, slot), nullptr) << c.what << ": layer " << layer << " slot " << slot;
        // Every background processes and draws without fault, whatever was read.
        for (bool update : {true, false}) {
            // The update pass comes before the draw pass, as in a running frame, so drawing also
            // meets the state that an update leaves in a half-read background.
            ctx.isUpdatePass = update;
            back.Process(ctx);
        }
    }
    // A line for a slot its layer lacks is told, with the layer's size.
    {
        // The capture has to exist before the parse. Comparing the whole list also proves that the
        // good line after the bad one logs nothing.
        orvascoEngine::test::CScopedLogCapture log;
        CDemoBackSymbolManager manager;
        CDemoBack back(&settings);
        ParseDemoBackText(back, manager, File(0, 2, Line("BACK", 5, TwoCopies(), Vel("1")) + good), nullptr);
        EXPECT_EQ(log.Texts(), std::vector<std::string>{"battle background line BACK no=5 has no slot (layer of 2)"});
    }
    // Entries of a velocity element that stopped stay 0; those read before it are set.
    CDemoBack back(&settings);
    ParseDemoBackText(back, symbols, File(0, 1, Line("BACK", 0, TwoCopies(), shortVel)), nullptr);
    CDemoBackElement* element = back.Element(kDemoBackLayerBack, 0);
    ASSERT_NE(element, nullptr);
    // Entry k of the file sets two speeds around the still index 10: 10 - k gets the value and 10
    // + k its negative. With entries 1 and 2 read, index 9 holds 65536 and index 12 holds -65536;
    // index 7 belongs to the unread entry 3, and index 10 is the still speed itself.
    EXPECT_EQ(element->Velocity(9), 65536);
    EXPECT_EQ(element->Velocity(12), -65536);
    EXPECT_EQ(element->Velocity(7), 0);
    EXPECT_EQ(element->Velocity(10), 0);
    // The missing file: an empty background.
    std::unique_ptr<CDemoBack> missing(LoadDemoBackFile(symbols, "/nonexistent/back.xml", &settings));
    EXPECT_EQ(missing->LayerSize(kDemoBackLayerBack), 0);
}

// A copy that leaves its bounds is placed relative to its twin, not to its own old position, so
// the gap between them stays exact however long the strip runs.
TEST_F(DemoBackTest, StripsScrollWithoutEndAtTheSharedSpeed)
{
    // Copies 640 pixels apart, each with bounds -640 and 640 and a jump of 640; 0.5 is one pixel.
    CDemoBack back(&settings);
    ASSERT_TRUE(ParseDemoBackText(back, symbols, File(0, 1, Line("BACK", 0, TwoCopies(), Vel("0.5"))), nullptr));
    CDemoBackElement* element = back.Element(kDemoBackLayerBack, 0);
    ASSERT_NE(element, nullptr);
    ctx.isUpdatePass = true;

    // Still: nothing moves, but copy B at its right bound jumps to the other side of A.
    settings.speedIndex = kDemoSpeedStill;
    back.Process(ctx);
    EXPECT_EQ(element->CopyAt(0).position, 0);
    // B stands at 640, which already counts as reaching the bound, and lands at A's position minus
    // the jump: 0 - 640 = -640.
    EXPECT_EQ(element->CopyAt(1).position, -640 * 65536);

    // The slowest and the fastest index of each direction. The copies are not put back in between,
    // so each run starts where the last one ended, and the changes of direction are covered too.
    // At one pixel a frame, 2000 frames cross the 640-pixel jump several times.
    for (int index : {kDemoSpeedStill - 1, kDemoSpeedStill + 1, kDemoSpeedStill - 10, kDemoSpeedStill + 10}) {
        settings.speedIndex = index;
        // Indexes below the still one move the strip to the right, those above it to the left.
        const std::int32_t step = index < kDemoSpeedStill ? 65536 : -65536;
        for (int frame = 0; frame < 2000; ++frame) {
            const std::int32_t a = element->CopyAt(0).position;
            back.Process(ctx);
            const std::int32_t movedA = element->CopyAt(0).position;
            const std::int32_t b = element->CopyAt(1).position;
            // Exact equality is fair because positions are whole 16.16 numbers and gather no
            // rounding error over the frames.
            ASSERT_EQ(std::abs(movedA - b), 640 * 65536) << "index " << index << " frame " << frame;
            ASSERT_TRUE(movedA == a + step || movedA == b + 640 * 65536 || movedA == b - 640 * 65536)
                << "index " << index << " frame " << frame;
        }
    }
    // The copies' x follows their positions.
    CDrawState own;
    // With false the state is the copy's own, still in 16.16; with true, as in the tests below, it
    // is composed with the parents and rounded to pixels.
    element->CopyAt(1).object->GetDrawState(own, false);
    EXPECT_EQ(own.x, element->CopyAt(1).position);

    // Both copies out of range: only copy A jumps.
    element->CopyAt(0).position = -700 * 65536;
    element->CopyAt(1).position = 700 * 65536;
    settings.speedIndex = kDemoSpeedStill;
    back.Process(ctx);
    EXPECT_EQ(element->CopyAt(0).position, 1340 * 65536);
    EXPECT_EQ(element->CopyAt(1).position, 700 * 65536);
}

// A strip's two copies are drawn edge to edge whatever fraction of a pixel the strip has
// scrolled by: a copy at -0.5 and its twin at 639.5 must not leave the column between them
// bare (a dark line through the sky while the scene fades). 0.125 a frame passes every eighth
// of a pixel, halves among them, on both sides of the screen's left edge, both ways.
TEST_F(DemoBackTest, TheTwoCopiesOfAStripAbutAtEveryFractionOfAPixel)
{
    CDemoBack back(&settings);
    ASSERT_TRUE(ParseDemoBackText(back, symbols, File(0, 1, Line("BACK", 0, TwoCopies(), Vel("0.0625"))), nullptr));
    CDemoBackElement* element = back.Element(kDemoBackLayerBack, 0);
    ASSERT_NE(element, nullptr);
    // Pins the step the test depends on: 0.0625 doubles to 0.125 pixel, and 65536 / 8 is 8192.
    // Forty frames then cover five pixels in each direction.
    ASSERT_EQ(element->Velocity(kDemoSpeedStill - 1), 8192);
    for (int index : {kDemoSpeedStill - 1, kDemoSpeedStill + 1}) {
        settings.speedIndex = index;
        for (int frame = 0; frame < 40; ++frame) {
            ctx.isUpdatePass = true;
            back.Process(ctx);
            CDrawState a, b;
            // The composed state is needed here, since rounding happens on that path; the own
            // positions are 640 apart by construction and would prove nothing. Halves must round
            // the same way on both sides of 0: -0.5 gives 0 and 639.5 gives 640, whereas rounding
            // away from 0 would give -1 and 640, a gap of 641.
            element->CopyAt(0).object->GetDrawState(a, true);
            element->CopyAt(1).object->GetDrawState(b, true);
            ASSERT_EQ(std::abs(b.x - a.x), 640)
                << "index " << index << " frame " << frame << ": copies at " << element->CopyAt(0).position << " and "
                << element->CopyAt(1).position << " drawn at " << a.x << " and " << b.x;
        }
    }
}

// Offsets from the symbol file must be scaled to 16.16 when the holders are made, in keyframes and
// tweens alike, or they would shrink to a fraction of a pixel beside the scaled strip positions.
TEST_F(DemoBackTest, GraphicsAndHoldersWorkInFixedPoint)
{
    symbols.LoadFile(symbolFile);
    for (const char* name : {"K", "T"}) {
        std::unique_ptr<CGuiObject> clipObject(symbols.CreateInstanceByName(name));
        auto* clip = dynamic_cast<CMovieClip*>(clipObject.get());
        ASSERT_NE(clip, nullptr) << name;
        // The layer, the keyframe and its child belong to the clip, so these pointers hold only
        // while clipObject lives.
        CDrawHolder* holder = clip->GetLayer(0)->GetKeyframe(0);
        ASSERT_NE(holder, nullptr) << name;
        CDrawState world;
        holder->GetChild()->GetDrawState(world, true);
        EXPECT_EQ(world.x, 3) << name;
        EXPECT_EQ(world.y, 4) << name;
        holder->GetDrawState(world, false);
        EXPECT_EQ(world.x, 3 * 65536) << name;
        EXPECT_EQ(world.y, 4 * 65536) << name;
    }

    // A copy of a strip at y 10 and x 5 is drawn at pixel (5, 10).
    CDemoBack back(&settings);
    ASSERT_TRUE(ParseDemoBackText(back, symbols, File(0, 1, Line("BACK", 0, Copy("G", "5") + Copy("K", "-7"), Vel("1"))),
                                  nullptr));
    CDemoBackElement* element = back.Element(kDemoBackLayerBack, 0);
    CDrawState world;
    element->CopyAt(0).object->GetDrawState(world, true);
    EXPECT_EQ(world.x, 5);
    EXPECT_EQ(world.y, 10);
    auto* clip = dynamic_cast<CMovieClip*>(element->CopyAt(1).object);
    ASSERT_NE(clip, nullptr);
    clip->GetLayer(0)->GetKeyframe(0)->GetChild()->GetDrawState(world, true);
    // The copy's offset and the keyframe's add up through the parents: -7 + 3 = -4 across and 10 +
    // 4 = 14 down.
    EXPECT_EQ(world.x, -4);
    EXPECT_EQ(world.y, 14);
}

// Every graphic of the background's manager is a plain sprite graphic, whatever kind its symbol
// file gives it: a scale or a turn of its draw state stretches and turns nothing, and it is
// drawn whole at its rounded pixel.
TEST_F(DemoBackTest, GraphicsOfEveryKindAreDrawnPlain)
{
    const char* const kinds[] = {"NORMAL", "SIZE", "ROTATE", "ROTATE2", "ROTATE3", "MORPH", "AFFINE"};
    std::string body;
    for (const char* kind : kinds)
        body += std::string("<graphic name=\"") + kind + "\" type=\"" + kind + "\"><sprite name=\"strip\"/></graphic>";
    const std::string sprites = files.Add("<spritedef><sprite name=\"strip\"><plane name=\"p\"/>"
                                          "<rect left=\"0\" top=\"0\" right=\"8\" bottom=\"8\"/></sprite></spritedef>");
    // Replaces the fixture's symbol file, so File() below refers to these graphics, each named
    // after its own kind.
    symbolFile = files.Add("<symbol><spritedef src=\"" + sprites + "\"/>" + body + "</symbol>");
    // Declared outside the loop so that it outlives every background whose sprites point at it.
    test::TypedPlane source(orvascoEngine::ARGB8888);
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        CDemoBackSymbolManager manager;
        CDemoBack back(&settings);
        ASSERT_TRUE(ParseDemoBackText(back, manager,
                                      File(0, 1, Line("BACK", 0, Copy(kind, "5") + Copy(kind, "-7"), Vel("1"))),
                                      nullptr));
        CDemoBackElement* element = back.Element(kDemoBackLayerBack, 0);
        ASSERT_NE(element, nullptr);
        for (int i = 0; i < 2; ++i) {
            auto* graphic = dynamic_cast<CGraphicObject*>(element->CopyAt(i).object);
            ASSERT_NE(graphic, nullptr);
            CSpriteValue sprite;
            sprite.plane = orvascoEngine::CPlane(orvascoEngine::ref_ptr<orvascoEngine::IPlaneSurface>(&source, false));
            sprite.rect = {0, 0, 8, 8};
            graphic->SetSprite(sprite);
            // Twice as wide, half as high, a quarter turn.
            graphic->SetWidth(512);
            graphic->SetHeight(128);
            graphic->SetAngle(128);
        }
        test::TestContext t;
        // Only a draw is run, with no update before it, so the velocity has not moved the copies
        // and they must appear at the x given in the file, 5 and -7.
        element->Process(t.Draw());
        const std::vector<test::BlitCall>& calls = t.destination.calls;
        ASSERT_EQ(calls.size(), 2u);
        const orvascoEngine::Point at[] = {{5, 10}, {-7, 10}};
        for (int i = 0; i < 2; ++i) {
            // No morph and no target size mean a plain copy of the full 8 by 8 source, although
            // the draw state asks for a stretch and a turn.
            EXPECT_FALSE(calls[i].morph) << i;
            EXPECT_FALSE(calls[i].size.has_value()) << i;
            EXPECT_EQ(calls[i].at, at[i]) << i;
            ASSERT_TRUE(calls[i].rect.has_value()) << i;
            EXPECT_EQ(*calls[i].rect, (orvascoEngine::Rect{0, 0, 8, 8})) << i;
        }
    }
}

} // namespace
} // namespace VDR
