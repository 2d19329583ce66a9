// The spine of the story: walks the steps of one chapter through the adventure, map-battle,
// ending and notice scenes, then hands over to the intermission, whose answer starts the next
// chapter or leaves for the title. Scenes that the game cannot make yet are skipped (logged).
#pragma once

#include <cstdint>

#include <string>

#include "engine/core/archivable.h"
#include "game/gui/scene_base.h"
#include "game/data/story_files.h"

namespace VDR {

class CProgressStore;
struct CProgressSummary;
class CScenarioEntry;
class CScenarioTable;

// What the runner needs of the game root.
class IStoryHost {
public:
    virtual ~IStoryHost() = default;
    virtual CProgressStore& Progress() = 0;
    virtual CScenarioTable& Scenarios() = 0;
    // Empties the sound-effect cache and reads its list again.
    virtual void ReloadSeList() = 0;
    // The map battle's own check that the rest of a continue file (the world behind the
    // progress record, read from the archive's read index on) can be resumed; battle gets the
    // battle number the world holds.
    virtual bool CanResumeMap(orvascoEngine::ISaveArchive* archive, std::int32_t* battle) = 0;
};

// The story host behind a context's game root; null when the root is not one.
IStoryHost* StoryHostOf(CSceneContext& ctx);

enum ContinueFileState : int { kContinueNone = 0, kContinueWhole = 1, kContinueDamaged = 2 };

// Reads the continue file at path: whole when its progress (read into a scratch store), its
// world (the host's check) and its mark are all there and the mark's chapter is in the
// scenario table; damaged when it is there but not whole (a cut file, a file of an older
// make without the mark). When whole: mark and saved get its mark and progress summary, and
// when live is given the file's progress replaces live's; otherwise nothing changes.
ContinueFileState ReadContinueFile(IStoryHost& host, const std::string& path, CContinueMark* mark,
                                   CProgressSummary* saved, CProgressStore* live);

class CScenarioRunner : public CScenePanel {
public:
    // Start commands, handed in ScenarioRunnerArguments by the scenes that jump to the runner.
    enum Command : int { kNewGame = 0, kResumeIntermission = 1, kContinueMap = 2 };
    enum State : int { kIdle = 0, kRunStep = 1 };

    // Lets go of the map's pictures asked for ahead: a map the runner does not call takes none.
    ~CScenarioRunner() override;

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int type, CSceneContext& ctx) override;

    // The next step on the next update, or the intermission at the chapter's end.
    void NextStep(CSceneContext& ctx);
    // Places the cursor behind the first step whose value is value; at the first step when no
    // step has it.
    void SeekPastStep(int value);
    void OnMapReturn(int battle, int result, CSceneContext& ctx);

    int GetMode() const { return m_mode; }
    CScenarioEntry* GetEntry() const { return m_entry; }

private:
    // Starts the chapter of id from its first step (an entry without steps goes on to the
    // intermission); sets the context's current entry.
    void StartChapter(std::int32_t id, CSceneContext& ctx);
    // The intermission, or the title when the game cannot make it.
    void CallIntermission(CSceneContext& ctx);
    void ToTitle(CSceneContext& ctx);
    // Whether the scene control can make a scene of type (logged when not).
    bool CanMake(int type, const char* what) const;
    void Call(int type);
    void Jump(int type);
    // The retry of a map that had been resumed from the continue file: true when the file
    // loaded whole, was saved on the map that has just ended in this play, and its progress
    // replaced the live one.
    bool ReloadContinueFile(CSceneContext& ctx);
    // Calls the map-battle scene for the map of mark (with the values already pushed).
    void CallMap(const CContinueMark& map);

    int m_mode = 0;
    CScenarioEntry* m_entry = nullptr;
    // The map the runner called last: what a continue file must name to be resumed after it.
    CContinueMark m_map;
};

// What the runner is called with: its start command, one value.
struct ScenarioRunnerArguments {
    int command = CScenarioRunner::kNewGame;

    void Push(CSceneContext& ctx) const { ctx.PushValue(command); }
    static ScenarioRunnerArguments Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }
};

} // namespace VDR
