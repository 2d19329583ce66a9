// The form game's proving ground (tests/game/app/form_rules, written by tools/form_game_rules.py,
// laid over the form game): a map whose units each meet the rule a skill, an item, a weapon kind,
// an attack mode or a condition target is read by, in the situation it is read in. The play
// starts it from the title through the real scenes and gives the player's commands with real
// clicks (the rings, the weapon ring, the target, the attack check and its supporter chips, the
// item ring, the spirit ring, the move and the map weapon's aim); the computer's units act on
// their own. At every attack check, result, ring and wait for the player it notes what the world
// holds; the tests check the notes against the rules, figure by figure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/data/weapon.h"
#include "game/gui/circle_menu.h"
#include "game/gui/panel.h"
#include "game/map/command/attack_check.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/states/slg_scene.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/world/map_unit.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/form_game_play.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/whole_game.h"

namespace VDR::form_rules {
namespace {

namespace fs = std::filesystem;

// The ground's width in cells (tools/form_game_rules.py, MAP_W): cell = y * width + x.
constexpr int kWidth = 28;
constexpr int Cell(int x, int y) { return y * kWidth + x; }

// One weapon instance as the world holds it.
struct WeaponNote {
    int def = -1, ammo = 0, maxAmmo = 0, enCost = 0, power = 0;
};

// One unit as the world holds it.
struct UnitNote {
    int side = -1, cell = -1, action = -1, level = 0;
    int hp = 0, maxHp = 0, en = 0, maxEn = 0, sp = 0, maxSp = 0, morale = 0;
    int strength = 0, defence = 0, tough = 0, move = 0, jump = 0;
    std::array<int, CMapUnitStatus::kCounters> counters{};
    std::array<int, CMapUnitStatus::kEffectFlags> flags{};
    int supportAttacks = 0, supportDefences = 0;
    std::vector<WeaponNote> weapons;
    std::vector<int> items;
};

// One side of the battle record.
using SideNote = test::RecordSideSeen;

// One target of a map weapon.
struct MapHitNote {
    int unit = -1, damage = 0, skillEn = 0;
    bool hit = false, critical = false, destroyed = false;
    std::set<int> skills;
};

// One participant of the attack check.
struct ParticipantNote {
    int unit = -1, weapon = -1, hit = 0, modifier = 0;
};

struct Note {
    enum Kind { kCheck, kResult, kPlayerWait, kRing, kMoveSelect, kMapWeaponStart };
    Kind kind = kCheck;
    int frame = 0, turn = 0, phaseSide = 0;
    // The order of the player's the note belongs to (the one about to start at a wait).
    int order = -1;
    std::map<int, UnitNote> units;
    std::array<SideNote, 4> record;
    std::vector<MapHitNote> mapHits;
    std::array<ParticipantNote, 4> check;
    int distance = -1;
    // The attack check's supporter candidates of the player's side (unit ids) and the chosen one.
    std::vector<int> candidates;
    int chosenChip = -1;
    // A ring: its acting unit, the items it shows and whether the ATK item's cross shows.
    int acting = -1;
    std::vector<std::string> ringItems;
    bool attackCrossed = false;
    std::set<int> marked;
    int bpTotal = 0;
};

UnitNote SeeUnit(CSlgWorld& world, const CMapUnit& unit)
{
    UnitNote u;
    const CMapUnitStatus& s = unit.status;
    u.side = unit.side;
    u.cell = unit.placement.cell;
    u.action = unit.placement.actionState;
    u.level = s.level;
    u.hp = s.GetHp();
    u.maxHp = s.battle[CBattleValues::kHp];
    u.en = s.GetEn();
    u.maxEn = s.battle[CBattleValues::kEn];
    u.sp = s.GetSp();
    u.maxSp = s.fund[CFundValues::kSp];
    u.morale = s.morale;
    u.strength = s.GetStrength();
    u.defence = s.GetDefence();
    u.tough = s.GetTough();
    u.move = s.GetMove();
    u.jump = s.GetJump();
    for (int i = 0; i < CMapUnitStatus::kCounters; ++i)
        u.counters[static_cast<size_t>(i)] = s.counters[i];
    for (int i = 0; i < CMapUnitStatus::kEffectFlags; ++i)
        u.flags[static_cast<size_t>(i)] = s.effectFlags[i];
    u.supportAttacks = s.supportAttacksLeft;
    u.supportDefences = s.supportDefencesLeft;
    if (unit.hasWeapons)
        for (std::int32_t id : s.weaponIds)
            if (const CWeapon* w = world.FindWeapon(id))
                u.weapons.push_back({w->definitionId, w->currentAmmo, w->definition.ammunition, w->definition.enCost,
                                     w->definition.power});
    for (const CIdValue& item : s.items)
        u.items.push_back(item.id);
    return u;
}

// The support panel the attack check shows (child 2 of the state).
IPanel* SupportPanel(CSlgScene& scene)
{
    IGuiContainer* state = test::TopMapState(scene);
    return state ? dynamic_cast<IPanel*>(state->FindChild(2)) : nullptr;
}

Note See(Note::Kind kind, int frame, CSlgScene& scene)
{
    CSlgWorld& world = scene.World();
    Note n;
    n.kind = kind;
    n.frame = frame;
    n.turn = world.GetVariable(world_var::kTurn);
    n.phaseSide = world.GetVariable(world_var::kPhaseSide);
    n.bpTotal = world.GetVariable(world_var::kBpTotal);
    n.acting = world.ActingUnitId();
    for (const auto& [id, unit] : world.units)
        if (unit)
            n.units[id] = SeeUnit(world, *unit);
    if (CBattleRecord* record = world.battleRecord.get())
        for (int i = 0; i < CBattleRecord::kSides; ++i)
            n.record[static_cast<size_t>(i)] = test::SeeSide(record->sides[i]);
    for (const CMapWeaponHit& hit : world.mapWeaponRecord.targets)
        n.mapHits.push_back({hit.unit.get() ? hit.unit->id : -1, hit.damage, hit.skillEn, hit.hit != 0,
                             hit.critical != 0, hit.destroyed != 0, hit.activatedSkills});
    if (auto* check = dynamic_cast<CAttackCheckState*>(test::TopMapState(scene))) {
        for (int i = 0; i < 4; ++i) {
            const BattleParticipant& p = check->Participant(i);
            n.check[static_cast<size_t>(i)] = {p.unit ? p.unit->id : -1, p.weapon, p.hitRate, p.hitModifier};
        }
        n.distance = check->Distance();
        for (int i = 0; i < CAttackCheckState::kCandidates; ++i)
            if (check->CandidateAt(i).unitId >= 0)
                n.candidates.push_back(check->CandidateAt(i).unitId);
        n.chosenChip = check->SelectedChip();
    }
    if (CCircleMenu* ring = test::FindShownRing(scene)) {
        for (const char* item : {"MOVE", "ATK", "CURE", "PIT", "SP", "ITEM", "SPEC", "LOVE", "END"})
            if (ring->IsItemShown(item))
                n.ringItems.push_back(item);
        if (CCircleItem* atk = ring->FindItem("ATK"))
            if (auto* panel = dynamic_cast<IPanel*>(atk->GetHeld()))
                if (CGuiObject* cross = panel->FindChild("BATSU"))
                    n.attackCrossed = cross->IsVisible();
    }
    for (int cell : world.markedCells)
        n.marked.insert(cell);
    return n;
}

// A command of the player's: what the play clicks for it.
struct Order {
    enum Kind { kItem, kCure, kRefill, kAttack, kMapWeapon, kMove, kSpirit, kLook };
    Kind kind = kAttack;
    int turn = 1;
    std::string unit;
    int weaponItem = 1;      // the weapon ring's "WEAPON<n>"
    std::string target;      // the unit struck, healed or refilled
    std::string supporter;   // the attack supporter the player picks at the check (empty: the default)
    int cell = -1;           // where a move ends; the cell a map weapon aims at
    // After the first attack: a second (weapon item and target) or a move (cell).
    int againWeaponItem = 0;
    std::string againTarget;
    int moveAfter = -1;
};

const std::vector<Order>& Orders()
{
    static const std::vector<Order> orders = [] {
        std::vector<Order> o;
        auto add = [&o](Order::Kind kind, const std::string& unit) -> Order& {
            o.push_back({});
            o.back().kind = kind;
            o.back().unit = unit;
            return o.back();
        };
        add(Order::kItem, "CURRY");
        add(Order::kItem, "PALLEN");
        add(Order::kItem, "MABO");
        add(Order::kCure, "CURER").target = "CURED";
        add(Order::kRefill, "FILLER").target = "FILLED";
        Order& boost = add(Order::kAttack, "BOOSTER");
        boost.weaponItem = 2;
        boost.target = "BOOSTED";
        Order& pair = add(Order::kAttack, "PAIR_A");
        pair.target = "DUMMY_MEKA";
        pair.againWeaponItem = 2;
        pair.againTarget = "DUMMY_MAGIC";
        Order& strike = add(Order::kAttack, "STRIKER");
        strike.target = "DUMMY_S";
        strike.supporter = "LINKER";
        Order& hit = add(Order::kAttack, "HITAWAY");
        hit.target = "DUMMY_H";
        hit.moveAfter = Cell(5, 9);
        add(Order::kSpirit, "CONCENT");
        add(Order::kMapWeapon, "LINER").cell = Cell(13, 10);
        add(Order::kMove, "FLOAT").cell = Cell(20, 11);
        add(Order::kLook, "S10_P");
        Order& magazine = add(Order::kItem, "S11_P");
        magazine.turn = 2;
        Order& lucky = add(Order::kAttack, "LUCKY");
        lucky.turn = 2;
        lucky.target = "PREY";
        return o;
    }();
    return orders;
}

// Frames a screen is given to settle before the play notes it and answers it.
constexpr int kSettle = 4;

// What the play noted.
struct GroundNotes {
    std::string error;
    std::vector<Note> notes;
    std::vector<std::string> logged;
    int frames = 0;
    // The units' script names and ids.
    std::map<int, std::string> names;
    std::map<std::string, int> ids;
    // The weapons' keys by weapon id.
    std::map<int, std::string> weapons;
};

vdr_test::ScratchFolder MakeGroundFolder(std::string* error)
{
    vdr_test::ScratchFolder folder = test::MakeFormGameFolder("vdr_form_rules", error);
    if (!folder.Made())
        return folder;
    const fs::path& game = folder.Path();
    const fs::path overlay = SampleGameFolder().parent_path() / "tests" / "game" / "app" / "form_rules";
    std::error_code failed;
    fs::copy(overlay, game, fs::copy_options::recursive | fs::copy_options::overwrite_existing, failed);
    if (failed) {
        *error = "cannot lay " + overlay.string() + " over " + game.string() + ": " + failed.message();
        return {};
    }
    return folder;
}

// Clicks the cell (the unit on it, else the cell as drawn); when the screen does not show it,
// drags the view towards it first. Returns the frame from which the next input may come, or 0.
int ClickOrDrag(CHeadlessPlayer& p, int frame, CSlgWorld& world, int cell, bool right = false)
{
    int x = 0, y = 0;
    if (test::OnScreenCellPoint(world, cell, &x, &y) && x > 40 && x < 600 && y > 40 && y < 440) {
        p.Click(frame, x, y, right);
        return frame + test::kMapClickFrames;
    }
    return test::DragViewTowards(p, frame, world, cell);
}

// The player of the ground: the orders in turn, and the answers the map asks for on the way.
class CGroundHand {
public:
    explicit CGroundHand(GroundNotes& notes) : m_notes(notes) {}

