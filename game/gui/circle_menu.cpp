/*
 * Runs a ring of items that fly into place, stay open and fly out again. The name table owns the
 * items, while the ring lists those shown; key -1 marks a hidden one. Reset must be called once
 * the state is intro or exit: it sets up the item tweens and the pointer's glide to the menu. On
 * update passes UpdateItems moves the items and counts arrivals, then Update ends the phase once
 * items and pointer are both done, reports it and sets the state to open.
 */
#include "game/gui/circle_menu.h"

#include "game/gui/draw_plane.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_container.h"
#include "game/gui/scene_context.h"

namespace VDR {

// A plain object fills the place until SetHeld brings the real one.
CCircleItem::CCircleItem() : m_held(new CGuiObject())
{
    m_held->SetParentPointer(this);
    m_tween.edging = 100;
}

void CCircleItem::SetHeld(CGuiObject* obj)
{
    // Setting the same object again must stop here, or it would be deleted and then stored.
    if (obj == m_held)
        return;
    delete m_held;
    m_held = obj;
    if (m_held)
        m_held->SetParentPointer(this);
}

int CCircleItem::MenuState() const
{
    const CGuiObject* menu = GetParent().get();
    // An item without a menu acts as in an open one: its reset swaps nothing and its arrival
    // activates nothing.
    return menu ? menu->GetState() : kCircleOpen;
}

void CCircleItem::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (!IsActive())
            return;
        Update(ctx);
        if (m_held)
            m_held->Process(ctx);
    } else if (IsVisible() && m_held) {
        m_held->Process(ctx);
    }
}

void CCircleItem::Update(CSceneContext& ctx)
{
    // The tween advances only while the item is moving; a true result is taken as its arrival.
    if (GetState() != kMoving || !m_tween.StepForward())
        return;
    SetState(kInPlace);
    // The held object becomes active on arrival in an intro. After an exit flight it stays
    // inactive.
    if (MenuState() == kCircleIntro && m_held)
        m_held->SetActive(true);
    // The detach request is how an arrival is reported. The ring's callback in UpdateItems decides
    // whether the item really leaves.
    if (ctx.currentContainer)
        ctx.currentContainer->RequestDetach();
}

void CCircleItem::Reset(CSceneContext& ctx)
{
    SetState(kMoving);
    // An exit flies the intro's path backwards, for example from -127 to -383. It relies on the
    // values of an earlier intro, and each further reset during an exit would turn the path round
    // again.
    if (MenuState() == kCircleExit)
        std::swap(m_tween.startValue, m_tween.endValue);
    m_tween.Rewind(false);
    if (m_held) {
        m_held->Reset(ctx);
        // Reset comes first and the deactivation second, so the held object is inactive in flight
        // whatever its own reset does.
        m_held->SetActive(false);
    }
}

CDrawState* CCircleItem::GetDrawState(CDrawState& out, bool world) const
{
    const CGuiObject* menu = GetParent().get();
    if (!world || !menu) {
        out = m_tween.output;
        return &out;
    }
    CDrawState p;
    menu->GetDrawState(p, true);
    // The tween's output is relative to the menu, so moving the menu carries its items along.
    out = ComposeDrawState(p, m_tween.output);
    return &out;
}

void CCircleItem::GetSize(int& w, int& h) const
{
    if (m_held)
        m_held->GetSize(w, h);
    else
        w = h = 0;
}

void CCircleItem::GetDrawnSize(int& w, int& h) const
{
    GetSize(w, h);
    w = ScaleRound(w, m_tween.output.width);
    h = ScaleRound(h, m_tween.output.height);
}

CCircleMenu::~CCircleMenu()
{
    // The ring only lists items; the table owns them.
    m_children.ForgetAllChildren();
    for (auto& [name, item] : m_items)
        delete item;
}

void CCircleMenu::AddItem(CCircleItem* item, const std::string& name)
{
    // A new name creates a null slot here. The table takes ownership of the item, which must not
    // be null.
    CCircleItem*& slot = m_items[name];
    if (slot && slot != item) {
        // The replaced item leaves the ring before it is deleted, so the ring keeps no pointer to
        // it.
        m_children.RemoveObject(slot);
        delete slot;
    }
    slot = item;
    m_names.Set(name, -1);
    item->SetKey(-1);
    item->Tween().radius = m_radius;
}

CCircleItem* CCircleMenu::FindItem(const std::string& name) const
{
    auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : it->second;
}

bool CCircleMenu::IsItemShown(const std::string& name) const { return FindChildKey(name) >= 0; }

void CCircleMenu::ShowItem(bool show, const std::string& name, CSceneContext& ctx)
{
    CCircleItem* item = FindItem(name);
    if (!item)
        return;
    if (show) {
        if (IsItemShown(name))
            return;
        // The key is the number of items shown before this one. With keys 0, 1 and 2, hiding 0
        // leaves two items, and the next one shown gets key 2 again.
        int key = m_children.ChildCount();
        m_names.Set(name, key);
        m_children.AddChild(item, key);
        item->Reset(ctx);
    } else {
        // The item itself leaves: keys repeat after a hide, so a key may name another item.
        m_children.RemoveObject(item);
        m_names.Set(name, -1);
        item->SetKey(-1);
    }
}

