// MIDI: the tempo map of standard MIDI files, and MIDI sounds played by the synthesiser
// through the manual backend, where positions follow the rendered samples.
#include "engine/core/sjis_text.h"
#include "engine/sound/midi_output.h"
#include "platform/midi_synth.h"
#include "engine/sound/smf_tempo_map.h"
#include "engine/sound/sound_object_factory.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/engine/sound/sound_fixture.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace orvascoEngine;

void PutBe32(std::vector<std::uint8_t>* out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutVarLen(std::vector<std::uint8_t>* out, std::uint32_t v)
{
    std::uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n-- > 0)
        out->push_back(static_cast<std::uint8_t>(bytes[n] | (n ? 0x80 : 0)));
}

void PutTempo(std::vector<std::uint8_t>* track, std::uint32_t delta, std::uint32_t us)
{
    PutVarLen(track, delta);
    track->insert(track->end(), {0xFF, 0x51, 0x03, std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us)});
}

std::vector<std::uint8_t> Smf(int format, int division, const std::vector<std::vector<std::uint8_t>>& tracks)
{
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd'};
    PutBe32(&out, 6);
    out.insert(out.end(), {0, std::uint8_t(format), 0, std::uint8_t(tracks.size()), std::uint8_t(division >> 8),
                           std::uint8_t(division)});
    for (const auto& t : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        PutBe32(&out, static_cast<std::uint32_t>(t.size()));
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// 120 bpm for two beats, then 240 bpm for two beats with notes throughout: 1.5 s. Each
// note is sounded with running status.
std::vector<std::uint8_t> TempoChangeSong()
{
    std::vector<std::uint8_t> t;
    PutTempo(&t, 0, 500000);
    t.insert(t.end(), {0x00, 0xC0, 0x00}); // piano
    for (int beat = 0; beat < 4; ++beat) {
        PutVarLen(&t, 0);
        t.insert(t.end(), {0x90, std::uint8_t(60 + beat), 100});
        PutVarLen(&t, 480);
        t.insert(t.end(), {std::uint8_t(60 + beat), 0}); // running status, velocity 0
        if (beat == 1)
            PutTempo(&t, 0, 250000);
    }
    t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
    return Smf(0, 480, {t});
}

TEST(SmfTempoMapTest, LengthAndConversionsFollowTheTempoChanges)
{
    std::vector<std::uint8_t> song = TempoChangeSong();
    CSmfTempoMap map;
    ASSERT_EQ(map.Parse(song.data(), static_cast<std::uint32_t>(song.size())), 0);
    EXPECT_EQ(map.GetTotalTicks(), 1920);
    EXPECT_EQ(map.GetLengthMs(), 1500);
    struct Case {
        std::int64_t ticks, ms;
    };
    for (Case c : {Case{0, 0}, Case{480, 500}, Case{960, 1000}, Case{1440, 1250}, Case{1920, 1500}}) {
        EXPECT_EQ(map.TicksToMs(c.ticks), c.ms) << c.ticks;
        EXPECT_EQ(map.MsToTicks(c.ms), c.ticks) << c.ms;
    }
}

TEST(SmfTempoMapTest, TempoOnAnotherTrackAndDamagedFiles)
{
    std::vector<std::uint8_t> conductor;
    PutTempo(&conductor, 960, 1000000);
    conductor.insert(conductor.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> notes = {0x00, 0x90, 60, 100};
    PutVarLen(&notes, 1920);
    notes.insert(notes.end(), {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> song = Smf(1, 480, {conductor, notes});
    CSmfTempoMap map;
    ASSERT_EQ(map.Parse(song.data(), static_cast<std::uint32_t>(song.size())), 0);
    EXPECT_EQ(map.GetLengthMs(), 1000 + 2000);

    // Every cut of the file parses without reading past it.
    for (std::size_t n = 0; n < song.size(); ++n) {
        std::vector<std::uint8_t> cut(song.begin(), song.begin() + n);
        map.Parse(cut.data(), static_cast<std::uint32_t>(cut.size()));
        EXPECT_LE(map.GetTotalTicks(), 1920);
    }
    EXPECT_EQ(map.Parse(song.data(), 13), 1);
    std::vector<std::uint8_t> noDivision = Smf(0, 0, {notes});
    EXPECT_EQ(map.Parse(noDivision.data(), static_cast<std::uint32_t>(noDivision.size())), 1);
}

// The damaged file that once froze the synthesiser: the header says two tracks, the one track
// chunk has a note on and no end event.
std::vector<std::uint8_t> TwoTracksDeclaredOneWithoutEnd()
{
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96, 'M', 'T', 'r', 'k'};
    const std::vector<std::uint8_t> track = {0x00, 0x90, 60, 100};
    PutBe32(&out, static_cast<std::uint32_t>(track.size()));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

// A file whose chunks do not match its header is refused before any byte of it is played.
TEST(SmfTempoMapTest, FilesWhoseChunksDoNotMatchTheirHeaderAreRefused)
{
    const std::vector<std::uint8_t> end = {0x00, 0xFF, 0x2F, 0x00};
    std::vector<std::uint8_t> note = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0};
    std::vector<std::uint8_t> ended = note;
    ended.insert(ended.end(), end.begin(), end.end());
    std::vector<std::uint8_t> lengthPastTheFile = Smf(0, 96, {ended});
    lengthPastTheFile[21] += 1;  // the track's length byte
    std::vector<std::uint8_t> noStatusYet = {0x00, 60, 100};
    noStatusYet.insert(noStatusYet.end(), end.begin(), end.end());
    std::vector<std::uint8_t> cutEvent = {0x00, 0x90, 60};
    std::vector<std::uint8_t> cutMeta = {0x00, 0xFF, 0x51, 0x03, 0x07};
    // Meta and system-exclusive events cancel running status: the data bytes after one have no
    // status (the synthesiser's player read them as another meta or system-exclusive event).
    std::vector<std::uint8_t> afterMeta = {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x01, 'a', 0x60, 60, 0};
    afterMeta.insert(afterMeta.end(), end.begin(), end.end());
    std::vector<std::uint8_t> afterSysex = {0x00, 0x90, 60, 100, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x60, 60, 0};
    afterSysex.insert(afterSysex.end(), end.begin(), end.end());
    std::vector<std::uint8_t> afterEscape = {0x00, 0x90, 60, 100, 0x00, 0xF7, 0x01, 0xF8, 0x60, 60, 0};
    afterEscape.insert(afterEscape.end(), end.begin(), end.end());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    const Case refused[] = {
        {"two tracks declared, one there without its end", TwoTracksDeclaredOneWithoutEnd()},
        {"two tracks declared, one there", Smf(1, 96, {ended}) /* count patched below */},
        {"a track without its end event", Smf(0, 96, {note})},
        {"a chunk longer than the file", lengthPastTheFile},
        {"running status with no status before it", Smf(0, 96, {noStatusYet})},
        {"running status right after a meta event", Smf(0, 96, {afterMeta})},
        {"running status right after a system-exclusive event", Smf(0, 96, {afterSysex})},
        {"running status right after an escaped event", Smf(0, 96, {afterEscape})},
        {"an event cut by its chunk's end", Smf(0, 96, {cutEvent})},
        {"a meta event cut by its chunk's end", Smf(0, 96, {cutMeta})},
        {"no tracks", Smf(0, 96, {})},
        {"frame timing with no ticks a frame", Smf(0, 0xE700, {ended})},
    };
    for (const Case& c : refused) {
        std::vector<std::uint8_t> file = c.file;
        if (std::string(c.what) == "two tracks declared, one there")
            file[11] = 2;
        CSmfTempoMap map;
        EXPECT_EQ(map.Parse(file.data(), static_cast<std::uint32_t>(file.size())), 1) << c.what;
    }
    // Whole files still read: a foreign chunk between tracks is skipped, bytes after a track's
    // end event inside its chunk are padding.
    std::vector<std::uint8_t> padded = ended;
    padded.insert(padded.end(), {0, 0});
    std::vector<std::uint8_t> withForeign = Smf(1, 96, {ended, padded});
    const std::uint8_t foreign[] = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2};
    withForeign.insert(withForeign.begin() + 14, std::begin(foreign), std::end(foreign));
    CSmfTempoMap map;
    ASSERT_EQ(map.Parse(withForeign.data(), static_cast<std::uint32_t>(withForeign.size())), 0);
    EXPECT_EQ(map.GetTotalTicks(), 0x60);
    // Running status after a channel event, with a meta event before that event, still reads.
    std::vector<std::uint8_t> statusAgain = {0x00, 0xFF, 0x01, 0x01, 'a', 0x00, 0x90, 60, 100, 0x30, 60, 0, 0x30, 62, 90};
    statusAgain.insert(statusAgain.end(), {0x30, 62, 0});
    statusAgain.insert(statusAgain.end(), end.begin(), end.end());
    const std::vector<std::uint8_t> again = Smf(0, 96, {statusAgain});
    ASSERT_EQ(map.Parse(again.data(), static_cast<std::uint32_t>(again.size())), 0);
    EXPECT_EQ(map.GetTotalTicks(), 0x90);
}

class MidiSoundTest : public vdr_test::ManualAudio {
protected:
    void SetUp() override
    {
        ManualAudio::SetUp();
        if (!IsDirectMusicUsable())
            GTEST_SKIP() << "no General MIDI SoundFont";
        // Positions below count from the first rendered sample: the font is in by then.
        ASSERT_TRUE(WaitForMidiSynth());
        WriteFixture("song.mid", TempoChangeSong());
    }
    CSoundObjectFactory factory;
};

TEST_F(MidiSoundTest, PlaysStopsAndResumesWhereItStopped)
{
    ref_ptr<ISoundObject> song = factory.CreateSound("song.mid");
    ASSERT_EQ(song->GetType(), kSoundMidi);
    EXPECT_EQ(song->GetLength(), 1500);
    EXPECT_EQ(song->GetCurrentPos(), -2); // never started
    ASSERT_EQ(song->Play(), 0);
    std::vector<float> out = Render(24000);
    EXPECT_TRUE(song->IsPlay());
    EXPECT_NEAR(song->GetCurrentPos(), 500, 15);
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f);

    song->Stop();
    EXPECT_FALSE(song->IsPlay());
    Render(4800);
    EXPECT_NEAR(song->GetCurrentPos(), 500, 15);
    ASSERT_EQ(song->Replay(), 0);
    EXPECT_TRUE(song->IsPlay());
    Render(12000);
    // 250 ms more: into the faster half, so the ticks tell.
    EXPECT_NEAR(song->GetCurrentPos(), 750, 15);
    // Play starts from the beginning.
    ASSERT_EQ(song->Play(), 0);
    Render(4800);
    EXPECT_NEAR(song->GetCurrentPos(), 100, 15);
    // A non-looping song ends by itself and then reports not playing.
    Render(48000 * 2);
    EXPECT_FALSE(song->IsPlay()) << song->GetCurrentPos();
    // Looping, it starts again at its end.
    song->SetLoopPlay(true);
    ASSERT_EQ(song->Play(), 0);
    Render(48000 * 2);
    EXPECT_TRUE(song->IsPlay());
    EXPECT_NEAR(song->GetCurrentPos(), 500, 30);
}

// Once nothing plays and the last notes have rung out, the synthesiser renders nothing (the
// mixer's silence costs next to nothing); the next song starts at once, sounding from its
// first block, and plays on as before.
TEST_F(MidiSoundTest, AnIdleSynthesiserRendersNothingAndTheNextSongStartsAtOnce)
{
    platform::MidiSynth& synth = platform::ProcessMidiSynth();
    // As an audio device asks: blocks of 1,024 frames.
    const auto renderInBlocks = [](int blocks) {
        std::vector<float> all;
        for (int i = 0; i < blocks; ++i) {
            std::vector<float> block = Render(1024);
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    };
    ref_ptr<ISoundObject> song = factory.CreateSound("song.mid");
    ASSERT_EQ(song->Play(), 0);
    // The song (1.5 s) ends, then its notes' and the effects' tails ring out.
    renderInBlocks(48 * 4);
    ASSERT_FALSE(song->IsPlay());
    std::uint64_t before = synth.RenderedFrames();
    std::vector<float> idle = renderInBlocks(48);
    EXPECT_EQ(synth.RenderedFrames(), before) << "the idle synthesiser rendered";
    EXPECT_TRUE(std::all_of(idle.begin(), idle.end(), [](float v) { return v == 0.0f; }));

    ASSERT_EQ(song->Play(), 0);
    std::vector<float> out = Render(4800);
    EXPECT_EQ(synth.RenderedFrames(), before + 4800);
    EXPECT_NEAR(song->GetCurrentPos(), 100, 15);
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f);
    // A song that is playing keeps the synthesiser rendering through its rests.
    Render(19200);
    EXPECT_EQ(synth.RenderedFrames(), before + 24000);
    EXPECT_NEAR(song->GetCurrentPos(), 500, 15);
    song->Stop();
}

// A song that ended by itself stays at its end; Play starts again from the beginning at once,
// before anything is rendered.
TEST_F(MidiSoundTest, PositionFollowsTheSongToItsEndAndBack)
{
    ref_ptr<ISoundObject> song = factory.CreateSound("song.mid");
    ASSERT_EQ(song->GetType(), kSoundMidi);
    ASSERT_EQ(song->Play(), 0);
    Render(24000);
    song->Stop(); // a kept position from before the end must not come back
    ASSERT_EQ(song->Replay(), 0);
    Render(48000 * 2);
    ASSERT_FALSE(song->IsPlay());
    EXPECT_NEAR(song->GetCurrentPos(), 1500, 15);
    EXPECT_EQ(song->Stop(), 0);
    EXPECT_NEAR(song->GetCurrentPos(), 1500, 15);
    ASSERT_EQ(song->Play(), 0);
    EXPECT_EQ(song->GetCurrentPos(), 0);
    Render(4800);
    EXPECT_NEAR(song->GetCurrentPos(), 100, 15);
    Render(48000 * 2);
    ASSERT_FALSE(song->IsPlay());
    EXPECT_NEAR(song->GetCurrentPos(), 1500, 15);
    // Resumed from a kept position, the report is that position until the synthesiser runs.
    ASSERT_EQ(song->Play(), 0);
    Render(24000);
    song->Stop();
    const int kept = song->GetCurrentPos();
    EXPECT_NEAR(kept, 500, 15);
    ASSERT_EQ(song->Replay(), 0);
    EXPECT_EQ(song->GetCurrentPos(), kept);
}

TEST_F(MidiSoundTest, OneVolumeForAllAndOneSongAtATime)
{
    ref_ptr<ISoundObject> a = factory.CreateSound("song.mid");
    ref_ptr<ISoundObject> b = factory.CreateSound("SONG.MID");
    ASSERT_EQ(a->GetType(), kSoundMidi);
    ASSERT_EQ(b->GetType(), kSoundMidi);
    EXPECT_EQ(a->SetVolume(-1200), 0);
    EXPECT_EQ(b->GetVolume(), -1200);
    a->Play();
    Render(480);
    b->Play();
    Render(480);
    EXPECT_FALSE(a->IsPlay());
    EXPECT_TRUE(b->IsPlay());
    // Pause and Stop are one operation; Replay needs as many calls.
    b->Pause();
    b->Pause();
    EXPECT_EQ(b->Replay(), 0);
    EXPECT_FALSE(b->IsPlay());
    EXPECT_EQ(b->Replay(), 0);
    EXPECT_TRUE(b->IsPlay());
}

TEST_F(MidiSoundTest, MissingOrDamagedFilesAreSilent)
{
    EXPECT_EQ(factory.CreateSound("none.mid")->GetType(), kSoundSilent);
    WriteFixture("junk.mid", std::vector<std::uint8_t>(40, 0x33));
    EXPECT_EQ(factory.CreateSound("junk.mid")->GetType(), kSoundSilent);
    // The file that froze the synthesiser never reaches it: silent, with a line in the log.
    WriteFixture("damaged.mid", TwoTracksDeclaredOneWithoutEnd());
    orvascoEngine::test::CScopedLogCapture log;
    ref_ptr<ISoundObject> damaged = factory.CreateSound("damaged.mid");
    EXPECT_EQ(damaged->GetType(), kSoundSilent);
    EXPECT_EQ(damaged->Play(), 0);
    Render(4800);  // once never returned inside the synthesiser
    const std::vector<std::string> texts = log.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        SJIS("CMIDIOutputDM::Open 標準MIDIファイルとして壊れている ") + "damaged.mid"),
              texts.end());
    EXPECT_TRUE(factory.GetSoundList().empty());
    // Asked directly, the sound says the file is no standard MIDI file.
    ref_ptr<ISoundObject> direct = factory.CreateMidiSound();
    ASSERT_EQ(direct->GetType(), kSoundMidi);
    EXPECT_EQ(direct->Open("damaged.mid"), 3);
    EXPECT_EQ(direct->Open("none.mid"), 1);
    // Running status after a meta event: the tempo map and the player would read different
    // events, so the player never gets it.
    WriteFixture("after_meta.mid", Smf(0, 96, {{0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x01, 'a', 0x00, 60, 0x40, 0x60,
                                                0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}}));
    ref_ptr<ISoundObject> afterMeta = factory.CreateSound("after_meta.mid");
    EXPECT_EQ(afterMeta->GetType(), kSoundSilent);
    EXPECT_EQ(afterMeta->Play(), 0);
    Render(4800);
}

