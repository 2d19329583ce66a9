// A chapter of the tests' own, played headless through the real scenes from the title: a copy of
// the sample game whose chapter 1 is the files of tests/game/app/names_chapter. Its adventure
// includes a file that is not there and one that ends in blanks and a comment, and ends so
// itself; its battle list has an effect file of its own, and its start and continue events
// hold effect blocks that name units of the list and symbols of that file. The map is saved
// and left by L after its start, and resumed. What each form did is read from the scenes:
// the messages the adventure showed, the log, the effects' hosts, the background (a field at
// dusk, its picture made here), the cells and the view.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/sjis_text.h"
#include "game/adventure/message_window.h"
#include "game/app/adv_scene.h"
#include "game/app/game_main.h"
#include "game/app/game_map_services.h"
#include "game/gui/graphic_object.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/states/slg_scene.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/map_view.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/world/map_unit.h"
#include "game/map/world/world.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_copy.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/platform/bmp_builder.h"

namespace VDR {
namespace {
namespace names_chapter {

constexpr int kLKey = 0x26;
// Where the chapter's start event places its units (the moor road is 12 cells wide).
constexpr int kDovanCell = 49, kMirethCell = 61, kRaiderCell = 57;
// The cell and priority the start's map chip is added at.
constexpr int kChipCell = 51, kChipPriority = 5;
// The field at dusk the effect blocks put behind the map: 1440 x 800, in bands of 40 rows of
// two colours, the first band at its top.
constexpr int kFieldWidth = 1440, kFieldHeight = 800, kFieldBand = 40;
constexpr std::uint32_t kFieldColours[2] = {0x4A543A, 0x586242};

// The field's picture as a 24-bit BMP (rows stored bottom up, blue first).
std::vector<std::uint8_t> FieldPicture()
{
    testfixture::BmpLayout bmp;
    bmp.width = kFieldWidth;
    bmp.height = kFieldHeight;
    bmp.pixels.reserve(static_cast<std::size_t>(kFieldWidth) * kFieldHeight * 3);
    for (int stored = 0; stored < kFieldHeight; ++stored) {
        const std::uint32_t colour = kFieldColours[((kFieldHeight - 1 - stored) / kFieldBand) % 2];
        for (int x = 0; x < kFieldWidth; ++x)
            for (int shift : {0, 8, 16})
                bmp.pixels.push_back(static_cast<std::uint8_t>(colour >> shift));
    }
    return testfixture::BuildBmp(bmp);
}

std::uint32_t PixelOf(const platform::FakeWindowSystem::Frame& frame, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
    if (frame.width <= x || frame.height <= y || at + 3 >= frame.bytes.size())
        return 0xFFFFFFFF;
    return frame.bytes[at] | frame.bytes[at + 1] << 8 | frame.bytes[at + 2] << 16;
}

// What the effect blocks left on the map while their event waits.
struct EffectsSeen {
    bool read = false;
    // The trail of an addevent CHARA: attached to the layer, drawn from its unit's cell.
    bool trailOnLayer = false;
    int trailParentCell = -1;
    int trailX = 0, trailY = 0;
    // The mark of an addmap CHARA: a child of its unit's cell, shown.
    int markHostCell = -1;
    int markKey = -1;
    bool markVisible = false;
    // The background: how many children, and whether the one under key 0 shows the field.
    int backChildren = -1;
    bool backIsField = false;
    // MIRETH's sprite shown or not; the chip added to cell 51 under its priority.
    int mirethSpriteVisible = -1;
    bool chipIsMeadow = false;
    // The view's place, and where centring on the named unit's cell puts it.
    int viewX = 0, viewY = 0, centredX = 1, centredY = 1;
};

// The cell (by index) that obj is, or -1.
int CellIndexOf(const CSlgWorld& world, const CGuiObject* obj)
{
    for (int i = 0; world.map && i < world.map->CellCount(); ++i)
        if (DrawnCell(world, i) == obj)
            return i;
    return -1;
}

// Whether obj is a graphic of the sprite name of the battle list's effect symbols.
bool ShowsSprite(CSlgWorld& world, CGuiObject* obj, const char* sprite)
{
    auto* data = dynamic_cast<CSlgBattleData*>(world.BattleData());
    auto* graphic = dynamic_cast<CGraphicObject*>(obj);
    if (!data || !graphic)
        return false;
    const CSpriteValue wanted = data->effectSymbols.Sprites().GetSpriteByName(sprite);
    const CSpriteValue& shown = graphic->GetSprite();
    return wanted.plane.get() && shown.plane.get() == wanted.plane.get() && shown.rect == wanted.rect;
}

// trailId, markId: the effects to read (-1: none); viewCell: the cell the view was centred on.
EffectsSeen ReadEffects(CSlgWorld& world, int trailId, int markId, int viewCell)
{
    EffectsSeen seen;
    seen.read = true;
    CEffectLayer* layer = world.effectLayer;
    if (CEffectLayer::EffectEntry* trail = layer ? layer->FindEffect(trailId) : nullptr) {
        if (trail->object) {
            seen.trailOnLayer = trail->host == layer;
            seen.trailParentCell = CellIndexOf(world, trail->object->GetParent().get());
            CDrawState own;
            if (const CDrawState* state = trail->object->GetDrawState(own, false)) {
                seen.trailX = state->x;
                seen.trailY = state->y;
            }
        }
    }
    if (CEffectLayer::EffectEntry* mark = markId >= 0 && layer ? layer->FindEffect(markId) : nullptr) {
        if (mark->object && mark->host) {
            seen.markHostCell = CellIndexOf(world, dynamic_cast<CGuiObject*>(mark->host));
            seen.markKey = mark->object->GetKey();
            seen.markVisible = mark->object->IsVisible();
        }
    }
    if (world.map) {
        CSlgMap& map = *world.map;
        seen.backChildren = static_cast<int>(map.background.Children().size());
        seen.backIsField = ShowsSprite(world, map.background.FindChild(0), "NAMES_FIELD");
        if (CMapCell* mireth = DrawnCell(world, kMirethCell))
            if (CGuiObject* sprite = mireth->FindChild(CMapCell::kUnitLayer))
                seen.mirethSpriteVisible = sprite->IsVisible() ? 1 : 0;
        if (CMapCell* chipCell = DrawnCell(world, kChipCell))
            if (auto* graphics = dynamic_cast<IGuiContainer*>(chipCell->FindChild(CMapCell::kObjectLayer)))
                seen.chipIsMeadow = ShowsSprite(world, graphics->FindChild(kChipPriority), "MILL_MEADOW");
        seen.viewX = map.X();
        seen.viewY = map.Y();
        if (const CMapCell* centred = DrawnCell(world, viewCell)) {
            seen.centredX = CSlgMap::kCentreX - centred->X();
            seen.centredY = CSlgMap::kCentreY - centred->Y();
        }
    }
    return seen;
}

class NamesChapterPlayTest : public test::ChapterCopyTest {
protected:
    NamesChapterPlayTest() : ChapterCopyTest("names_chapter") {}
    void SetUp() override
    {
        ChapterCopyTest::SetUp();
        if (IsSkipped())
            return;
        Place("adventure.txt", "adv/01_watchhouse.txt");
        Place("watch_words.txt", "adv/watch_words.txt");
        Place("battle.xml", "map/01_moor_road.xml");
        Place("effects.xml", "data1/map/names_effects.xml");
        Place("field_sprite.xml", "data1/map/names_field_sprite.xml");
        Place("field_plane.xml", "data1/map/names_field_plane.xml");
        const std::vector<std::uint8_t> field = FieldPicture();
        std::ofstream(game / "data1" / "map" / "names_field.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(field.data()), static_cast<std::streamsize>(field.size()));
    }
};

TEST_F(NamesChapterPlayTest, IncludesEndingsAndEffectNamesPlayAsWrittenAtTheStartAndTheResume)
{
    test::CChapterOneOpening opening(0);
    orvascoEngine::test::CScopedLogCapture log;
    // The adventure's messages as its history holds them, oldest first.
    std::vector<std::string> adventureTexts;
    EffectsSeen fresh, resumed;
    std::uint32_t freshCorner = 0xFFFFFFFF;
    int unitsAtSave = -1, dovan = -1, mireth = -1, raider = -1;
    int waitSince = -1;
    bool saved = false, adventurePictured = false;
    int busyUntil = 0;
    std::string trace;
    int lastTop = -2;

    player.maxFrames = 4000;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) -> bool {
        if (auto* adventure = test::TopSceneAs<CAdvScene>(root)) {
            const CAdvContext& ctx = adventure->GetContext();
            adventureTexts.clear();
            for (auto entry = ctx.history.rbegin(); entry != ctx.history.rend(); ++entry)
                adventureTexts.push_back(ctx.GetMessageText(entry->textIndex));
            // The included function's message, shown first.
            if (adventureTexts.size() == 1 && !adventurePictured) {
                adventurePictured = true;
                p.SaveFrame(frame + 1, FramePath("names_chapter_adventure.png"));
            }
        }
        if (!opening.Step(p, root, frame))
            return false;
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return false;
        CSlgWorld& world = scene->World();
        const int top = test::TopMapStateId(*scene);
        if (top != lastTop) {
            lastTop = top;
            trace += " " + std::to_string(top);
        }
        if (auto* data = dynamic_cast<CSlgBattleData*>(world.BattleData())) {
            dovan = data->FindUnitId("DOVAN");
            mireth = data->FindUnitId("MIRETH");
            raider = data->FindUnitId("RAIDER_A");
        }
        const bool freshStart = world.GetVariable(world_var::kFreshStart) == 1;
        // Each event's block has run once its wait has begun: read a few frames into it.
        if (top == map_state::kWaitFrames) {
            if (waitSince < 0)
                waitSince = frame;
            if (frame - waitSince == 5) {
                const CMapUnit* d = world.FindUnit(dovan);
                if (freshStart && !fresh.read) {
                    fresh = ReadEffects(world, 1, 2, d ? d->placement.cell : -1);
                    freshCorner = PixelOf(p.LastFrame(), 4, 4);
                    p.SaveFrame(frame + 1, FramePath("names_chapter_start_effects.png"));
                } else if (!freshStart && saved && !resumed.read) {
                    resumed = ReadEffects(world, 3, -1, d ? d->placement.cell : -1);
                    return true;
                }
            }
        } else {
            waitSince = -1;
        }
        // Once the player may act: the map is saved and left by L, to be resumed.
        if (saved || !fresh.read || frame < busyUntil)
            return false;
        if (test::AnswerHelpOrQuestion(p, frame + 1, root, world)) {
            busyUntil = frame + 1 + test::kMapClickFrames;
            return false;
        }
        if (top != map_state::kPlayerPhase || !test::MapWaitsForPlayer(root))
            return false;
        if (scene->SaveInterruptedBattle() != 0)
            return true;
        unitsAtSave = static_cast<int>(world.units.size());
        p.PressKey(frame + 3, kLKey);
        saved = true;
        return false;
    };
    const int frames = player.Run(game.string());
    std::vector<std::string> lines = log.Texts();
    std::string logged;
    for (const std::string& text : lines)
        logged += text + "\n";
    SCOPED_TRACE("after " + std::to_string(frames) + " frames, the map's states:" + trace + "\nthe log:\n" + logged);
    auto loggedLine = [&lines](const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };

