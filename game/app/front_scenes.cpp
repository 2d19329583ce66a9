/*
 * Takes the player from a dark screen to a started or resumed game, through scenes written as
 * state machines. OnInit looks up a file in ConfigStore and loads it, and a completion handler is
 * bound to the overlay through CFadeHandlerSlot before the first fade. Fade ends and button events
 * mostly set a state or start another fade, and Update does the rest frame by frame. A scene fades
 * out first and asks for the scene change once that fade has ended. Arguments for the next scene
 * are pushed on the context, while the game's progress is kept in the story host's store.
 */
#include "game/app/front_scenes.h"

#include <utility>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/files/archive_finder.h"
#include "engine/files/save_archive.h"
#include "game/app/boot_scene.h"
#include "game/app/config_store.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/overlay_manager.h"
#include "game/app/scenario_runner.h"
#include "game/scene/scene_director.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/story_files.h"
#include "game/audio/bgm_player.h"
#include "game/gui/button.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_switch.h"
#include "game/gui/help_window.h"
#include "game/gui/movie_clip.h"
#include "game/gui/panel.h"
#include "game/gui/scene_requests.h"
#include "game/gui/screen_pictures_ahead.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/text_object.h"
#include "game/story/handover_scene.h"
#include "game/story/save_load_arguments.h"
#include "game/story/save_load_scene.h"
#include "game/tables/global_tables.h"
#include "platform/clock.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;
using orvascoEngine::Utf8ToSjis;

namespace {

// Frames of the scenes' screen fades and of the music fades.
constexpr int kScreenFade = 15;
// Twice kScreenFade: when a 15-frame screen fade ends and the jump is asked for, the music still
// has about half of its own fade to go.
constexpr int kMusicFade = 30;
// A menu caption whose entry cannot be chosen: a grey that still reads on the plate.
constexpr std::uint32_t kUnavailableCaptionColor = 0x8C877D;

// Null when the context has no game root. CFadeHandlerSlot accepts that, but its fades then do
// nothing, so no fade end arrives to move a scene on.
COverlayManager* OverlayOf(CSceneContext& ctx)
{
    CGameMain* root = GameMainOf(ctx);
    return root ? root->GetOverlay() : nullptr;
}

// The cursor and the input lock always change together here: shown means unlocked, hidden means
// locked. Scenes that need just one of the two call the input object themselves.
void SetPointer(CSceneContext& ctx, bool shown)
{
    if (ctx.input) {
        ctx.input->SetCursorVisible(shown);
        ctx.input->SetLocked(!shown);
    }
}

void Jump(IGuiContainer* scene, int type)
{
    if (ISceneRequests* requests = scene->GetSceneRequests())
        requests->JumpScene(type);
}

// Lets a scene refuse a choice before it fades out or pushes arguments. Without a director or a
// factory there is nobody to ask, and the answer is true.
bool CanMake(IGuiContainer* scene, int type)
{
    const ref_ptr<CSceneDirector>& director = scene->GetSceneDirector();
    return !director || !director->GetFactory() || director->GetFactory()->CanCreate(type);
}

// Builds the named object of a definition set, adds it as the scene's child 0 and resets it.
CGuiObject* AddScreen(IGuiContainer* scene, CGuiDef& def, const std::string& name, CSceneContext& ownCtx)
{
    CGuiObject* obj = def.CreateObject(name);
    if (!obj) {
        CErrorLog::Instance().Out("front end: no screen object \"%s\"", name.c_str());
        return nullptr;
    }
    scene->AddChild(obj, 0);
    obj->Reset(ownCtx);
    return obj;
}

// Adds a screen built in steps as the scene's child 0 and resets it, as AddScreen does.
CGuiObject* AddBuiltScreen(IGuiContainer* scene, CScreenBuild& build, CSceneContext& ownCtx)
{
    CGuiObject* obj = build.Take();
    if (!obj) {
        CErrorLog::Instance().Out("front end: no screen object");
        return nullptr;
    }
    scene->AddChild(obj, 0);
    obj->Reset(ownCtx);
    return obj;
}

// Accepts a null panel, and an object that is no panel, and gives null for both. Lookups can
// therefore be nested, as in the title's screen, then MENU, then a button, with a single check at
// the end.
CGuiObject* FindIn(CGuiObject* panel, const std::string& name)
{
    auto* p = dynamic_cast<IPanel*>(panel);
    return p ? p->FindChild(name) : nullptr;
}

// Converted to Shift-JIS on the first call and kept for the program's life, so the reference stays
// valid. The tooltip text it is joined to is in the same encoding; mixing in UTF-8 would garble
// it.
const std::string& HeroFullName()
{
    static const std::string name = Utf8ToSjis("ドヴァン・アシュベル");
    return name;
}

const std::string& HeroineFullName()
{
    static const std::string name = Utf8ToSjis("ミレス・カンテラ");
    return name;
}

// A key the table does not hold comes back as a negative number, which SetUpNewGameProgress tests
// for before it adds a character to the party.
std::int32_t CharaId(const char* key) { return GlobalTables().charaIds.Find(key); }

} // namespace

