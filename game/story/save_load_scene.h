// The save and load scene (scene type 4): ten pages of ten save slots with a detail panel for
// the slot under the pointer. It saves or loads in one of four modes, one per caller.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/planes/text_ahead.h"
#include "engine/draw/planes/text_picture_cache.h"
#include "engine/runtime/counters.h"
#include "engine/runtime/frame_work_queue.h"
#include "game/gui/button.h"
#include "game/gui/scene_base.h"
#include "game/story/save_load_arguments.h"
#include "game/story/save_files.h"
#include "game/story/story_fade.h"

namespace VDR {

class CCtrlPanel;
class CPanel;
class CSymbolManager;
class CYesNoDialog;
class IPanel;

// The scene's own context: the slots' summaries and the symbols of the detail's ace picture.
// Variables: 0 the mode, 1 the selected slot, 2 the scene to jump to after the leaving fade
// (-1: return to the caller).
class CSaveLoadContext : public CSceneContext {
public:
    enum Variable : int { kVarMode = 0, kVarSlot = 1, kVarNext = 2 };
    CSaveLoadContext();
    ~CSaveLoadContext() override;

    CSaveSummaries summaries;
    // The slots whose files are there but do not load whole.
    CDamagedSlots damaged;
    // The symbol sets of the ace files read while the scene is up, by file ("": an empty set).
    // Each file is parsed once: pointing at another save's slot shows its ace without a read.
    std::map<std::string, std::unique_ptr<CSymbolManager>> aceSymbols;
    // The set of the ace the detail shows (one of aceSymbols).
    CSymbolManager* symbols = nullptr;
};

// Fills one row: its number, and either "--------" (empty), the damaged text (a file that does
// not load whole: its bar stays so that choosing it can say why) or the summary's values. A
// slot is empty without a summary, or when clearOnly is set and the summary is not a clear
// save. Without a scenario table no chapter shows.
void FillSaveSlot(IPanel* row, const CProgressSummary* summary, int slot, const CScenarioTable* scenarios,
                  bool showBarWhenEmpty, bool clearOnly, bool damaged = false);
// What a damaged slot's row reads, and the line shown when one is chosen (CP932).
const std::string& DamagedSlotText();
const std::string& DamagedSlotMessage();

class CSaveLoadScene : public CSceneBase<CSaveLoadContext> {
public:
    enum State : int {
        kIdle = 0, kOpening = 1, kLeaving = 2, kConfirmFadingIn = 3, kConfirmShown = 4, kConfirmClosing = 5,
        kLeavingAfterLoad = 6, kLoaded = 7
    };
    static constexpr int kPages = 10;
    static constexpr int kRowsPerPage = 10;
    // The object the screen builds from its definition file (the configuration's "DATA").
    static constexpr const char* kScreenObject = "DATA";

    CSaveLoadScene();
    ~CSaveLoadScene() override;

    // Takes its SaveLoadArguments; a mode outside 0..3 is logged and the scene returns at once
    // with kCancelled.
    void OnInit(CSceneContext& ctx) override;
    // Finishes the saves whose writes are done, then the state's step. A scene that leaves
    // waits for its saves first, so that the player learns of a failure before it goes.
    void Update(CSceneContext& ctx) override;
    void OnFadeEnd(CSceneContext& ctx);
    void OnSlotButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnChoiceButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnDialogButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnPageButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    // The screen's own way back ("PANEL1/RETURN"): leaves on the next update as the right button.
    void OnReturnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    // Shows the detail of summary (null: only "BACK").
    void ShowSlotDetail(const CProgressSummary* summary, CSceneContext& ctx);

    int GetMode() const { return m_mode; }
    int GetPage() const { return m_page; }
    // The row of a slot (0..99); null when the screen lacks it.
    IPanel* Row(int slot) const;
    CPanel* Detail() const { return m_detail; }
    CGuiObject* Veil() const { return m_veil; }
    CGuiObject* ChoicePanel() const { return m_choice; }
    CYesNoDialog* Dialog() const { return m_dialog; }
    // The line that tells why a chosen slot was not loaded (hidden until then).
    CGuiObject* MessageLine() const { return m_message; }
    CGuiObject* Root() const { return m_root; }
    const orvascoEngine::CTweenCounter& Counter() const { return m_counter; }
    // Whether a save handed to the write queue is still to be finished: its row shows the new
    // save only once it is.
    bool SavesPending() const { return !m_saving.empty(); }

private:
    // Saves the game into the selected slot. The file is written by the file write queue, so
    // the frame does not wait for the disk; CollectSaves finishes the save.
    void SaveSelected(CSceneContext& ctx);
    // Finishes the saves whose writes are done (every save when wait is set, waiting for the
    // disk), in the order they were made: on success reads the file back into the slot's
    // summary and fills the row again, on failure says so and changes nothing.
    void CollectSaves(bool wait);
    // Shows the confirmation over the veil (the choice panel or the dialog).
    void OpenConfirmation(CSceneContext& ctx);
    // Fills the slot's row from its summary as the mode shows it.
    void FillSlot(int slot);
    // Shows the page, filling its rows the first time it is shown.
    void SelectPage(int page);
    // Tells the player that the selected slot cannot be loaded (its file stays as it is) and
    // lists the slot as damaged.
    void RefuseDamaged(int slot);
    // Hides the message line.
    void ClearMessage();
    // Loads the selected slot into the game: 1 loaded; 0 its file has gone (nothing happens);
    // -1 it is damaged (the player is told, the file stays).
    int LoadSelected();
    void Return(CSceneContext& ctx);
    std::string Folder() const;
    // The map symbol file of a summary's ace: the first on its character's definition chain
    // that names one; empty when none does.
    std::string AceSymbolFile(const CProgressSummary& summary) const;
    // The set of an ace file, parsed now when the scene holds none of it yet.
    CSymbolManager& AceSymbols(const std::string& file);
    // Reads the ace files the detail may show before it is asked to: the ace a save made here
    // shows at once (its detail follows the write), each other listed save's ace a frame at a
    // time after the arrival.
    void ReadAcesAhead();
    // Makes ready the texts a save made here brings to its row and the detail (the live game's
    // lead, chapter, title and figures) in the frames after the arrival: their glyphs a few a
    // frame, then their pictures one a frame, kept where a label showing the same text finds
    // them. The frame that finishes the save then copies the pictures.
    void MakeSaveTextsAhead();

    struct PendingSave {
        int slot = -1;
        orvascoEngine::QueuedWrite write;
    };
    // Saves handed to the write queue and not yet finished, oldest first.
    std::deque<PendingSave> m_saving;
    int m_mode = kSaveLoadFromInter;
    int m_page = 0;
    bool m_returnAsked = false;
    std::array<bool, kPages> m_pageFilled{};
    CGuiObject* m_root = nullptr;
    CCtrlPanel* m_pages = nullptr;
    CGuiObject* m_pageNumber = nullptr;
    CPanel* m_detail = nullptr;
    CGuiObject* m_veil = nullptr;
    CGuiObject* m_message = nullptr;
    CGuiObject* m_choice = nullptr;
    CYesNoDialog* m_dialog = nullptr;
    orvascoEngine::CTweenCounter m_counter;
    CStoryFadeSlot m_fade;
    // What is still to be made ahead (ace files, glyphs), a step a frame.
    orvascoEngine::CFrameWorkQueue m_readAhead;
    orvascoEngine::CTextAhead m_textAhead;
    // The texts whose pictures are still to be made ahead, as their labels will look them up.
    std::vector<orvascoEngine::CTextPictureKey> m_picturesAhead;
};

} // namespace VDR
