/*
 * Applies and announces changes to the battle's victory, lose and expert conditions, and shows the
 * conditions now in force. The announcement pops its arguments, writes the new indices into the
 * world and can show a row for each change; releasing a button then calls the map result state,
 * whose return ends it. The view reads the same three indices back from the world each time it
 * opens. In both, Reset builds the panel, OnInit unlocks the input, and the input is locked again
 * before the state returns.
 */
#include "game/map/command/condition_states.h"

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/button.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/map/states/event_arguments.h"
#include "game/map/world/map_services.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"

namespace VDR {

using orvascoEngine::CErrorLog;

namespace {

// A panel of the map's definitions filed as child key of state; null (logged) when missing.
IPanel* AddPanel(CStateBase& state, CSceneContext& ctx, const char* name, int key)
{
    CSlgWorld* world = AsWorld(ctx);
    auto* panel = CreateObjectAs<IPanel>(world ? world->guiDef : nullptr, name);
    if (!panel) {
        CErrorLog::Instance().Out("map: no panel \"%s\"; its state answers at once", name);
        return nullptr;
    }
    state.AddChild(panel, key);
    return panel;
}

bool Released(CSceneContext& ctx, int button) { return ctx.input && ctx.input->GetButton(button) == kButtonReleased; }

} // namespace

int AnnounceRowY(int shownCount, int index)
{
    // Rows lie 22 apart around the middle: two at -11 and 11, three at -22, 0 and 22, a single one
    // at 0.
    switch (shownCount) {
    case 2: return index == 0 ? -11 : 11;
    case 3: return (index - 1) * 22;
    default: return 0;
    }
}

void CAnnounceState::Reset(CSceneContext& ctx)
{
    m_panel = AddPanel(*this, ctx, "PANEL_ANNOUNCE", 0);
    m_change = m_panel ? dynamic_cast<CCtrlPanel*>(m_panel->FindChild("CHANGE")) : nullptr;
}

void CAnnounceState::OnInit(CSceneContext& ctx)
{
    SetState(kWaiting);
    ctx.LockInput(false);
    CSlgWorld* world = AsWorld(ctx);
    // Taken before the panel is checked, so the stack is clear of the arguments even if nothing is
    // shown.
    const AnnounceArguments args = AnnounceArguments::Pop(ctx);
    m_kind = args.kind;
    bool changed[3] = {false, false, false};
    bool show = false;
    if (m_kind == kExpertAchieved) {
        if (m_change)
            m_change->SelectByName("EXPERT_GET");
        // -1 marks the expert condition as spent; the branch for changes tests for it and will not
        // set it again.
        if (world)
            world->SetExpertIndex(-1);
        show = true;
    } else {
        if (m_change)
            m_change->SelectByName("VICTORY");
        // The order victory, lose, expert is shared by the setters, the values, the changed flags
        // and the row keys in ShowConditionRows.
        static constexpr void (CSlgWorld::*kSetIndex[3])(int) = {&CSlgWorld::SetVictoryIndex, &CSlgWorld::SetLoseIndex,
                                                                  &CSlgWorld::SetExpertIndex};
        const int values[3] = {args.victory, args.lose, args.expert};
        for (int j = 0; j < 3; ++j) {
            // An expert condition already achieved or removed (-1) is not set again.
            const bool keep = j == 2 && world && world->ExpertIndex() == -1;
            // -2 and -1 are real settings, with the pages INVISIBLE and INVALID in the condition
            // view; -3 or less leaves the condition as it is.
            if (values[j] >= -2 && !keep && world) {
                changed[j] = true;
                (world->*kSetIndex[j])(values[j]);
            }
        }
        // The indices are set even when the show flag is 0; the panel waits for a button only if
        // something was actually changed as well.
        show = args.show != 0 && (changed[0] || changed[1] || changed[2]);
        if (show)
            ShowConditionRows(changed);
    }
    // With nothing to show, the input is locked again and the next Update returns to the caller.
    if (!show || !m_panel) {
        ctx.LockInput(true);
        SetState(kLeaving);
    }
}

void CAnnounceState::ShowConditionRows(const bool changed[3])
{
    auto* page = m_change ? dynamic_cast<IPanel*>(m_change->FindChild("VICTORY")) : nullptr;
    if (!page)
        return;
    const int count = int{changed[0]} + int{changed[1]} + int{changed[2]};
    int shown = 0;
    for (int j = 0; j < 3; ++j) {
        CGuiObject* row = page->FindChildByKey(j);
        if (!row)
            continue;
        // If victory and expert changed, the count is 2: the victory row goes to -11, the lose row
        // is hidden and the expert row goes to 11.
        row->SetVisible(changed[j]);
        if (changed[j])
            row->SetY(AnnounceRowY(count, shown++));
    }
}

void CAnnounceState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kWaiting:
        if (Released(ctx, kButtonDecide) || Released(ctx, kButtonCancel)) {
            ctx.LockInput(true);
            if (m_kind == kExpertAchieved) {
                SetState(kLeaving);
            } else {
                // kInView has no case in this switch, so Update does nothing until the called
                // state returns and OnMessage sets kLeaving.
                SetState(kInView);
                CallState(map_state::kMapResult);
            }
        }
        break;
    case kLeaving:
        SetState(kWaiting);
        ReturnState();
        break;
    default:
        break;
    }
}