// A MIDI file far larger than any song (a sparse file one byte past the tracks' limit, so the
// test reads nothing) is refused before it is read, with one log line that names it: the sound
// is silent and the file was never read whole.
TEST_F(MidiSoundTest, AFileFarLargerThanAnySongIsRefusedUnread)
{
    vdr_test::ExpectRefusedUnread(WriteFixture("join.mid", TempoChangeSong()), "join.mid", [&] {
        EXPECT_EQ(factory.CreateSound("join.mid")->GetType(), kSoundSilent);
    });
}

// The synthesiser's player cannot read a file timed in SMPTE frames; played in a loop it
// retried the file for ever inside one render and froze the mixer. Such a file is refused with
// a log line before the synthesiser sees it, and its length stays readable from the tempo map.
TEST_F(MidiSoundTest, FilesTimedInSmpteFramesAreRefusedBeforeTheSynthesiser)
{
    std::vector<std::uint8_t> t = {0x00, 0x93, 50, 100};
    PutVarLen(&t, 40);
    t.insert(t.end(), {0x83, 50, 0, 0x00, 0xFF, 0x2F, 0x00});
    const std::vector<std::uint8_t> file = Smf(0, 0xE728, {t}); // 25 frames a second, 40 ticks a frame
    CSmfTempoMap map;
    ASSERT_EQ(map.Parse(file.data(), static_cast<std::uint32_t>(file.size())), 0);
    EXPECT_EQ(map.GetLengthMs(), 40);
    WriteFixture("frames.mid", file);
    orvascoEngine::test::CScopedLogCapture log;
    ref_ptr<ISoundObject> song = factory.CreateSound("frames.mid");
    EXPECT_EQ(song->GetType(), kSoundSilent);
    song->SetLoopPlay(true);
    EXPECT_EQ(song->Play(), 0);
    Render(4800);
    const std::vector<std::string> texts = log.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("frames.mid") != std::string::npos; }));
    // Refused as a damaged file is: the file is not one the synthesiser can take.
    ref_ptr<ISoundObject> direct = factory.CreateMidiSound();
    ASSERT_EQ(direct->GetType(), kSoundMidi);
    EXPECT_EQ(direct->Open("frames.mid"), 3);
    EXPECT_EQ(direct->GetLength(), -2);
}