// ---- fade handler slot ----

template <class C>
void CFadeHandlerSlot::Bind(COverlayManager* overlay, C* scene, void (C::*member)(CSceneContext&))
{
    // Stored before the null check, so that a slot bound without an overlay still has defined
    // behaviour: FadeOut and FadeIn test this pointer and return. The template's body is in this
    // source file, so only code here can instantiate it for a scene class.
    m_overlay = overlay;
    if (!m_overlay)
        return;
    CFadeOverlay::Handler handler;
    handler.BindMember(scene, member);
    m_overlay->SetFadeCallback(handler);
    // Kept so that the destructor can name the handler this slot installed; by then another scene
    // may have put its own into the same overlay.
    m_target = handler.Target();
}

CFadeHandlerSlot::~CFadeHandlerSlot()
{
    ReleaseFadeCallback(m_overlay, m_target);
}

void CFadeHandlerSlot::FadeOut(int frames)
{
    if (m_overlay)
        m_overlay->FadeOut(frames);
}

void CFadeHandlerSlot::FadeIn(int frames)
{
    if (m_overlay)
        m_overlay->FadeIn(frames);
}

// ---- logo ----

void CLogoScene::OnInit(CSceneContext& ctx)
{
    // The opening runs through three fade ends: FadeOut(1) ends in kEntered and starts a 30-frame
    // fade-in, whose end unlocks the input and enters kShowing; later a 20-frame fade-out ends in
    // kLeave, and Update asks for the title. The handler must be bound before the first fade,
    // since that fade's end drives the chain.
    InheritContext(ctx);
    m_guiDef.LoadFile(ConfigStore().Get("LOGO"));
    AddScreen(this, m_guiDef, "LOGO", m_context);
    m_frames = 0;
    m_fade.Bind(OverlayOf(ctx), this, &CLogoScene::OnFadeEnd);
    // Black at once; the fade's end starts the fade-in.
    m_fade.FadeOut(1);
    SetState(kEntered);
}

void CLogoScene::Process(CSceneContext& ctx)
{
    // The logo has no backdrop of its own: without a clear its name's soft edges would be
    // blended over themselves every frame, thickening and never still.
    if (!ctx.isUpdatePass && m_context.destination)
        m_context.destination->Clear(nullptr);
    Dispatch(ctx);
}

// What a fade end means depends on the state in which it arrives, so whoever starts a fade must
// also set the matching state. An end that arrives in any other state is ignored.
void CLogoScene::OnFadeEnd(CSceneContext& ctx)
{
    switch (GetState()) {
    case kEntered:
        m_fade.FadeIn(30);
        SetState(kFadingIn);
        break;
    case kFadingIn:
        if (ctx.input)
            ctx.input->SetLocked(false);
        SetState(kShowing);
        break;
    case kFadingOut:
        SetState(kLeave);
        break;
    default:
        break;
    }
}

void CLogoScene::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kShowing: {
        // Counted before the comparison, so with kShowFrames at 45 the fade-out starts in the 45th
        // Update of kShowing. Releasing either button ends the wait sooner, and the lock that
        // follows keeps further presses out during the fade.
        ++m_frames;
        bool clicked = ctx.input && (ctx.input->GetButton(kButtonCancel) == kButtonReleased ||
                                     ctx.input->GetButton(kButtonDecide) == kButtonReleased);
        if (m_frames >= kShowFrames || clicked) {
            if (ctx.input)
                ctx.input->SetLocked(true);
            m_fade.FadeOut(20);
            SetState(kFadingOut);
        }
        break;
    }
    case kLeave:
        Jump(this, kSceneTitle);
        // Asked once: a refused jump is not asked for again every frame.
        SetState(-1);
        break;
    default:
        break;
    }
}

