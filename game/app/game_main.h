// The game's root object: it owns the long-lived state (display device, sound factory and
// caches, input, music player, overlay, databases, options, progress) and runs the game inside
// one call of Main: the set-up, the frame loop and the shutdown.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/cache/sound_cache.h"
#include "engine/core/ref_ptr.h"
#include "engine/draw/planes/fast_draw.h"
#include "engine/runtime/app_main_base.h"
#include "engine/runtime/frame_rate_timer.h"
#include "engine/sound/sound_object_factory.h"
#include "game/app/game_input_object.h"
#include "game/app/game_options.h"
#include "game/app/overlay_manager.h"
#include "game/app/scenario_runner.h"
#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/data/item_effects.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/spirit_effects.h"
#include "game/data/weapon_info.h"
#include "game/audio/bgm_player.h"
#include "game/gui/scene_context.h"
#include "game/map/world/battle_record.h"
#include "game/story/dict_host.h"
#include "game/story/story_root.h"

namespace VDR {

class CHelpDefinitions;
class CSceneStack;

// The game's title (window caption and message-box caption), CP932.
const std::string& GameTitle();
// The quit confirmation's text, CP932.
const std::string& QuitQuestion();
// Whether the current folder is a game's folder (its key table can be read). When it is not,
// tells the player so (the standard error stream and, where one can be shown, a message box),
// naming the folder and how to start the game; nothing is made.
bool CheckGameFolder();

class CGameMain : public orvascoEngine::CAppMainBase,
                  public IGameRoot,
                  public IGameInputHost,
                  public IMusicVolume,
                  public IOptionsHost,
                  public IStoryHost,
                  public IGameDataRoot,
                  public IStoryRoot,
                  public IDictHost {
public:
    // Builds the display device of the calling thread: the root is made on the application
    // thread once its window exists.
    CGameMain();
    ~CGameMain() override;

    int Main() override;

    // IGameRoot
    void RequestQuit() override;
    // The quit question in the game's window (for a system without message boxes); YES
    // confirms the close. False when it cannot be shown (no frame running, no quit panel).
    bool AskQuitInWindow();
    void ShowTip(CTooltipArea* area, CSceneContext& ctx) override;
    void HideTip() override;
    CFaceTable* GetFaceTable() override { return &m_faces; }
    CSymbolManager* GetOverlaySymbols() override { return m_overlay ? &m_overlay->Symbols() : nullptr; }
    orvascoEngine::ISoundCache* GetSoundCache() override { return &m_seCache; }
    IScreenFade* GetScreenFade() override { return m_overlay.get(); }
    void OpenHelp(int topic, CSceneContext& ctx) override;
    // Measured once from the help file the key table names.
    std::vector<CScreenRows> HelpStripRows() override;
    void PrepareHelp(int topic) override;
    void SetScenesActive(bool active) override;
    bool AreScenesActive() override;
    IGameInput* InputObject() override;

    // IGameInputHost
    bool IsFadeIdle() override { return !m_overlay || m_overlay->IsFadeIdle(); }
    void ToggleFullScreen() override;
    void SetFrameRate(int fps) override;

    // IMusicVolume and IOptionsHost: where the options' volumes go.
    void SetVolume(std::int32_t attenuation) override;
    void SetSoundEffectVolume(std::int32_t attenuation) override;
    // The switch becomes the map battle's grid flag, which every cell's overlay reads.
    void SetMapGrid(std::uint8_t on) override;

    // The options' frame-skip setting becomes the root's.
    void ApplyFrameSkip() override { m_frameSkip = m_options.frameSkip != 0; }
    // Scenes whose every frame must be drawn turn the skip off while they run.
    void SetFrameSkip(bool skip) { m_frameSkip = skip; }
    // Whether the frame loop may skip the draw pass of a late frame now.
    bool IsFrameSkipOn() const { return m_frameSkip; }
    // Empties the sound-effect cache and reads its list again.
    void ReloadSeList() override;
    // Whether the world record behind the progress record loads whole (battle: its battle
    // number).
    bool CanResumeMap(orvascoEngine::ISaveArchive* archive, std::int32_t* battle) override;
    // The map battle sets it when a map ends.
    void SetEndFlag() { m_endFlag = 1; }
    std::uint8_t EndFlag() const { return m_endFlag; }
    // Loads every game database named by the key table; what failed is logged. Scenes call it
    // through the boot scene.
    void LoadGameData();

    // IStoryRoot and IDictHost: the key table.
    // IStoryRoot: the options' save-list page and clear marks, the cleared flag.
    std::string KeyValue(const std::string& key) override;
    std::string SaveFolder() override;
    std::int32_t GetSaveListPage() override { return m_options.saveListPage; }
    void SetSaveListPage(std::int32_t page) override { m_options.saveListPage = page; }
    CClearMarks GetClearMarks() override;
    int StoreClearMarks(const CClearMarks& marks) override;
    bool IsGameCleared() override { return m_cleared; }
    void SetGameCleared(bool cleared) override { m_cleared = cleared; }
    void ShowMessage(const std::string& text) override;
    // IDictHost: what the dictionaries read and write of the root.
    void ShowDictCaution(bool show) override;
    int MusicLevel() override { return m_options.musicVolume; }
    void SetMusicLevel(int level) override { m_options.musicVolume = level; }
    bool ClearedWithBothLeads() override { return m_options.clearMark1 != 0 && m_options.clearMark2 != 0; }

    COverlayManager* GetOverlay() { return m_overlay.get(); }
    CGameInput* GetInput() { return m_input.get(); }
    CBgmPlayer* GetMusicPlayer() { return m_musicPlayer.get(); }
    CSceneStack* GetSceneControl() { return m_scenes; }
    // The context the frames run with (null outside Main): tests read its value stack.
    const CSceneContext* FrameContext() const { return m_frameContext; }
    CGameOptions& Options() { return m_options; }
    CProgressStore& Progress() override { return m_progress; }
    CScenarioTable& Scenarios() override { return m_scenarios; }
    CCharaDatabase& Characters() override { return m_characters; }
    CAbilityRegistry& Skills() override { return m_skills; }
    CFaceTable& Faces() override { return m_faces; }
    CAbilityRegistry* ItemRegistry() override { return &m_items; }
    CAbilityRegistry* SpiritRegistry() override { return &m_spirits; }
    CWeaponTable* Weapons() override { return &m_weapons; }
    CSpiritRegistry& Spirits() { return m_spirits; }
    CItemRegistry& Items() { return m_items; }
    orvascoEngine::CSoundCache& SoundEffects() { return m_seCache; }
    orvascoEngine::CSoundObjectFactory& SoundFactory() { return m_soundFactory; }
    orvascoEngine::CFastDraw* GetDisplay() { return m_display.get(); }

    // Called after each frame (tests dump frames and script input through it); may be null.
    std::function<void(CGameMain&, int frame)> afterFrame;

private:
    bool SetUp(CSceneContext& ctx);
    bool SetUpLists(CSceneContext& ctx);
    void RunFrame(CSceneContext& ctx);
    void Shutdown(bool ranLoop);

    std::unique_ptr<orvascoEngine::CFastDraw> m_display;
    orvascoEngine::CSoundObjectFactory m_soundFactory;
    std::unique_ptr<CGameInput> m_input;
    std::unique_ptr<CBgmPlayer> m_musicPlayer;
    std::unique_ptr<COverlayManager> m_overlay;
    // The help file's definitions and the topics built ahead, shared by the help windows and
    // the strips' measure.
    std::shared_ptr<CHelpDefinitions> m_helpDefinitions;
    std::optional<std::vector<CScreenRows>> m_helpRows;
    bool m_frameSkip = true;
    // Set after a good or true ending; the hand-over into a new cycle reads it.
    bool m_cleared = false;
    CSceneStack* m_scenes = nullptr;
    CSceneContext* m_frameContext = nullptr;
    orvascoEngine::CBgmCache m_bgmCache;
    orvascoEngine::CSoundCache m_seCache;
    CFaceTable m_faces;
    CCharaDatabase m_characters;
    CWeaponTable m_weapons;
    CSpiritRegistry m_spirits;
    CAbilityRegistry m_skills;
    CItemRegistry m_items;
    CScenarioTable m_scenarios;
    CGameOptions m_options;
    CProgressStore m_progress;
    // The one battle record of the run, in the root context for the battle presentation.
    CBattleRecord m_battleRecord;
    orvascoEngine::ref_ptr<orvascoEngine::CFrameRateTimer> m_timer;
    int m_frame = 0;
    std::uint8_t m_endFlag = 0;
};

} // namespace VDR
