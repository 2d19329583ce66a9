// The form game's drill yard (map/f00_yard.xml of tests/game/app/form_game, written by
// tools/form_game_yard.py), played from the title in a hero's game: NEW GAME, the hero, the gate's
// adventure, then the yard. Its start stages two exchanges with the battle animation on, whose
// characters, weapons, quotes and background are the yard's own files (every gauge event, every
// background speed and layer, every reserved name, the six condition steps, a guarded blow's
// defence section, a quote chosen by the other unit's character, a clip that turns with its
// holder); then its player attacks with the animation on and casts, from the spirit ring, every
// spirit the sample game's chapter 1 leaves out. The play notes the battle animation frame by
// frame and the world around each spirit; the tests check them against the rules of the
// animation's words and of each spirit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/sjis_text.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/battle_demo/battle_demo_scene.h"
#include "game/battle_demo/demo_back.h"
#include "game/battle_demo/demo_damage_display.h"
#include "game/battle_demo/demo_gauge_panel.h"
#include "game/battle_demo/demo_message_window.h"
#include "game/battle_demo/demo_quotes.h"
#include "game/battle_demo/demo_step_list.h"
#include "game/battle_demo/demo_step_plan.h"
#include "game/data/keyword_tables.h"
#include "game/data/spirit_effects.h"
#include "game/gui/graphic_object.h"
#include "game/gui/movie_clip.h"
#include "game/gui/number_object.h"
#include "game/gui/text_object.h"
#include "game/map/states/slg_scene.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/world/map_unit.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "game/tables/keyword_count.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/form_game_play.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"
#include "tests/game/app/whole_game.h"

