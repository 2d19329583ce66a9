#include "game/map/events/map_message_text_ahead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/sjis_text.h"
#include "engine/draw/planes/text_label_plane.h"
#include "engine/draw/planes/text_picture_cache.h"
#include "engine/runtime/frame_work_queue.h"
#include "game/adventure/message_window.h"
#include "game/gui/gui_def.h"
#include "game/gui/text_object.h"
#include "game/map/events/map_event_commands.h"
#include "game/map/events/map_screen.h"
#include "game/map/script/script_parser.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/view/effect_layer.h"
#include "game/map/world/world.h"
#include "platform/font_rasterizer.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

using orvascoEngine::CTextLabelPlane;

// Whether two planes hold the same picture: the same size and type, and every row's bytes.
bool SamePicture(CTextLabelPlane& a, CTextLabelPlane& b)
{
    int aw = 0, ah = 0, bw = 0, bh = 0;
    if (a.GetSize(&aw, &ah) != 0 || b.GetSize(&bw, &bh) != 0 || aw != bw || ah != bh || aw <= 0 ||
        a.GetSurfaceType() != b.GetSurfaceType())
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(aw) * a.GetSurfaceInfo()->GetBytesPerPixel();
    for (int y = 0; y < ah; ++y)
        if (std::memcmp(a.GetSurfaceInfo()->CellAt(0, y), b.GetSurfaceInfo()->CellAt(0, y), rowBytes) != 0)
            return false;
    return true;
}

// A map's message windows (the left and right texts of different sizes and colours), its
// compiled script and the scene's frame work, with fonts of the test's own: no glyph of the
// texts is made before.
class MapMessageTextAheadTest : public ::testing::Test {
protected:
    MapMessageTextAheadTest()
    {
        platform::SetFontRasterizer(platform::CreateFreeTypeRasterizer());
        orvascoEngine::CTextPictureCache::Instance().Clear();
        EXPECT_TRUE(def.Parse("<interface>"
                              "<panel name=\"MSG_LEFT\"><widget name=\"MSG_TEXT\"><text size=\"16\" color=\"#FFFFFF\"/></widget></panel>"
                              "<panel name=\"MSG_RIGHT\"><widget name=\"MSG_TEXT\"><text size=\"20\"/></widget></panel>"
                              "</interface>"));
        world.effectLayer = &layer;
        world.frameWork = &work;
        SetUpMapScreen(layer, world.ctx, &def, MapScreenParts{});
        auto owned = std::make_unique<CSlgBattleData>();
        data = owned.get();
        data->eventCommands = &events;
        world.SetBattleData(std::move(owned));
    }
    ~MapMessageTextAheadTest() override
    {
        world.effectLayer = nullptr;
        world.frameWork = nullptr;
        orvascoEngine::CTextPictureCache::Instance().Clear();
        platform::SetFontRasterizer(nullptr);
    }

    CMessageWindow* Window(int side) { return dynamic_cast<CMessageWindow*>(layer.MessageSwitch().GetChild(side)); }

    // The frames between two script steps: the frame work a run a frame, until it is done.
    // Returns the frames it took; each made a few glyphs or one picture, no more.
    int RunFrames(int frames)
    {
        int ran = 0;
        for (; ran < frames && !work.Empty(); ++ran) {
            const int glyphs = platform::GlyphsRasterizedOnThisThread();
            const int pictures = CTextLabelPlane::PicturesDrawnOnThisThread();
            work.Run(1);
            const int madeGlyphs = platform::GlyphsRasterizedOnThisThread() - glyphs;
            const int madePictures = CTextLabelPlane::PicturesDrawnOnThisThread() - pictures;
            EXPECT_LE(madeGlyphs, CMapMessageTextAhead::kGlyphsPerRun + 1) << "frame " << ran;
            EXPECT_LE(madePictures, 1) << "frame " << ran;
            EXPECT_TRUE(madeGlyphs == 0 || madePictures == 0) << "frame " << ran << " made glyphs and a picture";
        }
        return ran;
    }

    CGuiDef def;
    CEffectLayer layer;
    test::CSceneWorld world;
    orvascoEngine::CFrameWorkQueue work;
    CMapEventCommands events;
    CSlgBattleData* data = nullptr;
    testfixture::ScopedDisplay screen{orvascoEngine::XRGB8888};
};