// ---- title ----

void CTitleScene::OnInit(CSceneContext& ctx)
{
    // Read before anything is loaded, so that the time spent on the music and the definition file
    // counts against what this frame may still spend on building the screen.
    const std::uint32_t frameStart = platform::WorkClock().NowMs();
    InheritContext(ctx);
    m_nextScene = -1;
    if (ctx.musicPlayer) {
        ctx.musicPlayer->LoadByName("TITLE");
        ctx.musicPlayer->FadeIn(kMusicFade);
    }
    m_guiDef.LoadFile(ConfigStore().Get("TITLE_GUI"));
    CGameMain* root = GameMainOf(ctx);
    bool trueEnd = root && root->Options().trueEndingMark != 0;
    // The screen arrives dark (the scene before faded out): what one frame cannot build waits
    // for the next, and the fade-in starts once the screen is whole.
    m_build.Begin(m_guiDef, trueEnd ? "TITLE2" : "TITLE", frameStart);
    // Tells the first Update that OnInit has already taken a building step in this frame. Without
    // it an unfinished screen would be stepped twice in the set-up frame.
    m_setUpFrame = true;
    if (m_build.Step())
        FinishSetUp(ctx);
    else
        SetState(kBuilding);
}

void CTitleScene::FinishSetUp(CSceneContext& ctx)
{
    // With m_nextScene still at -1 this state means that the scene has arrived: Update shows the
    // pointer and goes to kIdle without waiting for the fade-in. The end of the fade-in sets the
    // same state again, which has the same harmless result.
    SetState(kFadeEnded);
    m_fade.Bind(OverlayOf(ctx), this, &CTitleScene::OnFadeEnd);
    m_fade.FadeIn(kScreenFade);
    // LOAD's screen asks for its pictures as this one fades out: which they are is read under
    // the fade-in, not in the frame of the press (nor in this one, which built the screen).
    if (CanMake(this, kSceneSaveLoad))
        m_workPosted = CScreenPicturesAhead::Instance().PostRead(m_work, ConfigStore().Get("DATA"),
                                                                 CSaveLoadScene::kScreenObject);
    CGameMain* root = GameMainOf(ctx);
    m_title = AddBuiltScreen(this, m_build, m_context);
    CGuiObject* menu = FindIn(m_title, "MENU");
    GuiHandler handler;
    handler.BindMember(this, &CTitleScene::OnButton);
    // Ties a menu button to OnButton with the value that its switch expects. A missing button is
    // logged and returned as null, so the menu works without it; callers must check the result, as
    // the CONTINUE entry does below.
    auto bind = [&](const char* name, int value) {
        auto* button = dynamic_cast<CButton*>(FindIn(menu, name));
        if (button)
            BindHandler(button, handler, value);
        else
            CErrorLog::Instance().Out("title: no button \"%s\"", name);
        return button;
    };
    bind("NEWGAME", kItemNewGame);
    CButton* continueButton = bind("CONTINUE", kItemContinue);
    bind("EXIT", kItemExit);
    bind("LOAD", kItemLoad);
    // Either clear mark is enough. It opens the two dictionary entries here, and in Update it
    // sends NEWGAME to the handover scene instead of the hero selection.
    bool cleared = root && (root->Options().clearMark1 != 0 || root->Options().clearMark2 != 0);
    for (auto [name, value] : {std::pair{"CHARA_DIC", int(kItemCharaDict)}, std::pair{"SOUND_DIC", int(kItemSoundDict)}}) {
        CGuiObject* button = FindIn(menu, name);
        if (!button)
            continue;
        button->SetActive(cleared);
        button->SetVisible(cleared);
        // The caption drawn over a plate is named after it.
        if (CGuiObject* caption = FindIn(menu, std::string(name) + "_T"))
            caption->SetVisible(cleared);
        if (auto* b = dynamic_cast<CButton*>(button))
            BindHandler(b, handler, value);
    }
    if (cleared && menu) {
        // The shift is relative to where the definition places the menu, so the present position
        // has to be read first: a menu at y 200 ends up at 175.
        CDrawState state;
        menu->GetDrawState(state, false);
        menu->SetY(state.y - 25);
    }
    // Must run before the check below, since it sets m_continuePresent. It needs m_title to be in
    // place as well, because it looks for the note in there.
    ContinueSummary(continueButton, ctx);
    // With nothing to resume the entry keeps its place but cannot be chosen, its caption dimmed.
    if (!m_continuePresent) {
        if (continueButton)
            continueButton->SetActive(false);
        if (auto* caption = dynamic_cast<CTextObject*>(FindIn(menu, "CONTINUE_T"))) {
            caption->Renderer().SetTextColor(kUnavailableCaptionColor);
            caption->RenderAntialias4x();
        }
    }
}

