/*
 * Makes sounds by kind or file name and ties the life of the shared devices to them. CreateByKind
 * is where the other creators end up: it takes a use of the device, builds the sound, and attaches
 * a count block that remembers the factory and the kind. When the last reference goes, that block
 * deletes the sound and calls the matching Forget method, which unlists it and gives the use back.
 * The wave and music devices are built on the direct sound device, so each of their uses also
 * holds one of its uses.
 */
#include "engine/sound/sound_object_factory.h"

#include <algorithm>

#include "engine/files/data_file.h"
#include "engine/sound/direct_sound.h"
#include "engine/sound/midi_output.h"
#include "engine/sound/sound_output.h"
#include "engine/sound/wave_static_sound.h"

namespace orvascoEngine {

void ref_ptr_count_sound_notify::DestroyObject()
{
    auto* sound = static_cast<ISoundObject*>(target);
    // The sound goes first, while its device still exists. Afterwards the pointer serves only as a
    // key to search the list and must not be dereferenced.
    delete sound;
    switch (m_kind) {
    case kSoundMidi:
        m_factory->ForgetDirectMusicSound(sound);
        break;
    case kSoundWaveStatic:
    case kSoundWaveStream:
    case kSoundWaveSwitchable:
        m_factory->ForgetWaveSound(sound);
        break;
    default:
        m_factory->ForgetSound(sound);
        break;
    }
}

CSoundObjectFactory::CSoundObjectFactory() : m_settings(make_ref<CSoundSettings>()) {}

CSoundObjectFactory::~CSoundObjectFactory()
{
    // The list holds plain pointers, so clearing it destroys no sound. The direct sound device
    // goes last because the other two were constructed from it.
    m_settings.Release();
    m_sounds.clear();
    m_waveOutput.device.reset();
    m_directMusic.device.reset();
    m_directSound.device.reset();
}

ref_ptr<ISoundObject> CSoundObjectFactory::Silent()
{
    return ref_ptr<ISoundObject>(new CSilentSound(), true);
}

ref_ptr<ISoundObject> CSoundObjectFactory::CreateWaveSound(bool streaming)
{
    return CreateByKind(streaming ? kSoundWaveSwitchable : kSoundWaveStream);
}

ref_ptr<ISoundObject> CSoundObjectFactory::CreateWaveSound()
{
    return CreateByKind(kSoundWaveStatic);
}

ref_ptr<ISoundObject> CSoundObjectFactory::CreateMidiSound()
{
    ref_ptr<ISoundObject> sound = CreateByKind(m_firstMidiKind);
    // Kinds that cannot be made come back as silent sounds, so the type tells whether the first
    // choice failed.
    if (sound->GetType() == kSoundSilent)
        sound = CreateByKind(m_fallbackMidiKind);
    return sound;
}

ref_ptr<ISoundObject> CSoundObjectFactory::CreateSound(const std::string& fileName)
{
    std::string ext = GetFileExtension(fileName);
    ToLowerSjis(&ext);
    ref_ptr<ISoundObject> sound = ext == "mid" ? CreateMidiSound() : CreateWaveSound();
    if (sound->Open(fileName) != 0) {
        // Releasing it takes it off the list.
        sound.Release();
        return Silent();
    }
    return sound;
}

ref_ptr<ISoundObject> CSoundObjectFactory::CreateByKind(int kind)
{
    ISoundObject* made = nullptr;
    switch (kind) {
    case kSoundSilent:
        made = new CSilentSound();
        break;
    case kSoundMidiMci:
        // No system sequencer here: the probe fails and the fallback is silent.
        return Silent();
    case kSoundMidi:
        if (!IsDirectMusicUsable())
            return Silent();
        // The use is taken before GetDirectMusic, which returns null until the first use creates
        // the device. ForgetDirectMusicSound gives it back.
        AddRefDirectMusic();
        made = new CMIDIOutputDM(GetDirectMusic());
        break;
    case kSoundWaveStatic:
    case kSoundWaveStream:
    case kSoundWaveSwitchable: {
        if (!IsDirectSoundUsable())
            return Silent();
        AddRefWaveOutput();
        GetWaveOutput()->SetSettings(m_settings);
        auto* sound = new CSwitchableWaveSound(GetWaveOutput());
        // Kind 3 takes the factory's default, kind 5 always streams and kind 4 never does.
        sound->SetStreamMode(kind == kSoundWaveStatic ? m_streamingDefault : kind == kSoundWaveSwitchable);
        made = sound;
        break;
    }
    default:
        return Silent();
    }
    ref_ptr<ISoundObject> result;
    auto* block = new ref_ptr_count_sound_notify(this, kind);
    block->target = made;
    result.Attach(made, true, 1, false, block);
    // Only sounds with a count block are listed; those from Silent() are not, and hold no device
    // use.
    m_sounds.push_back(made);
    return result;
}

bool CSoundObjectFactory::ForgetSound(ISoundObject* sound)
{
    auto it = std::find(m_sounds.begin(), m_sounds.end(), sound);
    if (it == m_sounds.end())
        return false;
    m_sounds.erase(it);
    return true;
}

bool CSoundObjectFactory::ForgetWaveSound(ISoundObject* sound)
{
    // Only a listed sound gives back a use, so a second call for the same sound leaves the counts
    // alone.
    if (!ForgetSound(sound))
        return false;
    ReleaseWaveOutput();
    return true;
}

bool CSoundObjectFactory::ForgetDirectMusicSound(ISoundObject* sound)
{
    if (!ForgetSound(sound))
        return false;
    ReleaseDirectMusic();
    return true;
}

void CSoundObjectFactory::AddRefDirectSound()
{
    // With one wave and one MIDI sound alive this count is 2 and the other two are 1 each;
    // releasing the wave sound destroys only the wave output.
    if (m_directSound.useCount++ == 0)
        m_directSound.device = std::make_unique<CDirectSound>();
}

void CSoundObjectFactory::ReleaseDirectSound()
{
    if (m_directSound.useCount > 0 && --m_directSound.useCount == 0)
        m_directSound.device.reset();
}

void CSoundObjectFactory::AddRefDirectMusic()
{
    AddRefDirectSound();
    if (m_directMusic.useCount++ == 0)
        m_directMusic.device = std::make_unique<CDirectMusicHolder>(GetDirectSound());
}

void CSoundObjectFactory::ReleaseDirectMusic()
{
    if (m_directMusic.useCount > 0 && --m_directMusic.useCount == 0)
        m_directMusic.device.reset();
    ReleaseDirectSound();
}

void CSoundObjectFactory::AddRefWaveOutput()
{
    AddRefDirectSound();
    if (m_waveOutput.useCount++ == 0)
        m_waveOutput.device = std::make_unique<CWaveOutputDirectSound>(GetDirectSound());
}

void CSoundObjectFactory::ReleaseWaveOutput()
{
    if (m_waveOutput.useCount > 0 && --m_waveOutput.useCount == 0)
        m_waveOutput.device.reset();
    ReleaseDirectSound();
}

void CSoundObjectFactory::SetSettings(const ref_ptr<CSoundSettings>& settings)
{
    if (settings.get() == m_settings.get())
        return;
    // A wave output in use gets the new settings when the next wave sound is created.
    m_settings = settings;
}

} // namespace orvascoEngine
