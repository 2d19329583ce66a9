// A font rasterizer for tests: simple box glyphs with exact metrics, and a record of calls.
// Every byte advances half the cell height, so a double-byte character is one cell square.
// Glyphs: ' ' draws nothing, '-' covers the top half of its box (rows below cell / 2),
// '|' the left half (columns below advance / 2), every other byte its whole box.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/font_rasterizer.h"

namespace platform {

class FakeFontRasterizer final : public IFontRasterizer {
public:
    struct Record {
        std::vector<FontDesc> created;       // every font made, in order
        std::vector<std::string> measured;   // every text measured (CP932)
        std::vector<std::string> rendered;   // every text rendered (CP932)
    };

    std::unique_ptr<IFont> CreateFont(const FontDesc& desc) override;

    // Makes CreateFont answer null, as for a face that cannot be found.
    bool refuseFonts = false;
    std::shared_ptr<Record> record = std::make_shared<Record>();
};

} // namespace platform