const std::string& CTitleScene::DamagedContinueText()
{
    static const std::string text = Utf8ToSjis("中断したマップのデータが壊れていて、再開できません。");
    return text;
}

// Clears both flags and hides the note first, so that each early return leaves a consistent
// answer. A damaged file sets only m_continueDamaged, a whole one only m_continuePresent, and any
// other result, or a missing host, sets neither.
void CTitleScene::ContinueSummary(CButton* button, CSceneContext& ctx)
{
    const std::string path = ContinueFilePath();
    m_continuePresent = false;
    m_continueDamaged = false;
    IStoryHost* host = StoryHostOf(ctx);
    auto* note = dynamic_cast<CTextObject*>(FindIn(m_title, "NOTE"));
    if (note)
        note->SetVisible(false);
    if (!host)
        return;
    CContinueMark mark;
    // Passing the host's progress store lets the read fill it, and the summary used for the
    // tooltip below comes from that same store. The mark receives the chapter that picks the
    // scenario entry.
    const ContinueFileState state = ReadContinueFile(*host, path, &mark, nullptr, &host->Progress());
    if (state == kContinueDamaged) {
        // Left on the disk as it is; the player is told once the title shows.
        CErrorLog::Instance().Out("title: the continue file \"%s\" cannot be resumed", path.c_str());
        m_continueDamaged = true;
        if (note) {
            note->SetLabelText(DamagedContinueText());
            note->RenderAntialias4x();
            note->SetVisible(true);
        } else if (CGameMain* root = GameMainOf(ctx)) {
            root->ShowMessage(DamagedContinueText());
        }
        return;
    }
    if (state != kContinueWhole)
        return;
    m_continuePresent = true;
    const CProgressSummary& summary = host->Progress().Summary();
    // The map the file was saved on: the runner resumes exactly that one.
    CScenarioEntry* entry = host->Scenarios().Find(mark.chapter);
    // The incoming context and the scene's own context hold separate references to the entry, so
    // both are set. The entry is null when the table has none for the marked chapter.
    ctx.sharedEntry.Reset(entry);
    m_context.sharedEntry.Reset(entry);
    if (!button)
        return;
    // The summary is appended to the tooltip that the button already has, so a second call on the
    // same button would add it twice; FinishSetUp calls this once. Without an entry the chapter
    // line shows number 0 and an empty title.
    std::string text = button->GetTooltipText();
    text += "\n" + Utf8ToSjis("■現在のコンテニューデータ");
    text += "\n" + Utf8ToSjis("　主人公：") + (summary.ints[CProgressSummary::kLead] != 0 ? HeroineFullName() : HeroFullName());
    text += "\n" + Utf8ToSjis("　LV　　：") + std::to_string(summary.ints[CProgressSummary::kLeadLevel]);
    text += "\n" + Utf8ToSjis("　第") + std::to_string(entry ? entry->chapter : 0) + Utf8ToSjis("話：") +
            (entry ? entry->title : std::string());
    button->SetTooltipText(text);
}

// Only records the choice as a state; Update acts on it, fades out and pushes the arguments.
// Quitting is the exception, asked for at once: kItemExit has no case of its own and falls to the
// default.
void CTitleScene::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    switch (event->value) {
    case kItemNewGame: SetState(kNewGame); break;
    case kItemLoad: SetState(kLoad); break;
    case kItemContinue: SetState(kContinue); break;
    case kItemCharaDict: SetState(kCharaDict); break;
    case kItemSoundDict: SetState(kSoundDict); break;
    default:
        if (ctx.gameRoot)
            ctx.gameRoot->RequestQuit();
        break;
    }
}

