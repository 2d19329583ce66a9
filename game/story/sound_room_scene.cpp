/*
 * Runs a screen that lists tracks, plays the chosen one and sets the music volume. OnInit loads
 * the dictionary and the GUI definitions, looks up the widgets, gives the buttons one shared
 * handler and starts the fade in. ShowPage records in m_rowNumbers which track each row shows;
 * OnButton uses that array to turn a play button's value back into an entry, selects it and lets
 * ShowDetails fill the detail panel. The scene state tells OnFadeEnd whether a finished fade
 * opened the screen or leaves it for the title.
 */
#include "game/story/sound_room_scene.h"

#include "game/defs/definition_reader.h"

#include <algorithm>
#include <climits>

#include "engine/core/error_log.h"
#include "game/audio/bgm_player.h"
#include "game/gui/game_input.h"
#include "game/gui/number_object.h"
#include "game/gui/text_object.h"
#include "game/audio/volume_curve.h"
#include "game/story/dict_host.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

namespace {

constexpr const char* kSoundRoomWhere = "sound room";
// A row that shows no track.
constexpr int kNoTrack = INT_MIN;

} // namespace

// Track 4 gives "05" and track 99 gives "100", cut to "00".
std::string TrackNumberText(int number)
{
    // Widened before the addition, so that INT_MAX + 1 does not overflow.
    std::string text = std::to_string(static_cast<long long>(number) + 1);
    if (text.size() < 2)
        text.insert(0, 1, '0');
    return text.substr(text.size() - 2);
}

// The bound value is also the row's index in m_rowNumbers: with first = 12, row 3 gets 12 + 3 - 1
// = 14. A row without a CButton of that name is passed over.
void BindPlayButtons(CGuiObject* column, const GuiHandler& handler, int first)
{
    for (int r = 1; r <= CSoundRoomScene::kRows; ++r) {
        CGuiObject* row = dict::Find(column, "PANEL_SOUND_ROW" + std::to_string(r));
        if (auto* button = dynamic_cast<CButton*>(dict::Find(row, "PLAY_BUTTON")))
            BindHandler(button, handler, first + r - 1);
    }
}

// With first = kFirstVolume the levels 0 to 10 become -14 to -4, which ends just below
// kNextComment (-3), so the values do not collide.
void BindVolumeButtons(CGuiObject* panel, const GuiHandler& handler, int first)
{
    for (int n = 0; n <= 10; ++n) {
        if (auto* button = dynamic_cast<CButton*>(dict::Find(panel, "VOLUME_BUTTON_" + std::to_string(n))))
            BindHandler(button, handler, first + n);
    }
}

void CSoundRoomScene::LoadDictionary(const std::string& path)
{
    std::string text;
    std::vector<std::size_t> lineStarts;
    ReadDefinitionText(path, &text, &lineStarts);
    // The result is not looked at: the scene opens with whatever entries reached m_context, even
    // none.
    Dict::ParseSoundDict(text, &m_context, path, &lineStarts);
}

