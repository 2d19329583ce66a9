// A headless play's clicks as a list of named steps: each step waits until its scene or state
// is there, acts once (a click, a key, a picture, a reading), and hands over to the next step
// on the following frame. A step that waits longer than its frame limit fails the test with its
// name and ends the run, so a play that goes astray says where. A step may go on with another
// than the following one (GoTo, RepeatFrom), a bounded number of times.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/app/game_scene_factory.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"

namespace VDR::test {

class CStepScript {
public:
    using Check = std::function<bool(CHeadlessPlayer&, CGameMain&, int frame)>;
    using Act = std::function<void(CHeadlessPlayer&, CGameMain&, int frame)>;

    // Long enough for any step of the sample game's plays (a chapter's adventure read through
    // by clicks is the longest wait); short enough that a lost play ends well within its time.
    static constexpr int kDefaultFrameLimit = 20000;

    // Waits until ready holds, then act (if any). frameLimit: the frames the step may wait.
    CStepScript& Then(std::string name, Check ready, Act act = {}, int frameLimit = kDefaultFrameLimit)
    {
        m_steps.push_back({std::move(name), std::move(ready), std::move(act), {}, frameLimit, {}, 0, 0, false});
        return *this;
    }
    // Waits until the scene waits for the player (its opening fade over, the pointer shown).
    CStepScript& WaitScene(std::string name, int scene, Act act = {}, int frameLimit = kDefaultFrameLimit)
    {
        return Then(
            std::move(name), [scene](CHeadlessPlayer&, CGameMain& root, int) { return ReadyForPlayer(root, scene); },
            std::move(act), frameLimit);
    }
    // Waits for the scene, then clicks (x, y) on the next frame.
    CStepScript& ClickInScene(std::string name, int scene, int x, int y, int frameLimit = kDefaultFrameLimit)
    {
        return WaitScene(
            std::move(name), scene, [x, y](CHeadlessPlayer& p, CGameMain&, int frame) { p.Click(frame + 1, x, y); },
            frameLimit);
    }
    // Called on every frame the last added step waits, before its check (e.g. reading an
    // adventure through on the way).
    CStepScript& Meanwhile(Act each)
    {
        if (!m_steps.empty())
            m_steps.back().meanwhile = std::move(each);
        return *this;
    }

    // After the last added step has acted, next names the step to go on with (earlier or later;
    // empty: the following one), from the following frame. A step that would be gone to from
    // here more than maxJumps times fails the test with both steps' names and ends the run.
    using Choose = std::function<std::string(CHeadlessPlayer&, CGameMain&, int frame)>;
    CStepScript& GoTo(Choose next, int maxJumps)
    {
        if (!m_steps.empty()) {
            m_steps.back().next = std::move(next);
            m_steps.back().maxJumps = maxJumps;
        }
        return *this;
    }
    // Makes the steps from the one named first up to the last added one round: once the last has
    // acted, the script goes back to first while again holds. A round that would go past
    // maxRounds fails the test with the steps' names and ends the run.
    CStepScript& RepeatFrom(std::string first, Check again, int maxRounds)
    {
        if (Find(first) == m_steps.size()) {
            ADD_FAILURE() << "no step \"" << first << "\" to repeat from";
            return *this;
        }
        return GoTo(
            [first, again](CHeadlessPlayer& p, CGameMain& root, int frame) {
                return again(p, root, frame) ? first : std::string();
            },
            maxRounds - 1);
    }

    // The watch's body: one step's wait per frame. True once every step is done, or when a step
    // ran out of frames (the test has failed then).
    bool operator()(CHeadlessPlayer& p, CGameMain& root, int frame)
    {
        if (m_timedOut || m_stopped)
            return true;
        if (Done())
            return m_endWhenDone;
        Step& step = m_steps[m_next];
        if (m_waitingSince < 0)
            m_waitingSince = frame;
        if (step.meanwhile)
            step.meanwhile(p, root, frame);
        if (m_stopped)
            return true;
        if (step.ready(p, root, frame)) {
            step.passed = true;
            if (step.act)
                step.act(p, root, frame);
            if (m_stopped)
                return true;
            m_waitingSince = -1;
            if (step.next)
                if (std::string to = step.next(p, root, frame); !to.empty())
                    return Jump(step, to, frame);
            ++m_next;
            return Done() && m_endWhenDone;
        }
        if (m_stopped)
            return true;
        if (frame - m_waitingSince >= step.frameLimit) {
            ADD_FAILURE() << "step \"" << step.name << "\" did not come within " << step.frameLimit
                          << " frames (frame " << frame << ")";
            m_timedOut = true;
            return true;
        }
        return false;
    }

    // Ends the run at the end of this frame, the waiting step not done (the test fails on it).
    void Stop() { m_stopped = true; }
    // Off, the run goes on after the last step (the game ends itself, or the watch ends it).
    void EndWhenDone(bool end) { m_endWhenDone = end; }
    bool Done() const { return m_next >= m_steps.size(); }
    bool TimedOut() const { return m_timedOut; }
    // Frames the waiting step has waited before this one (0 in its first frame).
    int FramesInStep(int frame) const { return m_waitingSince < 0 ? 0 : frame - m_waitingSince; }
    // The name of the step that waits ("done" after the last).
    std::string Waiting() const { return Done() ? std::string("done") : m_steps[m_next].name; }
    // Whether the step of that name has come (a step gone past by GoTo has not).
    bool Passed(const std::string& name) const
    {
        for (const Step& step : m_steps)
            if (step.name == name && step.passed)
                return true;
        return false;
    }

private:
    struct Step {
        std::string name;
        Check ready;
        Act act;
        Act meanwhile;
        int frameLimit;
        // Where to go on after it (GoTo), and how often it has gone elsewhere.
        Choose next;
        int maxJumps = 0;
        int jumps = 0;
        bool passed = false;
    };

    size_t Find(const std::string& name) const
    {
        size_t i = 0;
        while (i < m_steps.size() && m_steps[i].name != name)
            ++i;
        return i;
    }
    // Goes on with the step named to after step, once more than step has gone elsewhere.
    bool Jump(Step& step, const std::string& to, int frame)
    {
        const size_t target = Find(to);
        const auto named = std::count_if(m_steps.begin(), m_steps.end(), [&to](const Step& s) { return s.name == to; });
        if (named != 1) {
            ADD_FAILURE() << "step \"" << step.name << "\" goes on with \"" << to << "\", which names "
                          << (named == 0 ? "no step" : "more than one step");
            m_timedOut = true;
            return true;
        }
        if (++step.jumps > step.maxJumps) {
            ADD_FAILURE() << "steps \"" << to << "\" to \"" << step.name << "\" did not end within "
                          << step.maxJumps + 1 << " rounds (frame " << frame << ")";
            m_timedOut = true;
            return true;
        }
        m_next = target;
        return false;
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_waitingSince = -1;
    bool m_timedOut = false;
    bool m_stopped = false;
    bool m_endWhenDone = true;
};

// Reads an adventure through, as the plays do: a click low on the screen every 8 frames.
inline void ClickThroughAdventure(CHeadlessPlayer& p, CGameMain& root, int frame)
{
    if (TopSceneId(root) == kSceneAdventure && frame % 8 == 0)
        p.Click(frame + 1, 320, 400);
}

} // namespace VDR::test
