#include "game/app/game_main.h"

#include <filesystem>
#include <system_error>

#include "engine/core/error_log.h"
#include "engine/core/mt_random.h"
#include "engine/core/sjis_text.h"
#include "engine/files/data_file.h"
#include "engine/files/key_value_store.h"
#include "engine/files/name_list.h"
#include "engine/files/write_queue.h"
#include "engine/runtime/app_window.h"
#include "engine/sound/direct_sound.h"
#include "engine/sound/midi_output.h"
#include "engine/sound/pcm_stream.h"
#include "engine/window/key_input.h"
#include "engine/window/mouse_input.h"
#include "game/app/config_store.h"
#include "game/app/game_scene_factory.h"
#include "game/app/globals.h"
#include "game/scene/scene_stack.h"
#include "game/data/boot_load.h"
#include "game/data/story_files.h"
#include "game/gui/ability_look.h"
#include "game/audio/se_helpers.h"
#include "game/audio/sound_globals.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/world/world.h"
#include "game/map/rules/skill_hooks.h"
#include "game/map/rules/spirit_hooks.h"
#include "game/map/view/map_pictures_ahead.h"
#include "game/tables/keyword_count.h"
#include "platform/clock.h"
#include "platform/font_rasterizer.h"
#include "platform/frame_yield.h"
#include "platform/stop_signals.h"
#include "platform/window_message.h"
#include "platform/window_system.h"

