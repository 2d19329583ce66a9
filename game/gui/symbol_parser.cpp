// The symbol file grammar (see symbol_manager.h for the layout of a file).
#include "game/defs/definition_keywords.h"
#include "game/audio/sound_ctrl_keywords.h"
#include "game/audio/sound_globals.h"

#include "game/gui/symbol_keywords.h"
#include "game/gui/symbol_manager.h"

#include <functional>

#include <boost/spirit/include/classic_if.hpp>
#include <boost/spirit/include/classic_loops.hpp>

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// What the actions fill. Records are filed when their "name=" is read; the record of a name
// that is already defined is filled all the same and dropped.
struct CSymbolParseState {
    CSymbolParseState(CSymbolManager& manager, const std::string& prefix) : manager(manager), prefix(prefix) {}

    CSymbolManager& manager;
    const std::string& prefix;

    std::string value;
    std::string source;
    std::string pre;
    // These five point at records owned elsewhere: by the manager once filed, or by dropped when
    // the name was taken.
    CSymbolDef* symbol = nullptr;
    CMovieClipDef* clip = nullptr;
    CLayerDef* layer = nullptr;
    CKeyframeDef* keyframe = nullptr;
    CTweenDef* tween = nullptr;
    int slot = 0;
    // Scratch for the last integer and keyword read. Tags share them, so an action must use a
    // value before the next attribute overwrites it.
    std::int32_t number = 0;
    int keyword = 0;
    std::int32_t draw[6] = {};
    std::unique_ptr<CSymbolDef> rejected;
    // Records of dropped symbols stay alive until the parse ends: their layers may be filling.
    std::vector<std::unique_ptr<CSymbolDef>> dropped;

    // Files the record under prefix + value and returns it either way, so the actions need no
    // branch for duplicates. A null answer means the name was taken and the record came back in
    // rejected; raw stays valid because only the ownership moves.
    template <class Def>
    Def* Define(std::unique_ptr<Def> def)
    {
        Def* raw = def.get();
        if (!manager.DefineSymbol(prefix + value, std::move(def), &rejected))
            dropped.push_back(std::move(rejected));
        return raw;
    }

    // The name is looked up as written, without the load prefix, so a reference spells out the
    // full name under which the symbol was filed.
    std::int32_t SymbolId() const { return value == "*" ? kNoSymbol : manager.FindSymbolId(value); }
    std::int32_t SpriteId() const { return manager.ResolveSpriteName(value); }
    // An id past the last slot is ignored but still counted.
    void SetSlot(std::int32_t id)
    {
        if (symbol && slot < static_cast<int>(symbol->slots.size()))
            symbol->slots[slot] = id;
        ++slot;
    }
    CDrawState DrawState() const
    {
        // Percent and degrees to the engine's units; each product truncated toward 0.
        CDrawState s;
        s.x = draw[0];
        s.y = draw[1];
        // The product is formed in 64 bits so that a large value cannot overflow before the
        // division. Alpha 50 gives 12750 / 100 = 127, width 150 gives 384, angle 90 gives 45990 /
        // 360 = 127.
        s.alpha = static_cast<std::int32_t>(std::int64_t{draw[2]} * 255 / 100);
        s.width = static_cast<std::int32_t>(std::int64_t{draw[3]} * 256 / 100);
        s.height = static_cast<std::int32_t>(std::int64_t{draw[4]} * 256 / 100);
        s.angle = static_cast<std::int32_t>(std::int64_t{draw[5]} * 511 / 360);
        return s;
    }
    // Script tags write their operands into the keyframe's x and y.
    void Script(int type, std::int32_t x, std::int32_t y)
    {
        if (!keyframe)
            return;
        keyframe->scriptFlag = 1;
        keyframe->content = type;
        keyframe->draw.x = x;
        keyframe->draw.y = y;
    }
};

// What the rules find is written through the state reference, which stays writable although Spirit
// hands over a const grammar. Actions run as soon as their part matches and are not undone when a
// later part fails, so a record may stay half filled.
struct CSymbolParser : sp::grammar<CSymbolParser> {
    explicit CSymbolParser(CSymbolParseState& state) : state(state) {}

    CSymbolParseState& state;

