// The sample game's dictionaries played headless from the title of a cleared game: the sound
// room (a track, a volume step, back to the title, the level in the saved options) and the character dictionary (a chip, every
// character's page with its picture, a weapon icon, back to the list and to the title), and the
// files one visit of the character dictionary opens (each once, nothing on a second round). On the
// full data, one play each: every character's face, page and weapon demo, every track with its
// comment pages; and the data check that every character's battle quotes show its own face.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/app/game_input_object.h"
#include "game/app/game_main.h"
#include "game/app/game_options.h"
#include "game/app/game_scene_factory.h"
#include "game/app/config_store.h"
#include "game/scene/scene_stack.h"
#include "game/data/story_files.h"
#include "game/audio/sound_globals.h"
#include "game/gui/text_object.h"
#include "engine/sound/sound_object.h"
#include "engine/files/data_file.h"
#include "game/audio/bgm_player.h"
#include "game/battle_demo/battle_demo_scene.h"
#include "game/battle_demo/demo_message_window.h"
#include "game/gui/text_object.h"
#include "game/battle_demo/demo_gauge_panel.h"
#include "game/gui/number_object.h"
#include "game/gui/graphic_object.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/gui_switch.h"
#include "game/map/world/battle_record.h"
#include "game/story/chara_dict_page.h"
#include "game/story/chara_dict_scene.h"
#include "game/story/sound_room_scene.h"
#include "game/story/dict_host.h"
#include "game/data/weapon_info.h"
#include "tests/engine/files/forwarding_file_system.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "platform/file_system.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/screen_layout.h"
#include "tests/game/app/step_script.h"

namespace VDR {
namespace {

// The title's menu of a cleared game (demo/ layout): six plates from y 211.
constexpr int kMenuX = 320;
int MenuY(int row) { return 211 + 38 * row + 16; }
constexpr int kCharaDictRow = 3, kSoundDictRow = 4, kExitRow = 5;

std::filesystem::path DemoFolder()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    std::filesystem::path root = source ? std::filesystem::path(source)
                                        : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
    return root / "demo";
}

int Top(CGameMain& root) { return root.GetSceneControl() ? root.GetSceneControl()->TopSceneId() : -1; }

template <class T>
T* TopAs(CGameMain& root)
{
    return root.GetSceneControl() ? dynamic_cast<T*>(root.GetSceneControl()->TopScene().get()) : nullptr;
}

bool Ready(CGameMain& root, int scene)
{
    return Top(root) == scene && root.GetInput() && root.GetInput()->IsCursorVisible() &&
           !root.GetInput()->IsLocked() && root.IsFadeIdle();
}

// A cleared game: the title offers the dictionaries (it reads the marks as it opens).
void MarkGameCleared(CGameMain& root)
{
    root.Options().clearMark1 = 1;
    root.Options().clearMark2 = 1;
}

// Clicks a row of the title's menu once the title waits for the player; false until then.
bool ClickTitleRow(CHeadlessPlayer& player, CGameMain& root, int frame, int row)
{
    if (!Ready(root, kSceneTitle))
        return false;
    player.Click(frame + 1, kMenuX, MenuY(row));
    return true;
}

// A dictionary play's first steps: a cleared game (the marks are read when the title opens), then
// the title's row, clicked; then (if any) once it is.
void FromTheClearedTitle(test::CStepScript& script, const std::string& what, int row, test::CStepScript::Act then = {})
{
    script.Then(
        "a cleared game", [](CHeadlessPlayer&, CGameMain&, int) { return true; },
        [](CHeadlessPlayer&, CGameMain& root, int) { MarkGameCleared(root); });
    script.Then(
        "the title: " + what,
        [row](CHeadlessPlayer& p, CGameMain& root, int frame) { return ClickTitleRow(p, root, frame, row); },
        std::move(then));
}

class DictionaryPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(DemoFolder() / "data1" / "config.xml"))
            GTEST_SKIP() << "no sample game at " << DemoFolder();
    }
    CHeadlessPlayer player;
};

std::uint64_t RegionDigest(const platform::FakeWindowSystem::Frame& frame, int x0, int y0, int w, int h);