    // The adventure played whole: the included file's message, then its own; the call of the
    // function the missing file would have held named nothing and was passed over, and the
    // log names the file and the call.
    EXPECT_EQ(adventureTexts, (std::vector<std::string>{orvascoEngine::Utf8ToSjis("荒れ野の向こうに灯りが動いた。"),
                                                        orvascoEngine::Utf8ToSjis("街道の灯りを追おう。")}));
    EXPECT_TRUE(loggedLine("adventure script adv/lost_scene.txt cannot be read"));
    EXPECT_TRUE(loggedLine("unknown function \"LOST_WORDS\" in file \"adv/01_watchhouse.txt\", line 11, column "));
    EXPECT_TRUE(loggedLine("adventure: no state or function -1; the call returns"));
    EXPECT_FALSE(loggedLine("does not compile whole"));
    EXPECT_FALSE(loggedLine("stopped at"));

    ASSERT_GE(dovan, 0);
    ASSERT_GE(mireth, 0);
    ASSERT_GE(raider, 0);
    // At the start: the trail drawn on the effect layer from the raider's cell at (0, -8); the
    // mark a child of MIRETH's cell above its sprite (key 3 and up); the background the mill's
    // field alone; MIRETH's sprite hidden; the meadow chip on cell 51 under priority 5; the
    // view centred on DOVAN's cell.
    ASSERT_TRUE(fresh.read) << "the start event's wait was not reached";
    EXPECT_TRUE(fresh.trailOnLayer);
    EXPECT_EQ(fresh.trailParentCell, kRaiderCell);
    EXPECT_EQ(fresh.trailX, 0);
    EXPECT_EQ(fresh.trailY, -8);
    EXPECT_EQ(fresh.markHostCell, kMirethCell);
    EXPECT_GE(fresh.markKey, CMapCell::kEffectLayer);
    EXPECT_TRUE(fresh.markVisible);
    EXPECT_EQ(fresh.backChildren, 1);
    EXPECT_TRUE(fresh.backIsField);
    // On screen, the field's band at the top-left corner: the point (4, 4) lies at
    // (4 - view x, 4 - view y) of the field.
    EXPECT_EQ(freshCorner, kFieldColours[((4 - fresh.viewY) / kFieldBand) % 2]) << std::hex << freshCorner;
    EXPECT_EQ(fresh.mirethSpriteVisible, 0);
    EXPECT_TRUE(fresh.chipIsMeadow);
    EXPECT_EQ(fresh.viewX, fresh.centredX);
    EXPECT_EQ(fresh.viewY, fresh.centredY);

    // At the resume: the continue event's trail follows DOVAN's cell, the field is back behind
    // the map read anew, the view is centred on DOVAN's cell.
    EXPECT_EQ(unitsAtSave, 3);
    ASSERT_TRUE(resumed.read) << "the resumed map's continue event did not reach its wait";
    EXPECT_TRUE(resumed.trailOnLayer);
    EXPECT_EQ(resumed.trailParentCell, kDovanCell);
    EXPECT_EQ(resumed.backChildren, 1);
    EXPECT_TRUE(resumed.backIsField);
    EXPECT_EQ(resumed.viewX, resumed.centredX);
    EXPECT_EQ(resumed.viewY, resumed.centredY);
}

} // namespace names_chapter
} // namespace
} // namespace VDR
