#include "game/battle_demo/demo_step_list.h"

#include "game/battle_demo/battle_demo_scene.h"
#include "game/gui/scene_context.h"
#include "game/gui/movie_clip.h"

namespace VDR {

static_assert(CDemoStepList::kStepEnded == CMovieClip::Finished);

CDemoStepList::~CDemoStepList() = default;

void CDemoStepList::Append(CGuiObject* step)
{
    step->SetKey(Size());
    step->SetParentPointer(this);
    m_steps.emplace_back(step);
}

CGuiObject* CDemoStepList::StepAt(int index) const
{
    return index >= 0 && index < Size() ? m_steps[static_cast<size_t>(index)].get() : nullptr;
}

void CDemoStepList::Reset(CSceneContext& ctx)
{
    for (auto& step : m_steps)
        step->Reset(ctx);
    SetState(kFirstStep);
    m_finished = m_steps.empty();
}

void CDemoStepList::Process(CSceneContext& ctx)
{
    if (CGuiObject* step = CurrentStep())
        step->Process(ctx);
    if (ctx.isUpdatePass && !m_finished)
        Update(ctx);
}

void CDemoStepList::Update(CSceneContext&)
{
    CGuiObject* step = CurrentStep();
    if (!step || step->GetState() != kStepEnded)
        return;
    int next = GetState() + 1;
    if (next < Size()) {
        SetState(next);
        return;
    }
    m_finished = true;
    if (m_stayOnLast) {
        SetState(Size() - 1);
        return;
    }
    Append(new CGuiObject());
    SetState(Size() - 1);
}

void CDemoCurtainStep::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass && IsActive())
        Update(ctx);
}

void CDemoCurtainStep::Update(CSceneContext& ctx)
{
    CBattleDemoContext* demo = DemoContextOf(ctx);
    CBattleDemoScene* scene = demo ? demo->scene : nullptr;
    switch (GetState()) {
    case kStart:
        if (!scene || !scene->Curtain(m_index)) {
            // Nothing to play: the step ends at once.
            SetState(kEnded);
            return;
        }
        scene->PlayCurtain(m_index);
        scene->Curtain(m_index)->Rewind(ctx);
        SetState(kPlaying);
        break;
    case kPlaying: {
        CMovieClip* curtain = scene ? scene->Curtain(m_index) : nullptr;
        if (!curtain || curtain->IsFinished()) {
            SetState(kEnded);
            if (scene)
                scene->PlayCurtain(-1);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace VDR