void CConditionViewState::Reset(CSceneContext& ctx)
{
    // Either button's watcher leads to kLeaving, the state that Update waits for.
    AddChild(new CDecideWatcher(kLeaving), 0);
    AddChild(new CCancelWatcher(kLeaving), 1);
    m_panel = AddPanel(*this, ctx, "PANEL_VICTORY", 2);
    if (!m_panel)
        return;
    static const char* const kLists[3] = {"VICTORY", "LOSE", "EXPERT"};
    for (int j = 0; j < 3; ++j) {
        m_conditions[j] = dynamic_cast<CCtrlPanel*>(m_panel->FindChild(kLists[j]));
        if (!m_conditions[j])
            continue;
        struct Placeholder {
            const char* name;
            const std::string& text;
        };
        // These pages are filed by name because the indices -2 and -1 have no numbered page;
        // SelectConditionPage asks for exactly these two names.
        const Placeholder pages[] = {{"INVISIBLE", SJIS("・？？？")}, {"INVALID", SJIS("・なし")}};
        for (const Placeholder& p : pages) {
            auto* text = new CTextObject();
            text->SetLabelText(p.text);
            text->RenderOpaque();
            m_conditions[j]->AddChild(text, p.name);
        }
    }
    CSlgWorld* world = AsWorld(ctx);
    CProgressStore* store = world ? world->databases.progress : nullptr;
    if (!store && world && world->services)
        store = world->services->ProgressStore();
    CScenarioTable* scenarios = world ? world->databases.scenarios : nullptr;
    // The chapter being played is the runner's entry: the summary's chapter already names the
    // one to come once the map step has begun (a save made after the map shows that one).
    const CScenarioEntry* entry = world ? world->scenario.get() : nullptr;
    if (!entry && store && scenarios)
        entry = scenarios->Find(store->Summary().ints[CProgressSummary::kScenario]);
    // With no entry the chapter number and title stay as the panel's definition made them.
    if (!entry)
        return;
    if (auto* number = dynamic_cast<CNumberBase*>(m_panel->FindByPath("TITLE/CAPTER")))
        number->SetValue(entry->chapter);
    if (auto* title = dynamic_cast<CTextObject*>(m_panel->FindByPath("TITLE/STORYTITLE"))) {
        title->SetLabelText(entry->title);
        title->Renderer().SetWeight(700);
        title->RenderOpaque();
    }
}

void CConditionViewState::SelectConditionPage(CCtrlPanel* panel, int index)
{
    if (!panel)
        return;
    if (index == -2)
        panel->SelectByName("INVISIBLE");
    else if (index == -1)
        panel->SelectByName("INVALID");
    else
        panel->Select(index);
}

void CConditionViewState::OnInit(CSceneContext& ctx)
{
    SetState(kWaiting);
    ctx.LockInput(false);
    CSlgWorld* world = AsWorld(ctx);
    if (!m_panel) {
        // Without a panel there is nothing to wait on, so the next Update leaves.
        SetState(kLeaving);
        return;
    }
    static constexpr int (CSlgWorld::*kActiveIndex[3])() = {&CSlgWorld::VictoryIndex, &CSlgWorld::LoseIndex,
                                                             &CSlgWorld::ExpertIndex};
    // Without a world each condition reads as -1, the INVALID page.
    for (int j = 0; j < 3; ++j)
        SelectConditionPage(m_conditions[j], world ? (world->*kActiveIndex[j])() : -1);
}

void CConditionViewState::Update(CSceneContext& ctx)
{
    if (GetState() != kLeaving)
        return;
    SetState(kWaiting);
    ctx.LockInput(true);
    ReturnState();
}

} // namespace VDR
