/*
 * Plays a story step's ending clip, asks whether to save, then returns to the caller or jumps to
 * the title. OnInit takes the arguments off the context's stack, builds the back picture, clip and
 * dialog, and starts the first fade. After that the state carries control: Update moves it on for
 * the clip, the wait and the scene requests, the dialog handlers for the player's answer, and
 * OnFadeEnd when a fade is over. One handler serves all the fades, so the state set beside each
 * fade decides what follows it.
 */
#include "game/story/ending_scene.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/game_input.h"
#include "game/gui/movie_clip.h"
#include "game/gui/scene_requests.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/system_menu.h"
#include "game/gui/yes_no_dialog.h"
#include "game/story/save_load_arguments.h"
#include "game/story/story_root.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

namespace {

constexpr int kOpeningFade = 30;
constexpr int kSaveLoadScene = 4;

// The frames the longest layer of the named clip lasts by its definition; 0 when it has
// none, or a layer holds on an item for ever.
int ClipLength(const CSymbolManager& symbols, const char* name)
{
    const auto* def = dynamic_cast<const CMovieClipDef*>(symbols.FindDef(symbols.FindSymbolId(name)));
    std::int64_t longest = 0;
    // A name without a movie clip definition leaves def null; the loop is then skipped and the
    // result is 0.
    for (std::size_t i = 0; def && i < def->layers.size(); ++i) {
        std::int64_t frames = 0;
        for (const auto& item : def->layers[i]->items) {
            if (item->length < 0)
                return 0;
            // An item of length 0 still counts as one frame: items of 30, 0 and 10 make 41. The
            // sum is 64 bits wide, so it cannot overflow before the cap of 36000 is applied below.
            frames += std::max<std::int32_t>(item->length, 1);
        }
        longest = std::max(longest, frames);
    }
    return static_cast<int>(std::min<std::int64_t>(longest, CEndingScene::kLongestClip));
}

} // namespace

void EndingArguments::Push(CSceneContext& ctx) const
{
    ctx.PushValue(step);
    ctx.PushValue(returnFlag);
}

EndingArguments EndingArguments::Pop(CSceneContext& ctx)
{
    EndingArguments args;
    // Taken in the reverse of the order in Push, because returnFlag lies on top of step.
    args.returnFlag = ctx.TakeValue();
    args.step = ctx.TakeValue();
    return args;
}

CEndingScene::CEndingScene() = default;

// The body runs before members and bases are destroyed, so the children go while m_guiDef, which
// created some of them, still exists.
CEndingScene::~CEndingScene() { DeleteAllChildren(); }

void CEndingScene::OnInit(CSceneContext& ctx)
{
    const EndingArguments args = EndingArguments::Pop(ctx);
    m_returnFlag = args.returnFlag;
    m_frames = 0;
    if (ctx.input)
        ctx.input->SetCursorVisible(false);
    InheritContext(ctx);
    IStoryRoot* root = StoryRootOf(ctx);
    m_guiDef.LoadFile(root ? root->KeyValue("ED") : std::string());
    if (CGuiObject* back = m_guiDef.CreateObject("BACK_ED")) {
        AddChild(back, 0);
        back->Reset(m_context);
    } else {
        CErrorLog::Instance().Out("ending: no screen \"BACK_ED\"");
    }

    CScenarioEntry* entry = m_context.sharedEntry.get();
    std::string file = entry ? entry->GetStepFile(args.step) : std::string();
    // The step's symbols join those of the screen definitions, and "ED" is looked up among them;
    // this load must therefore come before CreateInstanceByName.
    if (!file.empty())
        m_guiDef.GetSymbols().LoadFile(file);
    m_clip = m_guiDef.GetSymbols().CreateInstanceByName("ED");
    if (m_clip) {
        m_clip->Reset(m_context);
        // The clip is held back until the opening fade ends; OnFadeEnd activates it.
        m_clip->SetActive(false);
        AddChild(m_clip, 1);
        int length = ClipLength(m_guiDef.GetSymbols(), "ED");
        // A clip with a known length gets that as its limit, so a looping one ends after one pass.
        // Length 0 means unknown and falls back to kLongestClip.
        m_clipLimit = length > 0 ? length : kLongestClip;
    } else {
        // Nothing to play: the clip counts as finished.
        CErrorLog::Instance().Out("ending: no clip \"ED\" for step %d (%s)", args.step,
                                  entry ? (file.empty() ? "no step file" : file.c_str()) : "no current chapter");
    }

    m_dialog = new CYesNoDialog;
    AddChild(m_dialog, 2);
    m_dialog->OnInit(m_context);
    m_dialog->SetActive(false);
    m_dialog->SetVisible(false);
    m_dialog->SetX(320);
    m_dialog->SetY(240);
    GuiHandler handler;
    handler.BindMember(this, &CEndingScene::OnYesNo);
    // Yes sends the value 0 and no sends 1; OnYesNo takes everything but 0 as no.
    m_dialog->BindButtons(handler, 0, 1);
    CYesNoDialog::CancelHandler cancel;
    cancel.BindMember(this, &CEndingScene::OnNo);
    m_dialog->SetCancelHandler(cancel);

    // An ending that leads into a clear chapter makes it current: a save made now is a clear save.
    if (IGameDataRoot* data = GameDataOf(ctx)) {
        CProgressStore& store = data->Progress();
        const std::int32_t next = store.GetNextScenario();
        for (const char* name : {"CLEAR_NORMAL", "CLEAR_GOOD", "CLEAR_TRUE"}) {
            std::int32_t id = data->Scenarios().FindId(name);
            // The test for id >= 0 keeps a name that was not found from matching a negative next
            // scenario.
            if (id >= 0 && id == next) {
                store.Summary().ints[CProgressSummary::kScenario] = next;
                break;
            }
        }
    }
    m_fade.Bind(ScreenFadeOf(ctx), this, &CEndingScene::OnFadeEnd);
    m_fade.FadeIn(kOpeningFade);
    SetState(kFadingIn);
}

