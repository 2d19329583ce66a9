// Every element and word of the adventure's script and background files, played through the
// real game: a copy of the sample game whose first adventure step is a script of this test (with
// a background file, pictures and an included script of its own), reached from the title by
// clicks. The script waits for a click between its parts; at each wait the test notes what the
// screen, the music and the progress show, then clicks on. What each part did is checked against
// the language's own rules once the story has gone on to the chapter's map.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/sjis_text.h"
#include "game/adventure/adv_states.h"
#include "game/adventure/message_window.h"
#include "game/adventure/wait_states.h"
#include "game/app/adv_scene.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/audio/bgm_player.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/sound_states.h"
#include "game/gui/text_object.h"
#include "game/tables/global_tables.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"
#include "tests/platform/bmp_builder.h"
#include "tests/scratch_folder.h"

namespace VDR {
namespace {

// The sample game's names the script uses, by their place in its lists.
constexpr int kDovan = 0, kMireth = 1, kRaider = 3, kAutomaton = 4, kHesk = 6;
// Appended to the copy's character list: the two whose kills the MEKAVORNA hook adds.
constexpr int kVorna = 9, kTembra = 10;
constexpr int kMedi = 0, kOtsu = 5;
constexpr int kTrackMoorRoad = 2, kTrackBoss = 4;
constexpr int kFaceDovan = 0, kFaceMireth = 1;
// The pictures of the test's background file, one colour each.
constexpr std::uint32_t kGateColour = 0x3060A0, kRoadColour = 0x70A040;
// A point of the screen that neither speaker window nor the place caption covers.
constexpr int kProbeX = 600, kProbeY = 300;

// The script's parts, each ended by a wait for a click (or the item panel's own wait).
const char* const kScript = R"(<?xml version="1.0" encoding="Shift_JIS"?>
<adv>
<backdef src="data1/adv/words_back.xml"/>
<include src="data1/adv/words_included.txt"/>
<fun name="EARLY"><call name="LATE"/></fun>
<fun name="LATE"><msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL">Late</msg></fun>
<fun name="LATE"><msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL">Duplicate</msg></fun>
<main>
  <fade ctrl="FADE_OUT" frame="1"/>
  <wait kind="FADE"/>
  <wait kind="INPUT"/>
  <msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">Two words<!-- dropped -->\nand a line</msg>
  <state side="LEFT" ctrl="VISIBLE" flag="true"/>
  <wait kind="INPUT"/>
  <call name="GREET"/>
  <state side="LEFT" ctrl="INVALID"/>
  <wait kind="INPUT"/>
  <call name="LATE"/>
  <state side="LEFT" ctrl="VALID"/>
  <state side="RIGHT" ctrl="VISIBLE" flag="false"/>
  <call name="EARLY"/>
  <wait kind="INPUT"/>
  <back id="WORDS_GATE"/>
  <wait kind="INPUT"/>
  <fade ctrl="FADE_IN" frame="12" color="WHITE"/>
  <wait kind="FADE"/>
  <wait kind="INPUT"/>
  <back id="WORDS_ROAD"/>
  <fade ctrl="FADE_OUT" frame="8"/>
  <wait kind="SE"/>
  <wait kind="INPUT"/>
  <fade ctrl="FADE_IN" frame="1" color="RED"/>
  <wait kind="FADE"/>
  <wait kind="INPUT"/>
  <back id="WORDS_BARE"/>
  <back id="WORDS_NOWHERE"/>
  <fade ctrl="FADE_OUT" frame="1" color="BLACK"/>
  <wait kind="FADE"/>
  <wait kind="INPUT"/>
  <bgm ctrl="PLAY" id="MOOR_ROAD"/>
  <wait frame="12"/>
  <wait frame="1"/>
  <wait frame="0"/>
  <wait kind="INPUT"/>
  <bgm ctrl="PAUSE"/>
  <wait kind="INPUT"/>
  <bgm ctrl="REPLAY"/>
  <wait kind="INPUT"/>
  <bgm ctrl="FADE_OUT" fade="10"/>
  <wait kind="BGM"/>
  <wait kind="INPUT"/>
  <bgm ctrl="FADE_IN" id="BOSS" fade="6"/>
  <wait kind="BGM"/>
  <wait kind="INPUT"/>
  <bgm ctrl="STOP"/>
  <se ctrl="PLAY" id="KNOCK"/>
  <se ctrl="WAIT" id="KNOCK"/>
  <se ctrl="PLAY_L" id="WHEEL"/>
  <se ctrl="STOP" id="WHEEL"/>
  <se ctrl="PLAY_N" id="OK"/>
  <se ctrl="PLAY_LN" id="HIT"/>
  <se ctrl="STOP" id="HIT"/>
  <wait kind="INPUT"/>
  <valid ctrl="CLEAR"/>
  <valid ctrl="ADD"><chara id="PLAYER_DOVAN"/><chara id="PLAYER_HESK"/><chara id="NOBODY"/><chara id="RAIDER"/></valid>
  <valid ctrl="DEL"><chara id="RAIDER"/></valid>
  <wait kind="INPUT"/>
  <train id="PLAYER_DOVAN" kind="EXP" value="1200"/>
  <train id="PLAYER_MIRETH" kind="EXP" type="ADD" value="1200" max="6"/>
  <train id="PLAYER_HESK" kind="EXP" type="ABS" value="300"/>
  <train id="PLAYER_DOVAN" kind="KILL" type="ABS" value="7"/>
  <train_all ctrl="SUB" kind="KILL" value="2"><chara id="PLAYER_DOVAN"/><chara id="PLAYER_MIRETH"/></train_all>
  <train_all ctrl="NORMAL" kind="KILL" type="ADD" value="1" max="-1"><chara id="PLAYER_DOVAN"/><chara id="PLAYER_MIRETH"/></train_all>
  <wait kind="INPUT"/>
  <train id="PLAYER_HESK" kind="BACK" value="0"/>
  <train id="PLAYER_HESK" kind="CLEAR" value="0"/>
  <train id="PLAYER_HESK" kind="COPY" value="RAIDER"/>
  <train id="RAIDER" kind="CHANGE" value="AUTOMATON"/>
  <wait kind="INPUT"/>
  <train id="AUTOMATON" kind="DEL" value="0"/>
  <item_ctrl><item id="MEDI" value="2"/><item id="BP" value="500"/><item id="OTSU" value="3"/></item_ctrl>
  <wait frame="2"/>
  <item_ctrl ctrl="DEL"><item id="MEDI" value="1"/><item id="BP" value="99999999"/></item_ctrl>
  <wait frame="2"/>
  <item_ctrl ctrl="ADD"><item id="BP" value="5000"/></item_ctrl>
  <scenario type="MEKAVORNA"/>
  <wait kind="INPUT"/>
  <train id="PLAYER_TEMBRA_2" kind="KILL" value="1"/>
  <scenario type="MEKAVORNA"/>
  <scenario type="NEXT"/>
  <wait kind="INPUT"/>
  <next id="NO_SUCH_CHAPTER"/>
  <cond hero="DOVAN"><msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">HeroHolds</msg></cond>
  <cond hero="MIRETH"><msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">HeroineHolds</msg></cond>
  <cond flag="MET_MESSENGER" value="-1"><msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">FlagAbsent</msg></cond>
  <cond flag="SLG_START" value="0"><msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">FlagZero</msg></cond>
  <cond flag="SLG_START" value="1"><msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">FlagOne</msg></cond>
  <cond expert="NORMAL"><msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">Normal</msg></cond>
  <cond expert="HARD"><msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">Hard</msg></cond>
  <cond expert="HEAVY"><msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">Heavy</msg></cond>
  <cond expert="HELL">any text < & "at all" <msg> </cond>
  <cond expert="ALL_BEFORE"><msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">AllBefore</msg></cond>
  <cond expert="ALL_AFTER"><msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">AllAfter</msg></cond>
  <cond expert="OVER_45"><msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">Over45</msg></cond>
  <wait kind="INPUT"/>
  <next id="02_T"/>
</main>
</adv>
)";

const char* const kIncluded = R"(<?xml version="1.0"?>
<adv>
<fun name="GREET">
  <msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL" mask="true">Hello</msg>
  <state side="RIGHT" ctrl="VISIBLE" flag="true"/>
</fun>
</adv>
)";

