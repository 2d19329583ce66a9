// The grammar of GUI definition files.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/text_util.h"
#include "game/defs/definition_keywords.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_def_keywords.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// A text's size is a font height in pixels (negative: the height of the characters alone);
// none is taller than the screen, and the extents that add lines of it must stay in range.
constexpr int kMaxTextSize = 480;
// Limits both signs alike: 1000 becomes 480, -1000 becomes -480, and 0 or 24 pass unchanged. The
// sign is kept because it selects how the height is measured.
int BoundTextSize(int size)
{
    return std::clamp(size, -kMaxTextSize, kMaxTextSize);
}

// The tables use the same arrays as the factory's word counts, and a word's position is the value
// stored in the record. The factory compares those values with constants such as kPanelCtrl, so
// moving a word within its array changes what a file builds.
struct GuiKeywords {
    BoolKeywords boolWords;
    KeywordTable fonts{GuiFontKeywords};
    KeywordTable towards{GuiTowardKeywords};
    KeywordTable sides{GuiAlignKeywords};
    KeywordTable textTypes{GuiTextTypeKeywords};
    KeywordTable buttonTypes{GuiButtonTypeKeywords};
    KeywordTable panelTypes{GuiPanelTypeKeywords};
    KeywordTable objTypes{GuiObjectTypeKeywords};
};

// The tables are built on the first call and shared by later parses. They must outlive the
// grammar's rules that use them, which the static storage ensures.
const GuiKeywords& Keywords()
{
    static const GuiKeywords words;
    return words;
}

// What the actions of one parse write into. Records whose name was filed already stay
// here, unfiled, so that the rest of their element still has somewhere to go.
struct GuiParseState {
    explicit GuiParseState(CGuiDef& def) : def(def) {}

    CGuiDef& def;
    // The end of the last element that was read completely, or null before the first. Parse uses
    // it to report where reading stopped.
    const char* reached = nullptr;

    // The panel or circle that receives widgets. It points to the same record as panel or circle
    // below, seen through their common base.
    CGuiContainerDef* container = nullptr;
    // The child of the widget being read, owned by the container. It is null between widgets, and
    // the child actions test for that.
    CGuiChildDef* child = nullptr;
    CGuiPanelDef* panel = nullptr;
    CGuiCircleDef* circle = nullptr;
    CGuiActionDef* action = nullptr;
    CGuiGaugeDef* gauge = nullptr;
    CGuiRemainDef* remain = nullptr;
    CGuiButtonDef* button = nullptr;
    CGuiGraphicDef* graphic = nullptr;
    CGuiTextDef* text = nullptr;
    // Owns the rejected records until the parse ends, so the raw pointers above stay valid for the
    // rest of their elements.
    std::vector<std::unique_ptr<CGuiDefNode>> unfiled;

    // Attribute scratch.
    std::string value;
    // Kept apart from value, which the attributes of the widget's children overwrite before the
    // name is used.
    std::string widgetName;
    // Scratch of the shared position rule. Its users copy it out at once, since the next position
    // overwrites it.
    int posX = 0, posY = 0;
    int widgetX = 0, widgetY = 0;
    std::int32_t number = 0;
    CDrawState draw;

    // Symbol names become ids while the file is read, so their symbol files must be loaded by
    // then. The file rule sees to it by placing symbol files and includes ahead of the
    // definitions.
    int Symbol(const std::string& name) const
    {
        return def.GetSymbols().FindSymbolId(name);
    }

    // Makes a record and files it under its name. The raw pointer is taken first, because a
    // successful Insert takes over the record. If the name is taken, ownership stays here, so the
    // returned pointer is usable in both cases.
    template <class T>
    T* File(const std::string& name)
    {
        std::unique_ptr<CGuiDefNode> record(new T(name));
        T* made = static_cast<T*>(record.get());
        if (!def.Insert(name, record))
            unfiled.push_back(std::move(record));
        return made;
    }

    // Adds a child to the current container and makes it the target of the child actions. Outside
    // a container it returns null.
    CGuiChildDef* AddChild(int kind)
    {
        // Cleared first, so that a failed call cannot leave later attributes writing into the
        // previous widget's child.
        child = nullptr;
        if (!container)
            return nullptr;
        container->children.emplace_back(new CGuiChildDef(kind));
        // The container holds its children through owning pointers, so this address stays valid
        // when the list grows.
        child = container->children.back().get();
        return child;
    }

