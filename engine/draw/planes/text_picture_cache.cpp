/*
 * Pictures live in a list ordered by use, and a hash index maps each key to its list node. Restore
 * moves a hit to the front, Keep inserts at the front, and TrimLocked drops from the back until
 * the byte total fits. List, index and total change together under one mutex.
 */
#include "engine/draw/planes/text_picture_cache.h"

#include <cstring>
#include <functional>
#include <string_view>

#include "platform/font_rasterizer.h"

namespace orvascoEngine {

CTextPictureCache& CTextPictureCache::Instance()
{
    // It lives until the process ends, so a worker still drawing a text at exit has it.
    static CTextPictureCache* cache = new CTextPictureCache();
    return *cache;
}

CTextPictureKey CTextPictureCache::KeyOf(const CTextRenderer& renderer, int mode, int offsetX, int offsetY,
                                         bool rotate, std::uint32_t fillColor)
{
    // Fill is zeroed outside mode 1, so antialiased labels that differ only in fill share one
    // picture. A new font generation makes older pictures stop matching; they stay until trimmed
    // or cleared.
    return CTextPictureKey{renderer,           mode, offsetX, offsetY, rotate, mode == 1 ? fillColor : 0,
                           platform::FontRasterizerGeneration()};
}

std::size_t CTextPictureCache::KeyHash::operator()(const CTextPictureKey& key) const
{
    // The text and the settings that most often tell two labels apart; equality decides the rest.
    std::size_t h = std::hash<std::string_view>()(key.renderer.GetText());
    auto mix = [&h](std::uint64_t v) { h ^= std::hash<std::uint64_t>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(key.renderer.GetTextColor());
    mix(key.renderer.GetShadowColor());
    // The 32-bit cast stops a negative weight from spreading its sign into the height half. Height
    // 16 and weight 300 give 0x100000012C.
    mix(static_cast<std::uint64_t>(key.renderer.GetHeight()) << 32 | static_cast<std::uint32_t>(key.renderer.GetWeight()));
    // The generation fills bits 8 to 39, so it meets neither the turn in bit 0 nor the mode from
    // bit 40 up.
    mix(static_cast<std::uint64_t>(key.mode) << 40 ^ static_cast<std::uint64_t>(key.fontGeneration) << 8 ^
        (key.rotate ? 1u : 0u));
    mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.offsetX)) << 32 |
        static_cast<std::uint32_t>(key.offsetY));
    mix(key.fillColor);
    return h;
}

bool CTextPictureCache::Restore(const CTextPictureKey& key, CDibSurface* dib)
{
    // Held through the pixel copy, so that no other thread can trim the picture while its rows are
    // read.
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_index.find(key);
    if (found == m_index.end())
        return false;
    // Splicing relinks the node without moving it, so the iterator stored in the index stays
    // valid.
    m_pictures.splice(m_pictures.begin(), m_pictures, found->second);
    const Picture& picture = *found->second;
    if (dib->CreateDibToFill(picture.width, picture.height, 32, picture.alpha) != 0)
        return false;
    CSurfaceInfo& to = *dib->GetSurfaceInfo();
    to.fillColor = picture.fillColor;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    // Kept rows are packed while the DIB has its own pitch, hence one copy per row.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(to.CellAt(0, y), picture.rows.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    return true;
}

bool CTextPictureCache::Holds(const CTextPictureKey& key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_index.find(key) != m_index.end();
}

void CTextPictureCache::Keep(const CTextPictureKey& key, CDibSurface& dib)
{
    CSurfaceInfo& from = *dib.GetSurfaceInfo();
    if (!from.initialised || from.GetBytesPerPixel() != 4 || from.width <= 0 || from.height <= 0)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(from.width) * 4;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(from.height);
    // The limit itself is accepted: 512 x 128 pixels take exactly 262144 bytes and are kept.
    if (bytes > kMaxPictureBytes)
        return;
    Picture picture;
    picture.key = key;
    picture.width = from.width;
    picture.height = from.height;
    picture.alpha = from.type == ARGB8888;
    picture.fillColor = from.fillColor;
    picture.rows.resize(bytes);
    for (int y = 0; y < from.height; ++y)
        std::memcpy(picture.rows.data() + rowBytes * static_cast<std::size_t>(y), from.CellAt(0, y), rowBytes);

    // Taken only now, so that other threads don't wait for the pixel copy above.
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_index.find(key);
    // Two threads may both miss and draw the same key. The later picture replaces the earlier,
    // whose size is subtracted before its rows are freed.
    if (found != m_index.end()) {
        m_bytes -= found->second->rows.size();
        m_pictures.erase(found->second);
        m_index.erase(found);
    }
    m_pictures.push_front(std::move(picture));
    m_index.emplace(key, m_pictures.begin());
    m_bytes += bytes;
    TrimLocked();
}

void CTextPictureCache::TrimLocked()
{
    // The picture just added survives: it sits at the front and is at most 256 KiB against a
    // budget of 8 MiB.
    while (m_bytes > kMaxBytes && !m_pictures.empty()) {
        Picture& oldest = m_pictures.back();
        m_bytes -= oldest.rows.size();
        // The key lives inside the list node, so the index entry goes before the node.
        m_index.erase(oldest.key);
        m_pictures.pop_back();
    }
}

void CTextPictureCache::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_index.clear();
    m_pictures.clear();
    m_bytes = 0;
}

std::size_t CTextPictureCache::Count()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pictures.size();
}

std::size_t CTextPictureCache::Bytes()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bytes;
}

} // namespace orvascoEngine
