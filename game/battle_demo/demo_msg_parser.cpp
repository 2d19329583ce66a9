// The quote file grammar (see demo_quotes.h for the layout of a file).
#include "engine/core/error_log.h"
#include "game/adventure/script_keywords.h"
#include "game/battle_demo/demo_quotes.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/keyword_symbols.h"
#include "game/defs/definition_keywords.h"
#include "game/defs/definition_reader.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// Working state shared by the grammar's actions: attribute actions store values here as the text
// matches, and BeginList, SizeList and AddQuote use them. What an action has done is not undone
// when the parse stops later, so lists and quotes filed by then remain in the set.
struct CQuoteParseState {
    CQuoteParseState(CDemoQuoteSet& set, CSceneContext& ctx) : set(set), ctx(ctx) {}

    CDemoQuoteSet& set;
    CSceneContext& ctx;
    // The number the next list takes; set from the set's NextNumber when the opening tag is read.
    std::int32_t counter = 0;
    // Points at a list in the set or at scratch, never null once BeginList has run, so AddQuote
    // needs no check.
    CDemoQuoteList* list = nullptr;
    // Takes the quotes of a list element whose number was already taken.
    CDemoQuoteList scratch;
    // The slot the next quote goes into, counted from 0 in each list.
    int quoteCounter = 0;
    // Limits the overflow message to one per list; SizeList also sets it to keep a refused list
    // from reporting each dropped quote.
    bool overflowLogged = false;
    std::string name;
    std::int32_t number = 0;
    std::int32_t side = 0;
    std::int32_t mask = 0;
    std::string chara;
    std::string face;
    std::string text;
    // The file read, its text's start and line starts, for messages; where the speaker's key is.
    std::string file;
    const char* begin = nullptr;
    const std::vector<std::size_t>* lineStarts = nullptr;
    const char* charaAt = nullptr;
    const char* msgAt = nullptr;

    // "quote file \"x\", line l, column c" of a place in the text.
    std::string Where(const char* at) const
    {
        return "quote " + CDefinitionPlace{file, lineStarts, 0}.Describe(at && begin ? static_cast<std::size_t>(at - begin) : 0);
    }

    // The number advances even if the list is not accepted, so the lists after it keep the numbers
    // their place in the file gives them.
    void BeginList()
    {
        list = set.AddList(counter, name);
        if (!list) {
            scratch = CDemoQuoteList();
            list = &scratch;
        }
        ++counter;
        overflowLogged = false;
    }
    // Sizes the list; a size past the bound (which keeps a typo from sizing a huge list) refuses
    // this list alone: its quotes are read and dropped, and the lists after it are read.
    void SizeList(const char* at)
    {
        if (number >= 0 && number <= CDemoQuoteList::kMaxSize) {
            list->Resize(number);
            return;
        }
        orvascoEngine::CErrorLog::Instance().Out("%s: list \"%s\" has size %d, outside 0..%d; the list is refused, "
                                                 "the lists after it are read",
                                                 Where(at).c_str(), name.c_str(), number, CDemoQuoteList::kMaxSize);
        // The list was already added by BeginList, so its name and number stay in the set with
        // size 0; the scratch list, also of size 0, makes each Put fail and so drops the quotes.
        scratch = CDemoQuoteList();
        list = &scratch;
        overflowLogged = true;
    }
    void AddQuote(const std::string& text)
    {
        auto quote = std::make_unique<CDemoQuote>();
        quote->side = side;
        quote->faceNumber = GlobalTables().faceNames.Find(chara);
        // Without a face map (a quote file read alone) there is nothing to look a key up in.
        if (quote->faceNumber < 0 && GlobalTables().faceNames.Size() > 0)
            orvascoEngine::CErrorLog::Instance().Out("%s: face \"%s\" is not in the face map; the quote shows without "
                                                     "face or name plate",
                                                     Where(charaAt).c_str(), chara.c_str());
        if (quote->faceNumber >= 0) {
            IGameDataRoot* data = GameDataOf(ctx);
            CFaceEntry* entry = data ? data->Faces().Find(quote->faceNumber) : nullptr;
            if (entry)
                quote->expression = entry->FindVariant(face);
        }
        quote->text = text;
        quote->mask = mask != 0;
        // Said once for the file, however many definitions read it.
        if (!list->Put(quoteCounter, std::move(quote)) && !overflowLogged) {
            overflowLogged = true;
            orvascoEngine::LogTextOnce(Where(msgAt) + ": list \"" + name + "\" of size " + std::to_string(list->Size()) +
                                       " holds more quotes; this one and those after it are dropped");
        }
        ++quoteCounter;
    }
};

