// The quote window of the battle animation: the "WINDOW" object of the scene's definitions with
// its speaker's face, name plate and text, and the quotes the clips registered while the steps
// were built (a quote command names its quote by its place in this window's list).
#pragma once

#include <memory>
#include <vector>

#include "game/gui/gui_object.h"

namespace VDR {

class CFaceObject;
class CGuiDef;
class CTextObject;
struct CDemoQuote;

class CDemoMessageWindow : public CGuiObject {
public:
    CDemoMessageWindow();
    ~CDemoMessageWindow() override;

    // Makes "WINDOW" and finds "FACE", "NAME" and "MSG" in it; what is missing is logged and its
    // part does nothing.
    void SetUp(CGuiDef& defs);
    // The window in both passes.
    void Process(CSceneContext& ctx) override;

    // Files a quote (not owned: its definition outlives the window's use) and gives its index.
    int AddQuote(const CDemoQuote* quote);
    // Shows the quote of an index; an index outside the list shows nothing.
    void ShowQuote(int index, CSceneContext& ctx);
    int QuoteCount() const { return static_cast<int>(m_quotes.size()); }
    const CDemoQuote* QuoteAt(int index) const;
    // The index of the quote shown last, -1 before any.
    int ShownQuote() const { return m_shown; }

    CGuiObject* Window() const { return m_window.get(); }
    CFaceObject* Face() const { return m_face; }
    CGuiObject* Name() const { return m_name; }
    CTextObject* Text() const { return m_text; }

private:
    // The name plate of a face number; -1 shows the unknown plate.
    void ShowNamePlate(int faceId, CSceneContext& ctx);

    std::unique_ptr<CGuiObject> m_window;
    CFaceObject* m_face = nullptr;
    // A face object or a plain graphic (the definitions' name plate).
    CGuiObject* m_name = nullptr;
    CTextObject* m_text = nullptr;
    std::vector<const CDemoQuote*> m_quotes;
    int m_shown = -1;
};

// "\n" written as backslash and n becomes a newline.
std::string DemoQuoteText(const std::string& text);

} // namespace VDR
