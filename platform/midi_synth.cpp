#include "platform/midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>

namespace platform {

struct MidiSynth::Impl {
    fluid_settings_t* settings = nullptr;
};

namespace {

void QuietLogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = 0; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

} // namespace

MidiSynth::MidiSynth() : m_impl(std::make_unique<Impl>()) {}

MidiSynth::~MidiSynth()
{
    if (m_synth)
        delete_fluid_synth(static_cast<fluid_synth_t*>(m_synth));
    if (m_impl->settings)
        delete_fluid_settings(m_impl->settings);
}

int MidiSynth::Open(const std::string& soundFont)
{
    if (m_synth)
        return 0;
    QuietLogs();
    m_impl->settings = new_fluid_settings();
    if (!m_impl->settings)
        return 1;
    fluid_settings_setnum(m_impl->settings, "synth.sample-rate", kAudioRate);
    fluid_settings_setnum(m_impl->settings, "synth.gain", m_gain);
    // Players follow the rendered samples, not the wall clock.
    fluid_settings_setstr(m_impl->settings, "player.timing-source", "sample");
    fluid_settings_setint(m_impl->settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(m_impl->settings);
    if (!synth)
        return 1;
    if (fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        return 1;
    }
    m_synth = synth;
    return 0;
}

void MidiSynth::SetGain(float gain)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_gain = gain;
    if (m_synth)
        fluid_synth_set_gain(static_cast<fluid_synth_t*>(m_synth), gain);
}

std::unique_ptr<MidiPlayer> MidiSynth::CreatePlayer(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_synth || !data || size < 14)
        return nullptr;
    fluid_player_t* player = new_fluid_player(static_cast<fluid_synth_t*>(m_synth));
    if (!player)
        return nullptr;
    if (fluid_player_add_mem(player, data, size) != FLUID_OK) {
        delete_fluid_player(player);
        return nullptr;
    }
    return std::unique_ptr<MidiPlayer>(new MidiPlayer(this, player));
}

void MidiSynth::Mix(float* out, int frames, int outRate)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_synth || frames <= 0)
        return;
    m_scratch.assign(std::size_t(frames) * 2, 0.0f);
    fluid_synth_write_float(static_cast<fluid_synth_t*>(m_synth), frames, m_scratch.data(), 0, 2,
                            m_scratch.data(), 1, 2);
    for (std::size_t i = 0; i < m_scratch.size(); ++i)
        out[i] += m_scratch[i];
}

MidiPlayer::~MidiPlayer()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    auto* player = static_cast<fluid_player_t*>(m_player);
    fluid_player_stop(player);
    delete_fluid_player(player);
    // Notes the player left sounding end with it.
    fluid_synth_all_sounds_off(static_cast<fluid_synth_t*>(m_synth->m_synth), -1);
}

void MidiPlayer::Play(int tick, bool loop)
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    auto* player = static_cast<fluid_player_t*>(m_player);
    fluid_player_set_loop(player, loop ? -1 : 1);
    fluid_player_seek(player, std::max(tick, 0));
    fluid_player_play(player);
}

void MidiPlayer::Stop()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    fluid_player_stop(static_cast<fluid_player_t*>(m_player));
    fluid_synth_all_notes_off(static_cast<fluid_synth_t*>(m_synth->m_synth), -1);
}

bool MidiPlayer::IsPlaying()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    return fluid_player_get_status(static_cast<fluid_player_t*>(m_player)) == FLUID_PLAYER_PLAYING;
}

int MidiPlayer::GetTick()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    return fluid_player_get_current_tick(static_cast<fluid_player_t*>(m_player));
}

} // namespace platform
