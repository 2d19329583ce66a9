// Frame scripts: a list of small command objects that a player runs inside the object tree.
// Each frame the player executes commands from where it stopped until one of them yields.
// Arguments travel on the context's value stack: PUSH commands put operands there and the
// commands that need them pop them.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/gui/gui_container.h"
#include "game/tables/keyword_count.h"

namespace VDR {

class CKeywordFamily;
class CScriptPlayer;

// One command: its state is its integer operand, its visible flag a second operand for the
// commands that need one. It runs only in the update pass, when active.
class CScriptCommand : public CGuiObject {
public:
    void Process(CSceneContext& ctx) override;
    virtual void Execute(CSceneContext& ctx) = 0;

protected:
    // The player running this command (the context's current container), or null.
    static CScriptPlayer* RunningPlayer(CSceneContext& ctx);
};

// The commands of one script in execution order; its state is the number of commands.
class CCommandList : public CGuiObject {
public:
    CCommandList();
    ~CCommandList() override;

    // Takes cmd: its key is the current count, its parent the list (not owning).
    void Append(CScriptCommand* cmd);
    // Destroys every command (the count stays as it was).
    void Clear();
    int Size() const { return static_cast<int>(m_commands.size()); }
    CScriptCommand* At(int i) const { return m_commands[static_cast<size_t>(i)].get(); }

    // Counting builds: a script element whose commands start at command counts its word each
    // time that command runs (an element that appended no command never acts). The list's
    // layout is the same in every build; elsewhere both do nothing.
    void MarkKeyword(CKeywordFamily& family, int index, int command);
    void HitKeywords(int command) const;

private:
    struct KeywordMarks;
    std::vector<std::unique_ptr<CScriptCommand>> m_commands;
    std::unique_ptr<KeywordMarks> m_keywordMarks;
};

// Marks the word of the element whose commands start at command (see MarkKeyword); nothing
// outside the counting builds.
#if VDR_KEYWORD_COUNT
#define VDR_KEYWORD_MARK(list, family, index, command) (list).MarkKeyword(family, static_cast<int>(index), command)
#else
#define VDR_KEYWORD_MARK(list, family, index, command) static_cast<void>(sizeof(index))
#endif

// Runs a command list; its state is the index of the next command. A scene controller that
// runs it as a state is reached through GetSceneRequests (calls and returns).
class CScriptPlayer : public IGuiContainer {
public:
    // The player's state is the index of the next command to run.
    static constexpr int kFirstCommand = 0;

    ~CScriptPlayer() override;

    // Update pass: Update when active; draw pass: Draw when visible.
    void Process(CSceneContext& ctx) override;
    // Runs commands until one yields. At the end of its list the player yields at once.
    void Update(CSceneContext& ctx) override;
    // Processes the command run last.
    void Draw(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override { Reset(ctx); }

    // Keeps a reference to list and becomes its (non-owning) parent.
    void SetCommandList(const orvascoEngine::ref_ptr<CCommandList>& list);
    const orvascoEngine::ref_ptr<CCommandList>& GetCommandList() const { return m_list; }

    void Yield() { m_yield = true; }
    void RunAgain() { m_runAgain = true; }
    bool IsRunAgain() const { return m_runAgain; }
    int GetLastIndex() const { return m_last; }

protected:
    // Whether a command that asks to run again is run again in the next frame.
    virtual bool HonoursRunAgain() const { return false; }

private:
    int m_last = 0;
    orvascoEngine::ref_ptr<CCommandList> m_list;
    bool m_yield = false;
    bool m_runAgain = false;
};

// The player of keyframe scripts: a command that asks to run again stays the next command.
class CRetryScriptPlayer : public CScriptPlayer {
protected:
    bool HonoursRunAgain() const override { return true; }
};

} // namespace VDR