void CCircleMenu::HideAll()
{
    for (auto& [name, item] : m_items) {
        item->SetKey(-1);
        m_names.Set(name, -1);
    }
    // The ring merely forgets the items; they stay in the table and can be shown again.
    m_children.ForgetAllChildren();
}

orvascoEngine::ref_ptr<CGuiEvent> CCircleMenu::BindHandler(const std::string& name, const GuiHandler& handler,
                                                           int value)
{
    CCircleItem* item = FindItem(name);
    // An unknown name, an empty item and a held object that is not a button all end in an empty
    // reference.
    auto* button = item ? dynamic_cast<CButton*>(item->GetHeld()) : nullptr;
    if (!button)
        return {};
    // The qualifier is needed because the member function of the same name hides the free one.
    return VDR::BindHandler(button, handler, value);
}

void CCircleMenu::Reset(CSceneContext& ctx)
{
    int state = GetState();
    if (state != kCircleIntro && state != kCircleExit)
        return;
    int n = m_children.ChildCount();
    if (state == kCircleIntro) {
        // A new intro counts its arrivals afresh, whatever was hidden while the ring was open.
        m_finished = 0;
        // The test also keeps the division by n from meeting zero.
        if (n >= 1) {
            // Angles are carried at 360 times their final value and divided only when stored, so
            // the truncation does not add up. Four items give a step of 45990 and end values of
            // -127, 0, 127 and 255; the first starts at -383. With seven items 360 / n truncates
            // to 51, leaving a slightly wider last gap.
            int step = (360 / n) * 511;
            int b = -45990;
            for (CGuiObject* child : m_children.Children()) {
                auto* item = static_cast<CCircleItem*>(child);
                int end = b / 360;
                CValueTween& t = item->Tween();
                t.endValue = end;
                t.startValue = (b - 91980) / 360;
                t.radius = m_radius;
                t.centerX = CircleX(end, m_radius);
                t.centerY = CircleY(end, m_radius);
                b += step;
            }
        }
    }
    int frames = state == kCircleIntro ? m_introFrames : m_exitFrames;
    for (CGuiObject* child : m_children.Children()) {
        auto* item = static_cast<CCircleItem*>(child);
        item->Tween().length = frames;
        item->Reset(ctx);
    }
    // The input is remembered so that Update can release the same one it paused.
    m_input = ctx.input;
    int px = 0, py = 0;
    if (m_input)
        m_input->GetPointerPos(&px, &py);
    CDrawState world;
    GetDrawState(world, true);
    m_pointerTween.start = CDrawState{px, py, 255, 256, 256, 0};
    m_pointerTween.end = CDrawState{world.x, world.y, 255, 256, 256, 0};
    // The pointer glides for as many frames as the items fly. Without an input it still runs, from
    // 0, 0, because Update waits for its end.
    m_pointerTween.length = frames;
    m_pointerTween.Rewind(false);
    if (m_input)
        m_input->SetMousePaused(true);
}

void CCircleMenu::UpdateItems(CSceneContext& ctx)
{
    IGuiContainer* saved = ctx.currentContainer;
    // Items send their detach request to the current container, so the ring has to be it during
    // this call; the previous one is restored afterwards.
    ctx.currentContainer = &m_children;
    m_children.ProcessChildrenWith(ctx, [this](CGuiObject* item, bool erase, bool detach) {
        if (erase)
            return true;
        // True lets the item go, false keeps it. Three items bring the count to 3 in the intro and
        // stay; in the exit they leave and bring it back to 0.
        if (GetState() == kCircleIntro) {
            ++m_finished;
            return false;
        }
        --m_finished;
        return true;
    });
    ctx.currentContainer = saved;
}

void CCircleMenu::Update(CSceneContext& ctx)
{
    int state = GetState();
    if (state != kCircleIntro && state != kCircleExit)
        return;
    m_pointerTween.StepForward();
    if (m_input)
        m_input->SetPointerPos(m_pointerTween.output.x, m_pointerTween.output.y);
    // An empty ring is done at once in both phases, and then just the pointer's glide is waited
    // for.
    bool done = state == kCircleIntro ? m_finished == m_children.ChildCount() : m_children.ChildCount() == 0;
    if (!done || !m_pointerTween.IsAtEnd())
        return;
    // The items have left the ring by now, but their names still carry old keys. This sets them to
    // -1 so that ShowItem accepts them again.
    if (state == kCircleExit)
        HideAll();
    // The handler runs before the state changes and receives the phase that ended. A state it sets
    // on the menu is replaced by open on the next line.
    m_onDone.Invoke(state, ctx);
    SetState(kCircleOpen);
    if (m_input)
        m_input->SetMousePaused(false);
}

void CCircleMenu::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (IsActive()) {
            // Items go first so that this frame's arrivals are counted before Update tests for the
            // end.
            UpdateItems(ctx);
            Update(ctx);
        }
    } else {
        m_children.Process(ctx);
    }
}

} // namespace VDR
