// Writes a PNG sheet of sample text in the four classic faces, one row per face: opaque on a
// box, antialiased 2 x 2, antialiased 4 x 4 (each with its shadow), and written vertically.
// Usage: text_sheet [output.png]   (default: text_sheet.png in the current folder)
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/sjis_text.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/text_label_plane.h"

#include <png.h>

using namespace orvascoEngine;

namespace {

// Four rows of 360 plus 40 make a height of 1480, which leaves a margin of 20 above and below.
constexpr int kWidth = 520;
constexpr int kRowHeight = 360;
constexpr int kHeight = 40 + 4 * kRowHeight;

// Renders a label and draws it at (x, y) on the sheet; alpha labels are blended.
void Place(CFastPlane& sheet, CTextLabelPlane& label, int x, int y)
{
    // The label must be rendered before this call, because its surface is read here. params holds
    // only a pointer to at, so at has to live until Blt returns.
    Point at{x, y};
    BlitParams params;
    params.dstPoint = &at;
    sheet.Blt(label.IsAlpha() ? BlitAlpha : BlitCopy, label.GetSurfaceInfo(), &params, nullptr);
}

// Gives the labels of a face the same settings, and runs before they are rendered. The sample text
// has two lines, about 56 pixels at a pitch of 28, which fits the 80 pixels between labels.
void Configure(CTextRenderer& r, int face, const std::string& text)
{
    r.SetFontFace(face);
    r.SetSize(22);
    r.SetLinePitch(28);
    r.SetText(text);
    r.SetTextColor(0x5A2810);    // 0x00BBGGRR: a dark blue
    r.SetShadowColor(0xB0B0B0);
    r.SetShadowOffset(2, 2);
}

} // namespace

int main(int argc, char** argv)
{
    std::string output = argc > 1 ? argv[1] : "text_sheet.png";
    CFixedPlaneDisplay display(XRGB8888, kWidth, kHeight);
    CFastPlane sheet(&display);
    sheet.SetFillColor(0xF4F0E6);
    if (sheet.CreateSurface(kWidth, kHeight, false) != 0) {
        std::fprintf(stderr, "text_sheet: no memory for the sheet\n");
        return 1;
    }
    const std::string text = SJIS("本当に終了してよろしいですか？\nABCabc 0123 かな・カナ・漢字「」。");
    for (int face = 0; face < 4; ++face) {
        // The rows start at 20, 380, 740 and 1100. The horizontal labels sit 0, 80 and 160 below
        // top, and the vertical one stands beside them at x 420.
        int top = 20 + face * kRowHeight;
        CTextLabelPlane opaque(&display);
        Configure(opaque.GetRenderer(), face, text);
        opaque.GetRenderer().SetBackColor(0xFFFFFF);
        opaque.GetRenderer().SetQuality(4);
        opaque.SetFillColor(0xFFFFFF);
        opaque.RenderOpaque();
        Place(sheet, opaque, 20, top);

        CTextLabelPlane smooth2(&display);
        Configure(smooth2.GetRenderer(), face, text);
        smooth2.RenderAntialias2x();
        Place(sheet, smooth2, 20, top + 80);

        CTextLabelPlane smooth4(&display);
        Configure(smooth4.GetRenderer(), face, text);
        smooth4.RenderAntialias4x();
        Place(sheet, smooth4, 20, top + 160);

        CTextLabelPlane vertical(&display);
        Configure(vertical.GetRenderer(), face, text);
        vertical.SetRotate(true);
        vertical.RenderAntialias4x();
        Place(sheet, vertical, 420, top);
    }
    // A reference to the sheet's own surface, so the sheet must stay alive while the pixels are
    // copied.
    CSurfaceInfo& memory = *sheet.GetSurfaceInfo();
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // An XRGB8888 cell lies in memory as blue, green, red, unused, while the PNG rows want
            // red first: the bytes 5A 28 10 00 become 10 28 5A.
            const std::uint8_t* c = memory.CellAt(x, y);
            unsigned char* d = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
            d[0] = c[2];
            d[1] = c[1];
            d[2] = c[0];
        }
    // Starts zeroed, as libpng expects, with the version set before the write call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    // The rows are packed without padding, so the stride is kWidth * 3. The call returns zero on
    // failure.
    if (!png_image_write_to_file(&image, output.c_str(), 0, rgb.data(), kWidth * 3, nullptr)) {
        std::fprintf(stderr, "text_sheet: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}
