/*
 * Lets the player pick a sort key from a ring or flip the direction, and reports the choice
 * through orderHandler. A key button opens the ring with the input locked; OnRingDone unlocks it
 * after the intro, then OnSelect or a cancel plays the exit, and the end of the exit brings the
 * buttons back. The order button flips the direction at once, and the state kFlipping holds the
 * input until the arrow has played. Parts that Build could not create stay null.
 */
#include "game/gui/unit_order_screen.h"

#include <vector>

#include "engine/core/sjis_text.h"
#include "game/gui/circle_menu.h"
#include "game/gui/clip_wait.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/movie_clip.h"
#include "game/gui/panel.h"
#include "game/gui/scene_context.h"
#include "game/gui/text_object.h"

namespace VDR {

using orvascoEngine::ref_ptr;

namespace {

// Takes null, because Build leaves out whatever the definitions lack.
void ActivateIf(CGuiObject* obj, bool active)
{
    if (obj)
        obj->SetActive(active);
}

// Runs a clip's update passes until it is idle or inactive, at most its length.
void RunToEnd(CMovieClip& clip, CSceneContext& ctx)
{
    const bool pass = ctx.isUpdatePass;
    // The clip is run outside the normal pass, so the flag is forced on for the loop and put back
    // afterwards.
    ctx.isUpdatePass = true;
    // The frame limit ends the loop even for a clip that never reports itself finished.
    for (int frames = ClipLength(clip) + 1; frames > 0 && clip.IsActive() && !clip.IsFinished(); --frames)
        clip.Process(ctx);
    ctx.isUpdatePass = pass;
}

} // namespace

// The index is the key told to the owner, and the name serves both as the ring item and as the
// button's child name. An index out of range gives an empty string.
const char* CUnitOrderScreen::SortKeyName(int k)
{
    static const char* const kNames[kKeys] = {"ID", "LV", "HP", "EN", "SP", "KI", "NEXT"};
    return k >= 0 && k < kKeys ? kNames[k] : "";
}

std::string CUnitOrderScreen::SortKeyLabel(int k)
{
    switch (k) {
    case 5: return SJIS("気力");
    case 6: return "Next";
    default: return SortKeyName(k);
    }
}

// Constructor and destructor are defined here because the header only forward-declares the types
// its unique_ptr members hold.
CUnitOrderScreen::CUnitOrderScreen() = default;
CUnitOrderScreen::~CUnitOrderScreen() = default;

void CUnitOrderScreen::Build(CGuiDef* definitions, CSceneContext& ctx)
{
    if (!definitions)
        return;
    CGuiObject* obj = definitions->CreateObject("SORT_CIRCLE");
    m_ring.reset(dynamic_cast<CCircleMenu*>(obj));
    // An object of another type is not taken over by the pointer, so it is deleted here; deleting
    // null does nothing.
    if (!m_ring)
        delete obj;
    if (m_ring) {
        m_ring->SetParentPointer(this);
        m_ring->SetActive(false);
        m_ring->SetVisible(false);
        // The items go in key order because OnSelect takes the event's value as the key.
        std::vector<std::string> items;
        for (int k = 0; k < kKeys; ++k)
            items.push_back(SortKeyName(k));
        m_handler.BindRing(m_ring.get(), items);
    }
    m_cancel = std::make_unique<CCancelWatcher>(kCancelRequested);
    m_cancel->SetParentPointer(this);
    // The watcher stays off until the ring's intro has ended.
    m_cancel->SetActive(false);

    obj = definitions->CreateObject("SORTUNIT");
    m_sortPanel.reset(dynamic_cast<IPanel*>(obj));
    if (!m_sortPanel)
        delete obj;
    GuiHandler sort;
    // One handler serves both kinds of button: OnSortButton tells them apart by the event value, 0
    // for a key button and 1 for the order button.
    sort.BindMember(this, &CUnitOrderScreen::OnSortButton);
    if (m_sortPanel) {
        m_sortPanel->SetParentPointer(this);
        m_keyButtons = dynamic_cast<CCtrlPanel*>(m_sortPanel->FindChild("SORT"));
        for (int k = 0; m_keyButtons && k < kKeys; ++k) {
            if (auto* button = dynamic_cast<CButton*>(m_keyButtons->FindChild(SortKeyName(k))))
                BindHandler(button, sort, 0);
        }
        m_keyLabel = dynamic_cast<CTextObject*>(m_sortPanel->FindChild("SORT_DISPLAY"));
        m_orderButton = dynamic_cast<CButton*>(m_sortPanel->FindChild("ORDER_BUTTON"));
        if (m_orderButton) {
            BindHandler(m_orderButton, sort, 1);
            m_orderButton->SetVisible(false);
        }
        m_orderDisplay = dynamic_cast<CCtrlPanel*>(m_sortPanel->FindChild("ORDER_DISPLAY"));
    }
    // Indexed by direction: the first clip plays when the order becomes ascending, the second when
    // it becomes descending.
    static const char* const kClips[2] = {"SYOUKOU_ROTATE_R", "SYOUKOU_ROTATE"};
    for (int d = 0; d < 2; ++d) {
        obj = definitions->GetSymbols().CreateInstanceByName(kClips[d]);
        m_clips[d].reset(dynamic_cast<CMovieClip*>(obj));
        if (!m_clips[d])
            delete obj;
        else
            m_clips[d]->SetParentPointer(this);
    }
    key = 0;
    direction = 0;
    if (m_clips[0]) {
        m_clips[0]->Reset(ctx);
        RunToEnd(*m_clips[0], ctx);
    }
    RefreshSortLabel();
}

void CUnitOrderScreen::RefreshSortLabel()
{
    if (m_keyButtons)
        m_keyButtons->Select(key);
    if (m_keyLabel) {
        m_keyLabel->SetLabelText(SortKeyLabel(key));
        m_keyLabel->RenderOpaque();
    }
    if (m_orderDisplay)
        m_orderDisplay->SelectByName(direction == 1 ? "KOUJUN" : "SYOUJUN");
}

// The parts run before Update, so a state set while they run is acted on in the same update pass.
// Of the two arrow clips only the one for the current direction is processed.
void CUnitOrderScreen::Process(CSceneContext& ctx)
{
    if (m_cancel)
        m_cancel->Process(ctx);
    if (CMovieClip* clip = ArrowClip(direction))
        clip->Process(ctx);
    if (m_sortPanel)
        m_sortPanel->Process(ctx);
    if (m_ring)
        m_ring->Process(ctx);
    if (ctx.isUpdatePass && IsActive())
        Update(ctx);
}

// The current key is left out of the ring: with key 2 it offers ID, LV, EN, SP, KI and NEXT.
void CUnitOrderScreen::ShowOtherKeys(CSceneContext& ctx)
{
    if (!m_ring)
        return;
    m_ring->HideAll();
    for (int k = 0; k < kKeys; ++k) {
        if (k != key)
            m_ring->ShowItem(true, SortKeyName(k), ctx);
    }
}

void CUnitOrderScreen::OnSortButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    if (event->value == 0) {
        if (!m_ring)
            return;
        // The lock lasts until OnRingDone reports the end of the intro. The items are chosen
        // before the intro starts, so it plays with the right ones.
        ctx.LockInput(true);
        ShowOtherKeys(ctx);
        PlayRing(0, ctx);
        m_ring->SetActive(true);
        m_ring->SetVisible(true);
        ActivateIf(m_keyButtons, false);
        ActivateIf(m_orderButton, false);
        ActivateIf(ArrowClip(direction), false);
        SetState(kIdle);
        Tell(kBusy, 0, ctx);
    } else if (event->value == 1) {
        ctx.LockInput(true);
        direction = 1 - direction;
        if (CMovieClip* clip = ArrowClip(direction)) {
            clip->Reset(ctx);
            clip->SetActive(true);
        }
        ActivateIf(m_orderButton, false);
        // ArrowDone counts from here, so a count left from an earlier flip would end this one too
        // soon.
        m_flipFrames = 0;
        SetState(kFlipping);
        Tell(kBusy, 0, ctx);
        // The owner gets the new order at once, while the arrow is still turning; kIdleAgain
        // follows when it is done.
        Tell(key, direction, ctx);
    }
}