namespace VDR::form_yard {
namespace {

namespace fs = std::filesystem;

// The yard's units: their places in its <id> block, which are their unit ids.
namespace yard {
enum : int { kLune, kArden, kAsh, kBram, kCole, kDell, kEdda, kFenn, kBrute, kWard, kHeir, kHexer, kScout };
}

// The yard is the chapter's first map.
constexpr int kYardBattle = 1;

// What the current step of the battle animation shows in its first layer: the keyframe's place
// in the layer, the body its holder draws (the sprite's size, the graphic's class) and where.
struct BodySeen {
    int key = -1;
    bool graphic = false;
    int width = 0, height = 0;
    std::string form;
    int x = 0, y = 0;
};

// One frame of the battle animation, noted after its update and draw.
struct DemoFrame {
    int step = -1;
    int state = -1;
    // The gauge panels by screen side (0 left, 1 right): HP, EN and the panel's y.
    std::array<int, 2> hp{}, en{}, panelY{};
    std::array<int, 2> hpLost{}, enUsed{};
    int damageState = 0, number = -1, numberX = 0;
    bool numberShown = false;
    int speed = -1;
    bool backShown = true, forwardShown = true;
    // The strips' copies (16.16): the back layer's lines, then the forward layer's.
    std::vector<std::array<std::int32_t, 2>> strips;
    int quote = -1;
    std::string words;
    BodySeen body;
    // A turning clip held by the step: its own place and its blade's, in the world.
    bool spin = false;
    int spinKind = -1, spinX = 0, spinY = 0, bladeX = 0, bladeY = 0;
};

// One battle animation scene from its first frame to its return.
struct DemoRun {
    DemoStepPlan plan;
    std::vector<DemoFrame> frames;
    std::vector<CDemoQuote> quotes;  // the window's quotes as the run ended
    // The strips' own y (16.16) as the run began, in the order of DemoFrame::strips.
    std::vector<std::int32_t> stripY;
};

// A unit as a spirit finds it.
struct UnitSnap {
    int hp = 0, maxHp = 0, enUsed = 0, sp = 0, spUsed = 0, morale = 0, action = -1;
    bool revealed = false;
    std::array<int, CMapUnitStatus::kEffectFlags> flags{};
    std::array<int, CMapUnitStatus::kCounters> counters{};
    int provoker = -1;
};

// What the player does, in order: an attack, or a spirit of a slot cast on a unit.
struct Order {
    int unit = -1;
    bool attack = false;
    int slot = -1;
    int target = -1;  // the unit clicked as the target (an attack's foe, an ally or enemy spirit's)
};

// An order as it went: the world before the unit was clicked and after the map was free again.
struct OrderSeen {
    Order order;
    int spirit = -1;  // the spirit in the ordered slot of the unit
    std::map<int, UnitSnap> before, after;
    bool done = false;
};

struct YardNotes {
    std::string error;
    // The face numbers of the quotes' speakers and the number of the expression they name.
    std::int32_t fenScoutFace = -1, heskFace = -1;
    // Hits while the play ran, by "family/word", of the words counted while a folder is played.
    std::map<std::string, std::uint64_t> folderHits;
    std::vector<DemoRun> demos;
    std::vector<OrderSeen> orders;
    std::vector<std::string> logged;
    int frames = 0;
};

std::map<std::string, std::uint64_t> FolderCounts()
{
    std::map<std::string, std::uint64_t> counts;
#if VDR_KEYWORD_COUNT
    for (const CKeywordFamily* family : KeywordFamilies())
        for (int i = 0; i < static_cast<int>(family->Words().size()); ++i)
            counts[std::string(family->Name()) + "/" + family->Words()[static_cast<size_t>(i)]] =
                family->FolderCount(i);
#endif
    return counts;
}

UnitSnap Snap(const CMapUnit& unit)
{
    UnitSnap s;
    const CMapUnitStatus& st = unit.status;
    s.hp = st.GetHp();
    s.maxHp = st.battle[CBattleValues::kHp];
    s.enUsed = st.used[CBattleValues::kEn];
    s.sp = st.GetSp();
    s.spUsed = st.GetSpUsed();
    s.morale = st.morale;
    s.action = unit.placement.actionState;
    s.revealed = unit.placement.revealed != 0;
    for (size_t i = 0; i < s.flags.size(); ++i)
        s.flags[i] = st.effectFlags[i];
    for (size_t i = 0; i < s.counters.size(); ++i)
        s.counters[i] = st.counters[i];
    s.provoker = st.provokerId;
    return s;
}

std::map<int, UnitSnap> SnapAll(CSlgWorld& world)
{
    std::map<int, UnitSnap> all;
    for (const auto& [id, unit] : world.units)
        if (unit)
            all[id] = Snap(*unit);
    return all;
}

std::string FormOf(const CGuiObject& o)
{
    if (typeid(o) == typeid(CSizeGraphic))
        return "SIZE";
    if (typeid(o) == typeid(CRotateGraphic))
        return "ROTATE";
    if (typeid(o) == typeid(CMorphGraphic))
        return "MORPH";
    if (typeid(o) == typeid(CGraphicObject))
        return "NORMAL";
    return typeid(o).name();
}

DemoFrame SeeDemo(CBattleDemoScene& s)
{
    DemoFrame f;
    f.state = s.GetState();
    f.step = s.StepList() ? s.StepList()->Current() : -1;
    for (int side = 0; side < 2; ++side) {
        CDemoGaugePanel* panel = s.GaugePanel(side);
        f.hp[static_cast<size_t>(side)] = panel && panel->HpGauge() ? panel->HpGauge()->GetValue() : -1;
        f.en[static_cast<size_t>(side)] = panel && panel->EnGauge() ? panel->EnGauge()->GetValue() : -1;
        f.panelY[static_cast<size_t>(side)] = panel ? panel->PanelY() : 0;
        f.hpLost[static_cast<size_t>(side)] = s.HpLost(side);
        f.enUsed[static_cast<size_t>(side)] = s.EnUsed(side);
    }
    if (CDemoDamageDisplay* damage = s.DamageDisplay()) {
        f.damageState = damage->GetState();
        if (auto* number = dynamic_cast<CNumberBase*>(damage->Number())) {
            f.number = number->GetValue();
            f.numberShown = number->IsVisible();
            CDrawState at;
            f.numberX = number->GetDrawState(at, false)->x;
        }
    }
    f.speed = s.Settings().speedIndex;
    f.backShown = s.Settings().backVisible;
    f.forwardShown = s.Settings().forwardVisible;
    if (CDemoBack* back = s.Background())
        for (int layer : {kDemoBackLayerBack, kDemoBackLayerForward})
            for (int i = 0; i < back->LayerSize(layer); ++i)
                if (CDemoBackElement* strip = back->Element(layer, i))
                    f.strips.push_back({strip->CopyAt(0).position, strip->CopyAt(1).position});
    if (CDemoMessageWindow* window = s.MessageWindow()) {
        f.quote = window->ShownQuote();
        if (window->Text())
            f.words = window->Text()->GetLabelText();
    }
    auto* clip = s.StepList() ? dynamic_cast<CMovieClip*>(s.StepList()->CurrentStep()) : nullptr;
    CMovieLayer* layer = clip && clip->LayerCount() > 0 ? clip->GetLayer(0) : nullptr;
    CDrawHolder* holder = layer && layer->GetState() >= 0 ? layer->GetKeyframe(layer->GetState()) : nullptr;
    if (holder) {
        f.body.key = holder->GetKey();
        CGuiObject* held = holder->GetChild();
        if (auto* graphic = dynamic_cast<CGraphicObject*>(held)) {
            f.body.graphic = true;
            const orvascoEngine::Rect& rect = graphic->GetSprite().rect;
            f.body.width = rect.right - rect.left;
            f.body.height = rect.bottom - rect.top;
            f.body.form = FormOf(*graphic);
            CDrawState at;
            graphic->GetDrawState(at, true);
            f.body.x = at.x;
            f.body.y = at.y;
        } else if (auto* spin = dynamic_cast<CMovieClip*>(held)) {
            f.spin = true;
            f.spinKind = spin->GetKind();
            CDrawState at;
            spin->GetDrawState(at, true);
            f.spinX = at.x;
            f.spinY = at.y;
            CMovieLayer* inner = spin->LayerCount() > 0 ? spin->GetLayer(0) : nullptr;
            CDrawHolder* innerHolder = inner && inner->GetState() >= 0 ? inner->GetKeyframe(inner->GetState()) : nullptr;
            if (CGuiObject* blade = innerHolder ? innerHolder->GetChild() : nullptr) {
                CDrawState bladeAt;
                blade->GetDrawState(bladeAt, true);
                f.bladeX = bladeAt.x;
                f.bladeY = bladeAt.y;
            }
        }
    }
    return f;
}

// The place in the step list of the plan's step (actor slot, weapon or character, step name);
// quotes are no steps.
int StepIndex(const DemoStepPlan& plan, int slot, bool weapon, const std::string& name)
{
    int index = 0;
    for (const DemoPlanItem& item : plan.items) {
        if (item.kind == DemoPlanItem::kQuote)
            continue;
        if (item.kind == DemoPlanItem::kStep && item.slot == slot && item.weapon == weapon && item.name == name)
            return index;
        ++index;
    }
    return -1;
}

// The frame a step became current (-1 when it never did).
int FirstFrameOf(const DemoRun& run, int step)
{
    for (size_t i = 0; i < run.frames.size(); ++i)
        if (run.frames[i].step == step)
            return static_cast<int>(i);
    return -1;
}

// Frames a step stayed current.
int StepLength(const DemoRun& run, int step)
{
    return static_cast<int>(std::count_if(run.frames.begin(), run.frames.end(),
                                          [step](const DemoFrame& f) { return f.step == step; }));
}

// One spirit as the turn casts it: the caster's slot holds it at its cost; what it does to its
// target (the caster itself for a spirit of the user).
struct SpiritRow {
    const char* key;
    int unit, slot, cost;
    int target;
};

// The turn's casts, in order: each caster's slots in turn. DELL holds the skill CONCENT, so he
// pays 4/5 of each cost.
const SpiritRow kSpiritRows[] = {
    {"FIREBALL", yard::kAsh, 0, 10, yard::kAsh},    {"SPIRIT", yard::kAsh, 1, 20, yard::kAsh},
    {"AVOID", yard::kAsh, 2, 12, yard::kAsh},       {"TOUGH", yard::kAsh, 3, 8, yard::kAsh},
    {"DEFENCE", yard::kAsh, 4, 14, yard::kAsh},     {"HIT", yard::kAsh, 5, 6, yard::kAsh},
    {"ACC", yard::kBram, 0, 6, yard::kBram},        {"JUMP", yard::kBram, 1, 7, yard::kBram},
    {"AWAKE", yard::kBram, 2, 30, yard::kBram},     {"SNIPE", yard::kBram, 3, 9, yard::kBram},
    {"DIRECT", yard::kBram, 4, 11, yard::kBram},    {"CHARGE", yard::kBram, 5, 13, yard::kBram},
    {"EASYON", yard::kCole, 0, 5, yard::kCole},     {"FORTUNE", yard::kCole, 1, 10, yard::kCole},
    {"EFFORT", yard::kCole, 2, 15, yard::kCole},    {"FAITH", yard::kCole, 3, 20, yard::kCole},
    {"GUTS", yard::kCole, 4, 25, yard::kCole},      {"VERYGUTS", yard::kCole, 5, 40, yard::kCole},
    {"MIRACLE", yard::kDell, 0, 50 * 4 / 5, yard::kDell}, {"POWER", yard::kDell, 1, 20 * 4 / 5, yard::kDell},
    {"SYNC", yard::kDell, 2, 15 * 4 / 5, yard::kFenn},    {"AGAIN", yard::kDell, 3, 45 * 4 / 5, yard::kLune},
    {"FRIEND", yard::kDell, 4, 30 * 4 / 5, yard::kFenn},  {"SUPPLY", yard::kDell, 5, 25 * 4 / 5, yard::kArden},
    {"HOPE", yard::kEdda, 0, 35, yard::kAsh},       {"ENCOURAGE", yard::kEdda, 1, 10, yard::kBram},
    {"BLESS", yard::kEdda, 2, 15, yard::kBram},     {"CHEER", yard::kEdda, 3, 15, yard::kBram},
    {"PRAY", yard::kEdda, 4, 20, yard::kLune},      {"SPY", yard::kEdda, 5, 5, yard::kScout},
    {"WEAK", yard::kFenn, 0, 10, yard::kScout},     {"PROVO", yard::kFenn, 1, 12, yard::kScout},
};

// The player's turn: LUNE's jab at the hexer, then the casts.
std::vector<Order> TurnOrders()
{
    std::vector<Order> orders{{yard::kLune, true, -1, yard::kHexer}};
    for (const SpiritRow& row : kSpiritRows)
        orders.push_back({row.unit, false, row.slot, row.target});
    return orders;
}

// The frames a screen that waits for the player is given before it is answered.
constexpr int kSettle = 12;

YardNotes PlayYard()
{
    YardNotes notes;
    const vdr_test::ScratchFolder folder = test::MakeFormGameFolder("vdr_form_yard", &notes.error);
    if (!folder.Made())
        return notes;
    const fs::path& game = folder.Path();
    orvascoEngine::test::CScopedLogCapture log;
    const std::map<std::string, std::uint64_t> before = FolderCounts();
    CHeadlessPlayer player;
    player.seed = 20261219;
    player.mixSound = true;
    player.maxFrames = 12000;

    test::CStepScript opening;
    int at = 0;
    opening.ClickInScene("the title: new game", kSceneTitle, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
    opening.Then("the hero selection: the hero", [&at](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (frame < at || !test::ReadyForPlayer(root, kSceneHeroSelect) ||
            !test::ClickPanelButton(p, frame + 1, root.GetSceneControl()->TopScene().get(), "SUPER"))
            return false;
        at = frame + 20;
        return true;
    });
    opening.Then("the hero selection: OK", [&at](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (frame < at || !test::ReadyForPlayer(root, kSceneHeroSelect))
            return false;
        p.Click(frame + 1, 400, 416);
        return true;
    });

    const std::vector<Order> orders = TurnOrders();
    size_t next = 0;
    bool ordering = false;
    int lastTop = -1, topSince = 0, busyUntil = 0, helpSince = -1;
    CBattleDemoScene* demo = nullptr;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) -> bool {
        if (!opening.Done()) {
            opening(p, root, frame);
            return false;
        }
        if (test::TopSceneId(root) == kSceneAdventure) {
            if (frame % 8 == 0)
                p.Click(frame + 1, 320, 400);
            return false;
        }
        if (auto* scene = test::TopSceneAs<CBattleDemoScene>(root)) {
            if (scene != demo) {
                demo = scene;
                notes.demos.emplace_back();
                notes.demos.back().plan = scene->Plan();
                if (CDemoBack* back = scene->Background())
                    for (int layer : {kDemoBackLayerBack, kDemoBackLayerForward})
                        for (int i = 0; i < back->LayerSize(layer); ++i)
                            if (CDemoBackElement* strip = back->Element(layer, i)) {
                                CDrawState at;
                                notes.demos.back().stripY.push_back(strip->GetDrawState(at, false)->y);
                            }
                notes.fenScoutFace = GlobalTables().faceNames.Find("FACE_FEN_SCOUT");
                notes.heskFace = GlobalTables().faceNames.Find("FACE_HESK");
            }
            DemoRun& run = notes.demos.back();
            run.frames.push_back(SeeDemo(*scene));
            // Pictures for a person to see: ALL_FOUR's bars after the blow, the struck ward, the
            // background running and ARDEN's guard; the drill's turning spark.
            const int n = static_cast<int>(run.frames.size()) - 1;
            const struct {
                size_t run;
                int slot;
                const char* step;
                int after;
                const char* name;
            } pictures[] = {{1, kDemoSlotA, "ATTACK", 2 + 16 * 10 + 14, "form_yard_gauges.png"},
                            {1, kDemoSlotA, "HIT", 5, "form_yard_strike.png"},
                            {1, kDemoSlotD, "ATTACK", 12, "form_yard_wind.png"},
                            {1, kDemoSlotD, "DEFENCE", 0, "form_yard_guard.png"},
                            {2, kDemoSlotA, "ATTACK", 2, "form_yard_spin.png"}};
            for (const auto& picture : pictures) {
                const int step = StepIndex(run.plan, picture.slot, true, picture.step);
                if (notes.demos.size() == picture.run && step >= 0 && FirstFrameOf(run, step) >= 0 &&
                    n - FirstFrameOf(run, step) == picture.after)
                    p.SaveFrame(frame + 1, FramePath(picture.name));
            }
            return false;
        }
        demo = nullptr;
        auto* scene = test::TopSceneAs<CSlgScene>(root);
        if (!scene) {
            if (test::TopSceneId(root) == kSceneIntermission)
                notes.error = "the yard was left for the intermission";
            return !notes.error.empty();
        }
        CSlgWorld& world = scene->World();
        if (world.BattleNumber() != kYardBattle) {
            notes.error = "the chapter went on to map " + std::to_string(world.BattleNumber());
            return true;
        }
        const int top = test::TopMapStateId(*scene);
        if (top != lastTop) {
            lastTop = top;
            topSince = frame;
        }
        // For a person to see: the compact display of a spirit cast on another unit (DELL's
        // SUPPLY on ARDEN), EDDA's spirit ring, the choice of her PRAY's target.
        const Order* doing = ordering ? &notes.orders.back().order : nullptr;
        auto pictured = [doing](int unit, int slot) { return doing && doing->unit == unit && doing->slot == slot; };
        if (top == map_state::kDemoOff && frame - topSince == 8 && pictured(yard::kDell, 5))
            p.SaveFrame(frame + 1, FramePath("form_yard_spirit_shown.png"));
        if (top == map_state::kSpiritCommand && frame - topSince == kSettle && pictured(yard::kEdda, 0))
            p.SaveFrame(frame + 1, FramePath("form_yard_spirit_ring.png"));
        if (top == map_state::kSpiritTarget && frame - topSince == kSettle && pictured(yard::kEdda, 4))
            p.SaveFrame(frame + 1, FramePath("form_yard_spirit_target.png"));
        const bool help = test::HelpShown(root);
        if (help && helpSince < 0)
            helpSince = frame;
        if (!help)
            helpSince = -1;
        if (frame < busyUntil || !root.IsFadeIdle())
            return false;
        const int click = frame + 1;
        if (help) {
            if (frame - helpSince > kSettle) {
                p.Click(click, 320, 240);
                busyUntil = click + test::kMapClickFrames;
            }
            return false;
        }
        if (frame - topSince < kSettle)
            return false;
        const bool free = root.GetInput() && !root.GetInput()->IsLocked();
        if (top == map_state::kPlayerPhase && test::MapWaitsForPlayer(root)) {
            if (ordering) {
                notes.orders.back().after = SnapAll(world);
                notes.orders.back().done = true;
                ordering = false;
            }
            if (next >= orders.size())
                return true;
            if (next == 0)
                p.SaveFrame(click, FramePath("form_yard_turn.png"));
            const Order& order = orders[next++];
            OrderSeen seen;
            seen.order = order;
            if (const CMapUnit* unit = world.FindUnit(order.unit); unit && order.slot >= 0)
                seen.spirit = unit->status.spirits[order.slot].id;
            seen.before = SnapAll(world);
            notes.orders.push_back(seen);
            ordering = true;
            CMapUnit* unit = world.FindUnit(order.unit);
            if (!unit || !test::ClickCell(p, click, world, unit->placement.cell)) {
                notes.error = "cannot click unit " + std::to_string(order.unit);
                return true;
            }
            busyUntil = click + test::kMapClickFrames;
            return false;
        }
        if (const std::optional<bool> readOn = test::AnswerReadOnState(p, click, *scene, top, free)) {
            if (*readOn)
                busyUntil = click + test::kMapClickFrames;
            return false;
        }
        if (!ordering || !free)
            return false;
        const Order& order = notes.orders.back().order;
        bool clicked = false;
        switch (top) {
        case map_state::kCharaMenu:
            clicked = test::ClickRingItem(p, click, *scene, order.attack ? "ATK" : "SP");
            break;
        case map_state::kSpiritCommand:
            clicked = test::ClickRingItem(p, click, *scene, "SPIRIT" + std::to_string(order.slot + 1));
            break;
        case map_state::kSpiritTarget:
        case map_state::kTargetSelect:
            if (CMapUnit* target = world.FindUnit(order.target))
                clicked = test::ClickCell(p, click, world, target->placement.cell);
            break;
        case map_state::kWeaponSelect:
            clicked = test::ClickFirstWeapon(p, click, *scene);
            break;
        case map_state::kAttackCheck:
            // The battle animation stays on.
            clicked = test::ClickPanelButton(p, click, test::TopMapState(*scene), "BATTLESTART");
            break;
        default:
            break;
        }
        if (clicked)
            busyUntil = click + test::kMapClickFrames;
        return false;
    };
    notes.frames = player.Run(game.string());
    notes.logged = log.Texts();
    for (const auto& [word, count] : FolderCounts())
        if (count > before.at(word))
            notes.folderHits[word] = count - before.at(word);
    if (notes.error.empty() && next < orders.size())
        notes.error = "the play stopped after " + std::to_string(notes.frames) + " frames at order " +
                      std::to_string(next) + ", map state " + std::to_string(lastTop) + " (on top since frame " +
                      std::to_string(topSince) + "); the way in at " + opening.Waiting();
    std::error_code ignored;
    fs::remove_all(game, ignored);
    return notes;
}

class YardPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_notes = new YardNotes(PlayYard()); }
    static void TearDownTestSuite()
    {
        delete s_notes;
        s_notes = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_notes->error.empty()) << s_notes->error << "\n" << test::LogLines(s_notes->logged);
    }
    static inline YardNotes* s_notes = nullptr;
};

