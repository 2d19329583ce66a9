// The training block parsed on its own (the battle-list grammar embeds train_grammar).
#include "game/data/train_grammar.h"

namespace VDR {

bool ParseTrainBlock(const std::string& text, CRosterRecord* record, size_t* stop)
{
    CRosterRecord* target = record;
    train_grammar grammar(target);
    const char* first = text.c_str();
    boost::spirit::classic::parse_info<const char*> info = ParseDefinition(first, grammar);
    if (stop)
        *stop = static_cast<size_t>(info.stop - first);
    return info.full;
}

} // namespace VDR
