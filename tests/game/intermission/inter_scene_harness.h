// The intermission scene on a scene stack: a caller scene that calls it and records the answer,
// a save scene double that answers what the test asks, a root with the game data, a fade the
// test ends, and GUI definitions with every panel the screens look for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/data/ability_effect.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/weapon_info.h"
#include "game/gui/gui_def.h"
#include "game/gui/scene_base.h"
#include "game/scene/scene_stack.h"
#include "game/intermission/intermission_scene.h"
#include "game/intermission/inter_status_menu.h"
#include "game/intermission/inter_top_menu.h"
#include "tests/game/adventure/fake_fade.h"
#include "tests/game/intermission/inter_fixture.h"
#include "platform/fake_clock.h"

namespace VDR::test {

inline std::string InterGui()
{
    auto widgets = [](const char* prefix, int from, int to, const char* obj) {
        std::string out;
        for (int i = from; i <= to; ++i)
            out += std::string("<widget name=\"") + prefix + std::to_string(i) + "\">" + obj + "</widget>";
        return out;
    };
    auto buttons = [](std::initializer_list<const char*> names) {
        std::string out;
        for (const char* n : names)
            out += std::string("<widget name=\"") + n + "\"><obj type=\"BUTTON\"/></widget>";
        return out;
    };
    std::string rows;
    for (const char* key : {"ID", "LV", "HP", "EN", "SP", "MENTAL", "NEXT"})
        rows += std::string("<widget name=\"") + key + "\"><panel name=\"ROW\"/></widget>";
    return "<interface>"
           "<graphic name=\"EV_G\"><symbol name=\"G0\"/></graphic>"
           "<panel name=\"EMPTY\"></panel>"
           "<panel name=\"ROW\"><widget name=\"NUM\"><num name=\"NONE\"/></widget></panel>"
           "<panel name=\"SORT_PAGES\" type=\"CTRL\">" + rows + "</panel>"
           "<panel name=\"CHIP_SORT\">" + buttons({"CHIP"}) +
           "<widget name=\"SORT\"><panel name=\"SORT_PAGES\"/></widget></panel>"
           "<panel name=\"CHIPS_SORT\">" + widgets("CHIP", 1, 9, "<obj/>") + "</panel>"
           "<panel name=\"PAGER\">" + buttons({"BUTTON"}) + "<widget name=\"PAGE\"><num name=\"NONE\"/></widget></panel>"
           "<panel name=\"INTERMISSION\"><widget name=\"HEADER\"><panel name=\"EMPTY\"/></widget>"
           "<widget name=\"CHIPS_SORT\"><obj/></widget><widget name=\"PAGECHANGE\"><panel name=\"PAGER\"/></widget>"
           "<widget name=\"SORTUNIT\"><obj/></widget><widget name=\"EASY_STATUS\"><panel name=\"EMPTY\"/></widget>" +
           buttons({"SAVE", "TOTITLE", "NEXTSTAGE"}) + "</panel>"
           "<panel name=\"EXIT\">" + buttons({"GOTITLE", "ENDGAME"}) + "</panel>"
           "<panel name=\"STATUS_MENU\">" +
           buttons({"CHARALEFT", "CHARARIGHT", "STATUS_BASE", "STATUS_WEAPON", "YOUSEI_FND", "YOUSEI_SKILL",
                    "YOUSEI_BATTLE", "YOUSEI_WEAPON", "ITEM"}) + "</panel>"
           "<panel name=\"CHARA_STATUS\"><widget name=\"CLEARTITLE\"><panel name=\"EMPTY\"/></widget>"
           "<widget name=\"EASY_STATUS\"><panel name=\"EMPTY\"/></widget>"
           "<widget name=\"BATTLE_STATUS\"><panel name=\"EMPTY\"/></widget>"
           "<widget name=\"MENU\"><panel name=\"STATUS_MENU\"/></widget><widget name=\"CHARAPANEL\"><obj/></widget></panel>"
           "<panel name=\"PANEL_BASICSTATUS\"></panel>"
           "<panel name=\"PANEL_WEAPONSTATUS\"><widget name=\"PANEL\"><obj/></widget>"
           "<widget name=\"CHANGE\"><panel name=\"PAGER\"/></widget></panel>"
           "<panel name=\"LINES_P\">" + widgets("LINE", 1, 3, "<panel name=\"EMPTY\"/>") + "</panel>"
           "<panel name=\"DETAILS_P\" type=\"CTRL\">" + widgets("DETAIL", 1, 3, "<panel name=\"EMPTY\"/>") + "</panel>"
           "<panel name=\"WEAPON_PANEL\"><widget name=\"LINES\"><panel name=\"LINES_P\"/></widget>"
           "<widget name=\"DETAILS\"><panel name=\"DETAILS_P\"/></widget></panel>"
           "</interface>";
}

// A root with the party's data, a fade and a record of help and quit requests.
class CInterRoot : public CFadeRoot, public IGameDataRoot {
public:
    explicit CInterRoot(InterParty& party) : m_party(party) {}
    void OpenHelp(int topic, CSceneContext&) override { help.push_back(topic); }
    void PrepareHelp(int topic) override { prepared.push_back(topic); }
    void HideTip() override { ++hides; }
    CProgressStore& Progress() override { return m_party.progress; }
    CScenarioTable& Scenarios() override { return m_party.scenarios; }
    CCharaDatabase& Characters() override { return m_party.db; }
    CAbilityRegistry& Skills() override { return skills; }
    CFaceTable& Faces() override { return faces; }
    CWeaponTable* Weapons() override { return &weapons; }
    CAbilityRegistry* ItemRegistry() override { return itemRegistry; }

