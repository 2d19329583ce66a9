// Fonts: the stand-in for the system's text output. The engine keeps the classic conventions:
// a positive height is the cell height, text is placed by its cell's top-left corner, a face
// name starting with '@' writes vertically, and the non-antialiased quality is monochrome.
// Text and face names arrive as CP932 and are converted here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Quality values as the engine passes them (the classic numbering).
enum FontQuality : int {
    kQualityDefault = 0,
    kQualityDraft = 1,
    kQualityProof = 2,
    kQualityNonAntialiased = 3,
    kQualityAntialiased = 4,
};

struct FontDesc {
    std::string faceName; // CP932; a leading '@' asks for vertical writing; empty = default face
    int height = 16;      // > 0 cell height, < 0 character height, 0 the default size
    int weight = 400;     // 600 and above draw bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int quality = kQualityProof;
};

// The coverage of a drawn text, one byte per pixel (0 untouched, 255 fully covered). The mask's
// top-left pixel lies at (left, top) relative to the first cell's top-left corner.
struct TextMask {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;

    std::uint8_t At(int x, int y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

class IFont {
public:
    virtual ~IFont() = default;
    // The text's cell box: the sum of the advances by the cell height. The FreeType fonts make
    // (and keep) each character's glyph to measure it, so measuring a text ahead of its render
    // leaves the render only the drawing.
    virtual void MeasureText(std::string_view cp932, int* width, int* height) = 0;
    // The text drawn with its first cell's top-left corner at (0, 0).
    virtual void RenderText(std::string_view cp932, TextMask* out) = 0;
};

class IFontRasterizer {
public:
    virtual ~IFontRasterizer() = default;
    // Null when no face can be opened for the desc.
    virtual std::unique_ptr<IFont> CreateFont(const FontDesc& desc) = 0;
};

// The FreeType and fontconfig rasterizer. Each face file is opened once and kept.
std::shared_ptr<IFontRasterizer> CreateFreeTypeRasterizer();
// Starts reading fontconfig's configuration and font cache on a thread of its own, once, so
// that the first font made later does not read them in its frame; the first font lookup waits
// for that thread to end. Called again, or after a lookup, it does nothing.
void LoadFontConfigAhead();

// How many glyphs the FreeType fonts loaded and rasterised on the calling thread (each glyph
// once per face, size and style; the fonts keep them).
int GlyphsRasterizedOnThisThread();

// The process's rasterizer: the one installed, else the FreeType one made on first use.
IFontRasterizer& GetFontRasterizer();
// Installs a rasterizer (tests install a fake); null goes back to the FreeType one.
void SetFontRasterizer(std::shared_ptr<IFontRasterizer> rasterizer);
// Counts the installs: pictures kept from an earlier rasterizer's glyphs are stale once it moves.
unsigned FontRasterizerGeneration();

// The fontconfig family for a face name (UTF-8, without '@'): the four classic Japanese faces
// map to the IPA fonts; an empty name gives the default Japanese gothic; others pass unchanged.
std::string MapFaceFamily(std::string_view utf8Face);

} // namespace platform