    // Called after every frame with the map on top; true once the last order is done.
    bool Step(CHeadlessPlayer& p, CGameMain& root, CSlgScene& scene, int frame)
    {
        CSlgWorld& world = scene.World();
        if (m_notes.names.empty())
            if (auto* data = dynamic_cast<CSlgBattleData*>(world.BattleData()))
                for (const auto& [name, id] : data->unitNames.Entries()) {
                    m_notes.names[id] = name;
                    m_notes.ids[name] = id;
                }
        if (m_notes.weapons.empty())
            for (const auto& [key, id] : GlobalTables().weaponIds.Entries())
                m_notes.weapons[id] = key;
        const int top = test::TopMapStateId(scene);
        if (top != m_lastTop) {
            m_lastTop = top;
            m_topSince = frame;
        }
        const bool free = root.GetInput() && !root.GetInput()->IsLocked();
        // Notes of what settled on the screen.
        if (frame - m_topSince == kSettle - 1) {
            if (top == map_state::kAttackCheck)
                Take(Note::kCheck, frame, scene);
            else if (top == map_state::kBattleResult)
                Take(Note::kResult, frame, scene);
            else if (top == map_state::kMapWeaponStart)
                Take(Note::kMapWeaponStart, frame, scene);
        }
        if (frame < m_busyUntil || frame - m_topSince < kSettle || !root.IsFadeIdle())
            return false;
        const int next = frame + 1;
        if (test::AnswerHelpOrQuestion(p, next, root, world)) {
            Busy(next + test::kMapClickFrames);
            return false;
        }
        const int turn = world.GetVariable(world_var::kTurn);
        const Order* order = m_order < Orders().size() ? &Orders()[m_order] : nullptr;
        if (top == map_state::kPlayerPhase) {
            if (!test::MapWaitsForPlayer(root))
                return false;
            if (m_started) {
                // The order's command has run its course: the phase waits again.
                m_started = false;
                ++m_order;
                order = m_order < Orders().size() ? &Orders()[m_order] : nullptr;
            }
            Take(Note::kPlayerWait, frame, scene);
            if (!order)
                return true;
            if (order->turn > turn) {
                if (EndPhase(p, next, world))
                    Busy(next + test::kMapClickFrames);
                return false;
            }
            const int at = Unit(world, order->unit) ? Unit(world, order->unit)->placement.cell : -1;
            if (at < 0) {
                m_notes.error = "no unit " + order->unit + " for order " + std::to_string(m_order);
                return true;
            }
            if (const int until = ClickOrDrag(p, next, world, at)) {
                Busy(until);
                if (until == next + test::kMapClickFrames)
                    m_clicked = true;
            }
            return false;
        }
        // A turn menu opened while orders of this turn remain (a drag of the view ended on an empty
        // cell) is put away.
        if (top == map_state::kTurnMenu && order && order->turn <= turn) {
            if (free) {
                p.Click(next, 320, 240, true);
                Busy(next + test::kMapClickFrames);
            }
            return false;
        }
        if (const std::optional<bool> readOn = test::AnswerReadOnState(p, next, scene, top, free)) {
            if (*readOn)
                Busy(next + test::kMapClickFrames);
            return false;
        }
        if (!free)
            return false;
        CMapUnit* acting = world.FindUnit(world.ActingUnitId());
        int until = 0;
        switch (top) {
        case map_state::kCharaMenu: {
            if (!order || !acting)
                break;
            Take(Note::kRing, frame, scene);
            m_started = true;
            const int state = acting->placement.actionState;
            std::string item;
            if (order->kind == Order::kLook) {
                // Looked at, then put away with the right button.
                p.Click(next, 320, 240, true);
                until = next + test::kMapClickFrames;
                break;
            }
            if (state == unit_state::kBefore) {
                static const char* const kCommand[] = {"ITEM", "CURE", "PIT", "ATK", "ATK", "MOVE", "SP", ""};
                item = kCommand[order->kind];
                m_again = false;
            } else if (state == unit_state::kMoved2 && order->againWeaponItem > 0 && !m_again) {
                item = "ATK";
                m_again = true;
            } else if (state == unit_state::kMoved2 && order->moveAfter >= 0) {
                item = "MOVE";
            } else {
                item = "END";
            }
            if (test::ClickRingItem(p, next, scene, item))
                until = next + test::kMapClickFrames;
            break;
        }
        case map_state::kItemCommand:
            if (test::ClickRingItem(p, next, scene, "ITEM1"))
                until = next + test::kMapClickFrames;
            break;
        case map_state::kSpiritCommand:
            if (test::ClickRingItem(p, next, scene, "SPIRIT1"))
                until = next + test::kMapClickFrames;
            break;
        case map_state::kSpiritTarget:
            if (acting)
                until = ClickOrDrag(p, next, world, acting->placement.cell);
            break;
        case map_state::kWeaponSelect:
            if (order && test::ClickRingItem(p, next, scene,
                                             "WEAPON" + std::to_string(m_again ? order->againWeaponItem : order->weaponItem)))
                until = next + test::kMapClickFrames;
            break;
        case map_state::kTargetSelect:
            if (order)
                if (CMapUnit* target = Unit(world, m_again ? order->againTarget : order->target))
                    until = ClickOrDrag(p, next, world, target->placement.cell);
            break;
        case map_state::kMoveSelect:
            if (order) {
                Take(Note::kMoveSelect, frame, scene);
                until = ClickOrDrag(p, next, world, order->kind == Order::kMove ? order->cell : order->moveAfter);
            }
            break;
        case map_state::kMapWeaponArea:
            if (order)
                until = ClickOrDrag(p, next, world, order->cell);
            break;
        case map_state::kAttackCheck:
        case map_state::kMapWeaponStart: {
            IGuiContainer* state = test::TopMapState(scene);
            auto* check = dynamic_cast<CAttackCheckState*>(state);
            // The supporter the order names, chosen by its chip.
            if (check && order && !order->supporter.empty() && world.PhaseSide() == 0 && !m_chipChosen) {
                const int wanted = Id(order->supporter);
                for (int i = 0; i < CAttackCheckState::kCandidates && !until; ++i)
                    if (check->CandidateAt(i).unitId == wanted && check->SelectedChip() != i &&
                        test::ClickButtonAtPath(p, next, SupportPanel(scene),
                                                "PANEL_SUPPORT_R/CHARA" + std::to_string(i + 1) + "/CHIP"))
                        until = next + test::kMapClickFrames;
                m_chipChosen = true;
                if (until) {
                    m_chosen = true;
                    break;
                }
            }
            if (m_chosen) {
                // The check as it stands after the choice.
                Take(Note::kCheck, frame, scene);
                m_chosen = false;
            }
            if (test::ClickPanelButton(p, next, state, "ON_BUTTON") ||
                test::ClickPanelButton(p, next, state, "BATTLESTART")) {
                until = next + test::kMapClickFrames;
                m_chipChosen = false;
            }
            break;
        }
        default:
            break;
        }
        if (until)
            Busy(until);
        return false;
    }

