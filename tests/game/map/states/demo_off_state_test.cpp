// The compact display run as map state 38 on the map's state stack: a caller pushes the kind
// and calls it; the display plays the clips of its panel and returns.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <string>
#include <vector>

#include "tests/game/gui/recording_root.h"
#include "tests/game/map/battle_rules_fixture.h"
#include "game/map/states/demo_off_state.h"
#include "game/map/world/flow_arguments.h"
#include "game/gui/number_object.h"
#include "game/data/spirit_effects.h"
#include "tests/game/map/map_doubles.h"
#include "tests/game/map/map_services_double.h"
#include "tests/game/gui/symbol_test_util.h"

namespace VDR::test {
namespace {

// Pushes its kind and calls 38 once per run; notes the frame of the return.
class CCallerState : public CSimpleState {
public:
    // Acts only in state 1, which Show sets, and moves on to 2 before calling. Further updates
    // before the return therefore cannot push or call a second time.
    void Update(CSceneContext& ctx) override
    {
        if (GetState() == 1) {
            SetState(2);
            // Only the display itself expects a kind on the value stack. Another callee, such as
            // the battle presentation, is called without one, so nothing is left behind there.
            if (callId == map_state::kDemoOff)
                CompactDisplayArguments{kind}.Push(ctx);
            CallState(callId);
        }
    }
    // The called state's return arrives as a message with its id. Only that id is counted, but any
    // message puts the caller back to 0, where it idles until the next Show.
    void OnMessage(int id, CSceneContext&) override
    {
        if (id == callId)
            ++returns;
        SetState(0);
    }
    int callId = map_state::kDemoOff;
    int kind = 0;
    int returns = 0;
};

// Records what reaches the root: option is the setting a test chooses, frameSkip the value at the
// last ApplyFrameSkip, and applied the number of calls.
class CFrameSkipRoot : public test::CRecordingRoot {
public:
    void ApplyFrameSkip() override
    {
        ++applied;
        frameSkip = option;
    }
    bool option = true;
    bool frameSkip = false;
    int applied = 0;
};

// Writes a clip whose frames alternate between graphics G0 and G1. Without the type attribute the
// clip does not stop at its end; UnitSymbols uses this for the looping attack.
std::string Clip(const std::string& name, int frames, bool once = true)
{
    std::string out = "<movieclip name=\"" + name + "\"" + (once ? " type=\"DEMO\"" : "") + "><layer>";
    for (int i = 0; i < frames; ++i)
        out += Keyframe("G" + std::to_string(i % 2));
    return out + "</layer></movieclip>";
}

// The hit's word plays 10 frames of a graphic of its own (G2), so that where and how long it
// is drawn can be told apart from every other clip.
constexpr int kBashiSprite = 2, kBashiFrames = 10;

// Gives a clip to each name in both effect tables, so no effect of an exchange or a command lacks
// its symbol. Most last 2 frames; BASHI alone has its own length and graphic, which is why three
// graphics are needed.
std::string EffectSymbols()
{
    std::string s = "<symbol>" + Graphics(3);
    for (const char* name : demo_effect::kNames) {
        if (std::string(name) != "BASHI") {
            s += Clip(name, 2);
            continue;
        }
        s += "<movieclip name=\"BASHI\" type=\"DEMO\"><layer>";
        for (int i = 0; i < kBashiFrames; ++i)
            s += Keyframe("G2");
        s += "</layer></movieclip>";
    }
    for (const char* name : demo_command::kEffectNames)
        if (std::string(name) != "DEFENCE")  // shared with the exchange's words below
            s += Clip(name, 2);
    s += Clip("DEFENCE", 2);
    return s + "</symbol>";
}

// Clips of a unit on the map: 3 frames each, 4 for the attack. Only the attack can be made to
// loop.
std::string UnitSymbols(bool loopingAttack)
{
    std::string s = "<symbol>" + Graphics(2);
    for (const char* name : {"BEFORE_LEFT", "BEFORE_BOTTOM", "DEFENCE", "AVOID_L", "AVOID_R", "DAMAGE", "ITEM",
                             "ITEM_COUNTER"})
        s += Clip(name, 3);
    s += Clip("ATK", 4, !loopingAttack);
    return s + "</symbol>";
}

// The PLAYER half stands right of the ENEMY half (at x 0).
constexpr int kPlayerHalfX = 300;

// Builds one half with the child names that the display looks up. CHIP and SERIF get places other
// than the origin, so that a test can tell whether the initial children come back where they were.
CPanel* Half(bool withSerif = true)
{
    auto* half = new CPanel;
    auto* damage = new CNumberSwitch;
    damage->AddDigits();
    half->AddChild(damage, "DAMAGE");
    auto* header = new CCtrlPanel;
    // ROW0 to ROW3 head the rows of an exchange; CUR, PIT, SPIRIT and ITEM head the commands of
    // kinds 1, 2, 3 and 4.
    for (const char* page : {"ROW0", "ROW1", "ROW2", "ROW3", "CUR", "SPIRIT", "ITEM", "PIT"})
        header->AddChild(new CDrawObject, page);
    half->AddChild(header, "HEADER");
    auto* chip = new CDrawObject;
    chip->SetX(40);
    half->AddChild(chip, "CHIP");
    // Left out, the half has no place for a word, a case the display must get through without
    // waiting.
    if (withSerif) {
        auto* serif = new CDrawObject;
        serif->SetY(-20);
        half->AddChild(serif, "SERIF");
    }
    return half;
}

// Runs the display inside a real state stack. Show sets the caller to 1, the caller pushes a kind
// and calls the display, and host->Frame() drives both until the return message raises returns.
// caller, demo and root are plain views of objects that are held elsewhere by reference.
class DemoOffStateTest : public BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        ASSERT_TRUE(effects.ParseText(EffectSymbols(), ""));
        test::NumberGraphics(effects, 3);
        for (auto* m : {&unitSymbols, &loopingSymbols})
            ASSERT_TRUE(m->ParseText(UnitSymbols(m == &loopingSymbols), ""));
        // The words and effects come from the world's symbols, the unit clips from each unit's own
        // mapSymbols. This lets a test break one without the other.
        world.symbols = &effects;
        world.services = &services;
        world.ctx.gameRoot = orvascoEngine::make_ref<CFrameSkipRoot>();
        root = static_cast<CFrameSkipRoot*>(world.ctx.gameRoot.get());
        world.SetBattleData(std::make_unique<CPlainBattleData>());
        // Makers must be set before the state table is built and registered. This one also fills
        // in demo, which the tests read before the display is first called.
        services.makers[map_state::kDemoOff] = [this](CSlgWorld&) {
            auto state = orvascoEngine::make_ref<CDemoOffState>([](CSceneContext&) {
                auto* panel = new CPanel;
                panel->AddChild(Half(), "ENEMY");
                CPanel* player = Half();
                player->SetX(kPlayerHalfX);
                panel->AddChild(player, "PLAYER");
                return panel;
            });
            demo = state.get();
            return orvascoEngine::ref_ptr<IGuiContainer>(state);
        };
        auto caller = orvascoEngine::make_ref<CCallerState>();
        // The member hides behind the local of the same name here. The local reference, copied
        // into the maker below, keeps the caller alive; the member is only a raw view of it.
        this->caller = caller.get();
        services.makers[1] = [caller](CSlgWorld&) { return orvascoEngine::ref_ptr<IGuiContainer>(caller); };
        host = std::make_unique<CStackHost>(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        host->UseTable(std::move(table));
        host->stack->JumpScene(1);
        host->Frame();

        // Unit 1 is the player's and unit 2 the enemy's. The command tests name them by these ids
        // in kActingUnit and kTargetUnit.
        a = Unit(1, 0, 0);
        d = Unit(2, 1, 1);
        for (CMapUnit* u : {a, d})
            u->mapSymbols.Reset(&unitSymbols);
        wa = Weapon(10, a, weapon_kind::FIGHT, 100);
    }
    void TearDown() override
    {
        // The host was made on the world of the base fixture, so it has to go before that fixture
        // is torn down.
        host.reset();
        BattleTest::TearDown();
    }

