// The form game's ford (map/f01_ford.xml of tests/game/app/form_game), played from the title
// through the real scenes: NEW GAME, the hero selection, the gate's adventure, the ford's opening
// script read on stop by stop, the sortie, an in-map save and the end of the program; then a new
// start of the program on that save folder, CONTINUE, the ford resumed from its continue file,
// two turns of both sides, the victory and the intermission. The battle list, its training
// blocks, conditions, battle events, map scripts and effect blocks are the game's to read: the
// plays note what the world and the screens show, and the tests below check the notes against
// the languages' own rules, figure by figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/sjis_text.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/audio/bgm_player.h"
#include "game/map/world/battle_record.h"
#include "game/data/progress_store.h"
#include "game/gui/button.h"
#include "game/gui/gui_switch.h"
#include "game/gui/system_menu.h"
#include "game/gui/text_object.h"
#include "game/map/command/condition_states.h"
#include "engine/draw/planes/text_renderer.h"
#include "game/map/command/save_load_state.h"
#include "game/map/command/system_menu_state.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/states/slg_scene.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "game/tables/keyword_count.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/form_game_play.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/sortie_input.h"
#include "tests/game/app/whole_game.h"

namespace VDR {
namespace {

namespace fs = std::filesystem;

// The ford's units: their places in the <id> block, which are their unit ids.
namespace ford {
enum : int {
    kWarden, kWallCounter, kDovan, kMireth, kGuest, kWall, kNoAction, kWaiter, kParam, kOnlyAttack, kField, kEval,
    kFieldEval, kSorvine, kAttackMove, kFerry, kGone, kFallen, kLeaver, kStayer, kSpareA, kSpareB, kHerald,
    kChangeNormal, kChangeAverage, kChangeMax, kPacker, kStriker, kIdle
};
}
// Characters: their places in the form game's data1/db/chara_id.txt.
namespace chara {
enum : int {
    kWarden, kPike, kFerry, kBell, kMoss, kReed, kShade, kFlint, kOtter, kWren, kHollow, kCairn, kMireth, kGuest,
    kDovan, kSpare, kHerald
};
}
// Weapons: places in data1/db/weapon_id.txt.
namespace weapon {
enum : int { kStaff, kPike, kBow, kNet, kFlare, kHook, kWatchSpear, kMirethSpear, kRaiderAxe };
}

// The frames a screen that waits for the player is given before it is answered.
constexpr int kSettle = 12;

// A line of the conditions view as the screen shows it: its words, the face its font names, the
// side it is anchored on, and whether it is a text that scales.
struct ConditionLine {
    int list = -1;  // 0 victory, 1 defeat, 2 expert
    std::string words, face;
    int side = -1;
    bool sized = false;
    int buttons = 0;  // the buttons on the line's page
};

// The lines the conditions view shows on the current page of each list.
std::vector<ConditionLine> SeeConditionLines(CSlgScene& scene)
{
    std::vector<ConditionLine> lines;
    auto* view = dynamic_cast<CConditionViewState*>(test::TopMapState(scene));
    for (int list = 0; view && list < 3; ++list) {
        CCtrlPanel* pages = view->ConditionPanel(list);
        CGuiObject* page = pages ? pages->GetCurrentPage() : nullptr;
        int buttons = 0;
        test::FindInTree(page, [&](CGuiObject* o) {
            buttons += dynamic_cast<CButton*>(o) != nullptr;
            return false;
        });
        test::FindInTree(page, [&](CGuiObject* o) {
            if (auto* text = dynamic_cast<CTextObject*>(o); text && text->IsVisible()) {
                ConditionLine line;
                line.list = list;
                line.words = text->GetLabelText();
                line.face = text->Renderer().GetFaceName();
                line.side = text->GetAnchorSide();
                line.sized = dynamic_cast<CSizedText*>(text) != nullptr;
                line.buttons = buttons;
                lines.push_back(line);
            }
            return false;
        });
    }
    return lines;
}

// What the plays noted of one map.
struct MapNotes {
    // Its script's stops (a line read on by a click), by number.
    std::map<int, test::MapSeen> stops;
    test::MapSeen freshTurnOne;    // the player's first phase, before the save
    test::MapSeen resumedTurnOne;  // the same phase after CONTINUE (maps that go on)
    // The world at each phase start after the resume, by (turn, side).
    std::map<std::pair<int, int>, test::MapSeen> phases;
    // The world as a variant map's special event comes on top, each time it does.
    std::vector<test::MapSeen> specials;
    // The conditions view each time it waited for its click (the script's VICTORY_VIEW, the end).
    std::vector<test::MapSeen> conditionViews;
    std::vector<std::vector<ConditionLine>> conditionLines;
    bool fresh = false, resumed = false, won = false;
    test::SpeechSeen continueSpeech;  // the continue event's first speech (the ford's)
};

// The chapter's map steps: the battle numbers the scenario runner gives them (the drill yard
// before the ford ends itself at once in a heroine's game).
constexpr int kFord = 2, kTrap = 3, kBoss = 4, kSnipe = 5;
// The special event's state: the id of the first function the variant map declares.
constexpr int kSpecialState = 86;

// Everything the runs noted: the first from the title, then one per CONTINUE.
struct FordNotes {
    std::string error;
    std::map<int, MapNotes> maps;
    std::vector<std::string> helpTitles;
    int lead = -1;  // the hero choice of the new game (0 the hero, 1 the heroine)
    bool reachedIntermission = false;
    std::vector<int> partyAfter;  // the progress store's character set after the chapter
    std::vector<std::string> logged;
    std::vector<int> runFrames;
    std::uint64_t folderHitsBefore = 0, folderHitsAfter = 0;
};

std::uint64_t FolderHits()
{
    std::uint64_t hits = 0;
#if VDR_KEYWORD_COUNT
    for (const CKeywordFamily* family : KeywordFamilies())
        for (int i = 0; i < static_cast<int>(family->Words().size()); ++i)
            hits += family->FolderCount(i);
#endif
    return hits;
}

// Clicks an empty cell near the screen's middle: the turn menu opens there.
bool ClickEmptyCell(CHeadlessPlayer& p, int frame, CSlgWorld& world)
{
    for (int row : {5, 6, 4, 7, 3})
        for (int col : {5, 6, 7, 4, 8, 3}) {
            const int cell = row * 12 + col;
            CGridCell* c = world.GetCell(cell);
            int x = 0, y = 0;
            if (c && c->unitId < 0 && test::OnScreenCellPoint(world, cell, &x, &y) && x > 80 && x < 560 && y > 80 &&
                y < 400) {
                p.Click(frame, x, y);
                return true;
            }
        }
    return false;
}

// The answers a map asks of a player that does nothing of its own: the help windows, the
// speeches, the sortie, the reaction to an attack, the result screens.
class CFordHand {
public:
    explicit CFordHand(FordNotes& notes) : m_notes(notes) {}

    // Called every frame the map is on top; returns true when it gave an input.
    bool Answer(CHeadlessPlayer& p, CGameMain& root, CSlgScene& scene, int frame)
    {
        CSlgWorld& world = scene.World();
        const int top = test::TopMapStateId(scene);
        if (top != m_lastTop) {
            m_lastTop = top;
            m_topSince = frame;
        }
        // A help window arrives when the help layer fills; its title is noted once it settled.
        const bool helpShown = test::HelpShown(root);
        if (helpShown && !m_helpShown)
            m_helpSince = frame;
        m_helpShown = helpShown;
        if (helpShown && frame - m_helpSince == kSettle)
            m_notes.helpTitles.push_back(test::ShownHelpTitle(root));
        if (frame < m_busyUntil || !root.IsFadeIdle())
            return false;
        const int next = frame + 1;
        if (helpShown) {
            if (frame - m_helpSince <= kSettle)
                return false;
            p.Click(next, 320, 240);
            m_busyUntil = next + test::kMapClickFrames;
            return true;
        }
        if (test::RunningSortie(root)) {
            const int until = test::ConfirmSortieStep(p, root, frame);
            if (until > frame)
                m_busyUntil = until;
            return until > frame;
        }
        if (frame - m_topSince < kSettle)
            return false;
        const bool free = root.GetInput() && !root.GetInput()->IsLocked();
        if (test::ClickMapDialogButton(p, next, world, "YES")) {
            m_busyUntil = next + test::kMapClickFrames;
            return true;
        }
        if (const std::optional<bool> readOn = test::AnswerReadOnState(p, next, scene, top, free)) {
            if (*readOn)
                m_busyUntil = next + test::kMapClickFrames;
            return *readOn;
        }
        bool clicked = false;
        switch (top) {
        case test::map_command::kWeaponRing:
            clicked = test::ClickFirstWeapon(p, next, scene);
            break;
        case test::map_command::kAttackCheck:
        case test::map_command::kMapWeaponStart:
            // The compact display (the animation switch off), then the start.
            clicked = free && (test::ClickPanelButton(p, next, test::TopMapState(scene), "ON_BUTTON") ||
                               test::ClickPanelButton(p, next, test::TopMapState(scene), "BATTLESTART"));
            break;
        default:
            break;
        }
        if (clicked)
            m_busyUntil = next + test::kMapClickFrames;
        return clicked;
    }

