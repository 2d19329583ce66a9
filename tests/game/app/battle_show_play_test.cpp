// Chapter 1's moor road played by the chapter-1 driver with both ways of showing a battle. The
// first exchange keeps the battle animation on and plays as the animation scene over the demo
// background the map file names; then the driver switches the animation off, and the later
// exchanges, CONCENT and the MEDI show in the compact display over the map. The play stops once
// the compact panel has shown a hit, a miss, a spirit and an item. The frames of each go to the
// build folder's frames. MIRETH, who carries a MEDI, leaves the sortie with a scratch, so the MEDI
// comes in the first player phase and CONCENT with the first blow of the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/game_map_services.h"
#include "game/battle_demo/battle_demo_scene.h"
#include "game/battle_demo/demo_back.h"
#include "game/battle_demo/demo_damage_display.h"
#include "game/battle_demo/demo_gauge_panel.h"
#include "game/battle_demo/demo_message_window.h"
#include "game/gui/text_object.h"
#include "game/map/states/demo_off_state.h"
#include "game/data/items.h"
#include "game/data/progress_store.h"
#include "game/gui/number_object.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"

namespace VDR {
namespace {

using ShowFrame = platform::FakeWindowSystem::Frame;

// The presented frame's pixel as 0xRRGGBB (32-bit XRGB rows); 0xFFFFFFFF outside the frame.
std::uint32_t ShowPixel(const ShowFrame& frame, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
    if (x < 0 || y < 0 || frame.width <= x || frame.height <= y || at + 3 >= frame.bytes.size())
        return 0xFFFFFFFF;
    return frame.bytes[at] | frame.bytes[at + 1] << 8 | frame.bytes[at + 2] << 16;
}

bool ShowNear(std::uint32_t colour, int r, int g, int b, int tolerance)
{
    return std::abs(static_cast<int>(colour >> 16 & 255) - r) <= tolerance &&
           std::abs(static_cast<int>(colour >> 8 & 255) - g) <= tolerance &&
           std::abs(static_cast<int>(colour & 255) - b) <= tolerance;
}

// The share (0..1) of a rectangle's pixels that differ between two frames.
double ChangedShare(const ShowFrame& a, const ShowFrame& b, int left, int top, int right, int bottom)
{
    int changed = 0, all = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, a.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, a.width); ++x) {
            ++all;
            const std::uint32_t p = ShowPixel(a, x, y), q = ShowPixel(b, x, y);
            changed += !ShowNear(p, q >> 16 & 255, q >> 8 & 255, q & 255, 8);
        }
    return all ? static_cast<double>(changed) / all : 0.0;
}

// The bright ink of a number as drawn in a frame, by hue: warm red (a loss), green (a gain) and
// white, counted over the number's drawn box (its position is its right and bottom edge).
struct NumberInk {
    bool read = false;
    int red = 0, green = 0, white = 0;
    bool plus = false;
    std::int64_t value = 0;
};

NumberInk ReadNumberInk(const ShowFrame& frame, CNumberBase& number)
{
    NumberInk ink;
    ink.read = true;
    ink.plus = number.IsShowPlus();
    ink.value = number.GetValue();
    CDrawState at;
    number.GetDrawState(at, true);
    int w = 0, h = 0;
    number.GetDrawnSize(w, h);
    // A number of several digit sets measures by its digits (every set has the same shapes).
    if (auto* sets = dynamic_cast<CNumberSwitch*>(&number); sets && sets->Normal())
        sets->Normal()->GetSize(w, h);
    for (int y = at.y - h; y < at.y; ++y)
        for (int x = at.x - w; x < at.x; ++x) {
            const std::uint32_t c = ShowPixel(frame, x, y);
            if (c == 0xFFFFFFFF)
                continue;
            const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
            if (r >= 200 && g >= 200 && b >= 200)
                ++ink.white;
            else if (r >= 200 && g <= 160 && b <= 140)
                ++ink.red;
            else if (g >= 200 && r <= 170 && b <= 190)
                ++ink.green;
        }
    return ink;
}

std::string InkText(const NumberInk& ink)
{
    return std::to_string(ink.value) + (ink.plus ? " with its plus" : "") + ": red " + std::to_string(ink.red) +
           ", green " + std::to_string(ink.green) + ", white " + std::to_string(ink.white);
}

std::string ShowLog(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    return all;
}

