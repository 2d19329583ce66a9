#include "engine/sound/midi_output.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/sound/direct_sound.h"
#include "engine/sound/pcm_stream.h"

namespace orvascoEngine {

bool IsDirectMusicUsable()
{
    static const bool font = platform::IsSoundFontFile(platform::kDefaultSoundFont);
    // The synthesiser plays through the audio device: without one there is nothing to play on.
    return font && IsDirectSoundUsable();
}

void StartMidiSynth()
{
    if (IsDirectMusicUsable())
        platform::ProcessMidiSynth();
}

bool WaitForMidiSynth()
{
    return IsDirectMusicUsable() && platform::ProcessMidiSynth().WaitOpen();
}

CDirectMusicHolder::CDirectMusicHolder(CDirectSound* device)
    : m_device(device), m_synth(&platform::ProcessMidiSynth())
{
    // A new device starts at full volume, as a freshly loaded synthesiser did.
    m_synth->SetGain(0.2f);
    if (m_synth->IsFailed())
        return;
    if (m_device && m_device->GetFailureState() == 0) {
        m_device->GetDevice().Mixer().AddVoice(m_synth);
        m_voiceAdded = true;
    }
}

CDirectMusicHolder::~CDirectMusicHolder()
{
    if (m_voiceAdded)
        m_device->GetDevice().Mixer().RemoveVoice(m_synth);
}

void CDirectMusicHolder::SetVolume(int volume)
{
    m_volume = std::clamp(volume, platform::kVolumeMin, platform::kVolumeMax);
    // The synthesiser's usual level is full volume.
    m_synth->SetGain(0.2f * platform::VolumeToGain(m_volume));
}

void CDirectMusicHolder::StopOthers(CMIDIOutputDM* keep)
{
    for (CMIDIOutputDM* sound : std::list<CMIDIOutputDM*>(m_sounds)) {
        if (sound != keep && sound->IsPlay())
            sound->Stop();
    }
}

CMIDIOutputDM::CMIDIOutputDM(CDirectMusicHolder* holder) : m_holder(holder)
{
    m_holder->AddSound(this);
}

CMIDIOutputDM::~CMIDIOutputDM()
{
    Close();
    m_holder->RemoveSound(this);
}

int CMIDIOutputDM::Open(const std::string& fileName)
{
    if (!IsDirectMusicUsable())
        return -1;
    Close();
    // The whole file goes to the synthesiser, so one far larger than any song is refused unread.
    m_file.SetSizeLimit(kMaxTrackFileBytes);
    if (const int read = m_file.Read(fileName); read != 0) {
        if (read != CDataFile::kTooLarge)
            CErrorLog::Instance().Out(SJIS("CMIDIOutputDM::Openで読み込むファイルが無い %s").c_str(), fileName.c_str());
        return 1;
    }
    platform::MidiSynth* synth = m_holder->GetSynth();
    if (!synth) {
        m_file.Close();
        return 2;
    }
    if (m_tempo.Parse(m_file.GetData(), m_file.GetSize()) != 0) {
        CErrorLog::Instance().Out(SJIS("CMIDIOutputDM::Open 標準MIDIファイルとして壊れている %s").c_str(),
                                  fileName.c_str());
        m_file.Close();
        return 3;
    }
    // The synthesiser's player cannot read frame timing: it refuses the file when it starts,
    // and a looping player retries it for ever inside one render, freezing the mixer.
    if (m_tempo.IsTimedInFrames()) {
        CErrorLog::Instance().Out(SJIS("CMIDIOutputDM::Open SMPTEフレーム単位の時間は再生できない %s").c_str(),
                                  fileName.c_str());
        m_file.Close();
        return 3;
    }
    m_player = synth->CreatePlayer(m_file.GetData(), m_file.GetSize());
    if (!m_player) {
        m_file.Close();
        return 2;
    }
    m_player->SetEndTick(static_cast<int>(std::min<std::int64_t>(m_tempo.GetTotalTicks(), INT32_MAX)));
    m_fileName = fileName;
    return 0;
}

int CMIDIOutputDM::Close()
{
    m_file.Close();
    Stop();
    m_player.reset();
    m_started = false;
    m_fileName.clear();
    m_pauseCount = 0;
    m_keptTick = 0;
    return 0;
}

int CMIDIOutputDM::Play()
{
    if (!IsDirectMusicUsable())
        return -1;
    if (!m_player)
        return -2;
    Stop();
    m_pauseCount = 0;
    m_keptTick = 0;
    m_holder->StopOthers(this);
    m_player->Play(0, m_loop);
    m_started = true;
    return 0;
}

int CMIDIOutputDM::Replay()
{
    if (!IsDirectMusicUsable())
        return -1;
    if (!m_player)
        return -2;
    if (m_pauseCount == 0)
        return 0;
    if (--m_pauseCount > 0)
        return 0;
    if (IsPlay())
        return 0;
    m_holder->StopOthers(this);
    m_player->Play(m_keptTick, m_loop);
    m_started = true;
    return 0;
}

int CMIDIOutputDM::Stop()
{
    if (m_pauseCount > 0) {
        ++m_pauseCount;
        return 0;
    }
    if (!IsPlay())
        return 0;
    m_pauseCount = 1;
    m_keptTick = m_player->GetTick();
    m_player->Stop();
    return 0;
}

bool CMIDIOutputDM::IsPlay()
{
    return m_player && m_started && m_player->IsPlaying();
}

int CMIDIOutputDM::SetCurrentPos(int milliseconds)
{
    if (!IsDirectMusicUsable())
        return -1;
    if (!m_player)
        return -1;
    if (GetLength() <= 0)
        return -2;
    Pause();
    // The player counts ticks in an int: a position past that is its last tick.
    m_keptTick = static_cast<int>(std::min<std::int64_t>(m_tempo.MsToTicks(std::max(milliseconds, 0)), INT32_MAX));
    Replay();
    return 0;
}

int CMIDIOutputDM::GetCurrentPos()
{
    if (!IsDirectMusicUsable())
        return -1;
    if (!m_player || !m_started)
        return -2;
    int tick = m_keptTick;
    if (IsPlay()) {
        tick = m_player->GetTick();
    } else if (m_pauseCount == 0) {
        // Not paused and not playing: the song ended by itself, and the player stopped at
        // its end (within the last slice rendered).
        tick = static_cast<int>(std::min<std::int64_t>(m_player->GetTick(), m_tempo.GetTotalTicks()));
    }
    // A song may last longer than the count of milliseconds holds (its length is clamped too).
    return static_cast<int>(std::clamp<std::int64_t>(m_tempo.TicksToMs(tick), 0, INT32_MAX));
}

int CMIDIOutputDM::GetLength()
{
    if (!IsDirectMusicUsable())
        return -1;
    if (!m_player)
        return -2;
    return static_cast<int>(std::min<std::int64_t>(m_tempo.GetLengthMs(), INT32_MAX));
}

int CMIDIOutputDM::SetVolume(int volume)
{
    if (!IsDirectMusicUsable())
        return -1;
    m_holder->SetVolume(volume);
    return 0;
}

int CMIDIOutputDM::GetVolume()
{
    if (!IsDirectMusicUsable())
        return -1;
    return m_holder->GetVolume();
}

} // namespace orvascoEngine
