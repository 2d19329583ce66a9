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
    std::unique_ptr<MidiPlayer> made(new MidiPlayer(this, player));
    m_players.push_back(made.get());
    return made;
}

void MidiSynth::Mix(float* out, int frames, int outRate)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_synth || frames <= 0)
        return;
    m_scratch.assign(std::size_t(frames) * 2, 0.0f);
    // Rendered in slices so that a song's end is met within a few milliseconds.
    constexpr int kSlice = 256;
    for (int at = 0; at < frames; at += kSlice) {
        int n = std::min(kSlice, frames - at);
        float* slice = m_scratch.data() + std::size_t(at) * 2;
        fluid_synth_write_float(static_cast<fluid_synth_t*>(m_synth), n, slice, 0, 2, slice, 1, 2);
        for (MidiPlayer* player : m_players) {
            player->m_startTick = -1;
            player->CheckEnd();
        }
    }
    for (std::size_t i = 0; i < m_scratch.size(); ++i)
        out[i] += m_scratch[i];
}

MidiPlayer::~MidiPlayer()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    auto& players = m_synth->m_players;
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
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
    // The player loops by itself; played once it runs on past the end, where CheckEnd
    // stops it.
    // The count is of passes still to start, and the first start takes one itself.
    fluid_player_set_loop(player, loop ? -1 : (m_started ? 0 : 1));
    fluid_player_seek(player, std::max(tick, 0));
    fluid_player_play(player);
    m_startTick = std::max(tick, 0);
    m_started = true;
    m_playing = true;
    m_loop = loop;
}

void MidiPlayer::SetEndTick(int tick)
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    m_endTick = tick;
}

void MidiPlayer::CheckEnd()
{
    if (!m_playing || m_loop || m_endTick <= 0)
        return;
    auto* player = static_cast<fluid_player_t*>(m_player);
    if (fluid_player_get_current_tick(player) < m_endTick)
        return;
    fluid_player_stop(player);
    fluid_synth_all_notes_off(static_cast<fluid_synth_t*>(m_synth->m_synth), -1);
    m_playing = false;
}

void MidiPlayer::Stop()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    fluid_player_stop(static_cast<fluid_player_t*>(m_player));
    fluid_synth_all_notes_off(static_cast<fluid_synth_t*>(m_synth->m_synth), -1);
    m_playing = false;
}

bool MidiPlayer::IsPlaying()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    return m_playing && fluid_player_get_status(static_cast<fluid_player_t*>(m_player)) == FLUID_PLAYER_PLAYING;
}

int MidiPlayer::GetTick()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    // The player moves to a new start only when the synthesiser next renders.
    if (m_startTick >= 0)
        return m_startTick;
    return fluid_player_get_current_tick(static_cast<fluid_player_t*>(m_player));
}

} // namespace platform
