// The engine's misuse exceptions. They are thrown by value and never caught: one that is
// raised ends the process. Message texts are CP932.
#pragma once

#include <exception>
#include <string>

namespace orvascoEngine::OTL {

class CException : public std::exception {
public:
    virtual ~CException() = default;
    // The message text as a new string.
    virtual std::string getMessage() const { return std::string(); }
    // For the terminate handler's report only.
    const char* what() const noexcept override { return "orvascoEngine::OTL::CException"; }
};

class CNullPointerException : public CException {
public:
    std::string getMessage() const override;
};

class CIndexOutOfBoundsException : public CException {
public:
    std::string getMessage() const override;
};

class CSyntaxException : public CException {
public:
    explicit CSyntaxException(std::string message) : m_message(std::move(message)) {}
    std::string getMessage() const override { return m_message; }

private:
    std::string m_message;
};

class CRuntimeException : public CException {
public:
    // Built from an empty text it carries the generic "value out of range" text.
    explicit CRuntimeException(std::string message = std::string());
    std::string getMessage() const override { return m_message; }

private:
    std::string m_message;
};

class CInterruptedException : public CException {
public:
    std::string getMessage() const override;
};

class CIllegalMonitorStateException : public CException {
public:
    std::string getMessage() const override;
};

} // namespace orvascoEngine::OTL
