#include "platform/midi_synth.h"

#include <sys/types.h>

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/frame_yield.h"

namespace platform {

struct MidiSynth::Impl {
    fluid_settings_t* settings = nullptr;
    // Whether the load gives way to the game's frames, and how often it did.
    bool yieldToFrames = RunsOnOneCore();
    std::atomic<int> loadWaits{0};
    // The load read the font's sample block (the library shares a font's samples between the
    // synthesisers of a process that hold it: a second load reads none).
    std::atomic<bool> samplesRead{false};
    // A player was started while the font loads: a sound waits for the load.
    std::atomic<bool> awaited{false};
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

std::atomic<int> g_fontLoads{0};

// The font's samples load on the calling thread alone. The library would otherwise spread
// them over a team of OpenMP threads that spin while they wait; the load is off the game's
// thread already, and on one core those threads would take the game's time.
void LoadOnThisThreadOnly()
{
    using SetThreads = void (*)(int);
    if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        set(1);
}

// The font's file as the library reads it, a step at a time. The library reads the font's
// lists in many small reads and its samples in one large one; each small read, and each
// slice of a large one, is a step after which the game's frame may take the core. After the
// samples are read the library works on them and on the presets for tens of milliseconds with
// no read to give way at; that last stretch keeps the thread's priority. Lowered, it lost the
// core for tens of milliseconds at a time to another program of the game's priority, and it
// grows its heap a page at a time, each growth under the process's memory-map lock: the game
// thread's next allocation waited for that lock, and so for the other program, far longer
// than the stretch's own share of a frame would cost. Once a sound waits for the font, the
// load gives way no more.
struct YieldingFontFile {
    std::FILE* file = nullptr;
    FrameYield yield;
};

// The load in progress on this thread: whether it yields, and where it counts its waits.
struct FontLoad {
    bool yieldToFrames = false;
    std::atomic<int>* waits = nullptr;
    const std::atomic<bool>* awaited = nullptr;
    std::atomic<bool>* samplesRead = nullptr;
};
thread_local FontLoad* t_loading = nullptr;

constexpr std::size_t kReadSlice = 64 * 1024;

// A sound waits for the load in progress: it gives way no more and keeps its priority.
bool SoundWaitsForLoad()
{
    return t_loading && t_loading->awaited && t_loading->awaited->load();
}

void* OpenFontFile(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    return new YieldingFontFile{file, FrameYield(t_loading && t_loading->yieldToFrames)};
}

int ReadFontFile(void* buffer, fluid_long_long_t count, void* handle)
{
    auto* font = static_cast<YieldingFontFile*>(handle);
    if (count < 0)
        return FLUID_FAILED;
    auto* into = static_cast<unsigned char*>(buffer);
    auto left = static_cast<std::size_t>(count);
    const bool samples = left > kReadSlice;
    while (left > 0) {
        if (!SoundWaitsForLoad())
            font->yield.Step();
        const std::size_t slice = std::min(left, kReadSlice);
        if (std::fread(into, 1, slice, font->file) != slice)
            return FLUID_FAILED;
        into += slice;
        left -= slice;
    }
    if (samples && t_loading && t_loading->samplesRead)
        *t_loading->samplesRead = true;
    return FLUID_OK;
}

int SeekFontFile(void* handle, fluid_long_long_t offset, int origin)
{
    auto* font = static_cast<YieldingFontFile*>(handle);
    return fseeko(font->file, static_cast<off_t>(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
}

fluid_long_long_t TellFontFile(void* handle)
{
    return ftello(static_cast<YieldingFontFile*>(handle)->file);
}

int CloseFontFile(void* handle)
{
    auto* font = static_cast<YieldingFontFile*>(handle);
    if (t_loading)
        *t_loading->waits += font->yield.Waits();
    const int closed = std::fclose(font->file);
    delete font;
    return closed == 0 ? FLUID_OK : FLUID_FAILED;
}

} // namespace

bool IsSoundFontFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char head[12];
    const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fclose(file);
    return read && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "sfbk", 4) == 0;
}

int SoundFontLoadCount()
{
    return g_fontLoads.load();
}

MidiSynth::MidiSynth() : m_impl(std::make_unique<Impl>()) {}

MidiSynth::~MidiSynth()
{
    // A load still running ends before what it fills in goes.
    m_worker.Join();
    if (m_synth)
        delete_fluid_synth(static_cast<fluid_synth_t*>(m_synth));
    if (m_impl->settings)
        delete_fluid_settings(m_impl->settings);
}

void* MidiSynth::Load(const std::string& soundFont)
{
    QuietLogs();
    m_impl->settings = new_fluid_settings();
    if (!m_impl->settings)
        return nullptr;
    fluid_settings_setnum(m_impl->settings, "synth.sample-rate", kAudioRate);
    fluid_settings_setnum(m_impl->settings, "synth.gain", 0.2);
    // Players follow the rendered samples, not the wall clock.
    fluid_settings_setstr(m_impl->settings, "player.timing-source", "sample");
    fluid_settings_setint(m_impl->settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(m_impl->settings);
    if (!synth)
        return nullptr;
    // The font is read through our file functions, which give way to the game's frames.
    if (fluid_sfloader_t* loader = new_fluid_defsfloader(m_impl->settings)) {
        fluid_sfloader_set_callbacks(loader, OpenFontFile, ReadFontFile, SeekFontFile, TellFontFile, CloseFontFile);
        fluid_synth_add_sfloader(synth, loader);
    }
    ++g_fontLoads;
    LoadOnThisThreadOnly();
    FontLoad load{m_impl->yieldToFrames, &m_impl->loadWaits, &m_impl->awaited, &m_impl->samplesRead};
    t_loading = &load;
    const int loaded = fluid_synth_sfload(synth, soundFont.c_str(), 1);
    t_loading = nullptr;
    if (loaded == FLUID_FAILED) {
        delete_fluid_synth(synth);
        return nullptr;
    }
    return synth;
}

void MidiSynth::YieldToFrames(bool yield)
{
    m_impl->yieldToFrames = yield;
}

int MidiSynth::LoadWaits() const
{
    return m_impl->loadWaits.load();
}

bool MidiSynth::LoadReadSamples() const
{
    return m_impl->samplesRead.load();
}

int MidiSynth::Open(const std::string& soundFont)
{
    OpenInWorker(soundFont);
    return WaitOpen() ? 0 : 1;
}

void MidiSynth::OpenInWorker(const std::string& soundFont, std::function<void()> beforeLoad)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Loaded once: a second call finds the load started.
        if (m_state != State::Closed)
            return;
        m_state = State::Loading;
    }
    const int started = StartWorker([this, soundFont, beforeLoad] {
        if (beforeLoad)
            beforeLoad();
        void* synth = Load(soundFont);
        std::lock_guard<std::mutex> hold(m_lock);
        if (!synth) {
            m_state = State::Failed;
        } else {
            m_synth = synth;
            fluid_synth_set_gain(static_cast<fluid_synth_t*>(m_synth), m_gain);
            m_state = State::Open;
            for (MidiPlayer* player : m_players)
                player->Attach();
        }
        m_loaded.notify_all();
    });
    if (started != 0) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_state = State::Failed;
        }
        // Those already waiting for the load learn that it will not come.
        m_loaded.notify_all();
    }
}

