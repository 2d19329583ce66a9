// The battle background grammar (see demo_back.h for the layout of a file).
#include "engine/core/error_log.h"
#include "game/battle_demo/demo_back.h"
#include "game/data/keyword_symbols.h"
#include "game/defs/definition_keywords.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// The values the grammar's actions share while the text is read. Actions take effect as soon as
// their piece matches and are not undone, so a later fault leaves the earlier lines, and the part
// of the broken line already read, in the background.
struct CBackParseState {
    CBackParseState(CDemoBack& back, CDemoBackSymbolManager& symbols) : back(back), symbols(symbols) {}

    CDemoBack& back;
    CDemoBackSymbolManager& symbols;
    // The line being filled, owned by the background or by scratch. It is null until the first
    // BeginLine, so actions that use it must come after that.
    CDemoBackElement* element = nullptr;
    // Takes a line whose number has no slot in its layer; dropped with the next such line.
    std::unique_ptr<CDemoBackElement> scratch;
    std::string value;
    // Reused by nearly all the integers of a file, so each action must consume it before the next
    // attribute is read.
    std::int32_t number = 0;
    std::int32_t forward = 0;
    std::int32_t layer = 0;
    int copy = 0;
    double real = 0;
    std::int32_t fixed = 0;

    bool SlotsFit() const { return number >= 0 && number <= kDemoBackMaxSlots; }
    // This range keeps number * 65536 inside an int: -32768 gives exactly INT_MIN and 32767 gives
    // 2147418112.
    bool PixelFits() const { return number >= kDemoBackMinPixel && number <= kDemoBackMaxPixel; }
    void BeginLine()
    {
        // The line number is not limited by the grammar. With back="2", a BACK line no="2" gets no
        // slot; it is logged and read into scratch, so that its remaining attributes still parse
        // and the lines after it are reached.
        element = back.NewElement(layer, number);
        if (!element) {
            orvascoEngine::CErrorLog::Instance().Out("battle background line %s no=%d has no slot (layer of %d)",
                                                     DemoBackLayerKeywords[static_cast<size_t>(layer)], number,
                                                     back.LayerSize(layer));
            scratch = std::make_unique<CDemoBackElement>(back.Settings());
            element = scratch.get();
        }
    }
};

// The opening literals of the ten velocity entries.
constexpr std::array<const char*, 10> kVelocityEntries = {"<1", "<2", "<3", "<4", "<5", "<6", "<7", "<8", "<9", "<10"};

struct CDemoBackParser : sp::grammar<CDemoBackParser> {
    explicit CDemoBackParser(CBackParseState& state) : state(state) {}

    CBackParseState& state;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, value, pixel, line, symbol, vel, entries[10];
        KeywordTable layers;

