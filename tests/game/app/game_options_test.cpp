#include "game/app/game_options.h"
#include "game/app/map_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>

#include "engine/files/data_file.h"
#include "engine/files/write_queue.h"
#include "game/app/game_main.h"
#include "game/app/game_map_services.h"
#include "game/audio/volume_curve.h"
#include "game/gui/graphic_object.h"
#include "game/map/view/range_overlay_cell.h"
#include "platform/fake_file_system.h"
#include "platform/file_system.h"
#include "tests/engine/files/files_fixture.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/engine/files/forwarding_file_system.h"
#include "tests/engine/files/gated_file_system.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/gui/gui_test_support.h"

namespace VDR {

// A record in a failure message: its fields in file order.
void PrintTo(const CGameOptions& o, std::ostream* os)
{
    *os << "{version " << o.version << ", full screen " << int{o.fullScreen} << ", depth " << o.colorDepth
        << ", music " << o.musicVolume << ", sound " << o.soundEffectVolume << ", frame skip " << int{o.frameSkip}
        << ", grid " << int{o.mapGrid} << ", " << o.keptNumbers.size() << " numbers, music change "
        << int{o.musicChange} << ", help " << int{o.helpTips} << ", page " << o.saveListPage << ", reserved "
        << int{o.reservedByte1} << " " << int{o.reservedByte2} << " " << int{o.reservedByte3} << ", clear marks "
        << int{o.clearMark1} << " " << int{o.clearMark2} << ", reserved " << o.reservedNumber << ", true end "
        << int{o.trueEndingMark} << "}";
}

} // namespace VDR

