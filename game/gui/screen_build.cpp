#include "game/gui/screen_build.h"

#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "platform/clock.h"

namespace VDR {

CScreenBuild::~CScreenBuild()
{
    delete m_panel;
    delete m_done;
}

void CScreenBuild::Begin(CGuiDef& def, const std::string& name, std::uint32_t frameStartMs)
{
    delete m_panel;
    delete m_done;
    m_panel = nullptr;
    m_done = nullptr;
    m_def = &def;
    m_name = name;
    m_next = 0;
    m_frames = 0;
    m_whole = false;
    m_firstFrameStart = frameStartMs;
    m_children.Clear();
}

bool CScreenBuild::Step()
{
    if (m_whole || !m_def)
        return m_whole;
    const bool first = m_frames++ == 0;
    const std::uint32_t frameStart = first ? m_firstFrameStart : platform::WorkClock().NowMs();
    // The first frame has read the definitions: once that has spent its budget, the building
    // starts with the next frame.
    if (first && platform::WorkClock().NowMs() - frameStart >= kFrameBudgetMs)
        return false;
    if (!m_panel) {
        const CGuiDefNode* node = m_def->Find(m_name);
        if (!node || node->kind != kGuiPanelDef || !m_def->BuildPanelStep(m_name, &m_panel, &m_next)) {
            // No panel, or one without children: made as the scene always made it.
            delete m_panel;
            m_panel = nullptr;
            m_done = m_def->CreateObject(m_name);
            m_whole = true;
            return true;
        }
        m_children.Post([this] { return AddChild(); });
    }
    // A child every frame, however slow the one before it.
    m_children.RunOne();
    m_children.RunWithin(frameStart, kFrameBudgetMs);
    return m_whole;
}

orvascoEngine::CFrameWorkQueue::Ran CScreenBuild::AddChild()
{
    if (m_def->BuildPanelStep(m_name, &m_panel, &m_next))
        return orvascoEngine::CFrameWorkQueue::Ran::kMore;
    m_done = dynamic_cast<CGuiObject*>(m_panel);
    m_panel = nullptr;
    m_whole = true;
    return orvascoEngine::CFrameWorkQueue::Ran::kDone;
}

CGuiObject* CScreenBuild::Take()
{
    if (!m_whole)
        return nullptr;
    CGuiObject* done = m_done;
    m_done = nullptr;
    return done;
}

} // namespace VDR