    int LastTop() const { return m_lastTop; }
    size_t OrderIndex() const { return m_order; }

private:
    void Busy(int until) { m_busyUntil = until; }
    void Take(Note::Kind kind, int frame, CSlgScene& scene)
    {
        m_notes.notes.push_back(See(kind, frame, scene));
        m_notes.notes.back().order = static_cast<int>(m_order);
    }
    int Id(const std::string& name) const { return m_notes.ids.count(name) ? m_notes.ids.at(name) : -1; }
    CMapUnit* Unit(CSlgWorld& world, const std::string& name) const { return world.FindUnit(Id(name)); }
    // Ends the phase from the turn menu, opened on an empty cell of the command rows.
    bool EndPhase(CHeadlessPlayer& p, int frame, CSlgWorld& world)
    {
        for (int x = 4; x < 9; ++x) {
            int px = 0, py = 0;
            const int cell = Cell(x, 7);
            if (world.GetCell(cell) && world.GetCell(cell)->unitId < 0 && test::OnScreenCellPoint(world, cell, &px, &py) &&
                px > 80 && px < 560 && py > 80 && py < 400) {
                p.Click(frame, px, py);
                return true;
            }
        }
        return test::DragViewTowards(p, frame, world, Cell(6, 7)) > 0;
    }

    GroundNotes& m_notes;
    size_t m_order = 0;
    bool m_started = false, m_clicked = false, m_again = false, m_chipChosen = false, m_chosen = false;
    int m_lastTop = -1, m_topSince = 0, m_busyUntil = 0;
};

GroundNotes PlayGround()
{
    GroundNotes notes;
    const vdr_test::ScratchFolder folder = MakeGroundFolder(&notes.error);
    if (!folder.Made())
        return notes;
    const fs::path& game = folder.Path();
    orvascoEngine::test::CScopedLogCapture log;
    CHeadlessPlayer player;
    // The generator's seed: with it each rule a roll decides acts at least once (the case
    // RolledSkillsActExactlyWhenTheirRollsPass says how to choose another).
    player.seed = 7;
    player.mixSound = true;
    player.maxFrames = 30000;
    test::CChapterOneOpening opening(0);
    CGroundHand hand(notes);
    bool done = false;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) -> bool {
        if (!opening.Step(p, root, frame))
            return false;
        auto* scene = test::TopSceneAs<CSlgScene>(root);
        if (!scene)
            return false;
        done = hand.Step(p, root, *scene, frame);
        return done || !notes.error.empty();
    };
    notes.frames = player.Run(game.string());
    if (!done && notes.error.empty())
        notes.error = "the play stopped after " + std::to_string(notes.frames) + " frames at the map state " +
                      std::to_string(hand.LastTop()) + ", order " + std::to_string(hand.OrderIndex());
    notes.logged = log.Texts();
    std::error_code ignored;
    fs::remove_all(game, ignored);
    return notes;
}

class ProvingGround : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_notes = new GroundNotes(PlayGround()); }
    static void TearDownTestSuite()
    {
        delete s_notes;
        s_notes = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_notes->error.empty()) << s_notes->error << "\n" << test::LogLines(s_notes->logged);
    }

    static int Id(const std::string& name)
    {
        auto it = s_notes->ids.find(name);
        EXPECT_NE(it, s_notes->ids.end()) << "no unit named " << name;
        return it == s_notes->ids.end() ? -100 : it->second;
    }
    static std::string WeaponKey(int def)
    {
        auto it = s_notes->weapons.find(def);
        return it == s_notes->weapons.end() ? std::to_string(def) : it->second;
    }
    static const UnitNote& Unit(const Note& note, const std::string& name)
    {
        static const UnitNote none;
        auto it = note.units.find(Id(name));
        EXPECT_NE(it, note.units.end()) << "no unit " << name << " in the note of frame " << note.frame;
        return it == note.units.end() ? none : it->second;
    }

    // One exchange as the play saw it: the attack check (the participants, and every unit before
    // the blows) and what followed it (the battle record and every unit after it was applied).
    struct Seen {
        const Note* check = nullptr;
        const Note* after = nullptr;
    };
    // The n-th exchange the named unit began (0 the first): its check, and the next result; when
    // the exchange showed no result (the player's unit fell), the next note that holds its record
    // (the next check, or the next wait for the player).
    static Seen Exchange(const std::string& attacker, int n = 0)
    {
        const std::vector<Note>& notes = s_notes->notes;
        const int id = Id(attacker);
        Seen seen;
        for (size_t i = 0; i < notes.size(); ++i) {
            if (notes[i].kind != Note::kCheck || notes[i].check[0].unit != id)
                continue;
            // A check noted again after a supporter's chip was chosen is the same exchange.
            if (i + 1 < notes.size() && notes[i + 1].kind == Note::kCheck && notes[i + 1].check[0].unit == id)
                continue;
            if (n-- > 0)
                continue;
            seen.check = &notes[i];
            for (size_t j = i + 1; j < notes.size() && !seen.after; ++j)
                if (notes[j].kind == Note::kResult || notes[j].kind == Note::kCheck ||
                    notes[j].kind == Note::kPlayerWait)
                    seen.after = &notes[j];
            break;
        }
        EXPECT_TRUE(seen.check && seen.after) << "the play saw no exchange " << n << " begun by " << attacker;
        return seen;
    }
    // The wait for the player right before the order numbered index began, and the first one after
    // it ended (the order's effects are there).
    static const Note* WaitBefore(int order)
    {
        const Note* found = nullptr;
        for (const Note& n : s_notes->notes)
            if (n.kind == Note::kPlayerWait && n.order == order)
                found = &n;
        EXPECT_NE(found, nullptr) << "the play never waited before order " << order;
        return found;
    }
    static const Note* WaitAfter(int order)
    {
        for (const Note& n : s_notes->notes)
            if (n.kind == Note::kPlayerWait && n.order == order + 1)
                return &n;
        ADD_FAILURE() << "the play never waited after order " << order;
        return nullptr;
    }
    // The first wait for the player of a turn.
    static const Note* TurnStart(int turn)
    {
        for (const Note& n : s_notes->notes)
            if (n.kind == Note::kPlayerWait && n.turn == turn)
                return &n;
        ADD_FAILURE() << "the play never waited in turn " << turn;
        return nullptr;
    }
    static const Note* FirstNote(Note::Kind kind, int order)
    {
        for (const Note& n : s_notes->notes)
            if (n.kind == kind && n.order == order)
                return &n;
        ADD_FAILURE() << "no note of kind " << kind << " for order " << order;
        return nullptr;
    }
    static std::vector<const Note*> Rings(int order)
    {
        std::vector<const Note*> rings;
        for (const Note& n : s_notes->notes)
            if (n.kind == Note::kRing && n.order == order)
                rings.push_back(&n);
        return rings;
    }
    // The index of the named order's first entry in Orders().
    static int OrderOf(const std::string& unit)
    {
        for (size_t i = 0; i < Orders().size(); ++i)
            if (Orders()[i].unit == unit)
                return static_cast<int>(i);
        ADD_FAILURE() << "no order for " << unit;
        return -1;
    }

    static inline GroundNotes* s_notes = nullptr;
};

