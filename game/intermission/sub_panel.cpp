/*
 * Common base of the intermission's pages: it owns a screen panel built from a GUI definition,
 * processes it under the page's own parent and passes notification codes to a bound handler. A
 * derived page calls MakeScreen first, since BindButton and NumberAt search that screen unless
 * given another panel. The helpers for numbers and level marks accept null, so a lookup that found
 * nothing can be passed straight on.
 */
#include "game/intermission/sub_panel.h"

#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/intermission/inter_panel.h"
#include "game/intermission/intermission_context.h"
#include "game/intermission/intermission_scene.h"

namespace VDR {

using orvascoEngine::ref_ptr;

CInterSubPanel::~CInterSubPanel()
{
    m_screen.reset();
    m_notify.Unbind();
}

void CInterSubPanel::Process(CSceneContext& ctx)
{
    if (!m_screen)
        return;
    // The screen sits where the page sits: under the page's own parent.
    if (m_screen->GetParent().get() != GetParent().get())
        m_screen->SetParentPointer(GetParent().get());
    m_screen->Process(ctx);
}

void CInterSubPanel::Notify(int code, CSceneContext& ctx)
{
    // A page without a bound handler drops its notifications silently.
    if (m_notify.IsBound())
        m_notify.Invoke(code, ctx);
}

bool CInterSubPanel::MakeScreen(CSceneContext& ctx, const char* name)
{
    // Replaces an earlier screen and frees it, so pointers a page has kept to its children must be
    // looked up again.
    m_screen.reset(MakeInterPanel(SceneGuiDef(ctx), name));
    if (m_screen)
        m_screen->SetParentPointer(GetParent().get());
    return m_screen != nullptr;
}

bool CInterSubPanel::BindButton(const std::string& path, int id, IPanel* from)
{
    IPanel* base = from ? from : m_screen.get();
    auto* button = base ? dynamic_cast<CButton*>(base->FindByPath(path)) : nullptr;
    if (!button)
        return false;
    GuiHandler handler;
    // OnButton is virtual, so the derived page's version gets the event, with id as its value.
    handler.BindMember(this, &CInterSubPanel::OnButton);
    BindHandler(button, handler, id);
    return true;
}

CNumberBase* CInterSubPanel::NumberAt(const std::string& path, IPanel* from) const
{
    IPanel* base = from ? from : m_screen.get();
    return base ? dynamic_cast<CNumberBase*>(base->FindByPath(path)) : nullptr;
}

CInterUnitStatus* CInterSubPanel::CurrentStatus(CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    CInterUnit* unit = ic ? ic->GetCurrentUnit() : nullptr;
    return unit ? &unit->status : nullptr;
}

int NumberValue(const CNumberBase* number) { return number ? number->GetValue() : 0; }

void SetNumberValue(CNumberBase* number, int value)
{
    if (number)
        number->SetValue(value);
}

void SetNumberLook(CNumberBase* number, int look)
{
    auto* digits = dynamic_cast<CNumberSwitch*>(number);
    if (!digits)
        return;
    // A look outside the available digit sets falls back to set 0.
    digits->SelectDigits(look >= 0 && look < digits->DigitSetCount() ? look : 0);
}

int NumberLook(const CNumberBase* number)
{
    auto* digits = dynamic_cast<const CNumberSwitch*>(number);
    return digits ? digits->GetSelectedDigits() : 0;
}

void ShowLevelMarks(IPanel* marks, int level, int pending)
{
    if (!marks)
        return;
    for (int key = 0; key < 10; ++key) {
        CGuiObject* mark = marks->FindChildByKey(key);
        if (!mark)
            continue;
        // With level 2 and pending 1, marks 0 and 1 show page 1, mark 2 shows page 0, and the rest
        // are hidden.
        const bool bought = key < level;
        const bool chosen = !bought && key < level + pending;
        mark->SetVisible(bought || chosen);
        if (auto* pages = dynamic_cast<CCtrlPanel*>(mark))
            pages->Select(bought ? 1 : 0);
    }
}

} // namespace VDR
