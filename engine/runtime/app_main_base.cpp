/*
 * Ties the game's root object to the application of the thread that builds it. Run looks that
 * application up before calling Main, so until then the validity checks answer false and Close
 * does nothing.
 */
#include "engine/runtime/app_main_base.h"

#include "engine/runtime/millisecond_timer.h"
#include "engine/runtime/worker_thread.h"

namespace orvascoEngine {

CAppMainBase::CAppMainBase()
{
    CAppManager::GetInstance()->SetMainObject(this);
}

CAppMainBase::~CAppMainBase()
{
    CAppManager::GetInstance()->ClearMainObject(this);
}

int CAppMainBase::Run()
{
    m_app = CAppManager::GetInstance()->FindCurrentApp();
    return Main();
}

void CAppMainBase::WaitWhileValid(int ms)
{
    CMillisecondTimer timer;
    // Even with ms at 0 this check runs due callbacks and pending messages once.
    if (!IsAppValid())
        return;
    while (static_cast<int>(timer.Get()) < ms) {
        m_app->GetThread()->WaitSignal(10);
        if (!IsAppValid())
            break;
    }
}

void CAppMainBase::Close()
{
    if (m_app)
        m_app->Close();
}

bool CAppMainBase::IsAppValid()
{
    return m_app && m_app->IsThreadValid();
}

bool CAppMainBase::IsMainApp()
{
    return m_app && m_app->IsMainApp();
}

void CAppMainBase::SetMainApp(bool main)
{
    if (m_app)
        m_app->SetMainApp(main);
}

} // namespace orvascoEngine
