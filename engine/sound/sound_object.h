// The playable sound that every part of the game drives, and the silent sound that stands in
// when a sound cannot be made or opened.
//
// Positions and lengths are milliseconds; volumes are hundredths of a decibel of attenuation,
// 0 full and -10000 silent. Pause nests: each Pause counts, each Replay undoes one.
#pragma once

#include <limits>
#include <string>

namespace orvascoEngine {

// Kinds answered by GetType.
enum ESoundType {
    kSoundSilent = 0,
    kSoundMidiMci = 1,       // no counterpart here; never made
    kSoundMidi = 2,
    kSoundWaveStatic = 3,
    kSoundWaveStream = 4,
    kSoundWaveSwitchable = 5,
};

class ISoundObject {
public:
    // 0 on success, else a code of the class.
    virtual int Open(const std::string& fileName) = 0;
    virtual int Close() = 0;
    // Plays from the start, looping when the loop flag is set; clears the pause count.
    virtual int Play() = 0;
    virtual int Pause() = 0;
    virtual int Replay() = 0;
    // Stops and rewinds a playing sound; a paused wave sound stays paused.
    virtual int Stop() = 0;
    virtual bool IsPlay() = 0;
    virtual int SetLoopPlay(bool loop) = 0;
    virtual bool IsLoopPlay() = 0;
    virtual int SetCurrentPos(int milliseconds) = 0;
    // -1 when it cannot be told.
    virtual int GetCurrentPos() = 0;
    // -1 when it cannot be told.
    virtual int GetLength() = 0;
    virtual int SetVolume(int volume) = 0;
    virtual int GetVolume() = 0;
    virtual int GetType() = 0;
    virtual std::string GetFileName() = 0;

    // Splits a time; -1 (nothing written) for a negative one. Hours do not wrap.
    virtual int MsToTime(int ms, int* hours, int* minutes, int* seconds, int* milliseconds)
    {
        if (ms < 0)
            return -1;
        *milliseconds = ms % 1000;
        *seconds = (ms / 1000) % 60;
        *minutes = (ms / 60000) % 60;
        *hours = ms / 3600000;
        return 0;
    }
    // Joins a time; -1 (nothing written) when a part is negative or the total does not fit an
    // int of milliseconds (about 596 hours).
    virtual int TimeToMs(int* ms, int hours, int minutes, int seconds, int milliseconds)
    {
        if (hours < 0 || minutes < 0 || seconds < 0 || milliseconds < 0)
            return -1;
        // Each part is below 2^31, so the sum stays far inside 64 bits.
        const long long total =
            ((static_cast<long long>(hours) * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
        if (total > std::numeric_limits<int>::max())
            return -1;
        *ms = static_cast<int>(total);
        return 0;
    }

    virtual ~ISoundObject() = default;
};

// Accepts every operation and plays nothing.
class CSilentSound : public ISoundObject {
public:
    int Open(const std::string&) override { return 0; }
    int Close() override { return 0; }
    int Play() override { return 0; }
    int Pause() override { return 0; }
    int Replay() override { return 0; }
    int Stop() override { return 0; }
    bool IsPlay() override { return false; }
    int SetLoopPlay(bool loop) override
    {
        m_loop = loop;
        return 0;
    }
    bool IsLoopPlay() override { return m_loop; }
    int SetCurrentPos(int) override { return -1; }
    int GetCurrentPos() override { return -1; }
    int GetLength() override { return -1; }
    int SetVolume(int) override { return -1; }
    int GetVolume() override { return -10000; }
    int GetType() override { return kSoundSilent; }
    std::string GetFileName() override { return std::string(); }

private:
    bool m_loop = false;
};

} // namespace orvascoEngine