void CEndingScene::OnFadeEnd(CSceneContext& ctx)
{
    switch (GetState()) {
    case kFadingIn:
        SetState(kPlaying);
        if (m_clip)
            m_clip->SetActive(true);
        break;
    case kClipFadingOut:
        // The screen is dark now, so the clip can vanish unseen; the fade-in that follows shows
        // the back picture before the dialog opens.
        if (m_clip) {
            m_clip->SetActive(false);
            m_clip->SetVisible(false);
        }
        SetState(kDialogFadingIn);
        m_fade.FadeIn(kStoryFadeFrames);
        break;
    case kDialogFadingIn:
        m_dialog->SetActive(true);
        m_dialog->SetVisible(true);
        ctx.ShowPointer(true);
        m_dialog->Open(0, m_context, 0);
        SetState(kAsking);
        break;
    case kYesFadingOut:
        SetState(kCallSave);
        break;
    case kNoFadingOut:
        SetState(kLeave);
        break;
    default:
        break;
    }
}

void CEndingScene::OnYesNo(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    // An answer counts only in kAsking. The first one changes the state, so a second click during
    // the fade starts nothing.
    if (!IsDecideEvent(event) || GetState() != kAsking)
        return;
    if (event->value != 0) {
        OnNo(ctx);
        return;
    }
    ctx.ShowPointer(false);
    m_fade.FadeOut(kStoryFadeFrames);
    // The dialog is made inactive but not hidden, so it fades out with the rest of the screen.
    m_dialog->SetActive(false);
    SetState(kYesFadingOut);
}

void CEndingScene::OnNo(CSceneContext& ctx)
{
    // Reached from the no button and from the dialog's cancel, so the state is tested here as
    // well.
    if (GetState() != kAsking)
        return;
    m_fade.FadeOut(kStoryFadeFrames);
    ctx.ShowPointer(false);
    m_dialog->SetActive(false);
    SetState(kNoFadingOut);
}

void CEndingScene::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kPlaying: {
        // Without a clip, or with an object that is no movie clip, the cast gives null and the
        // state ends at its first update. Otherwise a limit of 41 ends it at the 41st update at
        // the latest.
        auto* clip = dynamic_cast<CMovieClip*>(m_clip);
        // A clip that loops never finishes: it ends after its length at the latest.
        if (!clip || clip->IsFinished() || ++m_clipFrames >= m_clipLimit) {
            SetState(kClipEnded);
            // Input is unlocked here so that a click can cut the wait short; it is locked again
            // when the fade-out starts.
            if (ctx.input)
                ctx.input->SetLocked(false);
        }
        break;
    }
    case kClipEnded:
        ++m_frames;
        if (m_frames >= kWaitFrames || IsDecideClicked(ctx) || IsCancelClicked(ctx)) {
            m_fade.FadeOut(kStoryFadeFrames);
            SetState(kClipFadingOut);
            if (ctx.input)
                ctx.input->SetLocked(true);
        }
        break;
    case kCallSave:
        // The arguments must lie on the stack before the save scene is called, since it takes them
        // from there.
        SaveLoadArguments{kSaveLoadAfterEnding}.Push(ctx);
        if (ctx.gameRoot)
            ctx.gameRoot->HideTip();
        if (ISceneRequests* requests = GetSceneRequests())
            requests->CallScene(kSaveLoadScene, true);
        // Update does nothing in kAsking, so the call is not repeated. The message sent on return
        // moves the state to kLeave.
        SetState(kAsking);
        break;
    case kLeave:
        // The state stays kLeave while the request is pending, so m_left keeps later updates from
        // asking again.
        if (m_left)
            break;
        m_left = true;
        if (ISceneRequests* requests = GetSceneRequests()) {
            if (m_returnFlag == EndingArguments::kReturn)
                requests->ReturnScene();
            else
                requests->JumpScene(kStoryTitleScene);
        }
        break;
    default:
        break;
    }
}

} // namespace VDR
