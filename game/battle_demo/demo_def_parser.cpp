// The battle animation definition grammar (see demo_definition.h for the layout of a file).
#include "game/battle_demo/demo_definition.h"

#include <array>
#include <cctype>

#include "engine/core/error_log.h"
#include "game/data/keyword_symbols.h"
#include "game/defs/definition_keywords.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// Working state of one file's parse, written by the grammar's actions. An included file gets its
// own state but shares the definition, so its symbols and groups join those already read.
struct CDefParseState {
    CDefParseState(CDemoDefinition& def, CSceneContext& ctx) : def(def), ctx(ctx) {}

    CDemoDefinition& def;
    CSceneContext& ctx;
    int section = 0;
    // The group being filled. The definition owns it, and AddGroup keeps it alive even when its
    // name is a duplicate, so the pointer holds for the whole group.
    CDemoQuoteCondList* group = nullptr;
    // Scratch for the last quoted value. Every quoted value overwrites it, so an action must use
    // it before the next one is read.
    std::string value;
    std::int32_t number = 0;
    // The file read, its text's start and line starts, for messages.
    std::string file;
    std::string symbolFile;  // the symbol file this file loads, when it loads one
    const char* begin = nullptr;
    const std::vector<std::size_t>* lineStarts = nullptr;

    // Where each section would stand in this file (its next tag), and whether it was written.
    std::array<const char*, kDemoSectionCount> sectionAt{};
    std::array<bool, kDemoSectionCount> sectionWritten{};

    // Valid only after newEntry has added an entry to the current section; Condition likewise
    // needs newGroup and newCond to have run.
    CDemoSymbolEntry& Entry() { return def.SectionList(section).back(); }
    CDemoQuoteCondition& Condition() { return group->conditions.back(); }
};

// Spirit grammar that fills the definition while it reads. Actions take effect as soon as their
// piece matches and are not undone if a later piece fails, so a file that stops halfway leaves
// what it had read up to then.
struct CDemoDefParser : sp::grammar<CDemoDefParser> {
    explicit CDemoDefParser(CDefParseState& state) : state(state) {}

    CDefParseState& state;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, value, symboldef, msgdef, include, section, symbol, msgCond, cond,
            condValue;
        KeywordTable condTypes;

