// The notice scene (scene type 13, the runner's end step): after a clear it shows one or two
// notice pictures, records the clear marks, and tells the runner whether the story goes on
// (1: after the good ending with a proficiency total of exactly 50) or ends (0).
#pragma once

#include <string>
#include <vector>

#include "game/gui/graphic_object.h"
#include "game/gui/scene_base.h"
#include "game/story/story_fade.h"
#include "game/story/story_root.h"

namespace VDR {

class CProgressStore;
class CScenarioTable;

// The notice pictures of a clear, in order: the first by the marks before this clear and the
// lead of this game (0 the hero), then "KOKUCHI3_G" for a first true end.
std::vector<std::string> NoticePictures(const CClearMarks& before, std::int32_t lead, bool trueEnd);
// The marks after a clear with that lead (and a true end).
CClearMarks MarksAfterClear(const CClearMarks& before, std::int32_t lead, bool trueEnd);

// The notice scene's answer to the scenario runner, one value: kGoOn when the story goes on
// with the next step, kEnd when it ends and the title follows. A stack without it reads kEnd.
struct NoticeResult {
    static constexpr int kEnd = 0;
    static constexpr int kGoOn = 1;

    int answer = kEnd;

    void Push(CSceneContext& ctx) const { ctx.PushValue(answer); }
    static NoticeResult Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }
};

class CNoticeScene : public CSceneBase<> {
public:
    enum State : int { kFadingIn = 0, kFadingOut = 1, kShowing = 2, kLeave = 3 };
    // Frames each picture stays unless the player clicks: long enough to read its lines.
    static constexpr int kShowFrames = 360;
    // The proficiency total that sends the story on after the good ending.
    static constexpr int kContinueProficiency = 50;

    void OnInit(CSceneContext& ctx) override;
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnFadeEnd(CSceneContext& ctx);

    const std::vector<std::string>& Pictures() const { return m_pictures; }
    int GetPosition() const { return m_position; }
    CGraphicObject& Picture() { return m_picture; }

private:
    void ShowPicture(const std::string& name);

    CGraphicObject m_picture;
    std::vector<std::string> m_pictures;
    int m_position = 0;
    int m_frames = 0;
    bool m_left = false;
    CStoryFadeSlot m_fade;
};

} // namespace VDR