// One moment of the compact display: its frame, the half it was read from and what that half's
// unit should have once the display has been applied.
struct CompactShot {
    bool taken = false;
    std::string picture;
    ShowFrame frame;
    // The half's place on the screen (its panel's drawn rectangle).
    int left = 0, top = 0, right = 0, bottom = 0;
    // The number the half showed (-1 none) and the unit it concerns, with its HP and SP at the
    // display's start.
    std::int64_t number = -1;
    int unit = -1;
    std::int32_t hpBefore = 0, spBefore = 0;
    // Read once the display has ended and been applied.
    bool checked = false;
    std::int32_t hpAfter = -1, spAfter = -1, hpMax = 0;
    double changedAgainstMap = 0;
};

// The battle animation scenes as they ran: frames, the record's background and what their parts
// showed. The driver keeps the animation on until one of them has run an HP gauge down.
struct AnimationRun {
    int scenes = 0;
    int frames = 0;
    bool returned = false;
    std::string background;
    int backStrips = 0, forwardStrips = 0;
    bool panelAtItsPlace = false;
    // The gauge values at the scene's first frame, and whether one went lower while it played.
    std::int32_t hpGaugeStart[2] = {-1, -1};
    bool hpGaugeDropped = false;
    bool attackSaved = false, quoteSaved = false, criticalSaved = false;
    int numberFrames = 0, quoteFrames = 0;
    // The quotes the message window showed, each as it came up (the window's quote number
    // changes with every quote a clip shows, the same words again included).
    int lastQuote = -1;
    std::vector<std::pair<int, std::string>> quotes;  // the scene's number and the words
    int outcomeFrame = -1;  // when the first exchange's second quote is pictured
    bool outcomeSaved = false;
    std::vector<std::string> pictures;
    // The log lines written while an animation scene was on top ([first, last) ranges).
    std::vector<std::pair<std::size_t, std::size_t>> logRanges;
};

class BattleShowPlay {
public:
    BattleShowPlay() : m_driver(test::CChapterOneDriver::Play::kToWin) { m_driver.keepAnimation = true; }

    bool Watch(CHeadlessPlayer& p, CGameMain& root, int frame, std::size_t logLines)
    {
        EquipMedi(root);
        const int top = test::TopSceneId(root);
        if (top == kSceneBattleDemo) {
            if (animation.logRanges.empty() || animation.logRanges.back().second != m_logLines)
                animation.logRanges.emplace_back(m_logLines, logLines);
            animation.logRanges.back().second = logLines;
            m_logLines = logLines;
            WatchAnimation(p, root);
            return false;
        }
        m_logLines = logLines;
        if (top != kSceneMapBattle) {
            if (!m_inMap)
                m_opening.Step(p, root, frame);
            return m_inMap;  // the map has ended
        }
        m_inMap = true;
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return false;
        CSlgWorld& world = scene->World();
        m_scene = scene;
        Scratch(world);
        if (m_inAnimation) {
            // Back from an animation: once one has shown a blow, the driver switches it off.
            m_inAnimation = false;
            animation.returned = true;
            m_driver.keepAnimation = !animation.hpGaugeDropped;
        }
        auto* display = dynamic_cast<CDemoOffState*>(test::TopMapState(*scene));
        if (display)
            WatchDisplay(p, world, *display);
        else if (m_display) {
            m_display = nullptr;
            m_afterDisplay = p.LastFrame();
            for (CompactShot* shot : {&hit, &miss, &spirit, &item})
                if (shot->taken && !shot->checked && shot->changedAgainstMap == 0)
                    shot->changedAgainstMap =
                        ChangedShare(shot->frame, m_afterDisplay, shot->left, shot->top, shot->right, shot->bottom);
        }
        // The display's effect is applied once the exchange goes on to its removals or gains, a
        // new display begins, or the map waits for the player again.
        const int mapTop = test::TopMapStateId(*scene);
        const bool applied = test::MapWaitsForPlayer(root) || mapTop == map_state::kAttackDel ||
                             mapTop == map_state::kBattleResult || display;
        if (applied)
            for (CompactShot* shot : {&hit, &miss, &spirit, &item})
                if (shot->taken && !shot->checked && !(display && displays == m_shotDisplay[shot])) {
                    shot->checked = true;
                    if (CMapUnit* unit = world.FindUnit(shot->unit)) {
                        shot->hpAfter = unit->status.GetHp();
                        shot->spAfter = unit->status.GetSp();
                        shot->hpMax = unit->status.battle[CBattleValues::kHp];
                    } else {
                        shot->hpAfter = 0;  // gone from the map
                    }
                }
        m_driver.Step(p, root, frame);
        return Done();
    }