        explicit definition(const CDemoDefParser& self)
        {
            using namespace sp;
            CDefParseState& s = self.state;
            FillKeywordSymbols(condTypes, DemoQuoteCondKeywords);

            auto setValue = [&s](const char* a, const char* b) { s.value = DefinitionValue(a, b); };
            // Runs at the closing "/>", once the value is complete. Symbols must be loaded before
            // the sections, because setSymbol looks names up immediately.
            auto loadSymbols = [&s](const char*, const char*) {
                s.symbolFile = s.value;
                s.def.Symbols().LoadFile(s.value);
            };
            auto loadQuotes = [&s](const char*, const char*) {
                // Through the same chain as the includes: a quote file is opened like them.
                std::string name = s.value;
                CIncludeScope scope(s.def.Chain(), "quote", name);
                if (scope.Entered())
                    LoadDemoQuoteFile(s.def.Quotes(), name, s.ctx);
            };
            // Recurses into a full load of the named file on the same definition. Includes stand
            // last in the grammar, so this file's own entries precede the included ones in each
            // section list, which matters to PickSectionSymbol's first-match search.
            auto includeFile = [&s](const char*, const char*) {
                std::string name = s.value;
                LoadDemoDefinition(s.def, name, s.ctx);
            };
            // Fires on the opening "<symbol", so the name and ratio that follow have an entry to
            // go into.
            auto newEntry = [&s](const char*, const char*) { s.def.SectionList(s.section).emplace_back(); };
            // The first argument points at the matched name in the text; its distance from the
            // text's start gives the place to report. The entry is kept even when the name is
            // unknown, so it still takes its share of the rolls.
            auto setSymbol = [&s](const char* at, const char*) {
                s.Entry().symbolId = s.def.Symbols().FindDemoSymbolId(s.value);
                // Said here, once per load: the step that plays it can only say that it is empty.
                if (s.Entry().symbolId == kDemoNoSymbol)
                    orvascoEngine::CErrorLog::Instance().Out(
                        "battle animation %s: symbol \"%s\" is not in the symbol files read%s%s%s; its step is empty",
                        CDefinitionPlace{s.file, s.lineStarts, 0}.Describe(static_cast<std::size_t>(at - s.begin)).c_str(),
                        s.value.c_str(), s.symbolFile.empty() ? "" : " (\"", s.symbolFile.c_str(),
                        s.symbolFile.empty() ? "" : "\")");
            };
            auto setRatio = [&s](std::int32_t n) { s.Entry().ratio = n; };
            auto newGroup = [&s](const char*, const char*) { s.group = s.def.AddGroup(s.value); };
            auto newCond = [&s](const char*, const char*) { s.group->conditions.emplace_back(); };
            auto setType = [&s](std::int32_t t) { s.Condition().type = t; };
            auto isChara = [&s] { return s.Condition().type == kDemoCondChara; };
            auto notChara = [&s] { return s.Condition().type != kDemoCondChara; };
            auto setChara = [&s](const char*, const char*) {
                s.Condition().value = GlobalTables().charaIds.Find(s.value);
            };
            auto setCondValue = [&s](std::int32_t n) { s.Condition().value = n; };
            auto setRand = [&s](std::int32_t n) { s.Condition().rand = n; };
            // The list name is turned into a number at once, so the quote file has to be loaded by
            // an earlier <msgdef>.
            auto setList = [&s](const char*, const char*) {
                s.Condition().listNumber = s.def.Quotes().FindNumber(s.value);
            };

            // Each section's place is marked before it is tried (the mark takes the next tag's
            // place, past white space and comments), and its opening tag makes it current.
            auto at = [&s](int section) {
                // The empty parser matches whether or not the section follows, so absent sections
                // are marked too. If <attack> is followed directly by <avoid>, the marks for hit
                // and defence both point at "<avoid>".
                return eps_p[([&s, section](const char* f, const char*) { s.sectionAt[static_cast<size_t>(section)] = f; })];
            };
            auto open = [&s](int section) {
                // Returns an action holding its own copy of the section number, since it runs long
                // after this helper has returned. The section counts as written from its opening
                // tag, even if its body then fails.
                return [&s, section](const char*, const char*) {
                    s.section = section;
                    s.sectionWritten[static_cast<size_t>(section)] = true;
                };
            };
            // The closing quote is consumed here, so rules that use value go straight on to the
            // next attribute. lexeme_d keeps the spaces inside the quotes.
            value = lexeme_d[(*(anychar_p - ch_p('"')))[setValue]] >> ch_p('"');
            // The order is fixed: symbol file, the four sections, quote file, quote groups,
            // includes. A section may be left out, but one that is present needs at least one
            // symbol.
            file = declaration >> str_p("<demodef>") >> !symboldef
                >> at(kDemoSectionAttack) >> !(str_p("<attack>")[open(kDemoSectionAttack)] >> +symbol >> str_p("</attack>"))
                >> at(kDemoSectionHit) >> !(str_p("<hit>")[open(kDemoSectionHit)] >> +symbol >> str_p("</hit>"))
                >> at(kDemoSectionDefence)
                >> !(str_p("<defence>")[open(kDemoSectionDefence)] >> +symbol >> str_p("</defence>"))
                >> at(kDemoSectionAvoid) >> !(str_p("<avoid>")[open(kDemoSectionAvoid)] >> +symbol >> str_p("</avoid>"))
                >> !msgdef >> *msgCond >> *include >> str_p("</demodef>");
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            symboldef = str_p("<symboldef") >> str_p("src=\"") >> value >> str_p("/>")[loadSymbols];
            msgdef = str_p("<msgdef") >> str_p("src=\"") >> value >> str_p("/>")[loadQuotes];
            include = str_p("<include") >> str_p("src=\"") >> value >> str_p("/>")[includeFile];
            symbol = str_p("<symbol")[newEntry] >> str_p("name=\"") >> value[setSymbol] >> str_p("ratio=\"")
                >> int_p[setRatio] >> ch_p('"') >> str_p("/>");
            msgCond = str_p("<msg_cond") >> str_p("name=\"") >> value[newGroup] >> ch_p('>') >> +cond
                >> str_p("</msg_cond>");
            // The type must be read before the condition's value, because condValue chooses its
            // form by it. rand may be left out, and setRand then does not run.
            cond = str_p("<cond")[newCond] >> str_p("type=\"") >> lexeme_d[condTypes[setType]] >> ch_p('"')
                >> str_p("cond=\"") >> condValue >> !(str_p("rand=\"") >> int_p[setRand] >> ch_p('"'))
                >> str_p("msg=\"") >> value[setList] >> str_p("/>");
            // The two tests are exact opposites, so one branch is tried: a quoted name looked up
            // as a character id, or an integer. The integer branch matches the closing quote
            // itself, while value has already taken it.
            condValue = (eps_p(isChara) >> value[setChara]) | (eps_p(notChara) >> int_p[setCondValue] >> ch_p('"'));
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

// Returns whether the whole text matched, and through stop, when given, the offset where reading
// ended. The state points into text and lineStarts, so both must outlive the call.
bool ParseDemoDefinitionText(CDemoDefinition& def, const std::string& text, CSceneContext& ctx, std::size_t* stop,
                             const std::string& file, const std::vector<std::size_t>* lineStarts)
{
    CDefParseState state(def, ctx);
    state.file = file;
    state.begin = text.c_str();
    state.lineStarts = lineStarts;
    CDemoDefParser parser(state);
    const char* first = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(first, parser);
    if (stop)
        *stop = static_cast<std::size_t>(info.stop - first);
    // The sections this file leaves out, where the reading passed their place: a step that
    // picks one of them while no file gave it says where it would stand.
    for (int i = 0; i < kDemoSectionCount; ++i) {
        const char* place = state.sectionAt[static_cast<size_t>(i)];
        // A null place means the parse never got as far as this section, so nothing can be said
        // about where it belongs.
        if (!place || state.sectionWritten[static_cast<size_t>(i)])
            continue;
        // Cuts out the tag found at the mark to quote in the message: "</demodef>" is taken whole,
        // while "<msgdef src=..." gives "<msgdef" because the scan stops at the space.
        const char* end = place;
        if (*end == '<')
            ++end;
        if (*end == '/')
            ++end;
        while (*end && (std::isalnum(static_cast<unsigned char>(*end)) || *end == '_'))
            ++end;
        if (*end == '>')
            ++end;
        def.NoteMissingSection(i, "battle animation " +
                                      CDefinitionPlace{file, lineStarts, 0}.Describe(static_cast<std::size_t>(place - first)),
                               std::string(place, end));
    }
    return info.hit;
}

} // namespace VDR