        explicit definition(const CDemoBackParser& self)
        {
            using namespace sp;
            CBackParseState& s = self.state;
            FillKeywordSymbols(layers, DemoBackLayerKeywords);

            auto setValue = [&s](const char* a, const char* b) { s.value = DefinitionValue(a, b); };
            auto slotsFit = [&s] { return s.SlotsFit(); };
            auto pixelFits = [&s] { return s.PixelFits(); };
            // Both layers are sized together once both counts are known. The forward count has its
            // own field because reading the back count overwrites number.
            auto resize = [&s](const char*, const char*) {
                s.back.ResizeLayer(kDemoBackLayerForward, s.forward);
                s.back.ResizeLayer(kDemoBackLayerBack, s.number);
            };
            auto loadSymbols = [&s](const char*, const char*) { s.symbols.LoadFile(s.value); };
            auto beginLine = [&s](const char*, const char*) { s.BeginLine(); };
            auto setY = [&s](const char*, const char*) { s.element->SetY(s.number); };
            auto firstCopy = [&s](char) { s.copy = 0; };
            auto nextCopy = [&s](const char*, const char*) { s.copy = 1; };
            // The instance may be null; the copy then keeps its position and limits without an
            // object.
            auto makeCopy = [&s](const char*, const char*) {
                s.element->SetCopy(s.copy, s.symbols.CreateInstanceByName(s.value));
            };
            auto setX = [&s](const char*, const char*) { s.element->SetPosition(s.copy, s.number * 65536); };
            auto setLeft = [&s](const char*, const char*) { s.element->CopyAt(s.copy).left = s.number * 65536; };
            auto setRight = [&s](const char*, const char*) { s.element->CopyAt(s.copy).right = s.number * 65536; };
            auto setMove = [&s](const char*, const char*) { s.element->CopyAt(s.copy).move = s.number * 65536; };
            // A test with a side effect: it also leaves the converted velocity in s.fixed for the
            // action at the end of the entry.
            auto velocityFits = [&s] { return DemoVelocityToFixed(s.real, &s.fixed); };

            // lexeme_d turns skipping off so that blanks inside a value survive. The action covers
            // the text before the closing quote, and an empty value matches too.
            value = lexeme_d[(*(anychar_p - ch_p('"')))[setValue]] >> ch_p('"');
            // A pixel value: an integer that fits 16.16, in s.number.
            pixel = int_p[assign_a(s.number)] >> eps_p(pixelFits) >> ch_p('"');

            // The order is fixed: the layers are sized at the closing bracket and the symbols
            // loaded before the first line, because lines need slots and create instances by name.
            // At least one line is required.
            file = !declaration >> str_p("<demo_back") >> str_p("forward=\"") >> int_p[assign_a(s.forward)]
                >> eps_p([&s] { return s.forward >= 0 && s.forward <= kDemoBackMaxSlots; }) >> ch_p('"')
                >> str_p("back=\"") >> int_p[assign_a(s.number)] >> eps_p(slotsFit) >> ch_p('"')
                >> ch_p('>')[([resize](char) { resize(nullptr, nullptr); })] >> str_p("<symboldef")
                >> str_p("src=\"") >> value >> str_p("/>")[loadSymbols] >> +line >> str_p("</demo_back>");
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            // beginLine fires after the number's closing quote, when layer and number are both
            // known, and before y overwrites number. The two symbols fill copy 0, then copy 1.
            line = str_p("<line") >> str_p("type=\"") >> lexeme_d[layers[assign_a(s.layer)]] >> ch_p('"')
                >> str_p("no=\"") >> (int_p[assign_a(s.number)] >> ch_p('"'))[beginLine] >> str_p("y=\"")
                >> pixel[setY] >> ch_p('>')[firstCopy] >> symbol >> eps_p[nextCopy] >> symbol >> vel
                >> str_p("</line>");
            // The name comes first, so the object exists when setX passes the position on to it.
            symbol = str_p("<symbol") >> str_p("name=\"") >> value[makeCopy] >> str_p("x=\"") >> pixel[setX]
                >> str_p("left=\"") >> pixel[setLeft] >> str_p("right=\"") >> pixel[setRight] >> str_p("move=\"")
                >> pixel[setMove] >> str_p("/>");
            // The action captures k by value, since it runs long after this loop has ended. An
            // entry <3 value="0.5"/> converts to 65536, so SetVelocity(3) stores one pixel per
            // update and its negation.
            for (int k = 1; k <= 10; ++k) {
                entries[k - 1] = str_p(kVelocityEntries[static_cast<size_t>(k - 1)]) >> str_p("value=\"")
                    >> real_p[assign_a(s.real)] >> eps_p(velocityFits) >> ch_p('"')
                    >> str_p("/>")[([&s, k](const char*, const char*) { s.element->SetVelocity(k, s.fixed); })];
            }
            // All ten entries must be present, in ascending order.
            vel = str_p("<vel>") >> entries[0] >> entries[1] >> entries[2] >> entries[3] >> entries[4] >> entries[5]
                >> entries[6] >> entries[7] >> entries[8] >> entries[9] >> str_p("</vel>");
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

bool ParseDemoBackText(CDemoBack& back, CDemoBackSymbolManager& symbols, const std::string& text, std::size_t* stop)
{
    // Declared before the parser, which keeps a reference to it. Scratch lines vanish with it on
    // return, while the elements in slots stay with the background.
    CBackParseState state(back, symbols);
    CDemoBackParser parser(state);
    const char* first = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(first, parser);
    if (stop)
        *stop = static_cast<std::size_t>(info.stop - first);
    return info.hit;
}

} // namespace VDR