// The three battle animations of the yard in the order they played: the two exchanges of its
// start, then the jab of the player's turn.
enum : int { kAllFour, kDrill, kJab };

// The sample game's damage digits are 16 pixels wide.
constexpr int kDigitWidth = 16;

int Digits(int n) { return n < 10 ? 1 : 1 + Digits(n / 10); }

// ALL_FOUR (side RIGHT: the attacker's panel is the right one, SEL 1): ARDEN attacks the brute
// with the gauge blade (EN 40, damage 300, SPECTER's EN 7; ARDEN's own defence skill 9), the
// ward takes the blow for the brute (its defence skill 8), the brute counters (EN 30, damage 120,
// skill 5; its defence skill 6) and ASH follows up (EN 25, damage 90, skill 4; defence skill 3).
// The gauge blade's swing speaks its quote, then runs every gauge event, each followed by 15
// frames; each event's bars, counts and damage number are read 15 frames after it. The party's
// units are known to the player; the brute and the ward, whom no exchange has shown yet, are not.
TEST_F(YardPlay, EveryGaugeEventMovesItsBarsCountsAndNumbers)
{
    ASSERT_GT(s_notes->demos.size(), static_cast<size_t>(kAllFour));
    const DemoRun& run = s_notes->demos[kAllFour];
    EXPECT_EQ(run.plan.sel, 1);
    const int swing = FirstFrameOf(run, StepIndex(run.plan, kDemoSlotA, true, "ATTACK"));
    ASSERT_GE(swing, 0);
    // The panels as the scene set them up: the brute (1800 HP, 160 EN) on the left, ARDEN (2000,
    // 200) on the right.
    EXPECT_EQ(run.frames[static_cast<size_t>(swing)].hp, (std::array<int, 2>{1800, 2000}));
    EXPECT_EQ(run.frames[static_cast<size_t>(swing)].en, (std::array<int, 2>{160, 200}));
    struct Event {
        const char* word;
        // Bars after it: left HP, EN; right HP, EN.
        int leftHp, leftEn, rightHp, rightEn;
        // The counts: HP lost by the attacker and the defender, EN used by them.
        int hpLostA, hpLostD, enUsedA, enUsedD;
        // The damage number it started (-1 none) and its x: the number is centred on 260 (the
        // left side) or 380 (the right).
        int damage, x;
    };
    const Event events[] = {
        {"ATTACK_BACK_CHANGE", 1800, 160, 1500, 120, 0, 0, 0, 0, -1, 0},  // ASH's 1500/120
        {"ATTACK_BACK_WEAPON_EN", 1800, 160, 1500, 95, 0, 0, 0, 0, -1, 0},
        {"ATTACK_BACK_SKILL_EN", 1800, 160, 1500, 91, 0, 0, 0, 0, -1, 0},
        {"ATTACK_BACK_SKILL_DEF_EN", 1800, 160, 1500, 88, 0, 0, 0, 0, -1, 0},
        {"ATTACK_WEAPON_EN", 1800, 160, 1500, 48, 0, 0, 40, 0, -1, 0},
        {"ATTACK_SKILL_EN", 1800, 160, 1500, 41, 0, 0, 47, 0, -1, 0},
        {"ATTACK_SKILL_DEF_EN", 1800, 160, 1500, 32, 0, 0, 56, 0, -1, 0},
        {"ATTACK_CHANGE", 1800, 160, 2000, 144, 0, 0, 56, 0, -1, 0},  // ARDEN less the 56 EN used
        {"COUNTER_BACK_CHANGE", 1200, 100, 2000, 144, 0, 0, 56, 0, -1, 0},  // the ward
        {"COUNTER_BACK_SKILL_DEF_EN", 1200, 92, 2000, 144, 0, 0, 56, 0, -1, 0},
        // The ward took the blow: the brute's own count stays.
        {"ATTACK_HP", 900, 92, 2000, 144, 0, 0, 56, 0, 300, 260 + 3 * kDigitWidth / 2},
        {"ATTACK_BACK_HP", 810, 92, 2000, 144, 0, 0, 56, 0, 90, 260 + 2 * kDigitWidth / 2},
        {"COUNTER_WEAPON_EN", 810, 62, 2000, 144, 0, 0, 56, 30, -1, 0},
        {"COUNTER_SKILL_EN", 810, 57, 2000, 144, 0, 0, 56, 35, -1, 0},
        {"COUNTER_SKILL_DEF_EN", 810, 51, 2000, 144, 0, 0, 56, 41, -1, 0},
        // The brute again, untouched by the blow; a unit the player has not met yet shows full
        // bars, whatever it has used.
        {"COUNTER_CHANGE", 1800, 160, 2000, 144, 0, 0, 56, 41, -1, 0},
        {"COUNTER_HP", 1800, 160, 1880, 144, 120, 0, 56, 41, 120, 380 + 3 * kDigitWidth / 2},
    };
    // The quote is the swing's first keyframe; event k comes 2 + 16 k frames after the step.
    int k = 0;
    for (const Event& e : events) {
        SCOPED_TRACE(e.word);
        const size_t at = static_cast<size_t>(swing + 2 + 16 * k++ + 15);
        ASSERT_LT(at, run.frames.size());
        const DemoFrame& f = run.frames[at];
        EXPECT_EQ(f.hp[0], e.leftHp);
        EXPECT_EQ(f.en[0], e.leftEn);
        EXPECT_EQ(f.hp[1], e.rightHp);
        EXPECT_EQ(f.en[1], e.rightEn);
        EXPECT_EQ(f.hpLost, (std::array<int, 2>{e.hpLostA, e.hpLostD}));
        EXPECT_EQ(f.enUsed, (std::array<int, 2>{e.enUsedA, e.enUsedD}));
        if (e.damage >= 0) {
            // Counted up over 15 frames, then holding.
            EXPECT_EQ(f.damageState, CDemoDamageDisplay::kHolding);
            EXPECT_EQ(f.number, e.damage);
            EXPECT_TRUE(f.numberShown);
            EXPECT_EQ(f.numberX, e.x);
            EXPECT_EQ(Digits(e.damage) * kDigitWidth / 2, e.x - (e.x < 380 ? 260 : 380));
        }
    }
    // EXIT slides both panels from where they rest (y 16) to -(16) - 40 in 5 frames, INTRO back.
    for (const auto& [word, to] : {std::pair<const char*, int>{"EXIT", -56}, {"INTRO", 16}}) {
        SCOPED_TRACE(word);
        const size_t fired = static_cast<size_t>(swing + 2 + 16 * k++);
        ASSERT_LT(fired + 4, run.frames.size());
        EXPECT_NE(run.frames[fired + 3].panelY[0], to) << "still sliding";
        EXPECT_EQ(run.frames[fired + 4].panelY, (std::array<int, 2>{to, to}));
    }
}

