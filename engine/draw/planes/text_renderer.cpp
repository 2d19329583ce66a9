/*
 * A text and its drawing settings form one comparable value, and a font is made from them afresh
 * for each Draw or GetExtent. Both walk the text with the same line splitter and line pitch, so
 * the measured size follows the drawn layout. Draw puts the shadow down first and the text over
 * it.
 */
#include "engine/draw/planes/text_renderer.h"

#include <algorithm>

#include "engine/core/sjis_text.h"
#include "engine/draw/planes/device_context.h"

namespace orvascoEngine {
namespace {

const std::string& FaceByNumber(int number)
{
    static const std::string kNone;
    switch (number) {
    case 0: return SJIS("ＭＳ ゴシック");
    case 1: return SJIS("ＭＳ Ｐゴシック");
    case 2: return SJIS("ＭＳ 明朝");
    case 3: return SJIS("ＭＳ Ｐ明朝");
    default: return kNone;
    }
}

// Calls visit(line, endsWithNewline) for every line; the last line may be empty.
template <class Visit>
void ForEachLine(const std::string& text, Visit visit)
{
    // "a\nb" visits "a" with true and "b" with false; "a\n" visits "a" with true, then an empty
    // line with false. An empty text still gives one visit.
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            visit(std::string_view(text).substr(start), false);
            return;
        }
        visit(std::string_view(text).substr(start, end - start), true);
        start = end + 1;
    }
}

} // namespace

CTextRenderer::CTextRenderer() : m_faceName(FaceByNumber(0)) {}

void CTextRenderer::SetFontFace(int number)
{
    // A number outside 0 to 3 clears the face name.
    const std::string& face = FaceByNumber(number);
    if (face != m_faceName)
        m_faceName = face;
}

void CTextRenderer::SetQuality(int number)
{
    static const int kQualities[] = {platform::kQualityDefault, platform::kQualityDraft, platform::kQualityProof,
                                     platform::kQualityAntialiased, platform::kQualityNonAntialiased};
    if (number >= 0 && number < 5)
        m_quality = kQualities[number];
}

void CTextRenderer::SetSize(int height)
{
    m_height = height;
    // The pitch follows the height here, so a different pitch must be set after this call;
    // SetHeight leaves the pitch alone.
    m_linePitch = height;
}

std::string CTextRenderer::GetFaceName() const
{
    // The mark is added on reading and not stored, so switching vertical writing off gives the
    // plain face back. A name that already starts with "@" is not marked twice.
    if (m_vertical && (m_faceName.empty() || m_faceName[0] != '@'))
        return "@" + m_faceName;
    return m_faceName;
}

std::unique_ptr<platform::IFont> CTextRenderer::CreateFont() const
{
    platform::FontDesc desc;
    desc.faceName = GetFaceName();
    desc.height = m_height;
    desc.weight = m_weight;
    desc.italic = m_italic;
    desc.underline = m_underline;
    desc.strikeOut = m_strikeOut;
    desc.quality = m_quality;
    return platform::GetFontRasterizer().CreateFont(desc);
}

void CTextRenderer::Draw(CDeviceContext* dc, int x, int y)
{
    if (m_text.empty() || !dc)
        return;
    std::unique_ptr<platform::IFont> font = CreateFont();
    if (!font)
        return;
    // The font belongs to this call, so the previous one must be selected again before the font is
    // destroyed on return.
    platform::IFont* previous = dc->SelectFont(font.get());
    auto setBackground = [&] {
        if (m_backColor == kNoColor) {
            dc->SetBkMode(BkTransparent);
        } else {
            dc->SetBkMode(BkOpaque);
            dc->SetBkColor(m_backColor);
        }
    };
    bool shadowDrawn = false;
    if (m_shadowColor != kNoColor) {
        dc->SetTextColor(m_shadowColor);
        setBackground();
        TextOutLines(dc, x + m_shadowDx, y + m_shadowDy, m_text);
        shadowDrawn = true;
    }
    // A second opaque box, painted with the text, would cover the shadow wherever the two overlap.
    if (m_textColor != kNoColor) {
        // With a shadow the background box has been painted once already, under the shadow.
        if (!shadowDrawn)
            setBackground();
        else if (m_backColor != kNoColor)
            dc->SetBkMode(BkTransparent);
        dc->SetTextColor(m_textColor);
        TextOutLines(dc, x, y, m_text);
    }
    dc->SelectFont(previous);
}

void CTextRenderer::TextOutLines(CDeviceContext* dc, int x, int y, const std::string& text)
{
    if (m_text.empty())
        return;
    // The lambda advances this function's own copy of y: from y 10 with pitch 20, lines start at
    // 10, 30 and 50. Empty lines advance it too.
    ForEachLine(text, [&](std::string_view line, bool) {
        dc->TextOut(x, y, line);
        y += m_linePitch;
    });
}

int CTextRenderer::GetExtent(int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (m_text.empty())
        return 1;
    std::unique_ptr<platform::IFont> font = CreateFont();
    if (!font)
        return 1;
    int widest = 0, total = 0, lastHeight = 0;
    // Each newline adds one pitch and the last line its measured height. Two lines at pitch 20,
    // the last measuring 16, give 36, and a shadow offset of 2 makes it 38.
    ForEachLine(m_text, [&](std::string_view line, bool endsWithNewline) {
        int w = 0, h = 0;
        font->MeasureText(line, &w, &h);
        // The quarter is an integer division: heights 16 and 18 both add 4.
        if (m_italic)
            w += m_height / 4;
        widest = std::max(widest, w);
        if (endsWithNewline)
            total += m_linePitch;
        lastHeight = h;
    });
    *width = widest;
    *height = total + lastHeight;
    if (m_shadowColor != kNoColor) {
        *width += m_shadowDx;
        *height += m_shadowDy;
    }
    return 0;
}

} // namespace orvascoEngine
