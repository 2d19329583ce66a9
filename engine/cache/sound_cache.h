// The caches of sound effects and of music tracks by number. Both make their sounds through the
// game's sound factory when a number is first used; a sound that cannot be opened becomes a
// silent one, so callers never meet an empty reference once a factory is set.
#pragma once

#include <climits>
#include <string>

#include "engine/cache/load_cache.h"
#include "engine/core/text_util.h"
#include "engine/sound/sound_caches.h"
#include "engine/sound/sound_object.h"

namespace orvascoEngine {

class CSoundObjectFactory;

// A sound-effect entry: its file, its sound (empty until loaded), the frames left before the
// next request is taken, and its number.
class CSoundCacheEntry : public CLoadCacheEntry {
public:
    explicit CSoundCacheEntry(std::string path = std::string()) : CLoadCacheEntry(std::move(path)) {}
    ref_ptr<ISoundObject> sound;
    int requestCounter = 0;
    int number = 0;
};

// Sound effects: Play and its variants only request a start; Update, once per frame, starts
// what was requested. A number requested again before its counter has run down from the
// trigger to 0 is not started again, so the trigger limits starts per number to one every
// trigger frames. With load-ahead on, Update also decodes one effect not yet loaded a frame, so
// an effect's first play finds its samples ready instead of decoding in the frame that plays it.
class CSoundCache : public CLoadCache, public ISoundCache {
public:
    CSoundCache() = default;
    ~CSoundCache() override;

    using CLoadCache::LoadList;
    // The list of sound-effect files, each followed by its number.
    int LoadList(const std::string& path) override { return CLoadCache::LoadList(path, true); }

    int LoadEntry(CLoadCacheEntry* entry) override;
    ref_ptr<CLoadCacheEntry> CreateEntry(const std::string& path) override;
    void OnEntryAdded(CLoadCacheEntry* entry, int number) override;

    // The sound of the number, loaded on first use; a new silent sound for a number without
    // entry; empty while no factory is set.
    virtual ref_ptr<ISoundObject> GetSound(int number);
    ref_ptr<ISoundObject> FindSound(int number) override;

    void Play(int number) override { Request(number, false, false); }
    void PlayIfStopped(int number) override { Request(number, false, true); }
    void PlayLoop(int number) override { Request(number, true, false); }
    void PlayLoopIfStopped(int number) override { Request(number, true, true); }
    // Stops the number's sound when it has been loaded; a pending request stays.
    void Stop(int number) override;
    bool IsPlaying(int number) override;
    // Starts the sounds requested since the last update and counts the requests down; with
    // load-ahead on, then loads the next entry ahead.
    void Update();
    // Loads the lowest-numbered entry not loaded yet: true when one was loaded.
    bool LoadNextAhead();
    // Clears the cache and reads the list again; an entry whose number and file are unchanged
    // keeps its decoded sound (stopped, as a cleared one would be) instead of decoding again.
    int ReloadList(const std::string& path);
    void SetLoadAhead(bool on) { m_loadAhead = on; }

    // Not owned: the factory outlives the cache.
    void SetFactory(CSoundObjectFactory* factory) { m_factory = factory; }
    void SetDisabled(bool disabled) { m_disabled = disabled; }
    void SetTrigger(int trigger) { m_trigger = trigger; }

private:
    void Request(int number, bool loop, bool onlyWhenStopped);
    CSoundCacheEntry* EntryOf(int number);

    CSoundObjectFactory* m_factory = nullptr;
    bool m_disabled = false;
    bool m_loadAhead = false;
    int m_aheadAfter = INT_MIN;  // the last number load-ahead tried
    int m_trigger = 5;
};

// A music entry: its file and the sound made from it.
class CBgmCacheEntry : public CLoadCacheEntry {
public:
    explicit CBgmCacheEntry(std::string path = std::string()) : CLoadCacheEntry(std::move(path)) {}
    ref_ptr<ISoundObject> sound;
};

// Music tracks by number (the line of the music list) and by name (the name list's line).
class CBgmCache : public CLoadCache, public IBgmCache {
public:
    CBgmCache() = default;
    ~CBgmCache() override;

    int LoadEntry(CLoadCacheEntry* entry) override;
    ref_ptr<CLoadCacheEntry> CreateEntry(const std::string& path) override;

    // Makes the sound of entry n: -1 without a factory, 1 for a number the list does not have
    // or a sound of type 0 (by extension: a file the factory could not open), else 0, or in
    // wave mode the sound's Open result.
    int LoadSound(int number);
    // The sound of track n; a new silent sound for a number without entry (an unknown name's
    // -1 among them).
    ref_ptr<ISoundObject> GetSound(int number) override;
    int FindTrack(const std::string& name) override { return m_names.Find(name); }

    // Reads the track names, one a line, numbered by line: false when the file cannot be read.
    bool LoadNames(const std::string& path);
    CNameTable& Names() { return m_names; }

    void SetFactory(CSoundObjectFactory* factory) { m_factory = factory; }
    // Every track is made as the factory's wave sound (streamed or not) instead of by its
    // file extension.
    void SetWaveMode(bool wave, bool streamed)
    {
        m_wave = wave;
        m_streamed = streamed;
    }

private:
    CSoundObjectFactory* m_factory = nullptr;
    bool m_wave = false;
    bool m_streamed = false;
    CNameTable m_names;
};

} // namespace orvascoEngine