void CSoundRoomScene::OnInit(CSceneContext& ctx)
{
    InheritContext(ctx);
    IDictHost* host = DictHostOf(ctx);
    // Without a host neither file is loaded, and the volume below starts from 100.
    if (host) {
        LoadDictionary(host->KeyValue("DICT_SOUND"));
        m_guiDef.LoadFile(host->KeyValue("DICT"));
    }
    // The array starts out zeroed, and 0 can be a track number, so the rows are marked as empty
    // explicitly.
    m_rowNumbers.fill(kNoTrack);
    m_panel = m_guiDef.CreateObject("PANEL_SOUND_JITEN");
    if (m_panel) {
        AddChild(m_panel, 0);
        m_panel->Reset(m_context);
    } else {
        CErrorLog::Instance().Out("%s: the definitions lack \"PANEL_SOUND_JITEN\"", kSoundRoomWhere);
    }
    CGuiObject* pageChange = dict::Need(m_panel, "PAGE_CHANGE_SOUND", kSoundRoomWhere);
    m_pageLabel = dict::NeedText(pageChange, "PAGE_NOW", kSoundRoomWhere);
    m_commentButton = dict::Need(m_panel, "CHANGE_BUTTON", kSoundRoomWhere);
    m_commentNumber = dynamic_cast<CNumberBase*>(dict::Need(m_commentButton, "PAGE", kSoundRoomWhere));
    m_columns[0] = dict::Need(m_panel, "PANEL_SOUND_COLOMN1", kSoundRoomWhere);
    m_columns[1] = dict::Need(m_panel, "PANEL_SOUND_COLOMN2", kSoundRoomWhere);
    m_detailNumber = dict::NeedText(m_panel, "TITLE_NUM", kSoundRoomWhere);
    m_detailTitle = dict::NeedText(m_panel, "TITLE", kSoundRoomWhere);
    CGuiObject* data = dict::Need(m_panel, "DATA_SOUND", kSoundRoomWhere);
    m_composer = dict::NeedText(data, "NAME", kSoundRoomWhere);
    m_use = dict::NeedText(data, "USE", kSoundRoomWhere);
    m_text = dict::NeedText(m_panel, "TEXT", kSoundRoomWhere);
    m_volume = dict::Need(m_panel, "VOLUME", kSoundRoomWhere);

    // The level is stored in steps of 10; a level out of 0..100 is taken as the nearest end.
    int level = host ? std::clamp(host->MusicLevel(), 0, 100) : 100;
    // Needs m_volume, where the level's button is looked up. The division drops the remainder, and
    // the rounded level is written back to the host: 75 becomes level 7 and is stored as 70.
    SetVolumeLevel(level / 10, ctx);

    if (auto* compose = dynamic_cast<CTextObject*>(dict::Find(data, "COMPOSE")))
        compose->RenderOpaque();
    if (auto* slash = dynamic_cast<CTextObject*>(dict::Find(pageChange, "PAGE_SLASH")))
        slash->RenderOpaque();
    if (m_text)
        m_text->Renderer().SetLinePitch(18);
    dict::Show(m_commentButton, false);

    dict::SetPlain(m_pageLabel, "1");
    // An empty room still has its one (empty) page.
    m_pageCount = std::max(1, (m_context.Count() + kRowsPerPage - 1) / kRowsPerPage);
    // The count is rounded up: 24 tracks give 47 / 24 = 1 page, 25 give 48 / 24 = 2.
    dict::SetPlain(dynamic_cast<CTextObject*>(dict::Find(pageChange, "PAGE_MAX")), std::to_string(m_pageCount));

    // One handler serves all the buttons bound here; OnButton tells them apart by the value bound
    // with each.
    GuiHandler handler;
    handler.BindMember(this, &CSoundRoomScene::OnButton);
    BindPlayButtons(m_columns[0], handler, 0);
    BindPlayButtons(m_columns[1], handler, kRows);
    BindVolumeButtons(m_volume, handler, kFirstVolume);
    if (auto* next = dynamic_cast<CButton*>(dict::Find(m_commentButton, "BUTTON")))
        BindHandler(next, handler, kNextComment);
    if (auto* left = dynamic_cast<CButton*>(dict::Find(pageChange, "CHARALEFT")))
        BindHandler(left, handler, kPreviousPage);
    if (auto* right = dynamic_cast<CButton*>(dict::Find(pageChange, "CHARARIGHT")))
        BindHandler(right, handler, kNextPage);

    // Needs the columns and the page label found above.
    ShowPage(0);

    // Bound before the fade starts, so that its end reaches OnFadeEnd.
    m_fade.Bind(ctx, this, &CSoundRoomScene::OnFadeEnd);
    m_fade.FadeIn(dict::kScreenFade);
    if (ctx.musicPlayer) {
        ctx.musicPlayer->LoadByName("STATUS");
        ctx.musicPlayer->FadeIn(dict::kMusicFade);
    }
    SetState(kFadingIn);
}

// An update pass and a draw pass both come through here. The children are given m_context rather
// than ctx, so the pass flag is copied over first; the scene's own Update runs after theirs, and
// only while the scene is active.
void CSoundRoomScene::Process(CSceneContext& ctx)
{
    m_context.isUpdatePass = ctx.isUpdatePass;
    if (!ctx.isUpdatePass) {
        DrawChildren(m_context);
        return;
    }
    UpdateChildren(m_context);
    if (IsActive())
        Update(ctx);
}

// Releasing the cancel button starts the way out, even during the fade in. Once the state is
// kLeaving further releases are ignored, so the fade out is not started again.
void CSoundRoomScene::Update(CSceneContext& ctx)
{
    if (GetState() == kLeaving || !ctx.input || ctx.input->GetButton(kButtonCancel) != kButtonReleased)
        return;
    dict::SetPointer(ctx, false);
    m_fade.FadeOut(dict::kScreenFade);
    if (ctx.musicPlayer)
        ctx.musicPlayer->FadeOut(dict::kMusicFade);
    SetState(kLeaving);
}

// Any state but kFadingIn counts as leaving, so the state must be set whenever a fade is started.
void CSoundRoomScene::OnFadeEnd(CSceneContext& ctx)
{
    if (GetState() == kFadingIn) {
        dict::SetPointer(ctx, true);
    } else {
        dict::HideTip(ctx);
        dict::JumpTo(this, dict::kTitleScene);
    }
    SetState(kBrowsing);
}

