// The SoundFont is loaded once per process, on a worker: a MIDI sound started before the load
// ends waits for it instead of holding up the frame that started it, and is not lost.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/midi_output.h"
#include "engine/sound/sound_object_factory.h"
#include "platform/frame_yield.h"
#include "platform/midi_synth.h"
#include "platform/thread.h"
#include "tests/engine/sound/sound_fixture.h"
#include "tests/platform/await.h"

namespace {

using namespace orvascoEngine;

// One piano note held for a second at 120 bpm (960 ticks of 480 a beat), then the end.
std::vector<std::uint8_t> OneNoteSong()
{
    std::vector<std::uint8_t> track = {0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100, 0x87, 0x40, 0x80, 60, 0,
                                       0x00, 0xFF, 0x2F, 0x00};
    std::vector<std::uint8_t> song = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                      'M', 'T', 'r', 'k', 0, 0, 0, std::uint8_t(track.size())};
    song.insert(song.end(), track.begin(), track.end());
    return song;
}

float Peak(const std::vector<float>& samples)
{
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

TEST(MidiFontLoadTest, AProbeLooksAtTheHeaderOnly)
{
    const std::string notFont = (std::filesystem::temp_directory_path() / "vdr_not_a_font.sf2").string();
    std::ofstream(notFont, std::ios::binary) << std::string("RIFF\0\0\0\0WAVEfmt ", 16);
    EXPECT_FALSE(platform::IsSoundFontFile(notFont));
    std::filesystem::remove(notFont);
    EXPECT_FALSE(platform::IsSoundFontFile("/nonexistent/font.sf2"));
    if (!platform::IsSoundFontFile(platform::kDefaultSoundFont))
        GTEST_SKIP() << "no General MIDI SoundFont";
    const int before = platform::SoundFontLoadCount();
    EXPECT_TRUE(IsDirectMusicUsable());
    EXPECT_EQ(platform::SoundFontLoadCount(), before) << "the probe loaded the font";
}

// A load held back at its start: the player is made, started, stopped and started again while
// the worker waits, and it plays from its start once the font is in.
TEST(MidiFontLoadTest, PlayersStartedBeforeTheLoadWaitForItWithoutBlocking)
{
    if (!platform::IsSoundFontFile(platform::kDefaultSoundFont))
        GTEST_SKIP() << "no General MIDI SoundFont";
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::string> events;
    const int loadsBefore = platform::SoundFontLoadCount();
    platform::MidiSynth synth;
    synth.OpenInWorker(platform::kDefaultSoundFont, [&] {
        std::unique_lock<std::mutex> hold(lock);
        // A frame that waited for the load would never release it: the wait gives up after the
        // tests' patience, and the order of the events shows it.
        changed.wait_for(hold, vdr_test::kPatience, [&] { return released; });
        events.push_back("load");
    });
    const std::vector<std::uint8_t> song = OneNoteSong();
    std::unique_ptr<platform::MidiPlayer> player = synth.CreatePlayer(song.data(), song.size());
    ASSERT_NE(player, nullptr);
    player->SetEndTick(960);
    player->Play(0, false);
    EXPECT_TRUE(player->IsPlaying());
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    player->Play(0, false);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->GetTick(), 0);
    std::vector<float> out(4800 * 2, 0.0f);
    synth.Mix(out.data(), 4800, platform::kAudioRate);
    EXPECT_EQ(Peak(out), 0.0f) << "sound before the font";
    {
        std::lock_guard<std::mutex> hold(lock);
        events.push_back("frame");
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE(synth.WaitOpen());
    EXPECT_EQ(events, (std::vector<std::string>{"frame", "load"}));
    EXPECT_EQ(platform::SoundFontLoadCount(), loadsBefore + 1);
    EXPECT_TRUE(player->IsPlaying());
    out.assign(24000 * 2, 0.0f);
    synth.Mix(out.data(), 24000, platform::kAudioRate);
    EXPECT_GT(Peak(out), 0.01f);
    // Half a second in: the song started when the font came, not before.
    EXPECT_NEAR(player->GetTick(), 480, 20);
}

// A synthesiser that notes its loading thread's nice value once the load is done.
class NiceWatchedSynth : public platform::MidiSynth {
public:
    std::atomic<int> loaderNice{-100};

protected:
    int StartWorker(std::function<void()> body) override
    {
        return MidiSynth::StartWorker([this, body] {
            body();
            loaderNice = platform::CurrentThreadNice();
        });
    }
};

// On one core the load gives way to the game's frames between its reads: with a frame drawn
// all the time it waits again and again, each time within its bound, and still ends; with no
// frame drawn it never waits; a load that a sound waits for stops giving way. Every load keeps
// its starter's priority to its end, the last stretch after the samples included: lowered
// there, it was often preempted by another program holding the process's memory-map lock (the
// library grows its heap a page at a time), and the game thread's next allocation waited for
// it behind that program for tens of milliseconds.
TEST(MidiFontLoadTest, TheLoadGivesWayToAFrameAndEndsEvenIfTheFrameNeverDoes)
{
    if (!platform::IsSoundFontFile(platform::kDefaultSoundFont))
        GTEST_SKIP() << "no General MIDI SoundFont";
    const int asker = platform::CurrentThreadNice();
    struct Case {
        const char* name;
        bool yields;
        bool frameDrawn;
        bool soundWaits;
    };
    const std::vector<std::uint8_t> song = OneNoteSong();
    // The first run in a process holds no other synthesiser: every load reads the samples.
    static bool firstRun = true;
    for (const Case& c : {Case{"a frame drawn all the time", true, true, false}, Case{"no frame", true, false, false},
                          Case{"not on one core", false, true, false}, Case{"a sound waits", true, true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.frameDrawn)
            platform::BeginFrameWork();
        NiceWatchedSynth synth;
        synth.YieldToFrames(c.yields);
        // The sound is made, and in the waiting case started, before the load reads anything
        // (the worker waits for it). A sound made ahead and not started waits for nothing.
        std::atomic<bool> made{false};
        synth.OpenInWorker(platform::kDefaultSoundFont, [&] {
            vdr_test::AwaitObserved("the sound made before the load", [&] { return made.load(); });
        });
        std::unique_ptr<platform::MidiPlayer> player = synth.CreatePlayer(song.data(), song.size());
        if (player && c.soundWaits)
            player->Play(0, false);
        made = true;
        ASSERT_NE(player, nullptr);
        // However often it gives way: a frame that never ends holds each wait only to its bound.
        vdr_test::AwaitObserved(
            "the load to end",
            [&] { return (synth.IsOpen() && synth.loaderNice != -100) || synth.IsFailed(); },
            std::chrono::milliseconds(5));
        const bool open = synth.IsOpen();
        platform::EndFrameWork();
        ASSERT_TRUE(open) << "the load failed";
        const bool givesWay = c.yields && !c.soundWaits;
        EXPECT_EQ(synth.LoadWaits() > 0, givesWay && c.frameDrawn);
        // A load whose samples another synthesiser of this process already holds (a repeated
        // run of these tests beside the jingles' shared one) reads none.
        if (firstRun) {
            EXPECT_TRUE(synth.LoadReadSamples());
        }
        EXPECT_EQ(synth.loaderNice.load(), asker) << "the load's last stretch ran at another priority";
        EXPECT_EQ(platform::CurrentThreadNice(), asker);
    }
    firstRun = false;
}

// Whether a thread of this process (by its kernel id) is asleep now.
bool Sleeping(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

// A synthesiser whose loading worker cannot be made. The start lets a waiter begin its wait
// (the load is asked for by then) and fails once the waiter is asleep in it.
class ThreadlessSynth : public platform::MidiSynth {
public:
    std::atomic<bool> asked{false};
    // The waiter's kernel thread id, given just before it waits.
    std::atomic<pid_t> waiter{0};

protected:
    int StartWorker(std::function<void()>) override
    {
        asked = true;
        vdr_test::AwaitObserved("the waiter asleep in its wait for the load",
                                [this] { return waiter != 0 && Sleeping(waiter); });
        return -1;
    }
};

// A load whose worker cannot start fails, and wakes whoever was already waiting for it.
TEST(MidiFontLoadTest, AWorkerThatCannotStartFailsTheLoadAndWakesItsWaiters)
{
    auto synth = std::make_unique<ThreadlessSynth>();
    std::atomic<int> answer{-1};
    std::thread waiting([synth = synth.get(), &answer] {
        vdr_test::AwaitObserved("the load asked for", [synth] { return synth->asked.load(); });
        synth->waiter = static_cast<pid_t>(syscall(SYS_gettid));
        answer = synth->WaitOpen() ? 1 : 0;
    });
    synth->OpenInWorker("/nonexistent/font.sf2");
    EXPECT_TRUE(synth->IsFailed());
    // Bounded: a wait the failure does not wake stays asleep for good.
    if (!vdr_test::AwaitPatiently("the failed load to wake its waiter", [&] { return answer >= 0; })) {
        // Asleep for good: the thread, and the synthesiser it waits on, are let go.
        waiting.detach();
        (void)synth.release();
        FAIL() << "the wait for the failed load never ended";
    }
    waiting.join();
    EXPECT_EQ(answer, 0) << "the wait answered that the synthesiser is open";
}

class MidiJingleTest : public vdr_test::ManualAudio {
protected:
    void SetUp() override
    {
        ManualAudio::SetUp();
        if (!IsDirectMusicUsable())
            GTEST_SKIP() << "no General MIDI SoundFont";
        WriteFixture("jingle.mid", OneNoteSong());
    }
    CSoundObjectFactory factory;
};

// Each jingle is the only MIDI sound, so the device is made and dropped three times; the font
// stays loaded across them.
TEST_F(MidiJingleTest, ThreeJinglesInTurnReadTheFontOnce)
{
    const int before = platform::SoundFontLoadCount();
    for (int jingle = 0; jingle < 3; ++jingle) {
        SCOPED_TRACE(jingle);
        ref_ptr<ISoundObject> sound = factory.CreateSound("jingle.mid");
        ASSERT_EQ(sound->GetType(), kSoundMidi);
        ASSERT_EQ(sound->Play(), 0);
        EXPECT_TRUE(sound->IsPlay());
        ASSERT_TRUE(WaitForMidiSynth());
        EXPECT_GT(Peak(Render(24000)), 0.01f);
        EXPECT_NEAR(sound->GetCurrentPos(), 500, 15);
    }
    EXPECT_TRUE(factory.GetSoundList().empty());
    EXPECT_LE(platform::SoundFontLoadCount() - before, 1);
}

} // namespace