    // A player hit for 300 on an enemy, no counter.
    void PlainHit()
    {
        // Tests show several displays in a row on one record; the reset drops what an earlier one
        // left, such as a counter or a cure's negative damage.
        Record().Reset();
        Record().sides[0].unit = a;
        Record().sides[1].unit = d;
        Record().sides[0].action.weapon = wa;
        Record().sides[0].action.damage = 300;
        Record().sides[1].result.code = battle_result::kHit;
    }
    // Calls the display with kind; runs frames until it returns. Calls probe after each frame.
    int Show(int kind, const std::function<void(int)>& probe = {})
    {
        // Compared with the count at the start, not with 0, because a test may call Show many
        // times.
        const int before = caller->returns;
        caller->kind = kind;
        caller->SetState(1);
        int frame = 0;
        // The limit keeps a display that never returns from hanging the test. The result is then
        // 400, which is why tests check for less than 400.
        for (; frame < 400 && caller->returns == before; ++frame) {
            host->Frame();
            if (probe)
                probe(frame);
        }
        // The number of frames run. The last probe saw one less: a return during probe(30) gives
        // 31, hence the frames - 1 in the tests that measure an ending.
        return frame;
    }
    CPanel* HalfPanel(bool enemy) { return demo->Half(enemy).panel; }
    // The cast holds because Half() puts a CNumberSwitch under the name DAMAGE.
    CNumberSwitch* Number(bool enemy) { return static_cast<CNumberSwitch*>(demo->Half(enemy).damage); }

