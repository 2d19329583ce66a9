#include "engine/cache/plane_cache.h"

namespace orvascoEngine {

CPlaneCache::CPlaneCache() : m_factory(CPlaneFactoryRegistry::GetCurrentFactory()) {}

CPlaneCache::~CPlaneCache() { ReleaseLoader(); }

ref_ptr<CLoadCacheEntry> CPlaneCache::CreateEntry(const std::string& path)
{
    return ref_ptr<CLoadCacheEntry>(new CPlaneCacheEntry(path), true);
}

int CPlaneCache::LoadEntry(CLoadCacheEntry* entry)
{
    auto* planeEntry = dynamic_cast<CPlaneCacheEntry*>(entry);
    if (!planeEntry)
        return 1;
    // An empty factory is misuse: CheckedGet throws.
    CPlane plane(m_factory.CheckedGet()->CreatePlane());
    int r = plane ? plane->Load(entry->path) : 1;
    if (r != 0)
        plane = CPlane(new CNullPlane);
    planeEntry->plane = plane;
    return r;
}

CPlane CPlaneCache::GetPlane(int number)
{
    Load(number);
    ref_ptr<CLoadCacheEntry> entry;
    auto* planeEntry = Find(number, &entry) == 0 ? dynamic_cast<CPlaneCacheEntry*>(entry.get()) : nullptr;
    if (!planeEntry || !planeEntry->plane)
        return CPlane(new CNullPlane);
    if (m_keyByColor)
        planeEntry->plane->SetColorKey(m_keyColor);
    else
        planeEntry->plane->SetColorKeyPos(m_keyX, m_keyY);
    return CPlane(planeEntry->plane);
}

} // namespace orvascoEngine
