/*
 * Builds a playable test chapter as text files inside a scratch copy of the sample game, then
 * plays it through a per-frame callback. The text builders turn plain structs into the map and the
 * database entries, and MakeRuleChapter puts these in place before any play starts. Run then hands
 * the folder to the headless player, and its callback first records what the frame shows, then
 * gives at most one answer to the state on top. The list of attacks is consumed strictly front to
 * back, and the index of the attack under way ties the clicks to the results.
 */
#include "tests/game/app/rule_chapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include "game/app/game_main.h"
#include "game/map/command/attack_check.h"
#include "game/map/rules/attack_record.h"
#include "game/map/rules/battle_apply.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/world/map_unit.h"
#include "game/map/world/world.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"

namespace VDR::test {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the CRLF line ends and the Shift_JIS bytes as they are. A file that cannot be
// opened reads as an empty string, which InsertBeforeLast then reports as a missing closing tag.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& text)
{
    // The temporary stream is flushed and closed at the end of this statement, so a read that
    // follows sees the whole text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Puts text in front of the last closing tag of the file.
bool InsertBeforeLast(const fs::path& path, const std::string& closing, const std::string& text)
{
    std::string all = ReadAll(path);
    const std::size_t at = all.rfind(closing);
    if (at == std::string::npos)
        return false;
    all.insert(at, text);
    WriteAll(path, all);
    return true;
}

// Where the sample maps draw cell (x, y): a diamond row running down to the right.
constexpr int kOriginX = 604, kOriginY = 324;
// One step in x goes 32 right and 16 down, one step in y 32 left and 16 down. Cell (2, 1) is thus
// drawn at 604 + 64 - 32 = 636 and 324 + 32 + 16 = 372.
int CellX(int x, int y) { return kOriginX + 32 * x - 32 * y; }
int CellY(int x, int y) { return kOriginY + 16 * x + 16 * y; }

int IdOf(const orvascoEngine::watch_ptr<CMapUnit>& unit) { return unit.get() ? unit->id : -1; }

// Takes ids and numbers out of the record instead of keeping its watched pointers, so the result
// can still be compared after the units or the whole game are gone.
ConfirmationSeen Seen(const AttackRecord& r)
{
    ConfirmationSeen seen;
    seen.attacker = IdOf(r.participants[AttackRecord::kAttacker].unit);
    seen.defender = IdOf(r.participants[AttackRecord::kDefender].unit);
    seen.attackSupporter = IdOf(r.participants[AttackRecord::kAttackSupporter].unit);
    seen.defenceSupporter = IdOf(r.participants[AttackRecord::kDefenceSupporter].unit);
    seen.weapon = r.participants[AttackRecord::kAttacker].weapon;
    seen.reaction = r.participants[AttackRecord::kDefender].weapon;
    seen.supportWeapon = r.participants[AttackRecord::kAttackSupporter].weapon;
    seen.distance = r.distance;
    seen.secondCount = r.secondCount;
    seen.counterDistance = r.counterDistance;
    return seen;
}

} // namespace

std::string FieldMapText(int w, int h, int start, bool coverView)
{
    std::ostringstream out;
    // The view's centre may go from the left-most to the right-most cell, the top row to the
    // bottom one.
    const int left = CellX(0, h - 1) + 32, right = CellX(w - 1, 0) + 32;
    // The added 32 and 16 lead from a cell's drawing position to the middle of its range (16 to 48
    // across, 8 to 24 down). For 8 x 6 cells the centre may go from 476 to 860 across and from 340
    // to 532 down. The tile loops below step back one more tile after dividing, because integer
    // division rounds a negative start towards zero: (340 - 480) / 200 * 200 is 0, which is too
    // low on the screen, while -200 covers it.
    const int top = CellY(0, 0) + 16, bottom = CellY(w - 1, h - 1) + 16;
    out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<map size=\"" << w * h << "\">\n"
        << "<spritedef src=\"data1/map/sprite.xml\"/>\n<back><demo src=\"back/moor_road.xml\"/>";
    // The sample's moor tiles under everything a screen around the cells can show.
    for (int y = (top - 480) / 200 * 200 - 200; coverView && y < bottom + 480; y += 200)
        for (int x = (left - 640) / 240 * 240 - 240; x < right + 640; x += 240)
            out << "<graphic><sprite name=\"MOOR_TILE\"/><pos x=\"" << x << "\" y=\"" << y << "\"/></graphic>";
    if (!coverView)
        out << "<graphic><sprite name=\"MOOR_TILE\"/><pos x=\"" << CellX(0, h - 1) - 120 << "\" y=\""
            << CellY(0, h - 1) - 100 << "\"/></graphic>";
    out << "</back>\n";
    out << "<rect left=\"" << left << "\" top=\"" << top << "\" bottom=\"" << bottom << "\" right=\"" << right
        << "\"/>\n<start index=\"" << start << "\"/>\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            // A link of -1 marks the field's edge. On a field 4 wide and 3 high, cell (3, 1) has
            // index 7 and links to 6 on the left, 3 above, nothing on the right and 11 below.
            // Without the edge tests, index 7 would link on to 8, the first cell of the next row.
            out << "<chip index=\"" << i << "\"><info><need move=\"1\" height=\"0\"/>"
                << "<corect hp=\"0\" en=\"0\" hit=\"0\" defence=\"0\"/>"
                << "<on left=\"" << (x > 0 ? i - 1 : -1) << "\" top=\"" << (y > 0 ? i - w : -1) << "\" right=\""
                << (x + 1 < w ? i + 1 : -1) << "\" bottom=\"" << (y + 1 < h ? i + w : -1) << "\"/>"
                << "<back id=\"STREET\"/><range left=\"16\" top=\"8\" bottom=\"24\" right=\"48\"/></info>"
                << "<pos x=\"" << CellX(x, y) << "\" y=\"" << CellY(x, y) << "\"/>"
                << "<obj><graphic><sprite name=\"CHIP_HEATH\"/><pos x=\"0\" y=\"0\"/></graphic></obj></chip>\n";
        }
    }
    out << "</map>\n";
    return out.str();
}

