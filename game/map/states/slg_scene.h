// The map-battle scene: starts a battle from its number or resumes it from the continue file,
// owns the effect layer and the nested state stack whose states run the battle, plays the fades
// around the battle animation scene, and hands the battle's result back to its caller.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/frame_work_queue.h"
#include "game/data/story_files.h"
#include "game/gui/scene_base.h"
#include "game/gui/symbol_manager.h"
#include "game/map/states/clip_state.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/states/state_stack.h"
#include "game/map/world/world.h"

namespace VDR {

class CEffectLayer;
class CProgressStore;
class CUnitSpriteAnimations;
class CSlgStateStack;
class CSlgStateTable;
class IMapServices;

namespace slg_scene_state {
enum : int {
    kRunning = 0, kCallBattleDemo = 1, kBattleDemoAsked = 2, kBattleDemoBack = 3, kBattleDemoDone = 4,
    kMapEnd = 5, kEnding = 6, kResumed = 7
};
}

// The L key's DirectInput code: ends the map at once with result 1 and battle number -1.
constexpr int kAbortKeyCode = 0x26;
// The battle animation scene's type.
constexpr int kBattleDemoSceneType = 10;

// Any chapter: ReadContinueRecord then does not compare the mark's chapter.
inline constexpr std::int32_t kAnyChapter = INT32_MIN;

// The continue file's bytes: the progress store's record, the world's, then the mark of the map
// it was saved on. Reads store and world only when all three are whole, the mark names the
// battle the world holds and (unless kAnyChapter) chapter; otherwise nothing changes and false
// is returned.
bool ReadContinueRecord(const std::vector<std::uint8_t>& bytes, CProgressStore* store, CSlgWorld& world,
                        std::int32_t chapter = kAnyChapter);
// Whether a continue file holds three whole records (the factory rebuilds the strategies).
bool CheckContinueFile(const std::string& path, IAiFactory* aiFactory);
// The map a world runs as a continue file marks it: the current scenario entry's id (-1
// without one) and the battle number.
CContinueMark MapMarkOf(CSlgWorld& world);
// Whether the continue file at path loads whole and was saved on the map that world runs, in
// the play whose progress is live (the same lead and cycle).
bool ContinueFileIsOfMap(const std::string& path, CSlgWorld& world);
// The same for the map's mark and the live play's summary (null: the map alone is compared);
// touches no world, so another thread may ask.
bool ContinueFileIsOfMap(const std::string& path, const CContinueMark& map, const CProgressSummary* live);

// What the map scene is called with: the battle number (>= 0 a fresh start of that battle,
// < 0 a resume from the continue file) and, for a fresh start only, the expert-condition
// selector beneath it.
struct MapBattleArguments {
    int battle = -1;
    int selector = 0;

    // The selector (fresh starts only), then the battle number on top.
    void Push(CSceneContext& ctx) const;
    static MapBattleArguments Pop(CSceneContext& ctx);
};

// What the map scene hands back: its result beneath the battle number (-1 after a map that was
// left; the negative number of a resumed map).
struct MapBattleResult {
    int result = 0;
    int battle = -1;

    void Push(CSceneContext& ctx) const;
    static MapBattleResult Pop(CSceneContext& ctx);
};

class CSlgScene : public CSceneBase<CSlgSceneContext> {
public:
    // services: not owned; they live as long as the scene.
    explicit CSlgScene(IMapServices* services);
    ~CSlgScene() override;

    void OnInit(CSceneContext& ctx) override;
    // As the scene base, with the world's map view run first in both passes: the cells lie
    // under the units, effects and panels.
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int message, CSceneContext& ctx) override;

    // Writes the continue file (with the mark of this map): 0, or the file's failure code.
    int SaveInterruptedBattle();
    // The battle's outcome is decided (its victory or defeat clip plays): when the map then
    // ends, other than by going back to the continue file, the file of this map is retired.
    void NoteOutcomeDecided() { m_decided = true; }
    // Where the continue file is read and written (tests point it elsewhere).
    void SetContinuePath(const std::string& path) { m_continuePath = path; }
    const std::string& ContinuePath() const { return m_continuePath; }