// A Spirit Classic grammar. Spirit hands it to the definition as const, so the parse results go
// through the reference to the state, which must outlive the parse.
struct CDemoMsgParser : sp::grammar<CDemoMsgParser> {
    explicit CDemoMsgParser(CQuoteParseState& state) : state(state) {}

    CQuoteParseState& state;

    template <class ScannerT>
    struct definition {
        // Members, not constructor locals: rules refer to one another by reference and are run
        // after the constructor has returned.
        sp::rule<ScannerT> file, declaration, msglist, msg;
        KeywordTable sides;
        BoolKeywords trueFalse;

        explicit definition(const CDemoMsgParser& self)
        {
            using namespace sp;
            CQuoteParseState& s = self.state;
            FillKeywordSymbols(sides, SideKeywords);

            auto setName = [&s](const char* a, const char* b) { s.name = DefinitionValue(a, b); };
            auto setChara = [&s](const char* a, const char* b) {
                s.chara = DefinitionValue(a, b);
                s.charaAt = a;
            };
            auto setFace = [&s](const char* a, const char* b) { s.face = DefinitionValue(a, b); };
            auto setText = [&s](const char* a, const char* b) { s.text = DefinitionValue(a, b); };
            auto addQuote = [&s](const char*, const char*) { s.AddQuote(s.text); };
            // An action on ch_p receives the matched character, the other actions the start and
            // end of the matched text, hence the two kinds of parameter list.
            auto beginList = [&s](char) { s.BeginList(); };
            auto sizeList = [&s](const char* at, const char*) { s.SizeList(at); };
            auto beginQuotes = [&s](char) { s.quoteCounter = 0; };
            // The mask attribute is optional, so it is reset for each quote; otherwise a masked
            // quote would pass its mask on to the next one that leaves it out.
            auto beginQuote = [&s](const char* at, const char*) {
                s.mask = 0;
                s.msgAt = at;
            };

            // Numbering continues after the lists already held: with numbers 0 to 4 in the set,
            // this file's first list becomes 5.
            file = declaration >> str_p("<demo_msg>")[([&s](const char*, const char*) { s.counter = s.set.NextNumber(); })]
                >> *msglist >> str_p("</demo_msg>");
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            // The order of actions matters: the name is stored before its closing quote mark
            // starts the list, and the inner action stores the number before sizeList reads it.
            // The wrapping with eps_p lets sizeList receive the text position for its message. The
            // cond value must be an integer when present but is not kept.
            msglist = str_p("<msglist") >> str_p("name=\"") >> lexeme_d[*(anychar_p - ch_p('"'))][setName]
                >> ch_p('"')[beginList] >> str_p("size=\"") >> (int_p[assign_a(s.number)] >> eps_p)[sizeList]
                >> ch_p('"') >> !(str_p("cond=\"") >> int_p >> ch_p('"')) >> ch_p('>')[beginQuotes] >> *msg
                >> str_p("</msglist>");
            // Attributes must come in this order, and a side or mask word missing from its table
            // stops the parse. The quote is filed only at its closing tag, so an unfinished one
            // never enters the list. lexeme_d turns skipping off within a value, which keeps the
            // spaces between the words of a quote.
            msg = str_p("<msg")[beginQuote] >> str_p("side=\"") >> lexeme_d[sides[assign_a(s.side)]] >> ch_p('"')
                >> str_p("chara=\"") >> lexeme_d[*(anychar_p - ch_p('"'))][setChara] >> ch_p('"')
                >> str_p("face=\"") >> lexeme_d[*(anychar_p - ch_p('"'))][setFace] >> ch_p('"')
                >> !(str_p("mask=\"") >> lexeme_d[trueFalse[assign_a(s.mask)]] >> ch_p('"')) >> ch_p('>')
                >> lexeme_d[*(anychar_p - str_p("</msg>"))][setText] >> str_p("</msg>")[addQuote];
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

bool ParseDemoQuoteText(CDemoQuoteSet& set, const std::string& text, CSceneContext& ctx, std::size_t* stop,
                        const std::string& file, const std::vector<std::size_t>* lineStarts)
{
    CQuoteParseState state(set, ctx);
    state.file = file;
    // The same start the parser is given below, so that positions noted by actions become offsets
    // matching lineStarts.
    state.begin = text.c_str();
    state.lineStarts = lineStarts;
    CDemoMsgParser parser(state);
    const char* first = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(first, parser);
    if (stop)
        *stop = static_cast<std::size_t>(info.stop - first);
    return info.hit;
}

} // namespace VDR