    int LastTop() const { return m_lastTop; }
    int TopSince() const { return m_topSince; }
    void Hold(int until) { m_busyUntil = until; }
    bool Busy(int frame) const { return frame < m_busyUntil; }

private:
    FordNotes& m_notes;
    int m_lastTop = -1, m_topSince = 0, m_busyUntil = 0, m_helpSince = 0;
    bool m_helpShown = false;
};

// The stop a speech belongs to: the opening's stops say "その<n>" (CP932), the first two are the
// speeches of DOVAN and MIRETH.
int StopNumber(const std::string& words, int previous)
{
    const std::string& prefix = SJIS("その");
    if (words.rfind(prefix, 0) == 0)
        return std::atoi(words.c_str() + prefix.size());
    return previous + 1;
}

// One start of the program: from the title (NEW GAME on the first, CONTINUE on the others) to the
// next map that waits for the player after its fresh start (noted, saved on the map and the
// program ended from its system menu), or to the intermission. True when the chapter reached it.
bool PlayOneStart(FordNotes& notes, const fs::path& game, const fs::path& saves, bool first)
{
    CHeadlessPlayer player;
    player.seed = 20261218 + static_cast<std::uint32_t>(notes.runFrames.size());
    player.mixSound = true;
    player.maxFrames = 20000;
    if (!first)
        player.saveFolder = saves.string();
    test::CChapterOneOpening opening(0);
    CFordHand hand(notes);
    enum { kTitle, kPlaying, kSaving, kSaved, kEnding } stage = first ? kPlaying : kTitle;
    int titleSince = -1, waitFrom = -1, lastTurn = 0, lastSide = -1, lastStop = 0, lastBattle = -1, previousTop = -1;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) -> bool {
        if (stage == kTitle) {
            if (test::ReadyForPlayer(root, kSceneTitle)) {
                if (titleSince < 0)
                    titleSince = frame;
                if (frame - titleSince == kSettle) {
                    p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleContinueRow));
                    stage = kPlaying;
                }
            }
            return false;
        }
        if (first && !opening.Step(p, root, frame))
            return false;
        if (test::TopSceneId(root) == kSceneIntermission) {
            notes.reachedIntermission = true;
            for (std::int32_t id : root.Progress().Ids())
                notes.partyAfter.push_back(id);
            return true;
        }
        auto* scene = test::TopSceneAs<CSlgScene>(root);
        if (!scene)
            return false;
        CSlgWorld& world = scene->World();
        const int battle = world.BattleNumber();
        MapNotes& map = notes.maps[battle];
        if (battle != lastBattle) {
            lastBattle = battle;
            lastStop = 0;
            waitFrom = -1;
        }
        const int top = test::TopMapStateId(*scene);
        // A stop of the script, noted once its line has settled.
        if (top == map_state::kWaitInput && frame - hand.TopSince() == kSettle - 1 && !test::HelpShown(root))
            if (CMessageWindow* w = test::ShownSpeechWindow(world); w && w->Text()) {
                const std::string words = w->Text()->GetLabelText();
                if (words == SJIS("続きからよ。")) {
                    map.continueSpeech = test::SeeSpeech(world);
                } else {
                    lastStop = StopNumber(words, lastStop);
                    test::MapSeen seen = test::SeeMap(root, world);
                    seen.frame = frame;
                    seen.words = words;
                    map.stops[lastStop] = std::move(seen);
                    p.SaveFrame(frame + 1, FramePath("form_map" + std::to_string(battle) + "_stop" +
                                                     std::to_string(lastStop) + ".png"));
                }
            }
        // The special event of a variant map, as it comes on top.
        if (battle != kFord && top == kSpecialState && previousTop != kSpecialState)
            map.specials.push_back(test::SeeMap(root, world));
        previousTop = top;
        const int turn = world.GetVariable(world_var::kTurn), side = world.GetVariable(world_var::kPhaseSide);
        if (map.resumed && (turn != lastTurn || side != lastSide)) {
            lastTurn = turn;
            lastSide = side;
            map.phases[{turn, side}] = test::SeeMap(root, world);
        }
        if (top == map_state::kMapResult && frame - hand.TopSince() == kSettle - 1) {
            map.conditionViews.push_back(test::SeeMap(root, world));
            map.conditionLines.push_back(SeeConditionLines(*scene));
            p.SaveFrame(frame + 1, FramePath("form_map" + std::to_string(battle) + "_conditions" +
                                             std::to_string(map.conditionLines.size()) + ".png"));
        }
        const bool waits = top == map_state::kPlayerPhase && test::MapWaitsForPlayer(root);
        if (stage == kPlaying && waits) {
            if (waitFrom < 0)
                waitFrom = frame;
            if (frame - waitFrom < kSettle)
                return false;
            waitFrom = -1;
            if (!map.fresh) {
                // The first player phase of a fresh start: noted, then saved on the map.
                notes.lead = root.Progress().Summary().ints[CProgressSummary::kLead];
                map.freshTurnOne = test::SeeMap(root, world);
                map.fresh = true;
                stage = kSaving;
                return false;
            }
            if (!map.resumed) {
                map.resumedTurnOne = test::SeeMap(root, world);
                map.resumed = true;
                lastTurn = turn;
                lastSide = side;
            }
            // The phase ends from the turn menu.
            if (!hand.Busy(frame) && ClickEmptyCell(p, frame + 1, world))
                hand.Hold(frame + 1 + test::kMapClickFrames);
            return false;
        }
        if (!map.resumed && map.fresh && !first && battle != kFord)
            map.resumed = true;
        if (stage == kPlaying || frame - hand.TopSince() < kSettle || !root.IsFadeIdle() || test::HelpShown(root)) {
            hand.Answer(p, root, *scene, frame);
            return false;
        }
        if (top != hand.LastTop())
            hand.Answer(p, root, *scene, frame);
        if (hand.Busy(frame))
            return false;
        const int next = frame + 1;
        switch (stage) {
        case kSaving:
            if (waits && ClickEmptyCell(p, next, world)) {
                hand.Hold(next + test::kMapClickFrames);
            } else if (top == map_state::kTurnMenu && test::ClickRingItem(p, next, *scene, "SAVE")) {
                hand.Hold(next + test::kMapClickFrames);
            } else if (top == map_state::kSaveLoad) {
                auto* state = dynamic_cast<CSlgSaveLoadState*>(test::TopMapState(*scene));
                if (state && state->GetState() == CSlgSaveLoadState::kWaiting &&
                    test::ClickButtonAtPath(p, next, state->Panel(), "SAVE")) {
                    hand.Hold(next + test::kMapClickFrames);
                    stage = kSaved;
                }
            }
            break;
        case kSaved:
            if (waits && ClickEmptyCell(p, next, world)) {
                hand.Hold(next + test::kMapClickFrames);
                stage = kEnding;
            }
            break;
        case kEnding:
            if (top == map_state::kTurnMenu && test::ClickRingItem(p, next, *scene, "EXIT")) {
                hand.Hold(next + test::kMapClickFrames);
            } else if (top == map_state::kSystemMenu) {
                auto* state = dynamic_cast<CSystemMenuState*>(test::TopMapState(*scene));
                CSystemMenu* menu = state ? state->Menu() : nullptr;
                if (menu && menu->GetState() == CSystemMenu::kWaiting &&
                    test::ClickButtonAtPath(p, next, menu->Panel(), "ENDGAME"))
                    hand.Hold(next + 60);
            }
            break;
        default:
            break;
        }
        return false;
    };
    notes.runFrames.push_back(player.Run(game.string()));
    const int frames = notes.runFrames.back();
    if (notes.reachedIntermission)
        return true;
    if (frames >= player.maxFrames || stage != kEnding)
        notes.error = "start " + std::to_string(notes.runFrames.size()) + " stopped after " + std::to_string(frames) +
                      " frames at the map state " + std::to_string(hand.LastTop()) + " (on top since frame " +
                      std::to_string(hand.TopSince()) + "), stop " + std::to_string(lastStop) + " of map " +
                      std::to_string(lastBattle) + (first ? ", the way in at " + opening.Waiting() : "");
    else if (!test::KeepSaveFolder(player.RunFolder(), saves))
        notes.error = "no save folder to keep after start " + std::to_string(notes.runFrames.size());
    return false;
}