TEST_F(DictionaryPlayTest, SoundRoomPlaysATrackSetsTheVolumeAndGoesBack)
{
    int at = -1;
    test::CStepScript script;
    FromTheClearedTitle(script, "the sound room", kSoundDictRow);
    script.Then(
        "the room: play the first track", [](CHeadlessPlayer&, CGameMain& root, int) { return Ready(root, kSceneSoundDict); },
        [&](CHeadlessPlayer& p, CGameMain&, int frame) {
            p.Click(frame + 1, 54, 70);  // the play button of the first row
            at = frame;
        });
    script.Then(
        "playing: volume 3", [&](CHeadlessPlayer&, CGameMain&, int frame) { return frame == at + 10; },
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            // The room with its first track playing (the README's picture).
            EXPECT_TRUE(WriteFramePng(p.LastFrame(), FramePath("scene15_sound_room.png")));
            auto* room = TopAs<CSoundRoomScene>(root);
            EXPECT_NE(room, nullptr);
            if (room) {
                EXPECT_NE(room->GetContext().selected, nullptr);
                if (room->GetContext().selected) {
                    EXPECT_EQ(room->GetContext().selected->number, 0);
                }
            }
            p.Click(frame + 1, 320 + 28 * 3 + 12, 440 + 12);  // volume button 3
            p.MoveTo(frame + 10, 200, 300);
            at = frame;
        });
    script.Then(
        "the level set: back", [&](CHeadlessPlayer&, CGameMain&, int frame) { return frame == at + 16; },
        [](CHeadlessPlayer& p, CGameMain& root, int frame) {
            EXPECT_EQ(root.Options().musicVolume, 30);
            // The square of the level set is drawn unlike the others (the pointer has
            // moved away: what shows is the level, not the pointed look).
            const std::uint64_t set = RegionDigest(p.LastFrame(), 320 + 28 * 3, 440, 24, 24);
            for (int square : {0, 7})
                EXPECT_NE(RegionDigest(p.LastFrame(), 320 + 28 * square, 440, 24, 24), set) << "square " << square;
            p.Click(frame + 1, 320, 240, true);
        });
    // Quitting stores the options with the level the room set.
    script.Then("the title: exit",
                [](CHeadlessPlayer& p, CGameMain& root, int frame) { return ClickTitleRow(p, root, frame, kExitRow); });
    script.EndWhenDone(false);
    player.watch = std::ref(script);
    player.maxFrames = 1200;
    int frames = player.Run(DemoFolder());
    EXPECT_TRUE(script.Done()) << script.Waiting();
    EXPECT_LT(frames, player.maxFrames) << "the game did not end";
    CGameOptions saved;
    vdr_test::ScopedBaseFolder base(player.RunFolder());
    ASSERT_EQ(ReadOptions(&saved, player.RunFolder() + "/savedata/"), 0);
    EXPECT_EQ(saved.musicVolume, 30);
}

TEST_F(DictionaryPlayTest, CharacterDictionaryOpensAPageAndComesBack)
{
    int at = -1;
    int entered = -1;
    CCharaDictScene* scene = nullptr;
    bool sawBattle = false;
    // Each character's page shows the picture of its map symbols ("DEFO").
    std::vector<std::string> pictured;
    auto checkPicture = [&pictured](CCharaDictPage* page) {
        if (!page || !page->Entry())
            return;
        auto* panel = dynamic_cast<IPanel*>(page->Panel());
        auto* picture = dynamic_cast<CGraphicObject*>(panel ? panel->FindChild("CHARA_DEFAULT") : nullptr);
        int width = 0, height = 0;
        if (picture)
            picture->GetSize(width, height);
        EXPECT_GT(width, 0) << page->Entry()->id;
        EXPECT_GT(height, 0) << page->Entry()->id;
        pictured.push_back(page->Entry()->id);
    };
    test::CStepScript script;
    FromTheClearedTitle(script, "the character dictionary", kCharaDictRow);
    script.Then("the list: the first chip", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (Top(root) == kSceneCharaDict && entered < 0)
            entered = frame;
        if (!Ready(root, kSceneCharaDict))
            return false;
        scene = TopAs<CCharaDictScene>(root);
        EXPECT_NE(scene, nullptr);
        // The caution stays at least 2.5 s: 75 frames at 30 frames a second.
        EXPECT_GE(frame - entered, 75);
        if (scene) {
            EXPECT_EQ(scene->GetContext().Count(), 9);  // the sample game's rows
        p.Click(frame + 1, 44, 80);  // the first chip
        at = frame;
        }
        return true;
    });
    script.Then("the first character's page", [&](CHeadlessPlayer& p, CGameMain&, int frame) {
        if (frame != at + 10)
            return false;
        EXPECT_EQ(scene->Pages()->TopSceneId(), 1);
        auto* page = dynamic_cast<CCharaDictPage*>(scene->Pages()->TopScene().get());
        EXPECT_NE(page, nullptr);
        if (page && page->Entry()) {
            EXPECT_EQ(page->Entry()->id, "PLAYER_DOVAN");
        }
        checkPicture(page);
        // The first character's page (the README's picture).
        EXPECT_TRUE(WriteFramePng(p.LastFrame(), FramePath("scene14_chara_dict.png")));
        p.Click(frame + 1, 580, 450);  // ">": the next character
        at = frame;
        return true;
    });
    script.Then("round the characters: the first weapon icon", [&](CHeadlessPlayer& p, CGameMain&, int frame) {
        if (frame != at + 10)
            return false;
        at = frame;
        auto* page = dynamic_cast<CCharaDictPage*>(scene->Pages()->TopScene().get());
        EXPECT_NE(page, nullptr);
        if (static_cast<int>(pictured.size()) < scene->GetContext().Count() && frame < 2000) {
            checkPicture(page);
            p.Click(frame + 1, 580, 450);
            return false;
        }
        // Round the list and back on the first character.
        if (page && page->Entry()) {
            EXPECT_EQ(page->Entry()->id, "PLAYER_DOVAN");
        }
        p.Click(frame + 1, 52, 412);  // the first weapon icon
        return true;
    });
    // With the battle animation the demo plays and returns; without it the page comes back at
    // once. Either way the page takes input again.
    script.Then("the page again", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (frame <= at + 10 || !Ready(root, kSceneCharaDict) || scene->Pages()->TopSceneId() != 1)
            return false;
        // The demo went to the one character of the other side.
        CBattleRecord* record = scene->GetContext().battleRecord.get();
        EXPECT_NE(record, nullptr);
        if (record) {
            CCharaDictEntry* raider = scene->GetContext().FindEntry(3);
            EXPECT_EQ(record->sides[1].unit, raider ? &raider->unit : nullptr);
            EXPECT_GE(record->sides[0].action.damage, 10);
        }
        p.Click(frame + 1, 320, 240, true);
        at = frame;
        return true;
    });
    script.Then("the list", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (frame <= at + 10 || !Ready(root, kSceneCharaDict) || scene->Pages()->TopSceneId() != 0)
            return false;
        p.Click(frame + 1, 320, 240, true);
        return true;
    });
    script.WaitScene("the title", kSceneTitle);
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        sawBattle = sawBattle || Top(root) == kSceneBattleDemo;
        return script(p, root, frame);
    };
    player.maxFrames = 2500;
    player.Run(DemoFolder());
    EXPECT_TRUE(script.Done()) << script.Waiting();
    EXPECT_EQ(pictured, (std::vector<std::string>{"PLAYER_DOVAN", "PLAYER_MIRETH", "ENEMY_FEN_SCOUT", "RAIDER",
                                                  "AUTOMATON", "RAIDER_CHIEF", "PLAYER_HESK", "MILL_AUTOMATON",
                                                  "RAIDER_LORD_VARGA"}));
    // The weapon icon played the battle animation when the game has it.
    EXPECT_EQ(sawBattle, CGameSceneFactory().CanCreate(kSceneBattleDemo));
}