    ProbeManager effects, unitSymbols, loopingSymbols;
    CRecordingMapServices services;
    std::unique_ptr<CStackHost> host;
    CCallerState* caller = nullptr;
    CDemoOffState* demo = nullptr;
    CFrameSkipRoot* root = nullptr;
    CMapUnit *a = nullptr, *d = nullptr;
    CWeapon* wa = nullptr;
};

TEST_F(DemoOffStateTest, AnExchangeEndsSixteenUpdatesAfterItsLastClip)
{
    PlainHit();
    // The caller pushes the kind on this stack and the display must take it off, so the depth has
    // to be the same afterwards.
    const size_t depth = world.ctx.valueStack.size();
    CDemoOffExchangePart* part = demo->ExchangePart();
    int bashiDone = -1;
    bool idleDuring = true;
    int amountShown = -1;
    const int frames = Show(0, [&](int frame) {
        CClipState* bashi = part->EffectClip(demo_effect::kBashi);
        // Keeps the first frame on which the word is done while the part is running; later frames
        // must not move it. The figure is read on the same frame, so it has to be up as soon as
        // the word ends.
        if (bashiDone < 0 && bashi->IsFinished() && part->GetState() != 0) {
            bashiDone = frame;
            amountShown = Number(true)->IsVisible() ? Number(true)->GetValue() : -1;
        }
        if (part->GetState() != 0)
            idleDuring = idleDuring && world.idle == 0;
    });
    ASSERT_GE(bashiDone, 0);
    // The step list closes with a pause of 15, which accounts for all but one of these 16 updates.
    EXPECT_EQ(frames - 1 - bashiDone, 16);
    EXPECT_EQ(amountShown, 300);
    // The world's idle value is 0 for as long as the exchange runs and 1 again once the display
    // has returned.
    EXPECT_TRUE(idleDuring);
    EXPECT_EQ(world.idle, 1);
    EXPECT_EQ(world.ctx.valueStack.size(), depth);
    // The PLAYER number uses digit set 1 for an exchange; both show plus signs.
    EXPECT_EQ(Number(false)->GetSelectedDigits(), 1);
    EXPECT_TRUE(Number(true)->IsShowPlus());
    // The initial children are back, with their own places.
    for (bool enemy : {false, true}) {
        CDemoOffHalf& h = demo->Half(enemy);
        EXPECT_EQ(h.panel->FindChild("CHIP"), h.chip);
        EXPECT_EQ(h.panel->FindChild("SERIF"), h.serif);
        CDrawState s;
        // 40 is the place that Half() gave the chip; during the display a unit clip stood under
        // that name.
        EXPECT_EQ(h.chip->GetDrawState(s, false)->x, 40);
        EXPECT_FALSE(h.panel->IsContentVisible());
    }
    // Unit clips are gone after the display.
    EXPECT_EQ(part->UnitClip(0, demo_clip::kStand), nullptr);
}

// The attacker's attack plays to its end before the defender's reaction and its word begin.
TEST_F(DemoOffStateTest, TheHitsWordWaitsForTheAttackersClipToEnd)
{
    PlainHit();
    CDemoOffExchangePart* part = demo->ExchangePart();
    bool wordSeen = false, attackDoneFirst = false, attackSeen = false;
    Show(0, [&](int) {
        CClipState* attack = part->UnitClip(0, demo_clip::kAttack);
        // A playing unit clip takes the place of the half's CHIP. The clip pointer may be null on
        // frames where it does not exist, so it is checked first.
        attackSeen = attackSeen || (attack && HalfPanel(false)->FindChild("CHIP") == attack);
        // The word counts as begun when its clip stands in the defender's SERIF place. The attack
        // is judged on that first frame only, since on later ones it would have ended anyway.
        if (!wordSeen && HalfPanel(true)->FindChild("SERIF") == part->EffectClip(demo_effect::kBashi)) {
            wordSeen = true;
            attackDoneFirst = attack && attack->IsFinished();
        }
    });
    EXPECT_TRUE(attackSeen);
    ASSERT_TRUE(wordSeen);
    EXPECT_TRUE(attackDoneFirst);
}

// An exchange where the attack and the counter both hit: the attack's BASHI plays on the
// defender's (ENEMY) half, the counter's on the attacker's (PLAYER) half, each on its own half
// alone and for all of its 10 frames.
TEST_F(DemoOffStateTest, EachHalfsHitPlaysOnThatHalfAloneForTheWholeClip)
{
    PlainHit();
    // The counter gives a second use of the same BASHI clip, now on the other half, which shows
    // whether the first use leaves it in the wrong place or cuts it short.
    Record().sides[1].action.weapon = Weapon(11, d, weapon_kind::FIGHT, 100);
    Record().sides[1].action.damage = 120;
    Record().sides[0].result.code = battle_result::kHit;
    // Per frame, a letter for each drawing of the hit's word: "E" on the ENEMY half, "P" on the
    // PLAYER half.
    std::vector<std::string> drawn;
    // Drops drawings made before this display, so that the first frame holds its own only.
    effects.drawn.clear();
    Show(0, [&](int) {
        std::string where;
        for (const test::DrawRecord& r : effects.drawn)
            if (r.sprite == kBashiSprite)
                where += r.world.x >= kPlayerHalfX ? "P" : "E";
        drawn.push_back(where);
        effects.drawn.clear();
    });
    // The runs of frames with the word drawn, as "where x frames".
    std::vector<std::string> runs;
    // Groups equal neighbouring frames: ten frames of "E", some empty ones, then ten of "P" become
    // "E x10" and "P x10". Empty frames part the runs but are not listed, so the gap between the
    // two hits may have any length.
    for (size_t i = 0; i < drawn.size();) {
        size_t j = i;
        while (j < drawn.size() && drawn[j] == drawn[i])
            ++j;
        if (!drawn[i].empty())
            runs.push_back(drawn[i] + " x" + std::to_string(j - i));
        i = j;
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"E x10", "P x10"}));
}

