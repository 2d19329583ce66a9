// Helpers shared by the runtime tests: a log sink that keeps what it is given. (A wait for what
// another thread brings about is vdr_test::AwaitObserved, tests/platform/await.h.)
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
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

} // namespace orvascoEngine::test