namespace VDR {

using namespace orvascoEngine;

namespace {

constexpr const char* kConfigFile = "data1/config.xml";

// Reads one name a line, each under its line index.
int ReadLines(const std::string& path, const std::function<void(int, const std::string&)>& put)
{
    CDataFile file;
    file.SetSizeLimit(kMaxTextFileBytes);
    int r = file.Read(path);
    if (r != 0)
        return r;
    std::string line;
    for (int i = 0; file.ReadLine(&line) == 0; ++i)
        put(i, line);
    return 0;
}

} // namespace

const std::string& GameTitle()
{
    static const std::string title = "Lanterns of the Ashmoor";
    return title;
}

const std::string& QuitQuestion()
{
    static const std::string text = Utf8ToSjis("本当に終了してよろしいですか？");
    return text;
}

bool CheckGameFolder()
{
    CDataFile probe;
    probe.SetSizeLimit(kMaxTextFileBytes);
    if (probe.Read(kConfigFile) == 0)
        return true;
    std::error_code failed;
    const std::string folder = Utf8ToSjis(std::filesystem::current_path(failed).string().c_str());
    const std::string japanese =
        Utf8ToSjis("ゲームのフォルダではありません: ") + folder + Utf8ToSjis(" に ") + kConfigFile +
        Utf8ToSjis(" がありません。\nゲームのフォルダ (見本のゲームは demo/) で起動するか、./run.sh で起動してください。");
    const std::string english = "Not a game folder: " + folder + " has no " + kConfigFile +
                                ".\nStart the game in its folder (the sample game: demo/) or with ./run.sh.";
    // Said on stderr only: a box would wait for someone to click it, and a script that
    // started the game in the wrong folder would wait with it.
    CErrorLog::Instance().Out("%s\n%s", japanese.c_str(), english.c_str());
    return false;
}

CGameMain::CGameMain() : m_display(CFastDraw::CreateForThread())
{
    // What spirits, skills and items do to map units is the map's; the registries forward to it.
    m_spirits.SetUnitHooks(&SpiritUnitHooks());
    m_skills.SetUnitHooks(&SkillUnitHooks());
    m_items.SetUnitHooks(&ItemUnitHooks());
    // Their icons, texts and buttons are screen definitions, read with the registries.
    InstallAbilityLook(m_spirits);
    InstallAbilityLook(m_skills);
    InstallAbilityLook(m_items);
}

CGameMain::~CGameMain()
{
    m_seCache.Clear();
    m_bgmCache.Clear();
}

int CGameMain::Main()
{
    CSceneContext ctx;
    m_frameContext = &ctx;
    auto stack = std::make_unique<CSceneStack>();
    bool ready = SetUp(ctx);
    if (ready) {
        stack->SetFactory(ref_ptr<ISceneFactory>(new CGameSceneFactory(this), true));
        m_scenes = stack.get();
        // The first update pass carries out the jump to the boot scene.
        stack->JumpScene(0);
        ready = true;
    }
    if (ready && !SetUpLists(ctx))
        ready = false;
    // The keyword counts of the test builds tell what the game does with a folder's files, read
    // by its own loaders in its own order, from what tests do with worlds they build by hand.
    VDR_KEYWORD_FOLDER_PLAY();
    while (ready && IsAppValid()) {
        RunFrame(ctx);
        // SIGTERM or SIGINT: end as a confirmed quit does, without asking.
        if (int signal = platform::TakeStopSignal()) {
            CErrorLog::Instance().Out("signal %d: quitting", signal);
            Close();
        }
    }
    // A signal that came while the frame loop was ending some other way (a quit confirmed by a
    // question that was up when it came) ends the game the same way: it is taken here, or the
    // watch on untaken signals would end the game by force while it saves and lets go.
    if (int signal = platform::TakeStopSignal())
        CErrorLog::Instance().Out("signal %d: quitting", signal);
    // The scenes go first: they hold the overlay's fade handler, the input and the music.
    m_scenes = nullptr;
    stack.reset();
    m_frameContext = nullptr;
    Shutdown(ready);
    m_timer.Release();
    return 0;
}

bool CGameMain::SetUp(CSceneContext& ctx)
{
    // The Ogg streams come from the plug-in module the process loaded at start.
    m_soundFactory.GetSettings()->GetStreamFactory()->GetClassTable().Set("ogg", "CVorbisStream");
    // The MIDI font loads on a worker while the logo shows, so the first jingle finds it ready.
    StartMidiSynth();
    // The font configuration is read while the boot loads, not in the logo's first frame.
    platform::LoadFontConfigAhead();
    LoadOptions(&m_options);
    m_display->SetDisplay(m_options.fullScreen != 0, 0, 0, m_options.colorDepth);
    platform::WindowSystem().ShowSystemCursor(false);
    m_timer = make_ref<CFrameRateTimer>();
    m_timer->SetFPS(30);
    SetMainApp(true);
    CMtRandom::Shared().Seed(platform::Clock().NowMs());
    ctx.gameRoot.Reset(this);
    ctx.destination = &m_display->GetBackPlane();
    m_input = std::make_unique<CGameInput>(this, std::make_unique<CMouseInput>(), std::make_unique<CKeyInput>(false));
    ctx.input = m_input.get();
    m_bgmCache.SetFactory(&m_soundFactory);
    m_bgmCache.SetWaveMode(true, true);
    ref_ptr<IBgmCache> musicCache;
    musicCache.Reset(&m_bgmCache);
    m_musicPlayer = std::make_unique<CBgmPlayer>(musicCache);
    ctx.musicPlayer = m_musicPlayer.get();
    ctx.battleRecord.Reset(&m_battleRecord);
    SoundGlobals().musicVolume = 0;
    m_seCache.SetFactory(&m_soundFactory);
    m_seCache.SetTrigger(1);
    // Without an audio device every sound is silent: said once here, and by no sound file.
    if (!IsDirectSoundUsable())
        CErrorLog::Instance().Out("sound: no audio device, the game runs silent");
    // Effects are decoded one a frame from the boot on, so none decodes in the frame it plays.
    m_seCache.SetLoadAhead(true);
    SoundGlobals().soundEffectVolume = 0;
    m_overlay = std::make_unique<COverlayManager>(&m_options);
    m_options.Apply(this, this);
    ApplyFrameSkip();
    return true;
}

bool CGameMain::SetUpLists(CSceneContext& ctx)
{
    // Without its key table the game has nothing to show: say which file is missing and end.
    if (!CheckGameFolder())
        return false;
    LoadConfig(&ConfigStore(), kConfigFile);
    m_bgmCache.LoadList(ConfigStore().Get("BGM"), false);
    m_bgmCache.LoadNames(ConfigStore().Get("BGM_ID"));
    ReadLines(ConfigStore().Get("BGM_ID"), [](int i, const std::string& name) { GlobalTables().musicNames.Add(name, i); });
    LoadSeTable(&m_seCache, ConfigStore().Get("SE"), ConfigStore().Get("SE_ID"));
    m_seCache.SetDisabled(false);
    m_overlay->OnInit(ctx);
    // The help file the key table names is read by the first window and kept for the game's
    // later windows.
    m_helpDefinitions = std::make_shared<CHelpDefinitions>();
    m_overlay->SetHelpWindowMaker(
        [helpDefinitions = m_helpDefinitions] { return new CHelpWindow(ConfigStore().Get("HELP"), helpDefinitions); });
    m_overlay->Symbols().SetGraphicByName(&m_input->Cursor(), "CURSOL_G", 0, 0);
    m_input->SetCursorVisible(false);
    m_input->SetLocked(true);
    return true;
}

void CGameMain::RunFrame(CSceneContext& ctx)
{
    // Workers' bulk loads give way to the frame's work on a process kept to one core.
    platform::BeginFrameWork();
    const std::uint32_t frameStart = platform::WorkClock().NowMs();
    ctx.isUpdatePass = true;
    m_input->Process(ctx);
    m_scenes->Process(ctx);
    m_overlay->Process(ctx);
    if (!(m_frameSkip && m_timer->IsSkipFrame())) {
        ctx.isUpdatePass = false;
        m_scenes->Process(ctx);
        m_overlay->Process(ctx);
        m_input->Process(ctx);
        m_display->Present(nullptr, true);
    }
    m_musicPlayer->Update();
    m_seCache.Update();
    // Help topics asked for ahead are built one a frame.
    if (m_helpDefinitions)
        m_helpDefinitions->PrepareNext();
    // The next map's definitions, read ahead in frames with time to spare.
    CMapPicturesAhead::Instance().RunFrameWork(frameStart);
    platform::EndFrameWork();
    m_timer->WaitFrame();
    if (afterFrame)
        afterFrame(*this, m_frame);
    ++m_frame;
}

void CGameMain::Shutdown(bool ranLoop)
{
    // Saves still being written reach the disk before the game ends.
    orvascoEngine::FinishQueuedWrites();
    if (ranLoop)
        SaveOptions(m_options, std::string(kSaveFolder) + "\\");
    m_input.reset();
    m_musicPlayer.reset();
    m_overlay.reset();
    m_helpDefinitions.reset();
}

std::string CGameMain::KeyValue(const std::string& key) { return ConfigStore().Get(key); }

std::string CGameMain::SaveFolder() { return kSaveFolder; }

CClearMarks CGameMain::GetClearMarks()
{
    CClearMarks marks;
    marks.hero = m_options.clearMark1 != 0;
    marks.heroine = m_options.clearMark2 != 0;
    marks.trueEnd = m_options.trueEndingMark != 0;
    return marks;
}

int CGameMain::StoreClearMarks(const CClearMarks& marks)
{
    m_options.clearMark1 = marks.hero ? 1 : 0;
    m_options.clearMark2 = marks.heroine ? 1 : 0;
    m_options.trueEndingMark = marks.trueEnd ? 1 : 0;
    // The notices' first frame does not wait for the disk: the record is written on the save
    // worker, which the shutdown waits for before its own store of the options.
    QueueSaveOptions(m_options, std::string(kSaveFolder) + "\\");
    return 0;
}

void CGameMain::ShowMessage(const std::string& text)
{
    if (platform::WindowSystem().ShowMessageBox(text, GameTitle(), platform::kMessageBoxOk) == platform::kAnswerNone)
        CErrorLog::Instance().Out("%s", text.c_str());
}

void CGameMain::RequestQuit()
{
    if (IApplication* app = GetApp())
        if (IAppWindow* window = app->GetWindow())
            window->SendMessage(platform::kMessageClose, 0, 0);
}

bool CGameMain::AskQuitInWindow()
{
    if (!m_frameContext || !m_overlay)
        return false;
    return m_overlay->AskQuit(ConfigStore().Get("QUIT"), [this] {
        if (IApplication* app = GetApp())
            app->ConfirmClose();
    }, *m_frameContext);
}

void CGameMain::ShowTip(CTooltipArea* area, CSceneContext& ctx)
{
    if (m_overlay)
        m_overlay->ShowTip(area, ctx);
}

void CGameMain::OpenHelp(int topic, CSceneContext& ctx)
{
    if (m_overlay)
        m_overlay->OpenHelp(topic, ctx);
}

std::vector<CScreenRows> CGameMain::HelpStripRows()
{
    if (!m_helpRows) {
        if (!m_helpDefinitions)
            return {};
        m_helpRows = MeasureHelpStrips(*m_helpDefinitions->For(ConfigStore().Get("HELP")));
    }
    return *m_helpRows;
}

void CGameMain::PrepareHelp(int topic)
{
    if (m_helpDefinitions)
        m_helpDefinitions->Prepare(ConfigStore().Get("HELP"), topic);
}

void CGameMain::SetScenesActive(bool active)
{
    if (m_scenes)
        m_scenes->SetActive(active);
}

bool CGameMain::AreScenesActive() { return m_scenes && m_scenes->IsActive(); }

IGameInput* CGameMain::InputObject() { return m_input.get(); }

bool CGameMain::CanResumeMap(orvascoEngine::ISaveArchive* archive, std::int32_t* battle)
{
    if (!archive)
        return false;
    // A scratch world: the live game is untouched whatever the file holds.
    CAiFactory aiFactory;
    CSlgWorld world;
    world.aiFactory = &aiFactory;
    if (!world.LoadWorld(archive))
        return false;
    *battle = world.BattleNumber();
    return true;
}

void CGameMain::HideTip()
{
    if (m_overlay)
        m_overlay->HideTip();
}

void CGameMain::ToggleFullScreen()
{
    if (m_overlay)
        m_overlay->ClearTips();
    bool toFull = !m_display->IsFullScreen();
    m_options.fullScreen = toFull ? 1 : 0;
    m_display->SetDisplay(toFull, 0, 0, toFull ? m_options.colorDepth : 0);
    platform::WindowSystem().ShowSystemCursor(false);
}

void CGameMain::SetFrameRate(int fps)
{
    if (m_timer)
        m_timer->SetFPS(static_cast<std::uint32_t>(fps));
}

void CGameMain::SetVolume(std::int32_t attenuation)
{
    if (m_musicPlayer)
        m_musicPlayer->SetVolume(attenuation);
    SoundGlobals().musicVolume = attenuation;
}

void CGameMain::SetSoundEffectVolume(std::int32_t attenuation) { SoundGlobals().soundEffectVolume = attenuation; }

void CGameMain::SetMapGrid(std::uint8_t on) { MapGridFlag = on; }

void CGameMain::ReloadSeList()
{
    m_seCache.ReloadList(ConfigStore().Get("SE"));
}

void CGameMain::LoadGameData()
{
    CBootReaders readers;
    readers.nameList = orvascoEngine::LoadNameList;
    readers.lineTable = LoadLineTable;
    readers.weapons = [this](const std::string& path) {
        LoadWeaponFile(&m_weapons, path, GlobalWeaponFileNames());
        return 0;
    };
    readers.skills = [this](const std::string& path) {
        m_skills.Load(path);
        return 0;
    };
    readers.spirits = [this](const std::string& path) {
        m_spirits.Load(path);
        return 0;
    };
    readers.items = [this](const std::string& path) {
        m_items.Load(path);
        return 0;
    };
    VDR::LoadGameData([](const std::string& key) { return ConfigStore().Get(key); },
                      {&m_faces, &m_characters, &m_scenarios}, readers);
}

void CGameMain::ShowDictCaution(bool show)
{
    if (m_overlay)
        m_overlay->ShowLayer4(show);
}

} // namespace VDR
