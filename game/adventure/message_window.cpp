/*
 * Fills the two speaker windows and the place caption, and pages through past messages in those
 * same windows. Attach must run before SetMessage can show anything, because it builds the panel
 * and finds the children by name. The history viewer reaches the windows through its source: it
 * saves their state on opening, shows older entries with SetMessage, and puts the state back when
 * the user returns to the newest entry.
 */
#include "game/adventure/message_window.h"

#include "game/gui/face_object.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/gui/scene_context.h"
#include "game/gui/scene_requests.h"
#include "game/gui/text_object.h"

namespace VDR {

namespace {

// Gives null for a null panel, for an object that is not an IPanel, and for a child that is
// missing or of another type.
template <class T>
T* FindPanelChild(CGuiObject* panel, const char* name)
{
    auto* p = dynamic_cast<IPanel*>(panel);
    return p ? dynamic_cast<T*>(p->FindChild(name)) : nullptr;
}

} // namespace

CMessageWindow::CMessageWindow(int side) : m_side(side) { SetVisible(false); }

CMessageWindow::~CMessageWindow() = default;

void CMessageWindow::Attach(CGuiDef& def)
{
    m_panel.reset(def.CreateObject(m_side == 1 ? "MSG_RIGHT" : "MSG_LEFT"));
    // The children belonged to the panel just replaced, so their pointers are cleared before the
    // early return below.
    m_face = m_name = nullptr;
    m_text = nullptr;
    if (!m_panel)
        return;
    m_panel->SetParentPointer(this);
    m_face = FindPanelChild<CFaceObject>(m_panel.get(), "FACE");
    m_name = FindPanelChild<CFaceObject>(m_panel.get(), "NAME");
    m_text = FindPanelChild<CTextObject>(m_panel.get(), "MSG_TEXT");
    if (m_text)
        m_text->Renderer().SetLinePitch(kMessageLinePitch);
}

int CMessageWindow::SetMessage(int character, int face, const std::string& text, bool masked, CSceneContext& ctx)
{
    // m_lastFace starts at 0, so on a fresh window character -1 with face 0 leaves the face alone,
    // while -1 with face 3 changes it.
    if (character != -1 || face != m_lastFace) {
        if (m_face)
            m_face->ShowFaceExpression(character, face, ctx, 0, 0);
        m_lastFace = face;
    }
    if (character != -1 && m_name)
        m_name->ShowFaceById(masked ? -1 : character, ctx, 0, 0);
    if (m_text) {
        m_text->SetLabelText(text);
        // The new label has to be rendered again before it can appear.
        m_text->RenderAntialias4x();
    }
    return 0;
}

void CMessageWindow::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass || !IsVisible() || !m_panel)
        return;
    m_panel->Process(ctx);
}

CDrawState* CMessageWindow::GetDrawState(CDrawState& out, bool) const
{
    out = CDrawState{};
    // 127 of 255 is about half opacity; the other fields keep the defaults set above.
    out.alpha = m_speaking ? 255 : 127;
    return &out;
}

CPlaceCaption::CPlaceCaption() { m_picture.SetParentPointer(this); }

CPlaceCaption::~CPlaceCaption() = default;

void CPlaceCaption::Attach(CGuiDef& def)
{
    m_picture.SetParentPointer(this);
    m_placePanel.reset(def.CreateObject("PLACE"));
    m_placeText = nullptr;
    if (!m_placePanel)
        return;
    m_placePanel->SetParentPointer(this);
    m_placeText = FindPanelChild<CTextObject>(m_placePanel.get(), "MSG_TEXT");
}

void CPlaceCaption::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass || !IsVisible())
        return;
    m_picture.Process(ctx);
    if (m_placePanel)
        m_placePanel->Process(ctx);
}

