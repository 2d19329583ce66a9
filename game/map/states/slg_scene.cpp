#include "game/map/states/slg_scene.h"

#include <optional>
#include <set>

#include "engine/core/error_log.h"
#include "engine/files/save_archive.h"
#include "engine/files/write_queue.h"
#include "game/data/ability_effect.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/data/story_files.h"
#include "game/gui/scene_context.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/audio/bgm_player.h"
#include "game/gui/game_input.h"
#include "game/map/view/map_view.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/map_pictures_ahead.h"
#include "game/map/world/map_services.h"
#include "game/map/states/state_stack.h"
#include "game/map/states/state_table.h"
#include "game/map/view/status_panels.h"
#include "game/map/view/turn_display.h"
#include "game/map/view/unit_sprite.h"
#include "platform/clock.h"
#include "game/gui/ability_look.h"

namespace VDR {

// The state stack, running empty, ends the map through this scene state.
static_assert(CSlgStateStack::kMapEndState == slg_scene_state::kMapEnd);

using orvascoEngine::CErrorLog;
using orvascoEngine::CSaveArchive;

namespace {

void LoadingArchive(CSaveArchive& ar, const std::vector<std::uint8_t>& bytes)
{
    ar.SetStoring(false);
    *ar.GetBuffer() = bytes;
    *ar.GetReadIndex() = 0;
}

// Every picture of the map's panels and effects goes to the picture store's worker, decoded
// while the opening fade runs and kept for the map: a panel built later copies pixels instead
// of reading its file (the status pages' full-screen plate alone takes a frame's budget, more
// on a busy machine).
void PreparePanelPictures(CSpriteDb& sprites)
{
    for (const auto& numbered : sprites.Entries())
        sprites.PreparePlane(numbered.first, true);
}

} // namespace

bool ReadContinueRecord(const std::vector<std::uint8_t>& bytes, CProgressStore* store, CSlgWorld& world,
                        std::int32_t chapter)
{
    CSaveArchive ar;
    {
        // A dry run into new objects: nothing changes unless all three records are whole and the
        // mark names the map.
        LoadingArchive(ar, bytes);
        CProgressStore probeStore;
        if (probeStore.Load(&ar) != 0)
            return false;
        CSlgWorld probeWorld;
        probeWorld.aiFactory = world.aiFactory;
        if (!probeWorld.LoadWorld(&ar))
            return false;
        CContinueMark mark;
        if (!ReadContinueMark(&ar, &mark) || mark.battle != probeWorld.BattleNumber() ||
            (chapter != kAnyChapter && mark.chapter != chapter))
            return false;
    }
    LoadingArchive(ar, bytes);
    // The dry run read this very record whole into a fresh store, and a store's load depends
    // on the bytes alone: it cannot fail now, so only the world's load is asked.
    CProgressStore skipped;
    (store ? store : &skipped)->Load(&ar);
    return world.LoadWorld(&ar);
}

bool CheckContinueFile(const std::string& path, IAiFactory* aiFactory)
{
    CSaveArchive ar;
    ar.SetStoring(false);
    if (ar.Load(path, kMaxContinueFileBytes) != 0)
        return false;
    CSlgWorld world;
    world.aiFactory = aiFactory;
    CProgressStore store;
    return ReadContinueRecord(*ar.GetBuffer(), &store, world);
}

CContinueMark MapMarkOf(CSlgWorld& world)
{
    CContinueMark mark;
    mark.chapter = world.scenario ? world.scenario->id : -1;
    mark.battle = world.BattleNumber();
    return mark;
}

bool ContinueFileIsOfMap(const std::string& path, const CContinueMark& map, const CProgressSummary* live)
{
    CSaveArchive ar;
    ar.SetStoring(false);
    if (ar.Load(path, kMaxContinueFileBytes) != 0)
        return false;
    CAiFactory aiFactory;
    CSlgWorld probe;
    probe.aiFactory = &aiFactory;
    CProgressStore saved;
    if (!ReadContinueRecord(*ar.GetBuffer(), &saved, probe, map.chapter))
        return false;
    // The mark's chapter was compared above and its battle is the one the file's world holds.
    return ContinueFileIsOf({map.chapter, probe.BattleNumber()}, saved.Summary(), map.chapter,
                            map.battle, live);
}

bool ContinueFileIsOfMap(const std::string& path, CSlgWorld& world)
{
    const CProgressStore* live = WorldProgress(world);
    return ContinueFileIsOfMap(path, MapMarkOf(world), live ? &live->Summary() : nullptr);
}

CSlgScene::CSlgScene(IMapServices* services) : CSlgScene(services, std::make_unique<CSlgWorld>()) {}

CSlgScene::CSlgScene(IMapServices* services, std::unique_ptr<CSlgWorld> world)
    : CSceneBase<CSlgSceneContext>(*world), m_world(std::move(world)), m_services(services),
      m_continuePath(ContinueFilePath())
{
    m_world->services = services;
    m_world->aiFactory = &m_aiFactory;
    m_world->symbols = &m_symbols;
    m_world->guiDef = &GetGuiDef();
    m_world->frameWork = &m_work;
}

CSlgScene::~CSlgScene()
{
    // The stack first, then the effect layer, then the map view: states and effects still
    // refer to what comes after them.
    m_world->stateStack = nullptr;
    m_world->frameWork = nullptr;
    m_table = nullptr;
    DeleteChild(2);
    m_world->effectLayer = nullptr;
    DeleteChild(1);
    m_world->map.Release();
    // Whatever else the scene holds goes while the world it may read is still here.
    DeleteAllChildren();
}


void CSlgScene::OnInit(CSceneContext& ctx)
{
    m_input = ctx.input;
    m_setUpFrame = true;
    m_opening = true;
    PostFrameWork();
    SetState(slg_scene_state::kRunning);
    CSlgWorld& world = *m_world;
    world.InitVariables();
    const MapBattleArguments args = MapBattleArguments::Pop(ctx);
    const int battle = args.battle;
    world.SetBattleNumber(battle);
    if (battle >= 0) {
        world.SetExpertIndex(args.selector);
        if (args.selector < 0)
            world.SetExpertSwitchedOff(true);
    }
    InheritContext(ctx);
    world.battleRecord = ctx.battleRecord;
    world.scenario = ctx.sharedEntry;
    world.gameData = GameDataOf(ctx);
    if (battle < 0)
        ResumeBattle(ctx);
    else
        StartBattle(ctx);
    if (m_effectLayer && m_effectLayer->turnDisplay)
        m_effectLayer->turnDisplay->UpdateInfoText(world);
    // A map that ended before its screen was built takes nothing over.
    CMapPicturesAhead::Instance().LetGo();
}

void MapBattleArguments::Push(CSceneContext& ctx) const
{
    if (battle >= 0)
        ctx.PushValue(selector);
    ctx.PushValue(battle);
}

MapBattleArguments MapBattleArguments::Pop(CSceneContext& ctx)
{
    MapBattleArguments args;
    args.battle = ctx.TakeValue();
    if (args.battle >= 0)
        args.selector = ctx.TakeValue();
    return args;
}

void MapBattleResult::Push(CSceneContext& ctx) const
{
    ctx.PushValue(result);
    ctx.PushValue(battle);
}

MapBattleResult MapBattleResult::Pop(CSceneContext& ctx)
{
    MapBattleResult end;
    end.battle = ctx.TakeValue();
    end.result = ctx.TakeValue();
    return end;
}

void CSlgScene::Abort(const char* why, int result)
{
    CErrorLog::Instance().Out("map battle: %s; the map ends", why);
    MapEndResult{result}.Push(m_context);
    m_world->SetBattleNumber(-1);
    SetState(slg_scene_state::kMapEnd);
}

void CSlgScene::AbortFreshStart(const char* why)
{
    CErrorLog::Instance().Out("map battle: %s; the map ends as lost, for the title", why);
    MapEndResult{MapEndResult::kLeftForTitle}.Push(m_context);
    SetState(slg_scene_state::kMapEnd);
}

bool CSlgScene::BuildScreen()
{
    CSlgWorld& world = *m_world;
    auto* layer = new CEffectLayer();
    AddChild(layer, 1);
    m_effectLayer = layer;
    world.effectLayer = layer;
    if (m_services)
        m_services->SetUpMapScreen(*layer, m_context);
    if (!world.map) {
        auto map = orvascoEngine::make_ref<CSlgMap>();
        const std::string file = world.BattleData() ? world.BattleData()->MapFile() : std::string();
        if (!map->Load(file))
            return false;
        world.SetMap(map);
    }
    // The cell overlays draw the map's square graphics from the scene's definitions.
    if (world.guiDef) {
        world.LoadGridGraphics(*world.guiDef);
        PreparePanelPictures(world.guiDef->GetSymbols().Sprites());
    }
    if (world.symbols)
        PreparePanelPictures(world.symbols->Sprites());
    // What the scene before asked for is the caches' now.
    CMapPicturesAhead::Instance().HandOver();
    return true;
}

void CSlgScene::BuildStack(bool extraStep, int first)
{
    CSlgWorld& world = *m_world;
    auto* stack = new CSlgStateStack();
    AddChild(stack, 2);
    m_stack = stack;
    world.stateStack = stack;
    const int factoryId = world.BattleData() ? world.BattleData()->FactoryId() : -1;
    std::unique_ptr<CSlgStateTable> table = CreateSlgStateTable(factoryId, world);
    // The set-up frame holds the map's loading already: the panels follow in the next frames.
    table->DeferPanelBuilding(true);
    table->RegisterStates(m_context);
    table->RegisterEventStates(m_context);
    if (extraStep)
        table->RegisterExtraStates(world);
    if (!table->CanCreate(first)) {
        CErrorLog::Instance().Out("map battle: no state %d to start with; starting the map flow", first);
        first = map_state::kTop;
        SetState(slg_scene_state::kRunning);
    }
    m_table = table.get();
    stack->SetFactory(orvascoEngine::ref_ptr<ISceneFactory>(table.release(), true));
    stack->JumpScene(first);
}

void CSlgScene::StartBattle(CSceneContext& ctx)
{
    CSlgWorld& world = *m_world;
    world.SetFreshStart(true);
    const int battle = world.BattleNumber();
    std::unique_ptr<IBattleData> data = m_services ? m_services->LoadBattleData(battle, world) : nullptr;
    if (!data) {
        AbortFreshStart("the battle list cannot be read");
        return;
    }
    world.SetBattleData(std::move(data));
    if (!BuildScreen()) {
        AbortFreshStart("the map file was refused");
        return;
    }
    if (world.BattleData())
        world.BattleData()->CheckPlaces(world.CellCount());
    BuildStack(true, map_state::kTop);
    CProgressStore* store = m_services ? m_services->ProgressStore() : nullptr;
    if (store) {
        const CProgressSummary& summary = store->Summary();
        world.SetBpTotal(summary.ints[CProgressSummary::kBp]);
        world.SetFpTotal(summary.ints[CProgressSummary::kFp]);
        world.SetProficiency(summary.ints[CProgressSummary::kProficiency]);
    }
}

void CSlgScene::ResumeBattle(CSceneContext& ctx)
{
    CSlgWorld& world = *m_world;
    CSaveArchive ar;
    ar.SetStoring(false);
    CProgressStore* store = m_services ? m_services->ProgressStore() : nullptr;
    // The file must be of the chapter the map runs under: its battle list is that chapter's.
    const std::int32_t chapter = world.scenario ? world.scenario->id : -1;
    if (ar.Load(m_continuePath, kMaxContinueFileBytes) != 0 ||
        !ReadContinueRecord(*ar.GetBuffer(), store, world, chapter)) {
        Abort("the continue file is missing, damaged or of another map");
        return;
    }
    world.SetFreshStart(false);
    const int battle = world.BattleNumber();
    // The file is whole from here on: going back to it would fail the same way again, so a map
    // that cannot be set up ends for the title (which tells the player), keeping the file.
    std::unique_ptr<IBattleData> data = m_services ? m_services->LoadBattleData(battle, world) : nullptr;
    if (!data) {
        Abort("the battle list of the resumed map cannot be read", MapEndResult::kLeftForTitle);
        return;
    }
    world.SetBattleData(std::move(data));
    // The battle list was read anew above; the units get back what the file does not hold.
    world.RestoreAfterLoad();
    if (!BuildScreen()) {
        Abort("the map file of the resumed map was refused", MapEndResult::kLeftForTitle);
        return;
    }
    if (world.BattleData())
        world.BattleData()->CheckPlaces(world.CellCount());
    // The units stand on their cells again.
    for (const auto* list : {&world.playerIds, &world.enemyIds, &world.neutralIds}) {
        for (std::int32_t id : *list)
            GetUnitSpriteAnimations(id);
    }
    const int cursor = world.CursorCell();
    if (cursor >= 0 && world.map)
        world.map->CenterOnCell(cursor);
    SetState(slg_scene_state::kResumed);
    BuildStack(false, map_state::kContinueStart);
}

CUnitSpriteAnimations* CSlgScene::GetUnitSpriteAnimations(int unitId)
{
    CSlgWorld& world = *m_world;
    CMapUnit* unit = world.FindUnit(unitId);
    if (!unit || !world.map || unit->placement.cell < 0 || unit->placement.cell >= world.map->CellCount())
        return nullptr;
    CMapCell* cell = DrawnCell(world, unit->placement.cell);
    if (!cell)
        return nullptr;
    // The picture stands on the cell's unit layer, where moves, arrivals and unit changes find
    // it. One picture per unit: one left on another cell goes.
    for (int i = 0; i < world.map->CellCount(); ++i) {
        CMapCell* other = DrawnCell(world, i);
        if (!other || other == cell || UnitIdOfLayerObject(other->FindChild(CMapCell::kUnitLayer)) != unitId)
            continue;
        other->DeleteChild(CMapCell::kUnitLayer);
        if (other->Model().unitId == unitId)
            other->Model().unitId = -1;
    }
    CSymbolManager* symbols = unit->mapSymbols ? unit->mapSymbols.get() : world.symbols;
    std::unique_ptr<CUnitSprite> sprite = BuildUnitSprite(*unit, symbols);
    auto* set = static_cast<CUnitSpriteAnimations*>(sprite->FindChild(0));
    cell->SetUnit(unitId, sprite.release());
    return set;
}

int CSlgScene::SaveInterruptedBattle()
{
    CSlgWorld& world = *m_world;
    CProgressStore* store = m_services ? m_services->ProgressStore() : nullptr;
    CSaveArchive ar;
    ar.SetStoring(true);
    if (store) {
        CProgressSummary& summary = store->Summary();
        const char* lead = summary.ints[CProgressSummary::kLead] == 1 ? "MIRETH" : "DOVAN";
        if (CMapUnit* unit = world.FindUnitByName(lead))
            summary.ints[CProgressSummary::kLeadLevel] = unit->status.level;
        store->Serialize(&ar);
    } else {
        CProgressStore empty;
        empty.Serialize(&ar);
    }
    // The track playing now is the one the resumed map plays again.
    if (CBgmPlayer* music = m_context.musicPlayer)
        world.musicNumber = music->GetState() == CBgmPlayer::Stopped ? -1 : music->GetTrack();
    world.SaveWorld(&ar);
    StoreContinueMark(&ar, MapMarkOf(world));
    return ar.Save(m_continuePath);
}

void CSlgScene::RetireEndedMap(int result)
{
    CSlgWorld& world = *m_world;
    // Battle -1: the map goes back to the continue file (the in-map LOAD, the continue panel's
    // SAVE, the L key), which must stay. Without a decided outcome the map was interrupted
    // (the system menu's way to the title): its file is what CONTINUE resumes.
    if (world.BattleNumber() < 0 || (result != MapEndResult::kWon && !m_decided))
        return;
    // Reading the file, removing it and syncing its folder wait for the disk: the write queue's
    // worker does it, in order with the saves before it, and every later read of the file
    // waits for it.
    const CContinueMark map = MapMarkOf(world);
    const CProgressStore* progress = WorldProgress(world);
    std::optional<CProgressSummary> live;
    if (progress)
        live = progress->Summary();
    const std::string path = m_continuePath;
    orvascoEngine::QueueFileJob(path, [path, map, live] {
        return ContinueFileIsOfMap(path, map, live ? &*live : nullptr) ? RetireContinueFile(path) : 0;
    });
}

void CSlgScene::Process(CSceneContext& ctx)
{
    m_context.isUpdatePass = ctx.isUpdatePass;
    // A reference: a state may replace the world's map while it runs.
    orvascoEngine::ref_ptr<CSlgMap> map = m_world->map;
    if (ctx.isUpdatePass) {
        const std::uint32_t frameStartMs = platform::WorkClock().NowMs();
        Update(ctx);
        if (map)
            map->Process(m_context);
        UpdateChildren(m_context);
        if (m_table && !m_setUpFrame)
            BuildPanels(frameStartMs);
        m_setUpFrame = false;
    } else {
        // The screen starts each frame on the back plane's fill colour, as it was made: a
        // background smaller than the screen leaves black around it, not earlier frames' pixels.
        if (m_context.destination)
            m_context.destination->Clear(nullptr);
        if (map)
            map->Process(m_context);
        DrawChildren(m_context);
    }
}

void CSlgScene::PostFrameWork()
{
    using Ran = orvascoEngine::CFrameWorkQueue::Ran;
    m_work.Clear();
    // Looked up as each runs: the set-up makes the layer and the table after this.
    m_work.Post([this] {
        if (!m_effectLayer || !m_effectLayer->BuildWaitingPart())
            return Ran::kNothing;
        return m_effectLayer->WaitingParts() > 0 ? Ran::kMore : Ran::kDone;
    });
    m_work.Post([this] {
        if (!m_table || m_table->PendingPanelCount() == 0)
            return Ran::kNothing;
        return m_table->BuildPendingPanels(1) > 0 ? Ran::kMore : Ran::kDone;
    });
    // Listing the pictures is no frame's work of its own: the first of them runs in its place.
    m_work.Post([this] {
        CollectPictureSteps();
        return Ran::kNothing;
    });
}

void CSlgScene::BuildPanels(std::uint32_t frameStartMs)
{
    // The opening ends with the first frame that shows the map: from then on a panel built
    // is a frame the player sees, so only a few a frame.
    if (m_opening)
        m_opening = m_services && (m_services->IsScreenFadedOut() || m_services->IsScreenFading());
    if (m_opening)
        m_work.RunWithin(frameStartMs, kOpeningPanelBudgetMs);
    else
        m_work.Run(kPanelsPerFrame);
}

void CSlgScene::CollectPictureSteps()
{
    CSlgWorld& world = *m_world;
    std::vector<std::function<void()>> steps;
    // The marks of the spirits in effect, which the status panels show (FillStatusIcons).
    if (const CAbilityRegistry* spirits = world.databases.spirits) {
        steps.push_back([spirits] {
            for (int id : kEffectFlagSpirits)
                LoadAbilityGraphicPictures(*spirits, id);
        });
    }
    std::set<std::int32_t> faces;
    for (const auto* list : {&world.playerIds, &world.enemyIds, &world.neutralIds}) {
        for (std::int32_t id : *list) {
            const CMapUnit* unit = world.FindUnit(id);
            if (unit && unit->status.faceNumber >= 0)
                faces.insert(unit->status.faceNumber);
        }
    }
    if (world.BattleData())
        world.BattleData()->CollectScriptFaces(&faces);
    for (std::int32_t face : faces) {
        steps.push_back([this, face] {
            IGameDataRoot* root = GameDataOf(m_context);
            if (CFaceEntry* entry = root ? root->Faces().Find(face) : nullptr)
                entry->LoadPictures();
        });
    }
    // What the states show of their own: a map weapon's cut-in, an arrival's clip.
    for (int id = 0; m_table && id <= map_state::kLastBuiltIn; ++id)
        if (auto* ahead = dynamic_cast<IPicturesAhead*>(m_table->Find(id)))
            ahead->CollectPictureSteps(m_context, &steps);
    for (std::function<void()>& step : steps) {
        m_work.Post([step = std::move(step)] {
            step();
            return orvascoEngine::CFrameWorkQueue::Ran::kDone;
        });
    }
}

void CSlgScene::Update(CSceneContext& ctx)
{
    CSlgWorld& world = *m_world;
    switch (GetState()) {
    case slg_scene_state::kRunning:
        if (world.idle && m_input && m_input->IsKeyPushed(kAbortKeyCode)) {
            MapEndResult{MapEndResult::kLost}.Push(m_context);
            world.SetBattleNumber(-1);
            SetState(slg_scene_state::kMapEnd);
        }
        break;
    case slg_scene_state::kBattleDemoAsked:
        SetState(slg_scene_state::kCallBattleDemo);
        FadeStep();
        break;
    case slg_scene_state::kMapEnd: {
        const MapEndResult end = MapEndResult::Pop(m_context);
        MapBattleResult{end.result, world.BattleNumber()}.Push(ctx);
        RetireEndedMap(end.result);
        // The runner sets the map up again. The ask goes to the picture store's worker in this
        // frame.
        if (end.PlayedAgain() && m_services) {
            m_work.PostAtOnce([this] {
                m_services->AskMapPicturesAhead();
                return orvascoEngine::CFrameWorkQueue::Ran::kDone;
            });
        }
        if (m_services)
            m_services->SetEndFlag();
        if (ctx.musicPlayer)
            ctx.musicPlayer->FadeOut(30);
        SetState(slg_scene_state::kEnding);
        FadeStep();
        break;
    }
    default:
        break;
    }
}

void CSlgScene::FadeStep()
{
    if (!m_services) {
        OnFadeComplete();
        return;
    }
    if (m_services->IsScreenFadedOut()) {
        OnFadeComplete();
        return;
    }
    m_services->StartFade(true, 15, [this] { OnFadeComplete(); });
}

void CSlgScene::OnFadeComplete()
{
    switch (GetState()) {
    case slg_scene_state::kCallBattleDemo:
        if (m_services)
            m_services->HideTip();
        if (GetSceneRequests())
            GetSceneRequests()->CallScene(kBattleDemoSceneType, true);
        SetState(slg_scene_state::kRunning);
        break;
    case slg_scene_state::kBattleDemoBack:
        SetState(slg_scene_state::kBattleDemoDone);
        if (m_input)
            m_input->SetLocked(false);
        break;
    case slg_scene_state::kEnding:
        if (m_services)
            m_services->HideTip();
        // A ring left in its opening or closing glide keeps the mouse paused: the next scene
        // would never see a click.
        if (m_input) {
            m_input->SetDragSuspended(false);
            m_input->SetMousePaused(false);
        }
        if (GetSceneRequests())
            GetSceneRequests()->ReturnScene();
        SetState(slg_scene_state::kRunning);
        break;
    case slg_scene_state::kResumed:
        if (m_stack)
            m_stack->SetActive(true);
        SetState(slg_scene_state::kRunning);
        break;
    default:
        SetState(slg_scene_state::kRunning);
        break;
    }
}

void CSlgScene::OnMessage(int message, CSceneContext& ctx)
{
    if (message != kBattleDemoSceneType)
        return;
    SetState(slg_scene_state::kBattleDemoBack);
    if (m_services)
        m_services->StartFade(false, 15, [this] { OnFadeComplete(); });
    else
        OnFadeComplete();
}

} // namespace VDR
