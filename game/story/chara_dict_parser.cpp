/*
 * Parses the character dictionary's text with a Spirit grammar whose actions write straight into
 * the context. Each entry's number creates the entry, and the elements after it fill whatever the
 * context calls current, so the number has to come first. The grammar undoes nothing when a later
 * element fails to match.
 */
#include "game/story/chara_dict.h"
#include "game/story/dict_grammar.h"

namespace VDR::Dict {

// <?xml ... ?> <dictionary> <chara> <no/> <id/> <name/> <ruby/> <origin/> <ncv/> <ncv_in/>
// <profile/> <intro/> <comment/> </chara> ... </dictionary>
struct CDictCharaParser : sp::grammar<CDictCharaParser> {
    // Keeps a bare pointer into the text, which therefore has to outlive the parser and stay
    // unchanged.
    CDictCharaParser(CCharaDictContext& target, const std::string& text, const std::string& source,
                     const std::vector<std::size_t>* lineStarts)
        : target(target), place{source, lineStarts, 0}, begin(text.data())
    {
    }

    CCharaDictContext& target;
    // The file and the text's start, for the place of each entry's key.
    CDefinitionPlace place;
    const char* begin;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, header, dictionary, chara, number;
        sp::rule<ScannerT> id, name, ruby, origin, ncv, ncvIn, profile, intro, comment;

        explicit definition(const CDictCharaParser& self)
        {
            using namespace sp;
            CCharaDictContext& ctx = self.target;
            // Builds an action that stores an element's text in the given member; with no current
            // entry the text is dropped.
            auto field = [&ctx](std::string CCharaDictEntry::*member) {
                return [&ctx, member](const std::string& text) {
                    if (CCharaDictEntry* entry = ctx.Current())
                        entry->*member = text;
                };
            };
            auto addEntry = [&ctx](int n) { ctx.AddEntry(n); };
            auto setId = [&ctx](const std::string& text) {
                if (CCharaDictEntry* entry = ctx.Current())
                    entry->SetId(text);
            };
            // The key's place: past "<id>" and the white space after it.
            const CDictCharaParser* parser = &self;
            // With "<id>" at offset 120 and two blanks after it, the place is offset 126. A line
            // break ends the skipping.
            auto markId = [&ctx, parser](const char* at, const char*) {
                CCharaDictEntry* entry = ctx.Current();
                if (!entry || std::strncmp(at, "<id>", 4) != 0)
                    return;
                at += 4;
                while (*at == ' ' || *at == '\t')
                    ++at;
                entry->where = "character dictionary " + parser->place.Describe(static_cast<std::size_t>(at - parser->begin));
            };

            file = header >> dictionary;
            // lexeme_d stops the skipping of white space, and the difference stops the loop before
            // "?>", which a greedy star would otherwise swallow.
            header = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            dictionary = str_p("<dictionary>") >> *chara >> str_p("</dictionary>");
            // The order is fixed: a missing or swapped element ends the repetition, and the
            // closing dictionary tag then fails to match.
            chara = str_p("<chara>") >> number >> id >> name >> ruby >> origin >> ncv >> ncvIn >> profile >> intro >>
                    comment >> str_p("</chara>");
            number = str_p("<no>") >> int_p[addEntry] >> str_p("</no>");
            // eps_p consumes nothing, so the place is noted before the element is read.
            id = eps_p[markId] >> TextElement("<id>", "</id>", setId);
            name = TextElement("<name>", "</name>", field(&CCharaDictEntry::name));
            ruby = TextElement("<ruby>", "</ruby>", field(&CCharaDictEntry::ruby));
            origin = TextElement("<origin>", "</origin>", field(&CCharaDictEntry::origin));
            ncv = TextElement("<ncv>", "</ncv>", field(&CCharaDictEntry::ncv));
            // Read only to satisfy the sequence; its text is discarded.
            ncvIn = TextElement("<ncv_in>", "</ncv_in>", [](const std::string&) {});
            profile = TextElement("<profile>", "</profile>", field(&CCharaDictEntry::profile));
            intro = TextElement("<intro>", "</intro>", field(&CCharaDictEntry::intro));
            comment = TextElement("<comment>", "</comment>", field(&CCharaDictEntry::comment));
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

// The target must not be null. Both arguments take the same text, since places are offsets from
// its start.
bool ParseCharaDict(const std::string& text, CCharaDictContext* target, const std::string& source,
                    const std::vector<std::size_t>* lineStarts)
{
    return ParseDictionary(text, CDictCharaParser(*target, text, source, lineStarts), "character dictionary", source,
                           lineStarts);
}

} // namespace VDR::Dict