FordNotes PlayFord()
{
    FordNotes notes;
    const vdr_test::ScratchFolder folder = test::MakeFormGameFolder("vdr_form_ford", &notes.error);
    if (!folder.Made())
        return notes;
    const fs::path& game = folder.Path();
    const vdr_test::ScratchFolder savesFolder("vdr_form_ford_saves_");
    const fs::path& saves = savesFolder.Path();
    if (!savesFolder.Made()) {
        notes.error = "no scratch folder for the saves";
        return notes;
    }
    orvascoEngine::test::CScopedLogCapture log;
    notes.folderHitsBefore = FolderHits();
    // The ford, the trap, the boss and the sniper each start fresh and are saved on, then resumed:
    // five starts of the program.
    for (int start = 0; start < 6 && notes.error.empty(); ++start)
        if (PlayOneStart(notes, game, saves, start == 0))
            break;
    if (notes.error.empty() && !notes.reachedIntermission)
        notes.error = "the chapter never reached the intermission";
    notes.folderHitsAfter = FolderHits();
    notes.logged = log.Texts();
    return notes;
}

// Units as the opening placed them: cell, facing, side, character and level.
struct PlaceRow {
    const char* name;
    int unit;
    int cell, facing, side, chara, level;
};

class FordPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_notes = new FordNotes(PlayFord()); }
    static void TearDownTestSuite()
    {
        delete s_notes;
        s_notes = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_notes->error.empty()) << s_notes->error << "\n" << test::LogLines(s_notes->logged);
    }

    static const MapNotes& Ford() { return s_notes->maps[kFord]; }
    static const MapNotes& Variant(int battle) { return s_notes->maps[battle]; }
    static const test::MapSeen& Stop(int n)
    {
        static const test::MapSeen none;
        auto it = Ford().stops.find(n);
        EXPECT_NE(it, Ford().stops.end()) << "the play never came to stop " << n;
        return it == Ford().stops.end() ? none : it->second;
    }
    static const test::UnitSeen& Unit(const test::MapSeen& seen, int id)
    {
        static const test::UnitSeen none;
        auto it = seen.units.find(id);
        EXPECT_NE(it, seen.units.end()) << "no unit " << id;
        return it == seen.units.end() ? none : it->second;
    }

    // A unit where a row says, ready (action state 0).
    static void ExpectPlaced(const test::MapSeen& seen, const PlaceRow& row)
    {
        const test::UnitSeen& u = Unit(seen, row.unit);
        EXPECT_EQ(u.cell, row.cell);
        EXPECT_EQ(u.facing, row.facing);
        EXPECT_EQ(u.side, row.side);
        EXPECT_EQ(u.chara, row.chara);
        EXPECT_EQ(u.level, row.level);
        EXPECT_EQ(u.action, 0);
    }

    static inline FordNotes* s_notes = nullptr;
};

// The ford's map variables, as its <flag> block names them: each entry takes the block's count so
// far, and a name given again keeps the number it had (COUNT stays 1; the count goes on).
const char* const kFordVariables[] = {
    "OPENED", "COUNT", "STEP", "SEEN_ORDER", "BATTLE_MARK", "COUNT", "R_ONE_DOWN", "R_NEUTRAL_ALIVE", "R_ALL_ALIVE",
    "R_PLAYERS_ALIVE", "R_NEUTRAL_GONE", "R_BUT_ONE", "R_EVERY_FOE", "R_WITH_SPARE", "R_HP_AT_MOST", "R_HP_BELOW",
    "R_DAMAGE_EXACT", "R_DAMAGE_MORE", "R_INDEX", "R_CHARA", "R_ID", "R_ID_OTHER", "R_GONE_EXISTS", "R_WON", "R_LOST",
    "R_EXPERT", "R_TOLL_SET", "R_BELLS_NEW", "R_NOT_PAIR", "R_OR_AND", "R_SKIPPED", "S_LEAD", "S_HARD", "S_NORMAL",
    "S_AFTER", "S_HELL", "P_ENEMY1", "P_NEUTRAL", "P_FROM2", "P_UPTO1", "P_ANY", "CLOSED", "B_WARDEN_IN",
    "B_DOVAN_IN", "B_DOVAN_HURT", "B_WARDEN_HURT", "RESUMED"};