// The background file: the last <sprite> of an entry wins; an entry without one shows nothing.
const char* const kBackFile = R"(<?xml version="1.0"?>
<back>
<spritedef src="data1/adv/words_sprite.xml"/>
<backinfo id="WORDS_GATE" name="Gate"><sprite name="NO_SUCH_SPRITE"/><sprite name="WORDS_GATE"/></backinfo>
<backinfo id="WORDS_ROAD" name="Road"><sprite name="WORDS_ROAD"/></backinfo>
<backinfo id="WORDS_BARE" name="Bare"></backinfo>
</back>
)";

const char* const kSpriteFile = R"(<?xml version="1.0"?>
<spritedef>
<planedef src="data1/adv/words_plane.xml"/>
<sprite name="WORDS_GATE"><plane name="WORDS_GATE"/><rect left="0" top="0" right="640" bottom="480"/></sprite>
<sprite name="WORDS_ROAD"><plane name="WORDS_ROAD"/><rect left="0" top="0" right="640" bottom="480"/></sprite>
</spritedef>
)";

const char* const kPlaneFile = R"(<?xml version="1.0"?>
<planedef>
<plane name="WORDS_GATE" src="data1/adv/words_gate.bmp"/>
<plane name="WORDS_ROAD" src="data1/adv/words_road.bmp"/>
</planedef>
)";

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void WriteSolidBmp(const std::filesystem::path& path, std::uint32_t colour)
{
    testfixture::BmpLayout layout;
    layout.width = 640;
    layout.height = 480;
    layout.pixels.reserve(640 * 480 * 3);
    for (int i = 0; i < 640 * 480; ++i) {
        layout.pixels.push_back(static_cast<std::uint8_t>(colour));
        layout.pixels.push_back(static_cast<std::uint8_t>(colour >> 8));
        layout.pixels.push_back(static_cast<std::uint8_t>(colour >> 16));
    }
    const std::vector<std::uint8_t> bytes = testfixture::BuildBmp(layout);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t PixelOf(const platform::FakeWindowSystem::Frame& frame, int x, int y)
{
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return 0xFFFFFFFFu;
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
    return std::uint32_t(frame.bytes[at]) | std::uint32_t(frame.bytes[at + 1]) << 8 |
           std::uint32_t(frame.bytes[at + 2]) << 16;
}

// What one wait of the script found.
struct Stop {
    int frame = 0;
    // Frames each kind of adventure state was on top since the last stop.
    std::map<std::string, int> tops;
    bool visible[2] = {false, false};
    bool speaking[2] = {false, false};
    std::string text[2];
    std::string place;
    int pictureWidth = -1;
    std::uint32_t pixel = 0;
    std::vector<CMessageHistoryEntry> history;
    std::vector<std::string> historyTexts;
    int musicState = -1, musicTrack = -1;
    std::set<std::int32_t> ids;
    std::int32_t bp = 0, fp = 0, next = 0, proficiency = 0, lead = -1;
    std::int32_t flagMechvorna = 0;
    std::map<int, int> items;
    std::map<int, CRosterRecord> rosters;
    // The item panel's rows (text, or "" for a row not shown); empty when the stop is no item panel.
    std::vector<std::string> rows;
};

std::string TopKind(IGuiContainer* top)
{
    if (dynamic_cast<CWaitInputState*>(top))
        return "input";
    if (dynamic_cast<CWaitFramesState*>(top))
        return "frames";
    if (dynamic_cast<CWaitCallbackState*>(top))
        return "fade";
    if (dynamic_cast<CWaitBgmState*>(top))
        return "music";
    if (dynamic_cast<CSeState*>(top))
        return "sound";
    if (dynamic_cast<CItemGetState*>(top))
        return "items";
    return "script";
}

class AdventureWordsPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "adv" / "01_watchhouse.txt"))
            GTEST_SKIP() << "no sample game";
        m_copy = vdr_test::ScratchFolder("vdr_adventure_words_");
        ASSERT_TRUE(m_copy.Made());
        game = m_copy.Path();
        std::filesystem::copy(SampleGameFolder(), game, std::filesystem::copy_options::recursive);
        WriteText(game / "adv" / "01_watchhouse.txt", kScript);
        WriteText(game / "data1" / "adv" / "words_included.txt", kIncluded);
        WriteText(game / "data1" / "adv" / "words_back.xml", kBackFile);
        WriteText(game / "data1" / "adv" / "words_sprite.xml", kSpriteFile);
        WriteText(game / "data1" / "adv" / "words_plane.xml", kPlaneFile);
        WriteSolidBmp(game / "data1" / "adv" / "words_gate.bmp", kGateColour);
        WriteSolidBmp(game / "data1" / "adv" / "words_road.bmp", kRoadColour);
        std::ofstream(game / "data1" / "db" / "chara_id.txt", std::ios::binary | std::ios::app)
            << "PLAYER_VORNA_2\r\nPLAYER_TEMBRA_2\r\n";
        std::ofstream(game / "data1" / "db" / "flag_id.txt", std::ios::binary | std::ios::app) << "MECHVORNA_IN\r\n";
    }
    // The progress the script starts from, set while it waits at its first stop (its <cond>
    // tests were decided against the new game's progress as it compiled).
    static void SetUpProgress(CProgressStore& store)
    {
        CProgressSummary& summary = store.Summary();
        summary.ints[CProgressSummary::kLead] = 1;
        summary.ints[CProgressSummary::kBp] = 1000;
        summary.ints[CProgressSummary::kFp] = 50;
        store.SetNextScenario(-1);
        for (int id : {kDovan, kMireth}) {
            CRosterRecord* r = store.GetRoster(id, true);
            r->level = 5;
            r->expNext = 100;
            r->killCount = 0;
        }
        CRosterRecord* hesk = store.GetRoster(kHesk, true);
        hesk->level = 2;
        hesk->expNext = 400;
        hesk->trainSteps.v[CBattleValues::kHp] = 3;
        hesk->trainFund.v[CFundValues::kStrength] = 2;
        hesk->trainFund.v[CFundValues::kMagic] = 1;
        hesk->trainFund.v[CFundValues::kSp] = 4;  // not refunded
        hesk->weaponLevel = 0;
        hesk->skillLevels.clear();
        hesk->items = {CIdValue(kMedi, 0)};
        store.GetRoster(kVorna, true)->killCount = 20;
        store.GetRoster(kTembra, true)->killCount = 24;
        while (store.GetItemCount(kOtsu) < 8)
            store.AddItem(kOtsu);
    }

    Stop Note(CHeadlessPlayer& p, CGameMain& root, CAdvScene& scene)
    {
        Stop s;
        CAdvContext& adv = scene.GetContext();
        for (int side = 0; side < 2; ++side)
            if (CMessageWindow* w = adv.Window(side)) {
                s.visible[side] = w->IsVisible();
                s.speaking[side] = w->IsSpeaking();
                s.text[side] = w->Text() ? w->Text()->GetLabelText() : "?";
            }
        if (adv.caption) {
            s.place = adv.caption->GetPlaceText() ? adv.caption->GetPlaceText()->GetLabelText() : "?";
            s.pictureWidth = adv.caption->Picture().GetSprite().Width();
        }
        s.pixel = PixelOf(p.LastFrame(), kProbeX, kProbeY);
        for (const CMessageHistoryEntry& e : adv.history) {
            s.history.push_back(e);
            s.historyTexts.push_back(adv.GetMessageText(e.textIndex));
        }
        if (CBgmPlayer* music = root.GetMusicPlayer()) {
            s.musicState = music->GetState();
            s.musicTrack = music->GetTrack();
        }
        CProgressStore& store = root.Progress();
        s.ids = store.Ids();
        s.bp = store.Summary().ints[CProgressSummary::kBp];
        s.fp = store.Summary().ints[CProgressSummary::kFp];
        s.proficiency = store.Summary().ints[CProgressSummary::kProficiency];
        s.lead = store.Summary().ints[CProgressSummary::kLead];
        s.next = store.GetNextScenario();
        store.GetFlag(GlobalTables().flagIds.Find("MECHVORNA_IN"), &s.flagMechvorna);
        for (int index : {kMedi, kOtsu})
            s.items[index] = store.GetItemCount(index);
        for (int id : {kDovan, kMireth, kRaider, kAutomaton, kHesk, kVorna, kTembra})
            if (const CRosterRecord* r = store.GetRoster(id, false))
                s.rosters[id] = *r;
        if (auto* items = dynamic_cast<CItemGetState*>(scene.StateStack()->TopScene().get()))
            for (int r = 1; r <= 4; ++r) {
                CTextObject* row = items->Row(r);
                s.rows.push_back(row && row->IsVisible() ? row->GetLabelText() : "");
            }
        return s;
    }

    // Before the player, which plays in a copy of it.
    vdr_test::ScratchFolder m_copy;
    std::filesystem::path game;
    CHeadlessPlayer player;
};

