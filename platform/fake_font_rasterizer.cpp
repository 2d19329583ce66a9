/*
 * Makes fonts whose text is plain blocks of fixed size, so that layout can be checked without real
 * glyphs. The fonts and the rasterizer write into one shared record of what was created, measured
 * and rendered.
 */
#include "platform/fake_font_rasterizer.h"

namespace platform {
namespace {

class FakeFont final : public IFont {
public:
    FakeFont(std::shared_ptr<FakeFontRasterizer::Record> record, const FontDesc& desc)
        : m_record(std::move(record))
    {
        // A negative height counts by its size and 0 means 16: -24 gives a cell of 24.
        m_cell = desc.height > 0 ? desc.height : desc.height < 0 ? -desc.height : 16;
    }

    void MeasureText(std::string_view cp932, int* width, int* height) override
    {
        // Width is counted per byte, so a two-byte character takes two advances, a full cell when
        // the height is even.
        m_record->measured.emplace_back(cp932);
        *width = static_cast<int>(cp932.size()) * Advance();
        *height = m_cell;
    }

    void RenderText(std::string_view cp932, TextMask* out) override
    {
        m_record->rendered.emplace_back(cp932);
        int advance = Advance();
        out->left = 0;
        out->top = 0;
        out->width = static_cast<int>(cp932.size()) * advance;
        out->height = m_cell;
        out->coverage.assign(static_cast<size_t>(out->width) * out->height, 0);
        for (size_t i = 0; i < cp932.size(); ++i) {
            char c = cp932[i];
            if (c == ' ')
                continue;
            // With a cell of 16 the advance is 8: '-' fills 8 x 8 from the top, '|' fills 4 x 16,
            // and other bytes fill 8 x 16.
            int rows = c == '-' ? m_cell / 2 : m_cell;
            int cols = c == '|' ? advance / 2 : advance;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x)
                    out->coverage[static_cast<size_t>(y) * out->width + i * advance + x] = 255;
        }
    }

private:
    int Advance() const { return m_cell / 2; }

    std::shared_ptr<FakeFontRasterizer::Record> m_record;
    int m_cell;
};

} // namespace

std::unique_ptr<IFont> FakeFontRasterizer::CreateFont(const FontDesc& desc)
{
    // Noted before the refusal, so refused requests show up as well.
    record->created.push_back(desc);
    if (refuseFonts)
        return nullptr;
    return std::make_unique<FakeFont>(record, desc);
}

} // namespace platform