// Each blow's damage: the figure without a critical and with one (x 125 / 100 taken before the
// barriers and the defence halving, Part of the exchange's order of steps).
struct Blow {
    int normal = 0, critical = 0;
};

void ExpectBlow(const SideNote& side, const Blow& blow, const char* what)
{
    EXPECT_EQ(side.damage, side.critical ? blow.critical : blow.normal)
        << what << (side.critical ? " (a critical)" : "");
}

// The blade's blow (power 2000) between two R_BASE units from their morales at the check:
// (morale + strength) x power / 200 - (morale + defence) x toughness / 200. A unit's morale
// moves between the blows of one station (+1 for a blow taken, +1 when an ally kills).
Blow BladeBlow(int strikerMorale, int struckMorale)
{
    const int normal = (strikerMorale + 100) * 2000 / 200 - (struckMorale + 100) * 1000 / 200;
    return {normal, normal * 125 / 100};
}

// The figures of the attack check and the blows of the enemy's phase, each from the units'
// values (R_BASE: strength, magic, hit, defence and skill 100, avoid 0, toughness 1000,
// quickness 0, morale 100 unless a row says otherwise; weapons of power 2000, hit and critical
// correction 0, at distance 1 on level ground):
//   hit rate = 3 x (height - distance + 3) + (140 + hit / 2 + hit bonus) - (avoid / 2 + quickness
//              + evade bonus) + the struck unit's cell correction = 196 + bonuses;
//   damage   = (morale + strength) x power / 200 - (morale + defence) x toughness / 200 = 1000.
struct FigureRow {
    const char* attacker;
    int rate, modifier;                 // the attacker's blow at the defender
    int counterRate, counterModifier;   // the defender's answer; counter weapon -3: none
    Blow toDefender, toAttacker;
    const char* why;
};

const FigureRow kFigureRows[] = {
    {"S01_E", 197, 0, 195, 0, {1040, 1300}, {1000, 1250},
     "SPECTER 2 on the enemy: hit and evade +3, power +50 (2050: 1040); VAMPIRE 2 on the player: hit and evade +2, "
     "toughness +1 % (1010)"},
    {"S02_E", 171, 0, 221, 0, {700, 875}, {1000, 1250},
     "MAGICIAN 2: +5 and +5; FUNDPOWER 9 at 1050 of 3000 HP (35 %, bucket 3): 5 x (9 - 3) = 30 to hit and evade, "
     "toughness +30 % (1300: 2000 - 1300)"},
    {"S04_E", 156, 10, 186, -10, {1300, 1625}, {850, 1062},
     "DEATH at morale 130: +10 and +10; ARROWBLESS against the bow's t: evade +10; LOLI: x 4 / 5 (196 to 156); "
     "BREAKLINE at 130: +10 striking, -10 struck; morale 130: (130 + 100) x 2000 / 200 = 2300, the defender's "
     "1150"},
    {"S05_E", 196, -5, 196, 5, {1050, 1312}, {1050, 1312},
     "DEATH_EX at morale 110: +10 striking, -10 struck; DEATH_TRUE at 110: +15 striking, -15 struck; both at 110: "
     "2100 - 1050"},
    {"S06_E", 216, 0, 206, 0, {1000, 1250}, {850, 1062},
     "ORIGIN: hit +30 and defence 130 (1150 in the answer); DIVISION with skill 90 below 100: +10 and +10"},
    {"S07_E", 146, 0, 226, 0, {1000, 1250}, {1000, 1250},
     "the player on the thicket (hit -20, defence 30 %): TRUE_DIVISION +30 and +30; LAND_IGNORE on the striker "
     "takes the thicket's 30 % away: 1000 (700 without)"},
    {"S08_E", 235, 0, 196, 0, {630, 787}, {1100, 1375},
     "LAND_IGNORE on the struck player ignores its thicket's -20: 196, DEKA x 6 / 5: 235; the thicket's 30 %: 700, "
     "DEKA struck x 9 / 10: 630; DEKA striking x 11 / 10: 1100"},
    {"S09_E", 226, 0, 196, 0, {920, 1150}, {115, 143},
     "FUTOU at morale 130 in a pinch (800 of 3000 HP): hit +30, and 1150 struck less 9 x 1150 / 10: 115; GUARD at "
     "130: 1150 less 1150 / 5: 920"},
    {"S10_E", 196, 0, 196, 0, {1885, 2356}, {1020, 1275},
     "morale 130: 1300, ATTACKER + 1300 / 5, DEMON + 1300 / 4: 1885; REVENGE in the answer: 850 + 850 / 5"},
    {"S11_E", 196, 0, 196, 0, {2040, 2550}, {800, 1000},
     "morale 140: SUPERPOWER strength +30: (140 + 130) x 2000 / 200 = 2700, less 1000: 1700, CHALICE_CONECT (EN 10 "
     "at 140) + 1700 / 5: 2040; the answer 2000 - 1200"},
    {"S12_E", 196, 0, 196, 0, {1200, 1500}, {900, 1125},
     "MAGICRELEASE: power +2000 / 10 (2200 - 1000) and toughness +1000 / 10 for the exchange (2000 - 1100)"},
    {"T1_E", 196, 0, 196, 0, {1000, 1250}, {1000, 1250}, "TWICE_ACTION: the first of its two turns"},
    {"S03_E", 218, 0, 0, 0, {1000, 1250}, {0, 0},
     "MAGICIAN 7 with the m staff: range 1 + 1, from two cells away: 3 x (0 - 2 + 3) + 190 + 25; no answer from "
     "there"},
    {"S16_E", 181, 0, 0, 0, {1300, 1625}, {0, 0},
     "FLY at morale 130: no height limit; it strikes up five steps: 3 x (-5 - 1 + 3) + 190; the struck unit's "
     "height reach of 2 cannot answer"},
};

TEST_F(ProvingGround, TheForecastAndTheBlowsFollowEachSkill)
{
    for (const FigureRow& row : kFigureRows) {
        SCOPED_TRACE(std::string(row.attacker) + ": " + row.why);
        const Seen seen = Exchange(row.attacker);
        if (!seen.check || !seen.after)
            continue;
        const ParticipantNote& a = seen.check->check[0];
        const ParticipantNote& d = seen.check->check[1];
        EXPECT_EQ(a.hit, row.rate);
        EXPECT_EQ(a.modifier, row.modifier);
        if (row.counterRate == 0) {
            EXPECT_EQ(d.weapon, -3) << "no answer";
        } else {
            EXPECT_EQ(d.hit, row.counterRate);
            EXPECT_EQ(d.modifier, row.counterModifier);
        }
        const SideNote& strike = seen.after->record[0];
        EXPECT_EQ(strike.unit, Id(row.attacker));
        EXPECT_EQ(strike.code, row.counterRate == 0 ? battle_result::kNothing : battle_result::kHit);
        ExpectBlow(strike, row.toDefender, "the blow");
        if (row.counterRate != 0)
            ExpectBlow(seen.after->record[1], row.toAttacker, "the answer");
    }
    // The skills that act in a round are in its record with their EN: CHALICE_CONECT 10 (the
    // striker's EN 100 to 90), MAGICRELEASE 5.
    const Seen chalice = Exchange("S11_E");
    if (chalice.after) {
        EXPECT_EQ(chalice.after->record[0].actionSkills, std::set<int>{61});
        EXPECT_EQ(chalice.after->record[0].actionSkillEn, 10);
        EXPECT_EQ(Unit(*chalice.after, "S11_E").en, 90);
    }
    const Seen release = Exchange("S12_E");
    if (release.after) {
        EXPECT_EQ(release.after->record[0].actionSkills, std::set<int>{25});
        EXPECT_EQ(release.after->record[0].actionSkillEn, 5);
        EXPECT_EQ(Unit(*release.after, "S12_E").en, 95);
        EXPECT_EQ(Unit(*release.after, "S12_E").tough, 1000) << "the boost lasts the exchange only";
    }
    // ORIGIN's defence, MOVE_UP's move and jump, as the map built the units.
    const Note* first = TurnStart(1);
    if (first) {
        EXPECT_EQ(Unit(*first, "S06_E").defence, 130);
        EXPECT_EQ(Unit(*first, "UP_MOVE").defence, 130);
        EXPECT_EQ(Unit(*first, "UP_MOVE").move, 3 + 2) << "MOVE_UP 2";
        EXPECT_EQ(Unit(*first, "UP_MOVE").jump, 2 + 4);
    }
}

