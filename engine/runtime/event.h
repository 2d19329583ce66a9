// The engine's event: an auto-reset event with a signalled mark that stays set until Reset,
// so a consumed wake-up (a stop request) can still be read afterwards.
#pragma once

#include "engine/runtime/critical_section.h"
#include "platform/sync.h"

namespace orvascoEngine {

class IEvent {
public:
    virtual void Set() = 0;
    virtual void Reset() = 0;
    // 0 when signalled, 1 on time-out, 2 on any other failure. -1 waits without limit.
    virtual int Wait(int milliseconds) = 0;
    virtual platform::Event& GetHandle() = 0;
    virtual bool IsSignalled() = 0;
    virtual ~IEvent() = default;
};

class CEvent : public IEvent {
public:
    void Set() override;
    void Reset() override;
    int Wait(int milliseconds) override;
    platform::Event& GetHandle() override { return m_event; }
    bool IsSignalled() override;

private:
    platform::Event m_event;
    bool m_signalled = false;
    CCriticalSection m_lock;
};

} // namespace orvascoEngine