// A file of the form game as the game reads it (the sample's where the form game has none).
std::string ReadGameFile(const std::string& name)
{
    const fs::path overlay = SampleGameFolder().parent_path() / "tests" / "game" / "app" / "form_game" / name;
    std::ifstream in(fs::exists(overlay) ? overlay : SampleGameFolder() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The title text the help file gives a topic: its "<topic>_TITLE" text definition.
std::string HelpTitle(const std::string& file, const std::string& topic)
{
    const std::string name = "name=\"" + topic + "_TITLE\"";
    const size_t at = file.find(name);
    const size_t open = at == std::string::npos ? at : file.find('>', at);
    const size_t close = open == std::string::npos ? open : file.find('<', open);
    return close == std::string::npos ? std::string() : file.substr(open + 1, close - open - 1);
}

// The words of the first text of a panel of a definition file.
std::string PanelWords(const std::string& file, const std::string& panel)
{
    const size_t at = file.find("<panel name=\"" + panel + "\">");
    const size_t text = at == std::string::npos ? at : file.find("<text", at);
    const size_t open = text == std::string::npos ? text : file.find('>', text);
    const size_t close = open == std::string::npos ? open : file.find("</text>", open);
    return close == std::string::npos ? std::string() : file.substr(open + 1, close - open - 1);
}

int VariableIndex(const std::string& name)
{
    for (int i = 0; i < static_cast<int>(std::size(kFordVariables)); ++i)
        if (name == kFordVariables[i])
            return i;
    ADD_FAILURE() << "no map variable " << name;
    return -1000;
}

int Var(const test::MapSeen& seen, const std::string& name)
{
    auto it = seen.variables.find(VariableIndex(name));
    return it == seen.variables.end() ? 0 : it->second;
}

// Where the view stands when it is centred on a cell: the cell at (288, 224) of the screen.
int CentredX(const test::MapSeen& seen, int cell)
{
    return seen.cellPos.count(cell) ? 288 - seen.cellPos.at(cell).first : INT_MIN;
}
int CentredY(const test::MapSeen& seen, int cell)
{
    return seen.cellPos.count(cell) ? 224 - seen.cellPos.at(cell).second : INT_MIN;
}

bool Holds(const std::vector<int>& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// The strategy a unit has, as it exports it: the type and the parameters.
struct AiRow {
    const char* name;
    int unit;
    int type;
    std::vector<int> params;
};


// The units the opening places come from the script's <addchara>/<addmap> and the battle list's
// training blocks: train 0 (every element of the block) is the warden's; the expert sections
// are tested against the progress flag "VICTORY", which a new game does not have (reading -1,
// not 0), with expert not switched off: the HARD section is read and its block is train 1, the
// NORMAL and HEAVY ones are skipped; train 2 is the plain block, 3 RISE, 4 TOP.
TEST_F(FordPlay, TheOpeningPlacesEveryUnitWhereItsScriptSays)
{
    const test::MapSeen& seen = Stop(1);
    const PlaceRow rows[] = {
        // <addmap index=> cells; MIRETH beside DOVAN (49) on his BOTTOM: 61; the herald beside
        // the waiter (58) on its TOP, 46, which the EVAL unit holds: the walk from 46 takes its
        // first free neighbour in neighbour order, LEFT of it, 45.
        {"warden (train 0)", ford::kWarden, 50, 1, 1, chara::kWarden, 5},
        {"wall counter (train 1: HARD)", ford::kWallCounter, 62, 1, 1, chara::kPike, 7},
        {"DOVAN", ford::kDovan, 49, 3, 0, chara::kDovan, 1},
        {"MIRETH", ford::kMireth, 61, 0, 0, chara::kMireth, 1},
        {"guest (train 4)", ford::kGuest, 27, 3, 0, chara::kGuest, 4},
        {"wall (train 2)", ford::kWall, 37, 2, 1, chara::kCairn, 3},
        {"no action", ford::kNoAction, 60, 3, 1, chara::kHollow, 1},
        {"waiter", ford::kWaiter, 58, 1, 1, chara::kBell, 1},
        {"param", ford::kParam, 70, 1, 1, chara::kMoss, 1},
        {"only attack", ford::kOnlyAttack, 82, 1, 1, chara::kReed, 1},
        {"field", ford::kField, 26, 3, 1, chara::kShade, 1},
        {"eval", ford::kEval, 46, 1, 1, chara::kFlint, 1},
        {"field eval", ford::kFieldEval, 34, 1, 1, chara::kShade, 1},
        {"sorvine", ford::kSorvine, 106, 0, 1, chara::kWren, 1},
        {"attack move", ford::kAttackMove, 22, 1, 1, chara::kOtter, 1},
        {"ferry (neutral, train 2)", ford::kFerry, 11, 2, 2, chara::kFerry, 3},
        {"herald (train 2)", ford::kHerald, 45, 1, 1, chara::kHerald, 3},
        {"packer (train 5)", ford::kPacker, 117, 0, 1, chara::kSpare, 2},
    };
    for (const PlaceRow& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectPlaced(seen, row);
        const test::UnitSeen& u = Unit(seen, row.unit);
        EXPECT_TRUE(u.hasWeapons) << "<setweapon> made no weapon instances";
        // The appear flag: set for the player's side, cleared for the others.
        EXPECT_EQ(u.revealed, row.side == 0);
    }
    EXPECT_EQ(seen.units.size(), std::size(rows)) << "only the opening's units are on the map";
    // The warden's block: HP step 2 and EN step 1 are +10 % each (2600 and 120), the kill count of
    // 51 gives +5 morale as it enters the map, and it carries the MEGANE (item 12).
    const test::UnitSeen& warden = Unit(seen, ford::kWarden);
    EXPECT_EQ(warden.maxHp, 2860);
    EXPECT_EQ(warden.maxEn, 132);
    EXPECT_EQ(warden.morale, 105);
    EXPECT_EQ(warden.items, std::vector<int>{12});
    // The pike's character names no values of its own: its parent's (the warden's) hold.
    EXPECT_EQ(Unit(seen, ford::kWallCounter).maxHp, 2600);
    // DOVAN's SP: 60, and 6 for the SPUP level 1 he learns at level 1.
    EXPECT_EQ(Unit(seen, ford::kDovan).maxSp, 66);
    // The weapons of each unit's character, in its file's order.
    EXPECT_EQ(Unit(seen, ford::kMireth).weaponDefs, (std::vector<int>{weapon::kMirethSpear, weapon::kStaff}));
    EXPECT_EQ(Unit(seen, ford::kField).weaponDefs, (std::vector<int>{weapon::kFlare, weapon::kPike}));
    EXPECT_EQ(Unit(seen, ford::kDovan).weaponDefs, std::vector<int>{weapon::kWatchSpear});
    // The pack: every item of the block, carried in its order (OTSU 5 ... RAGEBORN 24 ... PELTAN
    // 29; NIGHTBLADE 23 and the BP 28 are no items to carry).
    EXPECT_EQ(Unit(seen, ford::kPacker).items,
              (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 29}));
}

// Every AI type of <addchara>, with its attributes given and left out: a strategy exports the
// type and parameters it rebuilds from (the standard one as type 5 whatever made it).
TEST_F(FordPlay, EachAiTypeGetsTheStrategyItsAttributesName)
{
    const test::MapSeen& seen = Stop(1);
    const AiRow rows[] = {
        {"PLAYER", ford::kDovan, 0, {}},
        {"BATTERY: wait 0, MOVE_NO", ford::kWarden, 5, {0, 1, -1}},
        {"WALL_COUNTER", ford::kWallCounter, 4, {}},
        {"WALL", ford::kWall, 7, {}},
        {"NO", ford::kNoAction, 10, {}},
        {"WAIT 1", ford::kWaiter, 5, {1, 0, -1}},
        {"NORMAL_PARAM MOVE_ONLY at DOVAN", ford::kParam, 5, {0, 4, ford::kDovan}},
        {"NORMAL_PARAM MOVE_ONLY_ATK at MIRETH", ford::kOnlyAttack, 5, {0, 5, ford::kMireth}},
        {"NORMAL_PARAM MOVE_ATK at MIRETH", ford::kAttackMove, 5, {0, 2, ford::kMireth}},
        // FIELD_PARAM: the three, the threshold (1), the map weapon (not known before it thinks).
        {"FIELD_PARAM MOVE at MIRETH", ford::kField, 6, {0, 0, ford::kMireth, 1, -1}},
        // NORMAL_EVAL: e_move SHORT leaves the move weight at 30 (0), e_atk LONG turns the
        // distance weight to 20 (1), e_hp LOW leaves the HP sign at 1 (0).
        {"NORMAL_EVAL MOVE_BATTERY", ford::kEval, 9, {0, 3, ford::kDovan, 0, 1, 0}},
        // FIELD_EVAL: the target "CHANGE" is -2; LONG (1), SHORT (0), HIGH (1); threshold 9.
        {"FIELD_EVAL MOVE_NO", ford::kFieldEval, 11, {0, 1, -2, 1, 0, 1, 9, -1}},
        {"SORVINE", ford::kSorvine, 8, {0, 0, -1}},
        {"NORMAL", ford::kFerry, 5, {0, 0, -1}},
    };
    for (const AiRow& row : rows) {
        SCOPED_TRACE(row.name);
        const test::UnitSeen& u = Unit(seen, row.unit);
        EXPECT_EQ(u.aiType, row.type);
        EXPECT_EQ(u.aiParams, row.params);
        EXPECT_EQ(u.computer, row.type != 0);
    }
}

// The <chara> changes of SET_UNITS, each kind with its amount forms, and units taken away by
// <delchara>, <delmap> of every exit kind, and action states.
TEST_F(FordPlay, UnitChangesActAsTheirKindsSay)
{
    const test::MapSeen& seen = Stop(2);
    // HP ABS 500: the wall (2800) takes 500 damage.
    EXPECT_EQ(Unit(seen, ford::kWall).hp, 2300);
    // EN RATIO_MAX 10 on the enemy side: each living enemy uses a tenth of its maximum EN (the
    // warden 13 of 132, the others 12 of 120).
    EXPECT_EQ(Unit(seen, ford::kWarden).en, 119);
    for (int id : {ford::kWallCounter, ford::kWall, ford::kNoAction, ford::kWaiter, ford::kParam, ford::kHerald}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Unit(seen, id).en, 108);
    }
    EXPECT_EQ(Unit(seen, ford::kFerry).en, 120) << "the neutral side is not the enemy's";
    // SP RATIO_CURRENT 50: half of DOVAN's 66 is used.
    EXPECT_EQ(Unit(seen, ford::kDovan).sp, 33);
    // MENTAL ABS 120 sets DOVAN's morale; MENTAL on the player side with another amount form adds
    // 5 to each player unit's.
    EXPECT_EQ(Unit(seen, ford::kDovan).morale, 125);
    EXPECT_EQ(Unit(seen, ford::kMireth).morale, 105);
    EXPECT_EQ(Unit(seen, ford::kGuest).morale, 105);
    // WAY TOP turns the waiter up; APPER clears the guest's appear flag and sets the ferry's.
    EXPECT_EQ(Unit(seen, ford::kWaiter).facing, 0);
    EXPECT_FALSE(Unit(seen, ford::kGuest).revealed);
    EXPECT_TRUE(Unit(seen, ford::kFerry).revealed);
    // VALID: the guest keeps only ITEM (switched off, then on again); the others stay on.
    EXPECT_EQ(Unit(seen, ford::kGuest).commands, (std::array<int, 7>{0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(Unit(seen, ford::kDovan).commands, (std::array<int, 7>{1, 1, 1, 1, 1, 1, 1}));
    // ACT AFTER, then BEFORE: ready again.
    EXPECT_EQ(Unit(seen, ford::kGuest).action, 0);
    // ACTION replaces the herald's NO with WAIT 3 (a standard strategy).
    EXPECT_EQ(Unit(seen, ford::kHerald).aiType, 5);
    EXPECT_EQ(Unit(seen, ford::kHerald).aiParams, (std::vector<int>{3, 0, -1}));
    // LOVE gives DOVAN MIRETH as a linked unit.
    EXPECT_EQ(Unit(seen, ford::kDovan).links, std::vector<int>{ford::kMireth});
    // <delchara>: the unit is gone from the world; <delmap> of DEATH, REMOVE and NO: the units
    // are off the map (cell -1) and keep their state.
    EXPECT_EQ(seen.units.count(ford::kGone), 0u);
    for (int id : {ford::kFallen, ford::kLeaver, ford::kStayer}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Unit(seen, id).cell, -1);
        EXPECT_EQ(Unit(seen, id).action, 0);
    }
    // ACT DEATH (5) then REMOVE_EVENT: 6 after 5. ACT REMOVE (7), DEATH_EVENT (6), then
    // REMOVE_EVENT: 7 after anything but 5.
    EXPECT_EQ(Unit(seen, ford::kSpareA).action, 6);
    EXPECT_EQ(Unit(seen, ford::kSpareB).action, 7);
}

struct ConditionRow {
    const char* variable;
    int expected;
};

// Each condition element and test word, tested by the opening's <cond_call>: a SET at the end of
// a condition runs only when every member before it held.
TEST_F(FordPlay, ConditionsHoldAsTheirElementsSay)
{
    const test::MapSeen& seen = Stop(2);
    const ConditionRow rows[] = {
        {"R_ONE_DOWN", 1},       // SPARE_B (state 7) and the units an exit took off the map
        {"R_NEUTRAL_ALIVE", 1},  // the ferry
        {"R_ALL_ALIVE", 0},      // not with the two spares down
        {"R_PLAYERS_ALIVE", 1},  // no player unit has gone out of play
        {"R_NEUTRAL_GONE", 0},
        {"R_BUT_ONE", 0},        // the herald lives outside the set
        {"R_EVERY_FOE", 0},      // the three exited units live too, off the map
        {"R_WITH_SPARE", 1},
        {"R_HP_AT_MOST", 1},     // 2300 of 2800 is 82.1 %: at most 83 %
        {"R_HP_BELOW", 0},       // but not at most 82 %
        {"R_DAMAGE_EXACT", 1},   // 500 damage is at least 500
        {"R_DAMAGE_MORE", 0},
        {"R_INDEX", 1},          // the warden stands on 50
        {"R_CHARA", 1},          // the wall counter is FORD_PIKE
        {"R_ID", 1},
        {"R_ID_OTHER", 0},
        {"R_GONE_EXISTS", 0},    // deleted
        {"R_WON", 0},            // victory 1 (every enemy down) does not hold
        {"R_LOST", 0},           // defeat 1 (the HARD index): both leads live
        {"R_EXPERT", 1},         // expert 0: turn 1 is at most 3, nobody of the player's lost
        {"R_TOLL_SET", 1},       // SET_GLOBAL 7, CALC_GLOBAL +3, COND_GLOBAL 10
        {"R_BELLS_NEW", 1},      // CALC_GLOBAL on a flag not set yet makes it 4
        {"R_NOT_PAIR", 1},       // <not> negates only the last member: STEP is 4, not 5
        {"R_OR_AND", 1},
        {"R_SKIPPED", 0},        // STEP is not 5: the SET after it never ran
    };
    for (const ConditionRow& row : rows)
        EXPECT_EQ(Var(seen, row.variable), row.expected) << row.variable;
    // The block's start values, and the second COUNT entry taking the first's place: MARK ran
    // twice, each adding 2 with CALC.
    EXPECT_EQ(Var(seen, "OPENED"), 1);
    EXPECT_EQ(Var(seen, "STEP"), 4);
    EXPECT_EQ(Var(seen, "COUNT"), 4);
    EXPECT_EQ(VariableIndex("R_ONE_DOWN"), 6);
    EXPECT_EQ(seen.flags.at("FORD_TOLL"), 10);
    EXPECT_EQ(seen.flags.at("FORD_BELLS"), 4);
    EXPECT_EQ(seen.flags.at("FORD_CROSSED"), -1) << "a flag no script named";
    // The condition lists' start indexes: victory init 1; defeat init 0, then hard 1 (the
    // chapter's normal expert value 0 is reached); expert init 0.
    EXPECT_EQ(seen.variables.at(world_var::kVictoryIndex), 1);
    EXPECT_EQ(seen.variables.at(world_var::kLoseIndex), 1);
    EXPECT_EQ(seen.variables.at(world_var::kExpertIndex), 0);
    EXPECT_EQ(seen.variables.at(world_var::kFreshStart), 1);
}

// The music and sound words of SOUNDS end with MOOR_ROAD playing again.
TEST_F(FordPlay, TheMusicPlaysAsTheScriptLeftIt)
{
    const test::MapSeen& seen = Stop(3);
    EXPECT_EQ(seen.musicState, CBgmPlayer::Playing);
    EXPECT_EQ(seen.musicTrack, 2) << "MOOR_ROAD is the third name of the music list";
}

// The COMMON effect of the first block and the words that need no name of the map: the screen
// effect at its place, switched off and hidden; the glide's y; frame skipping switched on and off.
TEST_F(FordPlay, EffectBlocksActOnTheScreenAndTheView)
{
    const test::MapSeen& four = Stop(4);
    ASSERT_EQ(four.effects.count(2), 1u) << "the common BEACON was not loaded";
    const test::EffectSeen& beacon = four.effects.at(2);
    EXPECT_TRUE(beacon.object);
    EXPECT_EQ(beacon.host, 1) << "an EVENT target sits on the effect layer";
    EXPECT_EQ(beacon.x, 320);
    EXPECT_EQ(beacon.y, 240);
    EXPECT_FALSE(beacon.visible);
    EXPECT_FALSE(beacon.active);
    // The TWEEN scroll without x keeps the view's x and glides its y to -20.
    EXPECT_EQ(four.viewY, -20);
    // <skip true> then <skip false>; then <skip reset>: the option's setting (on by default).
    EXPECT_FALSE(four.frameSkip);
    const test::MapSeen& five = Stop(5);
    EXPECT_TRUE(five.frameSkip);
    // <del no="2"> took the beacon out of the table.
    EXPECT_EQ(five.effects.count(2), 0u);
    // The three help topics an effect block may open, in order: SLG_START, SLG_START2 and
    // SLG_CHARA_METOR, each window showing its topic's title from the help file.
    ASSERT_GE(s_notes->helpTitles.size(), 3u);
    const std::string help = ReadGameFile("data1/gui/help.xml");
    EXPECT_EQ(s_notes->helpTitles[0], HelpTitle(help, "SLG_START"));
    EXPECT_EQ(s_notes->helpTitles[1], HelpTitle(help, "SLG_START2"));
    EXPECT_EQ(s_notes->helpTitles[2], HelpTitle(help, "SLG_CHARA_METOR"));
}

// The map's own effect symbols and the unit names of an effect block, compiled while the game
// reads the battle list: each names the symbol or the unit the block was written for.
TEST_F(FordPlay, EffectBlocksFindTheMapsSymbolsAndUnits)
{
    const test::MapSeen& four = Stop(4);
    // Effect 1: FORD_RIPPLE laid as an event on the warden's cell (50), at (2, 3), waited for.
    ASSERT_EQ(four.effects.count(1), 1u);
    EXPECT_TRUE(four.effects.at(1).object);
    EXPECT_EQ(four.effects.at(1).host, 1);
    EXPECT_EQ(four.effects.at(1).x, 2);
    EXPECT_EQ(four.effects.at(1).y, 3);
    // Effect 3 on cell 75 and effect 4 on the ferry's cell (11) at (1, -2): each under the cell's
    // first free key from 3.
    ASSERT_EQ(four.effects.count(3), 1u);
    EXPECT_EQ(four.effects.at(3).host, 2);
    EXPECT_EQ(four.effects.at(3).hostCell, 75);
    EXPECT_EQ(four.effects.at(3).key, 3);
    ASSERT_EQ(four.effects.count(4), 1u);
    EXPECT_EQ(four.effects.at(4).hostCell, 11);
    EXPECT_EQ(four.effects.at(4).x, 1);
    EXPECT_EQ(four.effects.at(4).y, -2);
    // Effect 5 laid as an event on cell 76: on the layer, at (5, 6).
    ASSERT_EQ(four.effects.count(5), 1u);
    EXPECT_EQ(four.effects.at(5).host, 1);
    // <mapchip CHARA> hid the no-action unit's sprite (shown again in the second block).
    EXPECT_FALSE(Unit(four, ford::kNoAction).spriteShown);
    EXPECT_TRUE(Unit(Stop(5), ford::kNoAction).spriteShown);
    // <mapchip MAP>: ADD under priority 5 on cell 75, hidden by VISIBLE false; ADD then SWAP
    // under priority 6 on cell 76.
    const std::vector<int>& keys75 = four.cellGraphics.at(75);
    const auto at5 = std::find(keys75.begin(), keys75.end(), 5);
    ASSERT_NE(at5, keys75.end());
    EXPECT_FALSE(four.cellGraphicsShown.at(75)[static_cast<size_t>(at5 - keys75.begin())]);
    const std::vector<int>& keys76 = four.cellGraphics.at(76);
    EXPECT_EQ(std::count(keys76.begin(), keys76.end(), 6), 1);
    // The CHARA scroll centred the view on DOVAN (49) before the glide kept its x.
    EXPECT_EQ(four.viewX, CentredX(four, 49));
    // The second block: one instance of each graphic kind, of each button kind and the number.
    const test::MapSeen& five = Stop(5);
    for (int id : {10, 11, 12, 13, 14, 20, 21, 22}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(five.effects.count(id), 1u);
        EXPECT_TRUE(five.effects.at(id).object);
    }
    // <back>: the map's background holds the one new graphic.
    EXPECT_EQ(five.backChildren, 1);
}

// The scripted exchanges of the battle events: each record of the set fills its side of the
// battle record; the map's units keep their values.
TEST_F(FordPlay, BattleEventsFillTheBattleRecord)
{
    const test::MapSeen& shown = Stop(6);
    const test::RecordSideSeen& attack = shown.record[0];
    EXPECT_EQ(attack.unit, ford::kDovan);
    EXPECT_EQ(attack.weaponDef, weapon::kWatchSpear);
    EXPECT_EQ(attack.damage, 300);
    EXPECT_EQ(attack.weaponEn, 5);
    EXPECT_TRUE(attack.critical);
    EXPECT_FALSE(attack.destroyed);
    // The first 37 skill keys, en 1 each.
    EXPECT_EQ(attack.actionSkills.size(), 37u);
    EXPECT_EQ(attack.actionSkillEn, 37);
    EXPECT_EQ(attack.text1, "ATK_MSG");
    EXPECT_EQ(attack.text2, "ATK_BACKUP");
    EXPECT_EQ(attack.code, battle_result::kHit);
    EXPECT_EQ(attack.resultSkills, std::set<int>{10}) << "GUARD";
    const test::RecordSideSeen& counter = shown.record[1];
    EXPECT_EQ(counter.unit, ford::kWarden);
    EXPECT_EQ(counter.weaponDef, weapon::kPike);
    // RATIO 10: a tenth of the HP of the unit it strikes (DOVAN's 3200), read before anything.
    EXPECT_EQ(counter.damage, 320);
    EXPECT_FALSE(counter.critical);
    EXPECT_TRUE(counter.destroyed);
    EXPECT_EQ(counter.actionSkills.size(), 37u) << "the other 37 skill keys";
    EXPECT_EQ(counter.actionSkillEn, 0);
    EXPECT_EQ(counter.code, battle_result::kGuarded);
    EXPECT_EQ(shown.record[2].unit, ford::kMireth);
    EXPECT_EQ(shown.record[2].weaponDef, weapon::kMirethSpear);
    EXPECT_EQ(shown.record[2].damage, 120) << "a <damage> without type is ABS";
    EXPECT_EQ(shown.record[2].code, battle_result::kMissed);
    // The defender's supporter: only its weapon reaches the record.
    EXPECT_EQ(shown.record[3].unit, ford::kWallCounter);
    EXPECT_EQ(shown.record[3].weaponDef, weapon::kPike);
    EXPECT_EQ(shown.record[3].weaponEn, 0);
    EXPECT_EQ(shown.record[3].code, battle_result::kNothing);
    // QUIET: the warden attacks without <damage> (0); DOVAN has no <atk>: no weapon; the two
    // supporters name a unit the map does not have and keep what the record held.
    const test::MapSeen& quiet = Stop(7);
    EXPECT_EQ(quiet.record[0].unit, ford::kWarden);
    EXPECT_EQ(quiet.record[0].damage, 0);
    EXPECT_EQ(quiet.record[0].code, battle_result::kNothing) << "no <def>: no reaction";
    EXPECT_EQ(quiet.record[1].unit, ford::kDovan);
    EXPECT_EQ(quiet.record[1].weaponDef, -1);
    EXPECT_EQ(quiet.record[2].unit, ford::kMireth);
    EXPECT_EQ(quiet.record[3].unit, ford::kWallCounter);
    // SHOWN again with the battle animation: the same record.
    const test::MapSeen& animated = Stop(8);
    EXPECT_EQ(animated.record[0].damage, 300);
    EXPECT_EQ(animated.record[1].damage, 320);
    // The units' HP stay as they were.
    for (int id : {ford::kDovan, ford::kWarden, ford::kMireth, ford::kWallCounter}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Unit(animated, id).hp, Unit(Stop(5), id).hp);
    }
}

// The map script's <cond> sections: the lead's section passes (with its nested expert sections),
// the other lead's is skipped whole; only NORMAL and HARD can pass an expert test.
TEST_F(FordPlay, SectionsCompileForTheLeadAndTheExpertTest)
{
    const test::MapSeen& seen = Stop(9);
    ASSERT_TRUE(s_notes->lead == 0 || s_notes->lead == 1);
    EXPECT_EQ(Var(seen, "S_LEAD"), s_notes->lead + 1);
    // The chapter's normal expert value 0 is reached: the test value is 1, HARD.
    EXPECT_EQ(Var(seen, "S_HARD"), 1);
    EXPECT_EQ(Var(seen, "S_NORMAL"), 0);
    EXPECT_EQ(Var(seen, "S_AFTER"), 1) << "the passing section's body goes on after its nested ones";
    EXPECT_EQ(Var(seen, "S_HELL"), 0);
}

// <change_chara> replaces a unit under its id, by level mode: NORMAL keeps the training
// record's level, AVERAGE and MAX raise it from the player side's levels (DOVAN 1, MIRETH 1,
// the guest 4: average 2, highest 4) by the offset, never below the record's own.
TEST_F(FordPlay, ChangedUnitsTakeTheirNewCharacterAndLevel)
{
    const test::MapSeen& seen = Stop(10);
    const PlaceRow rows[] = {
        {"NORMAL: train 2's level", ford::kChangeNormal, 0, 2, 1, chara::kOtter, 3},
        {"AVERAGE + 4 over train 3 (2)", ford::kChangeAverage, 1, 2, 1, chara::kBell, 6},
        {"MAX + 1 over train 4 (4)", ford::kChangeMax, 2, 2, 1, chara::kCairn, 5},
    };
    for (const PlaceRow& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectPlaced(seen, row);
    }
}

// <cursol> hides the game's cursor and shows it again; <phase> slides the turn display out and
// back in.
TEST_F(FordPlay, TheCursorAndTheTurnDisplayFollowTheScript)
{
    EXPECT_FALSE(Stop(11).cursorShown);
    EXPECT_TRUE(Ford().freshTurnOne.cursorShown);
    EXPECT_LT(Stop(11).turnBallY, Ford().freshTurnOne.turnBallY) << "the ball slid out and back";
}

// CONTINUE on a new start of the program: the battle list is read again with the continue file's
// world, writes no variable, and runs the continue event instead of the opening.
TEST_F(FordPlay, TheResumedFordIsTheSavedOne)
{
    ASSERT_TRUE(Ford().resumed);
    const test::MapSeen& fresh = Ford().freshTurnOne;
    const test::MapSeen& resumed = Ford().resumedTurnOne;
    EXPECT_EQ(resumed.variables.at(world_var::kFreshStart), 0);
    for (const auto& [id, u] : fresh.units) {
        SCOPED_TRACE(id);
        // A computer-controlled unit out of play (action state 5 to 7) is not rebuilt.
        if (u.computer && u.action >= 5 && u.action <= 7) {
            EXPECT_EQ(resumed.units.count(id), 0u);
            continue;
        }
        ASSERT_EQ(resumed.units.count(id), 1u);
        const test::UnitSeen& r = resumed.units.at(id);
        EXPECT_EQ(r.cell, u.cell);
        EXPECT_EQ(r.hp, u.hp);
        EXPECT_EQ(r.level, u.level);
        EXPECT_EQ(r.chara, u.chara);
        EXPECT_EQ(r.aiType, u.aiType);
    }
    EXPECT_EQ(resumed.units.count(ford::kSpareA) + resumed.units.count(ford::kSpareB), 0u);
    // Less the two spares, and with the striker and the idle unit the continue event makes.
    EXPECT_EQ(resumed.units.size(), fresh.units.size()) << "the opening did not run again";
    EXPECT_EQ(resumed.units.count(ford::kStriker) + resumed.units.count(ford::kIdle), 2u);
    // Every map variable as saved (no <flag> init, <vic>/<lose>/<expert> init or hard written
    // again), but the continue event's count.
    for (const char* name : kFordVariables) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Var(resumed, name), Var(fresh, name) + (std::string(name) == "RESUMED" ? 1 : 0));
    }
    for (int v : {world_var::kVictoryIndex, world_var::kLoseIndex, world_var::kExpertIndex, world_var::kTurn})
        EXPECT_EQ(resumed.variables.at(v), fresh.variables.at(v)) << v;
    // The continue event's message names MIRETH by her unit number, which the world holds when the
    // resumed file is compiled: her face and name stand over the words.
    EXPECT_EQ(Ford().continueSpeech.words, SJIS("続きからよ。"));
    EXPECT_TRUE(Ford().continueSpeech.face);
    EXPECT_TRUE(Ford().continueSpeech.name);
}

