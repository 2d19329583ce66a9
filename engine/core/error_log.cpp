/*
 * Formats log texts and passes them to one replaceable sink under a single lock. Printf-style
 * calls enter through the non-virtual Out, which packs the arguments for the virtual OutV; the
 * log's OutV formats them and calls the sink's Out, which ends in the sink's own OutV. Swapping
 * the sink and remembering texts said once take the same lock.
 */
#include "engine/core/error_log.h"

#include <cstdio>
#include <mutex>

namespace orvascoEngine {

namespace {
// Texts come from worker threads too (the file write queue): one at a time reaches a sink.
std::recursive_mutex& SinkLock()
{
    // Recursive because OutTextOnce holds it while Out leads to OutV, which locks again; a plain
    // mutex would deadlock there.
    static std::recursive_mutex lock;
    return lock;
}
} // namespace

int ILogSink::OutInt(int value)
{
    // The longest 32-bit value, -2147483648, needs 12 bytes with its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return Out("%s", buffer);
}

int ILogSink::Out(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = OutV(format, args);
    va_end(args);
    return r;
}

CErrorLog::CErrorLog() : m_sink(new CNullLogSink(), true) {}

CErrorLog& CErrorLog::Instance()
{
    static CErrorLog log;
    return log;
}

int CErrorLog::SetParams(std::uint32_t a, std::uint32_t b)
{
    std::lock_guard<std::recursive_mutex> hold(SinkLock());
    return m_sink.CheckedGet()->SetParams(a, b);
}

int CErrorLog::OutText(const char* text)
{
    std::lock_guard<std::recursive_mutex> hold(SinkLock());
    return m_sink.CheckedGet()->OutText(text);
}

int CErrorLog::OutInt(int value)
{
    std::lock_guard<std::recursive_mutex> hold(SinkLock());
    return m_sink.CheckedGet()->OutInt(value);
}

int CErrorLog::OutV(const char* format, va_list args)
{
    char buffer[kMaxText + 1];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::recursive_mutex> hold(SinkLock());
    // Passed as an argument, so a percent sign in the finished text is not formatted again.
    return m_sink.CheckedGet()->Out("%s", buffer);
}

void CErrorLog::SetSink(const ref_ptr<ILogSink>& sink)
{
    if (&sink == &m_sink)
        return;
    std::lock_guard<std::recursive_mutex> hold(SinkLock());
    m_sink = sink;
    m_saidOnce.clear();
}

void CErrorLog::OutTextOnce(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> hold(SinkLock());
    if (m_saidOnce.insert(text).second)
        Out("%s", text.c_str());
}

} // namespace orvascoEngine
