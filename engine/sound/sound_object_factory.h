// The factory of every sound: by kind, or by file name with the device chosen from the
// extension. Devices exist only while a sound needs them; a sound that cannot be made or
// opened is a silent sound, so callers never check for failure.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/sound/sound_object.h"
#include "engine/sound/sound_settings.h"

namespace orvascoEngine {

class CDirectSound;
class CDirectMusicHolder;
class CWaveOutputDirectSound;
class CSoundObjectFactory;

// A device made on the first use and destroyed after the last.
template <class T>
struct CLazyDeviceHolder {
    std::unique_ptr<T> device;
    int useCount = 0;
};

// The count block of a sound made by kind: after destroying the sound it tells the
// factory, which forgets the sound and releases the device it needed.
class ref_ptr_count_sound_notify final : public ref_ptr_count {
public:
    ref_ptr_count_sound_notify(CSoundObjectFactory* factory, int kind) : m_factory(factory), m_kind(kind) {}
    void DestroyObject() override;

private:
    CSoundObjectFactory* m_factory;
    int m_kind;
};

class CSoundObjectFactory {
public:
    CSoundObjectFactory();
    virtual ~CSoundObjectFactory();
    CSoundObjectFactory(const CSoundObjectFactory&) = delete;
    CSoundObjectFactory& operator=(const CSoundObjectFactory&) = delete;

    // Kind 5 (switchable, streamed) or 4 (switchable, static).
    virtual ref_ptr<ISoundObject> CreateWaveSound(bool streaming);
    // The sound for a file, opened: "mid" a MIDI sound, else a wave sound.
    virtual ref_ptr<ISoundObject> CreateSound(const std::string& fileName);
    // Kind 3: a wave sound that follows the streaming default.
    virtual ref_ptr<ISoundObject> CreateWaveSound();
    virtual ref_ptr<ISoundObject> CreateMidiSound();
    // 0 silent, 1 MCI MIDI (not available here), 2 MIDI, 3 to 5 wave.
    virtual ref_ptr<ISoundObject> CreateByKind(int kind);
    virtual const std::list<ISoundObject*>& GetSoundList() const { return m_sounds; }

    virtual void AddRefDirectSound();
    virtual void ReleaseDirectSound();
    virtual CDirectSound* GetDirectSound() { return m_directSound.device.get(); }
    virtual void AddRefDirectMusic();
    virtual void ReleaseDirectMusic();
    virtual CDirectMusicHolder* GetDirectMusic() { return m_directMusic.device.get(); }
    virtual void AddRefWaveOutput();
    virtual void ReleaseWaveOutput();
    virtual CWaveOutputDirectSound* GetWaveOutput() { return m_waveOutput.device.get(); }

    virtual void SetMidiKinds(int first, int fallback)
    {
        m_firstMidiKind = first;
        m_fallbackMidiKind = fallback;
    }
    virtual ref_ptr<CSoundSettings> GetSettings() { return m_settings; }
    virtual void SetSettings(const ref_ptr<CSoundSettings>& settings);
    virtual void SetStreamingDefault(bool on) { m_streamingDefault = on; }
    virtual bool GetStreamingDefault() const { return m_streamingDefault; }

    // Called by the count block after the sound was destroyed; whether it was listed.
    bool ForgetSound(ISoundObject* sound);
    bool ForgetWaveSound(ISoundObject* sound);
    bool ForgetDirectMusicSound(ISoundObject* sound);

private:
    ref_ptr<ISoundObject> Silent();

    CLazyDeviceHolder<CDirectSound> m_directSound;
    CLazyDeviceHolder<CDirectMusicHolder> m_directMusic;
    CLazyDeviceHolder<CWaveOutputDirectSound> m_waveOutput;
    std::list<ISoundObject*> m_sounds;
    int m_firstMidiKind = kSoundMidi;
    int m_fallbackMidiKind = kSoundMidiMci;
    ref_ptr<CSoundSettings> m_settings;
    bool m_streamingDefault = false;
};

} // namespace orvascoEngine
