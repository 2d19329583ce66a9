#include "game/adventure/message_text_ahead.h"

#include <gtest/gtest.h>

#include "engine/draw/planes/text_renderer.h"
#include "game/adventure/adv_context.h"
#include "platform/font_rasterizer.h"

namespace VDR {
namespace {

orvascoEngine::CTextRenderer Row(const std::string& text)
{
    orvascoEngine::CTextRenderer row;
    row.SetSize(16);
    row.SetText(text);
    return row;
}

// The texts an item panel asks for are made as the scene's frame work: one step in line however
// many texts wait, a few glyphs each frame, and gone once every text is ready.
TEST(MessageTextAhead, TheAskedTextsAreMadeAFewGlyphsAFrameAsTheScenesFrameWork)
{
    // Fresh fonts: no glyph of these texts is made yet.
    platform::SetFontRasterizer(platform::CreateFreeTypeRasterizer());
    CAdvContext ctx;
    EXPECT_TRUE(ctx.frameWork.Empty());
    ctx.textAhead.NoteItemPanel(ctx, {Row("abcdefgh")});
    ctx.textAhead.NoteItemPanel(ctx, {Row("ijklmnop")});
    EXPECT_EQ(ctx.frameWork.Waiting(), 1);
    EXPECT_TRUE(ctx.frameWork.Holds(CMessageTextAhead::kGlyphStep));

    // Sixteen characters of two glyphs each (the text's size and the samples'): at most
    // kGlyphsPerFrame a frame, so four frames at least.
    int frames = 0;
    int glyphs = 0;
    while (!ctx.frameWork.Empty() && frames < 100) {
        const int before = platform::GlyphsRasterizedOnThisThread();
        ctx.frameWork.Run(CAdvContext::kFrameWorkPerFrame);
        const int made = platform::GlyphsRasterizedOnThisThread() - before;
        EXPECT_LE(made, CMessageTextAhead::kGlyphsPerFrame + 1) << "frame " << frames;
        glyphs += made;
        ++frames;
    }
    EXPECT_TRUE(ctx.textAhead.Idle());
    EXPECT_GE(glyphs, 32);
    EXPECT_GE(frames, 4);
    platform::SetFontRasterizer(nullptr);
}

} // namespace
} // namespace VDR