// Each weapon strike shows the struck body through the sixteen reserved names, one a frame at a
// place of its own: widths name the struck character's definition (party 60, foe 61, ward 62,
// heir 63), heights the reaction (hit 92, avoid 93, defence 94, default 95), the class the form.
// The gauge blade's strike in ALL_FOUR lands on the ward that stepped in; in DRILL, without a
// supporter of the defence, each strike on the one it was aimed at (the heir by BRAM and COLE,
// BRAM by the heir's counter); in the jab of the turn, the hexer and LUNE.
TEST_F(YardPlay, TheStrikeShowsTheStruckBodyThroughEveryReservedName)
{
    ASSERT_EQ(s_notes->demos.size(), 3u);
    struct Strike {
        const char* what;
        int run, weaponSlot, width;
    };
    const Strike strikes[] = {
        {"ALL_FOUR: the ward", kAllFour, kDemoSlotA, 62},    {"DRILL: the heir", kDrill, kDemoSlotA, 63},
        {"DRILL: BRAM", kDrill, kDemoSlotD, 60},             {"DRILL: the heir again", kDrill, kDemoSlotAS, 63},
        {"the jab: the hexer", kJab, kDemoSlotA, 61},        {"the jab: LUNE", kJab, kDemoSlotD, 60},
    };
    const char* const forms[] = {"NORMAL", "SIZE", "ROTATE", "MORPH"};
    for (const Strike& strike : strikes) {
        SCOPED_TRACE(strike.what);
        const DemoRun& run = s_notes->demos[static_cast<size_t>(strike.run)];
        const int first = FirstFrameOf(run, StepIndex(run.plan, strike.weaponSlot, true, "HIT"));
        ASSERT_GE(first, 0);
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            ASSERT_LT(static_cast<size_t>(first + i), run.frames.size());
            const BodySeen& body = run.frames[static_cast<size_t>(first + i)].body;
            EXPECT_EQ(body.key, i);
            ASSERT_TRUE(body.graphic) << "the opponent's symbol was made";
            EXPECT_EQ(body.width, strike.width);
            EXPECT_EQ(body.height, 92 + i / 4) << "hit, avoid, defence, default";
            EXPECT_EQ(body.form, forms[i % 4]);
            EXPECT_EQ(body.x, 20 * (i + 1));
            EXPECT_EQ(body.y, 200 + i);
        }
    }
}