// The map's first messages are asked for as it is set up and each message shown asks for the
// next ones, in the window of its side: the frames before make their glyphs and then their
// pictures, and the frame that shows a message draws no picture and makes no glyph. The window
// shows the same picture as a render of its own.
TEST_F(MapMessageTextAheadTest, TheNextMessagesArePicturedAheadAndTheirFramesOnlyCopyThem)
{
    const std::string texts[] = {SJIS("土手の向こうに灯りが見える。\\n渡れるか。"), SJIS("浅瀬なら膝までだ。"),
                                 SJIS("水車が止まっている……妙だな。"), SJIS("粉挽き場の裏手へ回ろう。")};
    const int sides[] = {0, 1, 1, 0};
    std::string script;
    for (int i = 0; i < 4; ++i)
        script += std::string("<msg side=\"") + (sides[i] ? "RIGHT" : "LEFT") + "\" no=\"-1\" face=\"\">" + texts[i] +
                  "</msg>";
    orvascoEngine::ref_ptr<CCommandList> list = ScriptParse(world, *data, script);
    ASSERT_NE(list.get(), nullptr);
    ASSERT_EQ(world.texts.size(), 4u);

    events.textAhead.AskFirst(world);
    EXPECT_TRUE(work.Holds(CMapMessageTextAhead::kTextStep));
    // Two texts of two glyphs a character (the text's size and the samples'), a few a frame,
    // then a frame for each picture.
    EXPECT_GE(RunFrames(200), 4);
    EXPECT_TRUE(work.Empty());
    EXPECT_TRUE(events.textAhead.Idle());

    int shown = 0;
    for (int i = 0; i < list->Size(); ++i) {
        CScriptCommand* command = list->At(i);
        const bool message = dynamic_cast<CMapMessageCommand*>(command) != nullptr;
        const int glyphs = platform::GlyphsRasterizedOnThisThread();
        const int pictures = CTextLabelPlane::PicturesDrawnOnThisThread();
        command->Execute(world);
        if (!message)
            continue;
        SCOPED_TRACE(testing::Message() << "message " << shown);
        EXPECT_EQ(layer.MessageSwitch().GetState(), sides[shown]);
        EXPECT_EQ(CTextLabelPlane::PicturesDrawnOnThisThread(), pictures) << "the message's frame drew its picture";
        EXPECT_EQ(platform::GlyphsRasterizedOnThisThread(), glyphs) << "the message's frame made glyphs";
        ++shown;
        RunFrames(200);
        EXPECT_TRUE(work.Empty());
    }
    EXPECT_EQ(shown, 4);

    // The last picture shown is the one a render of the window's own draws.
    CTextObject* text = Window(0)->Text();
    ASSERT_NE(text, nullptr);
    orvascoEngine::CTextPictureCache::Instance().Clear();
    CTextLabelPlane drawn;
    drawn.GetRenderer() = text->Renderer();
    ASSERT_EQ(drawn.RenderAntialias4x(), 0);
    EXPECT_TRUE(SamePicture(drawn, text->Plane()));
}

// Only texts the map's scripts show are asked for: an index past the last message, a message
// asked twice or one whose picture is kept already make no work; a new map lets what waits for
// the old one go.
TEST_F(MapMessageTextAheadTest, WhatIsKeptOrAskedAlreadyOrMissingMakesNoWork)
{
    orvascoEngine::ref_ptr<CCommandList> list =
        ScriptParse(world, *data, "<msg side=\"LEFT\" no=\"-1\" face=\"\">abc</msg>");
    ASSERT_NE(list.get(), nullptr);
    events.textAhead.AskAfter(world, 0);
    EXPECT_TRUE(work.Empty()) << "no message after the last";

    events.textAhead.AskAfter(world, -1);
    events.textAhead.AskAfter(world, -1);
    EXPECT_EQ(work.Waiting(), 1);
    RunFrames(100);
    EXPECT_TRUE(events.textAhead.Idle());
    events.textAhead.AskAfter(world, -1);
    EXPECT_TRUE(work.Empty()) << "its picture is kept";

    orvascoEngine::CTextPictureCache::Instance().Clear();
    events.textAhead.AskAfter(world, -1);
    EXPECT_FALSE(events.textAhead.Idle());
    events.textAhead.Clear();
    EXPECT_TRUE(events.textAhead.Idle());
    const int pictures = CTextLabelPlane::PicturesDrawnOnThisThread();
    RunFrames(100);
    EXPECT_EQ(CTextLabelPlane::PicturesDrawnOnThisThread(), pictures);

    // A message without a text shows nothing: there is nothing to draw ahead.
    ScriptParse(world, *data, "<msg side=\"RIGHT\" no=\"-1\" face=\"\"></msg>");
    ASSERT_EQ(world.texts.size(), 2u);
    ASSERT_TRUE(world.texts.at(1).empty());
    events.textAhead.AskAfter(world, 0);
    EXPECT_TRUE(work.Empty()) << "an empty text";
    EXPECT_TRUE(events.textAhead.Idle());
}

} // namespace
} // namespace VDR
