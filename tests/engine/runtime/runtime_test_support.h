// Helpers shared by the runtime tests: a log sink that keeps what it is given, and a wait
// for a condition that another thread brings about.
#pragma once

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/error_log.h"

namespace orvascoEngine::test {

class CRecordingSink : public ILogSink {
public:
    int OutV(const char* format, va_list args) override
    {
        char buffer[1024];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.push_back(buffer);
        return 1;
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

// Installs a recording sink for a scope.
class CScopedLogCapture {
public:
    CScopedLogCapture() : m_sink(new CRecordingSink(), true) { CErrorLog::Instance().SetSink(ref_ptr<ILogSink>(m_sink)); }
    ~CScopedLogCapture() { CErrorLog::Instance().SetSink(ref_ptr<ILogSink>(new CNullLogSink(), true)); }
    std::vector<std::string> Texts() { return m_sink->Texts(); }

private:
    ref_ptr<CRecordingSink> m_sink;
};

// Polls until ready() holds; false after the time limit.
inline bool WaitFor(const std::function<bool()>& ready, int limitMs = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace orvascoEngine::test
