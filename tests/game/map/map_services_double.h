// Recording doubles of the map services and the input object, and a host that runs a map state
// stack on a world the way the map scene does.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/data/progress_store.h"
#include "game/gui/game_input.h"
#include "game/map/view/effect_layer.h"
#include "game/map/events/map_state_list.h"
#include "game/map/world/map_services.h"
#include "game/map/states/state_stack.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"
#include "tests/game/gui/recording_input.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {

// Buttons read what the test sets; the pointer side keeps what it is asked (CRecordingInput),
// and a glide ends at once when the test sets glidesEndAtOnce (the status pages wait for theirs).
class CMapInput : public CRecordingInput {
public:
    int GetButton(int type) override { return locked || type < 0 || type > 2 ? 0 : buttons[type]; }
    void ResetMouse() override
    {
        buttons[0] = buttons[1] = 0;
        CRecordingInput::ResetMouse();
    }
    bool IsLocked() const override { return locked; }
    // Locking also resets the mouse state, as the real input does.
    void SetLocked(bool value) override
    {
        locked = value;
        if (value)
            ResetMouse();
    }

    int buttons[3] = {0, 0, 0};
    bool locked = false;
};

// The map's built-in states by what they serve, as the fixtures install them.
namespace state_group {
// The unit's command ring, its moves, the attack chains with the weapon ring, the reach walk,
// the target choice and the confirmation, the small commands, the status pages, the turn menu
// and the wait of a number of frames.
inline const std::vector<int> kCommands = {5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                           16, 17, 32, 33, 34, 35, 36, 37, 39, 67};
// The continue start, the battle loop, the result, the announcement, the penalty, the options,
// the in-map save and the system menu.
inline const std::vector<int> kOutcomes = {1, 2, 41, 43, 69, 48, 49, 50};
// The spirit and item commands, the unit list, the spirit search and the sortie.
inline const std::vector<int> kSelections = {25, 26, 27, 29, 30, 31, 45, 46, 54};
// The scripts' unit states (arrival, removal, swap, cut-in, exit, weapons), the effect wait, the
// scripted battle and the message log.
inline const std::vector<int> kScriptEvents = {55, 56, 57, 58, 59, 60, 65, 66, 68};
// What every services double makes from the map's state list, whatever its makers: the phases and the map's top, the
// exchange's and the map weapon's steps, the spirit's use, the phase change, the victory check,
// the pointer's glide, the view's scroll and the event states.
inline const std::set<int> kAlwaysMade = {0,  3,  4,  18, 19, 20, 21, 22, 23, 24, 28, 40,
                                          42, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80};
} // namespace state_group

// Records what the core asks (every call of the services, none dropped); a state of an id in fromList comes from the map's state list
// (a test's stand-in for one is filed over it), any other from the test's makers, else none.
class CRecordingMapServices : public IMapServices {
public:
    using Maker = std::function<orvascoEngine::ref_ptr<IGuiContainer>(CSlgWorld&)>;

    std::unique_ptr<IBattleData> LoadBattleData(int battleNumber, CSlgWorld&) override
    {
        calls.push_back("load " + std::to_string(battleNumber));
        return battleDataMaker ? battleDataMaker(battleNumber) : nullptr;
    }
    void SetUpMapScreen(CEffectLayer&, CSlgSceneContext&) override { calls.push_back("setup"); }
    void ShowPanelItem(CEffectLayer&, bool show, int index) override
    {
        calls.push_back(std::string(show ? "show " : "hide ") + std::to_string(index));
    }
    void FillForecastPanel(CEffectLayer&, int index, CMapUnit* unit, int mode, int value, int hpDamage,
                           int enDamage) override
    {
        calls.push_back("fill " + std::to_string(index) + " " + std::to_string(unit ? unit->id : -1));
        forecasts.push_back({index, unit ? unit->id : -1, mode, value, hpDamage, enDamage});
    }
    // What each forecast panel was filled with: panel, unit id, mode, value, HP and EN damage.
    struct Forecast {
        int index, unit, mode, value, hpDamage, enDamage;
        bool operator==(const Forecast&) const = default;
    };
    std::vector<Forecast> forecasts;
    // The map kinds' tables from stateTables when it is set (none otherwise).
    std::unique_ptr<CSlgStateTable> CreateStateTable(int factoryId) override
    {
        calls.push_back("table " + std::to_string(factoryId));
        return stateTables ? stateTables(factoryId) : nullptr;
    }
    orvascoEngine::ref_ptr<IGuiContainer> CreateState(int id, CSlgWorld& world) override
    {
        created.push_back(id);
        if (fromList.count(id))
            return MakeMapState(id, world);
        auto it = makers.find(id);
        return it == makers.end() ? orvascoEngine::ref_ptr<IGuiContainer>() : it->second(world);
    }
    // The map's own state for each of ids, with the world's command sources or the given ones.
    void MakeFromList(const std::vector<int>& ids)
    {
        for (int id : ids)
            makers[id] = [id](CSlgWorld& world) { return MakeMapState(id, world); };
    }
    void MakeFromList(const std::vector<int>& ids, const CommandSources& sources)
    {
        for (int id : ids)
            makers[id] = [id, sources](CSlgWorld& world) { return MakeMapState(id, world, sources); };
    }
    void CommitMapResult(CSlgWorld&, int outcome) override { calls.push_back("commit " + std::to_string(outcome)); }
    CProgressStore* ProgressStore() override { return &store; }
    IMapSettings* MapSettings() override { return settings; }

