#include "game/story/handover_scene.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/error_log.h"
#include "game/adventure/party_commands.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/progress_store.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/gui/scene_requests.h"
#include "game/gui/screen_fade.h"
#include "game/gui/screen_pictures_ahead.h"
#include "game/story/save_load_scene.h"
#include "game/gui/yes_no_dialog.h"
#include "game/story/save_load_arguments.h"

namespace VDR {

void StartNewCycle(const CPartyData& data, int fairyStage, bool cleared)
{
    CProgressStore* store = data.progress;
    if (!store)
        return;
    CProgressSummary& summary = store->Summary();
    summary.ints[0] = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{summary.ints[0]} + 1, INT32_MAX));
    std::int32_t& bp = summary.ints[CProgressSummary::kBp];
    std::int32_t& fp = summary.ints[CProgressSummary::kFp];
    // 64 bits: three hundred characters' refunds at the caps pass the int range.
    std::int64_t bpTotal = bp;
    std::int64_t fpTotal = fp;
    // A copy: a refund never changes the id set, but the walk must not depend on that.
    const std::vector<std::int32_t> ids(store->Ids().begin(), store->Ids().end());
    for (std::int32_t id : ids) {
        bp = bp > kBpCap ? static_cast<std::int32_t>(kBpCap) : 0;
        fp = fp > kFpCap ? static_cast<std::int32_t>(kFpCap) : 0;
        ChangeCharaValue(id, kCharaBack, -1, -1, -1, data);
        bpTotal += bp;
        fpTotal += fp;
    }
    bp = static_cast<std::int32_t>(std::min<std::int64_t>(bpTotal / 2, kBpCap));
    fp = static_cast<std::int32_t>(std::min<std::int64_t>(fpTotal / 2, kFpCap));
    store->SetFlag("ENEMY_TRAIN", fairyStage);
    store->SetFlag("VICTORY", 0);
    store->SetFlag("HANDOVER", cleared ? 2 : 1);
}


using orvascoEngine::CErrorLog;

CHandoverScene::CHandoverScene(HandoverSetup setup) : m_setup(std::move(setup)), m_dialog(new CYesNoDialog) {}

CHandoverScene::~CHandoverScene()
{
    // A handler bound since by the scene that followed stays.
    ReleaseFadeCallback(m_fade, m_fadeTarget);
    delete m_dialog;
    delete m_question;
    delete m_fairy;
}

CButton* CHandoverScene::StageButton(int stage) const
{
    if (!m_stages || stage < 0 || stage >= kStageCount)
        return nullptr;
    return dynamic_cast<CButton*>(m_stages->FindChild("YOUSEI_BUTTON_" + std::to_string(stage)));
}

void CHandoverScene::Process(CSceneContext& ctx)
{
    m_context.isUpdatePass = ctx.isUpdatePass;
    if (m_current)
        m_current->Process(m_context);
    if (m_dialog)
        m_dialog->Process(m_context);
    if (ctx.isUpdatePass && IsActive())
        Update(ctx);
}

void CHandoverScene::Fade(bool out, CSceneContext& ctx)
{
    IScreenFade* fade = ScreenFadeOf(ctx);
    if (!fade) {
        // Without a screen the fade ends at once.
        OnFadeEnd(ctx);
        return;
    }
    if (fade != m_fade) {
        ReleaseFadeCallback(m_fade, m_fadeTarget);
        m_fade = fade;
    }
    IScreenFade::Handler handler;
    handler.BindMember(this, &CHandoverScene::OnFadeEnd);
    m_fade->SetFadeCallback(handler);
    m_fadeTarget = handler.Target();
    if (out)
        m_fade->FadeOut(kFadeFrames);
    else
        m_fade->FadeIn(kFadeFrames);
}