    template <class ScannerT>
    struct definition {
        // Rules hold each other by reference, so they are members that live as long as the
        // definition, and one may be used above the line that defines it.
        sp::rule<ScannerT> file, declaration, element, include, spritedef, graphic, button, range, buttonChildren,
            num, movieclip, layer, keyframe, keyframeContent, tween, symbolRef, spriteRef, script, change, draw,
            edging, stringValue, srcValue, preValue, nameValue, idValue, intValue;

        KeywordTable graphicKinds{GraphicKindKeywords};
        KeywordTable buttonKinds{ButtonKindKeywords};
        KeywordTable numKinds{NumberKindKeywords};
        KeywordTable clipKinds{ClipKindKeywords};
        SoundCtrlKeywords soundCtrls;
        KeywordTable backVelocities{ClipBackVelocityKeywords};
        BoolKeywords trueFalse;
        KeywordTable backTypes{ClipBackLayerKeywords};
        KeywordTable gaugeEvents{ClipGaugeEventKeywords};

        explicit definition(const CSymbolParser& self)
        {
            using namespace sp;
            CSymbolParseState* s = &self.state;
            using Action = std::function<void(const char*, const char*)>;
            auto act = [](auto f) { return Action([f](const char*, const char*) { f(); }); };

            // A keyword attribute: the literal, one word of the table (its value kept in
            // s->keyword), the closing quote.
            auto keywordAttr = [s](const char* literal, const auto& table) {
                return str_p(literal) >> lexeme_d[table[assign_a(s->keyword)]] >> ch_p('"');
            };
            // assign_a keeps a reference to target, so target must be a field of the state and not
            // a local of this constructor.
            auto intAttr = [](const char* literal, std::int32_t& target) {
                return str_p(literal) >> int_p[assign_a(target)] >> ch_p('"');
            };

            auto setValue = [s](const char* f, const char* l) { s->value = DefinitionValue(f, l); };
            auto setSource = [s](const char* f, const char* l) { s->source = DefinitionValue(f, l); };
            auto setPre = [s](const char* f, const char* l) { s->pre = DefinitionValue(f, l); };

            stringValue = lexeme_d[(*(anychar_p - ch_p('"')))[setValue]] >> ch_p('"');
            srcValue = str_p("src=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setSource]] >> ch_p('"');
            preValue = str_p("pre=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setPre]] >> ch_p('"');
            nameValue = str_p("name=\"") >> stringValue;
            idValue = str_p("id=\"") >> stringValue;

            // Elements are read until one does not match; then only the closing tag is accepted.
            // An unknown tag therefore stops the parse, with the symbols before it already filed.
            file = !declaration >> str_p("<symbol") >> !ch_p('>') >> *element >> str_p("</symbol>");
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            element = include | spritedef | graphic | button | num | movieclip;

            // pre is optional, so it is cleared first; otherwise an include without it would reuse
            // that of the previous include.
            include = str_p("<include")[act([s] { s->pre.clear(); })] >> srcValue >> !preValue
                >> str_p("/>")[act([s] {
                      // The nested load fills the same manager; this parse's records stay put.
                      std::string source = s->source;
                      // Prefixes add up: "a_" here and pre "b_" file a symbol X as "a_b_X". The
                      // load runs at this point, so elements after the tag can refer to the
                      // included symbols.
                      s->manager.LoadFileWithPrefix(source, s->prefix + s->pre);
                  })];
            // The sprite file is loaded as soon as the tag closes, so it has to stand before the
            // symbols that name its sprites.
            spritedef = str_p("<spritedef") >> srcValue
                >> str_p("/>")[act([s] { s->manager.Sprites().LoadFile(s->source, s->prefix); })];

            spriteRef = str_p("<sprite") >> nameValue >> str_p("/>");
            symbolRef = str_p("<symbol") >> nameValue >> str_p("/>");

            // The symbol is filed when its name is read, ahead of its contents: if the parse stops
            // further on, it keeps its id, and slots not reached hold 0.
            graphic = str_p("<graphic") >> nameValue[act([s] {
                          s->symbol = s->Define(std::make_unique<CSymbolDef>(SymbolGraphic, 0, 1));
                          s->slot = 0;
                      })]
                >> !keywordAttr("type=\"", graphicKinds)[act([s] { s->symbol->subType = s->keyword; })]
                >> ch_p('>') >> spriteRef[act([s] { s->SetSlot(s->SpriteId()); })] >> str_p("</graphic>");

            // if_p tests subType during the parse, after the optional type has been stored. A
            // button without a type starts as ButtonSymbol and so needs children; one of type
            // ButtonNone goes straight from the range to the closing tag.
            button = str_p("<button") >> nameValue[act([s] {
                         s->symbol = s->Define(std::make_unique<CButtonDef>());
                         s->slot = 0;
                     })]
                >> !keywordAttr("type=\"", buttonKinds)[act([s] { s->symbol->subType = s->keyword; })] >> ch_p('>')
                >> range >> if_p([s] { return s->symbol->subType != ButtonNone; })[buttonChildren]
                >> str_p("</button>");
            range = str_p("<range") >> intAttr("left=\"", s->draw[0]) >> intAttr("top=\"", s->draw[1])
                >> intAttr("right=\"", s->draw[2]) >> intAttr("bottom=\"", s->draw[3])
                >> str_p("/>")[act([s] {
                      // The cast holds because range is used only inside button, whose name action
                      // has made symbol a CButtonDef.
                      auto* b = static_cast<CButtonDef*>(s->symbol);
                      b->left = s->draw[0];
                      b->top = s->draw[1];
                      b->right = s->draw[2];
                      b->bottom = s->draw[3];
                  })];
            // The first child settles subType, whatever the type attribute said: three symbol tags
            // make a ButtonSymbol even after a type of ButtonSprite. The other two must be of the
            // same sort, since a mix matches neither branch.
            buttonChildren = (symbolRef[act([s] {
                                  s->symbol->subType = ButtonSymbol;
                                  s->SetSlot(s->SymbolId());
                              })] >> repeat_p(2)[symbolRef[act([s] { s->SetSlot(s->SymbolId()); })]])
                | (spriteRef[act([s] {
                       s->symbol->subType = ButtonSprite;
                       s->SetSlot(s->SpriteId());
                   })] >> repeat_p(2)[spriteRef[act([s] { s->SetSlot(s->SpriteId()); })]]);

            // Exactly twelve sprites are required and stored in reading order, so the fourth lands
            // in slot 3 and the last, plus, in slot 11.
            num = str_p("<num") >> nameValue[act([s] {
                      s->symbol = s->Define(std::make_unique<CSymbolDef>(SymbolNumber, 0, 12));
                      s->slot = 0;
                  })]
                >> !keywordAttr("type=\"", numKinds)[act([s] { s->symbol->subType = s->keyword; })] >> ch_p('>')
                >> repeat_p(12)[spriteRef[act([s] { s->SetSlot(s->SpriteId()); })]] >> str_p("</num>");

            // The clip is filed before its layers are read, so a keyframe inside it can find the
            // clip's own id; it is left to CreateInstance to refuse a clip that shows itself.
            movieclip = str_p("<movieclip") >> nameValue[act([s] {
                            s->clip = s->Define(std::make_unique<CMovieClipDef>());
                            s->symbol = s->clip;
                        })]
                >> !keywordAttr("type=\"", clipKinds)[act([s] { s->clip->clipKind = s->clip->subType = s->keyword; })]
                >> ch_p('>') >> *layer >> str_p("</movieclip>");

            layer = str_p("<layer")[act([s] {
                        s->clip->layers.push_back(std::make_unique<CLayerDef>());
                        s->layer = s->clip->layers.back().get();
                    })]
                >> !nameValue >> ch_p('>') >> *(keyframe | tween) >> str_p("</layer>");

            // The item joins the layer at its opening tag and is filled in place. Without a change
            // tag its length stays 1.
            keyframe = str_p("<keyframe")[act([s] {
                           auto item = std::make_unique<CKeyframeDef>();
                           s->keyframe = item.get();
                           s->layer->items.push_back(std::move(item));
                       })]
                >> !nameValue >> ch_p('>') >> keyframeContent
                >> !change[act([s] { s->keyframe->length = s->number; })]
                >> !draw[act([s] { s->keyframe->draw = s->DrawState(); })] >> str_p("</keyframe>");
            // A new keyframe starts with scriptFlag 1, so a symbol has to clear it. content
            // becomes kNoSymbol for "*" and -1 for an unknown name.
            keyframeContent = symbolRef[act([s] {
                                  s->keyframe->scriptFlag = 0;
                                  s->keyframe->content = s->SymbolId();
                              })]
                | script;

            // Both draw tags are required, start first. They share the same scratch numbers, so
            // each is converted and stored before the next is read.
            tween = (str_p("<tween") >> ch_p('>'))[act([s] {
                        auto item = std::make_unique<CTweenDef>();
                        s->tween = item.get();
                        s->layer->items.push_back(std::move(item));
                    })]
                >> symbolRef[act([s] { s->tween->symbolId = s->SymbolId(); })]
                >> !change[act([s] { s->tween->length = s->number; })]
                >> draw[act([s] { s->tween->start = s->DrawState(); })]
                >> draw[act([s] { s->tween->end = s->DrawState(); })]
                >> !edging[act([s] { s->tween->edging = s->number; })] >> str_p("</tween>");

            change = str_p("<change") >> intAttr("value=\"", s->number) >> str_p("/>");
            edging = str_p("<edging") >> intAttr("value=\"", s->number) >> str_p("/>");
            draw = str_p("<draw") >> intAttr("x=\"", s->draw[0]) >> intAttr("y=\"", s->draw[1])
                >> intAttr("alpha=\"", s->draw[2]) >> intAttr("width=\"", s->draw[3])
                >> intAttr("height=\"", s->draw[4]) >> intAttr("angle=\"", s->draw[5]) >> str_p("/>");

            // "<sewait" before "<se": a literal also matches the start of a longer tag.
            auto seNumber = [s] { return SoundGlobals().soundEffectNames.Find(s->value); };
            // The meaning of x and y varies by tag: sewait puts the sound number in x; se and bgm
            // put the control in x and the number in y; back with a type puts the visible flag in
            // x and the type in y. That last tag copies its type to number first, because the
            // visible attribute overwrites keyword. se presets SoundCtrlPlay since its ctrl may be
            // left out.
            script = (str_p("<sewait") >> idValue >> str_p("/>"))[act([s, seNumber] {
                         s->Script(ScriptSeWait, seNumber(), 0);
                     })]
                | (str_p("<se")[act([s] { s->keyword = SoundCtrlPlay; })]
                   >> !keywordAttr("ctrl=\"", soundCtrls) >> idValue
                   >> str_p("/>"))[act([s, seNumber] { s->Script(ScriptSe, s->keyword, seNumber()); })]
                | (str_p("<stop") >> str_p("/>"))[act([s] { s->Script(ScriptStop, 0, 0); })]
                | (str_p("<end") >> str_p("/>"))[act([s] { s->Script(ScriptEnd, 0, 0); })]
                | (str_p("<back") >> keywordAttr("vel=\"", backVelocities)
                   >> str_p("/>"))[act([s] { s->Script(ScriptBackVelocity, s->keyword, 0); })]
                | (str_p("<back") >> keywordAttr("type=\"", backTypes)[assign_a(s->number, s->keyword)]
                   >> keywordAttr("visible=\"", trueFalse)
                   >> str_p("/>"))[act([s] { s->Script(ScriptBackVisible, s->keyword, s->number); })]
                | (str_p("<msg") >> intAttr("no=\"", s->number)
                   >> str_p("/>"))[act([s] { s->Script(ScriptMessage, s->number, 0); })]
                | (str_p("<gage") >> keywordAttr("type=\"", gaugeEvents)
                   >> str_p("/>"))[act([s] { s->Script(ScriptGauge, s->keyword, 0); })]
                | (str_p("<bgm") >> keywordAttr("ctrl=\"", soundCtrls) >> idValue >> str_p("/>"))[act([s] {
                      // Names become numbers during the parse, so one added to the sound tables
                      // later does not reach a keyframe already read.
                      s->Script(ScriptBgm, s->keyword, SoundGlobals().musicNames.Find(s->value));
                  })]
                | (str_p("<no") >> str_p("/>"))[act([s] { s->Script(ScriptNo, 0, 0); })];
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

bool CSymbolManager::ParseText(const std::string& text, const std::string& prefix)
{
    // Each call has a state of its own, so an include can re-enter the manager while the outer
    // parse waits.
    CSymbolParseState state(*this, prefix);
    CSymbolParser parser(state);
    // The text ends at its first 0 byte.
    const char* begin = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(begin, parser);
    // Set after the parse, when loads started by its include tags have finished, so the offset
    // belongs to this text.
    m_stopOffset = static_cast<std::size_t>(info.stop - begin);
    return info.full;
}

} // namespace VDR