// The damage barriers, each the only one its unit owns that is asked: the blow at the player's unit
// less the barrier's share, below 10 after a barrier 0; the barrier's id and EN in the struck
// unit's result, which its EN pays.
struct BarrierRow {
    const char* attacker;
    const char* holder;
    int skill;  // -1: none acts
    int en;     // the barrier's EN
    Blow blow;
    const char* why;
};

const BarrierRow kBarrierRows[] = {
    {"R01_E", "R01_P", 35, 5, {0, 0}, "GORVANE: 1000 (1250) is at most 4000: -4000, below 10: 0"},
    {"R02_E", "R02_P", 32, 0, {5500, 7250}, "TWELVECROSS against the maul (8000 - 1000 = 7000, above 5000): -1500"},
    {"R03_E", "R03_P", 42, 5, {0, 0}, "FUTSUNO: 1000 (1250) is at most 1500: -1500"},
    {"R04_E", "R04_P", 29, 10, {1900, 3125},
     "VELMORT at morale 120 against the great bow's t: -1000 three times; 6000 - 1100 = 4900: 1900"},
    {"R05_E", "R05_P", 69, 5, {1000, 1500}, "MUDAI_SHIELD: -1000 once, even against the bow's t: 2000 - 1000"},
    {"R06_E", "R06_P", 62, 5, {200, 450}, "MEKA_BARRIAR: -800"},
    {"R07_E", "R07_P", 73, 5, {600, 850},
     "MEKA_BARRIAR_WEAK (-400) comes before the magic barriers: MAGICBARRIER_B is not asked"},
    {"R08_E", "R08_P", 22, 5, {1000, 1500}, "MAGICBARRIER_A against the m staff of 3000: 2000 - 1000"},
    {"R09_E", "R09_P", 23, 5, {200, 450}, "MAGICBARRIER_B: -800"},
    {"R10_E", "R10_P", 24, 5, {400, 650}, "MAGICBARRIER_C: -600"},
    {"R11_E", "R11_P", 67, 5, {0, 3750}, "COLA_BARRIAR: 4000 - 1000 = 3000 is at most 3000: 0; a critical 3750 is not"},
    {"R12_E", "R12_P", -1, 0, {1000, 1250}, "MAGICBARRIER_A against a weapon without m: not asked"},
};

TEST_F(ProvingGround, BarriersTakeTheirShareOffTheBlow)
{
    for (const BarrierRow& row : kBarrierRows) {
        SCOPED_TRACE(std::string(row.holder) + ": " + row.why);
        const Seen seen = Exchange(row.attacker);
        if (!seen.after)
            continue;
        const SideNote& strike = seen.after->record[0];
        const SideNote& struck = seen.after->record[1];
        ExpectBlow(strike, row.blow, "the blow");
        const bool acted = row.skill >= 0 && !(row.skill == 67 && strike.critical);
        EXPECT_EQ(struck.code, acted ? battle_result::kGuarded : battle_result::kHit);
        EXPECT_EQ(struck.resultSkills, acted ? std::set<int>{row.skill} : std::set<int>{});
        EXPECT_EQ(struck.resultSkillEn, acted ? row.en : 0);
        EXPECT_EQ(Unit(*seen.after, row.holder).en, 100 - (acted ? row.en : 0));
    }
    // RITHM: a blow that did no damage gives the struck unit 1 morale more (NORMAL: 0 for it).
    const Seen rithm = Exchange("R01_E");
    if (rithm.after) {
        EXPECT_EQ(Unit(*rithm.after, "R01_P").morale, 101);
    }
}

// The condition weapons and the attack modes of the stations' blows: each condition's hit (its
// damage above 0) sets the struck unit's counter of that condition to 3 x its value (unless it is
// above 0 already), drains EN or changes morale; COND_IGNORE keeps a unit free of them. A NORMAL_EXTEND weapon strikes in its
// side's phase, a COUNTER_EXTEND one answers; a COUNTER_SPECIAL one answers in the enemy's phase
// and cannot be used in its own side's: the ring's ATK shows its cross.
TEST_F(ProvingGround, ConditionsAndAttackModesActAsTheirWeaponsSay)
{
    struct Row {
        const char* attacker;
        const char* struck;
        std::array<int, 5> counters;  // ACTION, MOVE, DEFENCE, HIT, AVOID
        int en, morale;
    };
    const Row rows[] = {
        // ACTION 2: 6, less the 3 every attack on a stunned unit takes off as it is applied: 3
        // (the morale is AGAINST's).
        {"S01_E", "S01_P", {3, 0, 0, 0, 0}, 100, 103},
        {"S02_E", "S02_P", {0, 6, 0, 0, 0}, 100, 101},  // MOVE 2
        {"S05_E", "S05_P", {0, 0, 3, 0, 0}, 100, 111},  // DEFENCE 1 (morale 110, +1 struck)
        {"S06_E", "S06_P", {0, 0, 0, 6, 0}, 100, 101},  // HIT 2
        {"S07_E", "S07_P", {0, 0, 0, 0, 3}, 100, 101},  // AVOID 1
        {"S08_E", "S08_P", {0, 0, 0, 0, 0}, 70, 101},   // EN 30
        {"S12_E", "S12_P", {0, 0, 0, 0, 0}, 100, 81},   // MENTAL -20, then +1 for the blow
        {"R12_E", "R12_P", {0, 0, 0, 0, 0}, 100, 101},  // MOVE 2 on COND_IGNORE: nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.struck);
        const Seen seen = Exchange(row.attacker);
        if (!seen.after)
            continue;
        EXPECT_GT(seen.after->record[0].damage, 0);
        const UnitNote& u = Unit(*seen.after, row.struck);
        EXPECT_EQ(u.counters, row.counters);
        EXPECT_EQ(u.en, row.en);
        EXPECT_EQ(u.morale, row.morale);
    }
    // The EN condition's blow drains as it strikes: the blow's EN damage.
    if (const Seen drain = Exchange("S08_E"); drain.after) {
        EXPECT_EQ(drain.after->record[0].enDamage, 30);
    }
    // The attack modes: the weapons each side used.
    if (const Seen modes = Exchange("S09_E"); modes.after) {
        EXPECT_EQ(WeaponKey(modes.after->record[0].weaponDef), "W_R_EXTEND");
        EXPECT_EQ(WeaponKey(modes.after->record[1].weaponDef), "W_R_CEXTEND");
    }
    if (const Seen special = Exchange("S10_E"); special.after) {
        EXPECT_EQ(WeaponKey(special.after->record[1].weaponDef), "W_R_CSPECIAL");
    }
    const std::vector<const Note*> look = Rings(OrderOf("S10_P"));
    ASSERT_EQ(look.size(), 1u);
    EXPECT_EQ(look[0]->ringItems, (std::vector<std::string>{"MOVE", "ATK", "SP", "SPEC"}));
    EXPECT_TRUE(look[0]->attackCrossed) << "in its own side's phase the answering weapon is unusable";
}