    // Percent and degree values: the product is formed in 64 bits; a result outside 32 bits
    // does not match.
    bool Scale(std::int32_t multiplier, std::int32_t divisor, std::int32_t* out) const
    {
        // Multiplying before dividing keeps the precision, and the division drops the fraction: an
        // alpha of 50 percent is 50 * 255 / 100 = 127.
        std::int64_t v = static_cast<std::int64_t>(number) * multiplier / divisor;
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return false;
        *out = static_cast<std::int32_t>(v);
        return true;
    }
};

struct CGuiDefParser : sp::grammar<CGuiDefParser> {
    explicit CGuiDefParser(GuiParseState& state) : state(state) {}
    // Spirit hands the grammar to its definition as const. A reference still lets the actions
    // write to the state, which must outlive the parser.
    GuiParseState& state;

    template <class ScannerT>
    struct definition {
        using Rule = sp::rule<ScannerT>;
        // A Spirit rule refers to other rules by reference, so they are members that live as long
        // as the definition. This also lets a rule name another that is assigned further down, as
        // file does with definitions.
        Rule file, declaration, symboldef, include, definitions, panel, circle, action, gauge, remain, button,
            graphic, text, containerPos, posBody, widget, widgetPos, child, popup, textContent, textAttributes,
            stateItem, tweenItem, draw, stringValue, intValue, srcValue, nameValue;
        Rule childSymbol, childButton, childGraphic, childNum, childText, childPanel, childObj, childGauge,
            childRemain, childFace, childName;

