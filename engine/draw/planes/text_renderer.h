// Text and the settings it is drawn with: face, size, weight, styles, colours, shadow, line
// pitch and vertical writing. Text is CP932 with lines separated by "\n"; colours are
// 0x00BBGGRR, and -1 (0xFFFFFFFF) switches the text, the shadow or the background off.
//
// Use: set the fields, then Draw onto a device context (a DIB surface's or a plane's) or
// GetExtent to measure. The cell of the first line's first character has its top-left corner
// at (x, y); each further line starts the line pitch lower.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/font_rasterizer.h"

namespace orvascoEngine {

class CDeviceContext;

inline constexpr std::uint32_t kNoColor = 0xFFFFFFFF;

class CTextRenderer {
public:
    CTextRenderer();
    virtual ~CTextRenderer() = default;
    CTextRenderer(const CTextRenderer&) = default;
    CTextRenderer& operator=(const CTextRenderer&) = default;
    // Every setting and the text alike: the same picture.
    bool operator==(const CTextRenderer&) const = default;

    // Face by number: 0 "ＭＳ ゴシック", 1 "ＭＳ Ｐゴシック", 2 "ＭＳ 明朝", 3 "ＭＳ Ｐ明朝", other: none.
    void SetFontFace(int number);
    // 0 default, 1 draft, 2 proof, 3 antialiased, 4 non-antialiased; other numbers change nothing.
    void SetQuality(int number);
    // Height and line pitch.
    void SetSize(int height);
    void SetShadowOffset(int dx, int dy)
    {
        m_shadowDx = dx;
        m_shadowDy = dy;
    }
    void SetText(const std::string& text) { m_text = text; }
    void SetTextColor(std::uint32_t color) { m_textColor = color; }
    void SetShadowColor(std::uint32_t color) { m_shadowColor = color; }
    void SetBackColor(std::uint32_t color) { m_backColor = color; }
    void SetHeight(int height) { m_height = height; }
    void SetFaceName(const std::string& face) { m_faceName = face; }
    void SetLinePitch(int pitch) { m_linePitch = pitch; }
    void SetWeight(int weight) { m_weight = weight; }
    void SetItalic(bool on) { m_italic = on; }
    void SetUnderline(bool on) { m_underline = on; }
    void SetStrikeOut(bool on) { m_strikeOut = on; }
    void SetVertical(bool on) { m_vertical = on; }
    void SetQualityValue(int quality) { m_quality = quality; }

    const std::string& GetText() const { return m_text; }
    std::uint32_t GetTextColor() const { return m_textColor; }
    std::uint32_t GetShadowColor() const { return m_shadowColor; }
    int GetHeight() const { return m_height; }
    int GetLinePitch() const { return m_linePitch; }
    int GetWeight() const { return m_weight; }
    int GetQuality() const { return m_quality; }
    bool IsVertical() const { return m_vertical; }
    int GetShadowDx() const { return m_shadowDx; }
    int GetShadowDy() const { return m_shadowDy; }
    // The face, with "@" in front when writing vertically.
    std::string GetFaceName() const;

    // Draws the shadow (when on), then the text; nothing for an empty text or without a font.
    void Draw(CDeviceContext* dc, int x, int y);
    // 0 with the size of the drawn text (the shadow offset included); 1 for an empty text or
    // when no font can be made (0 x 0).
    int GetExtent(int* width, int* height);
    // One TextOut per line of text, each line pitch lower; nothing when the renderer's own text
    // is empty. Lines of any length are drawn whole.
    void TextOutLines(CDeviceContext* dc, int x, int y, const std::string& text);
    // The font that Draw and GetExtent use; null when no face can be opened.
    std::unique_ptr<platform::IFont> CreateFont() const;

private:

    std::string m_text;
    int m_quality = platform::kQualityProof;
    std::uint32_t m_textColor = 0xFFFFFF;
    std::uint32_t m_shadowColor = 0x808080;
    std::uint32_t m_backColor = kNoColor;
    int m_height = 16;
    std::string m_faceName;
    int m_linePitch = 20;
    int m_weight = 300;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikeOut = false;
    bool m_vertical = false;
    int m_shadowDx = 2;
    int m_shadowDy = 2;
};

} // namespace orvascoEngine
