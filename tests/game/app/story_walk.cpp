/*
 * Walks a test through the story scenes between maps, one frame at a time. Each Step looks at the
 * scene on top of the stack, forgets the visits of scenes no longer there, and then clicks, waits
 * or hands the frame to a callback of the caller. What it passes is noted in adventures,
 * intermissions, notices and endings, which Describe joins into one line of text. The free
 * functions beside it name chapters, click buttons by name and compare a frame with a bitmap.
 */
#include "tests/game/app/story_walk.h"

#include <cstdio>
#include <cstdlib>
#include <stdlib.h>

#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/intermission/inter_top_menu.h"
#include "game/intermission/intermission_scene.h"
#include "game/story/ending_scene.h"
#include "game/story/notice_scene.h"
#include "tests/game/app/frame_checks.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"

namespace VDR::test {

namespace fs = std::filesystem;

namespace {

// Frames a walk leaves a scene alone after a click.
constexpr int kWalkSettleFrames = 20;
// Frames an adventure's message shows before the walk reads on.
constexpr int kWalkReadFrames = 40;

// Null means "not yet" as well as "not here": another intermission screen on top or an open help
// page gives it too, so Step just waits a frame on null.
CInterTopMenu* WalkTopMenu(CGameMain& root)
{
    if (!ReadyForPlayer(root, kSceneIntermission) || HelpShown(root))
        return nullptr;
    auto* scene = TopSceneAs<CIntermissionScene>(root);
    if (!scene || !scene->Screens() || scene->Screens()->TopSceneId() != CInterScreenFactory::kTopMenu)
        return nullptr;
    return dynamic_cast<CInterTopMenu*>(scene->Screens()->TopScene().get());
}

} // namespace

// The copy reports through an error_code, so a file system failure there does not throw out of the
// constructor.
CSaveFolderCopy::CSaveFolderCopy(const fs::path& saves) : m_folder("vdr_saves_")
{
    std::error_code error;
    if (m_folder.Made())
        fs::copy(saves, m_folder.Path(), fs::copy_options::recursive, error);
}

// The table is asked for the id of each known name until one equals id. Any other id, and every
// negative one, comes back as its number, -1 as "-1".
std::string ChapterName(CGameMain& root, std::int32_t id)
{
    for (const char* name : {"01_C", "02_H", "02_T", "HANDOVER", "CLEAR_NORMAL", "CLEAR_GOOD", "CLEAR_TRUE", "52_C", "53_C"})
        if (id >= 0 && root.Scenarios().FindId(name) == id)
            return name;
    return std::to_string(id);
}

// Returns the share of matching pixels from 0 to 1, or -1 when the picture has no width. The same
// coordinates index frame and picture, so the picture is taken to lie at the frame's top left
// corner. Every second pixel of every second row is sampled: a full 640 by 480 area gives 76800
// samples.
double FrameMatchesPicture(CHeadlessPlayer& player, const std::string& bmpFile, int left, int top, int right, int bottom,
                           int tolerance)
{
    const BmpPicture picture = ReadBmpPicture(SampleGameFolder() / bmpFile);
    if (picture.width == 0)
        return -1;
    const auto& frame = player.LastFrame();
    left = std::max(left, 0);
    top = std::max(top, 0);
    // Clipping to both images keeps the indices below inside their buffers; an area left empty by
    // it yields 0.
    right = std::min({right, frame.width, picture.width});
    bottom = std::min({bottom, frame.height, picture.height});
    int near = 0, count = 0;
    for (int y = top; y < bottom; y += 2)
        for (int x = left; x < right; x += 2) {
            const size_t at = (static_cast<size_t>(y) * frame.width + x) * 4;
            const size_t in = (static_cast<size_t>(y) * picture.width + x) * 3;
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::abs(int(frame.bytes[at + c]) - int(picture.bgr[in + c])) <= tolerance;
            near += same;
            ++count;
        }
    return count ? static_cast<double>(near) / count : 0;
}

bool ClickSceneButton(CHeadlessPlayer& player, CGameMain& root, int frame, const std::string& name)
{
    if (!root.GetSceneControl())
        return false;
    return ClickPanelButton(player, frame, root.GetSceneControl()->TopScene().get(), name);
}

// Call once per frame. True means the walk dealt with the frame or is waiting in a scene it knows;
// false leaves the scene to the caller.
bool CStoryWalk::Step(CHeadlessPlayer& player, CGameMain& root, int frame)
{
    const int top = TopSceneId(root);
    if (top != kSceneAdventure)
        m_inAdventure = false;
    if (top != kSceneNotice)
        m_inNotice = false;
    if (top != kSceneIntermission)
        m_inIntermission = false;
    if (top != kSceneEnding)
        m_endingAnswered = false;
    // Comes before the settle wait and the help check, so onMap gets every map frame, even just
    // after a click.
    if (top == kSceneMapBattle) {
        if (onMap)
            onMap(player, root, frame);
        return true;
    }
    // A notice that shows nothing leaves in its first frames: it is noted whatever the walk waits for.
    if (top == kSceneNotice && !m_inNotice) {
        if (auto* notice = TopSceneAs<CNoticeScene>(root)) {
            m_inNotice = true;
            // No picture has position -1, so the first one shown counts as a change.
            m_noticeShown = -1;
            m_noticeFrames = 0;
            notices.push_back(notice->Pictures());
        }
    }
    // No click is made while the last one settles, but the result still tells whether the scene is
    // one of the walk's.
    if (frame < m_busyUntil)
        return top == kSceneAdventure || top == kSceneIntermission || top == kSceneEnding || top == kSceneNotice;
    // A help page holds the scenes until it is clicked away.
    if (HelpShown(root)) {
        player.Click(frame + 1, 320, 240);
        m_busyUntil = frame + kWalkSettleFrames;
        return true;
    }
    switch (top) {
    case kSceneAdventure: {
        if (!m_inAdventure) {
            m_inAdventure = true;
            m_adventureFrames = 0;
            const CScenarioEntry* entry = root.FrameContext() ? root.FrameContext()->sharedEntry.get() : nullptr;
            std::string file = "?";
            // The cursor already points behind the step being played: cursor 1 means steps[0]. A
            // cursor of 0 or past the end leaves "?".
            if (entry && entry->stepCursor > 0 && entry->stepCursor <= entry->steps.size())
                file = entry->GetStepFile(entry->steps[entry->stepCursor - 1].number);
            adventures.push_back(file);
        }
        // Entered at frame 100 with no settle wait, the count reaches 41 at frame 140, and the
        // first click is asked for at 144, the next multiple of 8.
        if (++m_adventureFrames > kWalkReadFrames && frame % 8 == 0)
            player.Click(frame + 1, 320, 400);
        return true;
    }
    case kSceneEnding: {
        auto* ending = TopSceneAs<CEndingScene>(root);
        // The click stands last in the chain so that it is tried only once the question is ready;
        // if it fails, the next frame tries again.
        if (!m_endingAnswered && ending && ending->GetState() == CEndingScene::kAsking &&
            ReadyForPlayer(root, kSceneEnding) && ending->Dialog() &&
            ClickPanelButton(player, frame + 1, ending->Dialog(), saveAtEnding ? "YES" : "NO")) {
            m_endingAnswered = true;
            ++endings;
            m_busyUntil = frame + kWalkSettleFrames;
        }
        return true;
    }
    case kSceneNotice: {
        auto* notice = TopSceneAs<CNoticeScene>(root);
        if (!notice)
            return true;
        // Each picture is left to its own time; a while after it came up it is seen whole.
        if (notice->GetState() == CNoticeScene::kShowing && notice->GetPosition() != m_noticeShown) {
            m_noticeShown = notice->GetPosition();
            m_noticeFrames = 0;
        }
        // Testing for exactly 30 calls onNotice once per picture, and the size check guards the
        // index into the list.
        if (notice->GetState() == CNoticeScene::kShowing && ++m_noticeFrames == 30 && onNotice &&
            m_noticeShown < static_cast<int>(notice->Pictures().size()))
            onNotice(player, root, notice->Pictures()[static_cast<size_t>(m_noticeShown)]);
        return true;
    }
    case kSceneIntermission: {
        CInterTopMenu* menu = WalkTopMenu(root);
        if (!menu)
            return true;
        if (!m_inIntermission) {
            m_inIntermission = true;
            intermissions.push_back(
                ChapterName(root, root.Progress().Summary().ints[CProgressSummary::kScenario]) + ">" +
                ChapterName(root, root.Progress().GetNextScenario()));
        }
        // Called on each frame the menu is ready; NEXTSTAGE stays unclicked until it returns true.
        if (onIntermission && !onIntermission(player, root, frame))
            return true;
        auto* next = menu->MainPanel() ? dynamic_cast<CButton*>(menu->MainPanel()->FindByPath("NEXTSTAGE")) : nullptr;
        if (next && next->IsVisible() && next->IsActive()) {
            int x = 0, y = 0;
            ButtonScreenPoint(*next, &x, &y);
            player.Click(frame + 1, x, y);
            m_busyUntil = frame + kWalkSettleFrames;
        }
        return true;
    }
    default:
        return false;
    }
}

// One intermission and one ending read "adventures:; intermissions: 01_C>02_H; notices:; endings:
// 1".
std::string CStoryWalk::Describe() const
{
    std::string text = "adventures:";
    for (const std::string& a : adventures)
        text += " " + a;
    text += "; intermissions:";
    for (const std::string& i : intermissions)
        text += " " + i;
    text += "; notices:";
    for (const auto& n : notices) {
        text += " [";
        for (const std::string& picture : n)
            text += picture + " ";
        text += "]";
    }
    text += "; endings: " + std::to_string(endings);
    return text;
}

} // namespace VDR::test