// The files the game opens for reading, through the real file system.
class CRecordingFileSystem final : public vdr_test::CForwardingFileSystem {
public:
    explicit CRecordingFileSystem(platform::IFileSystem& inner) : CForwardingFileSystem(inner) {}

    std::vector<std::string> opened;
    bool recording = false;

    std::unique_ptr<platform::IFile> OpenRead(const std::string& path) override
    {
        if (recording)
            opened.push_back(path);
        return m_inner.OpenRead(path);
    }
    std::FILE* OpenStream(const std::string& path, const char* mode) override
    {
        if (recording)
            opened.push_back(path);
        return m_inner.OpenStream(path, mode);
    }

};

// One visit of the character dictionary reads each file its pages need once: every map symbol
// file the characters name is parsed once however many characters share it, the first round
// of page turns (">" on every page) opens no file twice, and a second round and the way back
// to the list open nothing at all.
TEST_F(DictionaryPlayTest, CharacterPagesReadTheirFilesOncePerVisit)
{
    CRecordingFileSystem files(platform::FileSystem());
    platform::IFileSystem* previous = platform::SetFileSystem(&files);
    int at = 0, turns = 0, count = 0;
    std::set<std::string> mapFiles;
    std::vector<std::string> visit, firstRound;
    CHeadlessPlayer player;
    player.savePictures = false;
    test::CStepScript script;
    FromTheClearedTitle(script, "the character dictionary", kCharaDictRow,
                        [&](CHeadlessPlayer&, CGameMain&, int) { files.recording = true; });
    script.Then("the list: the first chip", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* scene = TopAs<CCharaDictScene>(root);
        if (!Ready(root, kSceneCharaDict) || !scene)
            return false;
        count = scene->GetContext().Count();
        for (const auto& [number, entry] : scene->GetContext().Entries())
            mapFiles.insert(entry->unit.status.mapFile);
        p.Click(frame + 1, 44, 80);  // the first chip
        at = frame;
        visit = std::exchange(files.opened, {});
        return true;
    });
    // ">" on every page, one round of the characters.
    auto round = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (frame < at + 10 || !Ready(root, kSceneCharaDict))
            return false;
        p.Click(frame + 1, 580, 450);  // ">": the next character
        at = frame;
        if (++turns < count)
            return false;
        turns = 0;
        return true;
    };
    script.Then("the first round of pages", round, [&](CHeadlessPlayer&, CGameMain&, int) {
        firstRound = std::exchange(files.opened, {});
    });
    script.Then("the second round of pages", round);
    script.Then("back to the list", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* scene = TopAs<CCharaDictScene>(root);
        if (frame < at + 10 || !Ready(root, kSceneCharaDict))
            return false;
        if (scene && scene->Pages()->TopSceneId() == 0)
            return true;
        if (turns++ == 0)
            p.Click(frame + 1, 320, 240, true);  // back to the list
        return false;
    });
    player.watch = std::ref(script);
    player.maxFrames = 3000;
    player.Run(DemoFolder());
    platform::SetFileSystem(previous);
    ASSERT_TRUE(script.Done()) << script.Waiting();
    EXPECT_EQ(count, 9);
    // The sample game's nine characters: three leads with map symbol files of their own (their
    // list chips show their faces), the others sharing three.
    EXPECT_EQ(mapFiles.size(), 6u);
    visit.insert(visit.end(), firstRound.begin(), firstRound.end());
    auto opens = [](const std::vector<std::string>& paths, const std::string& file) {
        return std::count_if(paths.begin(), paths.end(), [&file](const std::string& path) {
            return path.size() >= file.size() + 1 && path.compare(path.size() - file.size() - 1, std::string::npos,
                                                                   "/" + file) == 0;
        });
    };
    for (const std::string& file : mapFiles)
        EXPECT_EQ(opens(visit, file), 1) << file;
    // The pages' pictures (the portraits the map symbol files name) were read on the way.
    EXPECT_FALSE(firstRound.empty());
    std::map<std::string, int> times;
    for (const std::string& path : firstRound)
        ++times[path];
    for (const auto& [path, n] : times)
        EXPECT_EQ(n, 1) << path;
    std::string again;
    for (const std::string& path : files.opened)
        again += path + "\n";
    EXPECT_TRUE(files.opened.empty()) << "opened again:\n" << again;
}