TEST_F(DemoOffStateTest, AMapWeaponTargetShowsOneHalfAndEndsElevenUpdatesAfterItsLastClip)
{
    wa->definition.f = true;
    // The battle record still holds a full exchange. If the display read it in place of the map
    // weapon record, the ENEMY half would be shown and the test would fail.
    PlainHit();
    CMapWeaponHit hit;
    hit.unit = a;  // a player unit hit by a map weapon
    hit.hit = 1;
    hit.damage = 80;
    // The target is picked by index from this list, here its one entry.
    world.mapWeaponRecord.targets = {hit};
    world.mapWeaponRecord.currentTarget = 0;
    CDemoOffExchangePart* part = demo->ExchangePart();
    int bashiDone = -1;
    bool enemyShown = false, playerShown = false;
    // The one struck is the side attacked: its half is headed by the defender's page all along,
    // never the attacker's (the one who fired is not on the panel).
    std::set<int> pages;
    CCtrlPanel* header = demo->Half(false).header;
    const int frames = Show(0, [&](int frame) {
        enemyShown = enemyShown || HalfPanel(true)->IsContentVisible();
        playerShown = playerShown || HalfPanel(false)->IsContentVisible();
        // The header is read only while the half is on view and the part runs; its page at other
        // times does not matter.
        if (HalfPanel(false)->IsContentVisible() && part->GetState() != 0)
            pages.insert(header->GetSelected());
        if (bashiDone < 0 && part->EffectClip(demo_effect::kBashi)->IsFinished() && part->GetState() != 0)
            bashiDone = frame;
    });
    ASSERT_GE(bashiDone, 0);
    // The closing pause of a map weapon is 10 where an exchange has 15, so the whole ending is 5
    // updates shorter.
    EXPECT_EQ(frames - 1 - bashiDone, 11);
    EXPECT_TRUE(playerShown);
    EXPECT_FALSE(enemyShown);
    // The target is row 0 in the step list, yet its heading must be ROW1, the page of a defender.
    EXPECT_EQ(pages, std::set<int>{header->FindChildKey("ROW1")});
}

