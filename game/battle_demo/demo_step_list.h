// The steps of one battle animation, played strictly in order: each step is an actor's clip or
// a curtain, and a step ends when its state reaches kStepEnded (a clip's Finished).
#pragma once

#include <memory>
#include <vector>

#include "game/gui/gui_object.h"

namespace VDR {

class CDemoStepList : public CGuiObject {
public:
    static constexpr int kStepEnded = 2;
    // The list's state is the index of its current step.
    static constexpr int kFirstStep = 0;

    // stayOnLast: at the end the last step stays current (a map weapon's ATTACK holds until the
    // scene has faded out); otherwise an empty object that draws nothing becomes current.
    explicit CDemoStepList(bool stayOnLast = false) : m_stayOnLast(stayOnLast) {}
    ~CDemoStepList() override;

    // Takes step; its key is its index and the list its parent.
    void Append(CGuiObject* step);
    // Rewinds every step and makes the first current; a list without steps is finished.
    void Reset(CSceneContext& ctx) override;
    // The current step; then, in the update pass and unless finished, Update.
    void Process(CSceneContext& ctx) override;
    // Moves on once the current step's state is kStepEnded.
    void Update(CSceneContext& ctx) override;

    bool IsFinished() const { return m_finished; }
    int Current() const { return GetState(); }
    int Size() const { return static_cast<int>(m_steps.size()); }
    CGuiObject* StepAt(int index) const;
    CGuiObject* CurrentStep() const { return StepAt(GetState()); }

private:
    std::vector<std::unique_ptr<CGuiObject>> m_steps;
    bool m_finished = false;
    bool m_stayOnLast;
};

// A curtain step: plays one of the scene's curtains and ends when it has run.
class CDemoCurtainStep : public CGuiObject {
public:
    // index: the curtain to play (0 "CURTAIN_R", 1 "CURTAIN_L").
    enum : int { kStart = 0, kPlaying = 1, kEnded = CDemoStepList::kStepEnded };

    explicit CDemoCurtainStep(int index) : m_index(index) {}
    void Reset(CSceneContext& ctx) override { SetState(kStart); }
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

private:
    int m_index;
};

} // namespace VDR
