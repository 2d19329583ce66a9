// MIDI sounds: one synthesiser shared by every MIDI sound, played by the mixer as a voice,
// and one player per sound. Pause and Stop are one operation that keeps the position; the
// master volume is the synthesiser's, so it changes every MIDI sound at once. Starting a
// MIDI sound stops the others.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "engine/files/data_file.h"
#include "engine/sound/smf_tempo_map.h"
#include "engine/sound/sound_object.h"
#include "platform/midi_synth.h"

namespace orvascoEngine {

class CDirectSound;
class CMIDIOutputDM;

// Whether the General MIDI SoundFont is there (a look at its header, not a load); tried once.
bool IsDirectMusicUsable();
// Starts loading the process's synthesiser font on a worker, when there is a font; the
// game calls it at start-up so that the first MIDI sound finds the font ready.
void StartMidiSynth();
// Waits until the process's synthesiser has loaded its font (started by the first MIDI
// device); whether it can play. For callers that must hear a sound at once.
bool WaitForMidiSynth();

class CDirectMusicHolder {
public:
    // Adds the process's synthesiser to the device's mixer; its font loads in a worker the
    // first time and stays loaded after the holder goes.
    explicit CDirectMusicHolder(CDirectSound* device);
    virtual ~CDirectMusicHolder();
    CDirectMusicHolder(const CDirectMusicHolder&) = delete;
    CDirectMusicHolder& operator=(const CDirectMusicHolder&) = delete;

    // Null when the font could not be loaded; a synthesiser still loading makes players that
    // start once it is ready.
    platform::MidiSynth* GetSynth() { return m_synth->IsFailed() ? nullptr : m_synth; }
    // Hundredths of a decibel for every MIDI sound.
    void SetVolume(int volume);
    int GetVolume() const { return m_volume; }

    void AddSound(CMIDIOutputDM* sound) { m_sounds.push_back(sound); }
    void RemoveSound(CMIDIOutputDM* sound) { m_sounds.remove(sound); }
    // Stops every listed sound but one.
    void StopOthers(CMIDIOutputDM* keep);

private:
    CDirectSound* m_device;
    platform::MidiSynth* m_synth;
    std::list<CMIDIOutputDM*> m_sounds;
    int m_volume = 0;
    bool m_voiceAdded = false;
};

class CMIDIOutputDM : public ISoundObject {
public:
    explicit CMIDIOutputDM(CDirectMusicHolder* holder);
    ~CMIDIOutputDM() override;

    // 0; 1 the file cannot be read; 2 no synthesiser or the player refused the file;
    // 3 not a standard MIDI file, or one timed in SMPTE frames (the synthesiser cannot play those).
    int Open(const std::string& fileName) override;
    int Close() override;
    int Play() override;
    int Pause() override { return Stop(); }
    int Replay() override;
    int Stop() override;
    bool IsPlay() override;
    int SetLoopPlay(bool loop) override
    {
        m_loop = loop;
        return 0;
    }
    bool IsLoopPlay() override { return m_loop; }
    int SetCurrentPos(int milliseconds) override;
    int GetCurrentPos() override;
    int GetLength() override;
    int SetVolume(int volume) override;
    int GetVolume() override;
    int GetType() override { return kSoundMidi; }
    std::string GetFileName() override { return m_fileName; }

private:
    CDataFile m_file;
    std::unique_ptr<platform::MidiPlayer> m_player;
    CSmfTempoMap m_tempo;
    std::string m_fileName;
    int m_keptTick = 0;
    int m_pauseCount = 0;
    bool m_loop = false;
    bool m_started = false;
    CDirectMusicHolder* m_holder;
};

} // namespace orvascoEngine
