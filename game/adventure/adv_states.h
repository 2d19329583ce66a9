// The native states of the adventure scene's state stack and the special commands of its
// compiled scripts, and the state table that makes both native states and script functions.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/text_util.h"
#include "game/gui/gui_container.h"
#include "game/gui/scene_factory.h"
#include "game/gui/script_player.h"

namespace VDR {

class CAdvContext;
class CTextObject;

enum AdvStateId : int {
    kAdvMessage = 0,
    kAdvBack = 1,
    kAdvWaitInput = 2,
    kAdvWaitBgm = 3,
    kAdvSe = 4,
    kAdvWaitCallback = 5,
    kAdvWaitFrames = 6,
    kAdvScenarioHook = 8,
    kAdvItemGet = 9,
    kAdvHistory = 10,
    kAdvMain = 11, // the first script function; <fun> ids follow from 12
};

// How deep script functions may call each other before a call is refused.
inline constexpr int kMaxAdvCallDepth = 64;
// The item index that stands for BP in <item_ctrl>.
inline constexpr int kAdvItemBp = 28;
// ctrl= of <item_ctrl>.
inline constexpr int kItemCtrlAdd = 0;
inline constexpr int kItemCtrlDel = 1;
// type= of <scenario>.
inline constexpr int kScenarioHookNext = 0;
inline constexpr int kScenarioHookMekavorna = 1;
// ctrl= of <state>.
inline constexpr int kWindowValid = 0;
inline constexpr int kWindowInvalid = 1;
inline constexpr int kWindowVisible = 2;

// State 0: takes its AdvMessageArguments; shows the message on the side's window, makes it the
// speaking one, records it in the history and returns.
class CMessageState : public CGuiContainer {
public:
    void Update(CSceneContext& ctx) override;
};

// State 1: takes its BackArguments; shows its picture and place name and returns.
class CBackState : public CGuiContainer {
public:
    void Update(CSceneContext& ctx) override;
};

// State 8: takes its ScenarioHookArguments (NEXT or MEKAVORNA), applies the hook to the progress
// and returns.
class CScenarioHookState : public CGuiContainer {
public:
    void Update(CSceneContext& ctx) override;
};

// State 9: takes its ItemGetArguments (the control, each row's item index and count); applies
// them and shows them on the panel "PANEL_ITEMGET" until the player clicks.
// The item panel's text for a row: "BP n" (taken away: "BP -n") or the item's name, "×" and
// the count.
std::string ItemRowText(int ctrl, int index, std::int64_t count);

class CItemGetState : public CGuiContainer {
public:
    CItemGetState();
    ~CItemGetState() override;
    // Builds the panel from the scene's GUI definitions.
    void Attach(CAdvContext& ctx);
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    // The panel, in the draw pass only.
    void DrawChildren(CSceneContext& ctx) override;

    CGuiObject* Panel() const { return m_panel.get(); }
    // The panel's text of row r (from 1); null without one.
    CTextObject* Row(int r) const;

private:
    std::unique_ptr<CGuiObject> m_panel;
    // Set on entry: as with the input wait, a held Ctrl passes the panel from its next frame,
    // so it is drawn at least once.
    bool m_entering = false;
};

// <state>: takes its WindowStateArguments (the side); VALID makes the window speaking, INVALID not, VISIBLE sets its
// visibility to the command's flag (its visible flag); yields.
class CWindowStateCommand : public CScriptCommand {
public:
    CWindowStateCommand(int ctrl, bool flag)
    {
        SetState(ctrl);
        SetVisible(flag);
    }
    void Execute(CSceneContext& ctx) override;
};

// <next>: sets the next chapter id to its operand.
class CNextChapterCommand : public CScriptCommand {
public:
    explicit CNextChapterCommand(int chapter) { SetState(chapter); }
    void Execute(CSceneContext& ctx) override;
};

// Makes the states of the adventure stack: the native states (each object reused by every
// call) below 11, a new player over the registered list for a script function.
class CAdvStateTable : public ISceneFactory {
public:
    CAdvStateTable();

    orvascoEngine::ref_ptr<IGuiContainer> CreateScene(int id) override;
    // False, logged, for an id without a state or list, and for any call while the stack is
    // kMaxAdvCallDepth deep (a function calling itself).
    bool CanCreate(int id) const override;

    void RegisterState(int id, IGuiContainer* state);
    // Files list under id unless the id has one; true when filed.
    bool RegisterFunction(int id, const orvascoEngine::ref_ptr<CCommandList>& list);
    CCommandList* FindFunction(int id) const;
    IGuiContainer* FindState(int id) const;

    orvascoEngine::CNameTable& FunctionNames() { return m_names; }
    // Reports the current depth of the stack that this table serves.
    void SetDepthSource(std::function<int()> depth) { m_depth = std::move(depth); }

private:
    std::map<int, orvascoEngine::ref_ptr<IGuiContainer>> m_states;
    std::map<int, orvascoEngine::ref_ptr<CCommandList>> m_functions;
    orvascoEngine::CNameTable m_names;
    std::function<int()> m_depth;
};

// Creates the native states and registers them, giving each what it needs of ctx.
void RegisterAdvStates(CAdvStateTable& table, CAdvContext& ctx);

} // namespace VDR
