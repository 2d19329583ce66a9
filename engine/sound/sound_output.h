// The wave output: makes wave buffers with the shared settings and lists the static wave
// sounds, and the wave sound interface it restores through.
#pragma once

#include <list>
#include <memory>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/critical_section.h"
#include "engine/sound/sound_object.h"
#include "engine/sound/sound_settings.h"
#include "engine/sound/stream_worker.h"
#include "engine/sound/wave_buffer.h"

namespace orvascoEngine {

class CDirectSound;

// A wave sound adds Restore (reload data a device lost; ours never loses any).
class IWaveSound : public ISoundObject {
public:
    virtual int Restore() = 0;
};

class ISoundOutput {
public:
    ISoundOutput() : m_settings(make_ref<CSoundSettings>()), m_streamWorker(std::make_unique<CStreamWorker>()) {}
    // The streamed sounds went first: the worker has nothing left to serve.
    virtual ~ISoundOutput() = default;
    virtual int IsValid() { return 1; }
    virtual ref_ptr<IWaveBuffer> CreateBuffer() = 0;
    // The settings reference is copied by the stream worker as a track starts while the game
    // thread hands the factory's settings over with every wave sound it makes: both under the
    // output's lock.
    virtual ref_ptr<CSoundSettings> GetSettings();
    // Nothing when they are the ones held already.
    virtual void SetSettings(const ref_ptr<CSoundSettings>& settings);
    virtual std::list<IWaveSound*>& GetSoundList() { return m_sounds; }
    // Lists static wave sounds only: 0 listed, 1 not.
    virtual int AddSound(IWaveSound* sound);
    // 0 when it was listed, 1 when not.
    virtual int RemoveSound(IWaveSound* sound);
    // The one thread that plays this output's streamed sounds.
    CStreamWorker& GetStreamWorker() { return *m_streamWorker; }

protected:
    std::list<IWaveSound*> m_sounds;
    CCriticalSection m_settingsLock;
    ref_ptr<CSoundSettings> m_settings;
    std::unique_ptr<CStreamWorker> m_streamWorker;
};

class CWaveOutputDirectSound : public ISoundOutput {
public:
    explicit CWaveOutputDirectSound(CDirectSound* device);
    ref_ptr<IWaveBuffer> CreateBuffer() override { return CreateSecondaryBuffer(); }
    // Records the output format of rate index r (11025 x (r + 1) Hz) and bits index b
    // (8 x (b + 1) bits). 0 done or unchanged; 1 cooperative level; 2 format refused;
    // 3 the device failed.
    virtual int SetPrimaryFormat(int rateIndex, int bitsIndex, bool stereo);
    virtual ref_ptr<IWaveBuffer> CreateSecondaryBuffer();
    ref_ptr<IWaveBuffer> GetPrimaryBuffer() { return m_primary; }

private:
    CDirectSound* m_device;
    ref_ptr<IWaveBuffer> m_primary;
    int m_formatCode = -1;
};

} // namespace orvascoEngine