// The brute's counter in ALL_FOUR swings the gale staff, which runs the background at every
// speed, one a frame, then hides and shows its layers, shows them all and stops. Until then the
// background stood still (every line's fifth speed is 0, and the scene starts an attacker from
// the right at RIGHT_5), where the file puts it: the sky at 0 and 640, the hills at -640 and 0,
// the ground at 0 and 640, the tufts at 0 and 128 (the later line of the forward layer's place
// replaced the first, at y 10).
TEST_F(YardPlay, TheBackgroundRunsAtEverySpeedAndShowsItsLayers)
{
    ASSERT_GT(s_notes->demos.size(), static_cast<size_t>(kAllFour));
    const DemoRun& run = s_notes->demos[kAllFour];
    ASSERT_EQ(run.stripY, (std::vector<std::int32_t>{0, 140 * 65536, 250 * 65536, 410 * 65536}));
    const int gale = FirstFrameOf(run, StepIndex(run.plan, kDemoSlotD, true, "ATTACK"));
    ASSERT_GE(gale, 0);
    ASSERT_LT(static_cast<size_t>(gale + 30), run.frames.size());
    const DemoFrame& still = run.frames[static_cast<size_t>(gale)];
    EXPECT_EQ(still.speed, 5);
    const std::int32_t px = 65536;
    ASSERT_EQ(still.strips.size(), 4u);
    EXPECT_EQ(still.strips[0], (std::array<std::int32_t, 2>{0, 640 * px}));
    EXPECT_EQ(still.strips[1], (std::array<std::int32_t, 2>{-640 * px, 0}));
    EXPECT_EQ(still.strips[2], (std::array<std::int32_t, 2>{0, 640 * px}));
    EXPECT_EQ(still.strips[3], (std::array<std::int32_t, 2>{0, 128 * px}));
    // The speeds in 16.16, by k = 1..10 of the line's <vel>, a fraction counting double: the sky's
    // 0.25, 0.5, 1.25, 2, -0.5, 3.75, 1e1, +0.125, 4.5, 0.75; the hills 1 (the fifth 0); the ground
    // 2 (the fifth 0); the tufts k (the fifth 0). Index 10 - k runs at +v(k), 10 + k at -v(k).
    const std::int32_t sky[11] = {0, 32768, 65536, 98304, 131072, 0, 294912, 655360, 16384, 327680, 98304};
    auto speed = [](const std::int32_t* v, int index) {
        return index < 10 ? v[10 - index] : index == 10 ? 0 : -v[index - 10];
    };
    // The tufts' copies in pixels after each frame of the swing: copy A (range -30..38, jump 60)
    // past its right bound jumps to B - 60; copy B (105..300, jump 80) past its left bound to A +
    // 80; when both are out only A jumps.
    const int tuftsA[] = {10, 19, 27, 34, 108, 108, 112, 115, 117, 118, 118, 117, 115, 112, 108,
                          108, 102, 95, 87, 78, 68, 58, 48, 38, 28, 18, 8, 8, 8, 8};
    const int tuftsB[] = {138, 147, 155, 162, 168, 168, 172, 175, 177, 178, 178, 177, 175, 172, 168,
                          168, 162, 155, 147, 138, 128, 118, 108, 98, 108, 98, 88, 88, 88, 88};
    // The layers after frames 22 to 27: BACK hidden, FORWARD hidden, ALL shown, ALL hidden,
    // FORWARD shown, ALL shown.
    const bool backShown[] = {false, false, true, false, false, true};
    const bool forwardShown[] = {true, false, true, false, true, true};
    std::int32_t skyAt = 0, hillsAt = -640 * px, groundAt = 0;
    const std::int32_t one[11] = {0, px, px, px, px, 0, px, px, px, px, px};
    const std::int32_t two[11] = {0, 2 * px, 2 * px, 2 * px, 2 * px, 0, 2 * px, 2 * px, 2 * px, 2 * px, 2 * px};
    for (int frame = 1; frame <= 30; ++frame) {
        SCOPED_TRACE(frame);
        const DemoFrame& f = run.frames[static_cast<size_t>(gale + frame)];
        // 21 speeds from RIGHT_10 to LEFT_10; the layer words keep the last; then STOP.
        const int index = frame <= 21 ? frame - 1 : frame <= 27 ? 20 : 10;
        EXPECT_EQ(f.speed, index);
        skyAt += speed(sky, index);
        hillsAt += speed(one, index);
        groundAt += speed(two, index);
        EXPECT_EQ(f.strips[0], (std::array<std::int32_t, 2>{skyAt, 640 * px + skyAt}));
        EXPECT_EQ(f.strips[1], (std::array<std::int32_t, 2>{hillsAt, hillsAt + 640 * px}));
        EXPECT_EQ(f.strips[2], (std::array<std::int32_t, 2>{groundAt, groundAt + 640 * px}));
        EXPECT_EQ(f.strips[3], (std::array<std::int32_t, 2>{tuftsA[frame - 1] * px, tuftsB[frame - 1] * px}));
        if (frame == 21) {
            EXPECT_EQ(skyAt, 0) << "every speed right, then every speed left";
        }
        if (frame >= 22 && frame <= 27) {
            EXPECT_EQ(f.backShown, backShown[frame - 22]);
            EXPECT_EQ(f.forwardShown, forwardShown[frame - 22]);
        }
    }
}