    // The battle's world, which the scene owns; its context (GetContext) is built over it.
    CSlgWorld& World() { return *m_world; }
    CSlgStateStack* StateStack() const { return m_stack; }
    // The stack's table (its factory); null before the stack is built.
    CSlgStateTable* StateTable() const { return m_table; }
    // The states whose panels each frame after the set-up frame builds, while any wait, once
    // the map is in view.
    static constexpr int kPanelsPerFrame = 1;
    // While the map's opening fade hides it (the screen dark or fading from the set-up on),
    // each frame builds waiting panels until this much of the frame's update has gone by, by
    // the work clock (platform::WorkClock): with the frame's own work and the panel started
    // just before the budget ran out, the frame stays within half the 33 ms frame, what a core
    // shared with another busy program still gives it.
    static constexpr std::uint32_t kOpeningPanelBudgetMs = 6;
    // Whether the map's opening fade still hides it.
    bool InOpeningFade() const { return m_opening; }
    // Once no panel waits, the map loads pictures its frames would otherwise read at first show,
    // a step at a time as the panels are: the spirit marks of the status panels, then the faces
    // of the units on the map then (its opening event has placed them) and those its scripts
    // may show (IBattleData::CollectScriptFaces), then what its states list (IPicturesAhead).
    // How many steps of the map's frame work (the waiting screen parts and panels, then the
    // pictures) still wait.
    int PictureStepsWaiting() const { return m_work.Waiting(); }

    void OnFadeComplete();

    // Puts a unit's picture on its cell's unit layer (from the unit's map symbols, else the
    // map's) and returns its animation set; null when the unit or its cell is missing. A
    // picture of the unit on another cell is removed.
    CUnitSpriteAnimations* GetUnitSpriteAnimations(int unitId);

private:
    CSlgScene(IMapServices* services, std::unique_ptr<CSlgWorld> world);
    void StartBattle(CSceneContext& ctx);
    void ResumeBattle(CSceneContext& ctx);
    // Effect layer and map view (steps shared by the start and the resume); false when the map
    // file is refused.
    bool BuildScreen();
    // The stack and the table; the stack jumps to first.
    void BuildStack(bool extraStep, int first);
    // Ends the map after a start that could not be made: as the L key does (kLost, back to the
    // continue file), or with kLeftForTitle.
    void Abort(const char* why, int result = MapEndResult::kLost);
    // Ends a fresh map that could not be set up: lost, for the title, under its own battle
    // number. No continue file has a part in it, and playing it again would fail the same way.
    void AbortFreshStart(const char* why);
    void FadeStep();
    // Puts the map's frame work in line, once per set-up: the screen parts left to their makers
    // (states use them), the states' panels, then the picture steps.
    void PostFrameWork();
    // The frame work of this frame: within the budget under the opening fade, else a few steps.
    void BuildPanels(std::uint32_t frameStartMs);
    // Puts the picture steps in line, once the panels are built.
    void CollectPictureSteps();
    // At the map's end: removes the continue file when it is this map's and the map has ended
    // for good (won, or decided and not sent back to the file).
    void RetireEndedMap(int result);

    // Made before the scene's context, which is built over it.
    std::unique_ptr<CSlgWorld> m_world;
    IMapServices* m_services;
    IGameInput* m_input = nullptr;
    CAiFactory m_aiFactory;
    CSlgSymbolManager m_symbols;
    CEffectLayer* m_effectLayer = nullptr;  // child 1
    CSlgStateStack* m_stack = nullptr;      // child 2
    CSlgStateTable* m_table = nullptr;      // the stack's factory
    bool m_setUpFrame = false;              // OnInit ran in this frame
    bool m_opening = false;                 // no frame since the set-up has shown the map
    orvascoEngine::CFrameWorkQueue m_work;  // what the frames after the set-up build
    std::string m_continuePath;
    bool m_decided = false;
};

} // namespace VDR