namespace {

using orvascoEngine::CSaveArchive;
using VDR::CGameOptions;
using Bytes = std::vector<std::uint8_t>;

void Le32(Bytes* out, std::int32_t v) { vdr_test::PutLe32(out, static_cast<std::uint32_t>(v)); }

Bytes Stored(const CGameOptions& options)
{
    CGameOptions copy = options;
    CSaveArchive archive;
    archive.SerializeObject(&copy);
    return *archive.GetBuffer();
}

// The fields of version 1: version, full screen, depth, two levels, frame skip, grid, the set.
Bytes VersionOneRecord(std::int32_t version)
{
    Bytes b;
    Le32(&b, version);
    b.push_back(0);
    Le32(&b, 16);
    Le32(&b, 30);
    Le32(&b, 40);
    b.push_back(0);
    b.push_back(1);
    Le32(&b, 1);
    Le32(&b, 9);
    return b;
}

int LoadFrom(CGameOptions* options, const Bytes& bytes)
{
    CSaveArchive archive;
    *archive.GetBuffer() = bytes;
    archive.SetStoringFlag(false);
    return options->Load(&archive);
}

TEST(GameOptions, NewRecordIsThirtyNineBytes)
{
    Bytes expected;
    Le32(&expected, 5);
    expected.push_back(1);
    Le32(&expected, 32);
    Le32(&expected, 80);
    Le32(&expected, 80);
    expected.push_back(1);
    expected.push_back(0);
    Le32(&expected, 0);
    expected.insert(expected.end(), {0, 1});
    Le32(&expected, 0);
    expected.insert(expected.end(), {0, 0, 0, 0, 0});
    Le32(&expected, -1);
    expected.push_back(0);
    ASSERT_EQ(expected.size(), 39u);
    EXPECT_EQ(Stored(CGameOptions()), expected);

    CGameOptions withSet;
    withSet.keptNumbers = {7, 3};
    Bytes b = Stored(withSet);
    EXPECT_EQ(Bytes(b.begin() + 19, b.begin() + 31), (Bytes{2, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0}));

    CGameOptions back;
    back.musicVolume = 1;
    ASSERT_EQ(LoadFrom(&back, b), 0);
    EXPECT_EQ(back, withSet);
}

// A record whose later fields all differ from a new record's: a load that leaves one as it was
// shows.
CGameOptions LaterFieldsChanged()
{
    CGameOptions changed;
    changed.helpTips = 0;
    changed.saveListPage = 4;
    changed.reservedByte2 = 9;
    changed.reservedByte3 = 9;
    changed.clearMark1 = 1;
    changed.clearMark2 = 1;
    changed.reservedNumber = 12;
    changed.trueEndingMark = 1;
    return changed;
}

TEST(GameOptions, OlderVersionsLoadWithTheirDefaults)
{
    const CGameOptions changed = LaterFieldsChanged();

    CGameOptions v1 = changed;
    ASSERT_EQ(LoadFrom(&v1, VersionOneRecord(1)), 0);
    EXPECT_EQ(v1.version, 5);
    EXPECT_EQ(v1.colorDepth, 16);
    EXPECT_EQ(v1.musicVolume, 30);
    EXPECT_EQ(v1.soundEffectVolume, 40);
    EXPECT_EQ(v1.mapGrid, 1);
    EXPECT_EQ(v1.keptNumbers, std::set<std::int32_t>{9});
    EXPECT_EQ(v1.helpTips, 1);
    EXPECT_EQ(v1.saveListPage, 0);
    EXPECT_EQ(v1.clearMark1, 0);
    EXPECT_EQ(v1.clearMark2, 0);
    EXPECT_EQ(v1.reservedNumber, -1);
    EXPECT_EQ(v1.trueEndingMark, 0);
    EXPECT_EQ(Stored(v1).size(), 43u); // the next save writes every field

    Bytes four = VersionOneRecord(4);
    four.insert(four.end(), {1, 0});
    Le32(&four, 6);
    four.insert(four.end(), {0, 0, 0, 1, 1});
    Le32(&four, 77);
    CGameOptions v4 = changed;
    ASSERT_EQ(LoadFrom(&v4, four), 0);
    EXPECT_EQ(v4.musicChange, 1);
    EXPECT_EQ(v4.saveListPage, 6);
    EXPECT_EQ(v4.clearMark1, 1);
    EXPECT_EQ(v4.reservedNumber, 77);
    EXPECT_EQ(v4.trueEndingMark, 0);
    EXPECT_EQ(v4.version, 5);

    // A later version: its first 18 fields, kept at version 5 from then on.
    Bytes later = four;
    later[0] = 9;
    later.push_back(1);
    later.insert(later.end(), {0xEE, 0xEE}); // fields this version does not know
    CGameOptions v9;
    ASSERT_EQ(LoadFrom(&v9, later), 0);
    EXPECT_EQ(v9.trueEndingMark, 1);
    EXPECT_EQ(v9.version, 5);
    EXPECT_EQ(Stored(v9)[0], 5);
}

// Records of versions 2 and 3 as those versions wrote them: the fields they hold read from
// their places, every later field at its new-record value, the version 5 from then on.
TEST(GameOptions, VersionsTwoAndThreeLoadTheirFieldsAndTheRestNew)
{
    const CGameOptions changed = LaterFieldsChanged();

    // Version 2: music change on, help tips off, save-list page 7, reserved byte 1 of 3.
    Bytes two = VersionOneRecord(2);
    two.insert(two.end(), {1, 0});
    Le32(&two, 7);
    two.push_back(3);
    // Version 3 adds reserved byte 2.
    Bytes three = VersionOneRecord(3);
    three.insert(three.end(), {0, 1});
    Le32(&three, 2);
    three.insert(three.end(), {4, 5});

    struct Case {
        const char* what;
        const Bytes& file;
        std::uint8_t musicChange, helpTips;
        std::int32_t page;
        std::uint8_t reserved1, reserved2;
    };
    for (const Case& c : {Case{"version 2", two, 1, 0, 7, 3, 0}, Case{"version 3", three, 0, 1, 2, 4, 5}}) {
        SCOPED_TRACE(c.what);
        CGameOptions loaded = changed;
        ASSERT_EQ(LoadFrom(&loaded, c.file), 0);
        EXPECT_EQ(loaded.version, 5);
        EXPECT_EQ(loaded.colorDepth, 16);
        EXPECT_EQ(loaded.soundEffectVolume, 40);
        EXPECT_EQ(loaded.keptNumbers, std::set<std::int32_t>{9});
        EXPECT_EQ(loaded.musicChange, c.musicChange);
        EXPECT_EQ(loaded.helpTips, c.helpTips);
        EXPECT_EQ(loaded.saveListPage, c.page);
        EXPECT_EQ(loaded.reservedByte1, c.reserved1);
        EXPECT_EQ(loaded.reservedByte2, c.reserved2);
        EXPECT_EQ(loaded.reservedByte3, 0);
        EXPECT_EQ(loaded.clearMark1, 0);
        EXPECT_EQ(loaded.clearMark2, 0);
        EXPECT_EQ(loaded.reservedNumber, -1);
        EXPECT_EQ(loaded.trueEndingMark, 0);
        // The next save writes every field of version 5: the 39 bytes of a new record and the
        // one number of the set.
        EXPECT_EQ(Stored(loaded).size(), 43u);
    }
}

TEST(GameOptions, RecordsCutShortChangeNothing)
{
    CGameOptions custom;
    custom.musicVolume = 55;
    custom.keptNumbers = {1, 2};
    const Bytes good = Stored(custom);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        CGameOptions target;
        target.colorDepth = 24;
        const CGameOptions before = target;
        EXPECT_EQ(LoadFrom(&target, Bytes(good.begin(), good.begin() + cut)), CGameOptions::kDamaged) << cut;
        EXPECT_EQ(target, before) << cut;
    }
    // A count of numbers larger than the bytes left is a record cut short too.
    Bytes huge = good;
    for (int i = 0; i < 4; ++i)
        huge[19 + i] = static_cast<std::uint8_t>(0x7FFFFFFFu >> (8 * i));
    CGameOptions target;
    EXPECT_EQ(LoadFrom(&target, huge), CGameOptions::kDamaged);
    EXPECT_EQ(target, CGameOptions());
}