// A condition weapon that dealt damage adds, right after its blow, the struck actor's step of
// the weapon's condition kind; each plays for its own length (ACTION 2 frames .. EN 7), then the
// struck actor's HP step follows. The gauge blade (ACTION) struck the ward, the gale staff (MOVE)
// ARDEN, the spark (DEFENCE) the brute; the drill's three (HIT, AVOID, EN) the heir, BRAM and the
// heir; the hexer's hex (MOVE) LUNE, and LUNE's plain jab adds none.
TEST_F(YardPlay, AConditionWeaponAddsTheStepOfItsKind)
{
    ASSERT_EQ(s_notes->demos.size(), 3u);
    struct Case {
        const char* what;
        int run, weaponSlot, struckSlot;
        const char* blowStep;
        const char* step;
        int length;
        const char* after;
    };
    const Case cases[] = {
        {"ALL_FOUR: the gauge blade", kAllFour, kDemoSlotA, kDemoSlotDS, "HIT", "WAIT_JOUTAI_ACTION", 2,
         "WAIT_ATTACK_HP"},
        // ARDEN guards: the blow still deals its damage.
        {"ALL_FOUR: the gale staff", kAllFour, kDemoSlotD, kDemoSlotA, "DEFENCE", "WAIT_JOUTAI_MOVE", 3,
         "WAIT_COUNTER_HP"},
        {"ALL_FOUR: the spark", kAllFour, kDemoSlotAS, kDemoSlotD, "HIT", "WAIT_JOUTAI_DEFENCE", 4,
         "WAIT_ATTACK_BACK_HP"},
        {"DRILL: BRAM's", kDrill, kDemoSlotA, kDemoSlotD, "HIT", "WAIT_JOUTAI_HIT", 5, "WAIT_ATTACK_HP"},
        {"DRILL: the heir's", kDrill, kDemoSlotD, kDemoSlotA, "HIT", "WAIT_JOUTAI_AVOID", 6, "WAIT_COUNTER_HP"},
        {"DRILL: COLE's", kDrill, kDemoSlotAS, kDemoSlotD, "HIT", "WAIT_JOUTAI_EN", 7, "WAIT_ATTACK_BACK_HP"},
        {"the jab: the hex", kJab, kDemoSlotD, kDemoSlotA, "HIT", "WAIT_JOUTAI_MOVE", 3, "WAIT_COUNTER_HP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DemoRun& run = s_notes->demos[static_cast<size_t>(c.run)];
        const int blow = StepIndex(run.plan, c.weaponSlot, true, c.blowStep);
        ASSERT_GE(blow, 0);
        EXPECT_EQ(StepIndex(run.plan, c.struckSlot, false, c.step), blow + 1);
        EXPECT_EQ(StepLength(run, blow + 1), c.length);
        EXPECT_EQ(StepIndex(run.plan, c.struckSlot, false, c.after), blow + 2);
    }
    const DemoRun& jab = s_notes->demos[kJab];
    const int blow = StepIndex(jab.plan, kDemoSlotA, true, "HIT");
    EXPECT_EQ(StepIndex(jab.plan, kDemoSlotD, false, "WAIT_ATTACK_HP"), blow + 1) << "the jab is no condition weapon";
}

// ARDEN guards against the brute's counter in ALL_FOUR: the gale staff's blow is the step
// "DEFENCE", which plays the staff's defence section (the blade held up at (320, 250) for 2
// frames, a 120 x 24 cut of the sample's sprites), not its hit section (the struck body, at
// (20, 200) on its first frame).
TEST_F(YardPlay, AGuardedBlowPlaysTheDefenceSection)
{
    ASSERT_GT(s_notes->demos.size(), static_cast<size_t>(kAllFour));
    const DemoRun& run = s_notes->demos[kAllFour];
    EXPECT_EQ(StepIndex(run.plan, kDemoSlotD, true, "HIT"), -1);
    const int guard = StepIndex(run.plan, kDemoSlotD, true, "DEFENCE");
    ASSERT_GE(guard, 0);
    ASSERT_EQ(StepLength(run, guard), 2);
    const int first = FirstFrameOf(run, guard);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const BodySeen& held = run.frames[static_cast<size_t>(first + i)].body;
        EXPECT_EQ(held.key, 0);
        ASSERT_TRUE(held.graphic);
        EXPECT_EQ(held.width, 120);
        EXPECT_EQ(held.height, 24);
        EXPECT_EQ(held.x, 320);
        EXPECT_EQ(held.y, 250);
    }
}

