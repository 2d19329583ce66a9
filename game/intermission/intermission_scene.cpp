#include "game/intermission/intermission_scene.h"

#include <utility>

#include "engine/core/error_log.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/gui/help_once.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/audio/bgm_player.h"
#include "game/gui/game_input.h"
#include "game/scene/scene_director.h"
#include "game/gui/scene_requests.h"
#include "game/gui/screen_fade.h"
#include "game/gui/screen_pictures_ahead.h"
#include "game/intermission/inter_status_menu.h"
#include "game/intermission/inter_top_menu.h"
#include "game/intermission/upgrade_page_maker.h"
#include "game/story/save_load_arguments.h"
#include "platform/clock.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

CIntermissionScene* IntermissionOf(CSceneContext& ctx) { return dynamic_cast<CIntermissionScene*>(ctx.ownScene.get()); }

CIntermissionContext* InterContextOf(CSceneContext& ctx) { return dynamic_cast<CIntermissionContext*>(&ctx); }

// ---- nested controller ----

void CInterScreenCache::ResetCurrent(CSceneContext& ctx)
{
    if (ref_ptr<IGuiContainer> screen = TopScene())
        screen->Reset(ctx);
}

void CInterScreenCache::OnExitRequest(CSceneContext& ctx)
{
    if (CIntermissionScene* scene = IntermissionOf(ctx))
        scene->SetState(CIntermissionScene::kLeaveRequested);
}

ref_ptr<IGuiContainer> CInterScreenFactory::CreateScene(int type)
{
    switch (type) {
    case kTopMenu:
        return ref_ptr<IGuiContainer>(new CInterTopMenu, true);
    case kStatusMenu: {
        auto* menu = new CInterStatusMenu;
        menu->pageMaker = std::make_shared<CInterUpgradePageMaker>();
        menu->buildInParts = statusMenuInParts;
        return ref_ptr<IGuiContainer>(menu, true);
    }
    default:
        return {};
    }
}

// ---- scene ----

CIntermissionScene::~CIntermissionScene()
{
    // A handler bound since by the scene that followed (the caller it went back to) stays.
    ReleaseFadeCallback(m_fade, m_fadeTarget);
    // Screens first (they forget the chips they show), then the units with their chips, all
    // before the definitions the panels were made from.
    DeleteAllChildren();
    m_screens = nullptr;
    m_context.ClearUnits();
    m_context.ClearItemHolders();
}

bool CIntermissionScene::CanSave() const
{
    const ref_ptr<CSceneDirector>& director = GetSceneDirector();
    return director && director->GetFactory() && director->GetFactory()->CanCreate(kSaveScene);
}

void CIntermissionScene::SetDatabases(CSceneContext& ctx)
{
    CInterDatabases& dbs = m_context.databases;
    dbs = CInterDatabases{};
    if (IGameDataRoot* data = GameDataOf(ctx)) {
        dbs.progress = &data->Progress();
        dbs.scenarios = &data->Scenarios();
        dbs.characters = &data->Characters();
        dbs.skills = &data->Skills();
        dbs.items = data->ItemRegistry();
        dbs.spirits = data->SpiritRegistry();
        dbs.weapons = data->Weapons();
    }
    m_context.definitions = &m_guiDef;
}

void CIntermissionScene::BindFade(CSceneContext& ctx)
{
    m_fade = ScreenFadeOf(ctx);
    if (!m_fade)
        return;
    IScreenFade::Handler handler;
    handler.BindMember(this, &CIntermissionScene::OnFadeEnd);
    m_fade->SetFadeCallback(handler);
    m_fadeTarget = handler.Target();
}

void CIntermissionScene::StartEntering(CSceneContext& ctx)
{
    SetState(kEntering);
    BindFade(ctx);
    if (ctx.musicPlayer) {
        ctx.musicPlayer->LoadByName("STATUS");
        ctx.musicPlayer->FadeIn(kMusicFadeFrames);
    }
    // SAVE's screen opens without a fade of its own to load under: its pictures are decoded
    // while this one fades in.
    if (!saveDefinitionFile.empty() && CanSave())
        CScreenPicturesAhead::Instance().Ask(saveDefinitionFile, kSaveScreenObject);
    // The selection help opens as the fade-in ends: its window is built during the fade.
    PrepareHelpOnce(kSelectHelpTopic, "INTER_SELECT", m_context.databases.progress, m_context);
    if (m_fade)
        m_fade->FadeIn(kScreenFadeFrames);
    else
        OnFadeEnd(ctx);  // nothing to wait for
}

void CIntermissionScene::OnInit(CSceneContext& ctx)
{
    const std::uint32_t frameStart = platform::WorkClock().NowMs();
    InheritContext(ctx);
    if (!definitionFile.empty())
        m_guiDef.LoadFile(definitionFile);
    SetDatabases(ctx);
    // The scene arrives on a dark screen: what one frame cannot build waits for the next, and
    // the fade-in starts once both screens are made.
    m_setUpStep = 0;
    m_setUpFrame = true;
    SetState(kBuilding);
    // Reading the definitions may have spent the frame's budget already.
    if (platform::WorkClock().NowMs() - frameStart < kSetUpBudgetMs)
        ContinueSetUp(ctx, frameStart);
}

