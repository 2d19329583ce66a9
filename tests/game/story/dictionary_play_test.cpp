// The sample game's dictionaries played headless from the title of a cleared game: the sound
// room (a track, a volume step, back to the title, the level in the saved options) and the character dictionary (a chip, every
// character's page with its picture, a weapon icon, back to the list and to the title).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/game_input_object.h"
#include "game/app/game_main.h"
#include "game/app/game_options.h"
#include "game/app/game_scene_factory.h"
#include "game/app/scene_stack.h"
#include "engine/files/data_file.h"
#include "game/gui/bgm_player.h"
#include "game/gui/graphic_object.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/gui_switch.h"
#include "game/map/battle_record.h"
#include "game/story/chara_dict_page.h"
#include "game/story/chara_dict_scene.h"
#include "game/story/sound_room_scene.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/app/headless_player.h"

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

class DictionaryPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(DemoFolder() / "data1" / "config.xml"))
            GTEST_SKIP() << "no sample game at " << DemoFolder();
    }
    CHeadlessPlayer player;
};

TEST_F(DictionaryPlayTest, SoundRoomPlaysATrackSetsTheVolumeAndGoesBack)
{
    enum Stage { kStart, kWaitTitle, kWaitRoom, kPlayed, kVolume, kBack, kDone };
    Stage stage = kStart;
    int at = -1;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        switch (stage) {
        case kStart:
            // A cleared game: the marks are read when the title opens.
            root.Options().clearMark1 = 1;
            root.Options().clearMark2 = 1;
            stage = kWaitTitle;
            break;
        case kWaitTitle:
            if (Ready(root, kSceneTitle)) {
                p.Click(frame + 1, kMenuX, MenuY(kSoundDictRow));
                stage = kWaitRoom;
            }
            break;
        case kWaitRoom:
            if (Ready(root, kSceneSoundDict)) {
                p.Click(frame + 1, 54, 70);  // the play button of the first row
                stage = kPlayed;
                at = frame;
            }
            break;
        case kPlayed:
            if (frame == at + 10) {
                // The room with its first track playing (the README's picture).
                EXPECT_TRUE(WriteFramePng(p.LastFrame(), FramePath("scene15_sound_room.png")));
                auto* room = TopAs<CSoundRoomScene>(root);
                EXPECT_NE(room, nullptr);
                if (room) {
                    EXPECT_NE(room->GetContext().selected, nullptr);
                    if (room->GetContext().selected)
                        EXPECT_EQ(room->GetContext().selected->number, 0);
                }
                p.Click(frame + 1, 320 + 28 * 3 + 12, 440 + 12);  // volume button 3
                stage = kVolume;
                at = frame;
            }
            break;
        case kVolume:
            if (frame == at + 10) {
                EXPECT_EQ(root.Options().musicVolume, 30);
                p.Click(frame + 1, 320, 240, true);
                stage = kBack;
            }
            break;
        case kBack:
            if (Ready(root, kSceneTitle)) {
                // Quitting stores the options with the level the room set.
                p.Click(frame + 1, kMenuX, MenuY(kExitRow));
                stage = kDone;
            }
            break;
        default:
            break;
        }
        return false;
    };
    player.maxFrames = 1200;
    int frames = player.Run(DemoFolder());
    EXPECT_EQ(stage, kDone);
    EXPECT_LT(frames, player.maxFrames) << "the game did not end";
    CGameOptions saved;
    ASSERT_EQ(ReadOptions(&saved, player.RunFolder() + "/savedata/"), 0);
    EXPECT_EQ(saved.musicVolume, 30);
}