// The check comes before anything changes, so a refused choice leaves the pointer, the music and
// the menu as they were. On success m_nextScene becomes non-negative, and that is how Update tells
// the end of this fade-out from the end of the fade-in. Callers use the result to decide whether
// to push arguments.
bool CTitleScene::Leave(int next, CSceneContext& ctx)
{
    if (!CanMake(this, next)) {
        CErrorLog::Instance().Out("title: the game has no scene of type %d yet; the choice is ignored", next);
        return false;
    }
    m_nextScene = next;
    SetPointer(ctx, false);
    m_fade.FadeOut(kScreenFade);
    if (ctx.musicPlayer)
        ctx.musicPlayer->FadeOut(kMusicFade);
    return true;
}

void CTitleScene::Update(CSceneContext& ctx)
{
    CGameMain* root = GameMainOf(ctx);
    // The set-up frame has spent its budget in OnInit.
    const bool setUpFrame = std::exchange(m_setUpFrame, false);
    switch (GetState()) {
    case kBuilding:
        // While the screen is unfinished the state stays kBuilding, and each later frame takes one
        // step. Once the last step succeeds, control falls through, so the pointer is handled in
        // the frame that finished the set-up.
        if (setUpFrame || !m_build.Step())
            break;
        FinishSetUp(ctx);
        [[fallthrough]];
    case kFadeEnded:
        // Both fades end here. A negative m_nextScene means the fade-in, and the menu opens;
        // otherwise the screen is dark and the jump is due. The state stays kFadeEnded after the
        // jump, which is why m_jumpAsked is needed to keep it from being repeated.
        if (m_nextScene < 0) {
            SetPointer(ctx, true);
            SetState(kIdle);
        } else if (!m_jumpAsked) {
            if (root && root->GetOverlay())
                root->GetOverlay()->HideTip();
            Jump(this, m_nextScene);
            // Asked once: a refused jump is not asked for again every frame.
            m_jumpAsked = true;
        }
        break;
    case kNewGame: {
        bool cleared = root && (root->Options().clearMark1 != 0 || root->Options().clearMark2 != 0);
        if (cleared) {
            Leave(kSceneHandover, ctx);
        } else if (Leave(kSceneHeroSelect, ctx)) {
            HeroSelectArguments{HeroSelectArguments::kFresh}.Push(ctx);
        }
        // The state returns to idle while the fade-out is still running, whether the choice was
        // accepted or refused. OnFadeEnd later brings back kFadeEnded, and m_nextScene then leads
        // to the jump.
        SetState(kIdle);
        break;
    }
    case kLoad:
        if (Leave(kSceneSaveLoad, ctx)) {
            SaveLoadArguments{kSaveLoadFromTitle}.Push(ctx);
            // The save screen opens without a fade of its own to load under: its pictures are
            // decoded while this one fades out.
            CScreenPicturesAhead::Instance().Ask(ConfigStore().Get("DATA"), CSaveLoadScene::kScreenObject);
        }
        SetState(kIdle);
        break;
    case kContinue:
        // Without a continue file the button does nothing.
        if (m_continuePresent && CanMake(this, kSceneScenarioRunner)) {
            // Here the arguments are pushed before Leave, unlike in the cases above. That works
            // because CanMake has already been asked for the same scene, so Leave does not refuse
            // and strand a value on the context.
            ScenarioRunnerArguments{CScenarioRunner::kContinueMap}.Push(ctx);
            Leave(kSceneScenarioRunner, ctx);
        }
        SetState(kIdle);
        break;
    case kCharaDict:
        Leave(kSceneCharaDict, ctx);
        SetState(kIdle);
        break;
    case kSoundDict:
        Leave(kSceneSoundDict, ctx);
        SetState(kIdle);
        break;
    default:
        break;
    }
    // The frame that posted the reading does not also run it. Posted in OnInit, for example, the
    // first Update only clears the flag, and the second runs the first step.
    if (!std::exchange(m_workPosted, false))
        m_work.Run(1);
}

// ---- MAIN panel ----

CMainPanelScene::CMainPanelScene() : m_symbols(std::make_unique<CSymbolManager>()) {}

CMainPanelScene::~CMainPanelScene()
{
    // The clip is held by a raw pointer and is not added as a child, so the scene deletes it
    // itself. The destructor body runs before the members are destroyed, so the clip goes while
    // the symbol manager that created it still exists.
    delete m_clip;
    m_clip = nullptr;
}