    std::vector<int> help;
    // Topics asked to be built ahead, in the order asked.
    std::vector<int> prepared;
    int hides = 0;
    CAbilityRegistry skills;
    CFaceTable faces;
    CWeaponTable weapons;
    // The items' effects; none unless a test gives them.
    CAbilityRegistry* itemRegistry = nullptr;

private:
    InterParty& m_party;
};

// Calls the intermission and keeps what it answered.
class CCallerScene : public CSceneBase<> {
public:
    void OnMessage(int type, CSceneContext& ctx) override
    {
        answers.push_back({type, ctx.valueStack});
    }
    std::vector<std::pair<int, std::deque<int>>> answers;
};

// The save screen: pops its mode, then (when the test says) pushes its result and returns.
class CSaveDouble : public CSceneBase<> {
public:
    explicit CSaveDouble(std::vector<int>* modes) : m_modes(modes) {}
    void OnInit(CSceneContext& ctx) override
    {
        m_modes->push_back(ctx.TopValue());
        ctx.PopValue();
    }
    void Answer(int result, CSceneContext& frame)
    {
        frame.PushValue(result);
        GetSceneRequests()->ReturnScene();
    }

private:
    std::vector<int>* m_modes;
};

class CInterFactory : public ISceneFactory {
public:
    enum : int { kCaller = 0 };
    explicit CInterFactory(std::vector<int>* modes) : m_modes(modes) {}
    orvascoEngine::ref_ptr<IGuiContainer> CreateScene(int type) override
    {
        if (type == kCaller) {
            caller = new CCallerScene;
            return orvascoEngine::ref_ptr<IGuiContainer>(caller, true);
        }
        if (type == CIntermissionScene::kSaveScene && withSave) {
            save = new CSaveDouble(m_modes);
            return orvascoEngine::ref_ptr<IGuiContainer>(save, true);
        }
        if (type == 9) {
            scene = new CIntermissionScene;
            if (definitionFile.empty())
                scene->GetGuiDef().Parse(screens.empty() ? InterGui() : screens);
            else
                scene->definitionFile = definitionFile;
            if (!extraGui.empty())
                scene->GetGuiDef().Parse(extraGui);
            return orvascoEngine::ref_ptr<IGuiContainer>(scene, true);
        }
        return {};
    }
    bool CanCreate(int type) const override
    {
        return type == kCaller || type == 9 || (type == CIntermissionScene::kSaveScene && withSave);
    }

    bool withSave = true;
    // A definition file the scene reads in place of the test screens (a game's own).
    std::string definitionFile;
    // Definitions (a whole "<interface>" text) read in place of InterGui(): the test screens
    // with a panel left out.
    std::string screens;
    // Further definitions (a whole "<interface>" text) read after the screens' own.
    std::string extraGui;
    CCallerScene* caller = nullptr;
    CSaveDouble* save = nullptr;
    CIntermissionScene* scene = nullptr;

private:
    std::vector<int>* m_modes;
};

class CInterHarness {
public:
    explicit CInterHarness(bool withSave = true) : root(party)
    {
        // A still work clock, as the plays have: the set-up fits in its first frame however
        // slowly the test runs.
        platform::SetWorkClock(&workClock);
        factory = new CInterFactory(&saveModes);
        factory->withSave = withSave;
        stack.SetFactory(orvascoEngine::ref_ptr<ISceneFactory>(factory, true));
        ctx.gameRoot.Reset(&root);
        ctx.input = &input;
    }
    ~CInterHarness()
    {
        ctx.gameRoot.Release();
        platform::SetWorkClock(nullptr);
    }

    // The caller runs, pushes a sentinel and calls the intermission.
    void Enter()
    {
        stack.JumpScene(CInterFactory::kCaller);
        Frame();
        ctx.PushValue(77);
        stack.CallScene(9, true);
        Frame();
    }
    void Frame()
    {
        ctx.isUpdatePass = true;
        stack.Process(ctx);
        ctx.isUpdatePass = false;
        stack.Process(ctx);
    }
    void EndFade() { root.fade.End(ctx); }

    CIntermissionScene* Scene() const { return factory->scene; }
    CIntermissionContext& Own() const { return Scene()->GetContext(); }
    CInterTopMenu* Top() const
    {
        return dynamic_cast<CInterTopMenu*>(Scene()->Screens()->Screen(CInterScreenFactory::kTopMenu));
    }
    CInterStatusMenu* Status() const
    {
        return dynamic_cast<CInterStatusMenu*>(Scene()->Screens()->Screen(CInterScreenFactory::kStatusMenu));
    }
    static orvascoEngine::ref_ptr<CGuiEvent> Event(int kind, int value)
    {
        orvascoEngine::ref_ptr<CGuiEvent> e(new CGuiEvent, true);
        e->kind = kind;
        e->value = value;
        return e;
    }

    platform::FakeClock workClock{0};
    InterParty party;
    CInterRoot root;
    CFakeInput input;
    CSceneContext ctx;
    CSceneStack stack;
    CInterFactory* factory = nullptr;
    std::vector<int> saveModes;
};

} // namespace VDR::test