TEST_F(DemoOffStateTest, TheBattlePresentationShowsAnExchangeThroughTheDisplay)
{
    PlainHit();
    // Show still sets the kind, but the caller does not push it for this id; the presentation
    // itself has to hand the exchange on to the display.
    caller->callId = map_state::kBattleShow;
    world.SetVariable(world_var::kPresentation, 1);  // on, but no animation scene can be made
    bool shown = false;
    const int frames = Show(0, [&](int) { shown = shown || demo->ExchangePart()->GetState() != 0; });
    EXPECT_TRUE(shown);
    // The closing pause alone would fill about this many frames, so more than 16 shows that the
    // clips ran as well.
    EXPECT_GT(frames, 16);
    EXPECT_EQ(caller->returns, 1);
    EXPECT_TRUE(world.ctx.valueStack.empty());
}

TEST_F(DemoOffStateTest, AStateWithoutPanelOrClipsStillEnds)
{
    // The maker's state in a world whose scene has no definitions and whose map has no symbols.
    world.symbols = nullptr;
    // Made by the game's own maker, not by the fixture's, so it gets neither the test panel nor
    // its halves.
    orvascoEngine::ref_ptr<IGuiContainer> bare = MakeMapState(map_state::kDemoOff, world);
    ASSERT_TRUE(dynamic_cast<CDemoOffState*>(bare.get()));
    // The neighbouring id must not give this display; the cast yields null for a state of another
    // type and for none at all.
    EXPECT_FALSE(dynamic_cast<CDemoOffState*>(MakeMapState(37, world).get()));
    // Takes the place of the fixture's display under the same id. demo still points at the old
    // one, so this test reads nothing through it.
    host->table->Insert(map_state::kDemoOff, bare);
    bare->Reset(world);
    PlainHit();
    // One kind for each part of the display: 0 is the exchange, 3 a spirit command. Both must end
    // by themselves with nothing to draw.
    for (int kind : {0, 3}) {
        world.SetVariable(world_var::kTargetUnit, 2);
        EXPECT_LT(Show(kind), 400);
    }
    EXPECT_EQ(caller->returns, 2);
    EXPECT_TRUE(world.ctx.valueStack.empty());
}

