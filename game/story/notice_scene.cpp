/*
 * Decides after a clear whether the story goes on or ends, and plays the notice pictures of an
 * ending. OnInit does the deciding: it reads the progress store and the clear marks, pushes the
 * answer and picks the pictures. From there a state machine has two drivers, the frame count in
 * Update and the fade callback OnFadeEnd: fade in, show each picture, fade out, leave. Paths
 * without pictures go straight to the leave state, where Update asks for the return.
 */
#include "game/story/notice_scene.h"

#include "engine/core/error_log.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/game_input.h"
#include "game/gui/scene_requests.h"
#include "game/gui/symbol_manager.h"

namespace VDR {

using orvascoEngine::CErrorLog;

namespace {


} // namespace

// The second picture needs exactly one lead marked and the current lead to be the other one, so
// repeating a lead gives none. With only the hero marked, lead 1 and a first true end the list is
// KOKUCHI2_G, KOKUCHI3_G; with lead 0 and no true end it is empty.
std::vector<std::string> NoticePictures(const CClearMarks& before, std::int32_t lead, bool trueEnd)
{
    std::vector<std::string> pictures;
    if (!before.hero && !before.heroine)
        pictures.emplace_back("KOKUCHI1_G");
    else if ((before.hero && !before.heroine && lead == 1) || (!before.hero && before.heroine && lead == 0))
        pictures.emplace_back("KOKUCHI2_G");
    if (trueEnd && !before.trueEnd)
        pictures.emplace_back("KOKUCHI3_G");
    return pictures;
}

// Marks are only ever added: the copy keeps those already set, and a lead other than 0 counts as
// the heroine.
CClearMarks MarksAfterClear(const CClearMarks& before, std::int32_t lead, bool trueEnd)
{
    CClearMarks after = before;
    if (lead == 0)
        after.hero = true;
    else
        after.heroine = true;
    if (trueEnd)
        after.trueEnd = true;
    return after;
}

void CNoticeScene::OnInit(CSceneContext& ctx)
{
    InheritContext(ctx);
    IStoryRoot* root = StoryRootOf(ctx);
    m_guiDef.LoadFile(root ? root->KeyValue("END") : std::string());
    m_pictures.clear();
    m_position = 0;
    m_frames = 0;
    m_fade.Bind(ScreenFadeOf(ctx), this, &CNoticeScene::OnFadeEnd);

    IGameDataRoot* data = GameDataOf(ctx);
    if (!data) {
        CErrorLog::Instance().Out("notices: no game data; nothing recorded");
        NoticeResult{NoticeResult::kEnd}.Push(ctx);
        SetState(kLeave);
        return;
    }
    CProgressStore& store = data->Progress();
    CScenarioTable& scenarios = data->Scenarios();
    CProgressSummary& summary = store.Summary();
    const std::int32_t next = store.GetNextScenario();
    auto is = [&scenarios, next](const char* name) {
        // A name the table lacks gives a negative id, which must not match a next scenario that is
        // negative as well.
        std::int32_t id = scenarios.FindId(name);
        return id >= 0 && id == next;
    };
    const bool good = is("CLEAR_GOOD");
    if (good && summary.ints[CProgressSummary::kProficiency] == kContinueProficiency) {
        const std::int32_t first = scenarios.FindId("52_C");
        const std::int32_t second = scenarios.FindId("53_C");
        // Both chapters must exist before anything changes, so a table with just one of them
        // leaves the store as it was. This path returns before the clear marks are stored.
        if (first >= 0 && second >= 0) {
            summary.ints[CProgressSummary::kScenario] = first;
            CScenarioEntry* entry = scenarios.FindByName("52_C");
            ctx.sharedEntry.Reset(entry);
            m_context.sharedEntry.Reset(entry);
            store.SetNextScenario(second);
            NoticeResult{NoticeResult::kGoOn}.Push(ctx);
            SetState(kLeave);
            return;
        }
        // Without the continuation chapters the story ends here as after any good ending.
        CErrorLog::Instance().Out("notices: no chapter \"52_C\" or \"53_C\"; the normal notices follow");
    }

    const bool trueEnd = is("CLEAR_TRUE");
    // Taken before the new marks are stored below; with this clear already marked, the first-time
    // pictures would not be chosen.
    const CClearMarks before = root ? root->GetClearMarks() : CClearMarks();
    const std::int32_t lead = summary.ints[CProgressSummary::kLead];
    m_pictures = NoticePictures(before, lead, trueEnd);
    NoticeResult{NoticeResult::kEnd}.Push(ctx);
    if (!m_pictures.empty()) {
        ShowPicture(m_pictures.front());
        m_fade.FadeIn(kStoryFadeFrames);
        SetState(kFadingIn);
    } else {
        SetState(kLeave);
    }
    if (root) {
        // Stored now, not at the game's end: a clear survives a crash before it.
        root->StoreClearMarks(MarksAfterClear(before, lead, trueEnd));
        if (good || trueEnd)
            root->SetGameCleared(true);
    }
}

void CNoticeScene::ShowPicture(const std::string& name)
{
    m_guiDef.GetSymbols().SetGraphicByName(&m_picture, name, 0, 0);
}

void CNoticeScene::Process(CSceneContext& ctx)
{
    m_context.isUpdatePass = ctx.isUpdatePass;
    m_picture.Process(m_context);
    if (ctx.isUpdatePass && IsActive())
        Update(ctx);
}

void CNoticeScene::OnFadeEnd(CSceneContext& ctx)
{
    // One handler serves both fades, so the state tells which of them has ended.
    if (GetState() == kFadingIn) {
        if (ctx.input)
            ctx.input->SetLocked(false);
        SetState(kShowing);
    } else {
        SetState(kLeave);
    }
}

void CNoticeScene::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kShowing: {
        ++m_frames;
        const bool released = ctx.input && (ctx.input->GetButton(kButtonCancel) == kButtonReleased ||
                                            ctx.input->GetButton(kButtonDecide) == kButtonReleased);
        // The count goes up first, so an untouched picture gives way on its 360th update;
        // releasing either button ends it at once.
        if (m_frames < kShowFrames && !released)
            break;
        // Each picture waits its own time.
        m_frames = 0;
        ++m_position;
        if (m_position >= static_cast<int>(m_pictures.size())) {
            if (ctx.input)
                ctx.input->SetLocked(true);
            m_fade.FadeOut(kStoryFadeFrames);
            SetState(kFadingOut);
        } else {
            ShowPicture(m_pictures[m_position]);
            if (ctx.input)
                ctx.input->ResetMouse();
        }
        break;
    }
    case kLeave:
        // The state stays kLeave, so Update can come here again; m_left keeps the return request
        // to a single one.
        if (m_left)
            break;
        m_left = true;
        if (ISceneRequests* requests = GetSceneRequests())
            requests->ReturnScene();
        break;
    default:
        break;
    }
}

} // namespace VDR
