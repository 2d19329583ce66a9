#include "engine/cache/plane_cache.h"

#include <typeinfo>

#include "engine/draw/planes/picture_store.h"

namespace orvascoEngine {

CPlaneCache::CPlaneCache() : m_factory(CPlaneFactoryRegistry::GetCurrentFactory()) {}

CPlaneCache::~CPlaneCache()
{
    DropPrepared();
    ReleaseLoader();
}

int CPlaneCache::Clear()
{
    DropPrepared();
    return CLoadCache::Clear();
}

bool CPlaneCache::PreparePlane(int number, bool forLife)
{
    // A request hook may turn the number into another or count the asks: not guessed at here.
    ref_ptr<ILoadRequestHook> hook = GetRequestHook();
    ILoadRequestHook* asked = hook.get();
    if (!m_factory || (asked && typeid(*asked) != typeid(ILoadRequestHook)) || IsLoaded(number))
        return false;
    ref_ptr<CLoadCacheEntry> entry;
    if (Find(number, &entry) != 0 || !dynamic_cast<CPlaneCacheEntry*>(entry.get()))
        return false;
    // A picture asked for ahead of this cache (by the scene before it) is taken over: the cache
    // lets it go with its own.
    if (!m_factory->PrepareLoad(entry->path, forLife) && !(forLife && CPictureStore::Instance().Holds(entry->path)))
        return false;
    m_prepared.insert(entry->path);
    return true;
}

void CPlaneCache::DropPrepared()
{
    for (const std::string& path : m_prepared)
        CPictureStore::Instance().Drop(path);
    m_prepared.clear();
}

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
    // The load took the picture asked for (or the store had none): a later ask of the file is
    // someone else's, which this cache's end must not let go.
    m_prepared.erase(entry->path);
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
