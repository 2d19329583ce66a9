// Audio output: a device that pulls interleaved float stereo frames from one source. Two
// backends: SDL2's audio device (its callback runs the source on SDL's audio thread) and a
// manual one that renders only when a test asks, so tests need no sound card and see exact
// samples.
#pragma once

#include <memory>
#include <mutex>

namespace platform {

constexpr int kAudioRate = 48000;
constexpr int kAudioChannels = 2;
// The frames a device pulls at a time.
constexpr int kAudioPeriodFrames = 1024;

// What a device plays. Render runs on the device's thread (or the caller's, manual backend)
// and must fill frames x kAudioChannels floats.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual void Render(float* out, int frames) = 0;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts pulling from the source (not owned; it must outlive Close). 0 when the device
    // plays, 1 when it could not be opened.
    virtual int Open(AudioSource* source) = 0;
    // Stops pulling; after it returns Render runs no more.
    virtual void Close() = 0;
    // Keeps Render from running while held, for changes the source cannot make lock-free.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// The backend that renders only when asked.
class ManualAudioOutput : public AudioOutput {
public:
    ManualAudioOutput() = default;
    ~ManualAudioOutput() override;
    int Open(AudioSource* source) override;
    void Close() override;
    void Lock() override;
    void Unlock() override;
    // Renders frames from the source into out (silence when nothing is open); answers the
    // frames rendered.
    int Render(float* out, int frames);
    bool IsOpen() const;

    // The manual output opened last and not yet closed, or null.
    static ManualAudioOutput* Active();

private:
    std::recursive_mutex m_mutex;
    AudioSource* m_source = nullptr;
};

// None: a machine without an audio device (every output fails to open).
enum class AudioBackend { Sdl, Manual, None };

// Which backend CreateAudioOutput makes; SDL unless a test chooses the manual one (or none).
void SetAudioBackend(AudioBackend backend);
AudioBackend GetAudioBackend();
std::unique_ptr<AudioOutput> CreateAudioOutput();
std::unique_ptr<AudioOutput> CreateSdlAudioOutput();

// Every open SDL output stops reading its source and plays silence; the outputs stay open.
// For the process's end: the exit handlers destroy what the sources read (the synthesiser)
// while the devices' threads still run.
void StopAudioOutputs();

} // namespace platform
