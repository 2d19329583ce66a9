/*
 * Chooses the audio backend for the process and runs its outputs: an atomic setting decides
 * whether CreateAudioOutput returns an SDL device, a hand-driven output or null. Sound is pulled,
 * not pushed: the SDL callback or a caller of the manual Render asks for frames, and the source
 * fills them, or zeros are written when no source is set. Open SDL outputs also sit in a shared
 * list, through which StopAudioOutputs cuts them off from their sources without closing them.
 */
#include "platform/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace platform {

namespace {

std::atomic<AudioBackend> g_backend{AudioBackend::Sdl};
std::mutex g_activeLock;
// Borrowed, not owned, and read or changed only under g_activeLock.
ManualAudioOutput* g_active = nullptr;

class SdlAudioOutput;
// The SDL outputs that are open, for StopAudioOutputs. Made at load time, so it outlives
// every exit handler registered later.
std::mutex g_openLock;
std::vector<SdlAudioOutput*> g_open;

// SDL2's audio device; its callback runs the source on SDL's audio thread.
class SdlAudioOutput : public AudioOutput {
public:
    ~SdlAudioOutput() override { Close(); }

    int Open(AudioSource* source) override
    {
        // Reopening gives up the former device first, so this output is not entered in g_open
        // twice.
        Close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return 1;
        // SDL counts the starts of a subsystem. This records that the object holds one, so that
        // Close gives back exactly one.
        m_subsystem = true;
        SDL_AudioSpec want{};
        want.freq = kAudioRate;
        want.format = AUDIO_F32SYS;
        want.channels = kAudioChannels;
        want.samples = kAudioPeriodFrames;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // Set before the device exists, because the callback reads it on another thread.
        m_source = source;
        // No changes allowed: SDL converts for us when the hardware differs.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            Close();
            return 1;
        }
        {
            std::lock_guard<std::mutex> hold(g_openLock);
            g_open.push_back(this);
        }
        // SDL opens a device paused, so the callback starts pulling only here, once the output is
        // in the list.
        SDL_PauseAudioDevice(m_device, 0);
        return 0;
    }

    void Close() override
    {
        {
            // Leaving the list comes first: StopAudioOutputs holds this lock for its whole walk,
            // so it cannot reach an output whose device is being closed. An output that is not
            // listed is left as it is, so Close can be repeated.
            std::lock_guard<std::mutex> hold(g_openLock);
            g_open.erase(std::remove(g_open.begin(), g_open.end(), this), g_open.end());
        }
        if (m_device != 0) {
            SDL_CloseAudioDevice(m_device);
            m_device = 0;
        }
        if (m_subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_subsystem = false;
        }
        // Needs no device lock, as closing the device has ended its callback.
        m_source = nullptr;
    }

    void Lock() override
    {
        if (m_device != 0)
            SDL_LockAudioDevice(m_device);
    }
    void Unlock() override
    {
        if (m_device != 0)
            SDL_UnlockAudioDevice(m_device);
    }

    // The callback plays silence from now on; it runs under the device's lock, so once this
    // returns the source is not read again.
    void Silence()
    {
        if (m_device == 0)
            return;
        SDL_LockAudioDevice(m_device);
        m_source = nullptr;
        SDL_UnlockAudioDevice(m_device);
    }

private:
    static void Callback(void* userdata, Uint8* stream, int len)
    {
        auto* self = static_cast<SdlAudioOutput*>(userdata);
        // len counts bytes: 8192 bytes / (4 x 2) = 1024 stereo frames.
        int frames = len / static_cast<int>(sizeof(float) * kAudioChannels);
        if (self->m_source)
            self->m_source->Render(reinterpret_cast<float*>(stream), frames);
        else
            std::fill_n(reinterpret_cast<float*>(stream), frames * kAudioChannels, 0.0f);
    }

    SDL_AudioDeviceID m_device = 0;
    AudioSource* m_source = nullptr;
    bool m_subsystem = false;
};

} // namespace

void StopAudioOutputs()
{
    // The order of locks is g_openLock first, then a device's own. Code that holds a device's lock
    // must not wait for this one.
    std::lock_guard<std::mutex> hold(g_openLock);
    for (SdlAudioOutput* output : g_open)
        output->Silence();
}

ManualAudioOutput::~ManualAudioOutput()
{
    Close();
}

int ManualAudioOutput::Open(AudioSource* source)
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_mutex);
        m_source = source;
    }
    std::lock_guard<std::mutex> hold(g_activeLock);
    // The latest Open wins. If A opens and then B, closing A leaves B active, while closing B
    // leaves none.
    g_active = this;
    return 0;
}

void ManualAudioOutput::Close()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_mutex);
        m_source = nullptr;
    }
    std::lock_guard<std::mutex> hold(g_activeLock);
    if (g_active == this)
        g_active = nullptr;
}

void ManualAudioOutput::Lock()
{
    // The mutex is recursive, so a thread that holds it may still call Render, IsOpen or Close.
    m_mutex.lock();
}

void ManualAudioOutput::Unlock()
{
    m_mutex.unlock();
}

int ManualAudioOutput::Render(float* out, int frames)
{
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    if (m_source)
        m_source->Render(out, frames);
    else
        std::fill_n(out, frames * kAudioChannels, 0.0f);
    return frames;
}

bool ManualAudioOutput::IsOpen() const
{
    std::lock_guard<std::recursive_mutex> hold(const_cast<std::recursive_mutex&>(m_mutex));
    return m_source != nullptr;
}

ManualAudioOutput* ManualAudioOutput::Active()
{
    std::lock_guard<std::mutex> hold(g_activeLock);
    return g_active;
}

void SetAudioBackend(AudioBackend backend)
{
    g_backend.store(backend);
}

AudioBackend GetAudioBackend()
{
    return g_backend.load();
}

std::unique_ptr<AudioOutput> CreateAudioOutput()
{
    switch (GetAudioBackend()) {
    case AudioBackend::Manual:
        return std::make_unique<ManualAudioOutput>();
    case AudioBackend::None:
        // Null, not an output that fails to open: the caller must check before using it.
        return nullptr;
    default:
        return CreateSdlAudioOutput();
    }
}

std::unique_ptr<AudioOutput> CreateSdlAudioOutput()
{
    return std::make_unique<SdlAudioOutput>();
}

} // namespace platform
