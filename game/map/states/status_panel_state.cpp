/*
 * Shows the target unit's short status and the terrain under the cursor, and leads on to the
 * unit's status pages. Reset builds the panels once, and OnInit refills them on each entry because
 * the same state object is reused. Update acts on the two requests, opening the pages or closing,
 * and OnMessage closes the panel when the pages have answered.
 */
#include "game/map/states/status_panel_state.h"

#include "engine/core/error_log.h"
#include "game/gui/button.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/map/world/command_result.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/view/status_panels.h"
#include "game/map/view/unit_fillers.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

IPanel* MakePanel(CGuiDef& defs, const char* name)
{
    auto* panel = CreateObjectAs<IPanel>(&defs, name);
    if (!panel) {
        orvascoEngine::CErrorLog::Instance().Out("status panel: no definition \"%s\"", name);
    }
    return panel;
}

void ShowIf(CGuiObject* obj, bool visible)
{
    if (obj)
        obj->SetVisible(visible);
}

} // namespace

void CStatusPanel::Reset(CSceneContext& ctx)
{
    if (m_built)
        return;
    // A failed build leaves m_built false, so a later Reset tries again and OnInit meanwhile
    // returns at once.
    if (CGuiDef* defs = SceneGuiDef(ctx))
        Build(*defs);
    else
        orvascoEngine::CErrorLog::Instance().Out("status panel: the running scene has no definitions");
}

bool CStatusPanel::Build(CGuiDef& defs)
{
    if (m_built)
        return true;
    IPanel* detail = MakePanel(defs, "EASYSTATUS_DETAIL");
    IPanel* placeholder = MakePanel(defs, "UNKNOWN_STATUS1");
    // Both panels or neither: they are not children yet, so whichever was made must be freed here.
    if (!detail || !placeholder) {
        delete detail;
        delete placeholder;
        return false;
    }
    auto* decide = new CDecideWatcher(kOpenPages);
    AddChild(decide, kDecideKey);
    AddChild(new CCancelWatcher(kClose), kCancelKey);
    detail->SetParentPointer(this);
    placeholder->SetParentPointer(this);
    AddChild(detail, kDetailKey);
    AddChild(placeholder, kPlaceholderKey);
    m_decide = decide;
    m_detail = detail;
    m_placeholder = placeholder;
    // Looked up once and kept as plain pointers into detail. A part that is absent or of another
    // type gives null, hence the checks before each use.
    m_status = dynamic_cast<IPanel*>(detail->FindChild("STATUS"));
    m_condition = dynamic_cast<CPanel*>(detail->FindChild("JOUTAI"));
    m_support = dynamic_cast<CPanel*>(detail->FindChild("ENGO"));
    m_spirits = dynamic_cast<CPanel*>(detail->FindChild("SPIRITS"));
    m_terrain = dynamic_cast<IPanel*>(detail->FindByPath("CHIKEI/VALUES"));
    if (m_spirits)
        m_spirits->SetAlpha(127);
    // SYOUGAI is left out because it shows a height, not a change that needs a sign.
    if (m_terrain)
        for (const char* name : {"HIT", "DEF", "HP", "EN"})
            if (auto* number = dynamic_cast<CNumberBase*>(m_terrain->FindChild(name)))
                number->SetShowPlus(true);
    m_built = true;
    return true;
}

void CStatusPanel::FillTerrain(CSlgWorld& world)
{
    // Without a cell under the cursor the numbers keep their previous values.
    CGridCell* cell = world.GetCursorCell();
    if (!m_terrain || !cell)
        return;
    const CMapTerrain& t = cell->terrain;
    const std::pair<const char*, int> values[] = {
        {"HIT", t.hitCorrection}, {"DEF", t.defenceCorrection}, {"HP", t.hpChange}, {"EN", t.enChange}, {"SYOUGAI", t.height}};
    for (const auto& [name, value] : values)
        if (auto* number = dynamic_cast<CNumberBase*>(m_terrain->FindChild(name)))
            number->SetValue(value);
}

void CStatusPanel::OnInit(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!m_built || !world) {
        // Nothing to show: the caller gets the panel back as closed at once.
        ReturnState();
        return;
    }
    // Clears a request left over from an earlier run, which Update would otherwise act on.
    SetState(kIdle);
    if (ctx.input)
        ctx.input->SetLocked(false);
    FillTerrain(*world);
    CMapUnit* unit = world->FindUnit(world->TargetUnitId());
    // Without a unit only the terrain part stays filled. The decide watcher is switched off so the
    // pages cannot be opened, while cancel still closes the panel.
    if (!unit) {
        for (CGuiObject* obj : {static_cast<CGuiObject*>(m_status), static_cast<CGuiObject*>(m_condition),
                                static_cast<CGuiObject*>(m_support), static_cast<CGuiObject*>(m_spirits), m_placeholder})
            ShowIf(obj, false);
        m_decide->SetActive(false);
        return;
    }
    bool revealed = unit->placement.revealed != 0;
    if (m_status)
        FillMapUnitHeader(*m_status, *unit, ctx, revealed);
    if (m_condition)
        FillStatusBoostPanel(*m_condition, unit->status.counters, revealed);
    if (m_support)
        FillSupportIcons(*m_support, unit->status.supportAttacksLeft, unit->status.supportDefencesLeft, revealed);
    // This filler is not told whether the unit is revealed; the loop below hides its icons when it
    // is not.
    if (m_spirits)
        FillStatusIcons(*m_spirits, unit->status.effectFlags, world->databases.spirits);
    // Visibility is set anew on each entry, since an earlier run without a unit may have hidden
    // these parts.
    ShowIf(m_status, true);
    for (CGuiObject* obj : {static_cast<CGuiObject*>(m_condition), static_cast<CGuiObject*>(m_support),
                            static_cast<CGuiObject*>(m_spirits)})
        ShowIf(obj, revealed);
    ShowIf(m_placeholder, !revealed);
    m_decide->SetActive(revealed);
}

void CStatusPanel::Update(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    switch (GetState()) {
    case kOpenPages:
        if (world)
            world->SetActingUnitId(world->TargetUnitId());
        // Noted before the call, so that what lies above it afterwards is the pages' answer: with
        // 3 values now and 5 on return, the upper two are theirs.
        m_depthAtCall = ctx.valueStack.size();
        CallState(map_state::kUnitStatus);
        if (ctx.input)
            ctx.input->SetLocked(true);
        // Back to idle, or the next Update in this state would make the same call again.
        SetState(kIdle);
        break;
    case kClose:
        ReturnState();
        if (ctx.input)
            ctx.input->SetLocked(true);
        SetState(kIdle);
        break;
    default:
        break;
    }
}

void CStatusPanel::OnMessage(int id, CSceneContext& ctx)
{
    // The status pages leave their answer for their caller; this panel pushes nothing of its own.
    if (id == map_state::kUnitStatus)
        UnitStatusResult::PopAbove(ctx, m_depthAtCall);
    // Any answer closes the panel. A call the stack refuses also arrives here under the id called,
    // so the panel does not stay behind with its input locked.
    SetState(kIdle);
    ReturnState();
}

} // namespace VDR