// Supporters: in the enemy's phase the struck unit's neighbour with BACKUPDEFENCE steps in, and
// HIYOKURENRI on both adds the struck unit's toughness to its own; the striker's neighbour with
// BACKUPATTACK (without LINKAGEATTACK) strikes after the answer at 3 / 4. In the player's phase
// the player picks the supporter by its chip: the one with LINKAGEATTACK strikes whole.
TEST_F(ProvingGround, SupportersComeAsTheirSkillsAllow)
{
    // BACKUPDEFENCE 2 and BACKUPATTACK 1 give the counts at the side's phase start.
    if (const Note* first = TurnStart(1)) {
        EXPECT_EQ(Unit(*first, "LINKER").supportAttacks, 1);
        EXPECT_EQ(Unit(*first, "HEAVY").supportAttacks, 2);
        EXPECT_EQ(Unit(*first, "STRIKER").supportAttacks, 0) << "no BACKUPATTACK";
    }
    const Seen cover = Exchange("S13_E");
    if (cover.check && cover.after) {
        EXPECT_EQ(cover.check->check[3].unit, Id("S13_Q"));
        EXPECT_EQ(Unit(*cover.check, "S13_Q").supportDefences, 2);
        // The axe (3000): (100 + 100) x 3000 / 200 = 3000 against 1000 + 1000 (HIYOKURENRI):
        // 3000 - 2000 = 1000, halved as a defence: 500 (a critical 1250 / 2).
        const SideNote& strike = cover.after->record[0];
        EXPECT_EQ(strike.damage, strike.critical ? 625 : 500);
        EXPECT_EQ(cover.after->record[3].unit, Id("S13_Q"));
        EXPECT_EQ(cover.after->record[3].code, battle_result::kGuarded);
        EXPECT_EQ(cover.after->record[1].code, battle_result::kNothing) << "the struck unit took nothing";
        EXPECT_EQ(Unit(*cover.after, "S13_P").hp, 3000);
        EXPECT_EQ(Unit(*cover.after, "S13_Q").hp, 3000 - strike.damage);
        EXPECT_EQ(Unit(*cover.after, "S13_Q").supportDefences, 1);
    }
    const Seen enemySupport = Exchange("S14_E");
    if (enemySupport.check && enemySupport.after) {
        EXPECT_EQ(enemySupport.check->check[2].unit, Id("S14_F"));
        EXPECT_EQ(enemySupport.check->check[2].hit, 196);
        EXPECT_EQ(enemySupport.check->check[2].modifier, 25) << "a support attack's modifier";
        ExpectBlow(enemySupport.after->record[2], {750, 937}, "the support without LINKAGEATTACK: 1000 x 3 / 4");
        EXPECT_EQ(Unit(*enemySupport.check, "S14_F").supportAttacks, 1);
        EXPECT_EQ(Unit(*enemySupport.after, "S14_F").supportAttacks, 0);
    }
    // The player's attack: LINKER (left, the first chip) and HEAVY (below) are the candidates;
    // the default is the stronger weapon (HEAVY's lance 2500), the player picks LINKER.
    const Seen strike = Exchange("STRIKER");
    if (strike.check && strike.after) {
        EXPECT_EQ(strike.check->candidates, (std::vector<int>{Id("LINKER"), Id("HEAVY")}));
        const Note* first = nullptr;
        for (const Note& n : s_notes->notes)
            if (!first && n.kind == Note::kCheck && n.check[0].unit == Id("STRIKER"))
                first = &n;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->chosenChip, 1) << "HEAVY by default";
        EXPECT_EQ(strike.check->chosenChip, 0);
        EXPECT_EQ(strike.check->check[2].unit, Id("LINKER"));
        EXPECT_EQ(strike.after->record[2].unit, Id("LINKER"));
        ExpectBlow(strike.after->record[2], {1000, 1250}, "LINKAGEATTACK: the support's whole blow");
        EXPECT_EQ(Unit(*strike.after, "LINKER").supportAttacks, 0);
        EXPECT_EQ(Unit(*strike.after, "HEAVY").supportAttacks, 2);
    }
}

// Morale after the blows (NORMAL: +1 for each blow taken): IKIYOYO +1 for a hit, AGAINST +2 for
// a blow taken.
TEST_F(ProvingGround, MoraleSkillsActAfterTheBlows)
{
    const Seen seen = Exchange("S01_E");
    if (!seen.after)
        return;
    EXPECT_EQ(Unit(*seen.after, "S01_E").morale, 100 + 1 + 1) << "IKIYOYO, then the answer taken";
    EXPECT_EQ(Unit(*seen.after, "S01_P").morale, 100 + 1 + 2) << "the blow taken, AGAINST";
}