std::string CharacterText(const ChapterCharacter& c)
{
    std::ostringstream out;
    out << "<character id=\"" << c.id << "\"><init name=\"" << c.id << "\"><face id=\"FACE_RAIDER\"/>"
        << "<map src=\"map/raider.xml\"/><demo src=\"demo/raider.dat\" symbol=\"RAIDER\"/><nature type=\"NORMAL\"/>"
        << "<growth type=\"FIGHT_STANDART\"/>";
    // The tag is left out altogether for a negative value, so a penalty of 0 is still written and
    // differs from none given.
    if (c.penalty >= 0)
        out << "<penalty value=\"" << c.penalty << "\"/>";
    out << "<fund strength=\"" << c.strength << "\" magic=\"" << c.magic << "\" hit=\"" << c.hit << "\" defence=\""
        << c.defence << "\" avoid=\"" << c.avoid << "\" skill=\"" << c.skill << "\" sp=\"" << c.sp << "\"/>"
        << "<battle hp=\"" << c.hp << "\" en=\"" << c.en << "\" tough=\"" << c.tough << "\" quick=\"" << c.quick
        << "\" move=\"" << c.move << "\" jump=\"" << c.jump << "\"/>";
    // The order is kept, as a HandAttack picks its weapon by position, counted from 1.
    for (const std::string& w : c.weapons)
        out << "<weapon id=\"" << w << "\"/>";
    out << "<weaponcost type=\"C\"/><item num=\"0\"/></init><growth></growth></character>\n";
    return out.str();
}