// The continue event's effect block names units of the map, compiled at the resume as at the
// fresh start.
TEST_F(FordPlay, TheResumedEffectBlockFindsItsUnits)
{
    const test::MapSeen& seen = Stop(12);
    ASSERT_EQ(seen.effects.count(7), 1u);
    EXPECT_EQ(seen.effects.at(7).host, 2);
    EXPECT_EQ(seen.effects.at(7).hostCell, Unit(seen, ford::kWarden).cell);
    ASSERT_EQ(seen.effects.count(8), 1u);
    EXPECT_EQ(seen.effects.at(8).host, 1);
}

struct MoveRow {
    const char* name;
    int unit;
    int cellAfter;
};

// The computer's phase: what each strategy does in turn 1 (the enemy's phase, then the
// neutral's), seen at the start of the phase after it.
TEST_F(FordPlay, TheComputerUnitsActAsTheirStrategiesSay)
{
    ASSERT_EQ(Ford().phases.count({1, 1}), 1u);
    ASSERT_EQ(Ford().phases.count({1, 2}), 1u);
    ASSERT_EQ(Ford().phases.count({2, 0}), 1u);
    const test::MapSeen& before = Ford().phases.at({1, 1});
    const test::MapSeen& after = Ford().phases.at({1, 2});
    const MoveRow rows[] = {
        // Never acting: WALL_COUNTER, WALL, NO; the herald now waits three phases.
        {"WALL_COUNTER", ford::kWallCounter, 62},
        {"WALL", ford::kWall, 37},
        {"NO", ford::kNoAction, 60},
        {"WAIT 3 (the herald)", ford::kHerald, 45},
        // WAIT 1: its first phase is spent waiting.
        {"WAIT 1", ford::kWaiter, 58},
        // BATTERY (MOVE_NO) never searches a cell: it strikes DOVAN from where it stands.
        {"BATTERY", ford::kWarden, 50},
        // MOVE_NO with no foe in reach.
        {"FIELD_EVAL MOVE_NO", ford::kFieldEval, 34},
        // MOVE_ATK, MOVE_ONLY_ATK and MOVE_BATTERY drop a move that strikes nobody: their fixed
        // targets are out of reach.
        {"MOVE_ATK", ford::kAttackMove, 22},
        {"MOVE_ONLY_ATK", ford::kOnlyAttack, 82},
        {"NORMAL_EVAL MOVE_BATTERY", ford::kEval, 46},
        // MOVE_ONLY toward DOVAN (49): of the cells its 3 points reach with none left (56, 67 ...),
        // those nearest DOVAN by route (56 and 67, 7 each): the first, 56.
        {"MOVE_ONLY", ford::kParam, 56},
        // FIELD_PARAM with the guest beside it: its CENTER map weapon reaches the threshold (1)
        // where it stands, and fires without a move.
        {"FIELD_PARAM", ford::kField, 26},
        // Made after the resume: BATTERY strikes MIRETH from her BOTTOM; the enemy of the PLAYER
        // type never acts.
        {"BATTERY made after the resume", ford::kStriker, 73},
        {"PLAYER on the enemy's side", ford::kIdle, 118},
    };
    for (const MoveRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (Ford().freshTurnOne.units.count(row.unit)) {
            EXPECT_EQ(Unit(before, row.unit).cell, Unit(Ford().freshTurnOne, row.unit).cell);
        }
        EXPECT_EQ(Unit(after, row.unit).cell, row.cellAfter);
    }
    // SORVINE picked one of the player's units as its fixed target and moved towards it.
    const test::UnitSeen& sorvine = Unit(after, ford::kSorvine);
    ASSERT_EQ(sorvine.aiParams.size(), 3u);
    const int target = sorvine.aiParams[2];
    EXPECT_TRUE(target == ford::kDovan || target == ford::kMireth || target == ford::kGuest) << target;
    EXPECT_NE(sorvine.cell, 106);
    // The neutral ferry (NORMAL) moves in the neutral phase, toward the player's units: of its
    // cells three points away, 8 is nearest by route (to the guest on 27, 7 points).
    EXPECT_EQ(Unit(after, ford::kFerry).cell, 11);
    EXPECT_EQ(Unit(Ford().phases.at({2, 0}), ford::kFerry).cell, 8);
    // The battery's strike: DOVAN lost HP, the warden too (DOVAN's counter); the striker's on
    // MIRETH; the field's flare on the guest.
    EXPECT_LT(Unit(after, ford::kDovan).hp, Unit(before, ford::kDovan).hp);
    EXPECT_LT(Unit(after, ford::kWarden).hp, Unit(before, ford::kWarden).hp);
    EXPECT_LT(Unit(after, ford::kMireth).hp, Unit(before, ford::kMireth).hp);
    EXPECT_LT(Unit(after, ford::kGuest).hp, Unit(before, ford::kGuest).hp);
    // Nobody else was struck.
    for (int id : {ford::kWallCounter, ford::kWall, ford::kNoAction, ford::kWaiter, ford::kHerald}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Unit(after, id).hp, Unit(before, id).hp);
    }
}