        // Assembles the grammar. An action runs as soon as its part has matched and is not undone
        // if the surrounding rule fails later, so actions that write to records leave their
        // effects behind even when the parse ends in failure.
        explicit definition(const CGuiDefParser& self)
        {
            using namespace sp;
            // The actions stored in the rules capture this pointer by value, because they run
            // after this constructor and its locals are gone.
            GuiParseState* s = &self.state;
            const GuiKeywords& k = Keywords();
            using Range = const char*;

            // Attached to closing tags and other points where a piece is complete, so reached
            // moves on only past finished input.
            auto mark = [s](Range, Range l) { s->reached = l; };
            auto setValue = [s](Range f, Range l) { s->value = DefinitionValue(f, l); };
            auto setNumber = [s](std::int32_t v) { s->number = v; };
            // Wraps an action that ignores the matched range and reads the scratch fields instead.
            // It belongs outside a value rule: the inner setValue or setNumber runs first, then
            // this one uses what was stored.
            auto onValue = [s](auto apply) { return [s, apply](Range, Range) { apply(*s); }; };
            // The counterpart for keywords: the table passes on the word's position, so no scratch
            // field is involved.
            auto onWord = [s](auto apply) { return [s, apply](int v) { apply(*s, v); }; };
            // `literal" value "` for strings, ints and keywords.
            auto stringAttr = [&](const char* literal) { return str_p(literal) >> stringValue; };
            auto intAttr = [&](const char* literal) { return str_p(literal) >> intValue; };
            // The opening quote is part of the literal, and the closing quote is matched here. The
            // action runs once the word matches, before the closing quote is checked.
            auto wordAttr = [](const char* literal, const KeywordTable& table, auto action) {
                return str_p(literal) >> table[action] >> ch_p('"');
            };
            auto boolAttr = [&k](const char* literal, auto action) {
                return str_p(literal) >> k.boolWords[action] >> ch_p('"');
            };

            // lexeme_d turns off the skipping of blanks, so spaces inside the quotes belong to the
            // value. An empty value matches as well.
            stringValue = lexeme_d[(*(anychar_p - ch_p('"')))[setValue]] >> ch_p('"');
            // int_p takes an optional sign and fails on a number that does not fit an int, so the
            // attribute then does not match.
            intValue = int_p[setNumber] >> ch_p('"');
            // The literal is matched as one unbroken run of characters, so a blank before or after
            // the equals sign makes the attribute fail.
            nameValue = stringAttr("name=\"");
            srcValue = stringAttr("src=\"");

            // Symbol files and includes may be mixed freely, but all of them must come before the
            // first definition. One placed later matches nothing, and the parse stops there.
            file = !declaration >> str_p("<interface>")[mark] >> *(symboldef | include) >> *definitions
                >> str_p("</interface>")[mark];
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            // The file is loaded while parsing, when the closing bracket matches, so its symbols
            // can be found by everything that follows.
            symboldef = str_p("<symboldef") >> srcValue >> str_p("/>")[onValue([](GuiParseState& st) {
                            st.def.GetSymbols().LoadFile(st.value);
                        })][mark];
            include = str_p("<include") >> srcValue >> str_p("/>")[onValue([](GuiParseState& st) {
                          // An included file starts with no container and no child.
                          CGuiContainerDef* container = st.container;
                          // Saved and put back around the load, so that the outer file goes on
                          // exactly where it was.
                          CGuiChildDef* current = st.child;
                          st.container = nullptr;
                          st.child = nullptr;
                          // The path is copied, so a change to the scratch value during the load
                          // cannot alter the argument in use.
                          std::string name = st.value;
                          st.def.LoadFile(name);
                          st.container = container;
                          st.child = current;
                      })][mark];
            // If an element breaks off in the middle, no alternative matches and the repetition
            // ends. The file rule then expects the closing interface tag and fails, while the
            // definitions read before it stay filed.
            definitions = panel | circle | action | gauge | remain | button | graphic | text;

            // Panels and ring menus.
            panel = str_p("<panel") >> nameValue[onValue([](GuiParseState& st) {
                        // The record is filed as soon as its name is read, before its contents.
                        // Setting both pointers lets the type go to the panel and the position and
                        // widgets to the container.
                        st.panel = st.File<CGuiPanelDef>(st.value);
                        st.container = st.panel;
                    })]
                >> !wordAttr("type=\"", k.panelTypes, onWord([](GuiParseState& st, int v) { st.panel->panelType = v; }))
                >> ch_p('>') >> !containerPos >> *widget >> str_p("</panel>")[mark];
            circle = str_p("<circle") >> nameValue[onValue([](GuiParseState& st) {
                         // The radius is required in a circle and the frame element is optional,
                         // but a frame must give both intro and exit, in that order.
                         st.circle = st.File<CGuiCircleDef>(st.value);
                         st.container = st.circle;
                     })]
                >> ch_p('>') >> !containerPos
                >> (str_p("<r") >> intAttr("value=\"")[onValue([](GuiParseState& st) { st.circle->radius = BoundDefinitionCoordinate(st.number); })]
                    >> str_p("/>"))
                >> !(str_p("<frame")
                     >> intAttr("intro=\"")[onValue([](GuiParseState& st) { st.circle->introFrames = st.number; })]
                     >> intAttr("exit=\"")[onValue([](GuiParseState& st) { st.circle->exitFrames = st.number; })]
                     >> str_p("/>"))
                >> *widget >> str_p("</circle>")[mark];
            // Both coordinates are reset first, so an omitted one means 0 and not the value of an
            // earlier position. When both are given, x has to come before y.
            posBody = str_p("<pos")[onValue([](GuiParseState& st) { st.posX = st.posY = 0; })]
                >> !intAttr("x=\"")[onValue([](GuiParseState& st) { st.posX = st.number; })]
                >> !intAttr("y=\"")[onValue([](GuiParseState& st) { st.posY = st.number; })] >> str_p("/>");
            // Uses the position body shared with widgets, then limits the values on the way into
            // the container.
            containerPos = posBody[onValue([](GuiParseState& st) {
                st.container->x = BoundDefinitionCoordinate(st.posX);
                st.container->y = BoundDefinitionCoordinate(st.posY);
            })];
            widget = str_p("<widget")[onValue([](GuiParseState& st) {
                         // Widgets may lack a child or a position, so what the previous one left
                         // is cleared before the contents are read.
                         st.child = nullptr;
                         st.widgetX = st.widgetY = 0;
                     })]
                >> nameValue[onValue([](GuiParseState& st) { st.widgetName = st.value; })] >> ch_p('>') >> *child
                >> !widgetPos >> str_p("</widget>")[onValue([](GuiParseState& st) {
                       // The name and position are stored at the closing tag because the position
                       // is written after the child. A widget with no child adds nothing to the
                       // container. If it holds several, the last one made gets them.
                       if (st.child) {
                           st.child->name = st.widgetName;
                           st.child->x = st.widgetX;
                           st.child->y = st.widgetY;
                       }
                       st.child = nullptr;
                   })][mark];
            widgetPos = posBody[onValue([](GuiParseState& st) {
                st.widgetX = st.posX;
                st.widgetY = st.posY;
            })];
            // No opening literal here is the beginning of another, so the order of the
            // alternatives does not affect which one matches.
            child = childSymbol | childButton | childGraphic | childNum | childText | childPanel | childObj | childGauge
                | childRemain | childFace | childName;

            // Children: each record is made as soon as its opening literal matches.
            auto newChild = [s](int kind) { return [s, kind](Range, Range) { s->AddChild(kind); }; };
            // The child's fields are written only while it exists (a widget outside a container
            // has none).
            auto onChild = [s](auto apply) {
                return [s, apply](Range, Range) {
                    if (s->child)
                        apply(*s->child, *s);
                };
            };
            // The same guard for keyword attributes, whose actions receive a value in place of a
            // range.
            auto onChildWord = [s](auto apply) {
                return [s, apply](int v) {
                    if (s->child)
                        apply(*s->child, v);
                };
            };
            // Stores the name only; it is looked up when the object is built. A child can
            // therefore refer to a definition that comes later in the file.
            auto setDefName = onChild([](CGuiChildDef& c, GuiParseState& st) { c.defName = st.value; });
            // Unlike a definition name, the symbol is turned into an id right here, so it must
            // already be loaded.
            childSymbol = str_p("<symbol")[newChild(kSymbolChild)]
                >> nameValue[onChild([](CGuiChildDef& c, GuiParseState& st) { c.symbolId = st.Symbol(st.value); })]
                >> str_p("/>");
            // Takes either a definition's name or a symbol, one of which is required, and then an
            // optional type.
            childButton = str_p("<button")[newChild(kButtonChild)]
                >> (nameValue[setDefName]
                    | stringAttr("symbol=\"")[onChild([](CGuiChildDef& c, GuiParseState& st) {
                          c.symbolId = st.Symbol(st.value);
                          // CreateChild and ForEachShownSymbol take an empty defName as the sign
                          // to use the symbol id, so it is cleared here.
                          c.defName.clear();
                      })])
                >> !wordAttr("type=\"", k.buttonTypes, onChildWord([](CGuiChildDef& c, int v) { c.keep = v; }))
                >> str_p("/>");
            childGraphic = str_p("<graphic")[newChild(kGraphicChild)] >> nameValue[setDefName] >> str_p("/>");
            // The name attribute may be repeated and must appear at least once. The order is kept,
            // and the factory uses the first as normal digits, the second as warning digits and
            // the rest as further sets.
            childNum = str_p("<num")[newChild(kNumChild)]
                >> +nameValue[onChild([](CGuiChildDef& c, GuiParseState& st) { c.symbolIds.push_back(st.Symbol(st.value)); })]
                >> str_p("/>");
            // Every attribute is optional, but the order is fixed: font, size, side, color, type.
            // One out of order is not matched, and the element then fails at that point.
            textAttributes =
                !wordAttr("font=\"", k.fonts, onChildWord([](CGuiChildDef& c, int v) { c.font = v; }))
                >> !intAttr("size=\"")[onChild([](CGuiChildDef& c, GuiParseState& st) { c.size = BoundTextSize(st.number); })]
                >> !wordAttr("side=\"", k.sides, onChildWord([](CGuiChildDef& c, int v) { c.side = v; }))
                >> !stringAttr("color=\"")[onChild([](CGuiChildDef& c, GuiParseState& st) {
                       std::int32_t color = 0;
                       // stringValue has removed the quotes, while the colour reader is given a
                       // quoted token, so they are put back around the value.
                       std::string quoted = "\"" + st.value + "\"";
                       const char* cursor = quoted.c_str();
                       int r = orvascoEngine::ReadColorToken(&cursor, &color);
                       // With any other result the child keeps the colour it had.
                       if (r == 0 || r == 1)
                           c.color = static_cast<std::uint32_t>(color);
                   })]
                >> !wordAttr("type=\"", k.textTypes, onChildWord([](CGuiChildDef& c, int v) { c.textType = v; }));
            // A text child either names a definition and closes at once, or gives its own
            // attributes with an optional body. The name form is tried first and marks the child
            // kTextNamed, which makes the factory leave its placing to the definition.
            childText = str_p("<text")[newChild(kTextChild)]
                >> ((nameValue[onChild([](CGuiChildDef& c, GuiParseState& st) {
                         c.textType = kTextNamed;
                         c.defName = st.value;
                     })]
                     >> str_p("/>"))
                    | (textAttributes
                       >> (str_p("/>")
                           | (ch_p('>') >> lexeme_d[(*(anychar_p - str_p("</text>")))[onValue([](GuiParseState& st) {
                                  // Runs before setValue, and the outer action then copies the
                                  // result to the child. The body runs up to the closing tag with
                                  // its blanks kept.
                                  st.value.clear();
                              })][setValue]][onChild([](CGuiChildDef& c, GuiParseState& st) { c.text = st.value; })]
                              >> str_p("</text>")))));
            childPanel = str_p("<panel")[newChild(kPanelChild)] >> nameValue[setDefName] >> str_p("/>");
            childObj = str_p("<obj")[newChild(kObjChild)]
                >> !wordAttr("type=\"", k.objTypes, onChildWord([](CGuiChildDef& c, int v) { c.objType = v; }))
                >> str_p("/>");
            // leftOverride is written only when the attribute is present; the factory then applies
            // it over the definition's own setting.
            childGauge = str_p("<gage")[newChild(kGaugeChild)] >> nameValue[setDefName]
                >> !boolAttr("left=\"", onChildWord([](CGuiChildDef& c, int v) { c.leftOverride = v; })) >> str_p("/>");
            // The turn given here replaces the definition's threshold when the object is built,
            // except for 0, which the factory treats as no override.
            childRemain = str_p("<remain")[newChild(kRemainChild)] >> nameValue[setDefName]
                >> !intAttr("turn=\"")[onChild([](CGuiChildDef& c, GuiParseState& st) { c.turn = st.number; })]
                >> str_p("/>");
            // Both attributes are required, toward first.
            childFace = str_p("<face")[newChild(kFaceChild)]
                >> wordAttr("toward=\"", k.towards, onChildWord([](CGuiChildDef& c, int v) { c.toward = v; }))
                >> boolAttr("battle=\"", onChildWord([](CGuiChildDef& c, int v) { c.battle = v != 0; }))
                >> str_p("/>");
            childName = str_p("<name")[newChild(kNameChild)]
                >> wordAttr("toward=\"", k.towards, onChildWord([](CGuiChildDef& c, int v) { c.toward = v; }))
                >> str_p("/>");

            // Actions.
            action = str_p("<action")
                >> nameValue[onValue([](GuiParseState& st) { st.action = st.File<CGuiActionDef>(st.value); })]
                >> stringAttr("panel=\"")[onValue([](GuiParseState& st) { st.action->panelName = st.value; })]
                >> ch_p('>') >> *(stateItem | tweenItem) >> str_p("</action>")[mark];
            // The item is added at the opening tag, so that back() refers to it when the draw
            // element has been read. The order of these additions gives the holder indexes in
            // Build.
            stateItem = (str_p("<state") >> ch_p('>'))[onValue([](GuiParseState& st) { st.action->items.push_back(CGuiActionItemDef()); })]
                >> draw[onValue([](GuiParseState& st) { st.action->items.back().start = st.draw; })]
                >> str_p("</state>");
            tweenItem = (str_p("<tween") >> ch_p('>'))[onValue([](GuiParseState& st) {
                            CGuiActionItemDef item;
                            // The kind is set before the item is copied into the list. A state
                            // item keeps the kind it is constructed with.
                            item.kind = CGuiActionItemDef::kTween;
                            st.action->items.push_back(item);
                        })]
                >> draw[onValue([](GuiParseState& st) { st.action->items.back().start = st.draw; })]
                >> draw[onValue([](GuiParseState& st) { st.action->items.back().end = st.draw; })]
                >> str_p("<frame") >> intAttr("value=\"")[onValue([](GuiParseState& st) {
                       // A tween needs two draw elements, the first for the start and the second
                       // for the end, followed by this frame count and the edging.
                       st.action->items.back().frames = st.number;
                   })]
                >> str_p("/>") >> str_p("<edging") >> intAttr("value=\"")[onValue([](GuiParseState& st) {
                       st.action->items.back().edging = st.number;
                   })]
                >> str_p("/>") >> str_p("</tween>");
            // The predicate consumes no input and runs while parsing, after setNumber has stored
            // the number. If the result does not fit 32 bits it fails, and the attribute with it.
            // A width of 50 gives 50 * 256 / 100 = 128, and an angle of 90 gives 90 * 511 / 360 =
            // 127.
            auto scaled = [s](std::int32_t multiplier, std::int32_t divisor, std::int32_t CDrawState::*field) {
                return eps_p([s, multiplier, divisor, field]() { return s->Scale(multiplier, divisor, &(s->draw.*field)); });
            };
            // Starts from a fresh state, so attributes left out take their defaults and do not
            // carry over from the previous draw, such as the start of the same tween.
            draw = str_p("<draw")[onValue([](GuiParseState& st) { st.draw = CDrawState(); })]
                >> !intAttr("x=\"")[onValue([](GuiParseState& st) { st.draw.x = st.number; })]
                >> !intAttr("y=\"")[onValue([](GuiParseState& st) { st.draw.y = st.number; })]
                >> !(str_p("alpha=\"") >> int_p[setNumber] >> scaled(255, 100, &CDrawState::alpha) >> ch_p('"'))
                >> !(str_p("width=\"") >> int_p[setNumber] >> scaled(256, 100, &CDrawState::width) >> ch_p('"'))
                >> !(str_p("height=\"") >> int_p[setNumber] >> scaled(256, 100, &CDrawState::height) >> ch_p('"'))
                >> !(str_p("angle=\"") >> int_p[setNumber] >> scaled(511, 360, &CDrawState::angle) >> ch_p('"'))
                >> str_p("/>");

            // Gauges and counters.
            gauge = str_p("<gage")
                >> nameValue[onValue([](GuiParseState& st) { st.gauge = st.File<CGuiGaugeDef>(st.value); })] >> ch_p('>')
                >> !(str_p("<left") >> boolAttr("value=\"", onWord([](GuiParseState& st, int v) { st.gauge->left = v != 0; }))
                     >> str_p("/>"))
                >> str_p("<current_gage")
                >> nameValue[onValue([](GuiParseState& st) { st.gauge->barSymbol = st.Symbol(st.value); })] >> str_p("/>")
                >> str_p("<remain")
                >> nameValue[onValue([](GuiParseState& st) { st.gauge->counterName = st.value; })]
                >> !intAttr("x=\"")[onValue([](GuiParseState& st) { st.gauge->counterX = st.number; })]
                >> !intAttr("y=\"")[onValue([](GuiParseState& st) { st.gauge->counterY = st.number; })] >> str_p("/>")
                >> str_p("</gage>")[mark];
            // The two digit symbols are required. The maximum and the slash may be left out, but
            // when present each needs its name, x and y in that order.
            remain = str_p("<remain")
                >> nameValue[onValue([](GuiParseState& st) { st.remain = st.File<CGuiRemainDef>(st.value); })] >> ch_p('>')
                >> !(str_p("<turn") >> intAttr("value=\"")[onValue([](GuiParseState& st) { st.remain->turn = st.number; })]
                     >> str_p("/>"))
                >> str_p("<current_num_n")
                >> nameValue[onValue([](GuiParseState& st) { st.remain->currentSymbol = st.Symbol(st.value); })]
                >> str_p("/>") >> str_p("<current_num_e")
                >> nameValue[onValue([](GuiParseState& st) { st.remain->currentAltSymbol = st.Symbol(st.value); })]
                >> str_p("/>")
                >> !(str_p("<max_num")
                     >> nameValue[onValue([](GuiParseState& st) { st.remain->maxSymbol = st.Symbol(st.value); })]
                     >> intAttr("x=\"")[onValue([](GuiParseState& st) { st.remain->maxX = st.number; })]
                     >> intAttr("y=\"")[onValue([](GuiParseState& st) { st.remain->maxY = st.number; })] >> str_p("/>"))
                >> !(str_p("<slash")
                     >> nameValue[onValue([](GuiParseState& st) { st.remain->slashSymbol = st.Symbol(st.value); })]
                     >> intAttr("x=\"")[onValue([](GuiParseState& st) { st.remain->slashX = st.number; })]
                     >> intAttr("y=\"")[onValue([](GuiParseState& st) { st.remain->slashY = st.number; })] >> str_p("/>"))
                >> str_p("</remain>")[mark];

            // Buttons, graphics and texts.
            popup = str_p("<popup") >> ch_p('>')
                >> lexeme_d[(*(anychar_p - str_p("</popup>")))[onValue([](GuiParseState& st) { st.value.clear(); })][setValue]]
                >> str_p("</popup>");
            // The symbol is required and the popup optional. The popup rule leaves its text in the
            // shared value, which is copied to the record straight after it matches.
            button = str_p("<button")
                >> nameValue[onValue([](GuiParseState& st) { st.button = st.File<CGuiButtonDef>(st.value); })] >> ch_p('>')
                >> str_p("<symbol")
                >> nameValue[onValue([](GuiParseState& st) { st.button->symbolId = st.Symbol(st.value); })] >> str_p("/>")
                >> !popup[onValue([](GuiParseState& st) { st.button->popup = st.value; })] >> str_p("</button>")[mark];
            // Built like the button above, with the symbol resolved to an id as it is read.
            graphic = str_p("<graphic")
                >> nameValue[onValue([](GuiParseState& st) { st.graphic = st.File<CGuiGraphicDef>(st.value); })] >> ch_p('>')
                >> str_p("<symbol")
                >> nameValue[onValue([](GuiParseState& st) { st.graphic->symbolId = st.Symbol(st.value); })] >> str_p("/>")
                >> !popup[onValue([](GuiParseState& st) { st.graphic->popup = st.value; })] >> str_p("</graphic>")[mark];
            // The popup has to come before the body, because the body takes everything up to the
            // closing tag as plain text, other tags included. The size is limited as for text
            // children.
            text = str_p("<text") >> nameValue[onValue([](GuiParseState& st) { st.text = st.File<CGuiTextDef>(st.value); })]
                >> !wordAttr("font=\"", k.fonts, onWord([](GuiParseState& st, int v) { st.text->font = v; }))
                >> !intAttr("size=\"")[onValue([](GuiParseState& st) { st.text->size = BoundTextSize(st.number); })]
                >> !wordAttr("side=\"", k.sides, onWord([](GuiParseState& st, int v) { st.text->side = v; }))
                >> !stringAttr("color=\"")[onValue([](GuiParseState& st) {
                       std::int32_t color = 0;
                       // The quotes are restored for the colour reader here too, as for text
                       // children.
                       std::string quoted = "\"" + st.value + "\"";
                       const char* cursor = quoted.c_str();
                       int r = orvascoEngine::ReadColorToken(&cursor, &color);
                       // Other results leave the definition's colour unchanged.
                       if (r == 0 || r == 1)
                           st.text->color = static_cast<std::uint32_t>(color);
                   })]
                >> !wordAttr("type=\"", k.textTypes, onWord([](GuiParseState& st, int v) { st.text->textType = v; }))
                >> ch_p('>') >> !popup[onValue([](GuiParseState& st) { st.text->popup = st.value; })]
                >> lexeme_d[(*(anychar_p - str_p("</text>")))[onValue([](GuiParseState& st) { st.value.clear(); })][setValue]]
                       [onValue([](GuiParseState& st) { st.text->text = st.value; })]
                >> str_p("</text>")[mark];
        }
        // Spirit begins parsing with the rule returned here.
        const Rule& start() const { return file; }
    };
};

} // namespace

// Reads the text into this set and returns true only if all of it was consumed. Records are filed
// while reading and are not taken back on failure, so the set may hold part of the file after
// false. stopOffset may be null.
bool CGuiDef::Parse(const std::string& text, std::size_t* stopOffset)
{
    // Lives for this one parse. Records that could not be filed are freed with it on return.
    GuiParseState state(*this);
    CGuiDefParser parser(state);
    // The text ends at its first 0 byte.
    const char* begin = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(begin, parser);
    // After a failure the offset points just past the last piece read completely, if there was
    // one. If a panel's second widget is malformed, that is the end of its first widget. After
    // success, or if nothing was completed, the parser's own stop position is used.
    if (stopOffset)
        *stopOffset = info.full || !state.reached ? static_cast<std::size_t>(info.stop - begin)
                                                  : static_cast<std::size_t>(state.reached - begin);
    return info.full;
}

} // namespace VDR