// Every token's map symbols hold the character's picture and the list's chip, whichever side it
// stands on.
TEST_F(DictionaryPlayTest, EveryTokensSymbolsHoldAPicture)
{
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(DemoFolder());
    orvascoEngine::ResetBaseFolder();
    {
        testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
        for (const char* file : {"map/lead.xml", "map/raider.xml", "map/automaton.xml"}) {
            CSymbolManager symbols;
            symbols.LoadFile(file);
            CGraphicObject picture;
            symbols.SetSpriteByName(&picture, "DEFO");
            int width = 0, height = 0;
            picture.GetSize(width, height);
            // Larger than the 32 x 32 token it is drawn from.
            EXPECT_GT(width, 32) << file;
            EXPECT_GT(height, 32) << file;
            // The chip the character list shows for it, foes too.
            EXPECT_GE(symbols.FindSymbolId("BUTTON_INTER"), 0) << file;
        }
    }
    std::filesystem::current_path(saved);
    orvascoEngine::ResetBaseFolder();
}


// ---- the full sample data: every page, every weapon demo, every track ----

using Frame = platform::FakeWindowSystem::Frame;

// The presented frame's pixel as 0xRRGGBB (32-bit XRGB rows).
std::uint32_t DictFramePixel(const Frame& frame, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
    if (x < 0 || y < 0 || frame.width <= x || frame.height <= y || at + 3 >= frame.bytes.size())
        return 0xFFFFFFFF;
    return frame.bytes[at] | frame.bytes[at + 1] << 8 | frame.bytes[at + 2] << 16;
}

bool DictNear(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255)) > tolerance)
            return false;
    }
    return true;
}

// A picture of the sample game stored as a plain oxa file: its size and 0xAARRGGBB pixels.
struct DictOxaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

bool ReadPlainOxa(const std::filesystem::path& path, DictOxaPicture* out)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
               static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    if (bytes.size() < 24 || std::string(bytes.begin(), bytes.begin() + 4) != std::string("oxa\0", 4) || u32(12) != 0)
        return false;
    out->width = static_cast<int>(u32(4));
    out->height = static_cast<int>(u32(8));
    const std::size_t count = static_cast<std::size_t>(out->width) * out->height;
    if (out->width <= 0 || out->height <= 0 || bytes.size() < 24 + count * 4)
        return false;
    out->pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        out->pixels[i] = u32(24 + 4 * i);
    return true;
}

// The share of the picture's opaque pixels (every third one each way) that the frame shows
// at (x, y); -1 when the picture has none.
double ShownShare(const Frame& frame, const DictOxaPicture& picture, int x, int y)
{
    int opaque = 0, shown = 0;
    for (int py = 0; py < picture.height; py += 3) {
        for (int px = 0; px < picture.width; px += 3) {
            const std::uint32_t p = picture.pixels[static_cast<std::size_t>(py) * picture.width + px];
            if ((p >> 24) != 255)
                continue;
            ++opaque;
            shown += DictNear(DictFramePixel(frame, x + px, y + py), p & 0xFFFFFF, 8) ? 1 : 0;
        }
    }
    return opaque ? static_cast<double>(shown) / opaque : -1.0;
}

// A digest of a rectangle of the frame.
std::uint64_t RegionDigest(const Frame& frame, int x0, int y0, int w, int h)
{
    std::uint64_t digest = 1469598103934665603ull;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x)
            digest = (digest ^ DictFramePixel(frame, x, y)) * 1099511628211ull;
    }
    return digest;
}

