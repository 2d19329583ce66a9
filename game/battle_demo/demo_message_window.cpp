/*
 * Builds the quote window from the definitions and fills it from quotes registered beforehand.
 * AddQuote hands out an index, and ShowQuote later turns that index back into a quote and sets the
 * face, name plate and text from it. The list holds bare pointers and only grows, so an index
 * stays good for the window's life as long as the quotes themselves do.
 */
#include "game/battle_demo/demo_message_window.h"

#include "engine/core/error_log.h"
#include "game/gui/scene_context.h"
#include "game/battle_demo/demo_quotes.h"
#include "game/gui/face_object.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/map/view/unit_fillers.h"

namespace VDR {

std::string DemoQuoteText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CP932 lead byte carries its trail byte along, which may be a backslash.
        auto c = static_cast<unsigned char>(text[i]);
        // For the bytes 95 5C followed by "n", the 5C is the second half of a character; copying
        // the pair whole keeps it from being taken for a newline mark. A lead byte at the very end
        // has no partner and is copied alone.
        if (((c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc)) && i + 1 < text.size()) {
            out += text[i];
            out += text[++i];
            continue;
        }
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

CDemoMessageWindow::CDemoMessageWindow() = default;

CDemoMessageWindow::~CDemoMessageWindow() = default;

void CDemoMessageWindow::SetUp(CGuiDef& defs)
{
    // Cleared before the old window is replaced, so the early return below leaves no pointer into
    // it; ShowQuote skips a null face or text.
    m_face = nullptr;
    m_name = nullptr;
    m_text = nullptr;
    m_window.reset(defs.CreateObject("WINDOW"));
    auto* panel = dynamic_cast<IPanel*>(m_window.get());
    if (!panel) {
        orvascoEngine::CErrorLog::Instance().Out("battle animation: no quote window \"WINDOW\"");
        return;
    }
    m_window->SetParentPointer(this);
    m_face = dynamic_cast<CFaceObject*>(panel->FindChild("FACE"));
    m_name = dynamic_cast<CGraphicObject*>(panel->FindChild("NAME"));
    m_text = dynamic_cast<CTextObject*>(panel->FindChild("MSG"));
    if (!m_face || !m_name || !m_text)
        orvascoEngine::CErrorLog::Instance().Out("battle animation: the quote window lacks \"FACE\", \"NAME\" or \"MSG\"");
}

void CDemoMessageWindow::Process(CSceneContext& ctx)
{
    if (m_window)
        m_window->Process(ctx);
}

int CDemoMessageWindow::AddQuote(const CDemoQuote* quote)
{
    m_quotes.push_back(quote);
    return static_cast<int>(m_quotes.size()) - 1;
}

const CDemoQuote* CDemoMessageWindow::QuoteAt(int index) const
{
    return index >= 0 && index < QuoteCount() ? m_quotes[static_cast<size_t>(index)] : nullptr;
}

void CDemoMessageWindow::ShowNamePlate(int faceId, CSceneContext& ctx) { ShowFaceName(m_name, faceId, ctx); }

void CDemoMessageWindow::ShowQuote(int index, CSceneContext& ctx)
{
    const CDemoQuote* quote = QuoteAt(index);
    if (!quote)
        return;
    m_shown = index;
    if (m_face) {
        m_face->SetBattle(quote->side);
        m_face->ShowFaceExpression(quote->faceNumber, quote->expression, ctx, 0, 0);
    }
    // A masked quote still shows its speaker's face; only the plate is swapped for the unknown
    // one. A speaker whose key was not found has face number -1 and gets that same plate.
    ShowNamePlate(quote->mask ? -1 : quote->faceNumber, ctx);
    if (m_text) {
        m_text->SetLabelText(DemoQuoteText(quote->text));
        m_text->RenderAntialias4x();
    }
}

} // namespace VDR
