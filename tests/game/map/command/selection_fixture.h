// Definition files for the selection states' tests: a symbol file with a button symbol "S", a
// graphic "G" and a number "N", and the "<symboldef" line that loads it; the decide event a ring
// item sends.
#pragma once

#include <string>

#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "tests/engine/draw/planes/planes_test_support.h"

namespace VDR::test {

inline std::string WriteSelectionSymbols(const testfixture::TempFolder& folder)
{
    std::string digits;
    for (int i = 0; i < 12; ++i)
        digits += "<sprite name=\"s\"/>";
    const std::string sprites = "<spritedef><sprite name=\"s\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" "
                                "right=\"8\" bottom=\"6\"/></sprite></spritedef>";
    folder.Write("sprites.xml", {sprites.begin(), sprites.end()});
    const std::string symbols = "<?xml version=\"1.0\"?><symbol><spritedef src=\"" + folder.Path("sprites.xml") +
                                "\"/><graphic name=\"G\"><sprite name=\"s\"/></graphic>"
                                "<num name=\"N\">" + digits + "</num>"
                                "<button name=\"S\"><range left=\"0\" top=\"0\" right=\"8\" bottom=\"6\"/>"
                                "<symbol name=\"G\"/><symbol name=\"G\"/><symbol name=\"G\"/></button></symbol>";
    folder.Write("symbols.sym", {symbols.begin(), symbols.end()});
    return "<symboldef src=\"" + folder.Path("symbols.sym") + "\"/>";
}

// The event a ring item sends when it is chosen.
inline orvascoEngine::ref_ptr<CGuiEvent> Decide(int value)
{
    auto event = orvascoEngine::make_ref<CGuiEvent>();
    event->kind = kEventDecide;
    event->value = value;
    return event;
}

} // namespace VDR::test