// A dictionary text as the page shows it: each "\n" marker where a character starts becomes
// a line break; a double-byte character (whose second byte may be 0x5C) is kept whole.
std::string ShownText(const std::string& text)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < text.size()) {
            shown += text.substr(i, 2);
            ++i;
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            shown += '\n';
            ++i;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

std::string SlashPath(std::string path)
{
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

// The music player plays the file the music list gives the named track.
void ExpectMusicOf(CGameMain& root, const std::string& track, const std::string& where)
{
    std::map<int, std::string> music;
    ASSERT_EQ(LoadLineTable(&music, ConfigStore().Get("BGM")), 0);
    const int id = SoundGlobals().musicNames.Find(track);
    ASSERT_GE(id, 0) << where << ": no track " << track;
    CBgmPlayer* player = root.GetMusicPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetTrack(), id) << where;
    const auto& sound = player->GetSound();
    ASSERT_TRUE(sound) << where << ": " << track << " has no sound";
    EXPECT_TRUE(sound->IsPlay()) << where << ": " << track << " does not play";
    const std::string file = SlashPath(sound->GetFileName());
    const std::string listed = SlashPath(music[id + 1]);
    EXPECT_TRUE(!listed.empty() && file.size() >= listed.size() &&
                file.compare(file.size() - listed.size(), listed.size(), listed) == 0)
        << where << ": plays \"" << file << "\", the list gives \"" << listed << "\"";
}

// Centre of a chip of the list (1-based list position), of a weapon icon of the page, of a
// sound room row's play button (0 to 23).
int ChipX(int position) { return 15 + 102 * ((position - 1) % 6) + 50; }
int ChipY(int position) { return 60 + 48 * ((position - 1) / 6 % 6) + 22; }
int IconX(int i) { return 40 + 30 * i + 12; }
constexpr int kIconY = 412;
constexpr int kPlayX = 54;
int PlayY(int row) { return (row < 12 ? 70 : 340) + 22 * (row % 12); }

TEST_F(DictionaryPlayTest, EveryCharacterPageAndWeaponDemoOnTheFullData)
{
    const auto started = std::chrono::steady_clock::now();
    testfixture::ScopedLogCapture log;
    int at = -1;
    CCharaDictScene* scene = nullptr;
    std::vector<CCharaDictEntry*> order;  // the list's order
    std::size_t hovered = 0;
    std::set<std::uint64_t> faces, pageFaces;
    std::size_t paged = 0;
    int icon = 0;
    std::vector<std::string> pictured;
    std::map<std::string, std::vector<std::int32_t>> demos;  // character -> weapons played
    std::map<std::string, std::vector<std::int32_t>> weaponsOf;  // character -> its weapons with a demo
    std::vector<std::string> mapWeapons;
    int demoCount = 0;
    const std::string pagePicture = FramePath("dictionary_chapter2_page.png");
    const std::string demoPicture = FramePath("dictionary_chapter2_demo.png");
    bool pageSaved = false, demoSaved = false;
    Frame pageFrame;
    int demoPixelsChanged = -1;
    std::string demoBack;

    auto page = [&]() { return scene ? dynamic_cast<CCharaDictPage*>(scene->Pages()->TopScene().get()) : nullptr; };
    auto checkPage = [&](CHeadlessPlayer& p, CCharaDictPage* shown, int frame) {
        CCharaDictEntry* entry = shown ? shown->Entry() : nullptr;
        ASSERT_NE(entry, nullptr);
        ASSERT_LT(paged, order.size());
        EXPECT_EQ(entry, order[paged]) << "page " << paged;
        pictured.push_back(entry->id);
        // The picture: the character's own face, not the portrait of its map token (which
        // characters share).
        const std::string stem = std::filesystem::path(entry->unit.status.mapFile).stem().string();
        DictOxaPicture portrait;
        ASSERT_TRUE(ReadPlainOxa(DemoFolder() / "data1" / "map" / ("portrait_" + stem + ".oxa"), &portrait)) << stem;
        EXPECT_LT(ShownShare(p.LastFrame(), portrait, 40, 60), 0.05) << entry->id;
        pageFaces.insert(RegionDigest(p.LastFrame(), 56, 70, 128, 160));
        // The texts.
        auto* panel = dynamic_cast<IPanel*>(shown->Panel());
        auto* name = dynamic_cast<CTextObject*>(panel ? panel->FindChild("CHARA_NAME") : nullptr);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->GetLabelText(), entry->name);
        ASSERT_NE(shown->Text(), nullptr);
        const std::string profile = ShownText(entry->profile);
        EXPECT_EQ(shown->Text()->GetLabelText(), profile) << entry->id;
        for (int section = 0; section < 3; ++section)
            EXPECT_EQ(shown->TextPages(section).size(), 1u) << entry->id;
        const std::string lineBreak = "\n";
        if (profile.find(lineBreak + "\x95\x5C") != std::string::npos) {
            // The character after the break, whose second byte is a backslash, starts the
            // second line whole: the line has ink where its first glyph stands.
            int w = 0, h = 0;
            shown->Text()->GetTextSize(w, h);
            EXPECT_GE(h, 30) << "two lines";
            int ink = 0;
            const Frame& f = p.LastFrame();
            for (int y = 218; y < 236; ++y) {
                const std::uint32_t back = DictFramePixel(f, 236, y);
                for (int x = 240; x < 254; ++x)
                    ink += DictNear(DictFramePixel(f, x, y), back, 24) ? 0 : 1;
            }
            EXPECT_GE(ink, 12) << "the second line's first character";
            pictured.back() += "+trail";
        }
        if (!pageSaved && entry->id == "PLAYER_HESK") {
            p.SaveFrame(frame + 1, pagePicture);
            pageFrame = p.LastFrame();
            pageSaved = true;
        }
    };
    // The next shown icon from i on; kIcons when none is left.
    auto nextIcon = [&](CCharaDictPage* shown, int i) {
        while (i < CCharaDictPage::kIcons && (shown->IconWeapons()[i] < 0 || !shown->Icon(i) || !shown->Icon(i)->IsVisible()))
            ++i;
        return i;
    };
    // The page's next weapon demo, the next character's page or the way back to the list: the
    // step to go on with.
    const std::string kPageStep = "a character's page", kDemoStep = "a weapon demo called", kListStep = "back to the list";
    std::string afterPage;
    auto startIconOrMove = [&](CHeadlessPlayer& p, int frame) {
        CCharaDictPage* shown = page();
        icon = nextIcon(shown, icon);
        if (icon < CCharaDictPage::kIcons) {
            p.Click(frame + 1, IconX(icon), kIconY);
            afterPage = kDemoStep;
        } else if (++paged < order.size()) {
            p.Click(frame + 1, 580, 450);  // ">": the next character
            afterPage = kPageStep;
        } else {
            p.Click(frame + 1, 320, 240, true);
            afterPage = kListStep;
        }
        at = frame;
    };
    auto goOn = [&afterPage](CHeadlessPlayer&, CGameMain&, int) { return afterPage; };
    // Bounds far past the sample game's pages and demos.
    const int pageJumps = 100, demoJumps = 100 * CCharaDictPage::kIcons;
    player.mixSound = true;
    test::CStepScript script;
    FromTheClearedTitle(script, "the character dictionary", kCharaDictRow);
    script.WaitScene("the list and its chips", kSceneCharaDict, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        scene = TopAs<CCharaDictScene>(root);
        if (!scene)
            return script.Stop();
        std::vector<std::pair<int, CCharaDictEntry*>> placed;
        for (const auto& [number, entry] : scene->GetContext().Entries())
            placed.emplace_back(entry->listPosition, entry.get());
        std::sort(placed.begin(), placed.end());
        // The weapons a page offers a demo of: all but the cure and refill weapons (a map
        // weapon's demo file is its battle animation, as any weapon's).
        IDictHost* host = DictHostOf(scene->GetContext());
        const CWeaponTable* weapons = host ? host->Weapons() : nullptr;
        EXPECT_NE(weapons, nullptr);
        for (const auto& [position, entry] : placed) {
            order.push_back(entry);
            std::vector<std::int32_t>& demoed = weaponsOf[entry->id];
            for (std::int32_t id : entry->unit.status.weaponIds) {
                const CWeaponInfo* info = weapons ? weapons->Find(id) : nullptr;
                if (!info)
                    continue;
                if (info->f)
                    mapWeapons.push_back(info->name);
                if (info->kind != weapon_kind::CURE && info->kind != weapon_kind::REFILL)
                    demoed.push_back(id);
            }
        }
        ExpectMusicOf(root, "STATUS", "the list");
        p.MoveTo(frame + 1, ChipX(order[0]->listPosition), ChipY(order[0]->listPosition));
        at = frame;
    });
    // Each chip under the pointer shows its character's own face.
    script.Then("each chip under the pointer, then the first", [&](CHeadlessPlayer& p, CGameMain&, int frame) {
        if (frame != at + 4)
            return false;
        faces.insert(RegionDigest(p.LastFrame(), 500, 310, 128, 160));
        if (hovered == 0) {
            WriteFramePng(p.LastFrame(), FramePath("dictionary_list.png"));
            // Each chip shows its character's name plate: no two chips look alike.
            std::set<std::uint64_t> plates;
            for (CCharaDictEntry* entry : order)
                plates.insert(RegionDigest(p.LastFrame(), ChipX(entry->listPosition) - 50,
                                           ChipY(entry->listPosition) - 19, 100, 22));
            EXPECT_EQ(plates.size(), order.size()) << "each chip its own name";
        }
        if (++hovered < order.size()) {
            p.MoveTo(frame + 1, ChipX(order[hovered]->listPosition), ChipY(order[hovered]->listPosition));
            at = frame;
            return false;
        }
        p.Click(frame + 1, ChipX(order[0]->listPosition), ChipY(order[0]->listPosition));
        at = frame;
        return true;
    });
    script
        .Then(kPageStep,
              [&](CHeadlessPlayer&, CGameMain& root, int frame) {
                  return frame >= at + 10 && Ready(root, kSceneCharaDict) && scene->Pages()->TopSceneId() == 1;
              },
              [&](CHeadlessPlayer& p, CGameMain&, int frame) {
                  checkPage(p, page(), frame);
                  icon = 0;
                  startIconOrMove(p, frame + 1);
              })
        .GoTo(goOn, pageJumps);
    script.Then(kDemoStep, [&](CHeadlessPlayer&, CGameMain& root, int frame) {
        if (Top(root) != kSceneBattleDemo) {
            if (frame > at + 120) {
                ADD_FAILURE() << "no demo from icon " << icon << " of page " << paged;
                script.Stop();
            }
            return false;
        }
        CBattleRecord* record = scene->GetContext().battleRecord.get();
        CCharaDictPage* shown = page();
        if (record && shown && shown->Entry()) {
            EXPECT_EQ(record->sides[0].unit, &shown->Entry()->unit);
            const int weapon = record->sides[0].action.weapon ? record->sides[0].action.weapon->definitionId : -1;
            EXPECT_EQ(weapon, shown->IconWeapons()[icon]);
            demos[shown->Entry()->id].push_back(weapon);
            ++demoCount;
            if (!demoSaved && shown->Entry()->id == "PLAYER_HESK")
                demoBack = record->backgroundName;
        }
        at = frame;
        return true;
    });
    script.Then("its quote", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        // Each demo plays until its attacker speaks (the quote window stays empty while the
        // actors come in) and is then skipped with the scene's own cancel (a right click);
        // the chapter-2 demo's picture shows the quote.
        const bool keep = !demoSaved && order[paged]->id == "PLAYER_HESK";
        auto* playing = dynamic_cast<CBattleDemoScene*>(root.GetSceneControl()->TopScene().get());
        CDemoMessageWindow* window = playing ? playing->MessageWindow() : nullptr;
        const bool spoken = window && window->Text() && !window->Text()->GetLabelText().empty();
        if (!spoken && frame > at + 150) {
            ADD_FAILURE() << order[paged]->id << ": icon " << icon << "'s demo shows no quote";
            script.Stop();
            return false;
        }
        if (!spoken)
            return false;
        // Each shown gauge panel writes its HP and EN beside the bars, as an exchange on
        // the map does: the dictionary shows everything about its characters.
        auto* demo = dynamic_cast<CBattleDemoScene*>(root.GetSceneControl()->TopScene().get());
        EXPECT_NE(demo, nullptr);
        int counted = 0;
        for (int side = 0; side < 2; ++side) {
            CDemoGaugePanel* panel = demo ? demo->GaugePanel(side) : nullptr;
            if (!panel || !panel->IsVisible() || !panel->Held())
                continue;
            for (const char* gaugeName : {"HP", "EN"}) {
                auto* gauge = dynamic_cast<CGauge*>(panel->Held()->FindChild(gaugeName));
                EXPECT_NE(gauge, nullptr) << gaugeName;
                EXPECT_TRUE(gauge && gauge->GetCounterPart1() && gauge->GetCounterPart1()->IsVisible())
                    << order[paged]->id << ": no " << gaugeName << " number on panel " << side;
                ++counted;
            }
        }
        EXPECT_GE(counted, 2) << order[paged]->id << ": no gauge panel shown";
        if (keep) {
            p.SaveFrame(frame + 1, demoPicture);
            demoPixelsChanged = CountDifferentPixels(p.LastFrame(), pageFrame, 24);
            demoSaved = true;
        }
        p.Click(frame + 1, 600, 20, true);
        at = frame;
        return true;
    });
    script
        .Then("back on the page",
              [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
                  if (Top(root) != kSceneBattleDemo && Ready(root, kSceneCharaDict) && scene->Pages()->TopSceneId() == 1) {
                      EXPECT_EQ(page()->Entry(), order[paged]) << "the demo came back to its page";
                      ExpectMusicOf(root, "STATUS", order[paged]->id + " after a demo");
                      ++icon;
                      startIconOrMove(p, frame);
                      return true;
                  }
                  if (frame > at + 600) {
                      ADD_FAILURE() << "the demo did not come back, page " << paged << " icon " << icon;
                      script.Stop();
                  }
                  return false;
              })
        .GoTo(goOn, demoJumps);
    script.Then(kListStep, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (frame <= at + 10 || !Ready(root, kSceneCharaDict) || scene->Pages()->TopSceneId() != 0)
            return false;
        p.Click(frame + 1, 320, 240, true);
        return true;
    });
    script.WaitScene("the title", kSceneTitle);
    player.watch = std::ref(script);
    player.maxFrames = 6000;
    const int frames = player.Run(DemoFolder());
    EXPECT_TRUE(script.Done()) << "stopped at frame " << frames << " at " << script.Waiting();
    EXPECT_EQ(pictured, (std::vector<std::string>{"PLAYER_DOVAN", "PLAYER_MIRETH", "ENEMY_FEN_SCOUT", "RAIDER",
                                                  "AUTOMATON", "RAIDER_CHIEF", "PLAYER_HESK", "MILL_AUTOMATON+trail",
                                                  "RAIDER_LORD_VARGA"}));
    EXPECT_EQ(faces.size(), weaponsOf.size()) << "each character its own face";
    EXPECT_EQ(pageFaces.size(), weaponsOf.size()) << "each page its character's own face";
    // Every weapon of every character played its demo.
    EXPECT_EQ(weaponsOf.size(), 9u);
    EXPECT_EQ(demos, weaponsOf);
    EXPECT_EQ(demoCount, 11);  // one weapon each, and the two map weapons
    // The mill's mortar and the automaton's steam burst among them.
    EXPECT_EQ(mapWeapons.size(), 2u);
    EXPECT_TRUE(pageSaved);
    EXPECT_TRUE(demoSaved);
    // The demo frame is the battle, not the page: most of the screen changed; its background is
    // one of the dictionary's list.
    EXPECT_GT(demoPixelsChanged, 640 * 480 / 2);
    std::ifstream backs(DemoFolder() / "data1" / "list" / "battle_back.txt");
    std::set<std::string> listed;
    for (std::string line; std::getline(backs, line);)
        listed.insert(line.substr(0, line.find_last_not_of("\r") + 1));
    EXPECT_EQ(listed.count(demoBack), 1u) << demoBack;
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
    std::printf("character dictionary: %d frames, %.1f s\n", frames,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

TEST_F(DictionaryPlayTest, TheSoundRoomPlaysEveryTrack)
{
    const auto started = std::chrono::steady_clock::now();
    testfixture::ScopedLogCapture log;
    int at = -1;
    int row = 0;
    std::vector<std::string> played;
    int commentPages = 0;
    CSoundRoomScene* room = nullptr;
    auto detail = [&room](const char* name) {
        auto* panel = dynamic_cast<IPanel*>(room->Panel());
        auto* text = dynamic_cast<CTextObject*>(panel ? panel->FindChild(name) : nullptr);
        return text ? text->GetLabelText() : std::string("(none)");
    };
    // The next row with a track, or the way back to the title: the step to go on with.
    const std::string kTrack = "a track", kTitle = "the title again";
    std::string afterRow;
    auto nextRow = [&](CHeadlessPlayer& p, int frame) {
        while (row < CSoundRoomScene::kRowsPerPage && room->RowNumbers()[row] == INT_MIN)
            ++row;
        if (row < CSoundRoomScene::kRowsPerPage) {
            p.Click(frame + 1, kPlayX, PlayY(row));
            afterRow = kTrack;
        } else {
            p.Click(frame + 1, 320, 240, true);
            afterRow = kTitle;
        }
        at = frame;
    };
    auto goOn = [&afterRow](CHeadlessPlayer&, CGameMain&, int) { return std::exchange(afterRow, std::string()); };
    const int rowJumps = CSoundRoomScene::kRowsPerPage + 1;
    player.mixSound = true;
    test::CStepScript script;
    FromTheClearedTitle(script, "the sound room", kSoundDictRow);
    script
        .WaitScene("the room: its first row", kSceneSoundDict,
                   [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
                       room = TopAs<CSoundRoomScene>(root);
                       if (!room)
                           return script.Stop();
                       EXPECT_EQ(room->PageCount(), 1);
                       nextRow(p, frame);
                   })
        .GoTo(goOn, rowJumps);
    script
        .Then(kTrack,
              [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
                  if (frame != at + 8)
                      return false;
                  const CSoundDictEntry* entry = room->GetContext().selected;
                  if (!entry) {
                      ADD_FAILURE() << "no track from row " << row;
                      script.Stop();
                      return false;
                  }
                  EXPECT_EQ(entry->number, room->RowNumbers()[row]);
                  played.push_back(entry->id);
                  ExpectMusicOf(root, entry->id, "row " + std::to_string(row));
                  EXPECT_EQ(detail("TITLE"), entry->title);
                  EXPECT_EQ(detail("TEXT"), room->CommentPages().front());
                  if (room->CommentPages().size() > 1) {
                      p.Click(frame + 1, 370, 310);  // the comment's next page
                      at = frame;
                  } else {
                      ++row;
                      nextRow(p, frame);
                  }
                  return true;
              })
        .GoTo(goOn, rowJumps);
    script
        .Then("its comment's pages",
              [&](CHeadlessPlayer& p, CGameMain&, int frame) {
                  if (frame != at + 8)
                      return false;
                  const int page = room->CommentPageIndex();
                  if (page == 0) {
                      // Round the pages and back on the first.
                      ++row;
                      nextRow(p, frame);
                      return true;
                  }
                  EXPECT_EQ(detail("TEXT"), room->CommentPages()[page]);
                  ++commentPages;
                  p.Click(frame + 1, 370, 310);
                  at = frame;
                  return false;
              })
        .GoTo(goOn, rowJumps);
    script.WaitScene(kTitle, kSceneTitle);
    player.watch = std::ref(script);
    player.maxFrames = 2000;
    const int frames = player.Run(DemoFolder());
    EXPECT_TRUE(script.Done()) << "stopped at frame " << frames << " at " << script.Waiting();
    // Every track of the music list, in the dictionary's order.
    EXPECT_EQ(played, (std::vector<std::string>{"TITLE", "STATUS", "MOOR_ROAD", "MILL", "BOSS", "ENDING"}));
    EXPECT_EQ(commentPages, 1) << "the title's comment runs to a second page";
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
    std::printf("sound room: %d frames, %.1f s\n", frames,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}


std::string DictReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every capture of pattern's first group in text.
std::vector<std::string> DictMatches(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

// The battle animation shows the face its quote names: every quote a character's own battle
// file and its weapons' files speak with names the character's own face (a map weapon's file
// is its map cut-in and speaks none).
TEST_F(DictionaryPlayTest, EveryCharactersBattleQuotesShowItsOwnFace)
{
    const std::string charas = DictReadFile(DemoFolder() / "data1" / "db" / "chara.xml");
    const std::string weapons = DictReadFile(DemoFolder() / "data1" / "db" / "weapon.xml");
    std::map<std::string, std::string> weaponDemo;
    for (const std::string& block : DictMatches(weapons, "(<weaponinfo id=\"[^\"]+\"[^]*?</weaponinfo>)")) {
        if (block.find("f=\"true\"") != std::string::npos)
            continue;
        const auto id = DictMatches(block, "<weaponinfo id=\"([^\"]+)\"");
        const auto demo = DictMatches(block, "<demo src=\"([^\"]+)\"");
        ASSERT_EQ(demo.size(), 1u) << block;
        weaponDemo[id.at(0)] = demo[0];
    }
    int characters = 0;
    for (const std::string& block : DictMatches(charas, "(<character id=\"[^\"]+\"[^]*?</character>)")) {
        ++characters;
        const std::string id = DictMatches(block, "<character id=\"([^\"]+)\"").at(0);
        const std::vector<std::string> face = DictMatches(block, "<face id=\"([^\"]+)\"");
        const std::vector<std::string> battle = DictMatches(block, "<demo src=\"([^\"]+)\"");
        ASSERT_EQ(face.size(), 1u) << id;
        ASSERT_EQ(battle.size(), 1u) << id;
        std::vector<std::string> files = battle;
        for (const std::string& weapon : DictMatches(block, "<weapon id=\"([^\"]+)\""))
            if (weaponDemo.count(weapon))
                files.push_back(weaponDemo[weapon]);
        for (const std::string& file : files) {
            const std::vector<std::string> quotes = DictMatches(DictReadFile(DemoFolder() / file), "<msgdef src=\"([^\"]+)\"");
            ASSERT_EQ(quotes.size(), 1u) << id << " " << file;
            const std::vector<std::string> speakers = DictMatches(DictReadFile(DemoFolder() / quotes[0]), "chara=\"([^\"]+)\"");
            EXPECT_FALSE(speakers.empty()) << id << " " << quotes[0];
            for (const std::string& speaker : speakers)
                EXPECT_EQ(speaker, face[0]) << id << " speaks in " << quotes[0] << " (from " << file << ")";
        }
    }
    EXPECT_EQ(characters, 9);
}

// The layout check (tests/game/app/screen_layout.h) of the dictionary's list and pages and the
// sound room, as the plays above picture them.
TEST(ScreenLayout, DictionariesAndSoundRoom)
{
    if (!std::filesystem::exists(DemoFolder() / "data1" / "config.xml"))
        GTEST_SKIP() << "no sample game at " << DemoFolder();
    const test::LayoutReport report = test::RunPlaysWithLayoutCheck("DictionaryPlayTest.*");
    EXPECT_EQ(report.exitCode, 0) << "the dictionary plays failed on their own:\n" << report.output;
    EXPECT_GE(report.checked.size(), 5u);
    std::string faults;
    for (const std::string& fault : report.faults)
        faults += fault + "\n";
    EXPECT_TRUE(report.faults.empty()) << report.faults.size() << " layout faults:\n" << faults;
}

} // namespace
} // namespace VDR
