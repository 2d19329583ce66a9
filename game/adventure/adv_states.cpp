/*
 * Runs the native side of adventure scripts and hands out the states that a script calls. A call
 * reaches CAdvStateTable by id: CanCreate checks depth and existence, then CreateScene gives a
 * shared native object or a new player over a function's list. Message, back and hook states pop
 * their arguments, act once and return in the same Update, while the item panel stays until the
 * player passes it. Arguments are popped before the context is tested, so they leave the stack
 * even when nothing can be shown. Scripts change the saved game through the progress store.
 */
#include "game/adventure/adv_states.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "game/adventure/adv_arguments.h"
#include "game/adventure/adv_context.h"
#include "game/adventure/party_commands.h"
#include "game/adventure/script_builders.h"
#include "game/adventure/script_keywords.h"
#include "game/adventure/wait_states.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/audio/bgm_player.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/gui/scene_requests.h"
#include "game/audio/se_helpers.h"
#include "game/gui/sound_states.h"
#include "game/gui/text_object.h"
#include "game/tables/global_tables.h"

namespace VDR {

using orvascoEngine::ref_ptr;

namespace {

bool IsHeroine(const CProgressStore& store) { return store.Summary().ints[CProgressSummary::kLead] == 1; }

// Picks the second chapter after "01_C" and replaces the store's ids with the lead's character.
// Lead 1 gives "02_H" and PLAYER_MIRETH; lead 0 gives "02_T" and PLAYER_DOVAN.
void RunNextHook(IGameDataRoot& data)
{
    CProgressStore& store = data.Progress();
    // A next chapter already chosen, for example by <next>, wins over the hook.
    if (store.GetNextScenario() >= 0)
        return;
    std::int32_t first = data.Scenarios().FindId("01_C");
    // The negative test matters: without it a failed lookup could equal a summary that holds the
    // same negative number.
    if (first < 0 || store.Summary().ints[CProgressSummary::kScenario] != first)
        return;
    bool heroRoute = store.Summary().ints[CProgressSummary::kLead] != 0;
    store.SetNextScenario(data.Scenarios().FindId(heroRoute ? "02_H" : "02_T"));
    // Works on a copy, because RemoveId changes the ids in the store while the loop runs.
    std::vector<std::int32_t> ids(store.Ids().begin(), store.Ids().end());
    for (std::int32_t id : ids)
        store.RemoveId(id);
    store.AddId(GlobalTables().charaIds.Find(IsHeroine(store) ? "PLAYER_MIRETH" : "PLAYER_DOVAN"));
}

void RunMekavornaHook(IGameDataRoot& data)
{
    CProgressStore& store = data.Progress();
    if (!IsHeroine(store))
        return;
    // Looked up, never created: the save gains no empty record. A missing record has no kills,
    // as a fresh one would have.
    auto kills = [&store](const char* key) -> std::int64_t {
        const CRosterRecord* r = store.GetRoster(GlobalTables().charaIds.Find(key), false);
        return r ? r->killCount : 0;
    };
    // The two counts are added, so 20 + 25 sets the flag and 20 + 24 leaves it as it was; nothing
    // here clears it.
    if (kills("PLAYER_VORNA_2") + kills("PLAYER_TEMBRA_2") >= 45)
        store.SetFlag("MECHVORNA_IN", 1);
}

} // namespace

void CMessageState::Update(CSceneContext& ctx)
{
    const AdvMessageArguments args = AdvMessageArguments::Pop(ctx);
    if (CAdvContext* adv = AdvContextOf(ctx)) {
        if (CMessageWindow* w = adv->Window(args.side)) {
            VDR_KEYWORD_HIT(g_sideWords, args.side);
            w->SetMessage(args.character, args.face, adv->GetMessageText(args.textIndex), args.mask == 1, ctx);
            w->SetSpeaking(true);
            // Sides are 0 and 1, so 1 - side is the opposite window; making it silent leaves one
            // speaker at a time.
            if (CMessageWindow* other = adv->Window(1 - args.side))
                other->SetSpeaking(false);
        }
        // Outside the window test, so a message whose side has no window still enters the history.
        adv->AddHistory(args.side, args.character, args.face, args.textIndex, args.mask);
        if (IGameDataRoot* data = GameDataOf(ctx))
            adv->faces.PrepareAfter(&data->Faces(), args.textIndex);
        adv->textAhead.AskAfter(*adv, args.textIndex);
    }
    // Reached without a context too, so the calling script goes on instead of staying in this
    // state.
    ReturnToCaller();
}

void CBackState::Update(CSceneContext& ctx)
{
    const int number = BackArguments::Pop(ctx).number;
    CAdvContext* adv = AdvContextOf(ctx);
    if (adv && adv->caption) {
        CTextObject* text = adv->caption->GetPlaceText();
        // Show comes first in the condition, so it runs even without a place text; the text is
        // rendered only if Show succeeds.
        if (adv->backTable.Show(&adv->caption->Picture(), text, number) && text)
            text->RenderOpaque();
        adv->backTable.PrepareAfter(number);
    }
    ReturnToCaller();
}

void CScenarioHookState::Update(CSceneContext& ctx)
{
    const int type = ScenarioHookArguments::Pop(ctx).type;
    if (IGameDataRoot* data = GameDataOf(ctx)) {
        VDR_KEYWORD_HIT(g_scenarioHookWords, type);
        if (type == kScenarioHookNext)
            RunNextHook(*data);
        else if (type == kScenarioHookMekavorna)
            RunMekavornaHook(*data);
    }
    ReturnToCaller();
}

CItemGetState::CItemGetState() = default;

CItemGetState::~CItemGetState() = default;

void CItemGetState::Attach(CAdvContext& ctx)
{
    // Without GUI definitions m_panel stays null; the state still applies its item changes and
    // waits for the player.
    if (ctx.guiDef)
        m_panel.reset(ctx.guiDef->CreateObject("PANEL_ITEMGET"));
    if (m_panel)
        m_panel->SetParentPointer(this);
}

// Only BP carries a sign: taking away 300 gives "BP -300", taking away 3 of an item gives its name
// and "×3". An index without a name leaves just "×3".
std::string ItemRowText(int ctrl, int index, std::int64_t count)
{
    if (index == kAdvItemBp)
        return AppendNumber("BP ", ctrl == kItemCtrlDel ? -count : count);
    auto name = GlobalTables().itemNames.find(index);
    return AppendNumber((name == GlobalTables().itemNames.end() ? std::string() : name->second) + SJIS("×"), count);
}

CTextObject* CItemGetState::Row(int r) const
{
    auto* panel = dynamic_cast<CPanel*>(m_panel.get());
    return panel ? dynamic_cast<CTextObject*>(panel->FindChild(AppendNumber("ROW", r))) : nullptr;
}

void CItemGetState::OnInit(CSceneContext& ctx)
{
    m_entering = true;
    auto* panel = dynamic_cast<CPanel*>(m_panel.get());
    if (panel) {
        // The same panel serves every call, so rows left visible by an earlier, longer list must
        // be hidden first.
        panel->SetAllVisible(false);
        for (const char* name : {"BACK", "GET"})
            if (CGuiObject* child = panel->FindChild(name))
                child->SetVisible(true);
    }
    const ItemGetArguments args = ItemGetArguments::Pop(ctx);
    const int ctrl = args.ctrl;
    IGameDataRoot* data = GameDataOf(ctx);
    if (data && !args.rows.empty())
        VDR_KEYWORD_HIT(g_itemCtrlWords, ctrl);
    // r counts from 1 to match the child names: row 1 is "ROW1" and reads args.rows[0].
    for (int r = 1; r <= static_cast<int>(args.rows.size()); ++r) {
        const int index = args.rows[static_cast<size_t>(r - 1)].index;
        const std::int64_t count = args.rows[static_cast<size_t>(r - 1)].count;
        const std::string text = ItemRowText(ctrl, index, count);
        if (index == kAdvItemBp) {
            if (data)
                AddBattlePoints(data->Progress(), ctrl == kItemCtrlDel ? -count : count);
        } else {
            // The stock holds at most 9 of an item, so more steps change nothing.
            std::int64_t steps = std::min<std::int64_t>(count, CProgressStore::kMaxItemCount);
            // A count of 12 makes 9 steps; zero or less makes none. Without game data nothing
            // changes, but the row is still shown.
            for (std::int64_t i = 0; data && i < steps; ++i)
                ctrl == kItemCtrlDel ? data->Progress().RemoveItem(index) : data->Progress().AddItem(index);
        }
        // Looked up after the change is applied, so a panel with too few rows loses the display
        // but not the items.
        CTextObject* row = Row(r);
        if (!row) {
            orvascoEngine::CErrorLog::Instance().Out("item panel: no row %d; the change is applied unseen", r);
            continue;
        }
        row->SetLabelText(text);
        row->RenderAntialias4x();
        row->SetVisible(true);
    }
    // Input is open while the panel waits; Update locks it again before returning.
    if (ctx.input)
        ctx.input->SetLocked(false);
}

void CItemGetState::Update(CSceneContext& ctx)
{
    // The flag lasts for one Update: a Ctrl already held is ignored in the first and passes the
    // panel in the second. Releasing decide or cancel counts from the first.
    const bool entering = m_entering;
    m_entering = false;
    if (!ctx.input)
        return;
    const bool skip = !entering && ctx.input->GetButton(kButtonCtrl) != kButtonUp;
    if (ctx.input->GetButton(kButtonDecide) == kButtonReleased ||
        ctx.input->GetButton(kButtonCancel) == kButtonReleased || skip) {
        ctx.input->SetLocked(true);
        ReturnToCaller();
    }
}

void CItemGetState::DrawChildren(CSceneContext& ctx)
{
    if (m_panel && !ctx.isUpdatePass)
        m_panel->Process(ctx);
}

void CWindowStateCommand::Execute(CSceneContext& ctx)
{
    const int side = WindowStateArguments::Pop(ctx).side;
    CAdvContext* adv = AdvContextOf(ctx);
    if (CMessageWindow* w = adv ? adv->Window(side) : nullptr) {
        VDR_KEYWORD_HIT(g_sideWords, side);
        VDR_KEYWORD_HIT(g_stateCtrlWords, GetState());
        // The base class's state holds the ctrl operand, and its visible flag holds what VISIBLE
        // applies: a false flag hides the window.
        switch (GetState()) {
        case kWindowValid:
            w->SetSpeaking(true);
            break;
        case kWindowInvalid:
            w->SetSpeaking(false);
            break;
        case kWindowVisible:
            w->SetVisible(IsVisible());
            break;
        default:
            break;
        }
    }
    // Yields even when the side has no window, so the script's timing does not depend on it.
    if (CScriptPlayer* player = RunningPlayer(ctx))
        player->Yield();
}

void CNextChapterCommand::Execute(CSceneContext& ctx)
{
    // The operand is passed on unchecked; RunNextHook reads a negative next chapter as none
    // chosen.
    if (IGameDataRoot* data = GameDataOf(ctx))
        data->Progress().SetNextScenario(GetState());
}

CAdvStateTable::CAdvStateTable() { m_names.Add("MAIN", kAdvMain); }

bool CAdvStateTable::CanCreate(int id) const
{
    // Applies to native states as well as functions: at depth 63 a call passes, at 64 it is
    // refused. Without a depth source there is no limit.
    if (m_depth && m_depth() >= kMaxAdvCallDepth) {
        orvascoEngine::CErrorLog::Instance().Out("adventure: call of state %d deeper than %d refused", id,
                                                 kMaxAdvCallDepth);
        return false;
    }
    // Ids below 11 are looked up among native states, the rest among functions. An unresolved
    // name, -1, falls in the native range and is refused there.
    bool made = id < kAdvMain ? FindState(id) != nullptr : FindFunction(id) != nullptr;
    if (!made)
        orvascoEngine::CErrorLog::Instance().Out("adventure: no state or function %d; the call returns", id);
    return made;
}

// A native state comes back as the same object on every call, so its fields survive from the last
// one and it must reset them on entry, as CItemGetState::OnInit does.
ref_ptr<IGuiContainer> CAdvStateTable::CreateScene(int id)
{
    if (id < kAdvMain) {
        auto it = m_states.find(id);
        return it == m_states.end() ? ref_ptr<IGuiContainer>() : it->second;
    }
    auto it = m_functions.find(id);
    if (it == m_functions.end())
        return {};
    // Every call gets its own player over the shared list.
    auto* player = new CScriptPlayer();
    // The list is shared but the player is new, so a function that calls itself does not disturb
    // the outer call's player.
    player->SetCommandList(it->second);
    return ref_ptr<IGuiContainer>(player, true);
}

void CAdvStateTable::RegisterState(int id, IGuiContainer* state)
{
    // A later state replaces an earlier one under the same id, unlike RegisterFunction.
    m_states[id] = ref_ptr<IGuiContainer>(state, true);
}

bool CAdvStateTable::RegisterFunction(int id, const ref_ptr<CCommandList>& list)
{
    // try_emplace keeps the first list: a second one under the same id is dropped and the result
    // is false.
    return m_functions.try_emplace(id, list).second;
}

CCommandList* CAdvStateTable::FindFunction(int id) const
{
    auto it = m_functions.find(id);
    return it == m_functions.end() ? nullptr : it->second.get();
}

IGuiContainer* CAdvStateTable::FindState(int id) const
{
    auto it = m_states.find(id);
    return it == m_states.end() ? nullptr : it->second.get();
}

// ctx.guiDef must be set before this runs, since the item panel is built here, once. Id 7 gets no
// state, so CanCreate refuses it.
void RegisterAdvStates(CAdvStateTable& table, CAdvContext& ctx)
{
    table.RegisterState(kAdvMessage, new CMessageState);
    table.RegisterState(kAdvBack, new CBackState);
    auto* input = new CWaitInputState;
    input->SetState(kAdvHistory);
    table.RegisterState(kAdvWaitInput, input);
    table.RegisterState(kAdvWaitBgm, new CWaitBgmState);
    table.RegisterState(kAdvSe, new CSeState);
    table.RegisterState(kAdvWaitCallback, new CWaitCallbackState);
    table.RegisterState(kAdvWaitFrames, new CWaitFramesState);
    table.RegisterState(kAdvScenarioHook, new CScenarioHookState);
    auto* items = new CItemGetState;
    items->Attach(ctx);
    table.RegisterState(kAdvItemGet, items);
    auto* history = new CMessageHistoryState;
    history->SetSource(&ctx);
    table.RegisterState(kAdvHistory, history);
}

} // namespace VDR
