// Writes a PNG sheet of the saturating, fade and dual-factor blits over one test scene, for a
// person to look at. Top row, left to right: add, subtract, faded add, faded subtract (level
// 160), dual factor (160, 96). Bottom row: their colour-keyed twins (black is the key), then
// the scene's two pictures on their own.
// Usage: blit_sheet [output.png]   (default: blit_sheet.png in the current folder)
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/draw/blend_tables.h"
#include "engine/draw/surface_info.h"

#include <png.h>

using namespace orvascoEngine;

namespace {

constexpr int kTile = 128;
constexpr int kGap = 8;
constexpr int kColumns = 6;
constexpr int kWidth = kGap + kColumns * (kTile + kGap);
constexpr int kHeight = kGap + 2 * (kTile + kGap);

// An XRGB8888 picture in its own memory.
struct Picture {
    Picture(int w, int h) : memory(static_cast<std::size_t>(w) * h * 4)
    {
        Size size{w, h};
        info.Init(memory.data(), w * 4, &size, XRGB8888);
    }
    std::uint8_t* At(int x, int y) { return memory.data() + (static_cast<std::size_t>(y) * info.width + x) * 4; }
    std::vector<std::uint8_t> memory;
    CSurfaceInfo info;
};

// The destination: a soft diagonal gradient with a mid-grey band.
void PaintBackground(Picture& p)
{
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            std::uint8_t* c = p.At(x, y);
            const bool band = y > 48 && y < 80;
            c[0] = static_cast<std::uint8_t>(band ? 128 : 60 + x);        // blue
            c[1] = static_cast<std::uint8_t>(band ? 128 : 40 + (x + y) / 2);  // green
            c[2] = static_cast<std::uint8_t>(band ? 128 : 190 - y);       // red
            c[3] = 0;
        }
}

// The source: three overlapping coloured discs on black (black is the colour key).
void PaintDiscs(Picture& p)
{
    struct Disc {
        double cx, cy;
        int channel;
    } discs[] = {{48, 48, 2}, {80, 48, 1}, {64, 78, 0}};
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            std::uint8_t* c = p.At(x, y);
            c[0] = c[1] = c[2] = c[3] = 0;
            for (const Disc& d : discs)
                if (std::hypot(x - d.cx, y - d.cy) < 32)
                    c[d.channel] = 220;
        }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string output = argc > 1 ? argv[1] : "blit_sheet.png";
    EnsureBlendTables();
    Picture sheet(kWidth, kHeight);
    for (std::size_t i = 0; i < sheet.memory.size(); ++i)
        sheet.memory[i] = (i % 4 == 3) ? 0 : 0xF0;
    Picture discs(kTile, kTile);
    PaintDiscs(discs);
    discs.info.colorKey = 0;

    const int kinds[2][kColumns] = {
        {BlitAddSat, BlitSubSat, BlitFadeAddSat, BlitFadeSubSat, BlitDualFactor, -1},
        {BlitKeyAddSat, BlitKeySubSat, BlitKeyFadeAddSat, BlitKeyFadeSubSat, BlitKeyDualFactor, -1},
    };
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < kColumns; ++col) {
            Picture tile(kTile, kTile);
            PaintBackground(tile);
            const int kind = kinds[row][col];
            if (kind >= 0) {
                int arg[2] = {160, 96};  // the level, or the two factors
                BlitParams params;
                if (tile.info.GeneralBlitDispatch(kind, discs.info, &params, arg) != 0) {
                    std::fprintf(stderr, "blit_sheet: kind %d was refused\n", kind);
                    return 1;
                }
            } else if (row == 1) {
                tile.memory = discs.memory;
            }
            Point at{kGap + col * (kTile + kGap), kGap + row * (kTile + kGap)};
            BlitParams params;
            params.dstPoint = &at;
            if (sheet.info.GeneralBlitDispatch(BlitCopy, tile.info, &params, nullptr) != 0) {
                std::fprintf(stderr, "blit_sheet: the tile could not be placed\n");
                return 1;
            }
        }

    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        rgb[3 * i + 0] = sheet.memory[4 * i + 2];
        rgb[3 * i + 1] = sheet.memory[4 * i + 1];
        rgb[3 * i + 2] = sheet.memory[4 * i + 0];
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, output.c_str(), 0, rgb.data(), kWidth * 3, nullptr)) {
        std::fprintf(stderr, "blit_sheet: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("blit_sheet: wrote %s\n", output.c_str());
    return 0;
}
