#include "game/app/scenario_runner.h"

#include <algorithm>
#include <string>

#include "engine/core/error_log.h"
#include "engine/files/archive_finder.h"
#include "engine/files/data_file.h"
#include "engine/files/save_archive.h"
#include "game/app/adv_scene.h"
#include "game/app/config_store.h"
#include "game/app/game_scene_factory.h"
#include "game/scene/scene_director.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/story_files.h"
#include "game/gui/scene_requests.h"
#include "game/intermission/intermission_scene.h"
#include "game/map/view/map_pictures_ahead.h"
#include "game/map/states/slg_scene.h"
#include "game/story/ending_scene.h"
#include "game/story/notice_scene.h"
#include "game/story/save_load_arguments.h"

namespace VDR {

using orvascoEngine::CErrorLog;

// A load from the title jumps here with the save scene's answer on the stack as the command.
static_assert(CScenarioRunner::kResumeIntermission == SaveLoadResult::kLoaded);

namespace {

// The summary int that counts the maps played again after a defeat.
constexpr int kRetryCount = 1;

void Log(const char* text, int value) { CErrorLog::Instance().Out("scenario runner: %s (%d)", text, value); }

// A resumed map reads its battle list again: the marked step must be a map step of its chapter
// whose file can be read, or the map would end at once and be sent back to the file.
bool MarkedBattleListReadable(const CScenarioTable& scenarios, const CContinueMark& mark)
{
    const CScenarioEntry* entry = scenarios.Find(mark.chapter);
    if (!entry)
        return false;
    const bool mapStep = std::any_of(entry->steps.begin(), entry->steps.end(), [&](const CScenarioStep& step) {
        return step.kind == kStepMap && step.number == mark.battle;
    });
    const std::string path = entry->GetStepFile(mark.battle);
    if (!mapStep || path.empty())
        return false;
    orvascoEngine::CDataFile file;
    file.SetSizeLimit(orvascoEngine::kMaxTextFileBytes);
    const bool read = file.Read(path) == 0;
    file.Close();
    return read;
}

} // namespace

IStoryHost* StoryHostOf(CSceneContext& ctx) { return dynamic_cast<IStoryHost*>(ctx.gameRoot.get()); }

ContinueFileState ReadContinueFile(IStoryHost& host, const std::string& path, CContinueMark* mark,
                                   CProgressSummary* saved, CProgressStore* live)
{
    if (!orvascoEngine::CArchiveFinder::FileExists(path))
        return kContinueNone;
    orvascoEngine::CSaveArchive archive;
    if (archive.Load(path, kMaxContinueFileBytes) != 0)
        return kContinueDamaged;
    // Checked whole on scratch objects first: the live progress changes only for a file that
    // can be resumed.
    archive.SetStoring(false);
    CProgressStore scratch;
    CContinueMark read;
    std::int32_t worldBattle = -1;
    // The map refuses a mark whose battle is not the one its world holds: so does this check,
    // or the runner would send the map back to that file again and again.
    if (scratch.Load(&archive) != 0 || !host.CanResumeMap(&archive, &worldBattle) ||
        !ReadContinueMark(&archive, &read) || read.battle != worldBattle ||
        !MarkedBattleListReadable(host.Scenarios(), read))
        return kContinueDamaged;
    if (mark)
        *mark = read;
    if (saved)
        *saved = scratch.Summary();
    if (live) {
        archive.SetStoring(false);
        live->Load(&archive);
    }
    return kContinueWhole;
}

bool CScenarioRunner::CanMake(int type, const char* what) const
{
    const orvascoEngine::ref_ptr<CSceneDirector>& director = GetSceneDirector();
    if (director && director->GetFactory() && !director->GetFactory()->CanCreate(type)) {
        CErrorLog::Instance().Out("scenario runner: the game has no %s scene (type %d); skipped", what, type);
        return false;
    }
    return true;
}

void CScenarioRunner::Call(int type)
{
    if (ISceneRequests* requests = GetSceneRequests())
        requests->CallScene(type, true);
}

void CScenarioRunner::Jump(int type)
{
    if (ISceneRequests* requests = GetSceneRequests())
        requests->JumpScene(type);
}

CScenarioRunner::~CScenarioRunner() { CMapPicturesAhead::Instance().LetGo(); }

void CScenarioRunner::ToTitle(CSceneContext& ctx)
{
    CMapPicturesAhead::Instance().LetGo();
    Jump(kSceneTitle);
    SetState(kIdle);
}

void CScenarioRunner::CallIntermission(CSceneContext& ctx)
{
    SetState(kIdle);
    // Without an intermission the chapter's end counts as its answer 0: back to the title.
    if (!CanMake(kSceneIntermission, "intermission")) {
        ToTitle(ctx);
        return;
    }
    Call(kSceneIntermission);
}

void CScenarioRunner::StartChapter(std::int32_t id, CSceneContext& ctx)
{
    IStoryHost* host = StoryHostOf(ctx);
    m_entry = host ? host->Scenarios().Find(id) : nullptr;
    ctx.sharedEntry.Reset(m_entry);
    if (!m_entry || m_entry->steps.empty()) {
        Log(m_entry ? "the chapter has no steps" : "no chapter of this id", id);
        CallIntermission(ctx);
        return;
    }
    m_entry->stepCursor = 0;
    SetState(kRunStep);
}

void CScenarioRunner::OnInit(CSceneContext& ctx)
{
    m_mode = ScenarioRunnerArguments::Pop(ctx).command;
    SetState(kIdle);
    IStoryHost* host = StoryHostOf(ctx);
    switch (m_mode) {
    case kNewGame:
        StartChapter(host ? host->Progress().Summary().ints[CProgressSummary::kScenario] : -1, ctx);
        break;
    case kResumeIntermission:
        m_entry = host ? host->Scenarios().Find(host->Progress().Summary().ints[CProgressSummary::kScenario]) : nullptr;
        ctx.sharedEntry.Reset(m_entry);
        CallIntermission(ctx);
        break;
    case kContinueMap: {
        // The map the file was saved on, whatever chapter its progress has moved on to.
        CContinueMark mark;
        if (!host || !CanMake(kSceneMapBattle, "map-battle") ||
            ReadContinueFile(*host, ContinueFilePath(), &mark, nullptr, nullptr) != kContinueWhole) {
            Log("no whole continue file to continue; back to the title", 0);
            ToTitle(ctx);
            break;
        }
        m_entry = host->Scenarios().Find(mark.chapter);
        ctx.sharedEntry.Reset(m_entry);
        MapBattleArguments{}.Push(ctx);
        // The map's set-up pictures are decoded while the scene change runs.
        CMapPicturesAhead::Instance().Ask(ConfigStore().Get("SLG"), ConfigStore().Get("MAP_EFFECT"));
        CallMap(mark);
        break;
    }
    default:
        if (ISceneRequests* requests = GetSceneRequests())
            requests->ReturnScene();
        break;
    }
}

void CScenarioRunner::Update(CSceneContext& ctx)
{
    if (GetState() != kRunStep)
        return;
    SetState(kIdle);
    // Every path to this state starts from a chapter with steps; the guard keeps a cursor at
    // the end from being read all the same.
    if (!m_entry || m_entry->stepCursor >= m_entry->steps.size()) {
        CallIntermission(ctx);
        return;
    }
    CScenarioStep step = m_entry->steps[m_entry->stepCursor++];
    switch (step.kind) {
    case kStepAdventure:
        if (!CanMake(kSceneAdventure, "adventure"))
            return NextStep(ctx);
        AdvSceneArguments{step.number}.Push(ctx);
        Call(kSceneAdventure);
        // A map after the adventure: its pictures are decoded while the adventure runs, after
        // what the adventure itself asked for. Its definitions are read in the adventure's later
        // frames, not in the heavy one that sets the adventure up.
        if (m_entry->stepCursor < m_entry->steps.size() && m_entry->steps[m_entry->stepCursor].kind == kStepMap)
            CMapPicturesAhead::Instance().Post(ConfigStore().Get("SLG"), ConfigStore().Get("MAP_EFFECT"));
        break;
    case kStepMap:
        if (!CanMake(kSceneMapBattle, "map-battle")) {
            CMapPicturesAhead::Instance().LetGo();
            return NextStep(ctx);
        }
        MapBattleArguments{step.number, 0}.Push(ctx);
        CallMap({m_entry->id, step.number});
        // A save made in the following intermission shows the chapter to come.
        if (IStoryHost* host = StoryHostOf(ctx))
            host->Progress().Summary().ints[CProgressSummary::kScenario] = host->Progress().GetNextScenario();
        break;
    case kStepEnding:
        if (!CanMake(kSceneEnding, "ending"))
            return NextStep(ctx);
        EndingArguments{step.number, EndingArguments::kToTitle}.Push(ctx);
        Jump(kSceneEnding);
        break;
    case kStepEndingReturn:
        if (!CanMake(kSceneEnding, "ending"))
            return NextStep(ctx);
        EndingArguments{step.number, EndingArguments::kReturn}.Push(ctx);
        Call(kSceneEnding);
        break;
    case kStepEnd:
        if (!CanMake(kSceneNotice, "notice"))
            return NextStep(ctx);
        Call(kSceneNotice);
        break;
    default:
        Jump(kSceneTitle);
        break;
    }
}

void CScenarioRunner::NextStep(CSceneContext& ctx)
{
    if (m_entry && m_entry->stepCursor < m_entry->steps.size())
        SetState(kRunStep);
    else
        CallIntermission(ctx);
}

void CScenarioRunner::OnMessage(int type, CSceneContext& ctx)
{
    IStoryHost* host = StoryHostOf(ctx);
    if (host)
        host->ReloadSeList();
    switch (type) {
    case kSceneAdventure:
    case kSceneEnding:
        NextStep(ctx);
        break;
    case kSceneMapBattle: {
        const MapBattleResult end = MapBattleResult::Pop(ctx);
        OnMapReturn(end.battle, end.result, ctx);
        break;
    }
    case kSceneIntermission:
        if (IntermissionResult::Pop(ctx).answer != IntermissionResult::kToTitle)
            StartChapter(host ? host->Progress().GetNextScenario() : -1, ctx);
        else
            ToTitle(ctx);
        break;
    case kSceneNotice:
        if (NoticeResult::Pop(ctx).answer != NoticeResult::kEnd)
            NextStep(ctx);
        else
            ToTitle(ctx);
        break;
    default:
        break;
    }
}

void CScenarioRunner::OnMapReturn(int battle, int result, CSceneContext& ctx)
{
    IStoryHost* host = StoryHostOf(ctx);
    if (result == -1) {
        ToTitle(ctx);
        return;
    }
    if (result == 0) {
        if (m_mode == kContinueMap) {
            m_mode = kResumeIntermission;
            SeekPastStep(battle);
        }
        NextStep(ctx);
        return;
    }
    MapBattleArguments again{battle};
    if (battle >= 0) {
        if (host)
            ++host->Progress().Summary().ints[kRetryCount];
        again.selector = -1;
    } else {
        if (!ReloadContinueFile(ctx)) {
            ToTitle(ctx);
            return;
        }
        m_mode = kContinueMap;
    }
    again.Push(ctx);
    CallMap(m_map);
}

void CScenarioRunner::CallMap(const CContinueMark& map)
{
    m_map = map;
    Call(kSceneMapBattle);
}

bool CScenarioRunner::ReloadContinueFile(CSceneContext& ctx)
{
    IStoryHost* host = StoryHostOf(ctx);
    const std::string path = ContinueFilePath();
    CContinueMark mark;
    CProgressSummary saved;
    if (!host || ReadContinueFile(*host, path, &mark, &saved, nullptr) != kContinueWhole) {
        CErrorLog::Instance().Out("scenario runner: the continue file \"%s\" does not load whole; back to the title",
                                  path.c_str());
        return false;
    }
    // Only the map that has just ended, of this play, goes back to its file.
    if (!ContinueFileIsOf(mark, saved, m_map.chapter, m_map.battle, &host->Progress().Summary())) {
        CErrorLog::Instance().Out("scenario runner: the continue file \"%s\" is of another map or play; back to the "
                                  "title", path.c_str());
        return false;
    }
    ReadContinueFile(*host, path, nullptr, nullptr, &host->Progress());
    ctx.sharedEntry.Reset(host->Scenarios().Find(mark.chapter));
    return true;
}

void CScenarioRunner::SeekPastStep(int value)
{
    if (!m_entry)
        return;
    std::size_t i = 0;
    while (i < m_entry->steps.size() && m_entry->steps[i].number != value)
        ++i;
    // No step with the value: the chapter starts again from its first step.
    m_entry->stepCursor = i < m_entry->steps.size() ? i + 1 : 0;
}

} // namespace VDR