void CUnitOrderScreen::OnRingDone(int phase, CSceneContext& ctx)
{
    if (phase == 0) {
        // A cancel is accepted only from here on, so it cannot cut into the intro.
        ActivateIf(m_cancel.get(), true);
        ctx.LockInput(false);
    } else if (phase == 2) {
        m_ring->SetActive(false);
        m_ring->SetVisible(false);
        ActivateIf(m_keyButtons, true);
        ActivateIf(m_orderButton, true);
        Tell(kIdleAgain, 0, ctx);
        // The label changes once the ring has gone, not at the moment of choice.
        RefreshSortLabel();
        ctx.LockInput(false);
    }
}

void CUnitOrderScreen::OnSelect(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    // Switched off before the exit plays, so a cancel cannot follow a choice.
    ActivateIf(m_cancel.get(), false);
    key = event->value;
    PlayRing(2, ctx);
    Tell(key, direction, ctx);
}

bool CUnitOrderScreen::ArrowDone()
{
    CMovieClip* clip = ArrowClip(direction);
    if (!clip)
        return true;
    ++m_flipFrames;
    // The count is a fallback for a clip that never reports its end: with a length of 20, the
    // twenty-first call returns true at the latest.
    return !clip->IsActive() || clip->IsFinished() || m_flipFrames > ClipLength(*clip);
}

void CUnitOrderScreen::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    // The value the cancel watcher was built with. The key stays as it was, and the input is
    // released when the ring's exit ends.
    case kCancelRequested:
        ActivateIf(m_cancel.get(), false);
        PlayRing(2, ctx);
        Tell(kIdleAgain, 0, ctx);
        SetState(kIdle);
        break;
    case kFlipping:
        // The direction display and the order button wait for the arrow. The unlock below pairs
        // with the lock taken in OnSortButton.
        if (!ArrowDone())
            break;
        RefreshSortLabel();
        ActivateIf(m_orderButton, true);
        ctx.LockInput(false);
        Tell(kIdleAgain, 0, ctx);
        SetState(kIdle);
        break;
    default:
        break;
    }
}

} // namespace VDR
