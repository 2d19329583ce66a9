#include "platform/font_rasterizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/text_encoding.h"
#include "platform/thread.h"

namespace platform {
namespace {

thread_local int t_glyphsRasterized = 0;

bool IsCp932Lead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// One character of a CP932 text: its code point and whether it was double-byte (full width).
struct TextChar {
    char32_t code;
    bool wide;
};

// Decodes one UTF-8 sequence; bad input gives U+FFFD and advances one byte.
char32_t NextCodePoint(std::string_view s, size_t* i)
{
    unsigned char c = static_cast<unsigned char>(s[*i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || *i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++*i;
        return 0xFFFD;
    }
    char32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
        code = (code << 6) | (static_cast<unsigned char>(s[*i + k]) & 0x3F);
    *i += extra + 1;
    return code;
}

std::vector<TextChar> SplitText(std::string_view cp932)
{
    std::vector<TextChar> chars;
    for (size_t i = 0; i < cp932.size();) {
        size_t n = (IsCp932Lead(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) ? 2 : 1;
        std::string utf8 = Cp932ToUtf8(cp932.substr(i, n));
        size_t k = 0;
        char32_t code = utf8.empty() ? 0xFFFD : NextCodePoint(utf8, &k);
        chars.push_back({code, n == 2});
        i += n;
    }
    return chars;
}

// fontconfig's configuration, loaded once for the process and released at exit. Loading it
// reads the system's font configuration and its font cache (several milliseconds): LoadAhead
// starts that on a thread of its own, and the first lookup waits for that thread to end.
class FontConfig {
public:
    static FcConfig* Get() { return Instance().Wait(); }
    static void LoadAhead() { Instance().Start(); }

private:
    static FontConfig& Instance()
    {
        static FontConfig instance;
        return instance;
    }
    FontConfig() = default;
    ~FontConfig()
    {
        m_loader.Join();
        if (m_config)
            FcConfigDestroy(m_config);
        FcFini();
    }
    void Start()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_started)
            return;
        m_started = true;
        if (m_loader.Start([this] { m_config = FcInitLoadConfigAndFonts(); }) != 0)
            m_config = FcInitLoadConfigAndFonts();  // no thread: loaded here instead
    }
    FcConfig* Wait()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) {
            m_started = true;
            m_config = FcInitLoadConfigAndFonts();
        }
        // The configuration the thread wrote is read only after the thread has ended.
        m_loader.Join();
        return m_config;
    }

    std::mutex m_mutex;
    bool m_started = false;
    Thread m_loader;
    FcConfig* m_config = nullptr;
};

// A glyph as one face rendered it at one size and style, before a vertical font turns it.
struct CachedGlyph {
    int advance = 0;         // the pen's step (0 when the glyph did not load)
    int uprightAdvance = 0;  // the unemboldened advance, the square a turned glyph is centred in
    bool drawn = false;      // false: nothing to draw
    int left = 0;            // bitmap left and top, as FreeType places them
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
};

// Which rendering a cached glyph is: the face, the font's em size, its style bits and the glyph.
struct GlyphKey {
    FT_Face face;
    double em;
    int style;
    FT_UInt index;
    friend bool operator<(const GlyphKey& a, const GlyphKey& b)
    {
        return std::tie(a.face, a.em, a.style, a.index) < std::tie(b.face, b.em, b.style, b.index);
    }
};

