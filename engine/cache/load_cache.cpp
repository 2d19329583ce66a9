#include "engine/cache/load_cache.h"

#include <cstring>

#include "engine/core/error_log.h"
#include "engine/core/text_util.h"
#include "engine/files/data_file.h"

namespace orvascoEngine {

// ---- CUseOrderList ----

int CUseOrderList::Touch(const Key& key)
{
    auto it = m_index.find(key);
    if (it != m_index.end()) {
        m_order.splice(m_order.begin(), m_order, it->second);
        return 0;
    }
    m_order.push_front(key);
    m_index.emplace(key, m_order.begin());
    return 1;
}

int CUseOrderList::Remove(const Key& key)
{
    auto it = m_index.find(key);
    if (it == m_index.end())
        return 1;
    m_order.erase(it->second);
    m_index.erase(it);
    return 0;
}

bool CUseOrderList::PopBack(Key* key)
{
    if (m_order.empty())
        return false;
    *key = m_order.back();
    m_index.erase(*key);
    m_order.pop_back();
    return true;
}

void CUseOrderList::RemoveMap(const LoadCacheMap* map)
{
    for (auto it = m_order.begin(); it != m_order.end();) {
        if (it->first == map) {
            m_index.erase(*it);
            it = m_order.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- CLoadCache ----

CLoadCache::CLoadCache()
    : m_hook(new ILoadRequestHook, true), m_counter(new CLoadCounter, true), m_useOrder(new CUseOrderList, true)
{
}

CLoadCache::~CLoadCache()
{
    // Clear is called on this class's own level: derived parts are already gone.
    CLoadCache::Clear();
}

ref_ptr<CLoadCacheEntry> CLoadCache::CreateEntry(const std::string& path)
{
    return ref_ptr<CLoadCacheEntry>(new CLoadCacheEntry(path), true);
}

void CLoadCache::Insert(int number, const ref_ptr<CLoadCacheEntry>& entry)
{
    // A replaced entry that was loaded leaves the use order, so the new one loads on its
    // next use instead of standing for ever as loaded and empty.
    auto it = m_entries.find(number);
    if (m_useOrder->Remove({&m_entries, number}) == 0 && it != m_entries.end())
        m_counter->Remove(it->second.get());
    m_entries[number] = entry;
}

int CLoadCache::LoadList(const std::string& fileName, bool withNumbers)
{
    if (!m_enabled)
        return 0;
    CDataFile file;
    file.SetSizeLimit(kMaxTextFileBytes);
    if (file.Read(fileName) != 0)
        return kListUnreadable;
    char buffer[256];
    int position = 0;
    int nextLine = 1;
    for (;;) {
        int r = file.ReadLine(buffer, sizeof buffer);
        if (r != 0 && r != 2)
            break;
        // The file's own line, for the log: the pieces of a long line share it.
        const int line = nextLine;
        if (r == 0)
            ++nextLine;
        // A line longer than the buffer comes in pieces; each piece is a line of its own.
        if (buffer[0] == '\0' || std::strncmp(buffer, "//", 2) == 0)
            continue;
        const char* p = buffer;
        const std::string name = ReadField(&p);
        // A name ends at a '/': a path written with '/' (an absolute one above all) keeps only
        // what comes before it, which the data's author is told.
        if (*p == '/')
            CErrorLog::Instance().Out("list \"%s\" line %d: \"%s\" is read as the file name \"%s\" (a name ends "
                                      "at '/')",
                                      fileName.c_str(), line, buffer, name.c_str());
        int number = position;
        if (withNumbers) {
            std::int32_t value = 0;
            if (ReadIntToken(&p, &value) != 0)
                return kListNumberMissing;
            number = value;
        }
        ref_ptr<CLoadCacheEntry> entry = CreateEntry(m_prefix + name);
        Insert(number, entry);
        OnEntryAdded(entry.get(), number);
        ++position;
    }
    return 0;
}

int CLoadCache::Load(int number)
{
    m_hook->OnRequest(number);
    if (m_useOrder->Touch({&m_entries, number}) == 0)
        return 0;
    auto it = m_entries.find(number);
    if (it == m_entries.end())
        return 1;
    ref_ptr<CLoadCacheEntry> entry = it->second;
    CUseOrderList::Key victim;
    while (m_counter->IsOver() && m_useOrder->PopBack(&victim)) {
        auto found = victim.first->find(victim.second);
        if (found == victim.first->end())
            return 1;
        m_counter->Remove(found->second.get());
        victim.first->erase(found);
    }
    int r = LoadEntry(entry.get());
    // A failed load counts as loaded: the key stays listed with what the loader left, so the
    // file is not tried again and the failure is said once.
    m_counter->Add(entry.get());
    if (r != 0)
        CErrorLog::Instance().Out("load cache: cannot load \"%s\" (number %d, code %d)", entry->path.c_str(),
                                  number, r);
    return r;
}

int CLoadCache::Remove(int number)
{
    m_entries.erase(number);
    return m_useOrder->Remove({&m_entries, number});
}

int CLoadCache::Clear()
{
    m_entries.clear();
    m_useOrder->RemoveMap(&m_entries);
    return 0;
}

int CLoadCache::Find(int number, ref_ptr<CLoadCacheEntry>* out)
{
    auto it = m_entries.find(number);
    if (it == m_entries.end())
        return 1;
    *out = it->second;
    return 0;
}

int CLoadCache::GetLoadedCount() { return m_useOrder->Count(); }

bool CLoadCache::IsLoaded(int number) { return m_useOrder->Contains({&m_entries, number}); }

} // namespace orvascoEngine
