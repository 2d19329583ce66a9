// GUI definition files read into records: element and attribute order, the button and text
// forms, draw-state conversions, widgets, duplicates, includes and symbol lookups.
#include <gtest/gtest.h>

#include <cstdint>

#include <map>
#include <string>
#include <vector>

#include "game/gui/gui_def.h"
#include "tests/engine/draw/planes/planes_test_support.h"

namespace {

using namespace VDR;

// A sprite file and two symbol files: "known" 0, "digits" 1, "bar" 2, "btn" 3 in the first,
// "SYM_A" 4 and "SYM_B" 5 in the second (loaded by "<symboldef").
struct SymbolFiles {
    // The ids that the tests expect come from the order of the elements written here, so a symbol
    // added or moved in first.sym shifts the ones after it. Put a new element after "btn", and
    // count SYM_A and SYM_B up with it.
    SymbolFiles()
    {
        Write("sprites.xml", "<spritedef><sprite name=\"s0\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" "
                             "right=\"8\" bottom=\"6\"/><offset x=\"2\" y=\"1\"/></sprite></spritedef>");
        // The num symbol gets twelve sprites, as many as the fuzz target gives its own "num". They
        // can all be the same sprite because these tests check ids and not pictures.
        std::string digits;
        for (int i = 0; i < 12; ++i)
            digits += "<sprite name=\"s0\"/>";
        // The sprite file is named by its full path in the temporary folder, so loading first.sym
        // does not depend on the directory the tests run in.
        first = Write("first.sym", "<?xml version=\"1.0\"?><symbol><spritedef src=\"" + folder.Path("sprites.xml") +
                                       "\"/><graphic name=\"known\"><sprite name=\"s0\"/></graphic>"
                                       "<num name=\"digits\">" + digits + "</num>"
                                       "<graphic name=\"bar\"><sprite name=\"s0\"/></graphic>"
                                       "<button name=\"btn\"><range left=\"0\" top=\"0\" right=\"8\" bottom=\"6\"/>"
                                       "<symbol name=\"known\"/><symbol name=\"known\"/><symbol name=\"known\"/>"
                                       "</button></symbol>");
        // These two symbols become 4 and 5 only when first.sym was loaded before them. In a
        // definition set that loads this file alone they start at 0, which
        // SymboldefAndIncludeComeFirst uses.
        second = Write("second.sym", "<?xml version=\"1.0\"?><symbol><graphic name=\"SYM_A\"><sprite name=\"s0\"/>"
                                     "</graphic><graphic name=\"SYM_B\"><sprite name=\"s0\"/></graphic></symbol>");
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        return folder.Write(name, {text.begin(), text.end()});
    }
    testfixture::TempFolder folder;
    std::string first, second;
};

class GuiDefTest : public testing::Test {
protected:
    // The first symbol file goes in before a test parses anything, so "known" resolves to 0 in its
    // bodies and a later "<symboldef" continues at 4. A test that makes its own CGuiDef starts
    // without these symbols and has to load them itself.
    GuiDefTest() { def.GetSymbols().LoadFile(files.first); }

    // Parses one file body inside "<interface>".
    bool Parse(const std::string& body) { return def.Parse("<interface>" + body + "</interface>"); }
    // Gives null both when the name has no record and when the record is of another type, so a
    // non-null result proves the element kind as well.
    template <class T>
    T* Get(const std::string& name)
    {
        return dynamic_cast<T*>(def.Find(name));
    }
    // An index past the end, or a name that is no container, gives one shared blank record instead
    // of a null. A wrong child count then shows up as failed expectations and not as a crash. The
    // record is static because the method returns a reference to it.
    const CGuiChildDef& Child(const std::string& panel, size_t i)
    {
        static const CGuiChildDef none(-1);
        auto* p = dynamic_cast<CGuiContainerDef*>(def.Find(panel));
        return p && i < p->children.size() ? *p->children[i] : none;
    }