TEST_F(DemoOffStateTest, AKindItCannotShowIsTakenAndTheDisplayReturnsAtOnce)
{
    PlainHit();
    // The kinds in use run from 0 to 4, so these are one past the end and one before the start.
    // The pushed kind must be taken off the stack even so, and the map must be idle again.
    for (int kind : {5, -1}) {
        SCOPED_TRACE(kind);
        const size_t depth = world.ctx.valueStack.size();
        EXPECT_LE(Show(kind), 2);
        EXPECT_EQ(world.ctx.valueStack.size(), depth);
        EXPECT_EQ(world.idle, 1);
    }
}

TEST_F(DemoOffStateTest, MissingAndLoopingClipsDoNotHoldTheMap)
{
    PlainHit();
    // The defender has no map symbols at all; the attacker's attack clip loops.
    d->mapSymbols.Release();
    // Two ways a wait could go on for ever: a clip that does not exist, for the defender, and a
    // clip that does not finish, for the attacker. The display has to get past both and return.
    a->mapSymbols.Reset(&loopingSymbols);
    const int frames = Show(0);
    EXPECT_LT(frames, 400);
    EXPECT_EQ(caller->returns, 1);
    EXPECT_EQ(world.idle, 1);
}

TEST_F(DemoOffStateTest, CursorAndFrameSkipAfterTheDisplay)
{
    struct Row {
        int phaseSide;
        bool option;
        bool cursor;
    };
    // The cursor comes back only when the phase belongs to side 0. The frame skip follows the
    // option whatever the side.
    const Row rows[] = {{0, true, true}, {0, false, true}, {1, true, false}, {1, false, false}};
    for (const Row& r : rows) {
        // Packs both fields in one number for the trace: side 1 with the option on gives 11, side
        // 0 with it off gives 0.
        SCOPED_TRACE(r.phaseSide * 10 + r.option);
        PlainHit();
        world.SetVariable(world_var::kPhaseSide, r.phaseSide);
        root->option = r.option;
        // Set anew for each row, since a phase of side 1 leaves the cursor hidden.
        host->input.cursorVisible = true;
        bool hiddenDuring = true;
        const int applied = root->applied;
        Show(0, [&](int) {
            if (caller->returns == 0 || demo->ExchangePart()->GetState() != 0)
                hiddenDuring = hiddenDuring && (!host->input.cursorVisible || demo->ExchangePart()->GetState() == 0);
        });
        EXPECT_TRUE(hiddenDuring);
        EXPECT_EQ(host->input.cursorVisible, r.cursor);
        EXPECT_EQ(root->frameSkip, r.option);
        // Each showing applies the frame skip exactly twice, and the last call leaves the option's
        // own value in force.
        EXPECT_EQ(root->applied, applied + 2);
    }
    EXPECT_EQ(caller->returns, 4);
}

TEST_F(DemoOffStateTest, AKindOutsideTheTableReturnsOnTheNextUpdate)
{
    const size_t depth = world.ctx.valueStack.size();
    // No battle record is filled here, so the kind alone must be enough to turn the display back.
    EXPECT_LE(Show(7), 3);
    EXPECT_EQ(caller->returns, 1);
    EXPECT_EQ(world.ctx.valueStack.size(), depth);
    EXPECT_EQ(world.idle, 1);
}