// The faces that fontconfig found, each opened once and kept for the rasterizer's life.
class FaceCache {
public:
    FaceCache()
    {
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
    }
    ~FaceCache()
    {
        for (auto& [key, face] : m_faces)
            if (face)
                FT_Done_Face(face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    FaceCache(const FaceCache&) = delete;
    FaceCache& operator=(const FaceCache&) = delete;

    FT_Face FaceForFamily(const std::string& family)
    {
        auto found = m_byFamily.find(family);
        if (found != m_byFamily.end())
            return found->second;
        FT_Face face = nullptr;
        std::string path;
        int index = 0;
        if (m_library && Match(family, &path, &index)) {
            auto key = std::make_pair(path, index);
            auto open = m_faces.find(key);
            if (open == m_faces.end()) {
                FT_Face opened = nullptr;
                if (FT_New_Face(m_library, path.c_str(), index, &opened) != 0)
                    opened = nullptr;
                open = m_faces.emplace(key, opened).first;
            }
            face = open->second;
        }
        m_byFamily[family] = face;
        return face;
    }

    std::mutex& Lock() { return m_mutex; }

    // The character size last set on a face (under the lock), 0 before the first. Fonts of
    // several sizes share a face; setting a size makes a hinted face run its set-up program
    // again, so a font sets it only when another size was set since.
    FT_F26Dot6 AppliedSize(FT_Face face) const
    {
        auto found = m_appliedSizes.find(face);
        return found == m_appliedSizes.end() ? 0 : found->second;
    }
    void SetAppliedSize(FT_Face face, FT_F26Dot6 size) { m_appliedSizes[face] = size; }

    // Rendered glyphs (under the lock): texts repeat their characters, and screens build the
    // same labels again and again, so a glyph is loaded, hinted and rasterised once. The store
    // starts afresh past a bound; a found glyph stays valid until the next store.
    const CachedGlyph* FindGlyph(const GlyphKey& key) const
    {
        auto found = m_glyphs.find(key);
        return found == m_glyphs.end() ? nullptr : &found->second;
    }
    const CachedGlyph& StoreGlyph(const GlyphKey& key, CachedGlyph glyph)
    {
        if (m_glyphs.size() >= kMaxCachedGlyphs || m_glyphBytes >= kMaxCachedGlyphBytes) {
            m_glyphs.clear();
            m_glyphBytes = 0;
        }
        m_glyphBytes += glyph.coverage.size();
        return m_glyphs.insert_or_assign(key, std::move(glyph)).first->second;
    }

private:
    // A page of text at the largest sizes stays within these.
    static constexpr std::size_t kMaxCachedGlyphs = 4096;
    static constexpr std::size_t kMaxCachedGlyphBytes = 8u << 20;

    static bool Match(const std::string& family, std::string* path, int* index)
    {
        FcConfig* config = FontConfig::Get();
        FcPattern* pattern = config ? FcPatternCreate() : nullptr;
        if (!pattern)
            return false;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        bool ok = false;
        if (match) {
            FcChar8* file = nullptr;
            int faceIndex = 0;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                *path = reinterpret_cast<const char*>(file);
                if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch)
                    faceIndex = 0;
                *index = faceIndex;
                ok = true;
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return ok;
    }

    FT_Library m_library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> m_faces;
    std::map<std::string, FT_Face> m_byFamily;
    std::map<FT_Face, FT_F26Dot6> m_appliedSizes;
    std::map<GlyphKey, CachedGlyph> m_glyphs;
    std::size_t m_glyphBytes = 0;
    std::mutex m_mutex;
};

// A glyph's coverage placed relative to the text's first cell.
struct PlacedGlyph {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
};

class FreeTypeFont final : public IFont {
public:
    FreeTypeFont(std::shared_ptr<FaceCache> cache, FT_Face face, const FontDesc& desc, bool vertical)
        : m_cache(std::move(cache)), m_face(face), m_desc(desc), m_vertical(vertical)
    {
        int upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
        int ascent = face->ascender;
        int descent = -face->descender;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                ascent = os2->usWinAscent;
                descent = os2->usWinDescent;
            }
            m_strikeUnits = os2->yStrikeoutPosition;
            m_strikeSizeUnits = os2->yStrikeoutSize;
        }
        if (ascent + descent <= 0) {
            ascent = upem * 4 / 5;
            descent = upem - ascent;
        }
        int height = desc.height == 0 ? 16 : desc.height;
        if (height > 0) {
            m_cell = height;
            m_em = static_cast<double>(height) * upem / (ascent + descent);
        } else {
            m_em = -static_cast<double>(height);
            m_cell = static_cast<int>(std::lround(m_em * (ascent + descent) / upem));
        }
        m_scale = m_em / upem;
        m_ascent = static_cast<int>(std::lround(ascent * m_scale));
        m_mono = desc.quality == kQualityNonAntialiased;
        m_bold = desc.weight >= 600;
    }

    void MeasureText(std::string_view cp932, int* width, int* height) override
    {
        std::lock_guard<std::mutex> guard(m_cache->Lock());
        Apply();
        int total = 0;
        for (const TextChar& c : SplitText(cp932))
            total += Advance(c);
        *width = total;
        *height = m_cell;
    }