int MidiSynth::StartWorker(std::function<void()> body)
{
    return m_worker.Start(std::move(body));
}

bool MidiSynth::WaitOpen()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_loaded.wait(hold, [this] { return m_state != State::Loading; });
    return m_state == State::Open;
}

bool MidiSynth::IsOpen()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state == State::Open;
}

bool MidiSynth::IsFailed()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state == State::Failed;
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
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_state == State::Closed || m_state == State::Failed || !data || size < 14)
        return nullptr;
    std::unique_ptr<MidiPlayer> made(new MidiPlayer(this, data, size));
    // A player made while the font loads waits for it (Attach).
    if (m_state == State::Open && !made->MakePlayer()) {
        hold.unlock();  // the player's destructor takes the lock
        return nullptr;
    }
    m_players.push_back(made.get());
    return made;
}

void MidiSynth::Mix(float* out, int frames, int outRate)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_synth || frames <= 0)
        return;
    // Nothing plays and no note sounds: once the effects have rung out too (a second), the
    // mixer's silence is left as it is, and rendering resumes with the next song's start.
    bool playing = false;
    for (MidiPlayer* player : m_players)
        playing = playing || player->m_playing;
    if (!playing && fluid_synth_get_active_voice_count(static_cast<fluid_synth_t*>(m_synth)) == 0) {
        if (m_quietFrames >= outRate)
            return;
        m_quietFrames += frames;
    } else {
        m_quietFrames = 0;
    }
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
    m_rendered.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
}

MidiPlayer::~MidiPlayer()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    auto& players = m_synth->m_players;
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
    if (!m_player)
        return;
    auto* player = static_cast<fluid_player_t*>(m_player);
    fluid_player_stop(player);
    delete_fluid_player(player);
    // Notes the player left sounding end with it.
    fluid_synth_all_sounds_off(static_cast<fluid_synth_t*>(m_synth->m_synth), -1);
}

