// The quit question drawn in the game's own window, for a system without message boxes: the
// "YESNO" panel of the quit definition file (the key table's "QUIT") over a darkened screen, on
// the overlay's quit layer. While it is shown the scenes stand still and the cursor graphic is
// shown; YES confirms the quit, NO or a right click takes it away and gives everything back.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/gui/gui_container.h"
#include "game/gui/gui_def.h"
#include "game/gui/modal_backdrop.h"
#include "game/gui/yes_no_dialog.h"

namespace VDR {

class IGameRoot;
class IGameInput;

class CQuitPanel : public CGuiContainer {
public:
    enum State : int { kClosed = 0, kAsking = 1, kConfirmed = 2 };
    enum Answer : int { kYes = 0, kNo = 1 };

    // confirm: called once when YES is chosen.
    explicit CQuitPanel(std::function<void()> confirm);
    // A panel still asking gives the scenes, the lock and the cursor back.
    ~CQuitPanel() override;

    // Builds the panel from definitionFile and opens it; false (nothing changed) when the file
    // has no "YESNO" panel.
    bool Open(const std::string& definitionFile, CSceneContext& ctx);
    // Update pass, when active: the dialog, then Update; draw pass: the backdrop, the dialog.
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    CYesNoDialog& Dialog() { return m_dialog; }

private:
    void OnAnswer(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnCancel(CSceneContext& ctx);
    void Restore();

    std::function<void()> m_confirm;
    // Declared before the dialog: the dialog's panel draws the definitions' pictures.
    std::unique_ptr<CGuiDef> m_defs;
    CYesNoDialog m_dialog;
    CModalBackdrop m_backdrop;
    int m_answer = -1;
    bool m_savedLock = false;
    bool m_savedCursor = false;
    // Whether the scenes were running: a help window under the question may hold them still.
    bool m_savedScenes = true;
    // Set while the scenes are stopped and the input changed by this panel.
    bool m_holding = false;
    IGameRoot* m_root = nullptr;
};

} // namespace VDR