    bool Done() const
    {
        return animation.returned && !m_driver.keepAnimation && hit.checked && miss.checked && spirit.checked && item.checked;
    }

    const test::CChapterOneDriver& Driver() const { return m_driver; }

    bool animationStarted = false;
    AnimationRun animation;
    CompactShot hit, miss, spirit, item;
    int displays = 0;
    bool missNumberShown = false;
    // A blow's number on each half (0 the PLAYER half, 1 the ENEMY half) and the MEDI's.
    NumberInk damageInk[2], healInk;

private:
    // MIRETH carries one of the adventure's MEDI, as the intermission's equipment would put it.
    void EquipMedi(CGameMain& root)
    {
        const int id = GlobalTables().charaIds.Find("PLAYER_MIRETH");
        if (m_equipped || id < 0)
            return;
        if (CRosterRecord* roster = root.Progress().GetRoster(id, false)) {
            roster->items.emplace_back(kItemMedi, 0);
            m_equipped = true;
        }
    }

    // MIRETH comes out of the sortie with a scratch, so the driver has her drink the MEDI in the
    // first player phase rather than after the raiders' second charge (half the play's frames).
    void Scratch(CSlgWorld& world)
    {
        CMapUnit* mireth = world.FindUnitByName("MIRETH");
        if (m_scratched || !mireth || world.GetVariable(world_var::kPhaseSide) != 0 ||
            test::TopMapStateId(*m_scene) != map_state::kPlayerPhase)
            return;
        mireth->status.used[CBattleValues::kHp] = 200;
        m_scratched = true;
    }

    void WatchAnimation(CHeadlessPlayer& p, CGameMain& root)
    {
        auto* demo = test::TopSceneAs<CBattleDemoScene>(root);
        if (!demo)
            return;
        if (!m_inAnimation) {
            m_inAnimation = true;
            animationStarted = true;
            ++animation.scenes;
            animation.hpGaugeStart[0] = animation.hpGaugeStart[1] = -1;
            animation.lastQuote = -1;
            if (demo->GetContext().battleRecord)
                animation.background = demo->GetContext().battleRecord->backgroundName;
            if (demo->Background()) {
                animation.backStrips = demo->Background()->LayerSize(kDemoBackLayerBack);
                animation.forwardStrips = demo->Background()->LayerSize(kDemoBackLayerForward);
            }
        }
        ++animation.frames;
        const ShowFrame& shown = p.LastFrame();
        for (int side = 0; side < 2; ++side) {
            CDemoGaugePanel* panel = demo->GaugePanel(side);
            if (!panel || !panel->HpGauge())
                continue;
            const std::int32_t hp = panel->HpGauge()->GetValue();
            if (animation.hpGaugeStart[side] < 0)
                animation.hpGaugeStart[side] = hp;
            animation.hpGaugeDropped = animation.hpGaugeDropped || hp < animation.hpGaugeStart[side];
        }
        if (demo->GetState() != CBattleDemoScene::kPlaying)
            return;
        // The left gauge panel where the DEMO file puts it, its plate's dark blue inside its light
        // rim once the panel has slid in.
        if (CDemoGaugePanel* left = demo->GaugePanel(0); left && left->PanelY() == left->RestingY()) {
            CDrawState at;
            CGuiObject* plate = left->Held() ? left->Held()->FindChild("BACK") : nullptr;
            if (plate && plate->GetDrawState(at, true))
                animation.panelAtItsPlace = animation.panelAtItsPlace ||
                                            (ShowNear(ShowPixel(shown, at.x + 195, at.y + 6), 30, 40, 70, 10) &&
                                             ShowNear(ShowPixel(shown, at.x + 195, at.y), 200, 200, 220, 10));
        }
        // A blow that took HP: its number counting on the struck side.
        auto* number = dynamic_cast<CNumberBase*>(demo->DamageDisplay() ? demo->DamageDisplay()->Number() : nullptr);
        if (number && number->IsVisible() && number->GetValue() > 0 && ++animation.numberFrames == 10 &&
            !animation.attackSaved)
            animation.attackSaved = Save(shown, "chapter1_animation_attack.png");
        CDemoMessageWindow* window = demo->MessageWindow();
        if (window && window->ShownQuote() >= 0 && window->ShownQuote() != animation.lastQuote) {
            animation.lastQuote = window->ShownQuote();
            animation.quotes.emplace_back(animation.scenes,
                                          window->Text() ? window->Text()->GetLabelText() : std::string());
            if (animation.quotes.size() == 2 && animation.quotes[1].first == 1)
                animation.outcomeFrame = animation.frames + 8;
        }
        // The stroke after the attack's: the attacker's word on the outcome.
        if (animation.frames == animation.outcomeFrame && !animation.outcomeSaved)
            animation.outcomeSaved = Save(shown, "chapter1_animation_outcome.png");
        if (window && window->ShownQuote() >= 0 && ++animation.quoteFrames == 10 && !animation.quoteSaved)
            animation.quoteSaved = Save(shown, "chapter1_animation_quote.png");
        CGuiObject* critical = demo->DamageDisplay() ? demo->DamageDisplay()->Critical() : nullptr;
        if (critical && critical->IsVisible() && !animation.criticalSaved)
            animation.criticalSaved = Save(shown, "chapter1_animation_critical.png");
    }