void CHandoverScene::OnInit(CSceneContext& ctx)
{
    InheritContext(ctx);
    m_guiDef.LoadFile(m_setup.definitionFile);
    m_dialog->OnInit(m_guiDef);
    m_dialog->SetX(320);
    m_dialog->SetY(400);
    GuiHandler handler;
    handler.BindMember(this, &CHandoverScene::OnButton);
    m_dialog->BindButtons(handler, kYes, kNo);
    CYesNoDialog::CancelHandler cancel;
    cancel.BindMember(this, &CHandoverScene::OnDialogCancel);
    m_dialog->SetCancelHandler(cancel);
    m_question = m_guiDef.CreateObject("PANEL_HIKITSUGISENTAKU");
    m_fairy = m_guiDef.CreateObject("PANEL_YOUSEISENTAKU");
    if (auto* fairy = dynamic_cast<IPanel*>(m_fairy)) {
        m_black = fairy->FindChild("BLACK");
        if (m_black)
            m_black->SetVisible(false);
        m_stages = dynamic_cast<IPanel*>(fairy->FindByPath("PANEL_YOUSEIDANKAI/PANEL_YOUSEINUM"));
    }
    for (int stage = 0; stage < kStageCount; ++stage) {
        if (CButton* button = StageButton(stage))
            BindHandler(button, handler, stage);
    }
    if (!m_question || !m_fairy || !m_dialog->Panel()) {
        // Nothing to ask with: the offer counts as declined.
        CErrorLog::Instance().Out("handover: the panels of \"%s\" are missing", m_setup.definitionFile.c_str());
        m_result = kToHeroSelect;
        m_handover = HeroSelectArguments::kFresh;
        SetState(kFadingToLeave);
        Fade(true, ctx);
        return;
    }
    m_result = kAskHandover;
    // A yes asks for the save screen's pictures: which they are is read under the fade-in, not
    // in the frame of the answer (nor in this one).
    if (m_setup.canSaveLoad)
        m_workPosted = CScreenPicturesAhead::Instance().PostRead(m_work, m_setup.saveDefinitionFile,
                                                                 CSaveLoadScene::kScreenObject);
    ShowPanelFor(m_result, ctx);
    SetState(kFadingIn);
    Fade(false, ctx);
}

void CHandoverScene::OnMessage(int, CSceneContext& ctx)
{
    // An answer missing from the stack counts as a cancel.
    const int answer = SaveLoadResult::Pop(ctx).answer;
    m_result = answer >= 0 ? kChooseFairy : kAskHandover;
    SetState(kSwitchPanel);
}

void CHandoverScene::ShowPanelFor(int result, CSceneContext&)
{
    m_asking = false;
    if (result == kAskHandover) {
        m_current = m_question;
        m_dialog->ShowCaution(-1);
        m_dialog->SetState(kDialogWaiting);
        m_dialog->SetAlpha(255);
        m_dialog->SetActive(true);
        m_dialog->SetVisible(true);
        return;
    }
    m_current = m_fairy;
    if (m_black)
        m_black->SetVisible(false);
    m_dialog->SetActive(false);
    m_dialog->SetVisible(false);
}

void CHandoverScene::Update(CSceneContext& ctx)
{
    if (!std::exchange(m_workPosted, false))
        m_work.Run(1);
    const bool cancelled = m_context.input && m_context.input->GetButton(kButtonCancel) == kButtonReleased;
    switch (GetState()) {
    case kQuestion:
        if (cancelled) {
            m_result = kToTitle;
            if (m_context.input)
                m_context.input->SetLocked(true);
            SetState(kFadingToLeave);
            Fade(true, ctx);
        }
        return;
    case kFairyChoice:
        // While a stage is chosen only the dialog answers.
        if (cancelled && !m_asking) {
            m_result = kAskHandover;
            if (m_context.input)
                m_context.input->SetLocked(true);
            SetState(kFadingToSwitch);
            Fade(true, ctx);
        }
        return;
    case kSwitchPanel:
        ShowPanelFor(m_result, ctx);
        SetState(kFadingIn);
        Fade(false, ctx);
        return;
    default:
        return;
    }
}

void CHandoverScene::CloseStage()
{
    m_asking = false;
    if (CButton* button = StageButton(m_stage)) {
        button->SetState(kButtonNormal);
        button->SetActive(true);
    }
    if (m_black)
        m_black->SetVisible(false);
    m_dialog->SetActive(false);
    m_dialog->SetVisible(false);
}

