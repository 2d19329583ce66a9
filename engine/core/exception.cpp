/*
 * Supplies the texts of the exceptions that carry a fixed or default message.
 */
#include "engine/core/exception.h"

#include "engine/core/sjis_text.h"

namespace orvascoEngine::OTL {

std::string CNullPointerException::getMessage() const
{
    return SJIS("Null pointerからのアクセス");
}

std::string CIndexOutOfBoundsException::getMessage() const
{
    return SJIS("配列範囲外へのメモリへのアクセス");
}

// The emptiness test runs before the move, so a given text is still whole when checked.
CRuntimeException::CRuntimeException(std::string message)
    : m_message(message.empty() ? SJIS("実行時例外（範囲外の数値が指定されている)") : std::move(message))
{
}

std::string CInterruptedException::getMessage() const
{
    return SJIS("InterruptedException例外が発生");
}

std::string CIllegalMonitorStateException::getMessage() const
{
    return SJIS("CIllegalMonitorStateException例外が発生");
}

} // namespace orvascoEngine::OTL
