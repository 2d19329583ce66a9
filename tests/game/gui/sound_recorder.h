// Sound objects and caches that record what the game asks of them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/sound/sound_caches.h"

namespace VDR::test {

// Plays nothing and never ends by itself: a test ends an effect by clearing the playing field
// directly, which leaves no "Stop" in the log.
class CRecordingSound : public orvascoEngine::ISoundObject {
public:
    int Open(const std::string& name) override
    {
        opened.push_back(name);
        return 0;
    }
    int Close() override
    {
        ++closes;
        return 0;
    }
    // Clears any outstanding pauses, so a sound started after a pause counts as playing at once.
    int Play() override
    {
        log.push_back("Play");
        playing = true;
        pauses = 0;
        ++plays;
        return 0;
    }
    // Pauses are counted, not just flagged: after two of them a single Replay leaves the count at
    // 1 and IsPlay still returns false.
    int Pause() override
    {
        log.push_back("Pause");
        ++pauses;
        return 0;
    }
    // Notes the volume in force at this moment, so a test can tell whether it was set before or
    // after resuming. A Replay without a pause keeps the count at 0, and a stopped sound is not
    // started by it.
    int Replay() override
    {
        log.push_back("Replay");
        replayVolumes.push_back(volume);
        if (pauses > 0)
            --pauses;
        return 0;
    }
    // Leaves the pause count and the position as they are; only Play resets the count.
    int Stop() override
    {
        log.push_back("Stop");
        playing = false;
        return 0;
    }
    bool IsPlay() override { return playing && pauses == 0; }
    int SetLoopPlay(bool l) override
    {
        loop = l;
        return 0;
    }
    bool IsLoopPlay() override { return loop; }
    int SetCurrentPos(int p) override
    {
        position = p;
        positions.push_back(p);
        return 0;
    }
    // Returns the last position set, as nothing advances it during play.
    int GetCurrentPos() override { return position; }
    int GetLength() override { return 0; }
    int SetVolume(int v) override
    {
        volume = v;
        volumes.push_back(v);
        return 0;
    }
    int GetVolume() override { return volume; }
    int GetType() override { return orvascoEngine::kSoundWaveStatic; }
    std::string GetFileName() override { return std::string(); }

    // Holds Play, Pause, Replay and Stop in call order; opened names, positions and volumes go to
    // their own lists.
    std::vector<std::string> log;
    std::vector<std::string> opened;
    std::vector<int> positions;
    std::vector<int> volumes;
    // The volume at each Replay.
    std::vector<int> replayVolumes;
    bool playing = false;
    bool loop = false;
    int pauses = 0;
    int plays = 0;
    int closes = 0;
    int position = 0;
    // Stays at this value until the first SetVolume, so an untouched volume can be recognised.
    int volume = 12345;
};

// Music tracks by number; a number without a track gives a silent sound, as the real cache.
class CRecordingBgmCache : public orvascoEngine::IBgmCache {
public:
    // The map keeps the reference and the caller gets a borrowed pointer. Adding the same number
    // again replaces the sound, after which the earlier pointer must not be relied on.
    CRecordingSound* Add(int n, const std::string& name)
    {
        auto* sound = new CRecordingSound();
        tracks[n] = orvascoEngine::ref_ptr<orvascoEngine::ISoundObject>(sound, true);
        names[name] = n;
        return sound;
    }
    orvascoEngine::ref_ptr<orvascoEngine::ISoundObject> GetSound(int n) override
    {
        // Recorded before the lookup, so numbers without a track are listed too.
        requested.push_back(n);
        auto it = tracks.find(n);
        if (it != tracks.end())
            return it->second;
        return orvascoEngine::ref_ptr<orvascoEngine::ISoundObject>(new orvascoEngine::CSilentSound(), true);
    }
    int FindTrack(const std::string& name) override
    {
        auto it = names.find(name);
        return it == names.end() ? -1 : it->second;
    }

    std::map<int, orvascoEngine::ref_ptr<orvascoEngine::ISoundObject>> tracks;
    std::map<std::string, int> names;
    std::vector<int> requested;
};

// Sound effects by number; requests are logged as "Play 3", "PlayIfStopped 3" ... and carried
// out at once (as the real cache does in its update).
class CRecordingSoundCache : public orvascoEngine::ISoundCache {
public:
    CRecordingSound* Add(int n)
    {
        auto* sound = new CRecordingSound();
        sounds[n] = orvascoEngine::ref_ptr<orvascoEngine::ISoundObject>(sound, true);
        return sound;
    }
    // For numbers given to Add only: at() throws for any other, and the cast relies on Add having
    // stored a CRecordingSound.
    CRecordingSound* Sound(int n) { return static_cast<CRecordingSound*>(sounds.at(n).get()); }

    orvascoEngine::ref_ptr<orvascoEngine::ISoundObject> FindSound(int n) override
    {
        auto it = sounds.find(n);
        return it == sounds.end() ? orvascoEngine::ref_ptr<orvascoEngine::ISoundObject>() : it->second;
    }
    void Play(int n) override { Request("Play", n, false, true); }
    void PlayIfStopped(int n) override { Request("PlayIfStopped", n, false, false); }
    void PlayLoop(int n) override { Request("PlayLoop", n, true, true); }
    void PlayLoopIfStopped(int n) override { Request("PlayLoopIfStopped", n, true, false); }
    void Stop(int n) override
    {
        // Logged even when the number has no sound, so the log shows what was asked and not what
        // took effect.
        log.push_back("Stop " + std::to_string(n));
        if (auto s = FindSound(n))
            s->Stop();
    }
    bool IsPlaying(int n) override
    {
        auto s = FindSound(n);
        return s && s->IsPlay();
    }
    int LoadList(const std::string& path) override
    {
        log.push_back("LoadList " + path);
        return 0;
    }

    std::map<int, orvascoEngine::ref_ptr<orvascoEngine::ISoundObject>> sounds;
    std::vector<std::string> log;

private:
    // Common path of the four play requests. With again false, a sound that is playing is left
    // untouched, its loop flag included. A paused one has IsPlay false, so PlayIfStopped starts it
    // from the beginning of the Play path and clears its pauses.
    void Request(const char* what, int n, bool loop, bool again)
    {
        // Comes before the early return, so refused requests and unknown numbers are logged as
        // well.
        log.push_back(std::string(what) + " " + std::to_string(n));
        auto s = FindSound(n);
        if (!s || (!again && s->IsPlay()))
            return;
        s->SetLoopPlay(loop);
        s->Play();
    }
};

} // namespace VDR::test