// The phase-start events and the battle events' conditions, counted by the script, and the map's
// end: the closing script takes the player's units into the party and switches the victory to
// a condition that always holds.
TEST_F(FordPlay, EventsCountTheirPhasesAndExchangesAndTheClosingWins)
{
    ASSERT_FALSE(Ford().conditionViews.empty()) << "the map was not won";
    ASSERT_TRUE(Variant(kTrap).fresh) << "the chapter did not go on to the trap";
    const test::MapSeen& end = Ford().conditionViews.back();
    // The first phase starts at once; the enemy's and the neutral's of turn 1 and the player's of
    // turn 2 start through the phase change, each running the event.
    EXPECT_EQ(Var(end, "P_ANY"), 3);
    EXPECT_EQ(Var(end, "P_ENEMY1"), 1);
    EXPECT_EQ(Var(end, "P_NEUTRAL"), 1);
    EXPECT_EQ(Var(end, "P_FROM2"), 1);
    EXPECT_EQ(Var(end, "P_UPTO1"), 0);
    EXPECT_EQ(Var(end, "CLOSED"), 1);
    // The one exchange, the warden's on DOVAN: the warden acts, DOVAN is struck; each took
    // damage (the HP above), so both DAMAGE tests of 1 hold.
    EXPECT_EQ(Var(end, "B_WARDEN_IN"), 1);
    EXPECT_EQ(Var(end, "B_DOVAN_IN"), 1);
    EXPECT_EQ(Var(end, "B_DOVAN_HURT"), 1);
    EXPECT_EQ(Var(end, "B_WARDEN_HURT"), 1);
    // <vic vic="2" ...>: the always-holding entry; the check after the phase start won the map.
    EXPECT_EQ(end.variables.at(world_var::kVictoryIndex), 2);
    EXPECT_EQ(end.variables.at(world_var::kLoseIndex), 0);
    // The player's phase start of turn 2 ran the guest's upkeep: EARRING +10 and RIBBON +5 morale
    // (on the 105 the script gave it and the 1 its NORMAL personality takes for being hit by the
    // field's flare), KESTREL a tenth of its HP back.
    const test::UnitSeen& guestBefore = Unit(Ford().phases.at({1, 2}), ford::kGuest);
    const test::UnitSeen& guest = Unit(end, ford::kGuest);
    EXPECT_EQ(guest.items, (std::vector<int>{15, 16, 18, 22, 26}));
    EXPECT_EQ(guestBefore.morale, 106);
    EXPECT_EQ(guest.morale, 121);
    EXPECT_EQ(guest.hp, std::min(guest.maxHp, guestBefore.hp + guest.maxHp / 10));
    // <slg2valid>: the party is the player's units on the map.
    EXPECT_EQ(s_notes->partyAfter, (std::vector<int>{chara::kMireth, chara::kGuest, chara::kDovan}));
    EXPECT_TRUE(s_notes->reachedIntermission);
}