void CMessageHistoryState::OnInit(CSceneContext& ctx)
{
    // Entry 0 is the message already on screen, so with fewer than two there is nothing older to
    // browse. Nothing has been saved yet, and the next Update leaves without Restore.
    if (!m_source || m_source->HistoryEntries().size() < 2) {
        SetState(kLeaving);
        return;
    }
    m_current = 1;
    CMessageWindow* left = m_source->GetMessageWindow(0);
    // The left window's colour stands for both: Restore gives it to either side. It must be read
    // before the loop recolours the texts.
    m_savedColor = left && left->Text() ? left->Text()->Renderer().GetTextColor() : 0;
    for (int side = 0; side < 2; ++side) {
        CMessageWindow* w = m_source->GetMessageWindow(side);
        if (!w)
            continue;
        if (CTextObject* text = w->Text()) {
            text->Renderer().SetTextColor(kHistoryTextColor);
            text->SetFont(kMessageFontGothic);
        }
        // -1 means hidden, 0 visible but silent, 1 visible and speaking. This has to be read
        // before the window is made visible.
        m_savedStatus[side] = w->IsVisible() ? (w->IsSpeaking() ? 1 : 0) : -1;
        w->SetVisible(true);
    }
    ShowCurrent(ctx);
    SetState(kBrowsing);
    if (ctx.input)
        ctx.input->SetLocked(false);
}

void CMessageHistoryState::ShowCurrent(CSceneContext& ctx)
{
    const auto& entries = m_source->HistoryEntries();
    if (m_current >= entries.size())
        return;
    const CMessageHistoryEntry& e = entries[m_current];
    // A side other than 1 counts as left.
    CMessageWindow* own = m_source->GetMessageWindow(e.side == 1 ? 1 : 0);
    CMessageWindow* other = m_source->GetMessageWindow(e.side == 1 ? 0 : 1);
    if (own) {
        own->SetMessage(e.character, e.face, m_source->GetMessageText(e.textIndex), e.mask == 1, ctx);
        own->SetSpeaking(true);
    }
    if (other)
        other->SetSpeaking(false);
}

void CMessageHistoryState::Restore(CSceneContext& ctx)
{
    // The newest message goes back on screen first; the windows then get back exactly the
    // visibility and speaking they had when the viewer opened.
    ShowCurrent(ctx);
    for (int side = 0; side < 2; ++side) {
        CMessageWindow* w = m_source->GetMessageWindow(side);
        if (!w)
            continue;
        if (CTextObject* text = w->Text()) {
            text->Renderer().SetTextColor(m_savedColor);
            text->SetFont(kMessageFontMincho);
            // ShowCurrent rendered the text in the history's colour and font, so it is rendered
            // once more after both are set back.
            text->RenderAntialias4x();
        }
        w->SetVisible(m_savedStatus[side] != -1);
        if (m_savedStatus[side] != -1)
            w->SetSpeaking(m_savedStatus[side] == 1);
    }
}

void CMessageHistoryState::Update(CSceneContext& ctx)
{
    // This comes before the input and source checks, so the scene returns even without them.
    if (GetState() == kLeaving) {
        if (ISceneRequests* owner = GetSceneRequests())
            owner->ReturnScene();
        return;
    }
    if (GetState() != kBrowsing || !ctx.input || !m_source)
        return;
    // Decide steps once, on its release, while a held Ctrl steps on each update.
    if (ctx.input->GetButton(kButtonDecide) == kButtonReleased || ctx.input->GetButton(kButtonCtrl) != kButtonUp) {
        if (m_current > 0)
            --m_current;
        // From entry 2 the step shows entry 1; from entry 1 it reaches 0, which restores the
        // windows and closes the viewer.
        if (m_current > 0) {
            ShowCurrent(ctx);
            return;
        }
        Restore(ctx);
        ctx.input->SetLocked(true);
        SetState(kLeaving);
        return;
    }
    if (ctx.input->GetButton(kButtonCancel) == kButtonReleased) {
        // Stops at the oldest message: with three entries the position stays at 2.
        if (m_current + 1 < m_source->HistoryEntries().size())
            ++m_current;
        ShowCurrent(ctx);
    }
}

} // namespace VDR