    SymbolFiles files;
    CGuiDef def;
    // Members are built before the constructor body runs, so this also holds what loading
    // first.sym logs. IncludeOfItselfIsSkipped expects exactly one text in total and so relies on
    // that load logging nothing.
    testfixture::ScopedLogCapture log;
};

// The name has to come before the type. With the two swapped the parse fails and no record is left
// under the name, while the accepted order also takes a negative position.
TEST_F(GuiDefTest, PanelAttributeOrderAndType)
{
    EXPECT_TRUE(Parse("<panel name=\"p\" type=\"CTRL\"><pos x=\"3\" y=\"-4\"/></panel>"));
    ASSERT_NE(Get<CGuiPanelDef>("p"), nullptr);
    EXPECT_EQ(Get<CGuiPanelDef>("p")->panelType, kPanelCtrl);
    EXPECT_EQ(Get<CGuiPanelDef>("p")->x, 3);
    EXPECT_EQ(Get<CGuiPanelDef>("p")->y, -4);

    CGuiDef other;
    EXPECT_FALSE(other.Parse("<interface><panel type=\"CTRL\" name=\"q\"></panel></interface>"));
    EXPECT_EQ(other.Find("q"), nullptr);
}

TEST_F(GuiDefTest, SymboldefAndIncludeComeFirst)
{
    // The included graphic names SYM_B, which is known only if the symboldef ahead of the include
    // has already been loaded. The id 5 shows both the order of loading and that the included file
    // shares the symbols of the file that includes it.
    std::string inc =
        files.Write("inc.xml", "<interface><graphic name=\"g\"><symbol name=\"SYM_B\"/></graphic></interface>");
    EXPECT_TRUE(Parse("<symboldef src=\"" + files.second + "\"/><include src=\"" + inc + "\"/><panel name=\"p\"></panel>"));
    ASSERT_NE(Get<CGuiGraphicDef>("g"), nullptr);
    EXPECT_EQ(Get<CGuiGraphicDef>("g")->symbolId, 5);
    EXPECT_NE(Get<CGuiPanelDef>("p"), nullptr);

    // An include after the first panel fails the parse, but what was read before it stays: the
    // symbols and panel "p" are there and graphic "g" is not. SYM_A is 0 here because this set
    // never loaded first.sym.
    CGuiDef late;
    EXPECT_FALSE(late.Parse("<interface><symboldef src=\"" + files.second + "\"/><panel name=\"p\"></panel><include src=\"" +
                            inc + "\"/></interface>"));
    EXPECT_EQ(late.GetSymbols().FindSymbolId("SYM_A"), 0);
    EXPECT_NE(late.Find("p"), nullptr);
    EXPECT_EQ(late.Find("g"), nullptr);
}

TEST_F(GuiDefTest, PositionsStandWhereTheFormatPutsThem)
{
    // A panel's pos before its widgets; a widget's pos after its child.
    EXPECT_FALSE(Parse("<panel name=\"a\"><widget name=\"w\"><obj/></widget><pos x=\"1\"/></panel>"));
    CGuiDef second;
    EXPECT_FALSE(second.Parse("<interface><panel name=\"b\"><widget name=\"w\"><pos x=\"1\"/><obj/></widget></panel>"
                              "</interface>"));
    CGuiDef good;
    // The accepted layout has the panel's pos first and the widget's pos after its child. The
    // widget's pos gives only y, so x keeps its default of 0, and the name "w" ends up on the
    // child, as a widget has no record of its own.
    EXPECT_TRUE(good.Parse("<interface><panel name=\"c\"><pos x=\"7\"/><widget name=\"w\"><obj type=\"KEEP\"/>"
                           "<pos y=\"9\"/></widget></panel></interface>"));
    auto* c = dynamic_cast<CGuiPanelDef*>(good.Find("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->x, 7);
    ASSERT_EQ(c->children.size(), 1u);
    EXPECT_EQ(c->children[0]->name, "w");
    EXPECT_EQ(c->children[0]->x, 0);
    EXPECT_EQ(c->children[0]->y, 9);
    EXPECT_EQ(c->children[0]->objType, kObjKeep);
}

// A button child takes either a name or a symbol, and each may be followed by a type. The expected
// fields are checked for failed parses too, which pins down how far reading got before it stopped.
TEST_F(GuiDefTest, ButtonChildForms)
{
    struct Case {
        const char* element;
        bool parses;
        const char* defName;
        int symbolId;
        int keep;
    };
    // In the first row "B" is stored before the symbol attribute stops the parse, so defName is
    // "B" and symbolId is still -1. In the last row the type comes first, so nothing is stored. An
    // unknown symbol is no error: it parses and leaves -1, whereas "known" gives 0.
    const Case cases[] = {
        {"<button name=\"B\" symbol=\"known\"/>", false, "B", -1, 0},
        {"<button name=\"B\" type=\"KEEP\"/>", true, "B", -1, 1},
        {"<button symbol=\"known\"/>", true, "", 0, 0},
        {"<button symbol=\"unknown\" type=\"NORMAL\"/>", true, "", -1, 0},
        {"<button type=\"KEEP\" name=\"B\"/>", false, "", -1, 0},
    };
    for (const Case& c : cases) {
        // Each row needs its own set, because each one defines a panel "p" and a repeated name
        // keeps the first panel. The symbols are loaded again so that "known" can resolve.
        CGuiDef one;
        one.GetSymbols().LoadFile(files.first);
        bool ok = one.Parse(std::string("<interface><panel name=\"p\"><widget name=\"w\">") + c.element +
                            "</widget></panel></interface>");
        EXPECT_EQ(ok, c.parses) << c.element;
        auto* p = dynamic_cast<CGuiPanelDef*>(one.Find("p"));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->children.size(), 1u) << c.element;  // made as soon as "<button" matched
        const CGuiChildDef& b = *p->children[0];
        EXPECT_EQ(b.kind, kButtonChild);
        EXPECT_EQ(b.defName, c.defName) << c.element;
        EXPECT_EQ(b.symbolId, c.symbolId) << c.element;
        EXPECT_EQ(b.keep, c.keep) << c.element;
        // The child gets the widget's name only once the widget has been read to its end, so a
        // child left behind by a failed parse has an empty name.
        EXPECT_EQ(b.name, c.parses ? "w" : "") << c.element;
    }
}

TEST_F(GuiDefTest, ChildElements)
{
    EXPECT_TRUE(Parse("<panel name=\"p\">"
                      "<widget name=\"n\"><num name=\"known\" name=\"digits\"/></widget>"
                      "<widget name=\"t\"><text font=\"GOTHIC\" size=\"20\" side=\"RIGHT\" color=\"#102030\" "
                      "type=\"SIZE\"> two  words </text><pos x=\"5\" y=\"6\"/></widget>"
                      "<widget name=\"d\"><text name=\"caption\"/></widget>"
                      "<widget name=\"g\"><gage name=\"G\" left=\"false\"/></widget>"
                      "<widget name=\"r\"><remain name=\"R\" turn=\"-3\"/></widget>"
                      "<widget name=\"f\"><face toward=\"RIGHT\" battle=\"true\"/></widget>"
                      "<widget name=\"m\"><name toward=\"LEFT\"/></widget>"
                      "<widget name=\"e\"><text/></widget>"
                      "<widget name=\"empty\"></widget>"
                      "<widget name=\"two\"><symbol name=\"known\"/><graphic name=\"X\"/></widget>"
                      "</panel>"));
    auto* p = Get<CGuiPanelDef>("p");
    ASSERT_NE(p, nullptr);
    // Ten widgets give ten children, though not one each: eight hold one child, "empty" adds none
    // and "two" adds two. From index 8 on, the index therefore no longer matches the widget's
    // place in the text.
    ASSERT_EQ(p->children.size(), 10u);
    // A num may repeat its name attribute, and the ids are kept in the order written: "known" is 0
    // and "digits" is 1.
    EXPECT_EQ(Child("p", 0).symbolIds, (std::vector<int>{0, 1}));
    const CGuiChildDef& t = Child("p", 1);
    EXPECT_EQ(t.font, kFontGothic);
    EXPECT_EQ(t.size, 20);
    EXPECT_EQ(t.side, kSideRight);
    // The colour is stored with red in the lowest byte, so "#102030" (red 0x10, green 0x20, blue
    // 0x30) becomes 0x302010.
    EXPECT_EQ(t.color, 0x302010u);
    EXPECT_EQ(t.textType, kTextSize);
    // Blanks at both ends of the text are cut off, while the two spaces between the words are
    // kept.
    EXPECT_EQ(t.text, "two  words");
    EXPECT_EQ(t.x, 5);
    EXPECT_EQ(t.y, 6);
    EXPECT_EQ(Child("p", 2).textType, kTextNamed);
    EXPECT_EQ(Child("p", 2).defName, "caption");
    EXPECT_EQ(Child("p", 3).leftOverride, 0);
    EXPECT_EQ(Child("p", 4).turn, -3);
    EXPECT_EQ(Child("p", 5).toward, 1);
    EXPECT_TRUE(Child("p", 5).battle);
    EXPECT_EQ(Child("p", 6).kind, kNameChild);
    EXPECT_EQ(Child("p", 7).color, 0x36393Fu);  // the child text's default
    EXPECT_EQ(Child("p", 7).text, "");
    // An empty widget adds nothing; with two children only the last is named.
    EXPECT_EQ(Child("p", 8).name, "");
    EXPECT_EQ(Child("p", 8).kind, kSymbolChild);
    EXPECT_EQ(Child("p", 9).name, "two");
    EXPECT_EQ(Child("p", 9).defName, "X");
}

TEST_F(GuiDefTest, TweenNeedsFrameAndEdging)
{
    // The first draw of a tween is its start and the second its end, so y="2" is found in end. A
    // state has a single draw, which goes into start.
    EXPECT_TRUE(Parse("<action name=\"a\" panel=\"p\"><state><draw x=\"1\"/></state>"
                      "<tween><draw/><draw y=\"2\"/><frame value=\"8\"/><edging value=\"1\"/></tween></action>"));
    auto* a = Get<CGuiActionDef>("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->panelName, "p");
    ASSERT_EQ(a->items.size(), 2u);
    EXPECT_EQ(a->items[0].kind, CGuiActionItemDef::kState);
    EXPECT_EQ(a->items[0].start.x, 1);
    EXPECT_EQ(a->items[1].kind, CGuiActionItemDef::kTween);
    EXPECT_EQ(a->items[1].end.y, 2);
    EXPECT_EQ(a->items[1].frames, 8);
    EXPECT_EQ(a->items[1].edging, 1);

    // Leaving out either the frame or the edging fails the parse, so neither has a default to fall
    // back on.
    for (const char* tween : {"<tween><draw/><draw/><edging value=\"1\"/></tween>",
                              "<tween><draw/><draw/><frame value=\"8\"/></tween>"}) {
        CGuiDef one;
        EXPECT_FALSE(one.Parse(std::string("<interface><action name=\"b\" panel=\"p\">") + tween +
                               "</action></interface>"))
            << tween;
    }
}

// Percentages and degrees are scaled to integers and truncated toward zero. Alpha 50 gives 50 x
// 255 / 100 = 127, and width 50 gives 50 x 256 / 100 = 128. The angles fit degrees x 511 / 360: 90
// gives 127, 360 gives 511 and -90 gives -127.
TEST_F(GuiDefTest, DrawConversions)
{
    struct Case {
        const char* attributes;
        // The values stand in the order x, y, alpha, width, height, angle. Attributes left out
        // keep 0, 0, 255, 256, 256 and 0, which is full opacity and full size without rotation.
        CDrawState expected;
        bool parses;
    };
    // The range check is on the scaled result. 838860799 x 256 is far beyond 32 bits, yet divided
    // by 100 it is 2147483645 and parses. The product therefore has to be computed in a wider
    // type. The last row fails because alpha must come before angle.
    const Case cases[] = {
        {"alpha=\"50\" angle=\"90\"", CDrawState{0, 0, 127, 256, 256, 127}, true},
        {"angle=\"360\"", CDrawState{0, 0, 255, 256, 256, 511}, true},
        {"x=\"-3\" y=\"4\" alpha=\"100\" width=\"50\" height=\"150\" angle=\"-90\"", CDrawState{-3, 4, 255, 128, 384, -127},
         true},
        {"alpha=\"2147483647\"", CDrawState{}, false},  // the product leaves 32 bits
        {"width=\"838860799\"", CDrawState{0, 0, 255, 2147483645, 256, 0}, true},
        // -838860800 x 256 / 100 is the smallest 32-bit value exactly; one less leaves 32 bits.
        {"width=\"-838860800\"", CDrawState{0, 0, 255, INT32_MIN, 256, 0}, true},
        {"width=\"-838860801\"", CDrawState{}, false},
        {"angle=\"90\" alpha=\"50\"", CDrawState{}, false},
    };
    for (const Case& c : cases) {
        CGuiDef one;
        bool ok = one.Parse(std::string("<interface><action name=\"a\" panel=\"p\"><state><draw ") + c.attributes +
                            "/></state></action></interface>");
        EXPECT_EQ(ok, c.parses) << c.attributes;
        auto* a = dynamic_cast<CGuiActionDef*>(one.Find("a"));
        // The action's record exists even when its draw fails to parse, so this holds for the
        // failing rows too. Their items are left unchecked.
        ASSERT_NE(a, nullptr);
        if (c.parses) {
            ASSERT_EQ(a->items.size(), 1u);
            EXPECT_EQ(a->items[0].start, c.expected) << c.attributes;
        }
    }
}

TEST_F(GuiDefTest, TextDefinitionAndPopups)
{
    // A popup at the start of the body is taken out and makes the type kTextPopup without a type
    // attribute. In "b" it follows other text and stays in the body as plain characters, tags
    // included.
    EXPECT_TRUE(Parse("<text name=\"a\"><popup>Tip</popup> Body\\ntext </text>"
                      "<text name=\"b\" type=\"NORMAL\">Body <popup>Tip</popup></text>"
                      "<text name=\"c\" color=\"#FF8000\">x</text>"
                      "<text name=\"d\" color=\"red\">x</text>"));
    EXPECT_EQ(Get<CGuiTextDef>("a")->popup, "Tip");
    // The file holds a backslash followed by an "n", and the parser keeps both characters: it
    // makes no line break of them.
    EXPECT_EQ(Get<CGuiTextDef>("a")->text, "Body\\ntext");
    EXPECT_EQ(Get<CGuiTextDef>("a")->textType, kTextPopup);
    EXPECT_EQ(Get<CGuiTextDef>("b")->popup, "");
    EXPECT_EQ(Get<CGuiTextDef>("b")->text, "Body <popup>Tip</popup>");
    EXPECT_EQ(Get<CGuiTextDef>("b")->textType, kTextNormal);
    EXPECT_EQ(Get<CGuiTextDef>("c")->color, 0x0080FFu);
    // A colour without the "#" form does not fail the parse but gives 0.
    EXPECT_EQ(Get<CGuiTextDef>("d")->color, 0u);

    // A text definition needs a closing tag, unlike the "<text/>" inside a widget that
    // ChildElements accepts.
    CGuiDef selfClosed;
    EXPECT_FALSE(selfClosed.Parse("<interface><text name=\"t\"/></interface>"));
}

TEST_F(GuiDefTest, GaugeRemainButtonGraphic)
{
    EXPECT_TRUE(Parse("<remain name=\"r\"><turn value=\"2\"/><current_num_n name=\"digits\"/>"
                      "<current_num_e name=\"known\"/><slash name=\"known\" x=\"1\" y=\"2\"/></remain>"
                      "<gage name=\"g\"><left value=\"false\"/><current_gage name=\"bar\"/>"
                      "<remain name=\"r\" x=\"4\"/></gage>"
                      "<button name=\"b\"><symbol name=\"known\"/><popup> Press </popup></button>"
                      "<graphic name=\"i\"><symbol name=\"nothing\"/></graphic>"
                      "<circle name=\"c\"><r value=\"40\"/><widget name=\"w\"><panel name=\"p\"/></widget></circle>"));
    auto* r = Get<CGuiRemainDef>("r");
    EXPECT_EQ(r->turn, 2);
    EXPECT_EQ(r->currentSymbol, 1);
    EXPECT_EQ(r->currentAltSymbol, 0);
    // No element for the maximum is given, so its symbol stays -1. The same value marks a symbol
    // name that is not found, as in graphic "i" below.
    EXPECT_EQ(r->maxSymbol, -1);
    EXPECT_EQ(r->slashSymbol, 0);
    EXPECT_EQ(r->slashY, 2);
    auto* g = Get<CGuiGaugeDef>("g");
    EXPECT_FALSE(g->left);
    EXPECT_EQ(g->barSymbol, 2);
    EXPECT_EQ(g->counterName, "r");
    EXPECT_EQ(g->counterX, 4);
    EXPECT_EQ(Get<CGuiButtonDef>("b")->popup, "Press");
    EXPECT_EQ(Get<CGuiGraphicDef>("i")->symbolId, -1);
    auto* c = Get<CGuiCircleDef>("c");
    EXPECT_EQ(c->radius, 40);
    // Without a frame element the circle keeps its defaults of 10 and 5 frames.
    EXPECT_EQ(c->introFrames, 10);
    EXPECT_EQ(c->exitFrames, 5);
    ASSERT_EQ(c->children.size(), 1u);
    EXPECT_EQ(c->children[0]->kind, kPanelChild);

    // current_num_n has to be followed by current_num_e; on its own it fails the parse.
    CGuiDef noAlt;
    EXPECT_FALSE(noAlt.Parse("<interface><remain name=\"r\"><current_num_n name=\"digits\"/></remain></interface>"));
    // A frame element needs more than its intro. The parse fails, but the 3 is already stored by
    // then, so the record shows a half-read element.
    CGuiDef frameHalf;
    EXPECT_FALSE(frameHalf.Parse("<interface><circle name=\"c\"><r value=\"1\"/><frame intro=\"3\"/></circle></interface>"));
    EXPECT_EQ(dynamic_cast<CGuiCircleDef*>(frameHalf.Find("c"))->introFrames, 3);
}

TEST_F(GuiDefTest, DuplicatePanelKeepsTheFirst)
{
    // The second panel is still parsed, and the parse succeeds. Its children "b" and "c" must not
    // be appended to the first panel or replace "a".
    EXPECT_TRUE(Parse("<panel name=\"p\"><widget name=\"a\"><obj/></widget></panel>"
                      "<panel name=\"p\"><widget name=\"b\"><obj/></widget><widget name=\"c\"><obj/></widget></panel>"));
    auto* p = Get<CGuiPanelDef>("p");
    ASSERT_EQ(p->children.size(), 1u);
    EXPECT_EQ(p->children[0]->name, "a");
}

TEST_F(GuiDefTest, IncludeOfItselfIsSkipped)
{
    testfixture::TempFolder folder;
    std::string path = folder.Path("self.xml");
    // The path is put into the text before the file exists, so the file can include itself.
    // Without the check for open files this include would recurse without end.
    std::string text = "<interface><include src=\"" + path + "\"/><panel name=\"p\"></panel></interface>";
    folder.Write("self.xml", {text.begin(), text.end()});
    def.LoadFile(path);
    // Only the include is skipped: reading goes on behind it, so the panel that follows is
    // defined.
    EXPECT_NE(def.Find("p"), nullptr);
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_NE(log.Texts()[0].find("already open"), std::string::npos);
}

} // namespace