void CHandoverScene::StartCycle(CSceneContext& ctx)
{
    IGameDataRoot* data = GameDataOf(ctx);
    if (!data) {
        CErrorLog::Instance().Out("handover: no game data; the new cycle starts without it");
        return;
    }
    StartNewCycle(CPartyData{&data->Progress(), &data->Characters(), &data->Skills()}, m_stage, m_setup.cleared);
}

void CHandoverScene::OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    const int state = GetState();
    switch (event->value) {
    case kYes:
        if (state == kQuestion) {
            m_result = kToSaveLoad;
            // The save screen opens without a fade of its own to load under: its pictures are
            // decoded while this one fades out.
            if (m_setup.canSaveLoad && !m_setup.saveDefinitionFile.empty())
                CScreenPicturesAhead::Instance().Ask(m_setup.saveDefinitionFile, CSaveLoadScene::kScreenObject);
        } else if (state == kFairyChoice) {
            StartCycle(ctx);
            m_result = kToHeroSelect;
            m_handover = HeroSelectArguments::kHandedOver;
        } else {
            return;
        }
        SetState(kFadingToLeave);
        Fade(true, ctx);
        return;
    case kNo:
        if (state == kQuestion) {
            m_result = kToHeroSelect;
            m_handover = HeroSelectArguments::kFresh;
            SetState(kFadingToLeave);
            Fade(true, ctx);
        } else if (state == kFairyChoice) {
            CloseStage();
        }
        return;
    default:
        // A second stage under the open question would take the choice over and leave the
        // first one pressed for good: the question is answered first.
        if (state != kFairyChoice || m_asking || event->value < 0 || event->value >= kStageCount)
            return;
        m_stage = event->value;
        m_asking = true;
        if (CButton* button = StageButton(m_stage)) {
            button->SetState(kButtonPressed);
            button->SetActive(false);
        }
        if (m_black)
            m_black->SetVisible(true);
        m_dialog->Open(-1, ctx, -1);
        m_dialog->SetActive(true);
        m_dialog->SetVisible(true);
        return;
    }
}

void CHandoverScene::OnDialogCancel(CSceneContext&)
{
    if (GetState() == kFairyChoice)
        CloseStage();
}

void CHandoverScene::OnFadeEnd(CSceneContext& ctx)
{
    switch (GetState()) {
    case kFadingIn:
        // The pointer shows with the question or the stages: the title hid it when it left,
        // and the save scene hides it when it returns.
        m_context.ShowPointer(true);
        SetState(m_result);
        return;
    case kFadingToSwitch:
        ShowPanelFor(m_result, ctx);
        SetState(kFadingIn);
        Fade(false, ctx);
        return;
    case kFadingToLeave:
        break;
    default:
        return;
    }
    if (ctx.gameRoot.get())
        ctx.gameRoot.get()->HideTip();
    // The next scene shows the pointer when it is ready for it.
    m_context.ShowPointer(false);
    // The next scene binds the fade's end for itself; this scene lets go of it first, so that
    // its end cannot take the next scene's handler away.
    if (m_fade) {
        ReleaseFadeCallback(m_fade, m_fadeTarget);
        m_fade = nullptr;
    }
    ISceneRequests* requests = GetSceneRequests();
    switch (m_result) {
    case kToSaveLoad:
        if (!m_setup.canSaveLoad) {
            CErrorLog::Instance().Out("handover: no save scene; going on to the fairy choice");
            m_result = kChooseFairy;
            SetState(kSwitchPanel);
            return;
        }
        SaveLoadArguments{kSaveLoadForHandover}.Push(ctx);
        if (requests)
            requests->CallScene(kToSaveLoad, true);
        break;
    case kToHeroSelect:
        HeroSelectArguments{m_handover}.Push(ctx);
        if (requests)
            requests->JumpScene(kToHeroSelect);
        break;
    case kToTitle:
        if (requests)
            requests->JumpScene(kToTitle);
        break;
    default: break;
    }
    SetState(kLeft);
}

} // namespace VDR