void CIntermissionScene::ContinueSetUp(CSceneContext& ctx, std::uint32_t frameStartMs)
{
    do {
        switch (m_setUpStep++) {
        case 0:
            BuildItemHolders(m_context);
            BuildUnits(m_context);
            break;
        case 1: {
            auto* cache = new CInterScreenCache;
            AddChild(cache, 0);
            m_screens = cache;
            auto* factory = new CInterScreenFactory;
            // Its pages are made a step each below, so that no frame makes them all.
            factory->statusMenuInParts = true;
            cache->SetFactory(ref_ptr<ISceneFactory>(factory, true));
            cache->MakeScreen(CInterScreenFactory::kTopMenu, m_context);
            break;
        }
        case 2:
            // Which pictures the save screen shows: read here, so that the asks cost nothing.
            if (!saveDefinitionFile.empty())
                CScreenPicturesAhead::Instance().Read(saveDefinitionFile, kSaveScreenObject);
            break;
        case 3:
            m_screens->MakeScreen(CInterScreenFactory::kStatusMenu, m_context);
            break;
        case 4:
            // The status menu's further parts, a step each.
            if (auto* status = dynamic_cast<CInterStatusMenu*>(m_screens->Screen(CInterScreenFactory::kStatusMenu)))
                if (status->BuildNextPart(m_context))
                    --m_setUpStep;
            break;
        default:
            m_screens->ShowScene(CInterScreenFactory::kTopMenu, m_context);
            StartEntering(ctx);
            return;
        }
    } while (platform::WorkClock().NowMs() - frameStartMs < kSetUpBudgetMs);
}

void CIntermissionScene::Update(CSceneContext& ctx)
{
    const bool setUpFrame = std::exchange(m_setUpFrame, false);
    switch (GetState()) {
    case kBuilding:
        // The set-up frame has spent its budget in OnInit.
        if (!setUpFrame)
            ContinueSetUp(ctx, platform::WorkClock().NowMs());
        break;
    case kSaveRequested:
        SaveLoadArguments{kSaveLoadFromInter}.Push(ctx);
        if (ctx.gameRoot)
            ctx.gameRoot->HideTip();
        if (ISceneRequests* requests = GetSceneRequests())
            requests->CallScene(kSaveScene, true);
        SetState(kIdle);
        break;
    case kLeaveRequested: {
        if (m_context.valueStack.empty())
            CErrorLog::Instance().Out("intermission: leaving without a result; the title follows");
        IntermissionResult::Pop(m_context).Push(ctx);
        if (ctx.input) {
            ctx.input->SetCursorVisible(false);
            ctx.input->SetLocked(true);
        }
        if (ctx.musicPlayer)
            ctx.musicPlayer->FadeOut(kMusicFadeFrames);
        SetState(kLeaving);
        if (m_fade)
            m_fade->FadeOut(kScreenFadeFrames);
        else
            OnFadeEnd(ctx);
        break;
    }
    default:
        break;
    }
}

void CIntermissionScene::OnFadeEnd(CSceneContext& ctx)
{
    // The overlay calls with a context of its own: the scene's own one holds the input and root.
    CSceneContext& own = m_context;
    switch (GetState()) {
    case kEntering:
        if (own.input) {
            own.input->SetCursorVisible(true);
            own.input->SetLocked(false);
        }
        SetState(kIdle);
        ShowHelpOnce(kSelectHelpTopic, "INTER_SELECT", m_context.databases.progress, own);
        break;
    case kLeaving:
        if (own.gameRoot)
            own.gameRoot->HideTip();
        if (ISceneRequests* requests = GetSceneRequests())
            requests->ReturnScene();
        break;
    default:
        break;
    }
    (void)ctx;
}

void CIntermissionScene::OnMessage(int type, CSceneContext& ctx)
{
    if (type != kSaveScene)
        return;
    if (SaveLoadResult::Pop(ctx).answer == SaveLoadResult::kLoadedBetweenChapters)
        Reset(ctx);
    else
        BindFade(ctx);
}

void CIntermissionScene::Reset(CSceneContext& ctx)
{
    // The chips shown now belong to the units about to go: the pages forget them first.
    if (m_screens) {
        if (auto* top = dynamic_cast<CInterTopMenu*>(m_screens->Screen(CInterScreenFactory::kTopMenu)))
            top->EmptyChipPages();
    }
    m_context.ResetVariables();
    m_context.ClearItemHolders();
    m_context.ClearUnits();
    SetDatabases(ctx);
    BuildItemHolders(m_context);
    BuildUnits(m_context);

    CProgressStore* progress = m_context.databases.progress;
    CScenarioTable* scenarios = m_context.databases.scenarios;
    const std::int32_t chapter = progress ? progress->Summary().ints[CProgressSummary::kScenario] : -1;
    CScenarioEntry* entry = scenarios ? scenarios->Find(chapter) : nullptr;
    if (entry) {
        ctx.sharedEntry.Reset(entry);
        m_context.sharedEntry.Reset(entry);
    } else {
        CErrorLog::Instance().Out("intermission: the loaded chapter %d has no scenario entry; the current one stays",
                                  chapter);
    }
    m_context.SetVariable(CIntermissionContext::kVarChipsBuilt, 1);
    if (m_screens)
        m_screens->ResetCurrent(m_context);
    StartEntering(ctx);
}

} // namespace VDR
