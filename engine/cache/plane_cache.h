// The cache of planes by number: each plane is read from its entry's image file on first use
// and handed out with the cache's colour key applied. A plane that cannot be read becomes a
// null plane that draws nothing, and so does a number without an entry.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/cache/load_cache.h"
#include "engine/draw/planes/plane_surface.h"

namespace orvascoEngine {

// A plane entry: the image path and the plane read from it (empty until loaded).
class CPlaneCacheEntry : public CLoadCacheEntry {
public:
    explicit CPlaneCacheEntry(std::string path = std::string()) : CLoadCacheEntry(std::move(path)) {}
    ref_ptr<IPlaneSurface> plane;
};

class CPlaneCache : public CLoadCache {
public:
    // Takes the constructing thread's plane factory.
    CPlaneCache();
    ~CPlaneCache() override;

    int LoadEntry(CLoadCacheEntry* entry) override;
    ref_ptr<CLoadCacheEntry> CreateEntry(const std::string& path) override;

    // The plane of the number, loaded on first use, with the key applied; never empty.
    virtual CPlane GetPlane(int number);
    // Has the picture of a number not yet loaded decoded ahead by the picture store's worker,
    // for GetPlane to take: true when asked. Caches with a request hook load as they always did.
    // forLife: held apart from the store's limit until taken (a cache that keeps its planes
    // and asks for many at once); such a cache also takes over a picture of the file already
    // asked for and not taken.
    bool PreparePlane(int number, bool forLife = false);
    // Lets go of the pictures asked for and not taken; the cache's end and Clear do it too.
    void DropPrepared();
    int Clear() override;

    void SetKeyColor(std::uint32_t color) { m_keyColor = color; m_keyByColor = true; }
    void ReleaseLoader() { m_factory.Release(); }

private:
    std::uint32_t m_keyColor = 0xFF00;
    bool m_keyByColor = true;
    int m_keyX = 0;
    int m_keyY = 0;
    ref_ptr<IPlaneFactory> m_factory;
    // Files PreparePlane asked for and no load has taken yet.
    std::set<std::string> m_prepared;
};

} // namespace orvascoEngine