    bool Save(const ShowFrame& frame, const std::string& name)
    {
        const std::string path = FramePath(name);
        if (!WriteFramePng(frame, path))
            return false;
        animation.pictures.push_back(path);
        return true;
    }

    void WatchDisplay(CHeadlessPlayer& p, CSlgWorld& world, CDemoOffState& display)
    {
        if (m_display != &display || m_displayFrames == 0) {
            if (m_display != &display) {
                ++displays;
                m_displayFrames = 0;
                m_hpAtStart.clear();
                for (const auto& [id, unit] : world.units)
                    if (unit)
                        m_hpAtStart[id] = {unit->status.GetHp(), unit->status.GetSp()};
            }
            m_display = &display;
        }
        ++m_displayFrames;
        CDemoOffCommandPart* command = display.CommandPart();
        const bool commandShown = command && command->GetState() != CDemoOffCommandPart::kIdle;
        if (commandShown) {
            CDemoOffHalf& half = display.Half(false);
            const bool isSpirit = half.header && half.header->GetCurrentPage() == half.header->FindChild("SPIRIT");
            const bool isItem = half.header && half.header->GetCurrentPage() == half.header->FindChild("ITEM");
            CompactShot& shot = isSpirit ? spirit : item;
            // The spirit's word once it has popped; the item's once its number shows.
            const bool ready = isSpirit ? m_displayFrames >= 12
                                        : command->GetState() == CDemoOffCommandPart::kNumberShown && ++m_numberFrames == 4;
            if (isItem && ready && !healInk.read && half.damage && half.damage->IsVisible())
                healInk = ReadNumberInk(p.LastFrame(), *half.damage);
            if ((isSpirit || isItem) && !shot.taken && ready)
                Take(shot, half, world.GetVariable(world_var::kTargetUnit),
                     command->Shown().showNumber ? command->Shown().number : -1, p.LastFrame(),
                     isSpirit ? "chapter1_compact_spirit.png" : "chapter1_compact_item.png");
            return;
        }
        CDemoOffExchangePart* exchange = display.ExchangePart();
        if (!exchange || !world.battleRecord)
            return;
        const CBattleRecord& record = *world.battleRecord;
        for (bool enemyHalf : {false, true}) {
            CDemoOffHalf& half = display.Half(enemyHalf);
            // The unit of this half that the exchange struck or missed (attacker or defender).
            const CBattleSide* struck = nullptr;
            for (int k : {CBattleRecord::kAttacker, CBattleRecord::kDefender}) {
                const CBattleSide& side = record.sides[k];
                if (side.unit && IsEnemyHalf(side.unit->side) == enemyHalf &&
                    side.result.code != battle_result::kNothing)
                    struck = &side;
            }
            if (!struck)
                continue;
            const bool blowShown = struck->result.code == battle_result::kHit && half.damage &&
                                   half.damage->IsVisible() && half.damage->GetValue() > 0;
            if (blowShown && ++m_blowFrames[enemyHalf] == 4 && !damageInk[enemyHalf].read)
                damageInk[enemyHalf] = ReadNumberInk(p.LastFrame(), *half.damage);
            if (!hit.taken && struck->result.code == battle_result::kHit && half.damage && half.damage->IsVisible() &&
                half.damage->GetValue() > 0)
                Take(hit, half, struck->unit->id, half.damage->GetValue(), p.LastFrame(), "chapter1_compact_hit.png");
            CGuiObject* serif = half.panel ? half.panel->FindChild("SERIF") : nullptr;
            const bool missWord = serif && (serif == exchange->EffectClip(demo_effect::kMissL) ||
                                            serif == exchange->EffectClip(demo_effect::kMissR));
            if (!miss.taken && struck->result.code == battle_result::kMissed && missWord && ++m_missFrames == 8)
                Take(miss, half, struck->unit->id, -1, p.LastFrame(), "chapter1_compact_miss.png");
            // A miss has no damage to show: its half's number stays hidden to the end.
            if (struck->result.code == battle_result::kMissed && half.damage && half.damage->IsVisible())
                missNumberShown = true;
        }
    }

