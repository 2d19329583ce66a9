// The map battle's services in the running game: the battle-list reader, the map screen's
// parts, the map's built-in states from their list, the result commit, the options and the
// application's screen (fades, tip, frame skip, end flag).
#pragma once

#include <memory>
#include <vector>

#include "game/map/events/map_event_commands.h"
#include "game/map/world/map_services.h"
#include "game/map/states/slg_scene.h"

namespace VDR {

class CGameMain;
class CMapSettingsOfOptions;

class CGameMapServices : public IMapServices {
public:
    // root: not owned, may be null (no progress store, settings or screen then); it outlives
    // the services.
    explicit CGameMapServices(CGameMain* root);
    ~CGameMapServices() override;

    // Binds the game's databases, the map's GUI definitions and effect symbols into a world
    // that is about to start or resume (done by LoadBattleData; the definitions load once).
    void PrepareWorld(CSlgWorld& world);

    std::unique_ptr<IBattleData> LoadBattleData(int battleNumber, CSlgWorld& world) override;
    void SetUpMapScreen(CEffectLayer& layer, CSlgSceneContext& ctx) override;
    void ShowPanelItem(CEffectLayer& layer, bool show, int index) override;
    void FillForecastPanel(CEffectLayer& layer, int index, CMapUnit* unit, int mode, int value, int hpDamage,
                           int enDamage) override;
    std::unique_ptr<CSlgStateTable> CreateStateTable(int factoryId) override;
    // The state of id's row in the map's state list (map_state_list.h).
    orvascoEngine::ref_ptr<IGuiContainer> CreateState(int id, CSlgWorld& world) override;
    void CommitMapResult(CSlgWorld& world, int outcome) override;
    CProgressStore* ProgressStore() override;
    bool CanShowBattleAnimation() override;
    bool IsBattleMusicChangeOn() override;
    IMapSettings* MapSettings() override;
    bool IsScreenFadedOut() override;
    bool IsScreenFading() override;
    void StartFade(bool out, int frames, std::function<void()> done) override;
    void SetEndFlag() override;
    void HideTip() override;
    void AskMapPicturesAhead() override;
    void SetFrameSkip(int flag) override;
    // The options record keeps the character among the arrived ones (saved with the options).
    void NoteArrival(int characterId) override;

private:
    CGameMain* m_root;
    CMapEventCommands m_eventCommands;
    std::unique_ptr<CMapSettingsOfOptions> m_settings;
};

// Holds the services ahead of the scene that keeps a pointer to them.
struct CMapServicesHolder {
    explicit CMapServicesHolder(CGameMain* root) : services(root) {}
    CGameMapServices services;
};

// Holds the map's panel definitions when they were read ahead (while an adventure ran): they
// outlive the scene's objects built from them, as the scene's own definitions do.
struct CMapDefinitionsHolder {
    std::unique_ptr<CGuiDef> readAhead;
};

// The map-battle scene of the game, with its own services.
class CGameSlgScene : private CMapServicesHolder, private CMapDefinitionsHolder, public CSlgScene {
public:
    // The world has the game's databases before a resume reads the continue file into it. The
    // panel definitions read ahead for the map are taken whole: the set-up frame does not read
    // the file again.
    explicit CGameSlgScene(CGameMain* root);
    CGameMapServices& Services() { return services; }
    CGuiDef& GetGuiDef() override { return readAhead ? *readAhead : CSlgScene::GetGuiDef(); }
    // Whether the scene took the definitions read ahead.
    bool TookDefinitionsReadAhead() const { return readAhead != nullptr; }
};

} // namespace VDR
