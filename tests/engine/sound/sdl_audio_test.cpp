// A generated tone played end to end through SDL2's audio device on its dummy driver: the
// factory opens the real output, SDL's audio thread drives the mixer, the sound plays to
// its end and stops by itself.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/sound/sound_object_factory.h"
#include "platform/midi_synth.h"
#include "tests/engine/sound/sound_fixture.h"
#include "tests/platform/await.h"

namespace {

using namespace orvascoEngine;

class SdlAudioTest : public vdr_test::TempBase {};

TEST_F(SdlAudioTest, ToneEndsOnTheDummyDriver)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(platform::GetAudioBackend(), platform::AudioBackend::Sdl);
    std::vector<std::uint8_t> tone;
    for (int i = 0; i < 4800; ++i) { // 0.1 s of 440 Hz stereo
        auto v = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 48000.0));
        vdr_test::PutLe16(&tone, static_cast<std::uint16_t>(v));
        vdr_test::PutLe16(&tone, static_cast<std::uint16_t>(v));
    }
    vdr_test::WriteFileBytes(root / "tone.wav", vdr_test::BuildWave(tone));
    CSoundObjectFactory factory;
    ref_ptr<ISoundObject> sound = factory.CreateSound("tone.wav");
    ASSERT_EQ(sound->GetType(), kSoundWaveSwitchable);
    EXPECT_EQ(sound->GetLength(), 100);
    ASSERT_EQ(sound->Play(), 0);
    EXPECT_TRUE(sound->IsPlay());
    // The device plays it out in real time.
    vdr_test::AwaitObserved("the tone to play out", [&] { return !sound->IsPlay(); }, std::chrono::milliseconds(10));
    EXPECT_EQ(sound->GetCurrentPos(), 0);
}

// A process ended by exit() from one of its threads while SDL's audio thread still mixes the
// process's synthesiser (a library gave up on the display under a running game): the exit
// handlers destroy the synthesiser, and the device must not read it afterwards.
TEST(SdlAudioExitDeathTest, ExitWhileTheSynthesiserIsMixedEndsCleanly)
{
    if (!platform::IsSoundFontFile(platform::kDefaultSoundFont))
        GTEST_SKIP() << "no General MIDI SoundFont at " << platform::kDefaultSoundFont;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Registered before the synthesiser is made, so run after it is destroyed: the
            // device's thread gets periods enough to mix what is gone.
            std::atexit([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
            platform::MidiSynth& synth = platform::ProcessMidiSynth();
            if (!synth.WaitOpen())
                _exit(3);
            // Held by nothing that exit() destroys, as the game's device is when its thread
            // never returns.
            static platform::SoundDevice* device = new platform::SoundDevice();
            if (device->Open() != 0)
                _exit(4);
            device->Mixer().AddVoice(&synth);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