    std::function<std::unique_ptr<IBattleData>(int)> battleDataMaker;
    std::map<int, Maker> makers;
    std::set<int> fromList = state_group::kAlwaysMade;
    std::vector<int> created;
    std::function<std::unique_ptr<CSlgStateTable>(int)> stateTables;
    // Every frame-skip request, in order.
    void SetFrameSkip(int flag) override { skips.push_back(flag); }
    std::vector<int> skips;
    // What the map asks of the screen and the game root, kept for the tests to read: each fade
    // (toward dark or clear, and its frames; it ends at once, as without a screen), the tips taken
    // away, the end flags set, the characters noted as arrived and the map pictures asked ahead.
    struct Fade {
        bool out;
        int frames;
        bool operator==(const Fade&) const = default;
    };
    void StartFade(bool out, int frames, std::function<void()> done) override
    {
        fades.push_back({out, frames});
        if (done)
            done();
    }
    void HideTip() override { ++tipsHidden; }
    void SetEndFlag() override { ++endFlags; }
    void NoteArrival(int characterId) override { arrivals.push_back(characterId); }
    void AskMapPicturesAhead() override { ++picturesAsked; }
    std::vector<Fade> fades;
    int tipsHidden = 0;
    int endFlags = 0;
    std::vector<int> arrivals;
    int picturesAsked = 0;
    std::vector<std::string> calls;
    CProgressStore store;
    IMapSettings* settings = nullptr;
};

// The recording services under the name the frame-skip tests use (every services double keeps
// the frame-skip requests).
class CSkipRecordingServices : public CRecordingMapServices {};

// Runs a state stack as the map scene's child 2, on the map scene's context over the world.
class CStackHost {
public:
    // ownScene: the map scene the states see (one with definitions of its own, for the states
    // that build their panels from the scene's); a plain container unless given.
    explicit CStackHost(CSceneWorld& world, orvascoEngine::ref_ptr<CGuiContainer> ownScene = {}) : world(world)
    {
        scene = ownScene ? ownScene : orvascoEngine::make_ref<CGuiContainer>();
        world.ctx.ownScene.Reset(scene.get());
        world.ctx.input = &input;
        stack = new CSlgStateStack();
        scene->AddChild(stack, 2);
        stack->SetParentPointer(scene.get());
        world.stateStack = stack;
    }
    ~CStackHost()
    {
        world.stateStack = nullptr;
        scene.Release();
    }
    void UseTable(std::unique_ptr<CSlgStateTable> t)
    {
        table = t.get();
        stack->SetFactory(orvascoEngine::ref_ptr<ISceneFactory>(t.release(), true));
    }
    // One frame: the update pass, then the draw pass.
    void Frame()
    {
        world.ctx.isUpdatePass = true;
        stack->Process(world.ctx);
        world.ctx.isUpdatePass = false;
        stack->Process(world.ctx);
    }
    int SceneState() const { return scene->GetState(); }

    CSceneWorld& world;
    CMapInput input;
    orvascoEngine::ref_ptr<CGuiContainer> scene;
    CSlgStateStack* stack = nullptr;
    CSlgStateTable* table = nullptr;
};

} // namespace VDR::test
