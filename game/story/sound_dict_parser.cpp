/*
 * Reads the text of a sound dictionary into a CSoundDictContext with a Spirit grammar whose
 * actions run while the text is being matched. The number element adds an entry, and the text
 * elements after it write their strings into the context's current entry, so the order of the
 * elements matters. ParseSoundDict wraps the target in the grammar and hands it to
 * ParseDictionary.
 */
#include "game/story/chara_dict.h"
#include "game/story/dict_grammar.h"

namespace VDR::Dict {

// <?xml ... ?> <dictionary> <sound> <no/> <id/> <title/> <composer/> <use/> <comment/>
// </sound> ... </dictionary>
struct CDictSoundParser : sp::grammar<CDictSoundParser> {
    explicit CDictSoundParser(CSoundDictContext& target) : target(target) {}

    CSoundDictContext& target;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, header, dictionary, sound, number, id, title, composer, use, comment;

        explicit definition(const CDictSoundParser& self)
        {
            using namespace sp;
            CSoundDictContext& ctx = self.target;
            // Makes the action that stores one text member. The lambdas outlive this constructor,
            // but ctx is itself a reference, so they hold on to the target object; that object
            // must live until the parse ends.
            auto field = [&ctx](std::string CSoundDictEntry::*member) {
                return [&ctx, member](const std::string& text) {
                    if (CSoundDictEntry* entry = ctx.Current())
                        entry->*member = text;
                };
            };
            auto addEntry = [&ctx](int n) { ctx.AddEntry(n); };

            file = header >> dictionary;
            header = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            dictionary = str_p("<dictionary>") >> *sound >> str_p("</dictionary>");
            sound = str_p("<sound>") >> number >> id >> title >> composer >> use >> comment >> str_p("</sound>");
            // AddEntry has to run before the text elements are read, or their text would not reach
            // the new entry.
            number = str_p("<no>") >> int_p[addEntry] >> str_p("</no>");
            id = TextElement("<id>", "</id>", field(&CSoundDictEntry::id));
            title = TextElement("<title>", "</title>", field(&CSoundDictEntry::title));
            composer = TextElement("<composer>", "</composer>", field(&CSoundDictEntry::composer));
            use = TextElement("<use>", "</use>", field(&CSoundDictEntry::use));
            comment = TextElement("<comment>", "</comment>", field(&CSoundDictEntry::comment));
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

bool ParseSoundDict(const std::string& text, CSoundDictContext* target, const std::string& source,
                    const std::vector<std::size_t>* lineStarts)
{
    return ParseDictionary(text, CDictSoundParser(*target), "sound dictionary", source, lineStarts);
}

} // namespace VDR::Dict