    void Take(CompactShot& shot, CDemoOffHalf& half, int unit, std::int64_t number, const ShowFrame& frame,
              const char* name)
    {
        shot.taken = true;
        m_shotDisplay[&shot] = displays;
        shot.unit = unit;
        shot.number = number;
        shot.frame = frame;
        const auto start = m_hpAtStart.find(unit);
        if (start != m_hpAtStart.end()) {
            shot.hpBefore = start->second.first;
            shot.spBefore = start->second.second;
        }
        // The half's plate gives its rectangle.
        if (CGuiObject* plate = half.panel ? half.panel->FindChild("BACK") : nullptr) {
            CDrawState at;
            plate->GetDrawState(at, true);
            int w = 0, h = 0;
            plate->GetDrawnSize(w, h);
            shot.left = at.x;
            shot.top = at.y;
            shot.right = at.x + w;
            shot.bottom = at.y + h;
        }
        shot.picture = FramePath(name);
        WriteFramePng(frame, shot.picture);
    }

    test::CChapterOneDriver m_driver;
    test::CChapterOneOpening m_opening;
    bool m_equipped = false;
    bool m_scratched = false;
    CGameSlgScene* m_scene = nullptr;
    bool m_inMap = false;
    bool m_inAnimation = false;
    std::size_t m_logLines = 0;
    CDemoOffState* m_display = nullptr;
    int m_displayFrames = 0;
    int m_missFrames = 0;
    int m_numberFrames = 0;
    int m_blowFrames[2] = {0, 0};
    std::map<int, std::pair<std::int32_t, std::int32_t>> m_hpAtStart;
    // The display (by count) each shot was taken in.
    std::map<const CompactShot*, int> m_shotDisplay;
    ShowFrame m_afterDisplay;
};

class BattleShowPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "map" / "01_moor_road.map"))
            GTEST_SKIP() << "no chapter 1 in the sample game at " << SampleGameFolder();
    }
};

