// Caches of numbered entries whose objects (planes, sounds) are made from a file on first use
// and then kept.
//
// CLoadCache files entries under numbers (from a list file or by Insert), loads an entry's
// object through the derived cache's LoadEntry when the number is first used, and lists the
// loaded numbers in a use-order list so that a load counter can evict the least recently used
// ones. A failed load still counts as loaded: the entry keeps what the loader left (a silent
// sound, a null plane) and its file is not tried again; the failure is logged once.
#pragma once

#include <climits>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

#include "engine/core/ref_ptr.h"

namespace orvascoEngine {

// One numbered entry: the file it is made from. Derived caches add the loaded object.
class CLoadCacheEntry {
public:
    explicit CLoadCacheEntry(std::string path = std::string()) : path(std::move(path)) {}
    virtual ~CLoadCacheEntry() = default;

    std::string path;
};

using LoadCacheMap = std::map<int, ref_ptr<CLoadCacheEntry>>;

// Called at the start of every Load with the number asked for.
class ILoadRequestHook {
public:
    virtual ~ILoadRequestHook() = default;
    virtual void OnRequest(int& number) {}
};

// Counts loaded objects and says when there are too many.
class ILoadCounter {
public:
    virtual int Add(CLoadCacheEntry* entry) = 0;
    virtual int Remove(CLoadCacheEntry* entry) = 0;
    virtual bool IsOver() const = 0;
    virtual ~ILoadCounter() = default;
};

class CLoadCounter : public ILoadCounter {
public:
    explicit CLoadCounter(int limit = INT_MAX) : m_limit(limit) {}
    int Add(CLoadCacheEntry*) override { ++m_count; return 0; }
    int Remove(CLoadCacheEntry*) override { --m_count; return 0; }
    bool IsOver() const override { return m_count > m_limit; }
    int GetCount() const { return m_count; }

private:
    int m_count = 0;
    int m_limit;
};

// The loaded keys, most recently used first. A key names the entry map it belongs to.
class CUseOrderList {
public:
    using Key = std::pair<LoadCacheMap*, int>;

    // 1 when the key was new (put at the front), 0 when it was moved to the front.
    int Touch(const Key& key);
    // 0 removed, 1 not listed.
    int Remove(const Key& key);
    // Unlinks the least recently used key; false when none is left.
    bool PopBack(Key* key);
    int Count() const { return static_cast<int>(m_index.size()); }
    bool Contains(const Key& key) const { return m_index.count(key) != 0; }
    // Removes every key of one entry map.
    void RemoveMap(const LoadCacheMap* map);

private:
    std::list<Key> m_order;
    std::map<Key, std::list<Key>::iterator> m_index;
};

class ILoadCache {
public:
    virtual int LoadList(const std::string& fileName, bool withNumbers) = 0;
    virtual int Load(int number) = 0;
    virtual int Remove(int number) = 0;
    virtual int Clear() = 0;
    virtual int Find(int number, ref_ptr<CLoadCacheEntry>* out) = 0;
    virtual void SetRequestHook(const ref_ptr<ILoadRequestHook>& hook) = 0;
    virtual ref_ptr<ILoadRequestHook> GetRequestHook() = 0;
    virtual void SetCounter(const ref_ptr<ILoadCounter>& counter) = 0;
    virtual ref_ptr<ILoadCounter> GetCounter() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetPathPrefix(const std::string& prefix) = 0;
    virtual std::string GetPathPrefix() = 0;
    virtual ~ILoadCache() = default;
};

class CLoadCache : public ILoadCache {
public:
    // LoadList results.
    static constexpr int kListUnreadable = 1;
    static constexpr int kListNumberMissing = 2;

    CLoadCache();
    ~CLoadCache() override;
    CLoadCache(const CLoadCache&) = delete;
    CLoadCache& operator=(const CLoadCache&) = delete;

    // Reads a list file of one file name a line ("//" lines and empty lines skipped), each
    // numbered by the integer after it (withNumbers) or by its position: 0; 1 unreadable; 2 a
    // line without its number (the entries before it stay).
    int LoadList(const std::string& fileName, bool withNumbers) override;
    // Makes sure the object of the number is loaded: 0; 1 no entry; else the loader's code.
    int Load(int number) override;
    int Remove(int number) override;
    int Clear() override;
    int Find(int number, ref_ptr<CLoadCacheEntry>* out) override;
    void SetRequestHook(const ref_ptr<ILoadRequestHook>& hook) override { m_hook = hook; }
    ref_ptr<ILoadRequestHook> GetRequestHook() override { return m_hook; }
    void SetCounter(const ref_ptr<ILoadCounter>& counter) override { m_counter = counter; }
    ref_ptr<ILoadCounter> GetCounter() override { return m_counter; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    void SetPathPrefix(const std::string& prefix) override { m_prefix = prefix; }
    std::string GetPathPrefix() override { return m_prefix; }

    virtual int GetLoadedCount();
    // Whether the number has been loaded (listed in the use order) and not removed since.
    bool IsLoaded(int number);
    // Makes the object of one entry: 0 on success.
    virtual int LoadEntry(CLoadCacheEntry* entry) = 0;
    virtual void OnEntryAdded(CLoadCacheEntry* entry, int number) {}
    // The entry LoadList files for a path; derived caches make their own kind.
    virtual ref_ptr<CLoadCacheEntry> CreateEntry(const std::string& path);

    // Files the entry under the number, replacing the one it had.
    void Insert(int number, const ref_ptr<CLoadCacheEntry>& entry);
    const LoadCacheMap& Entries() const { return m_entries; }

private:
    ref_ptr<ILoadRequestHook> m_hook;
    ref_ptr<ILoadCounter> m_counter;
    ref_ptr<CUseOrderList> m_useOrder;
    LoadCacheMap m_entries;
    bool m_enabled = true;
    std::string m_prefix;
};

} // namespace orvascoEngine