// A version 5 record of a game cleared both ways, with the true end, a set of two numbers and
// every other field away from its new-record value.
CGameOptions ClearedGame()
{
    CGameOptions o;
    o.fullScreen = 0;
    o.colorDepth = 16;
    o.musicVolume = 30;
    o.soundEffectVolume = 70;
    o.frameSkip = 0;
    o.mapGrid = 1;
    o.keptNumbers = {1, 2};
    o.musicChange = 1;
    o.helpTips = 0;
    o.saveListPage = 4;
    o.reservedByte1 = 200;
    o.reservedByte2 = 255;
    o.reservedByte3 = 9;
    o.clearMark1 = 1;
    o.clearMark2 = 1;
    o.reservedNumber = -99999;
    o.trueEndingMark = 1;
    return o;
}

// A record of full length loads whatever its fields hold: a field outside what the game reads
// is brought back into it alone (a switch other than 0 is on, a level outside 0..100 goes to
// its nearer end, an unknown colour depth and a save-list page outside 0..9 take the values a
// new record has), and everything else, the clear marks first of all, is kept.
TEST(GameOptions, AFieldOutsideItsRangeIsMendedAloneAndTheRestLoads)
{
    const CGameOptions cleared = ClearedGame();
    const Bytes good = Stored(cleared);
    ASSERT_EQ(good.size(), 47u);
    // Offsets in a version 5 record whose set holds two numbers.
    struct Case {
        const char* what;
        size_t at;
        int width;
        std::int32_t stored;
        std::function<void(CGameOptions&)> expect;
    };
    const Case cases[] = {
        {"full screen 7", 4, 1, 7, [](CGameOptions& o) { o.fullScreen = 1; }},
        {"full screen 2", 4, 1, 2, [](CGameOptions& o) { o.fullScreen = 1; }},
        {"colour depth 15", 5, 4, 15, [](CGameOptions& o) { o.colorDepth = 32; }},
        {"colour depth -5", 5, 4, -5, [](CGameOptions& o) { o.colorDepth = 32; }},
        {"colour depth 0", 5, 4, 0, [](CGameOptions& o) { o.colorDepth = 32; }},
        {"colour depth 8", 5, 4, 8, [](CGameOptions& o) { o.colorDepth = 8; }},
        {"colour depth 24", 5, 4, 24, [](CGameOptions& o) { o.colorDepth = 24; }},
        {"music level 101", 9, 4, 101, [](CGameOptions& o) { o.musicVolume = 100; }},
        {"music level 100", 9, 4, 100, [](CGameOptions& o) { o.musicVolume = 100; }},
        {"music level 2^31-1", 9, 4, 0x7FFFFFFF, [](CGameOptions& o) { o.musicVolume = 100; }},
        {"sound level -1", 13, 4, -1, [](CGameOptions& o) { o.soundEffectVolume = 0; }},
        {"sound level 0", 13, 4, 0, [](CGameOptions& o) { o.soundEffectVolume = 0; }},
        {"frame skip 200", 17, 1, 200, [](CGameOptions& o) { o.frameSkip = 1; }},
        {"map grid 2", 18, 1, 2, [](CGameOptions& o) { o.mapGrid = 1; }},
        {"music change 2", 31, 1, 2, [](CGameOptions& o) { o.musicChange = 1; }},
        {"help tips 255", 32, 1, 255, [](CGameOptions& o) { o.helpTips = 1; }},
        {"page 10", 33, 4, 10, [](CGameOptions& o) { o.saveListPage = 0; }},
        {"page -123456", 33, 4, -123456, [](CGameOptions& o) { o.saveListPage = 0; }},
        {"page 9", 33, 4, 9, [](CGameOptions& o) { o.saveListPage = 9; }},
        {"page 0", 33, 4, 0, [](CGameOptions& o) { o.saveListPage = 0; }},
        {"clear mark 1 = 3", 40, 1, 3, [](CGameOptions& o) { o.clearMark1 = 1; }},
        {"clear mark 2 = 9", 41, 1, 9, [](CGameOptions& o) { o.clearMark2 = 1; }},
        {"clear mark 2 = 0", 41, 1, 0, [](CGameOptions& o) { o.clearMark2 = 0; }},
        {"reserved number", 42, 4, 5, [](CGameOptions& o) { o.reservedNumber = 5; }},
        {"true ending 2", 46, 1, 2, [](CGameOptions& o) { o.trueEndingMark = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes changed = good;
        for (int i = 0; i < c.width; ++i)
            changed[c.at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.stored) >> (8 * i));
        CGameOptions expected = cleared;
        c.expect(expected);
        CGameOptions target;
        target.musicVolume = 55;
        EXPECT_EQ(LoadFrom(&target, changed), 0);
        EXPECT_EQ(target, expected);
    }
}

// The version and the count of kept numbers decide how much is read: a version of 0 or below
// reads as the first layout (its later fields take their new-record values), and a negative
// count holds no numbers, the fields after it read as they stand.
TEST(GameOptions, AVersionBelowOneAndANegativeCountLoadAsTheLayoutSays)
{
    for (const std::int32_t version : {0, -3}) {
        SCOPED_TRACE(version);
        Bytes record = VersionOneRecord(version);
        record.insert(record.end(), {1, 0, 7, 0, 0, 0}); // bytes of a later layout, not read
        CGameOptions target = ClearedGame();
        ASSERT_EQ(LoadFrom(&target, record), 0);
        EXPECT_EQ(target.version, 5);
        EXPECT_EQ(target.fullScreen, 0);
        EXPECT_EQ(target.colorDepth, 16);
        EXPECT_EQ(target.musicVolume, 30);
        EXPECT_EQ(target.soundEffectVolume, 40);
        EXPECT_EQ(target.frameSkip, 0);
        EXPECT_EQ(target.mapGrid, 1);
        EXPECT_EQ(target.keptNumbers, std::set<std::int32_t>{9});
        EXPECT_EQ(target.musicChange, 0);
        EXPECT_EQ(target.helpTips, 1);
        EXPECT_EQ(target.saveListPage, 0);
        EXPECT_EQ(target.clearMark1, 0);
        EXPECT_EQ(target.reservedNumber, -1);
        EXPECT_EQ(target.trueEndingMark, 0);
    }

    // The set's count -1, with no numbers after it: the rest of the record follows at once.
    const CGameOptions cleared = ClearedGame();
    CGameOptions noNumbers = cleared;
    noNumbers.keptNumbers.clear();
    Bytes record = Stored(noNumbers);
    ASSERT_EQ(record.size(), 39u);
    for (int i = 0; i < 4; ++i)
        record[19 + i] = 0xFF;
    CGameOptions target;
    ASSERT_EQ(LoadFrom(&target, record), 0);
    EXPECT_EQ(target, noNumbers);
}

TEST(GameOptions, VolumeCurve)
{
    struct Case {
        std::int32_t level;
        std::int32_t attenuation;
    };
    const Case cases[] = {{-5, -10000}, {0, -10000}, {1, -8550}, {5, -6750}, {9, -4950},
                          {10, -4500},  {55, -2250}, {80, -1000}, {100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VDR::VolumeToAttenuation(c.level), c.attenuation) << c.level;
}

struct RecordingTargets : VDR::IMusicVolume, VDR::IOptionsHost {
    std::vector<std::string> calls;
    void SetVolume(std::int32_t a) override { calls.push_back("music " + std::to_string(a)); }
    void SetSoundEffectVolume(std::int32_t a) override { calls.push_back("se " + std::to_string(a)); }
    void SetMapGrid(std::uint8_t on) override { calls.push_back("grid " + std::to_string(on)); }
};

TEST(GameOptions, ApplyPushesVolumesAndGrid)
{
    CGameOptions options;
    options.musicVolume = 5;
    options.soundEffectVolume = 100;
    options.mapGrid = 1;
    RecordingTargets targets;
    options.Apply(&targets, &targets);
    EXPECT_EQ(targets.calls, (std::vector<std::string>{"music -6750", "se 0", "grid 1"}));

    RecordingTargets musicOnly;
    EXPECT_THROW(options.Apply(&musicOnly, nullptr), orvascoEngine::OTL::CNullPointerException);
    EXPECT_EQ(musicOnly.calls, (std::vector<std::string>{"music -6750"}));
}

// A square graphic of the map that counts its draws.
class CountingGraphic : public VDR::CGraphicObject {
public:
    void Draw(VDR::CSceneContext&) override { ++draws; }
    int draws = 0;
};

TEST(GameOptions, TheGridSwitchAppliedThroughTheRootDrawsTheGridOnTheMapsCells)
{
    // The options' grid byte, applied by the game root, decides whether a cell of a map shows
    // its grid lines; nothing else on the cell is switched on. The display goes after the root,
    // taking the root's plane factory with it.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    VDR::CGameMain root;
    RecordingTargets music;
    CountingGraphic grid;
    VDR::COverlaySettings settings;
    settings.graphics[VDR::kGridLines] = &grid;
    VDR::CRangeOverlayCell cell{0, 0, 64, 16};
    cell.settings = &settings;
    VDR::test::TestContext t;
    CGameOptions options;
    for (std::uint8_t on : {1, 0, 1, 0}) {
        SCOPED_TRACE(testing::Message() << "grid " << int{on});
        options.mapGrid = on;
        options.Apply(&music, &root);
        grid.draws = 0;
        cell.Process(t.Draw());
        EXPECT_EQ(grid.draws, int{on});
    }
}

TEST(GameOptions, TheMapsSettingsWriteAndApplyOnceAndReadBack)
{
    CGameOptions options;
    options.musicVolume = 85;
    RecordingTargets targets;
    int frameSkips = 0;
    using VDR::CMapSettings;
    VDR::CMapSettingsOfOptions settings(options, &targets, &targets, [&] { ++frameSkips; });
    CMapSettings s = settings.Read();
    EXPECT_EQ(s, (CMapSettings{85, 80, false, true, false, true}));
    s = {80, 0, true, false, true, false};
    settings.Write(s);
    EXPECT_EQ(settings.Read(), s);
    EXPECT_EQ(options.frameSkip, 0);
    EXPECT_EQ(options.musicChange, 1);
    EXPECT_EQ(options.helpTips, 0);
    EXPECT_EQ(frameSkips, 1);
    EXPECT_EQ(targets.calls.size(), 3u);
    EXPECT_EQ(targets.calls.back(), "grid 1");
    EXPECT_EQ(targets.calls[1], "se " + std::to_string(VDR::VolumeToAttenuation(0)));
}

// The map's options panel, as the game gives it to the map, switches the running game's frame
// skip with the record's, both ways.
TEST(GameOptions, TheMapsOptionsPanelSwitchesTheRunningGamesFrameSkip)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    VDR::CGameMain root;
    VDR::CGameMapServices services(&root);
    VDR::IMapSettings* settings = services.MapSettings();
    ASSERT_NE(settings, nullptr);
    for (const bool on : {false, true, false}) {
        SCOPED_TRACE(on);
        VDR::CMapSettings s = settings->Read();
        s.frameSkip = on;
        settings->Write(s);
        EXPECT_EQ(root.Options().frameSkip, on ? 1 : 0);
        EXPECT_EQ(root.FrameSkip(), on);
    }
}

// Every switch, the colour depth, both levels and the save-list page set at once.
void SetEveryField(CGameOptions& o, std::uint8_t on, std::int32_t depth, std::int32_t level, std::int32_t page)
{
    o.fullScreen = o.frameSkip = o.mapGrid = o.musicChange = o.helpTips = on;
    o.clearMark1 = o.clearMark2 = o.trueEndingMark = on;
    o.colorDepth = depth;
    o.musicVolume = o.soundEffectVolume = level;
    o.saveListPage = page;
}

// Only a record whose every field lies within what the game writes passes; one field outside
// is enough to fail, wherever it stands.
TEST(GameOptions, ValuesTheGameWritesNeedEveryFieldWithinItsRange)
{
    struct Case {
        const char* what;
        std::function<void(CGameOptions&)> change;
        bool within;
    };
    const Case cases[] = {
        {"a new record", [](CGameOptions&) {}, true},
        {"every field at its upper end", [](CGameOptions& o) { SetEveryField(o, 1, 32, 100, 9); }, true},
        {"every field at its lower end", [](CGameOptions& o) { SetEveryField(o, 0, 8, 0, 0); }, true},
        {"full screen 2", [](CGameOptions& o) { o.fullScreen = 2; }, false},
        {"colour depth 15", [](CGameOptions& o) { o.colorDepth = 15; }, false},
        {"music level 101", [](CGameOptions& o) { o.musicVolume = 101; }, false},
        {"sound level -1", [](CGameOptions& o) { o.soundEffectVolume = -1; }, false},
        {"frame skip 2", [](CGameOptions& o) { o.frameSkip = 2; }, false},
        {"map grid 2", [](CGameOptions& o) { o.mapGrid = 2; }, false},
        {"music change 2", [](CGameOptions& o) { o.musicChange = 2; }, false},
        {"help tips 2", [](CGameOptions& o) { o.helpTips = 2; }, false},
        {"page 10", [](CGameOptions& o) { o.saveListPage = 10; }, false},
        {"clear mark 1 = 2", [](CGameOptions& o) { o.clearMark1 = 2; }, false},
        {"clear mark 2 = 2", [](CGameOptions& o) { o.clearMark2 = 2; }, false},
        {"true ending 2", [](CGameOptions& o) { o.trueEndingMark = 2; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGameOptions o;
        c.change(o);
        EXPECT_EQ(o.HasValuesTheGameWrites(), c.within);
    }
}

class OptionsFiles : public vdr_test::TempBase {
protected:
    std::filesystem::path SaveFile() { return root / "savedata" / "config.ini"; }
};

TEST_F(OptionsFiles, MigratesTheBaseFoldersFileOnce)
{
    CGameOptions old;
    old.musicVolume = 20;
    old.fullScreen = 0;
    vdr_test::WriteFileBytes(root / "config.ini", Stored(old));
    CGameOptions options;
    VDR::LoadOptions(&options);
    orvascoEngine::FinishQueuedWrites();
    EXPECT_EQ(options, old);
    EXPECT_EQ(vdr_test::ReadFileBytes(SaveFile()), Stored(old));
    EXPECT_TRUE(std::filesystem::exists(root / "config.ini")); // left in place

    // From now on the save folder's file is the one read.
    CGameOptions newer;
    newer.musicVolume = 90;
    vdr_test::WriteFileBytes(SaveFile(), Stored(newer));
    CGameOptions again;
    VDR::LoadOptions(&again);
    EXPECT_EQ(again.musicVolume, 90);
}

TEST_F(OptionsFiles, WithNoFileTheNewRecordIsWritten)
{
    CGameOptions options;
    options.musicVolume = 33; // a record in memory that no file overrides
    CGameOptions expected = options;
    VDR::LoadOptions(&options);
    orvascoEngine::FinishQueuedWrites();
    EXPECT_EQ(options, expected);
    EXPECT_EQ(vdr_test::ReadFileBytes(SaveFile()), Stored(expected));
}

// Forwards to the real file system and notes which threads wrote a file and what was read.
class ThreadNotingFiles final : public vdr_test::CForwardingFileSystem {
public:
    explicit ThreadNotingFiles(platform::IFileSystem& inner) : CForwardingFileSystem(inner) {}
    std::vector<std::thread::id> writers;
    std::vector<std::string> reads;

    std::unique_ptr<platform::IFile> OpenRead(const std::string& path) override
    {
        Note([&] { reads.push_back(path); });
        return m_inner.OpenRead(path);
    }
    std::unique_ptr<platform::IFile> CreateTemporary(const std::string& folder, const std::string& prefix,
                                                     bool privateFile, std::string* path,
                                                     const std::string& replaces) override
    {
        Note([&] { writers.push_back(std::this_thread::get_id()); });
        return m_inner.CreateTemporary(folder, prefix, privateFile, path, replaces);
    }
    std::FILE* OpenStream(const std::string& path, const char* mode) override
    {
        Note([&] { reads.push_back(path); });
        return m_inner.OpenStream(path, mode);
    }

private:
    template <class F>
    void Note(F note)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        note();
    }
    std::mutex m_lock;
};

// The first start (no options file, or only one of the older layout) writes the record on the
// save worker and reads nothing back: the boot does not wait for the disk.
TEST_F(OptionsFiles, AFirstStartWritesTheRecordOffTheCallingThreadAndReadsNothingBack)
{
    CGameOptions old;
    old.musicVolume = 20;
    for (const bool olderLayout : {false, true}) {
        SCOPED_TRACE(olderLayout ? "older layout" : "no file");
        std::filesystem::remove(SaveFile());
        if (olderLayout)
            vdr_test::WriteFileBytes(root / "config.ini", Stored(old));
        ThreadNotingFiles noting(platform::FileSystem());
        platform::ScopedFileSystem installed(noting);
        CGameOptions options;
        options.soundEffectVolume = 44;
        CGameOptions expected = olderLayout ? old : options;
        VDR::LoadOptions(&options);
        orvascoEngine::FinishQueuedWrites();
        EXPECT_EQ(options, expected);
        EXPECT_EQ(vdr_test::ReadFileBytes(SaveFile()), Stored(expected));
        ASSERT_EQ(noting.writers.size(), 1u);
        EXPECT_NE(noting.writers[0], std::this_thread::get_id());
        // Only the look whether the file is there.
        EXPECT_EQ(std::count_if(noting.reads.begin(), noting.reads.end(),
                                [](const std::string& read) { return read.find("savedata") != std::string::npos; }),
                  1);
    }
}

// Opens the gate and waits for the queued writes when it goes, before the file systems the
// writes go through do, whether or not the test got to the end.
class OpenAndFinishAtTheEnd {
public:
    explicit OpenAndFinishAtTheEnd(vdr_test::GatedFileSystem& gate) : m_gate(gate) {}
    ~OpenAndFinishAtTheEnd()
    {
        m_gate.Open();
        orvascoEngine::FinishQueuedWrites();
    }

private:
    vdr_test::GatedFileSystem& m_gate;
};

// The ending's notices store the clear marks. The root's record has them at once, and the file
// is written by the save worker while the calling frame goes on: each write holds the record as
// its call left it, and the writes land in the order of the calls.
TEST_F(OptionsFiles, TheClearMarksAreWrittenOffTheCallingThreadAndReachTheFile)
{
    ASSERT_EQ(VDR::SaveOptions(CGameOptions(), "savedata/"), 0);
    const Bytes before = vdr_test::ReadFileBytes(SaveFile());
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    VDR::CGameMain root;
    // The disk holds every write until the gate opens; the threads are noted as they arrive.
    vdr_test::GatedFileSystem gate(platform::FileSystem());
    ThreadNotingFiles noting(gate);
    CGameOptions last;
    {
        platform::ScopedFileSystem installed(noting);
        OpenAndFinishAtTheEnd finish(gate);
        root.Options().musicVolume = 30;
        EXPECT_EQ(root.StoreClearMarks(VDR::CClearMarks{false, true, false}), 0);
        const VDR::CClearMarks now = root.GetClearMarks();
        EXPECT_FALSE(now.hero);
        EXPECT_TRUE(now.heroine);
        EXPECT_FALSE(now.trueEnd);
        ASSERT_TRUE(gate.WaitForAWrite()) << "the clear marks were never written";
        ASSERT_EQ(noting.writers.size(), 1u);
        ASSERT_NE(noting.writers[0], std::this_thread::get_id()) << "the calling thread wrote the options file";
        EXPECT_EQ(vdr_test::ReadFileBytes(SaveFile()), before) << "the file changed while its write was held";

        // A second store while the first write waits, then a change that no store follows.
        root.Options().soundEffectVolume = 10;
        EXPECT_EQ(root.StoreClearMarks(VDR::CClearMarks{true, true, false}), 0);
        EXPECT_TRUE(root.GetClearMarks().hero);
        last = root.Options();
        EXPECT_EQ(last.clearMark1, 1);
        EXPECT_EQ(last.clearMark2, 1);
        root.Options().musicVolume = 99;
    }
    // The last store's record, not the record as it is now, nor the first store's.
    EXPECT_EQ(vdr_test::ReadFileBytes(SaveFile()), Stored(last));
    CGameOptions read;
    ASSERT_EQ(VDR::ReadOptions(&read, "savedata/"), 0);
    EXPECT_EQ(read.clearMark1, 1);
    EXPECT_EQ(read.clearMark2, 1);
    EXPECT_EQ(read.trueEndingMark, 0);
    EXPECT_EQ(read.musicVolume, 30);
    EXPECT_EQ(read.soundEffectVolume, 10);
    ASSERT_EQ(noting.writers.size(), 2u);
    EXPECT_NE(noting.writers[1], std::this_thread::get_id());
}

// A store of the options queued for the save worker that fails is logged as any options store
// is, and leaves the file as it was: the clear marks' store, and the first start's.
TEST_F(OptionsFiles, AQueuedStoreThatFailsIsLoggedAndLeavesTheFile)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    VDR::CGameMain root;
    struct Case {
        const char* what;
        bool fileBefore;
        std::function<void()> store;
    };
    const Case cases[] = {
        {"clear marks", true, [&root] { root.StoreClearMarks(VDR::CClearMarks{true, false, true}); }},
        {"first start", false, [] {
             CGameOptions options;
             VDR::LoadOptions(&options);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(SaveFile());
        if (c.fileBefore) {
            ASSERT_EQ(VDR::SaveOptions(CGameOptions(), "savedata/"), 0);
        }
        const Bytes before = c.fileBefore ? vdr_test::ReadFileBytes(SaveFile()) : Bytes();
        platform::FakeFileSystem faulty(platform::FileSystem());
        faulty.failRename = true;
        orvascoEngine::test::CScopedLogCapture log;
        {
            platform::ScopedFileSystem installed(faulty);
            c.store();
            orvascoEngine::FinishQueuedWrites();
        }
        EXPECT_EQ(faulty.renameCalls, 1);
        ASSERT_EQ(std::filesystem::exists(SaveFile()), c.fileBefore);
        if (c.fileBefore) {
            EXPECT_EQ(vdr_test::ReadFileBytes(SaveFile()), before);
        }
        const std::vector<std::string> texts = log.Texts();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& text) {
                                    return text.find("SaveOptions") != std::string::npos &&
                                           text.find("config.ini") != std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(texts);
    }
    // The marks stay in the record whatever became of the file.
    EXPECT_TRUE(root.GetClearMarks().trueEnd);
}

// A file that does not load whole (damaged, cut short) is kept beside the new one: the player's
// clear marks in it are not written over. A second damaged file takes the next free name.
TEST_F(OptionsFiles, ADamagedFileIsKeptAsideAndANewOneWritten)
{
    const Bytes damaged{5, 0, 0};
    const std::filesystem::path aside = root / "savedata" / "config.ini.damaged";
    for (const std::filesystem::path& kept : {aside, root / "savedata" / "config.ini.damaged2"}) {
        SCOPED_TRACE(kept.filename().string());
        vdr_test::WriteFileBytes(SaveFile(), damaged);
        orvascoEngine::test::CScopedLogCapture log;
        CGameOptions options;
        options.musicVolume = 40;
        const CGameOptions expected = options;
        VDR::LoadOptions(&options);
        orvascoEngine::FinishQueuedWrites();
        EXPECT_EQ(options, expected);
        EXPECT_EQ(vdr_test::ReadFileBytes(kept), damaged);
        EXPECT_EQ(vdr_test::ReadFileBytes(SaveFile()), Stored(expected));
        const std::vector<std::string> texts = log.Texts();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [&](const std::string& text) {
                                    return text.find(kept.filename().string()) != std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(texts);
    }
    // The first one is left as it was.
    EXPECT_EQ(vdr_test::ReadFileBytes(aside), damaged);
}

// The game's load at start of a file of full length holding one field that no screen writes:
// that field alone is mended, the clear marks and everything else stay, the file is neither put
// aside nor rewritten, and one log line names the file, the field and what was expected.
TEST_F(OptionsFiles, AFieldOutsideItsRangeAtStartIsMendedAloneAndTheFileKept)
{
    struct Case {
        const char* field;
        std::function<void(CGameOptions&)> spoil;
        std::function<void(CGameOptions&)> mend;
        const char* said;
    };
    const Case cases[] = {
        {"page", [](CGameOptions& o) { o.saveListPage = 10; }, [](CGameOptions& o) { o.saveListPage = 0; },
         "save-list page 10, expected 0 to 9; 0 is used"},
        {"full screen", [](CGameOptions& o) { o.fullScreen = 2; }, [](CGameOptions& o) { o.fullScreen = 1; },
         "full screen 2, expected 0 or 1; 1 is used"},
        {"depth", [](CGameOptions& o) { o.colorDepth = 15; }, [](CGameOptions& o) { o.colorDepth = 32; },
         "colour depth 15, expected 8, 16, 24 or 32; 32 is used"},
        {"level", [](CGameOptions& o) { o.musicVolume = 101; }, [](CGameOptions& o) { o.musicVolume = 100; },
         "music level 101, expected 0 to 100; 100 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::filesystem::remove_all(root / "savedata");
        std::filesystem::create_directories(root / "savedata");
        CGameOptions spoilt = ClearedGame();
        c.spoil(spoilt);
        const Bytes file = Stored(spoilt);
        vdr_test::WriteFileBytes(SaveFile(), file);
        orvascoEngine::test::CScopedLogCapture log;
        CGameOptions options;
        VDR::LoadOptions(&options);
        orvascoEngine::FinishQueuedWrites();
        CGameOptions expected = ClearedGame();
        c.mend(expected);
        EXPECT_EQ(options, expected);
        EXPECT_EQ(options.clearMark1, 1);
        EXPECT_EQ(options.clearMark2, 1);
        EXPECT_EQ(options.trueEndingMark, 1);
        EXPECT_EQ(vdr_test::ReadFileBytes(SaveFile()), file);
        for (const auto& entry : std::filesystem::directory_iterator(root / "savedata"))
            EXPECT_EQ(entry.path().filename().string(), "config.ini");
        const std::vector<std::string> texts = log.Texts();
        ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
        EXPECT_NE(texts[0].find(std::string("\"savedata/config.ini\": ") + c.said), std::string::npos) << texts[0];
    }
}

TEST_F(OptionsFiles, ShortOrDamagedFilesKeepTheCurrentValues)
{
    vdr_test::WriteFileBytes(SaveFile(), Bytes{5, 0, 0});
    CGameOptions options;
    options.soundEffectVolume = 12;
    const CGameOptions before = options;
    EXPECT_EQ(VDR::ReadOptions(&options, "savedata/"), CGameOptions::kDamaged);
    EXPECT_EQ(options, before);
    EXPECT_EQ(VDR::ReadOptions(&options, "elsewhere/"), orvascoEngine::CDataFile::kNotFound);
    EXPECT_EQ(options, before);
}

// The record is 39 bytes and nothing in the game adds kept numbers: a file of more than a
// megabyte is no options file and is not read, whatever it holds.
TEST_F(OptionsFiles, AFileFarLargerThanTheRecordIsNotRead)
{
    CGameOptions stored;
    stored.musicVolume = 30;
    for (std::int32_t n = 0; n < 300000; ++n)
        stored.keptNumbers.insert(n);
    ASSERT_EQ(VDR::SaveOptions(stored, "savedata/"), 0);
    ASSERT_GT(std::filesystem::file_size(SaveFile()), CGameOptions::kMaxFileBytes);
    orvascoEngine::test::CScopedLogCapture log;
    CGameOptions options;
    EXPECT_EQ(VDR::ReadOptions(&options, "savedata/"), orvascoEngine::CDataFile::kTooLarge);
    EXPECT_EQ(options, CGameOptions());
    bool said = false;
    for (const std::string& text : log.Texts())
        said = said || text.find("config.ini\" is 1200039 bytes, more than the 1048576") != std::string::npos;
    EXPECT_TRUE(said);
}

// The player made the options file read-only: it is left as it is, and the log says so.
TEST_F(OptionsFiles, AFileThePlayerMadeReadOnlyIsLeft)
{
    CGameOptions first;
    first.musicVolume = 10;
    ASSERT_EQ(VDR::SaveOptions(first, "savedata/"), 0);
    const Bytes old = vdr_test::ReadFileBytes(SaveFile());
    ASSERT_EQ(::chmod(SaveFile().c_str(), 0444), 0);
    orvascoEngine::test::CScopedLogCapture log;
    CGameOptions second;
    second.musicVolume = 70;
    EXPECT_NE(VDR::SaveOptions(second, "savedata/"), 0);
    EXPECT_EQ(vdr_test::ReadFileBytes(SaveFile()), old);
    struct stat st;
    ASSERT_EQ(::stat(SaveFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(log.Texts().size(), 1u);
}

TEST_F(OptionsFiles, ACrashBeforeTheRenameLeavesTheOldFileWhole)
{
    CGameOptions first;
    first.musicVolume = 10;
    ASSERT_EQ(VDR::SaveOptions(first, "savedata/"), 0);
    const Bytes old = vdr_test::ReadFileBytes(SaveFile());

    platform::FakeFileSystem faulty(platform::FileSystem());
    platform::IFileSystem* previous = platform::SetFileSystem(&faulty);
    faulty.failRename = true;
    CGameOptions second;
    second.musicVolume = 70;
    second.keptNumbers = {1, 2, 3};
    int result = VDR::SaveOptions(second, "savedata/");
    platform::SetFileSystem(previous);

    EXPECT_NE(result, 0);
    EXPECT_EQ(faulty.renameCalls, 1);
    EXPECT_EQ(vdr_test::ReadFileBytes(SaveFile()), old);
    CGameOptions loaded;
    ASSERT_EQ(VDR::ReadOptions(&loaded, "savedata/"), 0);
    EXPECT_EQ(loaded.musicVolume, 10);
}

} // namespace