void CMainPanelScene::OnInit(CSceneContext& ctx)
{
    if (ctx.input)
        ctx.input->SetCursorVisible(false);
    // The caller pushes a key number, not a path. GetById turns it into the file name and gives an
    // empty string for an unknown number. The symbols must be loaded before the instance is
    // created from them.
    m_symbols->LoadFile(ConfigStore().GetById(MainPanelArguments::Pop(ctx).configId));
    m_clip = m_symbols->CreateInstanceByName("MAIN");
    if (m_clip) {
        m_clip->Reset(ctx);
        // The clip is held inactive during the fade-in; OnFadeEnd activates it when the screen is
        // fully visible.
        m_clip->SetActive(false);
    }
    m_fade.Bind(OverlayOf(ctx), this, &CMainPanelScene::OnFadeEnd);
    m_fade.FadeIn(30);
    SetState(kFadingIn);
}

// The state machine advances on the update pass alone, while the clip gets every pass. As the clip
// is no child of the scene, this call is what updates and draws it.
void CMainPanelScene::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass)
        Update(ctx);
    if (m_clip)
        m_clip->Process(ctx);
}

void CMainPanelScene::OnFadeEnd(CSceneContext& ctx)
{
    if (GetState() == kFadingIn) {
        if (m_clip)
            m_clip->SetActive(true);
        if (ctx.input)
            ctx.input->SetLocked(false);
        SetState(kPlaying);
    } else if (GetState() == kFadingOut) {
        SetState(kLeave);
    }
}

void CMainPanelScene::Update(CSceneContext& ctx)
{
    if (GetState() == kPlaying) {
        auto* clip = dynamic_cast<CMovieClip*>(m_clip);
        bool released = ctx.input && ctx.input->GetButton(kButtonDecide) == kButtonReleased;
        // A missing clip counts as finished.
        if (released || !clip || clip->IsFinished()) {
            if (ctx.input)
                ctx.input->SetLocked(true);
            m_fade.FadeOut(kScreenFade);
            SetState(kFadingOut);
        }
    } else if (GetState() == kLeave) {
        // This panel goes back with ReturnScene instead of naming a scene to jump to, so it can be
        // called from different places. State -1 matches no branch, which keeps the request from
        // being repeated.
        if (ISceneRequests* requests = GetSceneRequests())
            requests->ReturnScene();
        SetState(-1);
    }
}

// ---- hero selection ----

const std::vector<std::string>& HelpTopics()
{
    // Built on the first call and then shared, in the order of the topic numbers from 0 up to
    // kHelpTopicCount - 1.
    static const std::vector<std::string> topics = [] {
        std::vector<std::string> keys;
        for (int i = 0; i < kHelpTopicCount; ++i)
            keys.emplace_back(HelpTopicKey(i));
        return keys;
    }();
    return topics;
}

void RegisterHelpFlags(CProgressStore& store)
{
    for (const std::string& topic : HelpTopics())
        store.SetFlag(topic, 0);
}

void SetUpNewGameProgress(CProgressStore& store, const CScenarioTable& scenarios, int heroine, bool handover)
{
    // "01_C" is the next scenario for both kinds of start. The kinds differ in the reset and in
    // kScenario, which is the entry "HANDOVER" after a handover and "01_C" otherwise. The reset
    // has to precede the writes that follow, or it could wipe them. Help flags are set to 0 only
    // for a fresh start.
    std::int32_t first = scenarios.FindId("01_C");
    CProgressSummary& summary = store.Summary();
    if (handover) {
        store.ResetForHandover();
        summary.ints[CProgressSummary::kScenario] = scenarios.FindId("HANDOVER");
    } else {
        store.Reset();
        RegisterHelpFlags(store);
        summary.ints[CProgressSummary::kScenario] = first;
    }
    store.SetNextScenario(first);
    summary.ints[CProgressSummary::kLead] = heroine;
    for (const char* key : {"PLAYER_MIRETH", "PLAYER_DOVAN"}) {
        std::int32_t id = CharaId(key);
        // A lead the character list does not name stays out of the party.
        if (id < 0) {
            CErrorLog::Instance().Out("new game: no character \"%s\"", key);
            continue;
        }
        store.AddId(id);
        store.GetRoster(id, true);
    }
    // Slot 9 holds the lead's character id, whereas kLead holds just the 0 or 1 choice. With
    // heroine at 1 it is the id of PLAYER_MIRETH, with 0 that of PLAYER_DOVAN.
    summary.ints[9] = CharaId(heroine != 0 ? "PLAYER_MIRETH" : "PLAYER_DOVAN");
}

