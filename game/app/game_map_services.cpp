/*
 * Connects a map battle to the game's root object. The scene's constructor puts the databases,
 * panel definitions and effect symbols into its world before a battle loads; loading a battle
 * prepares the world again and then reads it, and the map screen is built from those same
 * definitions. The battle's loading and the screen's set-up share one event-command object. The
 * remaining calls pass on to free map functions or to the root, and without a root they fall back
 * to null, false or no action.
 */
#include "game/app/game_map_services.h"

#include "game/app/config_store.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/map_settings.h"
#include "game/scene/scene_stack.h"
#include "game/audio/se_helpers.h"
#include "game/gui/yes_no_dialog.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/world/battle_data.h"
#include "game/map/world/map_unit.h"
#include "game/map/command/map_end.h"
#include "game/map/view/effect_layer.h"
#include "game/map/events/map_screen.h"
#include "game/map/events/map_state_list.h"
#include "game/map/events/event_map_tables.h"
#include "game/map/view/forecast_panel.h"
#include "game/map/view/map_pictures_ahead.h"
#include "game/map/script/script_builders.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/states/state_table.h"
#include "game/map/states/state_stack.h"
#include "game/map/world/world.h"

namespace VDR {

using orvascoEngine::ref_ptr;

namespace {

// The fade's completion handler: runs its action once, however often the overlay calls it.
struct FadeDone {
    std::function<void()> done;
    void operator()(CSceneContext&)
    {
        // The action is moved out and the member cleared before the call, so a second call, even
        // one made from inside the action, finds nothing to run. A moved-from std::function has no
        // guaranteed state, hence the explicit null.
        std::function<void()> action = std::move(done);
        done = nullptr;
        if (action)
            action();
    }
};

} // namespace

CGameMapServices::CGameMapServices(CGameMain* root) : m_root(root)
{
    if (m_root) {
        CGameMain* r = m_root;
        m_settings = std::make_unique<CMapSettingsOfOptions>(r->Options(), r, r, [r] { r->ApplyFrameSkip(); });
    }
}

CGameMapServices::~CGameMapServices() = default;

// The holders are base classes listed ahead of CSlgScene, so the services exist when their address
// is passed on, and they and the definitions are destroyed after the scene.
CGameSlgScene::CGameSlgScene(CGameMain* root) : CMapServicesHolder(root), CSlgScene(&services)
{
    // This has to come before PrepareWorld, which reads the "SLG" file only while the world's
    // definitions are empty.
    readAhead = CMapPicturesAhead::Instance().TakeDefinitions(ConfigStore().Get("SLG"));
    if (readAhead)
        World().guiDef = readAhead.get();
    services.PrepareWorld(World());
}

void CGameMapServices::PrepareWorld(CSlgWorld& world)
{
    if (m_root) {
        CMapDatabases& db = world.databases;
        db.characters = &m_root->Characters();
        db.progress = &m_root->Progress();
        db.items = &m_root->Items();
        db.weapons = m_root->Weapons();
        db.faces = &m_root->Faces();
        db.spirits = &m_root->Spirits();
        db.scenarios = &m_root->Scenarios();
        // The phase-start upkeep applies skills and items through the strategies' registries:
        // the game's, for the strategies the map makes from now on and for those a continue file
        // made before the world had its databases.
        if (auto* factory = dynamic_cast<CAiFactory*>(world.aiFactory)) {
            // The factory gets the registries first because the loop below copies them from it;
            // empty unit entries and strategies of another type are skipped.
            factory->SetRegistries(AiRegistries{&m_root->Skills(), &m_root->Items()});
            for (auto& [id, unit] : world.units)
                if (auto* strategy = unit ? dynamic_cast<CAiStrategyBase*>(unit->ai.get()) : nullptr)
                    strategy->SetRegistries(factory->Registries());
        }
    }
    // The map's panels and effects: the definitions of "SLG" and the symbols of "MAP_EFFECT",
    // read once per scene (a resume after a start finds them loaded).
    if (world.guiDef && world.guiDef->Definitions().empty()) {
        const std::string file = ConfigStore().Get("SLG");
        if (!file.empty())
            world.guiDef->LoadFile(file);
    }
    if (world.symbols && !world.symbols->IsLoaded()) {
        const std::string file = ConfigStore().Get("MAP_EFFECT");
        if (!file.empty())
            world.symbols->LoadFile(file);
    }
}

std::unique_ptr<IBattleData> CGameMapServices::LoadBattleData(int battleNumber, CSlgWorld& world)
{
    // Repeating this for a prepared world is cheap: the same pointers are bound again and loaded
    // files are not reread.
    PrepareWorld(world);
    return LoadBattleDataOf(battleNumber, world, world.guiDef, &m_eventCommands);
}

void CGameMapServices::SetUpMapScreen(CEffectLayer& layer, CSlgSceneContext& ctx)
{
    CSlgWorld& world = ctx.world;
    MapScreenParts parts;
    parts.forecastPanel = [](int side, CSlgWorld& w) -> CGuiObject* {
        auto* panel = new CForecastPanel(side);
        if (w.guiDef)
            panel->OnInit(*w.guiDef);
        return panel;
    };
    parts.yesNoDialog = [](CSlgWorld& w) -> CGuiObject* {
        auto* dialog = new CYesNoDialog();
        if (w.guiDef)
            dialog->OnInit(*w.guiDef);
        return dialog;
    };
    VDR::SetUpMapScreen(layer, ctx, world.guiDef, parts);
    // A resumed map's next message is not known: only a fresh start asks for its first ones.
    if (world.IsFreshStart())
        m_eventCommands.textAhead.AskFirst(world);
    else
        m_eventCommands.textAhead.Clear();
}

void CGameMapServices::ShowPanelItem(CEffectLayer& layer, bool show, int index)
{
    // The VDR:: qualifier is needed: the bare name would find this method, whose parameters match,
    // and recurse without end.
    VDR::ShowPanelItem(layer, show, index);
}

void CGameMapServices::FillForecastPanel(CEffectLayer& layer, int index, CMapUnit* unit, int mode, int value,
                                         int hpDamage, int enDamage)
{
    VDR::FillForecastPanel(layer, index, unit, mode, value, hpDamage, enDamage);
}

std::unique_ptr<CSlgStateTable> CGameMapServices::CreateStateTable(int factoryId)
{
    return CreateSpecialStateTable(factoryId);
}

ref_ptr<IGuiContainer> CGameMapServices::CreateState(int id, CSlgWorld& world) { return MakeMapState(id, world); }

void CGameMapServices::CommitMapResult(CSlgWorld& world, int outcome)
{
    if (CProgressStore* store = ProgressStore())
        VDR::CommitMapResult(world, *store, outcome);
}

CProgressStore* CGameMapServices::ProgressStore() { return m_root ? &m_root->Progress() : nullptr; }

bool CGameMapServices::CanShowBattleAnimation()
{
    CSceneStack* scenes = m_root ? m_root->GetSceneControl() : nullptr;
    return scenes && scenes->GetFactory() && scenes->GetFactory()->CanCreate(kSceneBattleDemo);
}

bool CGameMapServices::IsBattleMusicChangeOn() { return m_root && m_root->Options().musicChange != 0; }

IMapSettings* CGameMapServices::MapSettings() { return m_settings.get(); }

bool CGameMapServices::IsScreenFadedOut()
{
    COverlayManager* overlay = m_root ? m_root->GetOverlay() : nullptr;
    // A fade still running towards dark does not count as dark yet; IsScreenFading reports true
    // during that time.
    if (!overlay || !overlay->IsFadeIdle())
        return false;
    // Idle after a fade towards dark, still drawn: the screen is dark.
    return overlay->Fade().GetDirection() == 0 && overlay->Fade().IsVisible();
}

bool CGameMapServices::IsScreenFading()
{
    COverlayManager* overlay = m_root ? m_root->GetOverlay() : nullptr;
    return overlay && !overlay->IsFadeIdle();
}

void CGameMapServices::StartFade(bool out, int frames, std::function<void()> done)
{
    COverlayManager* overlay = m_root ? m_root->GetOverlay() : nullptr;
    // With no overlay the action runs at once, before StartFade returns, so a caller waiting for
    // the fade's end still goes on.
    if (!overlay) {
        if (done)
            done();
        return;
    }
    CFadeOverlay::Handler handler;
    handler.Bind(ref_ptr<FadeDone>(new FadeDone{std::move(done)}, true));
    // Set before the fade starts, so even a fade that ended at once would find its handler.
    overlay->SetFadeCallback(handler);
    if (out)
        overlay->FadeOut(frames);
    else
        overlay->FadeIn(frames);
}

void CGameMapServices::SetEndFlag()
{
    if (m_root)
        m_root->SetEndFlag();
}

void CGameMapServices::AskMapPicturesAhead()
{
    // The "SLG" name is also what the scene's constructor takes the definitions by, so both must
    // use the same key.
    CMapPicturesAhead::Instance().Ask(ConfigStore().Get("SLG"), ConfigStore().Get("MAP_EFFECT"));
}

void CGameMapServices::HideTip()
{
    if (m_root)
        m_root->HideTip();
}

void CGameMapServices::NoteArrival(int characterId)
{
    // The numbers form a set, so a character arriving twice is kept once; negative ids are
    // ignored. This changes the record in memory only and writes no file.
    if (m_root && characterId >= 0)
        m_root->Options().keptNumbers.insert(characterId);
}

void CGameMapServices::SetFrameSkip(int flag)
{
    if (!m_root)
        return;
    // A negative flag returns to the player's option, 0 turns the skip off and any positive value
    // turns it on; the stored option itself does not change. After 0 for a scene, -1 restores
    // whatever the options say.
    if (flag < 0)
        m_root->ApplyFrameSkip();
    else
        m_root->SetFrameSkip(flag != 0);
}

} // namespace VDR