// What the swings say: the yard's weapons choose their "ATTACK" quote list by the other unit of
// the situation: the ward's line when it is the ward or of the ward's line, else the plain shout.
// In ALL_FOUR the gauge blade's other unit is the ward that steps in (the line), the spark's the
// brute (the shout); in DRILL BRAM's is the heir, who descends from the ward (the line), the
// heir's is BRAM (the shout), COLE's the heir (the line); in the jab, the hexer and LUNE (the
// shout twice). A quote's text turns its \n into a new line; the line is masked (no name plate).
TEST_F(YardPlay, QuotesFollowTheOtherUnitsCharacter)
{
    ASSERT_EQ(s_notes->demos.size(), 3u);
    const std::string line = SJIS("番兵め、\nそこをどけ！"), shout = SJIS("いくぞ！");
    const std::vector<std::string> spoken[] = {{line, shout}, {line, shout, line}, {shout, shout}};
    for (int r = kAllFour; r <= kJab; ++r) {
        SCOPED_TRACE(r);
        const DemoRun& run = s_notes->demos[static_cast<size_t>(r)];
        std::vector<std::string> said;
        int shown = -1;
        for (const DemoFrame& f : run.frames)
            if (f.quote != shown) {
                shown = f.quote;
                if (shown >= 0)
                    said.push_back(f.words);
            }
        EXPECT_EQ(said, spoken[r]);
        // The quotes as the file gives them, the \n still two characters.
        for (const CDemoQuote& quote : run.quotes) {
            SCOPED_TRACE(quote.text);
            const bool isLine = quote.text == SJIS("番兵め、\\nそこをどけ！");
            EXPECT_EQ(quote.side, 1);
            EXPECT_EQ(quote.faceNumber, isLine ? s_notes->fenScoutFace : s_notes->heskFace);
            EXPECT_EQ(quote.expression, 0) << "NORMAL, the face's first";
            EXPECT_EQ(quote.mask, isLine);
        }
    }
}

// The drill's swing holds a BORN clip turned a quarter (90 degrees, stored as 127 of 512): the
// clip turns its layers' places with the angle it is drawn at, so its blade, 10 pixels along
// the clip's x, stands 10 pixels below the clip (a NORMAL clip would put it 10 to the right).
TEST_F(YardPlay, AClipOfTheBornKindTurnsWithItsHolder)
{
    ASSERT_EQ(s_notes->demos.size(), 3u);
    const DemoRun& run = s_notes->demos[kDrill];
    const int swing = FirstFrameOf(run, StepIndex(run.plan, kDemoSlotA, true, "ATTACK"));
    ASSERT_GE(swing, 0);
    int seen = 0;
    for (int i = swing; i < static_cast<int>(run.frames.size()) && run.frames[static_cast<size_t>(i)].step ==
                                                                         run.frames[static_cast<size_t>(swing)].step;
         ++i) {
        const DemoFrame& f = run.frames[static_cast<size_t>(i)];
        if (!f.spin)
            continue;
        ++seen;
        EXPECT_EQ(f.spinKind, ClipBorn);
        EXPECT_EQ(f.spinX, 300);
        EXPECT_EQ(f.spinY, 220);
        EXPECT_EQ(f.bladeX, 300);
        EXPECT_EQ(f.bladeY, 230);
    }
    EXPECT_GT(seen, 0) << "the swing never held its spark";
}

// The flag a spirit sets on its target; -1 for those that act at once.
int FlagOf(int spiritId)
{
    using F = CMapUnitStatus::EffectFlag;
    switch (spiritId) {
    case spirit::FIREBALL: return F::kFlagFireball;
    case spirit::SPIRIT: return F::kFlagSpirit;
    case spirit::AVOID: return F::kFlagAvoid;
    case spirit::TOUGH: return F::kFlagTough;
    case spirit::DEFENCE: return F::kFlagDefence;
    case spirit::HIT: case spirit::SYNC: return F::kFlagHit;
    case spirit::ACC: return F::kFlagAcc;
    case spirit::JUMP: return F::kFlagJump;
    case spirit::AWAKE: return F::kFlagAwake;
    case spirit::SNIPE: return F::kFlagSnipe;
    case spirit::DIRECT: return F::kFlagDirect;
    case spirit::CHARGE: return F::kFlagCharge;
    case spirit::EASYON: return F::kFlagEasyOn;
    case spirit::FORTUNE: case spirit::BLESS: return F::kFlagFortune;
    case spirit::EFFORT: case spirit::CHEER: return F::kFlagEffort;
    case spirit::FAITH: return F::kFlagFaith;
    case spirit::PROVO: return F::kFlagProvo;
    default: return -1;
    }
}