// A song made while the synthesiser could play, asked once it no longer can (no audio device):
// every call that needs the synthesiser answers -1.
TEST_F(MidiSoundTest, WithoutTheSynthesiserEveryCallAnswersMinusOne)
{
    ref_ptr<ISoundObject> song = factory.CreateSound("song.mid");
    ASSERT_EQ(song->GetType(), kSoundMidi);
    ASSERT_EQ(song->Play(), 0);
    platform::SetAudioBackend(platform::AudioBackend::None);
    ASSERT_FALSE(IsDirectMusicUsable());
    EXPECT_EQ(song->Open("song.mid"), -1);
    EXPECT_EQ(song->Play(), -1);
    EXPECT_EQ(song->Replay(), -1);
    EXPECT_EQ(song->SetCurrentPos(100), -1);
    EXPECT_EQ(song->GetCurrentPos(), -1);
    EXPECT_EQ(song->GetLength(), -1);
    EXPECT_EQ(song->SetVolume(-100), -1);
    EXPECT_EQ(song->GetVolume(), -1);
    platform::SetAudioBackend(platform::AudioBackend::Manual);
}

// A song whose events the synthesiser's player cannot read (a system real-time byte where an
// event's status goes: the tempo map skips it, the player refuses the whole file) played in a
// loop: the player's own loop retried the file for ever inside one render. The engine restarts
// songs at their end itself, and a render returns.
TEST_F(MidiSoundTest, ALoopedSongThePlayerCannotReadDoesNotFreezeTheMixer)
{
    std::vector<std::uint8_t> t = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFA, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    const std::vector<std::uint8_t> file = Smf(0, 96, {t});
    CSmfTempoMap map;
    ASSERT_EQ(map.Parse(file.data(), static_cast<std::uint32_t>(file.size())), 0);
    WriteFixture("realtime.mid", file);
    ref_ptr<ISoundObject> song = factory.CreateSound("realtime.mid");
    ASSERT_EQ(song->GetType(), kSoundMidi);
    song->SetLoopPlay(true);
    ASSERT_EQ(song->Play(), 0);
    Render(4800);
    EXPECT_GE(song->GetCurrentPos(), 0);
    EXPECT_EQ(song->Stop(), 0);
    EXPECT_FALSE(song->IsPlay());
}