// Expects n from 0 to m_pageCount - 1; OnButton does the wrapping. The selected track and its
// details stay as they are when the list turns.
void CSoundRoomScene::ShowPage(int n)
{
    m_listPage = n;
    dict::SetPlain(m_pageLabel, std::to_string(n + 1));
    auto it = m_context.Entries().begin();
    const auto end = m_context.Entries().end();
    // Steps over the tracks of the earlier pages, 48 for n = 2, and stops at the end if there are
    // fewer.
    for (long long skip = static_cast<long long>(n) * kRowsPerPage; skip > 0 && it != end; --skip)
        ++it;
    // Rows that stay unfilled must not keep a track of the page shown before.
    m_rowNumbers.fill(kNoTrack);
    // With 30 tracks, page index 1 has 6 left: rows 1 to 6 of the first column are filled, 7 to 12
    // hidden, and the second column is hidden as a whole.
    for (int c = 0; c < 2; ++c) {
        int r = 1;
        for (; r <= kRows && it != end; ++r, ++it) {
            CGuiObject* row = dict::Find(m_columns[c], "PANEL_SOUND_ROW" + std::to_string(r));
            dict::Show(row, true);
            dict::Set4x4(dynamic_cast<CTextObject*>(dict::Find(row, "TITLE_NUM")), TrackNumberText(it->first));
            dict::Set4x4(dynamic_cast<CTextObject*>(dict::Find(row, "TITLE")), it->second->title);
            // Same numbering as the play buttons: row 3 of the second column is 1 * 12 + 3 - 1 =
            // 14.
            m_rowNumbers[c * kRows + r - 1] = it->first;
        }
        // An earlier, shorter page may have hidden this column.
        if (c == 1)
            dict::Show(m_columns[1], true);
        for (int rest = r; rest <= kRows; ++rest)
            dict::Show(dict::Find(m_columns[c], "PANEL_SOUND_ROW" + std::to_string(rest)), false);
        // A first column that is not full means the tracks have run out. With exactly 12 left r is
        // 13, so the second column is still visited and its rows are hidden one by one.
        if (c == 0 && r <= kRows) {
            dict::Show(m_columns[1], false);
            return;
        }
    }
}

// Shows m_context.selected, which OnButton sets beforehand; with nothing selected the panel is
// left alone.
void CSoundRoomScene::ShowDetails()
{
    const CSoundDictEntry* entry = m_context.selected;
    if (!entry)
        return;
    m_commentPages.clear();
    SplitTextPages(entry->comment, &m_commentPages);
    m_commentPage = 0;
    // front() needs at least one page from SplitTextPages.
    dict::SetPlain(m_text, m_commentPages.front());
    if (m_commentNumber)
        m_commentNumber->SetValue(1);
    dict::Show(m_commentButton, m_commentPages.size() > 1);
    dict::Set4x4(m_detailNumber, TrackNumberText(entry->number));
    dict::Set4x4(m_detailTitle, entry->title);
    dict::SetPlain(m_composer, entry->composer);
    dict::SetPlain(m_use, entry->use);
}

void CSoundRoomScene::SetVolumeLevel(int n, CSceneContext& ctx)
{
    n = std::clamp(n, 0, 10);
    if (IDictHost* host = DictHostOf(ctx))
        host->SetMusicLevel(n * 10);
    if (ctx.musicPlayer)
        ctx.musicPlayer->SetVolume(VolumeToAttenuation(n * 10));
    // The old mark is taken off before the new one is set, so choosing the same level again still
    // leaves its button marked. On the first call there is no old mark.
    if (m_markedVolume) {
        m_markedVolume->SetActive(true);
        m_markedVolume->SetState(kButtonNormal);
    }
    m_markedVolume = dynamic_cast<CButton*>(dict::Find(m_volume, "VOLUME_BUTTON_" + std::to_string(n)));
    if (m_markedVolume) {
        m_markedVolume->SetActive(false);
        m_markedVolume->SetState(kButtonPressed);
    }
}

void CSoundRoomScene::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event))
        return;
    const int value = event->value;
    if (value >= kFirstVolume && value <= kFirstVolume + 10) {
        SetVolumeLevel(value - kFirstVolume, ctx);
    } else if (value == kNextComment) {
        // No track has been chosen yet, so there is no page to index.
        if (m_commentPages.empty())
            return;
        // Wraps after the last page: three pages run 0, 1, 2, 0. The number shown is the index
        // plus 1.
        if (++m_commentPage >= static_cast<int>(m_commentPages.size()))
            m_commentPage = 0;
        if (m_commentNumber)
            m_commentNumber->SetValue(m_commentPage + 1);
        dict::SetPlain(m_text, m_commentPages[m_commentPage]);
    } else if (value == kPreviousPage) {
        // Wraps to the last page; with a single page, -1 becomes 0 and the same page is filled
        // again.
        int page = m_listPage - 1;
        ShowPage(page < 0 ? m_pageCount - 1 : page);
    } else if (value == kNextPage) {
        int page = m_listPage + 1;
        ShowPage(page >= m_pageCount ? 0 : page);
    } else if (value >= 0 && value < kRowsPerPage) {
        // An empty row is caught here, before its marker could be looked up as a track number.
        CSoundDictEntry* entry = m_rowNumbers[value] == kNoTrack ? nullptr : m_context.FindEntry(m_rowNumbers[value]);
        if (!entry) {
            CErrorLog::Instance().Out("%s: no track behind play button %d", kSoundRoomWhere, value);
            return;
        }
        // Set first, because ShowDetails reads the selection and takes no argument.
        m_context.selected = entry;
        ShowDetails();
        if (ctx.musicPlayer) {
            ctx.musicPlayer->LoadByName(entry->id);
            ctx.musicPlayer->FadeIn(dict::kMusicFade);
        }
    }
}

} // namespace VDR