// The ford's conditions view, from its battle list's victory file: the script's VICTORY_VIEW on
// the resume shows victory condition 1 (the start index), the map's end condition 2 (the closing
// <vic>), each page's line in the font, side and type its definition gives.
TEST_F(FordPlay, TheConditionsViewShowsTheDefinitionsPages)
{
    ASSERT_EQ(Ford().conditionLines.size(), 2u) << "the view at the resume and at the map's end";
    auto faceOf = [](int number) {
        orvascoEngine::CTextRenderer renderer;
        renderer.SetFontFace(number);
        return renderer.GetFaceName();
    };
    auto victoryLine = [](const std::vector<ConditionLine>& lines) {
        for (const ConditionLine& line : lines)
            if (line.list == 0)
                return line;
        return ConditionLine{};
    };
    const std::string file = ReadGameFile("map/f_ford_result.xml");
    const std::string words1 = PanelWords(file, "COND_VICTORY_1"), words2 = PanelWords(file, "COND_VICTORY_2");
    ASSERT_FALSE(words1.empty());
    const ConditionLine resumed = victoryLine(Ford().conditionLines[0]);
    EXPECT_EQ(resumed.words, words1);
    EXPECT_EQ(resumed.face, faceOf(1)) << "P_GOTHIC";
    EXPECT_EQ(resumed.side, kAnchorCenter);
    EXPECT_FALSE(resumed.sized) << "type NORMAL";
    const ConditionLine end = victoryLine(Ford().conditionLines[1]);
    EXPECT_EQ(end.words, words2);
    EXPECT_EQ(end.face, faceOf(3)) << "P_MINCHO";
    EXPECT_EQ(end.side, kAnchorRight);
    EXPECT_TRUE(end.sized) << "type SIZE";
    EXPECT_EQ(end.buttons, 2) << "the page's BUTTON and KEEP objects";
    // The defeat list shows condition 0 at the end (<vic lose="0">), in MINCHO.
    for (const ConditionLine& line : Ford().conditionLines[1]) {
        if (line.list == 1) {
            EXPECT_EQ(line.face, faceOf(2));
        }
    }
}