// The enemy unit acts and the player's unit is the target, so everything is read on the PLAYER
// half: the place of the result is the target's, not the user's.
TEST_F(DemoOffStateTest, SpiritsItemsCuresAndRefills)
{
    CMapUnit* t = a;
    t->status.used[CBattleValues::kHp] = 500;  // lacks 500 of 1000 HP
    t->status.used[CBattleValues::kEn] = 30;
    // The panel choice picks a spirit by its place in this array: choice 1 gives WEAK.
    d->status.spirits[0] = CIdValue(spirit::TRUST, 0);
    d->status.spirits[1] = CIdValue(spirit::WEAK, 0);
    d->status.spirits[2] = CIdValue(spirit::SYNC, 0);
    // An item is found by the second value, its slot, and not by its place in the list: choice 2
    // finds item 3 and choice 5 finds item 0.
    d->status.items = {CIdValue(3, 2), CIdValue(0, 5)};
    world.SetVariable(world_var::kActingUnit, 2);
    world.SetVariable(world_var::kTargetUnit, 1);
    Record().Reset();
    // A cure is recorded as negative damage and shown as a positive figure, so -120 becomes 120.
    Record().sides[0].action.damage = -120;

    struct Row {
        const char* name;
        int kind;
        int slot;
        const char* effect;
        int number;  // -1: none shown
        int digits;
        const char* chip;
        const char* page;
    };
    // TRUST shows 300 although 500 HP are missing, while item 0 shows the whole 500 and the refill
    // shows the 30 EN used. WEAK is the one row with a negative figure, and it differs in digit
    // set and chip clip too.
    const Row rows[] = {
        {"TRUST", 3, 0, "TRUST", 300, 2, "ITEM", "SPIRIT"},
        {"WEAK", 3, 1, "WEAK", -10, 1, "ITEM_COUNTER", "SPIRIT"},
        {"SYNC", 3, 2, "HIT", -1, 2, "ITEM", "SPIRIT"},
        {"item 3", 4, 2, "SUPPLY", -1, 2, "ITEM", "ITEM"},
        {"item 0", 4, 5, "TRUST", 500, 2, "ITEM", "ITEM"},
        {"cure", 1, 0, "TRUST", 120, 2, "ITEM", "CUR"},
        {"refill", 2, 0, "SUPPLY", 30, 2, "ITEM", "PIT"},
    };
    CDemoOffCommandPart* part = demo->CommandPart();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        world.SetVariable(world_var::kPanelChoice, r.slot);
        const size_t depth = world.ctx.valueStack.size();
        // Starts at -2 so that a figure that was never read is not taken for -1, which means that
        // no number was shown.
        int effectDone = -1, numberSeen = -2, digits = -1;
        bool chipPlaced = false;
        const int frames = Show(r.kind, [&](int frame) {
            // Everything is read on the first frame of this state, when the effect is over and the
            // figure, if there is one, is up.
            if (effectDone < 0 && part->GetState() == CDemoOffCommandPart::kNumberShown) {
                effectDone = frame;
                numberSeen = Number(false)->IsVisible() ? Number(false)->GetValue() : -1;
                digits = Number(false)->GetSelectedDigits();
                chipPlaced = HalfPanel(false)->FindChild("CHIP") == part->ChipClip();
            }
        });
        ASSERT_GE(effectDone, 0);
        // Counted from the frame on which the number state is first seen; the same 17 updates hold
        // for rows that show no number.
        EXPECT_EQ(frames - 1 - effectDone, 17);
        EXPECT_EQ(demo_command::kEffectNames[part->Shown().effect], std::string(r.effect));
        EXPECT_EQ(numberSeen, r.number);
        EXPECT_EQ(digits, r.digits);
        EXPECT_TRUE(chipPlaced);
        // Without this check, chipPlaced could be true merely because both pointers were null.
        ASSERT_NE(part->ChipClip(), nullptr);
        EXPECT_EQ(demo->Half(false).header->GetSelected(), demo->Half(false).header->FindChildKey(r.page));
        EXPECT_EQ(world.ctx.valueStack.size(), depth);
        // The clip has given the place back to the panel's own chip, so the next row starts from
        // the initial children.
        EXPECT_EQ(HalfPanel(false)->FindChild("CHIP"), demo->Half(false).chip);
    }
}

