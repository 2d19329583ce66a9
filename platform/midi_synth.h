// MIDI synthesis (FluidSynth with a General MIDI SoundFont): one synthesiser that the mixer
// plays as a voice, and players of standard MIDI files on it. Players advance with the
// samples the synthesiser renders, so positions follow the output exactly, also under the
// manual audio backend.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound_device.h"
#include "platform/thread.h"

namespace platform {

// Debian's default General MIDI SoundFont.
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

// Whether the file can be read and starts as a SoundFont (RIFF, form sfbk); reads 12 bytes.
bool IsSoundFontFile(const std::string& path);
// How many SoundFonts this process has loaded so far.
int SoundFontLoadCount();

class MidiPlayer;

class MidiSynth : public MixerVoice {
public:
    MidiSynth();
    ~MidiSynth() override;
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // Loads the SoundFont; 0, or 1 when the synthesiser or the font cannot be made.
    int Open(const std::string& soundFont);
    // Loads the SoundFont on a worker and returns at once; beforeLoad, when given, runs first
    // on the worker. Players made and started before the load wait for it and start then.
    void OpenInWorker(const std::string& soundFont, std::function<void()> beforeLoad = {});
    // Whether the load waits for the game's frames to end between its reads (FrameYield); by
    // default where the process runs on one core. Set before the load starts.
    void YieldToFrames(bool yield);
    // How many times the load waited for a frame's end.
    int LoadWaits() const;
    // Whether the load read the font's sample block; none is read while another synthesiser
    // of the process holds the same font, whose samples the library shares.
    bool LoadReadSamples() const;
    // Waits for a load in a worker to end; whether the synthesiser is open.
    bool WaitOpen();
    bool IsOpen();
    // The load failed: players made on this synthesiser never play.
    bool IsFailed();
    // The master gain, shared by every player.
    void SetGain(float gain);

    // A player of an SMF image (copied); null when the synthesiser is not open or the
    // image is refused.
    std::unique_ptr<MidiPlayer> CreatePlayer(const std::uint8_t* data, std::size_t size);

    void Mix(float* out, int frames, int outRate) override;
    // Frames the synthesiser has rendered so far (a silent stretch it skipped is not counted).
    std::uint64_t RenderedFrames() const { return m_rendered.load(std::memory_order_relaxed); }

protected:
    // Starts the loading worker: 0, or -1 when no thread could be made.
    virtual int StartWorker(std::function<void()> body);

private:
    friend class MidiPlayer;
    struct Impl;
    enum class State { Closed, Loading, Open, Failed };
    // Makes the synthesiser and loads the font; a null result on failure.
    void* Load(const std::string& soundFont);

    std::unique_ptr<Impl> m_impl;
    void* m_synth = nullptr;
    float m_gain = 0.2f;
    State m_state = State::Closed;
    // Held while rendering, while players are made, changed or destroyed, and while a loaded
    // synthesiser is put in place.
    std::mutex m_lock;
    std::condition_variable m_loaded;
    Thread m_worker;
    std::vector<float> m_scratch;
    std::vector<MidiPlayer*> m_players;
    std::atomic<std::uint64_t> m_rendered{0};
    // Frames rendered since the synthesiser last had a song playing or a note sounding.
    std::int64_t m_quietFrames = 0;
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
    MidiPlayer(MidiSynth* synth, const std::uint8_t* data, std::size_t size)
        : m_synth(synth), m_image(data, data + size)
    {
    }
    // Stops or rewinds a player that reached its end; under the synthesiser's lock.
    void CheckEnd();
    // Under the synthesiser's lock: starts the synthesiser's player at a tick.
    void Start(int tick, bool loop);
    // Under the synthesiser's lock, once the font is loaded: makes the player of a waiting
    // one and starts it when it was started meanwhile.
    void Attach();
    // Under the synthesiser's lock: the synthesiser's player of the image; false when it
    // cannot be made.
    bool MakePlayer();

    MidiSynth* m_synth;
    void* m_player = nullptr;
    // The SMF image, kept so that the synthesiser's player can be made again; and, for a
    // player made before the font was loaded, where it was started.
    std::vector<std::uint8_t> m_image;
    int m_waitingTick = 0;
    bool m_started = false;
    bool m_playing = false;
    bool m_loop = false;
    int m_endTick = 0;
    // Where Play asked to start, until the synthesiser renders and moves the player there;
    // -1 when no start is pending.
    int m_startTick = -1;
};

// The process's synthesiser: the first call starts loading the default SoundFont in a worker;
// it is kept, loaded once, until the process ends.
MidiSynth& ProcessMidiSynth();

} // namespace platform