std::string WeaponText(const ChapterWeapon& w)
{
    std::ostringstream out;
    // The shape alone decides whether this is a map weapon: it sets the "f" attribute here and
    // adds the field block below, so the two cannot disagree.
    const bool field = !w.shape.empty();
    out << "<weaponinfo id=\"" << w.id << "\" name=\"" << w.id << "\"><demo src=\"demo/w_raider_axe.xml\"/>"
        << "<kind type=\"" << w.kind << "\"/><attr p=\"" << (w.afterMove ? "true" : "false") << "\" m=\"" << (w.magic ? "true" : "false")
        << "\" t=\"false\" f=\"" << (field ? "true" : "false") << "\"/><attack><power value=\"" << w.power
        << "\"/><all min=\"" << w.allMin << "\" max=\"" << w.allMax << "\"/><core min=\"" << w.coreMin << "\" max=\""
        << w.coreMax << "\"/><height value=\"" << w.height << "\"/></attack><corect hit=\"" << w.hit
        << "\" ct=\"0\"/><train type=\"C\"/>";
    if (field)
        out << "<aid><field type=\"" << w.shape << "\" friend=\"" << (w.friendOff ? "true" : "false") << "\" size=\""
            << w.size << "\" src=\"demo/w_steam_burst_field.xml\"/></aid>";
    out << "</weaponinfo>\n";
    return out.str();
}

vdr_test::ScratchFolder MakeRuleChapter(const std::string& name, const RuleChapterFiles& files)
{
    // A missing sample game is no failure: the caller gets an empty guard and can skip its test.
    // The later empty returns do add a failure.
    if (!fs::exists(SampleGameFolder() / "map" / "01_moor_road.xml"))
        return {};
    vdr_test::ScratchFolder folder("vdr_rule_chapter_" + name + "_");
    if (!folder.Made()) {
        ADD_FAILURE() << "no scratch folder for the chapter " << name;
        return {};
    }
    const fs::path game = folder.Path();
    fs::copy(SampleGameFolder(), game, fs::copy_options::recursive);
    // The chapter opens on an adventure that says nothing, then its map.
    WriteAll(game / "adv" / "01_watchhouse.txt",
             "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<adv>\r\n<main>\r\n</main>\r\n</adv>\r\n");
    // Written after the copy, so that it replaces the sample's own battle list of the same name.
    WriteAll(game / "map" / "01_moor_road.xml", files.battleList);
    WriteAll(game / "map" / "rule_field.map", files.map);
    std::string characters, characterIds, weapons, weaponIds;
    for (const ChapterCharacter& c : files.characters) {
        characters += CharacterText(c);
        characterIds += c.id + "\r\n";
    }
    for (const ChapterWeapon& w : files.weapons) {
        weapons += WeaponText(w);
        weaponIds += w.id + "\r\n";
    }
    const fs::path db = game / "data1" / "db";
    // The entries must land inside the root element, hence in front of its last closing tag. When
    // the character file lacks one, the weapon file is not touched.
    if (!InsertBeforeLast(db / "chara.xml", "</chara>", characters) ||
        !InsertBeforeLast(db / "weapon.xml", "</weapon>", weapons)) {
        ADD_FAILURE() << "the sample game's character or weapon file has no closing tag";
        return {};
    }
    // Appending leaves the lines of the sample's own ids where they were. It relies on the list
    // ending with a line break, since the first new id would otherwise join the last old one.
    std::ofstream(db / "chara_id.txt", std::ios::binary | std::ios::app) << characterIds;
    std::ofstream(db / "weapon_id.txt", std::ios::binary | std::ios::app) << weaponIds;
    return folder;
}

int ChapterUnitId(CSlgWorld& world, const char* name)
{
    // The cast gives null both for no battle data and for data of another class, and either
    // answers -1 like an unknown name.
    auto* data = dynamic_cast<CSlgBattleData*>(world.BattleData());
    return data ? data->FindUnitId(name) : -1;
}