// The skills of the phase start, seen at the player's second phase: each unit was struck,
// drained or spent by the opening's changes (HP 3000, EN 100, SP 50).
TEST_F(ProvingGround, PhaseStartSkillsRecoverTheirUnits)
{
    const Note* two = TurnStart(2);
    if (!two)
        return;
    struct Row {
        const char* unit;
        int hp, en, sp, morale;
        const char* why;
    };
    const Row rows[] = {
        {"UP_HP_S", 1800, 100, 50, 100, "1500 HP: +3000 / 10"},
        {"UP_HP_M", 2100, 60, 50, 100, "+2 x 3000 / 10; EN_RECOVER_S +10 (no natural regain)"},
        {"UP_HP_L", 2400, 70, 50, 100, "+3 x 3000 / 10; EN_RECOVER_M +20"},
        {"UP_EN_L", 3000, 80, 50, 100, "EN_RECOVER_L +30"},
        {"UP_SP", 3000, 55, 30, 100, "SPRECOVER +10 SP; the natural regain +5 EN"},
        {"UP_FIGHT", 3000, 100, 50, 102, "FIGHTUP +2 at a phase start"},
        {"UP_SPIRIT", 3000, 100, 50, 105, "BATTLESPIRIT +5 as the unit entered, not again"},
        {"UP_CHALICE", 2600, 70, 50, 140, "CHALICE_CONECT at 140: +2 x 3000 / 10 HP, +2 x 100 / 10 EN, no regain"},
        {"UP_SELDANE", 2300, 100, 50, 100, "SELDANE: +3000 / 10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.unit) + ": " + row.why);
        const UnitNote& u = Unit(*two, row.unit);
        EXPECT_EQ(u.hp, row.hp);
        EXPECT_EQ(u.en, row.en);
        EXPECT_EQ(u.sp, row.sp);
        EXPECT_EQ(u.morale, row.morale);
    }
    // TRUE_DIVISION at morale 130 sets its unit's AVOID flag.
    EXPECT_EQ(Unit(*two, "UP_DIVISION").flags[CMapUnitStatus::kFlagAvoid], 1);
    EXPECT_EQ(Unit(*TurnStart(1), "UP_DIVISION").flags[CMapUnitStatus::kFlagAvoid], 0) << "not before";
}

// The skills and the item a roll decides: the play's seed is fixed, so each exchange goes the
// same way every time; whichever way the roll went, what the rule did must follow from it. Player
// units with an avoiding skill (morale and EN enough) are struck by the enemies on both their
// sides: when the skill acts, the blow misses (code -1, no damage) and its unit pays 5 EN; when
// it does not, the blow lands. FUTUREEYE_SECOND on the strikers makes a blow at a unit they cannot
// hit (quickness 300: rate 0) a sure hit for 5 EN. VENDRIC lets its carrier strike first: the
// record's COUNTER in its action. SCAPEGOAT turns a killing blow into none. Each rule has tries
// enough that with most seeds it acts at least once; with this seed (PlayGround) each does. A
// change of the draws asked before them (a roll added anywhere) may need another seed: one with
// which each rule acts.
TEST_F(ProvingGround, RolledSkillsActExactlyWhenTheirRollsPass)
{
    struct Row {
        std::vector<const char*> stations;
        int skill;
    };
    // FUTUREEYE (1 in 3), ALTER_EGO (1 in 2), DEATH_TRUE (a trigger roll of 75 at equal skill),
    // OPEN_GET (1 in 4), SELDANE (1 in 2 at morale 140).
    const Row avoiders[] = {{{"V1", "V1B"}, 40}, {{"V2", "V2B"}, 53}, {{"V3"}, 38}, {{"V4", "V4B", "V4C"}, 68},
                            {{"V5"}, 26}};
    for (const Row& row : avoiders) {
        int acted = 0;
        for (const char* station : row.stations)
            for (const char* side : {"_EA", "_EB"}) {
                const std::string p = std::string(station) + "_P";
                SCOPED_TRACE(p + " struck by " + station + side);
                const Seen seen = Exchange(station + std::string(side));
                if (!seen.check || !seen.after)
                    continue;
                const SideNote& struck = seen.after->record[1];
                const bool avoided = struck.resultSkills.count(row.skill) > 0;
                acted += avoided;
                EXPECT_EQ(struck.code, avoided ? battle_result::kMissed : battle_result::kHit);
                EXPECT_EQ(struck.resultSkillEn, avoided ? 5 : 0);
                EXPECT_EQ(seen.after->record[0].damage == 0, avoided);
                EXPECT_EQ(Unit(*seen.after, p).en, Unit(*seen.check, p).en - (avoided ? 5 : 0));
            }
        EXPECT_GT(acted, 0) << "skill " << row.skill << " never acted with this seed";
    }
    int sure = 0;
    for (const char* striker : {"V6_EA", "V6_EB", "V6B_EA", "V6B_EB"}) {
        SCOPED_TRACE(striker);
        const Seen seen = Exchange(striker);
        if (!seen.check || !seen.after)
            continue;
        EXPECT_EQ(seen.check->check[0].hit, 0) << "196 - 300 is below 0";
        const SideNote& strike = seen.after->record[0];
        const bool acted = strike.actionSkills.count(63) > 0;
        sure += acted;
        EXPECT_EQ(strike.actionSkillEn, acted ? 5 : 0);
        EXPECT_EQ(seen.after->record[1].code, acted ? battle_result::kHit : battle_result::kMissed);
        // Morale 110 at 100: (110 + 100) x 2000 / 200 - 1000 = 1100; the second striker's
        // target has taken the first blow (101: 1095).
        const std::string struck = std::string(striker).substr(0, std::string(striker).find('_')) + "_P";
        if (striker == std::string("V6_EA")) {
            EXPECT_EQ(std::make_pair(Unit(*seen.check, striker).morale, Unit(*seen.check, struck).morale),
                      std::make_pair(110, 100)) << "the morales the ground sets";
        }
        if (acted)
            ExpectBlow(strike, BladeBlow(Unit(*seen.check, striker).morale, Unit(*seen.check, struck).morale),
                       "the sure blow");
        EXPECT_EQ(Unit(*seen.after, striker).en, 100 - (acted ? 5 : 0));
    }
    EXPECT_GT(sure, 0) << "FUTUREEYE_SECOND never acted with this seed";
    int first = 0;
    for (const char* station : {"V7", "V7B"})
        for (const char* side : {"_EA", "_EB"}) {
            const std::string striker = station + std::string(side);
            SCOPED_TRACE(striker);
            const Seen seen = Exchange(striker);
            if (!seen.after)
                continue;
            first += seen.after->record[1].actionSkills.count(4) > 0;
            EXPECT_EQ(Unit(*seen.after, station + std::string("_P")).items, std::vector<int>{kItemVendric})
                << "never used up";
        }
    EXPECT_GT(first, 0) << "VENDRIC never let its carrier strike first with this seed";
    // SCAPEGOAT at morale 130 with EN 100: a blow of 850 at 500 HP would kill; turned away, the
    // unit meets a second one.
    int saved = 0;
    for (const char* station : {"L2", "L2B", "L2C"}) {
        bool alive = true;
        for (const char* side : {"_EA", "_EB"}) {
            const std::string striker = station + std::string(side);
            SCOPED_TRACE(striker);
            const Note* check = nullptr;
            for (const Note& n : s_notes->notes)
                if (n.kind == Note::kCheck && n.check[0].unit == Id(striker))
                    check = &n;
            EXPECT_EQ(check != nullptr, alive) << "only a unit still standing meets a blow";
            if (!check)
                continue;
            const Seen seen = Exchange(striker);
            if (!seen.after)
                continue;
            const SideNote& strike = seen.after->record[0];
            const bool turned = seen.after->record[1].resultSkills.count(39) > 0;
            saved += turned;
            alive = turned;
            // 850 at morale 130 from a striker at 100; a striker whose ally killed earlier is a
            // point up for each kill.
            if (striker == "L2_EA") {
                EXPECT_EQ(std::make_pair(Unit(*seen.check, striker).morale, Unit(*seen.check, "L2_P").morale),
                          std::make_pair(100, 130)) << "the morales the ground sets";
            }
            const Blow lethalBlow = BladeBlow(Unit(*seen.check, striker).morale,
                                              Unit(*seen.check, station + std::string("_P")).morale);
            EXPECT_EQ(strike.damage, turned ? 0 : (strike.critical ? lethalBlow.critical : lethalBlow.normal));
            EXPECT_EQ(strike.destroyed, !turned);
        }
    }
    EXPECT_GT(saved, 0) << "SCAPEGOAT never acted with this seed";
}

// A killing blow at a unit with BATTLEFOLLOW leaves it 10 HP: its chance is 10 + 200 - 100 (its
// skill against the striker's), above 100. Its skill of 200 makes its own critical rate 100.
TEST_F(ProvingGround, BattleFollowKeepsTenHp)
{
    const Seen seen = Exchange("L1_E");
    if (!seen.check || !seen.after)
        return;
    EXPECT_EQ(Unit(*seen.check, "L1_P").hp, 500);
    EXPECT_EQ(seen.after->record[0].damage, 490);
    EXPECT_FALSE(seen.after->record[0].destroyed);
    EXPECT_EQ(seen.after->record[1].resultSkills, std::set<int>{28});
    EXPECT_TRUE(seen.after->record[1].critical);
    EXPECT_EQ(seen.after->record[1].damage, 1250);
    EXPECT_EQ(Unit(*seen.after, "L1_P").hp, 10);
}

// TWICE_ACTION: the enemy strikes, is answered, and strikes again in the same phase; both are a
// point of morale up (+1 each for the blow taken): 201 x 2000 / 200 - 201 x 1000 / 200.
TEST_F(ProvingGround, TwiceActionStrikesTwiceInAPhase)
{
    const Seen second = Exchange("T1_E", 1);
    if (!second.check || !second.after)
        return;
    EXPECT_EQ(second.check->turn, 1);
    EXPECT_EQ(second.check->phaseSide, 1);
    ExpectBlow(second.after->record[0], {1005, 1256}, "the second blow");
    ExpectBlow(second.after->record[1], {1005, 1256}, "the second answer");
}

// The item command: each drinker's item alone on its ring; its effect on the drinker, and the
// item gone from its list (HP 3000, EN 100, SP 50 at their fullest).
TEST_F(ProvingGround, TheItemCommandDrinksEachConsumable)
{
    struct Row {
        const char* unit;
        int hp, en, sp;        // before
        int hpAfter, enAfter, spAfter;
    };
    const Row rows[] = {
        {"CURRY", 3000, 40, 50, 3000, 100, 50},   // all EN back
        {"PALLEN", 3000, 100, 10, 3000, 100, 50}, // 50 SP back: used 40 less 50, not below 0
        {"MABO", 2000, 70, 50, 3000, 100, 50},    // HP and EN back (and every weapon refilled)
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unit);
        const int order = OrderOf(row.unit);
        const Note* before = WaitBefore(order);
        const Note* after = WaitAfter(order);
        if (!before || !after)
            continue;
        const std::vector<const Note*> rings = Rings(order);
        ASSERT_FALSE(rings.empty());
        EXPECT_EQ(rings[0]->ringItems, (std::vector<std::string>{"MOVE", "ATK", "SP", "ITEM", "SPEC"}));
        const UnitNote& b = Unit(*before, row.unit);
        const UnitNote& a = Unit(*after, row.unit);
        EXPECT_EQ(b.hp, row.hp);
        EXPECT_EQ(b.en, row.en);
        EXPECT_EQ(b.sp, row.sp);
        EXPECT_EQ(b.items.size(), 1u);
        EXPECT_EQ(a.hp, row.hpAfter);
        EXPECT_EQ(a.en, row.enAfter);
        EXPECT_EQ(a.sp, row.spAfter);
        EXPECT_TRUE(a.items.empty()) << "the item is used up";
    }
    // The MAGAZINE in turn 2: the sling's three uses are five with BALLETSAVE (4.5 rounded up);
    // the unit answered once with it in the enemy's phase, and the MAGAZINE fills it again.
    const int magazine = OrderOf("S11_P");
    const Note* start = TurnStart(1);
    const Note* before = WaitBefore(magazine);
    const Note* after = WaitAfter(magazine);
    if (!start || !before || !after)
        return;
    ASSERT_EQ(Unit(*start, "S11_P").weapons.size(), 1u);
    EXPECT_EQ(Unit(*start, "S11_P").weapons[0].maxAmmo, 5);
    EXPECT_EQ(Unit(*start, "S11_P").weapons[0].ammo, 5);
    EXPECT_EQ(Unit(*before, "S11_P").weapons[0].ammo, 4);
    EXPECT_EQ(Unit(*before, "S11_P").items, std::vector<int>{kItemMagazine});
    EXPECT_EQ(Unit(*after, "S11_P").weapons[0].ammo, 5);
    EXPECT_TRUE(Unit(*after, "S11_P").items.empty());
}