void CHeroSelectScene::OnInit(CSceneContext& ctx)
{
    const std::uint32_t frameStart = platform::WorkClock().NowMs();
    InheritContext(ctx);
    // Taken from the context now and kept in the scene's own variables, because it is needed only
    // when OK is pressed and SetUpNewGame runs.
    m_context.variables[kVarHandover] = HeroSelectArguments::Pop(ctx).handover;
    m_guiDef.LoadFile(ConfigStore().Get("HERO"));
    if (ctx.musicPlayer) {
        ctx.musicPlayer->LoadByName("STATUS");
        ctx.musicPlayer->FadeIn(kMusicFade);
    }
    // Dark until the screen is whole, as the title.
    m_build.Begin(m_guiDef, "HEROSELECT", frameStart);
    m_setUpFrame = true;
    if (m_build.Step())
        FinishSetUp(ctx);
    else
        SetState(kBuilding);
}

void CHeroSelectScene::FinishSetUp(CSceneContext& ctx)
{
    m_screen = AddBuiltScreen(this, m_build, m_context);
    m_stand = dynamic_cast<CCtrlPanel*>(FindIn(m_screen, "STAND"));
    m_hero = dynamic_cast<CButton*>(FindIn(m_screen, "SUPER"));
    m_heroine = dynamic_cast<CButton*>(FindIn(m_screen, "REAL"));
    m_profile = dynamic_cast<CCtrlPanel*>(FindIn(m_screen, "PROFILE"));
    GuiHandler handler;
    handler.BindMember(this, &CHeroSelectScene::OnButton);
    if (m_hero)
        BindHandler(m_hero, handler, kItemHero);
    if (m_heroine)
        BindHandler(m_heroine, handler, kItemHeroine);
    if (auto* ok = dynamic_cast<CButton*>(FindIn(m_screen, "OK")))
        BindHandler(ok, handler, kItemOk);
    m_fade.Bind(OverlayOf(ctx), this, &CHeroSelectScene::OnFadeEnd);
    m_fade.FadeIn(kScreenFade);
    SetState(kOpening);
    // The screen opens with the heroine chosen. The variable, the highlighted and inactive button
    // and both pages must agree on this, since pressing OK without choosing uses the variable as
    // it stands.
    m_context.variables[kVarChoice] = 1;
    if (m_heroine) {
        m_heroine->SetState(kButtonOver);
        m_heroine->SetActive(false);
    }
    if (m_stand)
        m_stand->SelectByName("MIRETH");
    if (m_profile)
        m_profile->SelectByName("MIRETH");
    m_slideOut.length = 4;
    m_slideOut.edging = -100;
    m_slideIn.length = 6;
    m_slideIn.edging = 100;
    // The stand's resting position is read once, before it has moved. It is the start of the slide
    // out and the end of the slide in, so the stand returns to the same x however often the choice
    // changes.
    CDrawState home;
    if (m_stand)
        m_stand->GetDrawState(home, false);
    m_slideOut.start = home;
    m_slideIn.end = home;
}

// Starts the change of lead: the chosen button goes inactive so that it cannot be chosen again,
// the other becomes active, and the page waits in m_pendingPage until the stand has slid out.
void CHeroSelectScene::Choose(int choice, CSceneContext& ctx)
{
    CButton* chosen = choice == 0 ? m_hero : m_heroine;
    CButton* other = choice == 0 ? m_heroine : m_hero;
    m_context.variables[kVarChoice] = choice;
    if (chosen) {
        chosen->SetState(kButtonOver);
        chosen->SetActive(false);
    }
    if (other)
        other->SetActive(true);
    m_pendingPage = choice == 0 ? "DOVAN" : "MIRETH";
    m_slideOut.end = CDrawState{};
    // The off-screen x belongs to the page, not to the direction: MIRETH uses -180 and DOVAN -200.
    // Choosing 0 slides MIRETH out to -180 and DOVAN in from -200; choosing 1 does the reverse.
    m_slideOut.end.x = choice == 0 ? -180 : -200;
    m_slideIn.start = CDrawState{};
    m_slideIn.start.x = choice == 0 ? -200 : -180;
    m_slideOut.Rewind(false);
    m_slideIn.Rewind(false);
    SetState(kSlidingOut);
}

