// The quote file grammar (see demo_quotes.h for the layout of a file).
#include "engine/core/error_log.h"
#include "game/adventure/script_keywords.h"
#include "game/battle_demo/demo_quotes.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/keyword_symbols.h"
#include "game/defs/definition_keywords.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

struct CQuoteParseState {
    CQuoteParseState(CDemoQuoteSet& set, CSceneContext& ctx) : set(set), ctx(ctx) {}

    CDemoQuoteSet& set;
    CSceneContext& ctx;
    std::int32_t counter = 0;
    CDemoQuoteList* list = nullptr;
    // Takes the quotes of a list element whose number was already taken.
    CDemoQuoteList scratch;
    int quoteCounter = 0;
    bool overflowLogged = false;
    std::string name;
    std::int32_t number = 0;
    std::int32_t side = 0;
    std::int32_t mask = 0;
    std::string chara;
    std::string face;
    std::string text;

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
    bool SizeFits() const
    {
        if (number >= 0 && number <= CDemoQuoteList::kMaxSize)
            return true;
        orvascoEngine::CErrorLog::Instance().Out("quote list \"%s\": size %d outside 0..%d", name.c_str(), number,
                                                 CDemoQuoteList::kMaxSize);
        return false;
    }
    void AddQuote(const std::string& text)
    {
        auto quote = std::make_unique<CDemoQuote>();
        quote->side = side;
        quote->faceNumber = GlobalTables().faceNames.Find(chara);
        if (quote->faceNumber >= 0) {
            IGameDataRoot* data = GameDataOf(ctx);
            CFaceEntry* entry = data ? data->Faces().Find(quote->faceNumber) : nullptr;
            if (entry)
                quote->expression = entry->FindVariant(face);
        }
        quote->text = text;
        quote->mask = mask != 0;
        if (!list->Put(quoteCounter, std::move(quote)) && !overflowLogged) {
            overflowLogged = true;
            orvascoEngine::CErrorLog::Instance().Out("quote list \"%s\": quotes past its size %d dropped",
                                                     name.c_str(), list->Size());
        }
        ++quoteCounter;
    }
};

struct CDemoMsgParser : sp::grammar<CDemoMsgParser> {
    explicit CDemoMsgParser(CQuoteParseState& state) : state(state) {}

    CQuoteParseState& state;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, msglist, msg;
        KeywordTable sides;
        BoolKeywords trueFalse;

        explicit definition(const CDemoMsgParser& self)
        {
            using namespace sp;
            CQuoteParseState& s = self.state;
            FillKeywordSymbols(sides, SideKeywords);

            auto setName = [&s](const char* a, const char* b) { s.name = DefinitionValue(a, b); };
            auto setChara = [&s](const char* a, const char* b) { s.chara = DefinitionValue(a, b); };
            auto setFace = [&s](const char* a, const char* b) { s.face = DefinitionValue(a, b); };
            auto setText = [&s](const char* a, const char* b) { s.text = DefinitionValue(a, b); };
            auto addQuote = [&s](const char*, const char*) { s.AddQuote(s.text); };
            auto beginList = [&s](char) { s.BeginList(); };
            auto sizeFits = [&s] { return s.SizeFits(); };
            auto resize = [&s](const char*, const char*) { s.list->Resize(s.number); };
            auto beginQuotes = [&s](char) { s.quoteCounter = 0; };
            auto beginQuote = [&s](const char*, const char*) { s.mask = 0; };

            file = declaration >> str_p("<demo_msg>")[([&s](const char*, const char*) { s.counter = s.set.NextNumber(); })]
                >> *msglist >> str_p("</demo_msg>");
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            msglist = str_p("<msglist") >> str_p("name=\"") >> lexeme_d[*(anychar_p - ch_p('"'))][setName]
                >> ch_p('"')[beginList] >> str_p("size=\"") >> (int_p[assign_a(s.number)] >> eps_p(sizeFits))[resize]
                >> ch_p('"') >> !(str_p("cond=\"") >> int_p >> ch_p('"')) >> ch_p('>')[beginQuotes] >> *msg
                >> str_p("</msglist>");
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

bool ParseDemoQuoteText(CDemoQuoteSet& set, const std::string& text, CSceneContext& ctx, std::size_t* stop)
{
    CQuoteParseState state(set, ctx);
    CDemoMsgParser parser(state);
    const char* first = text.c_str();
    sp::parse_info<const char*> info = sp::parse(first, parser, skip_comment());
    if (stop)
        *stop = static_cast<std::size_t>(info.stop - first);
    return info.hit;
}

} // namespace VDR