    void RenderText(std::string_view cp932, TextMask* out) override
    {
        std::lock_guard<std::mutex> guard(m_cache->Lock());
        Apply();
        std::vector<PlacedGlyph> glyphs;
        int pen = 0;
        for (const TextChar& c : SplitText(cp932)) {
            PlacedGlyph g;
            int advance = 0;
            if (RenderChar(c, pen, &g, &advance))
                glyphs.push_back(std::move(g));
            pen += advance;
        }
        // The mask spans the cell box and whatever the glyphs draw outside it (italic, bold).
        int left = 0, top = 0, right = pen, bottom = m_cell;
        for (const PlacedGlyph& g : glyphs) {
            left = std::min(left, g.x);
            top = std::min(top, g.y);
            right = std::max(right, g.x + g.width);
            bottom = std::max(bottom, g.y + g.height);
        }
        out->left = left;
        out->top = top;
        out->width = right - left;
        out->height = bottom - top;
        out->coverage.assign(static_cast<size_t>(out->width) * out->height, 0);
        for (const PlacedGlyph& g : glyphs)
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    std::uint8_t v = g.coverage[static_cast<size_t>(y) * g.width + x];
                    std::uint8_t& d = out->coverage[static_cast<size_t>(g.y + y - top) * out->width + (g.x + x - left)];
                    d = std::max(d, v);
                }
        if (m_desc.underline)
            FillLine(out, 0, pen, m_ascent + std::max(1, Px(-m_face->underline_position)),
                     std::max(1, Px(m_face->underline_thickness)));
        if (m_desc.strikeOut) {
            int strike = m_strikeUnits > 0 ? Px(m_strikeUnits) : m_ascent / 3;
            FillLine(out, 0, pen, m_ascent - strike, std::max(1, Px(m_strikeSizeUnits)));
        }
    }

