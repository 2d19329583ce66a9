// Rendered text pictures kept for the process, so that a label showing a text it or another
// label drew before (a panel built again, a list refilled after a click) copies the picture
// instead of drawing its glyphs anew. A picture is the 32-bit DIB a text render makes, kept
// with everything that render read: the renderer's text and settings, the mode, the offsets,
// the turn, the opaque fill and the font rasterizer in use. The least recently used pictures
// go first once the kept bytes pass kMaxBytes; a picture larger than kMaxPictureBytes is not
// kept. Safe to use from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/draw/planes/dib_surface.h"
#include "engine/draw/planes/text_renderer.h"

namespace orvascoEngine {

struct CTextPictureKey {
    CTextRenderer renderer;
    int mode = 0;  // 1 opaque, 2 and 3 antialiased 2 x 2 and 4 x 4
    int offsetX = 0;
    int offsetY = 0;
    bool rotate = false;
    std::uint32_t fillColor = 0;  // read for the opaque mode only
    unsigned fontGeneration = 0;
    bool operator==(const CTextPictureKey&) const = default;
};

class CTextPictureCache {
public:
    static constexpr std::size_t kMaxBytes = 8u << 20;
    static constexpr std::size_t kMaxPictureBytes = 256u << 10;

    static CTextPictureCache& Instance();

    // The key of a render with these settings under the rasterizer installed now.
    static CTextPictureKey KeyOf(const CTextRenderer& renderer, int mode, int offsetX, int offsetY, bool rotate,
                                 std::uint32_t fillColor);

    // Makes dib a copy of the picture kept under key (its size, type, fill colour and pixels);
    // false, dib untouched, when none is kept or the DIB cannot be made.
    bool Restore(const CTextPictureKey& key, CDibSurface* dib);
    // Whether a picture is kept under key (its place among the least recently used unchanged).
    bool Holds(const CTextPictureKey& key);
    // Keeps a copy of the rendered 32-bit DIB under key.
    void Keep(const CTextPictureKey& key, CDibSurface& dib);

    void Clear();
    std::size_t Count();
    std::size_t Bytes();

private:
    struct Picture {
        CTextPictureKey key;
        int width = 0;
        int height = 0;
        bool alpha = false;
        std::uint32_t fillColor = 0;
        std::vector<std::uint8_t> rows;  // width x 4 bytes a row, rows from the top
    };
    struct KeyHash {
        std::size_t operator()(const CTextPictureKey& key) const;
    };
    using List = std::list<Picture>;

    void TrimLocked();

    std::mutex m_lock;
    List m_pictures;  // most recently used first
    std::unordered_map<CTextPictureKey, List::iterator, KeyHash> m_index;
    std::size_t m_bytes = 0;
};

} // namespace orvascoEngine