// The variant maps' units: the leads' unit ids are their character ids.
constexpr int kVariantMireth = chara::kMireth, kVariantDovan = chara::kDovan;

// The trap map (factory C_06): calling RUNEHAND_TRAP runs the trap state, which lays a TRAP clip
// on the cell of every living player unit (under the cell's key 3) and centres the view on the
// lead's unit (the unit whose id is the lead's character id); at the fresh start and again after
// the resume, whose map ends itself with <slg_end save="true"/>.
TEST_F(FordPlay, TheTrapMarksEveryPlayerUnit)
{
    const MapNotes& trap = Variant(kTrap);
    EXPECT_TRUE(trap.fresh);
    ASSERT_EQ(trap.specials.size(), 2u) << "the trap state came on top at the fresh start and the resume";
    const int lead = s_notes->lead == 0 ? kVariantDovan : kVariantMireth;
    for (const test::MapSeen& seen : trap.specials) {
        SCOPED_TRACE(seen.frame);
        for (int id : {kVariantDovan, kVariantMireth}) {
            const int cell = Unit(seen, id).cell;
            EXPECT_TRUE(Holds(seen.cellChildren.at(cell), 3)) << "no trap on cell " << cell;
        }
        EXPECT_FALSE(Holds(seen.cellChildren.at(58), 3)) << "the guard (an enemy) is not marked";
        EXPECT_EQ(seen.viewX, CentredX(seen, Unit(seen, lead).cell));
        EXPECT_EQ(seen.viewY, CentredY(seen, Unit(seen, lead).cell));
    }
    // The clips detach themselves as they end: by the stop after the event, no trap is left.
    EXPECT_FALSE(Holds(Variant(kTrap).stops.at(2).cellChildren.at(49), 3));
    EXPECT_EQ(trap.stops.count(4), 1u) << "the resumed map's continue event ran";
}

// The boss map (factory C_11): GRIMALD_CREATE makes, in three runs of four, unit 1000 + n of one
// of the three characters from ENEMY_GRIMALD_SHIKA_2 on, with train 2 (level 6), NORMAL, on one of
// the cells 37, 45 and 53, and counts n in the map's GRIMALD_BATTLE; in the fourth, nothing.
TEST_F(FordPlay, TheBossComesAsItsEventSays)
{
    const MapNotes& boss = Variant(kBoss);
    ASSERT_EQ(boss.specials.size(), 2u);
    constexpr int kGrimaldBattle = 1;  // the second variable of the map's <flag> block
    constexpr int kFirstShika = 17;    // ENEMY_GRIMALD_SHIKA_2's place in chara_id.txt
    const std::pair<int, int> rounds[] = {{1, 2}, {3, 4}};  // the stops before and after each call
    for (const auto& [before, after] : rounds) {
        SCOPED_TRACE(after);
        ASSERT_EQ(boss.stops.count(before), 1u);
        ASSERT_EQ(boss.stops.count(after), 1u);
        const test::MapSeen& was = boss.stops.at(before);
        const test::MapSeen& is = boss.stops.at(after);
        const int n = was.variables.count(kGrimaldBattle) ? was.variables.at(kGrimaldBattle) : 0;
        const int now = is.variables.count(kGrimaldBattle) ? is.variables.at(kGrimaldBattle) : 0;
        ASSERT_TRUE(now == n || now == n + 1) << n << " then " << now;
        if (now == n) {
            EXPECT_EQ(is.units.size(), was.units.size()) << "the fourth of the runs makes no boss";
            continue;
        }
        ASSERT_EQ(is.units.count(1000 + n), 1u);
        const test::UnitSeen& shika = is.units.at(1000 + n);
        EXPECT_GE(shika.chara, kFirstShika);
        EXPECT_LE(shika.chara, kFirstShika + 2);
        EXPECT_EQ(shika.side, 1);
        EXPECT_EQ(shika.level, 6);
        EXPECT_EQ(shika.aiType, 5);
        EXPECT_EQ(shika.aiParams, (std::vector<int>{0, 0, -1}));
        EXPECT_TRUE(shika.cell == 37 || shika.cell == 45 || shika.cell == 53) << shika.cell;
        EXPECT_TRUE(shika.hasWeapons);
    }
}

// The sniper's map (factory T_20): BOWMARK_SNIPE strikes one living player unit for a twentieth of
// its HP and centres the view on it, at the fresh start and after the resume.
TEST_F(FordPlay, TheSniperStrikesOnePlayerUnitForATwentieth)
{
    const MapNotes& snipe = Variant(kSnipe);
    ASSERT_EQ(snipe.specials.size(), 2u);
    const std::pair<int, int> rounds[] = {{1, 2}, {3, 4}};
    for (const auto& [before, after] : rounds) {
        SCOPED_TRACE(after);
        ASSERT_EQ(snipe.stops.count(before), 1u);
        ASSERT_EQ(snipe.stops.count(after), 1u);
        const test::MapSeen& was = snipe.stops.at(before);
        const test::MapSeen& is = snipe.stops.at(after);
        int struck = 0;
        for (int id : {kVariantDovan, kVariantMireth}) {
            const int hp = Unit(was, id).hp;
            if (Unit(is, id).hp == hp)
                continue;
            ++struck;
            EXPECT_EQ(Unit(is, id).hp, hp - hp / 20);
            EXPECT_EQ(is.viewX, CentredX(is, Unit(is, id).cell));
        }
        EXPECT_EQ(struck, 1);
        EXPECT_EQ(Unit(is, 15).hp, Unit(was, 15).hp) << "the guard is the enemy's";
    }
}

#if VDR_KEYWORD_COUNT
// The play reached the rules while the game played its folder: the keyword counts made apart for
// that (the report's folder column) rose. (A tree that does not count has no such counts.)
TEST_F(FordPlay, TheKeywordCountsOfAFolderPlayRose)
{
    EXPECT_GT(s_notes->folderHitsAfter, s_notes->folderHitsBefore);
}
#endif

} // namespace
} // namespace VDR