TEST_F(BattleShowPlayTest, TheFirstExchangeAnimatesAndTheCompactPanelShowsAHitAMissASpiritAndAnItem)
{
    BattleShowPlay play;
    CHeadlessPlayer player;
    player.seed = 20261214;
    player.maxFrames = 40000;
    player.mixSound = true;
    orvascoEngine::test::CScopedLogCapture log;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        return play.Watch(p, root, frame, log.Texts().size());
    };
    const int frames = player.Run(SampleGameFolder());
    const std::vector<std::string> texts = log.Texts();
    std::string trace;
    for (const test::TracePhase& phase : play.Driver().Trace()) {
        trace += "turn " + std::to_string(phase.turn) + " side " + std::to_string(phase.side) + ":";
        for (const test::TraceUnit& u : phase.units)
            trace += " " + std::to_string(u.id) + "@" + std::to_string(u.cell) + "/" + std::to_string(u.hp);
        trace += "\n";
    }
    SCOPED_TRACE("after " + std::to_string(frames) + " frames, " + std::to_string(play.displays) +
                 " compact displays, CONCENT " + std::to_string(play.Driver().UsedConcent()) + ", MEDI " +
                 std::to_string(play.Driver().UsedMedi()) + "\n" + trace + "log:\n" + ShowLog(texts));

    // The animation: the map's own demo background, every strip of it; nothing logged while it
    // was on top; an HP gauge ran down under a blow; the panels where the DEMO file puts them.
    const AnimationRun& anim = play.animation;
    ASSERT_TRUE(play.animationStarted) << "no exchange played as the battle animation";
    std::string animationLog;
    for (const auto& [first, last] : anim.logRanges)
        for (std::size_t i = first; i < last && i < texts.size(); ++i)
            animationLog += texts[i] + "\n";
    EXPECT_EQ(animationLog, "");
    EXPECT_TRUE(anim.returned);
    EXPECT_GT(anim.frames, 60 * anim.scenes);
    EXPECT_EQ(anim.background, "back/moor_road.xml");
    EXPECT_EQ(anim.backStrips, 3);
    EXPECT_EQ(anim.forwardStrips, 1);
    EXPECT_TRUE(anim.panelAtItsPlace);
    EXPECT_TRUE(anim.hpGaugeDropped) << anim.scenes << " animated exchanges";
    EXPECT_TRUE(anim.attackSaved);
    EXPECT_TRUE(anim.quoteSaved);
    // The stroke that shows a blow's outcome speaks a line of its own: within an exchange no
    // quote follows the same words.
    ASSERT_GE(anim.quotes.size(), 2u);
    for (std::size_t i = 1; i < anim.quotes.size(); ++i)
        if (anim.quotes[i].first == anim.quotes[i - 1].first) {
            EXPECT_NE(anim.quotes[i].second, anim.quotes[i - 1].second)
                << "quote " << i << " of exchange " << anim.quotes[i].first << " says the last one's words again";
        }

    // The compact panel: each kind seen, drawn over the map where its half sits (it changes most of
    // that rectangle against the map after the display), and the numbers it showed are what the
    // units got.
    for (const CompactShot* shot : {&play.hit, &play.miss, &play.spirit, &play.item}) {
        SCOPED_TRACE(shot->picture);
        ASSERT_TRUE(shot->taken);
        ASSERT_TRUE(shot->checked);
        EXPECT_TRUE(std::filesystem::exists(shot->picture));
        EXPECT_GT(shot->bottom, shot->top);
        EXPECT_GT(shot->changedAgainstMap, 0.5);
    }
    EXPECT_EQ(play.hit.hpAfter, std::max<std::int64_t>(0, play.hit.hpBefore - play.hit.number))
        << "the number on the hit half is the HP its unit lost";
    EXPECT_EQ(play.miss.hpAfter, play.miss.hpBefore) << "a miss takes no HP";
    EXPECT_FALSE(play.missNumberShown) << "a number was shown beside a miss";
    EXPECT_EQ(play.spirit.number, -1) << "CONCENT shows no number";
    EXPECT_LT(play.spirit.spAfter, play.spirit.spBefore) << "the spirit's SP was paid";
    EXPECT_GT(play.item.number, 0);
    EXPECT_EQ(play.item.hpAfter, play.item.hpBefore + play.item.number) << "the MEDI heals what it showed";
    EXPECT_EQ(play.item.hpAfter, play.item.hpMax);
    // A blow's damage reads as a loss on either half (warm red, not the white of a plain
    // figure), the MEDI's cure as a gain (green): the same plus sign, told apart by colour.
    ASSERT_TRUE(play.damageInk[1].read) << "no blow's number seen on the enemy's half";
    ASSERT_TRUE(play.healInk.read) << "the MEDI's number was not seen";
    for (int half : {0, 1}) {
        const NumberInk& ink = play.damageInk[half];
        if (!ink.read)
            continue;
        SCOPED_TRACE(half ? "the enemy's half" : "the player's half");
        EXPECT_GT(ink.red, 8) << InkText(ink);
        EXPECT_GT(ink.red, 4 * (ink.white + ink.green)) << InkText(ink);
    }
    EXPECT_GT(play.healInk.green, 8) << InkText(play.healInk);
    EXPECT_GT(play.healInk.green, 4 * (play.healInk.white + play.healInk.red)) << InkText(play.healInk);
    std::string displayLog;
    for (const std::string& text : texts)
        if (text.find("compact display") != std::string::npos || text.find("DEMOOFF") != std::string::npos)
            displayLog += text + "\n";
    EXPECT_EQ(displayLog, "") << "the compact display found all it shows";
}

} // namespace
} // namespace VDR
