/*
 * Runs a list of commands as a frame script: each update executes commands in order until one
 * yields or the position leaves the list. The player's state is the index of the next command, and
 * m_last that of the one run most recently, which the draw pass visits again. Commands find their
 * player through the context's current container, which Update points at the player for the length
 * of its loop.
 */
#include "game/gui/script_player.h"

#include <map>
#include <utility>

#include "game/gui/scene_context.h"

namespace VDR {

struct CCommandList::KeywordMarks {
    std::multimap<int, std::pair<CKeywordFamily*, int>> marks;
};

void CScriptCommand::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass && IsActive())
        Execute(ctx);
}

CScriptPlayer* CScriptCommand::RunningPlayer(CSceneContext& ctx)
{
    return dynamic_cast<CScriptPlayer*>(ctx.currentContainer);
}

CCommandList::CCommandList() = default;

CCommandList::~CCommandList() { Clear(); }

// Takes ownership of cmd. The list's state counts the commands, so the third one appended gets key
// 2 and leaves the state at 3.
void CCommandList::Append(CScriptCommand* cmd)
{
    int count = GetState();
    cmd->SetKey(count);
    SetState(count + 1);
    cmd->SetParentPointer(this);
    m_commands.emplace_back(cmd);
}

void CCommandList::MarkKeyword(CKeywordFamily& family, int index, int command)
{
#if VDR_KEYWORD_COUNT
    // A mark needs its command appended already; an index outside the list is dropped.
    if (command < 0 || command >= Size())
        return;
    if (!m_keywordMarks)
        m_keywordMarks = std::make_unique<KeywordMarks>();
    m_keywordMarks->marks.emplace(command, std::make_pair(&family, index));
#else
    static_cast<void>(family);
    static_cast<void>(index);
    static_cast<void>(command);
#endif
}

void CCommandList::HitKeywords(int command) const
{
#if VDR_KEYWORD_COUNT
    if (!m_keywordMarks)
        return;
    auto [first, last] = m_keywordMarks->marks.equal_range(command);
    for (auto it = first; it != last; ++it)
        it->second.first->Hit(it->second.second);
#else
    static_cast<void>(command);
#endif
}

void CCommandList::Clear()
{
    // Unlink first, so a command's destructor never sees itself in the list.
    std::vector<std::unique_ptr<CScriptCommand>> commands;
    commands.swap(m_commands);
}

CScriptPlayer::~CScriptPlayer() { m_list.Release(); }

void CScriptPlayer::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (IsActive())
            Update(ctx);
    } else if (IsVisible()) {
        Draw(ctx);
    }
}

void CScriptPlayer::Update(CSceneContext& ctx)
{
    IGuiContainer* saved = ctx.currentContainer;
    ctx.currentContainer = this;
    CCommandList* list = m_list.get();
    const int count = list ? list->Size() : 0;
    do {
        int i = GetState();
        // Past the end (or before the start) nothing runs: the player just yields.
        if (i < 0 || i >= count) {
            m_yield = true;
            break;
        }
        m_last = i;
        // Advanced before the command runs, so that a position the command sets on the player
        // stands. When command 4 asks to run again, the state goes to 5 here and back to 4 below.
        SetState(i + 1);
#if VDR_KEYWORD_COUNT
        list->HitKeywords(i);
#endif
        list->At(i)->Process(ctx);
        if (HonoursRunAgain() && m_runAgain) {
            SetState(m_last);
            m_runAgain = false;
        }
    } while (!m_yield);
    // Cleared on the way out; left set, it would end the next update after a single command.
    m_yield = false;
    ctx.currentContainer = saved;
}

void CScriptPlayer::Draw(CSceneContext& ctx)
{
    CCommandList* list = m_list.get();
    if (list && m_last >= 0 && m_last < list->Size())
        list->At(m_last)->Process(ctx);
}

void CScriptPlayer::Reset(CSceneContext& ctx)
{
    m_last = kFirstCommand;
    SetState(kFirstCommand);
}

void CScriptPlayer::SetCommandList(const orvascoEngine::ref_ptr<CCommandList>& list)
{
    m_list = list;
    if (m_list)
        m_list->SetParentPointer(this);
}

} // namespace VDR