// Every spirit the turn casts, from the spirit ring by clicks, changes its target as its kind
// says (the world read before the caster was clicked and after the map was free again), and
// costs its caster its slot's SP; nothing else of the caster or the target moves.
TEST_F(YardPlay, EverySpiritActsAsItsKindSays)
{
    const std::vector<OrderSeen>& orders = s_notes->orders;
    ASSERT_EQ(orders.size(), 1 + std::size(kSpiritRows));
    for (size_t i = 0; i < std::size(kSpiritRows); ++i) {
        const SpiritRow& row = kSpiritRows[i];
        SCOPED_TRACE(row.key);
        const OrderSeen& seen = orders[i + 1];
        ASSERT_TRUE(seen.done);
        ASSERT_EQ(seen.order.unit, row.unit);
        ASSERT_EQ(seen.order.slot, row.slot);
        const int id = static_cast<int>(std::find_if(SpiritKeys.begin(), SpiritKeys.end(),
                                                     [&row](const char* k) { return std::string(k) == row.key; }) -
                                        SpiritKeys.begin());
        ASSERT_EQ(seen.spirit, id) << "the character file's slot";
        const UnitSnap& userBefore = seen.before.at(row.unit);
        const UnitSnap& userAfter = seen.after.at(row.unit);
        const UnitSnap& before = seen.before.at(row.target);
        const UnitSnap& after = seen.after.at(row.target);
        EXPECT_EQ(userAfter.spUsed - userBefore.spUsed, row.cost);
        // The flag spirits: the flag set where it was not (MIRACLE sets seven).
        const int flag = FlagOf(id);
        std::array<int, CMapUnitStatus::kEffectFlags> flags = before.flags;
        if (flag >= 0) {
            EXPECT_EQ(before.flags[static_cast<size_t>(flag)], 0);
            flags[static_cast<size_t>(flag)] = 1;
        }
        if (id == spirit::MIRACLE)
            for (int f : {CMapUnitStatus::kFlagAcc, CMapUnitStatus::kFlagJump, CMapUnitStatus::kFlagFireball,
                          CMapUnitStatus::kFlagHit, CMapUnitStatus::kFlagAvoid, CMapUnitStatus::kFlagFortune,
                          CMapUnitStatus::kFlagEffort})
                flags[static_cast<size_t>(f)] = 1;
        EXPECT_EQ(after.flags, flags);
        // What acts at once.
        UnitSnap want = before;
        if (row.target == row.unit)
            want.spUsed = userAfter.spUsed;
        switch (id) {
        case spirit::GUTS:
            ASSERT_GT(before.maxHp - before.hp, 3 * before.maxHp / 10) << "wounded beyond what it heals";
            want.hp = before.hp + 3 * before.maxHp / 10;
            break;
        case spirit::VERYGUTS:
        case spirit::FRIEND:
            ASSERT_LT(before.hp, before.maxHp);
            want.hp = before.maxHp;
            break;
        case spirit::MIRACLE:
        case spirit::POWER:
        case spirit::ENCOURAGE:
            want.morale = before.morale + 10;
            break;
        case spirit::WEAK:
            ASSERT_EQ(before.morale, 60);
            want.morale = 50;
            break;
        case spirit::AGAIN:
            ASSERT_NE(before.action, 0) << "LUNE has struck";
            want.action = 0;
            break;
        case spirit::SUPPLY:
            ASSERT_EQ(before.enUsed, 50);
            want.enUsed = 0;
            break;
        case spirit::HOPE:
            ASSERT_GT(before.spUsed, 50);
            want.spUsed = before.spUsed - 50;
            want.sp = before.sp + 50;
            break;
        case spirit::PRAY:
        case spirit::FAITH:
            // The hexer's counter hexed LUNE with a MOVE condition of 2: the second counter is
            // 3 x 2 (no phase has passed since to count it down).
            if (id == spirit::PRAY) {
                ASSERT_EQ(before.counters, (std::array<int, CMapUnitStatus::kCounters>{0, 6, 0, 0, 0}));
            }
            want.counters = {};
            break;
        case spirit::SPY:
            ASSERT_FALSE(before.revealed);
            want.revealed = true;
            break;
        case spirit::PROVO:
            want.provoker = row.unit;
            break;
        default:
            break;
        }
        if (row.target == row.unit)
            want.sp = userAfter.sp;
        want.flags = flags;
        EXPECT_EQ(after.hp, want.hp);
        EXPECT_EQ(after.enUsed, want.enUsed);
        EXPECT_EQ(after.sp, want.sp);
        EXPECT_EQ(after.spUsed, want.spUsed);
        EXPECT_EQ(after.morale, want.morale);
        EXPECT_EQ(after.action, want.action);
        EXPECT_EQ(after.revealed, want.revealed);
        EXPECT_EQ(after.counters, want.counters);
        EXPECT_EQ(after.provoker, want.provoker);
    }
}

#if VDR_KEYWORD_COUNT
// The words the yard is for were counted while its folder was played.
TEST_F(YardPlay, ItsWordsCountAsPlayedFromTheFolder)
{
    std::vector<std::string> words;
    for (const char* v : {"RIGHT_10", "RIGHT_9", "RIGHT_8", "RIGHT_7", "RIGHT_6", "RIGHT_5", "RIGHT_4", "RIGHT_3",
                          "RIGHT_2", "RIGHT_1", "STOP", "LEFT_1", "LEFT_2", "LEFT_3", "LEFT_4", "LEFT_5", "LEFT_6",
                          "LEFT_7", "LEFT_8", "LEFT_9", "LEFT_10"})
        words.push_back(std::string("back velocity/") + v);
    for (const char* v : {"ALL", "BACK", "FORWARD"})
        words.push_back(std::string("back layer/") + v);
    for (const char* v : {"WAIT_JOUTAI_ACTION", "WAIT_JOUTAI_MOVE", "WAIT_JOUTAI_DEFENCE", "WAIT_JOUTAI_HIT",
                          "WAIT_JOUTAI_AVOID", "WAIT_JOUTAI_EN"})
        words.push_back(std::string("condition step/") + v);
    for (const char* v : {"ATTACK_CHANGE", "ATTACK_HP", "ATTACK_WEAPON_EN", "ATTACK_SKILL_EN", "ATTACK_SKILL_DEF_EN",
                          "COUNTER_CHANGE", "COUNTER_HP", "COUNTER_WEAPON_EN", "COUNTER_SKILL_EN",
                          "COUNTER_SKILL_DEF_EN", "ATTACK_BACK_CHANGE", "ATTACK_BACK_HP", "ATTACK_BACK_WEAPON_EN",
                          "ATTACK_BACK_SKILL_EN", "ATTACK_BACK_SKILL_DEF_EN", "COUNTER_BACK_CHANGE",
                          "COUNTER_BACK_SKILL_DEF_EN", "INTRO", "EXIT"})
        words.push_back(std::string("gauge event/") + v);
    for (const char* reaction : {"HIT", "AVOID", "DEFENCE", "DEFAULT"})
        for (const char* form : {"", "_SIZE", "_ROTATE", "_MORPH"})
            words.push_back(std::string("reserved symbol/DEF_") + reaction + form);
    words.push_back("quote condition/CHARA");
    words.push_back("step section/DEFENCE");
    words.push_back("clip kind/BORN");
    for (const SpiritRow& row : kSpiritRows)
        words.push_back(std::string("spirit/") + row.key);
    for (const std::string& word : words)
        EXPECT_GT(s_notes->folderHits.count(word), 0u) << word;
}
#endif
} // namespace
} // namespace VDR::form_yard
