// The base of the object that runs inside the application thread (the game's root object).
#pragma once

#include "engine/runtime/app_manager.h"

namespace orvascoEngine {

class CAppMainBase {
public:
    // Registers itself as the calling thread's main object.
    CAppMainBase();
    CAppMainBase(const CAppMainBase&) = delete;
    CAppMainBase& operator=(const CAppMainBase&) = delete;
    virtual ~CAppMainBase();

    // Binds the calling thread's application, then runs Main.
    virtual int Run();
    // Waits up to ms while the application stays valid.
    virtual void WaitWhileValid(int ms);
    virtual void Close();
    virtual IApplication* GetApp() { return m_app; }
    virtual bool IsAppValid();
    virtual int Main() = 0;
    virtual bool IsMainApp();
    virtual void SetMainApp(bool main);

private:
    IApplication* m_app = nullptr;
};

} // namespace orvascoEngine
