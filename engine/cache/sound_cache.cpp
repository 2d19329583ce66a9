#include "engine/cache/sound_cache.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>
#include <vector>

#include "engine/files/data_file.h"
#include "engine/files/name_list.h"
#include "engine/sound/direct_sound.h"
#include "engine/sound/sound_object_factory.h"

namespace orvascoEngine {

namespace {

ref_ptr<ISoundObject> NewSilentSound() { return ref_ptr<ISoundObject>(new CSilentSound, true); }

} // namespace

CSoundCache::~CSoundCache() { Clear(); }

ref_ptr<CLoadCacheEntry> CSoundCache::CreateEntry(const std::string& path)
{
    return ref_ptr<CLoadCacheEntry>(new CSoundCacheEntry(path), true);
}

void CSoundCache::OnEntryAdded(CLoadCacheEntry* entry, int number)
{
    if (auto* record = dynamic_cast<CSoundCacheEntry*>(entry)) {
        record->sound.Release();
        record->requestCounter = 0;
        record->number = number;
        m_aheadAfter = std::min(m_aheadAfter, number == INT_MIN ? number : number - 1);
    }
}

int CSoundCache::LoadEntry(CLoadCacheEntry* entry)
{
    if (!m_factory)
        return -1;
    auto* record = dynamic_cast<CSoundCacheEntry*>(entry);
    if (!record)
        return 1;
    // A sound kept over a reload of the list is already open.
    if (record->sound)
        return 0;
    // Without an audio device every sound is silent: the game says so once, not per file.
    if (!IsDirectSoundUsable()) {
        record->sound = NewSilentSound();
        return 0;
    }
    // The factory hands the sound out opened, or a silent sound for a file it cannot open;
    // opening it again would decode the file a second time.
    record->sound = m_factory->CreateSound(record->path);
    if (record->sound && record->sound->GetType() != kSoundSilent)
        return 0;
    record->sound = NewSilentSound();
    return 1;
}

CSoundCacheEntry* CSoundCache::EntryOf(int number)
{
    auto it = Entries().find(number);
    return it == Entries().end() ? nullptr : dynamic_cast<CSoundCacheEntry*>(it->second.get());
}

ref_ptr<ISoundObject> CSoundCache::GetSound(int number)
{
    Load(number);
    CSoundCacheEntry* record = EntryOf(number);
    if (!record)
        return NewSilentSound();
    return record->sound;
}

ref_ptr<ISoundObject> CSoundCache::FindSound(int number)
{
    if (!EntryOf(number))
        return ref_ptr<ISoundObject>();
    return GetSound(number);
}

void CSoundCache::Request(int number, bool loop, bool onlyWhenStopped)
{
    if (m_disabled)
        return;
    CSoundCacheEntry* record = EntryOf(number);
    if (!record)
        return;
    if (onlyWhenStopped) {
        if (record->requestCounter == 0 && !GetSound(number).CheckedGet()->IsPlay())
            record->requestCounter = m_trigger;
    } else if (record->requestCounter == 0) {
        record->requestCounter = m_trigger;
    }
    GetSound(number).CheckedGet()->SetLoopPlay(loop);
}

void CSoundCache::Update()
{
    if (m_disabled)
        return;
    // Playing may not change the entries, but a copy of the numbers keeps the walk safe if a
    // sound's callbacks ever do.
    std::vector<int> numbers;
    numbers.reserve(Entries().size());
    for (const auto& item : Entries())
        numbers.push_back(item.first);
    for (int number : numbers) {
        CSoundCacheEntry* record = EntryOf(number);
        if (!record)
            continue;
        if (record->requestCounter == m_trigger)
            GetSound(number).CheckedGet()->Play();
        if (record->requestCounter > 0)
            --record->requestCounter;
    }
    if (m_loadAhead)
        LoadNextAhead();
}

int CSoundCache::ReloadList(const std::string& path)
{
    std::map<int, std::pair<std::string, ref_ptr<ISoundObject>>> loaded;
    for (const auto& [number, entry] : Entries()) {
        auto* record = dynamic_cast<CSoundCacheEntry*>(entry.get());
        if (record && record->sound && record->sound->GetType() != kSoundSilent && IsLoaded(number))
            loaded[number] = {record->path, record->sound};
    }
    Clear();
    const int r = LoadList(path);
    for (auto& [number, old] : loaded) {
        CSoundCacheEntry* record = EntryOf(number);
        if (!record || record->path != old.first)
            continue;
        old.second->Stop();
        record->sound = old.second;
        Load(number);
    }
    return r;
}

bool CSoundCache::LoadNextAhead()
{
    if (!m_factory)
        return false;
    // Each number is tried once from where the last call stopped, so a load that does not stay
    // loaded (a request hook that maps numbers, an eviction) is not tried every frame.
    for (auto it = Entries().upper_bound(m_aheadAfter); it != Entries().end(); ++it) {
        m_aheadAfter = it->first;
        if (!IsLoaded(it->first)) {
            Load(it->first);
            return true;
        }
    }
    return false;
}

void CSoundCache::Stop(int number)
{
    if (IsLoaded(number))
        GetSound(number).CheckedGet()->Stop();
}

bool CSoundCache::IsPlaying(int number)
{
    return IsLoaded(number) && GetSound(number).CheckedGet()->IsPlay();
}

CBgmCache::~CBgmCache() { Clear(); }

ref_ptr<CLoadCacheEntry> CBgmCache::CreateEntry(const std::string& path)
{
    return ref_ptr<CLoadCacheEntry>(new CBgmCacheEntry(path), true);
}

int CBgmCache::LoadEntry(CLoadCacheEntry* entry)
{
    for (const auto& item : Entries())
        if (item.second.get() == entry)
            return LoadSound(item.first);
    return 1;
}

int CBgmCache::LoadSound(int number)
{
    if (!m_factory)
        return -1;
    auto it = Entries().find(number);
    auto* record = it == Entries().end() ? nullptr : dynamic_cast<CBgmCacheEntry*>(it->second.get());
    // A number the list does not have (-1 from an unknown name among them) is an absent track.
    if (!record)
        return 1;
    // Without an audio device every track is silent: the game says so once, not per file.
    if (!IsDirectSoundUsable()) {
        record->sound = NewSilentSound();
        return 0;
    }
    record->sound = m_wave ? m_factory->CreateWaveSound(m_streamed) : m_factory->CreateSound(record->path);
    if (!record->sound)
        return 1;
    if (record->sound->GetType() == 0)
        return 1;
    // By extension the factory hands the sound out opened (or silent when it could not open
    // it); opening it again would read the file twice.
    if (!m_wave)
        return 0;
    return record->sound->Open(record->path);
}

ref_ptr<ISoundObject> CBgmCache::GetSound(int number)
{
    Load(number);
    auto it = Entries().find(number);
    auto* record = it == Entries().end() ? nullptr : dynamic_cast<CBgmCacheEntry*>(it->second.get());
    if (!record || !record->sound)
        return ref_ptr<ISoundObject>(new CSilentSound, true);
    return record->sound;
}

bool CBgmCache::LoadNames(const std::string& path)
{
    return LoadNameList(&m_names, path) == 0;
}

} // namespace orvascoEngine
