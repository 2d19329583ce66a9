// The speaker windows (a face, a name plate and the message text on a panel of the scene's GUI
// definition), the place caption with the background picture, and the message history with its
// viewer state. The map battle builds its own pair of windows from the same class and runs the
// same viewer over its own history.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "game/gui/graphic_object.h"
#include "game/gui/gui_container.h"

namespace VDR {

class CGuiDef;
class CFaceObject;
class CTextObject;

// One message as the history keeps it.
struct CMessageHistoryEntry {
    int mask = 0; // 1 when the speaker's name was masked
    int textIndex = 0;
    int face = 0;
    int character = -1;
    int side = 0;
};

// Font faces of the message text.
inline constexpr int kMessageFontGothic = 0;
inline constexpr int kMessageFontMincho = 2;
// Colour of the texts while the history is browsed.
inline constexpr std::uint32_t kHistoryTextColor = 0x7E720D;
// Line pitch of the message text, in pixels.
inline constexpr int kMessageLinePitch = 22;

// The two message windows, by side.
enum MessageSide : int { kMessageLeft = 0, kMessageRight = 1 };

class CMessageWindow : public CGuiObject {
public:
    // side kMessageLeft ("MSG_LEFT") or kMessageRight ("MSG_RIGHT"). Active and hidden until a
    // script shows it.
    explicit CMessageWindow(int side = 0);
    ~CMessageWindow() override;

    // Builds the side's panel from def and finds its children "FACE", "NAME" and "MSG_TEXT";
    // whatever the definition lacks stays empty and is skipped afterwards.
    void Attach(CGuiDef& def);

    // Shows one message. character: the speaker's face number (-1 none: the name plate stays,
    // the face changes only with a new face value). masked shows the "UNKNOWN_G" plate.
    int SetMessage(int character, int face, const std::string& text, bool masked, CSceneContext& ctx);

    // The window of the current speaker is drawn opaque, the other at half opacity.
    void SetSpeaking(bool speaking) { m_speaking = speaking; }
    bool IsSpeaking() const { return m_speaking; }
    int GetSide() const { return m_side; }

    // Draw pass only, when visible: the panel.
    void Process(CSceneContext& ctx) override;
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;

    CGuiObject* Panel() const { return m_panel.get(); }
    CFaceObject* Face() const { return m_face; }
    CFaceObject* Name() const { return m_name; }
    CTextObject* Text() const { return m_text; }

private:
    int m_side;
    bool m_speaking = false;
    int m_lastFace = 0;
    std::unique_ptr<CGuiObject> m_panel;
    CFaceObject* m_face = nullptr;
    CFaceObject* m_name = nullptr;
    CTextObject* m_text = nullptr;
};

// The background picture at the origin and the caption with the place name ("PLACE").
class CPlaceCaption : public CGuiObject {
public:
    CPlaceCaption();
    ~CPlaceCaption() override;

    void Attach(CGuiDef& def);
    // Draw pass only, when visible: the picture, then the place panel.
    void Process(CSceneContext& ctx) override;

    CGraphicObject& Picture() { return m_picture; }
    // The place panel's "MSG_TEXT"; null without one.
    CTextObject* GetPlaceText() const { return m_placeText; }

private:
    CGraphicObject m_picture;
    std::unique_ptr<CGuiObject> m_placePanel;
    CTextObject* m_placeText = nullptr;
};

// What the history viewer reads: the entries (newest first), their texts and the two windows.
class IMessageHistorySource {
public:
    virtual ~IMessageHistorySource() = default;
    virtual const std::deque<CMessageHistoryEntry>& HistoryEntries() const = 0;
    // The empty string for an index without a text.
    virtual std::string GetMessageText(int index) const = 0;
    // The window of a side (0 left, 1 right); null when there is none.
    virtual CMessageWindow* GetMessageWindow(int side) const = 0;
};

// Pages through the history in the two windows: cancel steps to an older message, decide or
// Ctrl to a newer one; reaching the message that was on screen closes it and restores the
// windows.
class CMessageHistoryState : public CGuiContainer {
public:
    enum : int { kBrowsing = 0, kLeaving = 1 };  // kLeaving: the scene returns on the next update

    void SetSource(IMessageHistorySource* source) { m_source = source; }

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    // Shows the current entry on the window of its side and makes that window speaking.
    void ShowCurrent(CSceneContext& ctx);

    size_t GetCurrent() const { return m_current; }

private:
    void Restore(CSceneContext& ctx);

    IMessageHistorySource* m_source = nullptr;
    size_t m_current = 0; // position in the entries, 0 the newest
    std::uint32_t m_savedColor = 0;
    int m_savedStatus[2] = {-1, -1};
};

} // namespace VDR