void CHeroSelectScene::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    // Locked for the whole reaction. After a change of lead the end of kSlidingIn unlocks it
    // again; after OK it stays locked while the scene fades out.
    if (ctx.input)
        ctx.input->SetLocked(true);
    switch (event->value) {
    case kItemHero:
        Choose(0, ctx);
        break;
    case kItemHeroine:
        Choose(1, ctx);
        break;
    case kItemOk:
        SetUpNewGame(ctx);
        if (ctx.input)
            ctx.input->SetCursorVisible(false);
        if (ctx.musicPlayer)
            ctx.musicPlayer->FadeOut(kMusicFade);
        m_context.variables[kVarNextScene] = kSceneScenarioRunner;
        m_fade.FadeOut(kScreenFade);
        SetState(kChosen);
        break;
    default:
        break;
    }
}

void CHeroSelectScene::Leave(int next, CSceneContext& ctx)
{
    SetPointer(ctx, false);
    if (ctx.musicPlayer)
        ctx.musicPlayer->FadeOut(kMusicFade);
    m_context.variables[kVarNextScene] = next;
    m_fade.FadeOut(kScreenFade);
    SetState(kLeaving);
}

void CHeroSelectScene::Update(CSceneContext& ctx)
{
    // The set-up frame has spent its budget in OnInit.
    const bool setUpFrame = std::exchange(m_setUpFrame, false);
    switch (GetState()) {
    case kBuilding:
        if (!setUpFrame && m_build.Step())
            FinishSetUp(ctx);
        break;
    case kIdle:
        // Cancel is read only in kIdle, so it cannot interrupt a slide or a fade-out that has
        // begun.
        if (ctx.input && ctx.input->GetButton(kButtonCancel) == kButtonReleased)
            Leave(kSceneTitle, ctx);
        break;
    case kChosen:
        // kChosen lasts for one Update, which pushes the runner's arguments while the 15-frame
        // fade-out started by OK is still running. They are thus on the context before OnFadeEnd
        // asks for the jump.
        ScenarioRunnerArguments{CScenarioRunner::kNewGame}.Push(ctx);
        SetState(kLeaving);
        break;
    case kSlidingOut:
        m_slideOut.StepForward();
        if (m_stand)
            m_stand->SetX(m_slideOut.output.x);
        // The pages are swapped between the two slides, at the far end of the movement. The slide
        // out is done when its frame reaches 4, the slide in when it reaches 6.
        if (m_slideOut.frame >= m_slideOut.length) {
            if (m_stand)
                m_stand->SelectByName(m_pendingPage);
            if (m_profile)
                m_profile->SelectByName(m_pendingPage);
            SetState(kSlidingIn);
        }
        break;
    case kSlidingIn:
        m_slideIn.StepForward();
        if (m_stand)
            m_stand->SetX(m_slideIn.output.x);
        if (m_slideIn.frame >= m_slideIn.length) {
            if (ctx.input)
                ctx.input->SetLocked(false);
            SetState(kIdle);
        }
        break;
    default:
        break;
    }
}

// Only the opening fade ends in kOpening. Any other fade end here belongs to a fade-out, whose
// starter has already stored the target in kVarNextScene.
void CHeroSelectScene::OnFadeEnd(CSceneContext& ctx)
{
    if (GetState() == kOpening) {
        SetPointer(ctx, true);
        SetState(kIdle);
        return;
    }
    Jump(this, m_context.variables[kVarNextScene]);
}

// Writes the chosen lead and the kept handover value into the host's progress. Without a host the
// progress is left untouched.
void CHeroSelectScene::SetUpNewGame(CSceneContext& ctx)
{
    IStoryHost* host = StoryHostOf(ctx);
    if (!host)
        return;
    SetUpNewGameProgress(host->Progress(), host->Scenarios(), m_context.variables[kVarChoice],
                         m_context.variables[kVarHandover] != 0);
}

} // namespace VDR
