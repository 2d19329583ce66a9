// The engine's one log of survivable failures. Texts go to a replaceable sink; the sink
// installed at start discards them, so nothing is shown or written.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <set>
#include <string>

#include "engine/core/ref_ptr.h"

namespace orvascoEngine {

class ILogSink {
public:
    virtual ~ILogSink() = default;
    // Two values that no sink of the program uses; the log forwards them unchanged.
    virtual int SetParams(std::uint32_t a, std::uint32_t b) { return 0; }
    // A plain text (passed on with "%s").
    virtual int OutText(const char* text) { return Out("%s", text); }
    // A number (formatted with "%d").
    virtual int OutInt(int value);
    // Printf-style output; the base does nothing.
    int Out(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual int OutV(const char* format, va_list args) { return 0; }
};

class CNullLogSink : public ILogSink {
public:
    int SetParams(std::uint32_t, std::uint32_t) override { return 0; }
    int OutText(const char*) override { return 0; }
    int OutInt(int) override { return 0; }
    int OutV(const char*, va_list) override { return 0; }
};

class CErrorLog : public ILogSink {
public:
    // Longest text handed to the sink, not counting its terminator.
    static constexpr int kMaxText = 511;

    CErrorLog();

    // The process's one log.
    static CErrorLog& Instance();

    int SetParams(std::uint32_t a, std::uint32_t b) override;
    int OutText(const char* text) override;
    int OutInt(int value) override;
    // Formats into 512 bytes (cut to 511) and hands the finished text to the sink as "%s".
    int OutV(const char* format, va_list args) override;

    // Replaces the sink, unless given the log's own reference. The texts said once are
    // forgotten: the new sink has heard none of them.
    void SetSink(const ref_ptr<ILogSink>& sink);
    // Hands text to the sink the first time the sink is given it; a repeat is dropped.
    void OutTextOnce(const std::string& text);

private:
    ref_ptr<ILogSink> m_sink;
    std::set<std::string> m_saidOnce;
};

// Hands one finished text to the process's log, unformatted.
inline void LogText(const std::string& text)
{
    CErrorLog::Instance().Out("%s", text.c_str());
}

// The same, once: a mistake in a file that the game reads again and again (a quote file that
// every battle reads) is said the first time only.
inline void LogTextOnce(const std::string& text)
{
    CErrorLog::Instance().OutTextOnce(text);
}

} // namespace orvascoEngine