// The synthesiser's player reads the file again at every start, and a looped song was started
// again whenever the player stopped. A file the tempo map reads and the player cannot (a system
// real-time byte where an event's status goes) stopped it in the slice it started, so the file
// was read again at every slice of every render: one whose bad length asked for 168 MB a time
// held the mixer for minutes. The song ends instead.
TEST_F(MidiSoundTest, ALoopedSongThePlayerCannotReadEndsRatherThanBeingReadAtEverySlice)
{
    std::vector<std::uint8_t> t = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFA, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    const std::vector<std::uint8_t> file = Smf(0, 96, {t});
    CSmfTempoMap map;
    ASSERT_EQ(map.Parse(file.data(), static_cast<std::uint32_t>(file.size())), 0);
    EXPECT_EQ(map.GetTotalTicks(), 0x60);
    WriteFixture("unreadable.mid", file);
    ref_ptr<ISoundObject> song = factory.CreateSound("unreadable.mid");
    ASSERT_EQ(song->GetType(), kSoundMidi);
    song->SetLoopPlay(true);
    ASSERT_EQ(song->Play(), 0);
    Render(4800);
    EXPECT_FALSE(song->IsPlay());
    EXPECT_EQ(song->GetCurrentPos(), 0);
    // Asked again, it is read once more and ends again.
    ASSERT_EQ(song->Play(), 0);
    Render(4800);
    EXPECT_FALSE(song->IsPlay());
}