TEST_F(AdventureWordsPlayTest, EveryElementOfTheScriptActsAsItsRuleSays)
{
    std::vector<Stop> stops;
    std::map<std::string, int> tops;
    // A wait found from this frame on is the next stop: the click that ends the last one is let
    // go before it.
    int readyAt = 0;
    bool mapReached = false;
    int frameAtMap = -1;
    std::int32_t chapterT = -2, chapterH = -2, nextAtMap = -2;
    std::string medi, otsu;
    test::CStepScript steps;
    steps.ClickInScene("the title: new game", kSceneTitle, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
    steps.ClickInScene("the hero selection: OK", kSceneHeroSelect, 400, 416);
    steps.Then("the adventure played through to the map", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (test::TopSceneId(root) == kSceneMapBattle) {
            mapReached = true;
            frameAtMap = frame;
            chapterT = root.Scenarios().FindId("02_T");
            chapterH = root.Scenarios().FindId("02_H");
            nextAtMap = root.Progress().GetNextScenario();
            return true;
        }
        auto* scene = test::TopSceneAs<CAdvScene>(root);
        if (!scene || !scene->StateStack())
            return false;
        IGuiContainer* top = scene->StateStack()->TopScene().get();
        const std::string kind = TopKind(top);
        if (frame < readyAt || (kind != "input" && kind != "items")) {
            ++tops[kind];
            return false;
        }
        Stop s = Note(p, root, *scene);
        if (stops.empty()) {
            SetUpProgress(root.Progress());
            medi = GlobalTables().itemNames[kMedi];
            otsu = GlobalTables().itemNames[kOtsu];
        }
        s.frame = frame;
        s.tops = tops;
        tops.clear();
        stops.push_back(std::move(s));
        p.Click(frame + 1, 320, 260);
        readyAt = frame + 7;
        return false;
    }, {}, 4000);
    player.mixSound = true;
    player.maxFrames = 6000;
    player.watch = std::ref(steps);
    const int frames = player.Run(game.string());
    ASSERT_TRUE(mapReached) << "waiting for " << steps.Waiting() << " after " << frames << " frames, " << stops.size()
                            << " stops";
    ASSERT_EQ(stops.size(), 24u);

    // 0: the first wait, before anything but the opening fade has run: nothing shown; the new
    // game's progress (noted before the test sets the fixture's).
    EXPECT_FALSE(stops[0].visible[0]);
    EXPECT_FALSE(stops[0].visible[1]);
    EXPECT_TRUE(stops[0].history.empty());
    EXPECT_EQ(stops[0].proficiency, 0);
    // The hero selection's OK took the heroine (the script's <cond hero> tests read that).
    EXPECT_EQ(stops[0].lead, 1);

    // 1: <msg> drops white space and comments and breaks the line at \n; <state VISIBLE true>.
    {
        const Stop& s = stops[1];
        EXPECT_TRUE(s.visible[0]);
        EXPECT_TRUE(s.speaking[0]);
        EXPECT_FALSE(s.visible[1]);
        EXPECT_EQ(s.text[0], "Twowords\nandaline");
        ASSERT_EQ(s.history.size(), 1u);
        EXPECT_EQ(s.history[0].side, 0);
        EXPECT_EQ(s.history[0].character, kFaceDovan);
        EXPECT_EQ(s.history[0].mask, 0);
        // The included file's message was compiled first (text 0); the functions' next.
        EXPECT_EQ(s.history[0].textIndex, 3);
    }
    // 2: a function of the included file: the right speaker masked; <state INVALID>.
    {
        const Stop& s = stops[2];
        EXPECT_TRUE(s.visible[1]);
        EXPECT_TRUE(s.speaking[1]);
        EXPECT_FALSE(s.speaking[0]);
        EXPECT_EQ(s.text[1], "Hello");
        ASSERT_EQ(s.history.size(), 2u);
        EXPECT_EQ(s.history[0].side, 1);
        EXPECT_EQ(s.history[0].character, kFaceMireth);
        EXPECT_EQ(s.history[0].mask, 1);
        EXPECT_EQ(s.history[0].textIndex, 0);
    }
    // 3: the first LATE wins over its duplicate; <state VALID> makes the left window speak
    // again; <state VISIBLE false> hides the right one; EARLY named LATE before it was
    // defined, so its call goes nowhere.
    {
        const Stop& s = stops[3];
        EXPECT_EQ(s.text[1], "Late");
        EXPECT_TRUE(s.speaking[0]);
        EXPECT_TRUE(s.speaking[1]);
        EXPECT_FALSE(s.visible[1]);
        ASSERT_EQ(s.history.size(), 3u);
        EXPECT_EQ(s.history[0].textIndex, 1);
        EXPECT_EQ(s.historyTexts[0], "Late");
    }
    // 4: <back> shows the entry's picture (its last <sprite>) and its place name.
    EXPECT_EQ(stops[4].place, "Gate");
    EXPECT_EQ(stops[4].pixel, kGateColour);
    EXPECT_EQ(stops[4].pictureWidth, 640);
    // 5: FADE_IN brings white over the scene in 12 frames, and <wait kind="FADE"> waits for it.
    // (At its full ratio of 255 the plain blend gives the colour itself, the processor's blend
    // path one less in each channel.)
    EXPECT_TRUE(stops[5].pixel == 0xFFFFFFu || stops[5].pixel == 0xFEFEFEu) << std::hex << stops[5].pixel;
    // The fade command yields in its frame; the wait is called in the next one and lets go in
    // the update after the fade's last step: n - 1 frames on top for a fade of n frames.
    EXPECT_EQ(stops[5].tops["fade"], 11);
    // 6: FADE_OUT (black when no colour is named) takes it away over the new background, and a
    // wait of kind SE waits for the fade as one of kind FADE does.
    EXPECT_EQ(stops[6].place, "Road");
    EXPECT_EQ(stops[6].pixel, kRoadColour);
    EXPECT_EQ(stops[6].tops["fade"], 7);
    // 7: red.
    EXPECT_TRUE(stops[7].pixel == 0xFF0000u || stops[7].pixel == 0xFE0000u) << std::hex << stops[7].pixel;
    // 8: an entry without a picture shows none; a key no file lists changes nothing.
    EXPECT_EQ(stops[8].place, "Bare");
    EXPECT_EQ(stops[8].pictureWidth, 0);
    // 9: PLAY starts the named track; a wait of 12 frames returns on its 12th update (on top for
    // 11 frames), waits of 1 and 0 on their first.
    EXPECT_EQ(stops[9].musicTrack, kTrackMoorRoad);
    EXPECT_EQ(stops[9].musicState, CBgmPlayer::Playing);
    EXPECT_EQ(stops[9].tops["frames"], 11);
    // 10, 11: PAUSE and REPLAY.
    EXPECT_EQ(stops[10].musicState, CBgmPlayer::Paused);
    EXPECT_EQ(stops[11].musicState, CBgmPlayer::Playing);
    EXPECT_EQ(stops[11].musicTrack, kTrackMoorRoad);
    // 12: FADE_OUT over 10 frames, and <wait kind="BGM"> until the music stopped.
    EXPECT_EQ(stops[12].musicState, CBgmPlayer::Stopped);
    // As with the screen fade: the music command yields, its wait is on top for n - 1 frames.
    EXPECT_EQ(stops[12].tops["music"], 9);
    // 13: FADE_IN of a named track over 6 frames.
    EXPECT_EQ(stops[13].musicState, CBgmPlayer::Playing);
    EXPECT_EQ(stops[13].musicTrack, kTrackBoss);
    EXPECT_EQ(stops[13].tops["music"], 5);
    // 14: STOP; <se ctrl="WAIT"> waited while the knock played.
    EXPECT_EQ(stops[14].musicState, CBgmPlayer::Stopped);
    EXPECT_GT(stops[14].tops["sound"], 0);
    // 15: CLEAR, then ADD (an unknown name dropped), then DEL.
    EXPECT_EQ(stops[15].ids, (std::set<std::int32_t>{kDovan, kHesk}));
    // 16: experience and kills.
    {
        const Stop& s = stops[16];
        // 100 + 1200 = 1300: two levels of 500, 300 left.
        EXPECT_EQ(s.rosters.at(kDovan).level, 7);
        EXPECT_EQ(s.rosters.at(kDovan).expNext, 300);
        // The cap of level 6 stops after one level, and the experience stays at 500.
        EXPECT_EQ(s.rosters.at(kMireth).level, 6);
        EXPECT_EQ(s.rosters.at(kMireth).expNext, 500);
        // ABS sets the experience and leaves the level.
        EXPECT_EQ(s.rosters.at(kHesk).level, 2);
        EXPECT_EQ(s.rosters.at(kHesk).expNext, 300);
        // ABS 7, then SUB +2 for the valid DOVAN only, then NORMAL +1 for both.
        EXPECT_EQ(s.rosters.at(kDovan).killCount, 10);
        EXPECT_EQ(s.rosters.at(kMireth).killCount, 1);
    }
    // 17: BACK refunds 200 + 400 + 600 BP for three HP steps and 6 x (2 + 1) FP, then CLEAR
    // empties the training; COPY gives RAIDER the record without skills or items; CHANGE moves
    // it to AUTOMATON.
    {
        const Stop& s = stops[17];
        EXPECT_EQ(s.bp, 1000 + 1200);
        EXPECT_EQ(s.fp, 50 + 18);
        const CRosterRecord& hesk = s.rosters.at(kHesk);
        EXPECT_EQ(hesk.trainSteps.v[CBattleValues::kHp], 0);
        EXPECT_EQ(hesk.trainFund.v[CFundValues::kStrength], 0);
        EXPECT_EQ(hesk.trainFund.v[CFundValues::kSp], 0);
        EXPECT_EQ(hesk.items.size(), 1u);
        EXPECT_EQ(hesk.level, 2);
        EXPECT_EQ(s.rosters.count(kRaider), 0u);
        ASSERT_EQ(s.rosters.count(kAutomaton), 1u);
        EXPECT_EQ(s.rosters.at(kAutomaton).characterId, kAutomaton);
        EXPECT_EQ(s.rosters.at(kAutomaton).level, 2);
        EXPECT_EQ(s.rosters.at(kAutomaton).expNext, 300);
        EXPECT_TRUE(s.rosters.at(kAutomaton).items.empty());
    }
    // 18-20: the item panels, the last item on the first row. DEL of BP takes it to 0.
    {
        EXPECT_EQ(stops[18].rosters.count(kAutomaton), 0u);
        EXPECT_EQ(stops[18].rows, (std::vector<std::string>{
                                      otsu + SJIS("×") + "3", "BP 500",
                                      medi + SJIS("×") + "2", ""}));
        EXPECT_EQ(stops[18].bp, 2200 + 500);
        EXPECT_EQ(stops[18].items.at(kOtsu), 9);
        EXPECT_EQ(stops[18].items.at(kMedi), stops[0].items.at(kMedi) + 2);
        EXPECT_EQ(stops[19].rows, (std::vector<std::string>{
                                      "BP -99999999", medi + SJIS("×") + "1", "", ""}));
        EXPECT_EQ(stops[19].bp, 0);
        EXPECT_EQ(stops[19].items.at(kMedi), stops[0].items.at(kMedi) + 1);
        EXPECT_EQ(stops[20].rows, (std::vector<std::string>{"BP 5000", "", "", ""}));
        EXPECT_EQ(stops[20].bp, 5000);
    }
    // 21: MEKAVORNA with 20 + 24 kills sets nothing; 22: with 25 it does; NEXT chose the
    // heroine's chapter and left her alone in the valid list.
    EXPECT_EQ(stops[21].flagMechvorna, -1);
    EXPECT_EQ(stops[22].flagMechvorna, 1);
    EXPECT_EQ(stops[22].next, chapterH);
    EXPECT_EQ(stops[22].ids, (std::set<std::int32_t>{kMireth}));
    // 23: an unknown chapter sets -1; the tests decided as the script compiled in a new game
    // (the heroine, the flags of a new game, proficiency 0 in chapter 1 whose normal expert value
    // is 100).
    {
        const Stop& s = stops[23];
        EXPECT_EQ(s.next, -1);
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < s.history.size() && shown.size() < 5; ++i)
            shown.insert(shown.begin(), s.historyTexts[i]);
        EXPECT_EQ(shown, (std::vector<std::string>{"HeroineHolds", "FlagAbsent", "FlagZero", "Normal", "AllBefore"}));
        EXPECT_EQ(s.historyTexts[5], "Late");
    }
    // The end of <main> ends the scene, and the chapter goes on to its map; <next> chose.
    EXPECT_GT(frameAtMap, stops.back().frame);
    EXPECT_GE(chapterT, 0);
    EXPECT_EQ(nextAtMap, chapterT);
}

} // namespace
} // namespace VDR
