// A scene's screen built a child at a time while the screen is still dark, so that no frame
// the player waits through carries the whole of it: each frame adds children until the frame
// has spent its budget by the work clock (platform::WorkClock), at least one a frame after the
// first (which has read the definitions, and builds only while its budget lasts). On a clock
// that does not move (the headless plays) the screen is whole in its first frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/runtime/frame_work_queue.h"

namespace VDR {

class CGuiDef;
class CGuiObject;
class IPanel;

class CScreenBuild {
public:
    // How much of a frame's update the build may fill before it waits for the next frame. With
    // the frame's own work and the child started just before the budget ran out (a background
    // can take a few milliseconds), an arrival frame stays within half the 33 ms frame: what a
    // core shared with another busy program still gives it.
    static constexpr std::uint32_t kFrameBudgetMs = 6;

    CScreenBuild() = default;
    ~CScreenBuild();
    CScreenBuild(const CScreenBuild&) = delete;
    CScreenBuild& operator=(const CScreenBuild&) = delete;

    // Starts building the named panel of def (kept by the caller while the build runs) in the
    // frame that began at frameStartMs; nothing is built yet. A name that is no panel is made
    // whole by the first Step with CreateObject (null when it makes nothing).
    void Begin(CGuiDef& def, const std::string& name, std::uint32_t frameStartMs);
    // Adds children until the frame's budget is spent (the first call counts from Begin's
    // frame start, later ones from now); true once the screen is whole.
    bool Step();
    bool IsWhole() const { return m_whole; }
    // The whole screen, owned by the caller from then on; null before it is whole.
    CGuiObject* Take();
    // Frames (calls of Step) the build has taken so far.
    int Frames() const { return m_frames; }

private:
    // Adds the panel's next child; done once the panel is whole.
    orvascoEngine::CFrameWorkQueue::Ran AddChild();

    CGuiDef* m_def = nullptr;
    std::string m_name;
    IPanel* m_panel = nullptr;
    CGuiObject* m_done = nullptr;
    std::size_t m_next = 0;
    std::uint32_t m_firstFrameStart = 0;
    bool m_whole = false;
    int m_frames = 0;
    orvascoEngine::CFrameWorkQueue m_children;  // the panel's children still to add
};

} // namespace VDR