// A panel whose halves have no speech place ("SERIF") cannot show a word: the display does not
// wait for the word it cannot show, it shows the figures and ends, for an exchange and for a cure.
TEST_F(DemoOffStateTest, HalvesWithoutASpeechPlaceShowTheFiguresWithoutWaitingForAWord)
{
    auto plain = orvascoEngine::make_ref<CDemoOffState>([](CSceneContext&) {
        auto* panel = new CPanel;
        panel->AddChild(Half(false), "ENEMY");
        CPanel* player = Half(false);
        player->SetX(kPlayerHalfX);
        panel->AddChild(player, "PLAYER");
        return panel;
    });
    // The helpers and the probes read through demo, so it has to follow the state that is now in
    // the table.
    demo = plain.get();
    host->table->Insert(map_state::kDemoOff, orvascoEngine::ref_ptr<IGuiContainer>(plain));
    plain->Reset(world);
    // Makes sure that the case is really the one meant: had either half a speech place, the checks
    // below would prove nothing.
    ASSERT_EQ(demo->Half(false).serif, nullptr);
    ASSERT_EQ(demo->Half(true).serif, nullptr);

    struct Row {
        const char* name;
        int kind;
        bool enemyHalf;  // the half whose number shows the figure
        int number;
    };
    const Row rows[] = {{"a hit of 300 on the enemy", 0, true, 300}, {"a cure of 120", 1, false, 120}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The exchange reads the whole record. The cure needs only the two unit ids and the
        // negative damage, so the record is cleared first to drop the hit of the row before.
        if (r.kind == 0) {
            PlainHit();
        } else {
            a->status.used[CBattleValues::kHp] = 500;
            world.SetVariable(world_var::kActingUnit, 2);
            world.SetVariable(world_var::kTargetUnit, 1);
            Record().Reset();
            Record().sides[0].action.damage = -120;
        }
        const int before = caller->returns;
        int seen = -1;
        bool wordDrawn = false;
        effects.drawn.clear();
        const int frames = Show(r.kind, [&](int) {
            CNumberBase* number = demo->Half(r.enemyHalf).damage;
            // The number is read only while its half is on view, and the last value seen is kept.
            // It stays -1 if the figure never appears, which fails the comparison below.
            if (number->IsVisible() && demo->Half(r.enemyHalf).panel->IsContentVisible())
                seen = number->GetValue();
            for (const test::DrawRecord& d : effects.drawn)
                wordDrawn = wordDrawn || d.sprite == kBashiSprite;
            effects.drawn.clear();
        });
        EXPECT_LT(frames, 400);
        EXPECT_EQ(caller->returns, before + 1);
        EXPECT_EQ(seen, r.number);
        EXPECT_FALSE(wordDrawn);
        EXPECT_EQ(world.idle, 1);
    }
}

TEST_F(DemoOffStateTest, ACommandWithoutItsUnitsOrRowsShowsNothing)
{
    struct Row {
        const char* name;
        int kind, user, target, slot;
    };
    d->status.spirits[0] = CIdValue(40, 0);  // past the spirit table
    d->status.items = {CIdValue(7, 0)};      // past the item table
    // Each row breaks one link in the chain from units to slot to table entry. Unit 2 has an item
    // in slot 0 only, so choice 3 finds none, while choice 0 finds one whose id has no table
    // entry.
    const Row rows[] = {{"no target", 3, 2, 99, 0}, {"no user", 4, 99, 1, 0}, {"spirit id", 3, 2, 1, 0},
                        {"slot", 3, 2, 1, 6}, {"item", 4, 2, 1, 0}, {"empty item slot", 4, 2, 1, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        world.SetVariable(world_var::kActingUnit, r.user);
        world.SetVariable(world_var::kTargetUnit, r.target);
        world.SetVariable(world_var::kPanelChoice, r.slot);
        const size_t depth = world.ctx.valueStack.size();
        // A few frames at most: the display gives up before any effect starts, and still takes its
        // kind off the stack.
        EXPECT_LE(Show(r.kind), 3);
        EXPECT_EQ(world.ctx.valueStack.size(), depth);
        EXPECT_EQ(world.idle, 1);
    }
}

} // namespace
} // namespace VDR::test