// The player reads the file only when the synthesiser first renders it; a seek right after
// Play, before anything is rendered, was refused for want of tracks and the song played from
// its start.
TEST_F(MidiSoundTest, ASeekRightAfterPlayTakesEffect)
{
    ref_ptr<ISoundObject> song = factory.CreateSound("song.mid");
    ASSERT_EQ(song->GetType(), kSoundMidi);
    ASSERT_EQ(song->Play(), 0);
    ASSERT_EQ(song->SetCurrentPos(1100), 0);
    EXPECT_EQ(song->GetCurrentPos(), 1100);
    Render(4800);
    EXPECT_TRUE(song->IsPlay());
    EXPECT_NEAR(song->GetCurrentPos(), 1200, 15);
    // Also after a Stop, and looped.
    song->Stop();
    song->SetLoopPlay(true);
    ASSERT_EQ(song->Play(), 0);
    ASSERT_EQ(song->SetCurrentPos(500), 0);
    Render(4800);
    EXPECT_NEAR(song->GetCurrentPos(), 600, 15);
}

// A song longer than the millisecond count holds (a note of 0x0FFFFFFF ticks at the slowest
// tempo, about 52 days): its length and position stay counts of milliseconds from 0 up to the
// largest, also near the end and when a position past the end is asked for.
TEST_F(MidiSoundTest, PositionsOfASongLongerThanTheCountHoldsStayInRange)
{
    std::vector<std::uint8_t> t;
    PutTempo(&t, 0, 0xFFFFFF);
    t.insert(t.end(), {0x00, 0x90, 60, 100});
    PutVarLen(&t, 0x0FFFFFFF);
    t.insert(t.end(), {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    WriteFixture("long.mid", Smf(0, 1000, {t}));
    ref_ptr<ISoundObject> song = factory.CreateSound("long.mid");
    ASSERT_EQ(song->GetType(), kSoundMidi);
    const int length = song->GetLength();
    EXPECT_EQ(length, INT32_MAX);
    ASSERT_EQ(song->Play(), 0);
    Render(4800);
    for (int asked : {length - 20, length}) {
        ASSERT_EQ(song->SetCurrentPos(asked), 0);
        Render(24000);
        const int at = song->GetCurrentPos();
        EXPECT_GE(at, length - 40) << asked;
        EXPECT_LE(at, length) << asked;
    }
}

} // namespace