private:
    int Px(int units) const { return static_cast<int>(std::lround(units * m_scale)); }

    void Apply()
    {
        const auto size = static_cast<FT_F26Dot6>(std::lround(m_em * 64));
        if (m_cache->AppliedSize(m_face) == size)
            return;
        if (FT_Set_Char_Size(m_face, 0, size, 72, 72) == 0)
            m_cache->SetAppliedSize(m_face, size);
    }

    // Wide characters of a vertical face are turned; they keep their advance.
    bool Upright(const TextChar& c) const { return m_vertical && c.wide; }

    int LoadFlags() const
    {
        return FT_LOAD_NO_BITMAP | (m_mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    }

    // The advance of the glyph just loaded (a vertical face's characters keep theirs).
    int LoadedAdvance() const
    {
        int advance = static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
        if (m_bold)
            advance += BoldStrength() >> 6;
        return advance;
    }

    int Advance(const TextChar& c) { return Glyph(c).advance; }

    FT_Pos BoldStrength() const { return std::max<FT_Pos>(64, static_cast<FT_Pos>(m_em * 64 / 24)); }

    // The glyph of c rendered at this font's size and style, from the face's store or made now.
    const CachedGlyph& Glyph(const TextChar& c)
    {
        const FT_UInt index = FT_Get_Char_Index(m_face, c.code);
        const GlyphKey key{m_face, m_em, (m_mono ? 1 : 0) | (m_bold ? 2 : 0) | (m_desc.italic ? 4 : 0), index};
        if (const CachedGlyph* found = m_cache->FindGlyph(key))
            return *found;
        CachedGlyph glyph;
        Apply();
        ++t_glyphsRasterized;
        if (FT_Load_Glyph(m_face, index, LoadFlags()) != 0)
            return m_cache->StoreGlyph(key, std::move(glyph));
        glyph.advance = LoadedAdvance();
        FT_GlyphSlot slot = m_face->glyph;
        glyph.uprightAdvance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (m_bold)
                FT_Outline_EmboldenXY(&slot->outline, BoldStrength(), 0);
            if (m_desc.italic) {
                FT_Matrix shear{0x10000, 0x4000, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
        }
        if (FT_Render_Glyph(slot, m_mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return m_cache->StoreGlyph(key, std::move(glyph));
        const FT_Bitmap& bm = slot->bitmap;
        const int w = static_cast<int>(bm.width);
        const int h = static_cast<int>(bm.rows);
        if (w <= 0 || h <= 0)
            return m_cache->StoreGlyph(key, std::move(glyph));
        glyph.coverage.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < w; ++x) {
                std::uint8_t v;
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                else
                    v = row[x];
                glyph.coverage[static_cast<size_t>(y) * w + x] = v;
            }
        }
        glyph.drawn = true;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = w;
        glyph.height = h;
        return m_cache->StoreGlyph(key, std::move(glyph));
    }

    // Renders one character at the pen position; false when it draws nothing. *advance: the
    // pen's step after it (0 when the glyph does not load).
    bool RenderChar(const TextChar& c, int pen, PlacedGlyph* out, int* advance)
    {
        const CachedGlyph& glyph = Glyph(c);
        *advance = glyph.advance;
        if (!glyph.drawn)
            return false;
        const int w = glyph.width;
        const int h = glyph.height;
        const std::vector<std::uint8_t>& cov = glyph.coverage;
        const int uprightAdvance = glyph.uprightAdvance;
        int gx = glyph.left;
        int gy = m_ascent - glyph.top;
        if (!Upright(c)) {
            out->x = pen + gx;
            out->y = gy;
            out->width = w;
            out->height = h;
            out->coverage = cov;
            return true;
        }
        // Turn the glyph a quarter counter-clockwise about the square of its advance, centred
        // in the cell: once the finished line is turned clockwise the character stands upright.
        // Square pixel (bx, by) goes to (by, side - 1 - bx).
        int side = std::max(uprightAdvance, 1);
        int squareTop = (m_cell - side) / 2;
        out->width = h;
        out->height = w;
        out->coverage.assign(static_cast<size_t>(w) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out->coverage[static_cast<size_t>(w - 1 - x) * h + y] = cov[static_cast<size_t>(y) * w + x];
        out->x = pen + gy - squareTop;
        out->y = squareTop + side - gx - w;
        return true;
    }

    static void FillLine(TextMask* out, int x0, int x1, int y, int thickness)
    {
        for (int yy = y; yy < y + thickness; ++yy) {
            int my = yy - out->top;
            if (my < 0 || my >= out->height)
                continue;
            for (int x = x0; x < x1; ++x) {
                int mx = x - out->left;
                if (mx >= 0 && mx < out->width)
                    out->coverage[static_cast<size_t>(my) * out->width + mx] = 255;
            }
        }
    }

    std::shared_ptr<FaceCache> m_cache;
    FT_Face m_face;
    FontDesc m_desc;
    bool m_vertical;
    bool m_mono = false;
    bool m_bold = false;
    int m_cell = 16;
    int m_ascent = 0;
    double m_em = 16;
    double m_scale = 1;
    int m_strikeUnits = 0;
    int m_strikeSizeUnits = 0;
};

class FreeTypeRasterizer final : public IFontRasterizer {
public:
    std::unique_ptr<IFont> CreateFont(const FontDesc& desc) override
    {
        std::string face = Cp932ToUtf8(desc.faceName);
        bool vertical = !face.empty() && face[0] == '@';
        if (vertical)
            face.erase(0, 1);
        std::string family = MapFaceFamily(face);
        FT_Face ftFace;
        {
            std::lock_guard<std::mutex> guard(m_cache->Lock());
            ftFace = m_cache->FaceForFamily(family);
        }
        if (!ftFace)
            return nullptr;
        return std::make_unique<FreeTypeFont>(m_cache, ftFace, desc, vertical);
    }

private:
    std::shared_ptr<FaceCache> m_cache = std::make_shared<FaceCache>();
};

std::mutex g_installedLock;
std::atomic<unsigned> g_generation{0};
std::shared_ptr<IFontRasterizer> g_installed;

} // namespace

int GlyphsRasterizedOnThisThread() { return t_glyphsRasterized; }

std::string MapFaceFamily(std::string_view utf8Face)
{
    static const std::pair<std::string_view, std::string_view> kFaces[] = {
        {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"ＭＳ 明朝", "IPAMincho"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},
    };
    for (const auto& [face, family] : kFaces)
        if (face == utf8Face)
            return std::string(family);
    if (utf8Face.empty())
        return "IPAGothic";
    return std::string(utf8Face);
}

void LoadFontConfigAhead() { FontConfig::LoadAhead(); }

std::shared_ptr<IFontRasterizer> CreateFreeTypeRasterizer()
{
    return std::make_shared<FreeTypeRasterizer>();
}

IFontRasterizer& GetFontRasterizer()
{
    std::lock_guard<std::mutex> guard(g_installedLock);
    if (!g_installed)
        g_installed = CreateFreeTypeRasterizer();
    return *g_installed;
}

void SetFontRasterizer(std::shared_ptr<IFontRasterizer> rasterizer)
{
    std::lock_guard<std::mutex> guard(g_installedLock);
    g_installed = std::move(rasterizer);
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}

unsigned FontRasterizerGeneration()
{
    return g_generation.load(std::memory_order_acquire);
}

} // namespace platform