int CRuleChapterPlay::Run(const fs::path& folder)
{
    CChapterOneOpening opening(0);
    size_t next = 0;  // the attack under way
    // Clicks of the weapon ring's item, and of the area with the pointer on the aimed cell, that
    // left the ring or the area open.
    int weaponClicks = 0, areaClicks = 0;
    // A click blocks further answers until busyUntil; topSince is the frame in which the state on
    // top last changed. The -1 makes the first state count as a change, so it enters the trace
    // too.
    int busyUntil = 0, topSince = 0, lastTop = -1;
    bool mapSeen = false;
    bool stop = false;

    player.maxFrames = maxFrames;
    // The callback holds references to the locals above and is valid only while this call of Run
    // lasts. Returning true ends the play, false lets the next frame come.
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) -> bool {
        if (stop)
            return true;
        // Before the map has been seen, a false answer means the opening is still being played.
        // Afterwards it means the map has been left, and only the until check is of use.
        if (!opening.Step(p, root, frame)) {
            if (mapSeen && until)
                return until(root, nullptr, frame);
            return false;
        }
        auto* scene = TopSceneAs<CSlgScene>(root);
        if (!scene)
            return false;
        mapSeen = true;
        CSlgWorld& world = scene->World();
        if (watch)
            watch(root, world, frame);
        const int side = world.GetVariable(world_var::kPhaseSide);
        const int turn = world.GetVariable(world_var::kTurn);
        const auto phase = std::make_pair(turn, side);
        // Taken once for each turn and side, in the first frame that shows the pair and before
        // this callback answers anything in it. Without units no entry is made, so the next frame
        // tries again.
        if (!hpAtPhase.count(phase)) {
            for (const auto& [id, unit] : world.units)
                if (unit)
                    hpAtPhase[phase][id] = static_cast<int>(unit->status.GetHp());
        }
        // A map weapon's record, read while its shot is shown and applied.
        if (IsMapWeaponInUse(&world) && world.mapWeaponRecord.attacker.get() && world.mapWeaponRecord.weapon.get()) {
            const CMapWeaponRecord& rec = world.mapWeaponRecord;
            MapWeaponShot shot;
            shot.attacker = rec.attacker->id;
            shot.weapon = rec.weapon->definition.name;
            for (const CMapWeaponHit& hit : rec.targets) {
                if (!hit.unit.get())
                    continue;
                (hit.hit ? shot.hit : shot.missed).insert(hit.unit->id);
            }
            // The record is read in many frames but must give one shot. A new attacker or weapon
            // starts an entry; otherwise a fuller reading replaces the last one and an empty
            // reading is ignored. Hits read as {}, {3}, {3, 5}, {} leave a single shot with {3,
            // 5}. Two shots in a row by the same unit with the same weapon therefore share one
            // entry.
            if (shots.empty() || shots.back().attacker != shot.attacker || shots.back().weapon != shot.weapon)
                shots.push_back(shot);
            else if (!shot.hit.empty() || !shot.missed.empty())
                shots.back() = shot;
        }
        // Asked after the recording and before the waits below, so it sees this frame's results
        // and can end the play even while a click is settling.
        if (until && until(root, &world, frame))
            return true;
        const int top = TopMapStateId(*scene);
        if (top != lastTop) {
            lastTop = top;
            topSince = frame;
            trace += " " + std::to_string(top);
        }
        // Input waits for the last click to take effect, for the state to have been on top long
        // enough, and for any fade to end.
        if (frame < busyUntil || frame - topSince < kMapSettleFrames || !root.IsFadeIdle())
            return false;
        // Input is scheduled for the coming frame, as the callback already runs within this one.
        const int at = frame + 1;
        auto busy = [&](int frames) {
            busyUntil = at + frames;
            return false;
        };
        if (AnswerHelpOrQuestion(p, at, root, world))
            return busy(kMapClickFrames);
        const bool free = root.GetInput() && !root.GetInput()->IsLocked();
        // An empty optional means the state is not one to be read on and goes to the switch; true
        // means it was answered, false that it needs more frames.
        if (const std::optional<bool> readOn = AnswerReadOnState(p, at, *scene, top, free))
            return *readOn ? busy(kMapClickFrames) : false;
        const bool playerPhase = side == unit_side::kPlayer;
        // Null outside the player's phase of the attack's turn, which makes the map case end the
        // phase. With attacks in turns 1 and 3, turn 2 is simply ended. The list must be in turn
        // order: an attack whose turn has passed stays at the front and holds back those behind
        // it.
        const HandAttack* attack = next < attacks.size() && playerPhase && attacks[next].turn == turn ? &attacks[next]
                                                                                                      : nullptr;
        int x = 0, y = 0;
        switch (top) {
        case map_state::kPlayerPhase: {
            if (!MapWaitsForPlayer(root))
                return false;
            if (attack) {
                // Choosing the unit starts the attempt afresh, so clicks from an earlier attack do
                // not count against this one.
                weaponClicks = areaClicks = 0;
                return ClickCell(p, at, world, attack->from) ? busy(kMapClickFrames) : false;
            }
            // The phase ends from the turn menu, opened on an empty cell the screen shows.
            for (int cell = 0; cell < world.CellCount(); ++cell) {
                const CGridCell* c = world.GetCell(cell);
                if (c && c->unitId < 0 && OnScreenCellPoint(world, cell, &x, &y)) {
                    p.Click(at, x, y);
                    return busy(kMapClickFrames);
                }
            }
            return false;
        }
        case map_state::kCharaMenu:
            return ClickRingItem(p, at, *scene, "ATK") ? busy(kMapClickFrames) : false;
        case map_command::kWeaponRing:
            if (!attack)
                return false;
            // Each settled look at the ring counts, so three tries are made, and finding the ring
            // still open a fourth time marks the attack as refused and ends the play.
            if (++weaponClicks > 3) {
                refused[next] = "weapon";
                stop = true;
                return true;
            }
            return ClickRingItem(p, at, *scene, "WEAPON" + std::to_string(attack->weapon)) ? busy(kMapClickFrames)
                                                                                              : false;
        case map_state::kTargetSelect:
            if (!attack)
                return false;
            return ClickCell(p, at, world, attack->aim) ? busy(kMapClickFrames) : false;
        case map_command::kMapWeaponArea: {
            if (!attack || !free || !OnScreenCellPoint(world, attack->aim, &x, &y))
                return false;
            // The pointer has to rest on the aimed cell before the click, since the area follows
            // it. Moves are not counted as tries; only clicks with the cursor in place are.
            if (world.CursorCell() != attack->aim) {
                p.MoveTo(at, x, y);
                return busy(2);
            }
            if (++areaClicks > 3) {
                refused[next] = "area";
                stop = true;
                return true;
            }
            p.Click(at, x, y);
            return busy(kMapClickFrames);
        }
        case map_command::kMapWeaponStart:
        case map_command::kAttackCheck: {
            if (!free)
                return false;
            // The compact display: the animation switch is turned off first.
            if (ClickPanelButton(p, at, TopMapState(*scene), "ON_BUTTON"))
                return busy(kMapClickFrames);
            // Reached once the switch no longer takes a click. If the start button cannot be
            // clicked yet, nothing is recorded and the next frame tries again.
            if (!ClickPanelButton(p, at, TopMapState(*scene), "BATTLESTART"))
                return false;
            // Read now because the click only lands in the next frame, while the state still
            // exists. A map weapon's start panel fails the cast and adds no confirmation.
            if (auto* check = dynamic_cast<CAttackCheckState*>(TopMapState(*scene)))
                confirmations.push_back(Seen(check->Record()));
            // Confirmations met outside the player's own attack are started as well, but they must
            // not advance the list.
            if (attack) {
                started.insert(next);
                ++next;
            }
            return busy(kMapClickFrames);
        }
        default:
            return false;
        }
    };
    const int frames = player.Run(folder.string());
    return frames;
}

} // namespace VDR::test