void MidiPlayer::Play(int tick, bool loop)
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    m_playing = true;
    m_loop = loop;
    if (!m_player) {
        m_waitingTick = std::max(tick, 0);
        // Sounds are made ahead of their first play; one that plays now waits for the font.
        if (m_synth->m_state == MidiSynth::State::Loading)
            m_synth->m_impl->awaited = true;
        return;
    }
    Start(tick, loop);
}

void MidiPlayer::Start(int tick, bool loop)
{
    auto* player = static_cast<fluid_player_t*>(m_player);
    // The player reads the file only when the synthesiser first renders it. Until then it has
    // no tracks, and once stopped it refuses a seek past their (empty) length: a seek right
    // after Play was lost. A fresh player takes its first seek at any tick.
    if (tick > 0 && fluid_player_get_status(player) != FLUID_PLAYER_READY &&
        fluid_player_get_total_ticks(player) == 0 && MakePlayer())
        player = static_cast<fluid_player_t*>(m_player);
    // The player plays one pass and runs on past the end, where CheckEnd stops it or, for a
    // looping song, starts it again. The player's own loop reads the file again at every pass,
    // and retried a file it cannot read for ever inside one render.
    // The count is of passes still to start, and the first start takes one itself.
    fluid_player_set_loop(player, m_started ? 0 : 1);
    fluid_player_seek(player, std::max(tick, 0));
    fluid_player_play(player);
    m_startTick = std::max(tick, 0);
    m_started = true;
}

bool MidiPlayer::MakePlayer()
{
    fluid_player_t* player = new_fluid_player(static_cast<fluid_synth_t*>(m_synth->m_synth));
    if (!player)
        return false;
    if (fluid_player_add_mem(player, m_image.data(), m_image.size()) != FLUID_OK) {
        delete_fluid_player(player);
        return false;
    }
    if (m_player) {
        fluid_player_stop(static_cast<fluid_player_t*>(m_player));
        delete_fluid_player(static_cast<fluid_player_t*>(m_player));
    }
    m_player = player;
    m_started = false;
    return true;
}

void MidiPlayer::Attach()
{
    if (m_player || !MakePlayer())
        return;
    if (m_playing)
        Start(m_waitingTick, m_loop);
}

void MidiPlayer::SetEndTick(int tick)
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    m_endTick = tick;
}

void MidiPlayer::CheckEnd()
{
    if (!m_player || !m_playing)
        return;
    auto* player = static_cast<fluid_player_t*>(m_player);
    // The end: the song's last event, or the player stopping by itself (also when it cannot
    // read the file).
    if (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING &&
        (m_endTick <= 0 || fluid_player_get_current_tick(player) < m_endTick))
        return;
    // A player that stopped short of the end could not read the file. It reads the file again
    // at every start, so looping it would read it again at every slice; nor does a song of no
    // length loop. Either ends.
    if (m_loop && m_endTick > 0 && fluid_player_get_current_tick(player) >= m_endTick) {
        Start(0, true);
        return;
    }
    fluid_player_stop(player);
    fluid_synth_all_notes_off(static_cast<fluid_synth_t*>(m_synth->m_synth), -1);
    m_playing = false;
}

void MidiPlayer::Stop()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    m_playing = false;
    if (!m_player)
        return;
    fluid_player_stop(static_cast<fluid_player_t*>(m_player));
    fluid_synth_all_notes_off(static_cast<fluid_synth_t*>(m_synth->m_synth), -1);
    m_playing = false;
}

bool MidiPlayer::IsPlaying()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    if (!m_player)
        return m_playing && m_synth->m_state == MidiSynth::State::Loading;
    return m_playing && fluid_player_get_status(static_cast<fluid_player_t*>(m_player)) == FLUID_PLAYER_PLAYING;
}

int MidiPlayer::GetTick()
{
    std::lock_guard<std::mutex> hold(m_synth->m_lock);
    // Before the font is in, the song waits at its start; after a start, the player moves
    // there only when the synthesiser next renders.
    if (!m_player)
        return m_waitingTick;
    if (m_startTick >= 0)
        return m_startTick;
    return fluid_player_get_current_tick(static_cast<fluid_player_t*>(m_player));
}

MidiSynth& ProcessMidiSynth()
{
    // Destroyed at exit, after every MIDI device has let it go; a load still running is
    // waited for then. A process that ends by exit() from some thread while its game still
    // runs (a library giving up) has its mixers still playing the synthesiser: the audio
    // devices are silenced first, by a handler registered after the synthesiser was made and
    // so run before it is destroyed.
    static MidiSynth synth;
    static const bool silencedFirst = std::atexit(StopAudioOutputs) == 0;
    (void)silencedFirst;
    synth.OpenInWorker(kDefaultSoundFont);
    return synth;
}

} // namespace platform
