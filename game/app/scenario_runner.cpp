#include "game/app/scenario_runner.h"

#include <string>

#include "engine/core/error_log.h"
#include "engine/files/save_archive.h"
#include "game/app/game_scene_factory.h"
#include "game/app/scene_director.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/story_files.h"
#include "game/gui/scene_requests.h"

namespace VDR {

using orvascoEngine::CErrorLog;

namespace {

// The summary int that counts the maps played again after a defeat.
constexpr int kRetryCount = 1;

void Log(const char* text, int value) { CErrorLog::Instance().Out("scenario runner: %s (%d)", text, value); }

} // namespace

IStoryHost* StoryHostOf(CSceneContext& ctx) { return dynamic_cast<IStoryHost*>(ctx.gameRoot.get()); }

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

void CScenarioRunner::ToTitle(CSceneContext& ctx)
{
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
    m_mode = ctx.TopValue();
    ctx.PopValue();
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
    case kContinueMap:
        m_entry = ctx.sharedEntry.get();
        if (!CanMake(kSceneMapBattle, "map-battle")) {
            ToTitle(ctx);
            break;
        }
        ctx.PushValue(-1);
        Call(kSceneMapBattle);
        break;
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
        ctx.PushValue(step.number);
        Call(kSceneAdventure);
        break;
    case kStepMap:
        if (!CanMake(kSceneMapBattle, "map-battle"))
            return NextStep(ctx);
        ctx.PushValue(0);
        ctx.PushValue(step.number);
        Call(kSceneMapBattle);
        // A save made in the following intermission shows the chapter to come.
        if (IStoryHost* host = StoryHostOf(ctx))
            host->Progress().Summary().ints[CProgressSummary::kScenario] = host->Progress().GetNextScenario();
        break;
    case kStepEnding:
        if (!CanMake(kSceneEnding, "ending"))
            return NextStep(ctx);
        ctx.PushValue(step.number);
        ctx.PushValue(0);
        Jump(kSceneEnding);
        break;
    case kStepEndingReturn:
        if (!CanMake(kSceneEnding, "ending"))
            return NextStep(ctx);
        ctx.PushValue(step.number);
        ctx.PushValue(1);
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
        int battle = ctx.TopValue();
        ctx.PopValue();
        int result = ctx.TopValue();
        ctx.PopValue();
        OnMapReturn(battle, result, ctx);
        break;
    }
    case kSceneIntermission: {
        int answer = ctx.TopValue();
        if (answer != 0)
            StartChapter(host ? host->Progress().GetNextScenario() : -1, ctx);
        else
            ToTitle(ctx);
        ctx.PopValue();
        break;
    }
    case kSceneNotice: {
        int answer = ctx.TopValue();
        if (answer != 0)
            NextStep(ctx);
        else
            ToTitle(ctx);
        ctx.PopValue();
        break;
    }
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
    if (battle >= 0) {
        if (host)
            ++host->Progress().Summary().ints[kRetryCount];
        ctx.PushValue(-1);
    } else {
        if (!ReloadContinueFile(ctx)) {
            ToTitle(ctx);
            return;
        }
        m_mode = kContinueMap;
    }
    ctx.PushValue(battle);
    Call(kSceneMapBattle);
}

bool CScenarioRunner::ReloadContinueFile(CSceneContext& ctx)
{
    IStoryHost* host = StoryHostOf(ctx);
    std::string path;
    ContinueFilePath(&path);
    orvascoEngine::CSaveArchive archive;
    if (!host || archive.Load(path) != 0) {
        CErrorLog::Instance().Out("scenario runner: cannot read the continue file \"%s\"; back to the title", path.c_str());
        return false;
    }
    // Checked whole on scratch objects first: a file the map cannot resume would otherwise
    // lose the live progress and be retried for ever.
    archive.SetStoring(false);
    CProgressStore scratch;
    if (scratch.Load(&archive) != 0 || !host->CanResumeMap(&archive)) {
        CErrorLog::Instance().Out("scenario runner: the continue file \"%s\" does not load whole; back to the title",
                                  path.c_str());
        return false;
    }
    archive.SetStoring(false);
    host->Progress().Load(&archive);
    CScenarioEntry* entry = host->Scenarios().Find(host->Progress().Summary().ints[CProgressSummary::kScenario]);
    ctx.sharedEntry.Reset(entry);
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
