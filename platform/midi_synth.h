// MIDI synthesis (FluidSynth with a General MIDI SoundFont): one synthesiser that the mixer
// plays as a voice, and players of standard MIDI files on it. Players advance with the
// samples the synthesiser renders, so positions follow the output exactly, also under the
// manual audio backend.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound_device.h"

namespace platform {

// Debian's default General MIDI SoundFont.
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

class MidiPlayer;

class MidiSynth : public MixerVoice {
public:
    MidiSynth();
    ~MidiSynth() override;
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // Loads the SoundFont; 0, or 1 when the synthesiser or the font cannot be made.
    int Open(const std::string& soundFont);
    bool IsOpen() const { return m_synth != nullptr; }
    // The master gain, shared by every player.
    void SetGain(float gain);
    float GetGain() const { return m_gain; }

    // A player of an SMF image (copied); null when the synthesiser is not open or the
    // image is refused.
    std::unique_ptr<MidiPlayer> CreatePlayer(const std::uint8_t* data, std::size_t size);

    void Mix(float* out, int frames, int outRate) override;

private:
    friend class MidiPlayer;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    void* m_synth = nullptr;
    float m_gain = 0.2f;
    // Held while rendering and while players are made, changed or destroyed.
    std::mutex m_lock;
    std::vector<float> m_scratch;
    std::vector<MidiPlayer*> m_players;
};

class MidiPlayer {
public:
    ~MidiPlayer();
    // Where the song ends (its last event); the player stops or loops there. Our own file
    // reader knows it; the synthesiser's player would run on past it.
    void SetEndTick(int tick);
    // Starts at a tick; loop plays the file again and again.
    void Play(int tick, bool loop);
    void Stop();
    bool IsPlaying();
    int GetTick();

private:
    friend class MidiSynth;
    MidiPlayer(MidiSynth* synth, void* player) : m_synth(synth), m_player(player) {}
    // Stops or rewinds a player that reached its end; under the synthesiser's lock.
    void CheckEnd();

    MidiSynth* m_synth;
    void* m_player;
    bool m_started = false;
    bool m_playing = false;
    bool m_loop = false;
    int m_endTick = 0;
    // Where Play asked to start, until the synthesiser renders and moves the player there;
    // -1 when no start is pending.
    int m_startTick = -1;
};

} // namespace platform