TEST_F(DictionaryPlayTest, CharacterDictionaryOpensAPageAndComesBack)
{
    enum Stage { kStart, kWaitTitle, kWaitList, kPage, kNextChara, kIcon, kList, kBack, kDone };
    Stage stage = kStart;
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
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        sawBattle = sawBattle || Top(root) == kSceneBattleDemo;
        switch (stage) {
        case kStart:
            root.Options().clearMark1 = 1;
            root.Options().clearMark2 = 1;
            stage = kWaitTitle;
            break;
        case kWaitTitle:
            if (Ready(root, kSceneTitle)) {
                p.Click(frame + 1, kMenuX, MenuY(kCharaDictRow));
                stage = kWaitList;
            }
            break;
        case kWaitList:
            if (Top(root) == kSceneCharaDict && entered < 0)
                entered = frame;
            if (Ready(root, kSceneCharaDict)) {
                scene = TopAs<CCharaDictScene>(root);
                EXPECT_NE(scene, nullptr);
                // The caution stays at least 2.5 s: 75 frames at 30 frames a second.
                EXPECT_GE(frame - entered, 75);
                if (scene)
                    EXPECT_EQ(scene->GetContext().Count(), 9);  // the sample game's rows
                p.Click(frame + 1, 44, 80);  // the first chip
                stage = kPage;
                at = frame;
            }
            break;
        case kPage:
            if (frame == at + 10) {
                EXPECT_EQ(scene->Pages()->TopSceneId(), 1);
                auto* page = dynamic_cast<CCharaDictPage*>(scene->Pages()->TopScene().get());
                EXPECT_NE(page, nullptr);
                if (page && page->Entry())
                    EXPECT_EQ(page->Entry()->id, "PLAYER_DOVAN");
                checkPicture(page);
                // The first character's page (the README's picture).
                EXPECT_TRUE(WriteFramePng(p.LastFrame(), FramePath("scene14_chara_dict.png")));
                p.Click(frame + 1, 580, 450);  // ">": the next character
                stage = kNextChara;
                at = frame;
            }
            break;
        case kNextChara:
            if (frame == at + 10) {
                auto* page = dynamic_cast<CCharaDictPage*>(scene->Pages()->TopScene().get());
                EXPECT_NE(page, nullptr);
                if (static_cast<int>(pictured.size()) < scene->GetContext().Count() && frame < 2000) {
                    checkPicture(page);
                    p.Click(frame + 1, 580, 450);
                } else {
                    // Round the list and back on the first character.
                    if (page && page->Entry())
                        EXPECT_EQ(page->Entry()->id, "PLAYER_DOVAN");
                    p.Click(frame + 1, 52, 412);  // the first weapon icon
                    stage = kIcon;
                }
                at = frame;
            }
            break;
        case kIcon:
            // With the battle animation the demo plays and returns; without it the page comes
            // back at once. Either way the page takes input again.
            if (frame > at + 10 && Ready(root, kSceneCharaDict) && scene->Pages()->TopSceneId() == 1) {
                // The demo went to the one character of the other side.
                CBattleRecord* record = scene->GetContext().battleRecord.get();
                EXPECT_NE(record, nullptr);
                if (record) {
                    CCharaDictEntry* raider = scene->GetContext().FindEntry(3);
                    EXPECT_EQ(record->sides[1].unit, raider ? &raider->unit : nullptr);
                    EXPECT_GE(record->sides[0].action.damage, 10);
                }
                p.Click(frame + 1, 320, 240, true);
                stage = kList;
                at = frame;
            }
            break;
        case kList:
            if (frame > at + 10 && Ready(root, kSceneCharaDict) && scene->Pages()->TopSceneId() == 0) {
                p.Click(frame + 1, 320, 240, true);
                stage = kBack;
            }
            break;
        case kBack:
            if (Ready(root, kSceneTitle)) {
                stage = kDone;
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    };
    player.maxFrames = 2500;
    player.Run(DemoFolder());
    EXPECT_EQ(stage, kDone);
    EXPECT_EQ(pictured, (std::vector<std::string>{"PLAYER_DOVAN", "PLAYER_MIRETH", "ENEMY_FEN_SCOUT", "RAIDER",
                                                  "AUTOMATON", "RAIDER_CHIEF", "MILLER_HESK", "MILL_AUTOMATON",
                                                  "RAIDER_LORD_VARGA"}));
    // The weapon icon played the battle animation when the game has it.
    EXPECT_EQ(sawBattle, CGameSceneFactory().CanCreate(kSceneBattleDemo));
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

} // namespace
} // namespace VDR
