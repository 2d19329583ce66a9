#include "engine/core/sjis_text.h"

#include "platform/text_encoding.h"

namespace orvascoEngine {

std::string Utf8ToSjis(const char* utf8)
{
    return platform::Utf8ToCp932(utf8 ? utf8 : "");
}

} // namespace orvascoEngine
