// The sound room: the game's music from the sound dictionary file, 24 tracks a page in two
// columns, a track's details and paged comment, and the music volume in eleven steps.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/gui/button.h"
#include "game/gui/scene_base.h"
#include "game/story/chara_dict.h"
#include "game/story/dict_scene_support.h"

namespace VDR {

class CNumberBase;
class CTextObject;

class CSoundRoomScene : public CSceneBase<CSoundDictContext> {
public:
    enum State : int { kBrowsing = 0, kFadingIn = 1, kLeaving = 2 };
    // Button values; 0 to 23 are the play buttons of the rows, column 1 first.
    enum Value : int { kFirstVolume = -14, kNextComment = -3, kPreviousPage = -2, kNextPage = -1 };
    static constexpr int kRows = 12;
    static constexpr int kRowsPerPage = 24;

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void Process(CSceneContext& ctx) override;
    void OnFadeEnd(CSceneContext& ctx);
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);

    void LoadDictionary(const std::string& path);
    void ShowPage(int n);
    void ShowDetails();
    // Level n (0 to 10) into the options (n x 10) and the music player; its button is marked.
    void SetVolumeLevel(int n, CSceneContext& ctx);

    int ListPage() const { return m_listPage; }
    int PageCount() const { return m_pageCount; }
    const std::array<int, kRowsPerPage>& RowNumbers() const { return m_rowNumbers; }
    const std::vector<std::string>& CommentPages() const { return m_commentPages; }
    int CommentPageIndex() const { return m_commentPage; }
    CGuiObject* Panel() const { return m_panel; }
    CButton* MarkedVolumeButton() const { return m_markedVolume; }

private:
    int m_listPage = 0;
    int m_pageCount = 0;
    std::array<int, kRowsPerPage> m_rowNumbers{};
    std::vector<std::string> m_commentPages;
    int m_commentPage = 0;
    CGuiObject* m_panel = nullptr;
    CTextObject* m_pageLabel = nullptr;
    CGuiObject* m_commentButton = nullptr;
    CNumberBase* m_commentNumber = nullptr;
    std::array<CGuiObject*, 2> m_columns{};
    CTextObject* m_detailNumber = nullptr;
    CTextObject* m_detailTitle = nullptr;
    CTextObject* m_composer = nullptr;
    CTextObject* m_use = nullptr;
    CTextObject* m_text = nullptr;
    CGuiObject* m_volume = nullptr;
    CButton* m_markedVolume = nullptr;
    CDictFadeSlot m_fade;
};

// Binds handler to the "PLAY_BUTTON" of the rows "PANEL_SOUND_ROW1" to "PANEL_SOUND_ROW12" of
// column, with the values first to first + 11.
void BindPlayButtons(CGuiObject* column, const GuiHandler& handler, int first);
// Binds handler to "VOLUME_BUTTON_0" to "VOLUME_BUTTON_10" of panel, with first to first + 10.
void BindVolumeButtons(CGuiObject* panel, const GuiHandler& handler, int first);
// A track number as the list shows it: number + 1 in two digits, cut to its last two.
std::string TrackNumberText(int number);

} // namespace VDR