// CURE, PIT and a STATUS weapon, each on the ally beside its user.
TEST_F(ProvingGround, CureRefillAndStatusWeaponsServeAllies)
{
    // The ring offers CURE and PIT to the units with those weapons and an ally in need in reach.
    const std::vector<const Note*> cureRing = Rings(OrderOf("CURER"));
    const std::vector<const Note*> pitRing = Rings(OrderOf("FILLER"));
    ASSERT_FALSE(cureRing.empty());
    ASSERT_FALSE(pitRing.empty());
    EXPECT_EQ(cureRing[0]->ringItems, (std::vector<std::string>{"MOVE", "ATK", "CURE", "SP", "SPEC"}));
    EXPECT_EQ(pitRing[0]->ringItems, (std::vector<std::string>{"MOVE", "ATK", "PIT", "SP", "SPEC"}));
    // MAGICSAVE makes the cure's EN cost 10 x 40 / 50 = 8, and the cure 500 + 60 x 8 = 980 of
    // the 1500 missing.
    const Note* cure = FirstNote(Note::kResult, OrderOf("CURER"));
    const Note* afterCure = WaitAfter(OrderOf("CURER"));
    if (cure && afterCure) {
        EXPECT_EQ(cure->record[0].damage, -980);
        EXPECT_EQ(Unit(*afterCure, "CURED").hp, 1500 + 980);
        EXPECT_EQ(Unit(*afterCure, "CURER").en, 100 - 8);
        EXPECT_EQ(Unit(*afterCure, "CURER").action, unit_state::kAfter);
    }
    // The refill: all EN back, 10 morale less.
    if (const Note* afterPit = WaitAfter(OrderOf("FILLER"))) {
        EXPECT_EQ(Unit(*afterPit, "FILLED").en, 100);
        EXPECT_EQ(Unit(*afterPit, "FILLED").morale, 90);
        EXPECT_EQ(Unit(*afterPit, "FILLER").action, unit_state::kAfter);
    }
    // The status weapon: a sure hit (100), no answer; strength +50 kept within 400 - 370, and
    // morale +10; no morale events.
    const Seen boost = Exchange("BOOSTER");
    if (boost.check && boost.after) {
        EXPECT_EQ(boost.check->check[0].hit, 100);
        EXPECT_EQ(boost.check->check[1].weapon, -3);
        EXPECT_EQ(Unit(*boost.check, "BOOSTED").strength, 370);
        EXPECT_EQ(Unit(*boost.after, "BOOSTED").strength, 400);
        EXPECT_EQ(Unit(*boost.after, "BOOSTED").morale, 110);
        EXPECT_EQ(Unit(*boost.after, "BOOSTER").morale, 100);
    }
}

// The collaboration weapons: listed while the partners stand around their user; they strike
// through barriers (no reduction for a collaboration) and spend the partners' EN too. The user's
// TWICE_ATTACK_ENEMY gives it the ring again after its first attack, with ATK.
TEST_F(ProvingGround, CollaborationWeaponsStrikeWithTheirPartners)
{
    const Seen fight = Exchange("PAIR_A", 0);
    const Seen magic = Exchange("PAIR_A", 1);
    if (!fight.after || !magic.after)
        return;
    // (100 + 100) x 3000 / 200 - 1000 = 2000, MEKA_BARRIAR and MAGICBARRIER_A not asked.
    EXPECT_EQ(WeaponKey(fight.after->record[0].weaponDef), "W_R_PAIR");
    ExpectBlow(fight.after->record[0], {2000, 2500}, "FIGHT_COLLAB");
    EXPECT_TRUE(fight.after->record[1].resultSkills.empty());
    EXPECT_EQ(WeaponKey(magic.after->record[0].weaponDef), "W_R_PAIRM");
    ExpectBlow(magic.after->record[0], {2000, 2500}, "MAGIC_COLLAB");
    EXPECT_TRUE(magic.after->record[1].resultSkills.empty());
    // Each use: the user's 20 EN, the partners' own weapons' 10 and 15.
    EXPECT_EQ(Unit(*fight.after, "PAIR_A").en, 80);
    EXPECT_EQ(Unit(*fight.after, "PAIR_B").en, 90);
    EXPECT_EQ(Unit(*fight.after, "PAIR_C").en, 85);
    EXPECT_EQ(Unit(*magic.after, "PAIR_A").en, 60);
    EXPECT_EQ(Unit(*magic.after, "PAIR_B").en, 80);
    EXPECT_EQ(Unit(*magic.after, "PAIR_C").en, 70);
    const std::vector<const Note*> rings = Rings(OrderOf("PAIR_A"));
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[1]->ringItems, (std::vector<std::string>{"ATK", "END"}));
}

// After an attack without a move: HITAWAY offers MOVE, TWICE_ATTACK at morale 120 offers ATK; the
// unit moves away and its action ends.
TEST_F(ProvingGround, FollowUpRingsOfferWhatTheSkillsAllow)
{
    const std::vector<const Note*> rings = Rings(OrderOf("HITAWAY"));
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_EQ(rings[1]->ringItems, (std::vector<std::string>{"MOVE", "ATK", "END"}));
    EXPECT_EQ(rings[2]->ringItems, std::vector<std::string>{"END"}) << "moved after attacking";
    if (const Note* after = WaitAfter(OrderOf("HITAWAY"))) {
        EXPECT_EQ(Unit(*after, "HITAWAY").cell, Cell(5, 9));
        EXPECT_EQ(Unit(*after, "HITAWAY").action, unit_state::kAfter);
    }
}

// FLOAT: the move area reaches the cliff five steps up that a jump of 2 never climbs, and the unit
// ends its move there.
TEST_F(ProvingGround, FloatClimbsTheCliff)
{
    const Note* select = FirstNote(Note::kMoveSelect, OrderOf("FLOAT"));
    const Note* after = WaitAfter(OrderOf("FLOAT"));
    if (!select || !after)
        return;
    EXPECT_EQ(select->marked.count(Cell(20, 11)), 1u);
    EXPECT_EQ(Unit(*after, "FLOAT").cell, Cell(20, 11));
}

// The line-shaped map weapon: the three enemies of its line, each as its skills let it: FIELD_IGNORE
// never hit, SELDANE (morale 130, EN 100) pays its 5 EN and is not hit, the third hit from three
// cells away (full power: the line's core range is 1 to 3). The weapon's EN is spent once.
TEST_F(ProvingGround, TheLineMapWeaponReachesItsLine)
{
    const Note* result = FirstNote(Note::kResult, OrderOf("LINER"));
    const Note* after = WaitAfter(OrderOf("LINER"));
    if (!result || !after)
        return;
    ASSERT_EQ(result->mapHits.size(), 3u);
    EXPECT_EQ(result->mapHits[0].unit, Id("LINE_IGNORE"));
    EXPECT_FALSE(result->mapHits[0].hit);
    EXPECT_EQ(result->mapHits[1].unit, Id("LINE_SELDANE"));
    EXPECT_FALSE(result->mapHits[1].hit);
    EXPECT_EQ(result->mapHits[1].skillEn, 5);
    EXPECT_EQ(result->mapHits[2].unit, Id("LINE_PLAIN"));
    EXPECT_TRUE(result->mapHits[2].hit);
    EXPECT_EQ(result->mapHits[2].damage, result->mapHits[2].critical ? 1250 : 1000);
    EXPECT_EQ(Unit(*after, "LINE_IGNORE").hp, 3000);
    EXPECT_EQ(Unit(*after, "LINE_SELDANE").en, 95);
    EXPECT_EQ(Unit(*after, "LINE_SELDANE").hp, 3000);
    EXPECT_EQ(Unit(*after, "LINE_PLAIN").hp, 3000 - result->mapHits[2].damage);
    EXPECT_EQ(Unit(*after, "LINER").en, 80);
}

// CONCENT: the spirit of cost 15 costs 15 x 4 / 5 = 12 SP.
TEST_F(ProvingGround, ConcentMakesSpiritsCheaper)
{
    const Note* before = WaitBefore(OrderOf("CONCENT"));
    const Note* after = WaitAfter(OrderOf("CONCENT"));
    if (!before || !after)
        return;
    EXPECT_EQ(Unit(*before, "CONCENT").sp, 50);
    EXPECT_EQ(Unit(*after, "CONCENT").sp, 38);
}

// LUCKY: the kill of a foe worth 500 BP, raised to 500 x 6 / 5 (the chapter's value not reached),
// gains 600 x 120 / 100 = 720.
TEST_F(ProvingGround, LuckyGainsMoreFromAKill)
{
    const Seen kill = Exchange("LUCKY");
    if (!kill.check || !kill.after)
        return;
    EXPECT_TRUE(kill.after->record[0].destroyed);
    EXPECT_EQ(kill.check->bpTotal, 0);
    EXPECT_EQ(kill.after->bpTotal, 720);
}

// The play was counted as the play of a game folder, and read the ground's files without a word
// of complaint.
TEST_F(ProvingGround, TheGroundLoadsWithoutComplaint)
{
    for (const std::string& line : s_notes->logged)
        EXPECT_EQ(line.find("r01_ground"), std::string::npos) << line;
}

} // namespace
} // namespace VDR::form_rules
