/*
 * Builds symbols from markup held in strings and checks the objects CSymbolManager makes from
 * them: exact types, sprites, children, hit rectangles and limits. The fixture registers a small
 * sprite file in memory, Load puts a reference to it ahead of a test's own markup, and Make
 * creates one instance and casts it to the wanted type. Markup has to be loaded before an instance
 * is asked for, since instances are made from the stored definitions. The picture test does
 * without the fixture: it writes real files and takes a fresh manager for each case.
 */
#include "game/gui/symbol_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <typeinfo>

#include "engine/files/data_file.h"
#include "game/gui/button.h"
#include "game/gui/graphic_object.h"
#include "game/gui/movie_clip.h"
#include "game/gui/number_object.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/gui/symbol_test_util.h"
#include "tests/platform/bmp_builder.h"

namespace VDR {
namespace {

// The dynamic type of an object reached through a pointer-like handle.
template <class T>
const std::type_info& DynamicType(const T& object)
{
    // For a class with virtual functions, typeid on a reference gives the type of the whole
    // object. A CSizeGraphic held as a CGraphicObject therefore reports CSizeGraphic, which a
    // dynamic_cast to the base could not tell apart.
    return typeid(object);
}

// Sprites "s0" .. "s3"; sprite i has the rectangle (0, 0, i + 1, i + 1).
class SymbolManagerTest : public ::testing::Test {
protected:
    SymbolManagerTest()
    {
        for (int i = 0; i < 4; ++i)
            m_sprites += "<sprite name=\"s" + std::to_string(i) + "\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"" +
                         std::to_string(i + 1) + "\" bottom=\"" + std::to_string(i + 1) + "\"/></sprite>";
        m_sprites = "<spritedef>" + m_sprites + "</spritedef>";
        // Registration comes after the last change to m_sprites, because it is handed the address
        // and length of the string's own buffer.
        m_spriteFile = orvascoEngine::RegisterMemoryFile(m_sprites.data(), static_cast<std::uint32_t>(m_sprites.size()));
    }
    // The destructor body runs before the members go, so the name is withdrawn while m_sprites
    // still holds the text.
    ~SymbolManagerTest() override { orvascoEngine::UnregisterMemoryFile(m_spriteFile); }

    void Load(const std::string& body)
    {
        ASSERT_TRUE(manager.ParseText("<symbol><spritedef src=\"" + m_spriteFile + "\"/>" + body + "</symbol>", ""));
    }
    template <class T>
    std::unique_ptr<T> Make(const std::string& name)
    {
        // The instance belongs to the caller. One of another type is deleted here, and deleting
        // null does nothing, so an unknown name and a wrong type both come back as an empty
        // pointer.
        CGuiObject* obj = manager.CreateInstanceByName(name);
        T* typed = dynamic_cast<T*>(obj);
        if (!typed)
            delete obj;
        return std::unique_ptr<T>(typed);
    }

    CSymbolManager manager;
    CSceneContext ctx;

private:
    std::string m_sprites;
    std::string m_spriteFile;
};

TEST_F(SymbolManagerTest, GraphicKindsAndTheirSprites)
{
    Load("<graphic name=\"N\"><sprite name=\"s2\"/></graphic>"
         "<graphic name=\"S\" type=\"SIZE\"><sprite name=\"s1\"/></graphic>"
         "<graphic name=\"R\" type=\"ROTATE\"><sprite name=\"s1\"/></graphic>"
         "<graphic name=\"R2\" type=\"ROTATE2\"><sprite name=\"s1\"/></graphic>"
         "<graphic name=\"R3\" type=\"ROTATE3\"><sprite name=\"s1\"/></graphic>"
         "<graphic name=\"M\" type=\"MORPH\"><sprite name=\"s1\"/></graphic>"
         "<graphic name=\"A\" type=\"AFFINE\"><sprite name=\"missing\"/></graphic>");
    std::unique_ptr<CSymbolDef> rejected;
    // Subtype 9 is put in directly, past the parser, as a number none of the types above has. Its
    // row expects a plain CGraphicObject with a width of 1, which is the width of "s0".
    manager.DefineSymbol("NINE", std::make_unique<CSymbolDef>(SymbolGraphic, 9, 1), &rejected);

    const struct {
        const char* name;
        const std::type_info& type;
        int width;
    } rows[] = {
        {"N", typeid(CGraphicObject), 3},  {"S", typeid(CSizeGraphic), 2},     {"R", typeid(CRotateGraphic), 2},
        {"R2", typeid(CRotateAtGraphic), 2}, {"R3", typeid(CRotateAtGraphic), 2}, {"M", typeid(CMorphGraphic), 2},
        {"A", typeid(CAffineGraphic), 0},  {"NINE", typeid(CGraphicObject), 1},
    };
    for (const auto& row : rows) {
        auto g = Make<CGraphicObject>(row.name);
        ASSERT_NE(g, nullptr) << row.name;
        // Make also accepts derived classes, so its cast alone would let a rotating graphic pass
        // for a plain one; the exact type is compared here.
        EXPECT_EQ(DynamicType(*g), row.type) << row.name;
        EXPECT_EQ(g->GetSprite().rect.Width(), row.width) << row.name;
    }
    EXPECT_EQ(manager.CreateInstance(-1), nullptr);
    EXPECT_EQ(manager.CreateInstance(999), nullptr);
    EXPECT_EQ(manager.CreateInstanceByName("NOPE"), nullptr);
}

TEST_F(SymbolManagerTest, ButtonsAndNumbers)
{
    const std::string range = "<range left=\"1\" top=\"2\" right=\"3\" bottom=\"4\"/>";
    std::string digits;
    // Digit i uses sprite i % 4: digit 5 gets "s1", which is 2 wide, and the plus sign's expected
    // width of 4 means its place holds "s3".
    for (int i = 0; i < 12; ++i)
        digits += "<sprite name=\"s" + std::to_string(i % 4) + "\"/>";
    Load("<graphic name=\"G\"><sprite name=\"s3\"/></graphic>"
         "<button name=\"SYM\">" + range + "<symbol name=\"G\"/><symbol name=\"*\"/><symbol name=\"G\"/></button>"
         "<button name=\"SPR\" type=\"SPRITE\">" + range + "<sprite name=\"s0\"/><sprite name=\"s1\"/><sprite name=\"s2\"/></button>"
         "<num name=\"NUM\">" + digits + "</num>");

    auto sym = Make<CStateButton>("SYM");
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(DynamicType(*sym), typeid(CStateButton));
    EXPECT_EQ(sym->GetHitRect().right, 3);
    EXPECT_EQ(sym->GetHitRect().bottom, 4);
    ASSERT_NE(dynamic_cast<CGraphicObject*>(sym->GetStateChild(0)), nullptr);
    EXPECT_EQ(DynamicType(*sym->GetStateChild(1)), typeid(CGuiObject)); // "*" makes nothing
    EXPECT_EQ(sym->GetStateChild(0)->GetParent().get(), sym.get());

    // With true as the second argument the same definitions give the keep classes: CKeepButton
    // when the states are symbols, CKeepSpriteButton when they are sprites.
    std::unique_ptr<CButton> keep(manager.CreateButtonById(manager.FindSymbolId("SYM"), true));
    EXPECT_NE(dynamic_cast<CKeepButton*>(keep.get()), nullptr);
    std::unique_ptr<CButton> keepSprite(manager.CreateButtonById(manager.FindSymbolId("SPR"), true));
    EXPECT_NE(dynamic_cast<CKeepSpriteButton*>(keepSprite.get()), nullptr);
    EXPECT_EQ(manager.CreateButtonById(manager.FindSymbolId("G"), false), nullptr);

    auto spr = Make<CSpriteButton>("SPR");
    ASSERT_NE(spr, nullptr);
    EXPECT_EQ(DynamicType(*spr), typeid(CSpriteButton));
    EXPECT_EQ(spr->GetHitRect().left, 1);
    EXPECT_EQ(spr->GetSprite(2).rect.Width(), 3);

    auto num = Make<CNumberObject>("NUM");
    ASSERT_NE(num, nullptr);
    EXPECT_EQ(num->GetSprite(5).rect.Width(), 2);
    EXPECT_EQ(num->GetSprite(kNumberPlus).rect.Width(), 4);
}

TEST_F(SymbolManagerTest, FillHelpersMoveOnlyByNonZeroOffsetsAndCheckTheKind)
{
    const std::string range = "<range left=\"0\" top=\"0\" right=\"9\" bottom=\"9\"/>";
    Load("<graphic name=\"X\"><sprite name=\"s2\"/></graphic>"
         "<button name=\"B\">" + range + "<symbol name=\"X\"/><symbol name=\"X\"/><symbol name=\"X\"/></button>");

    CGraphicObject g;
    g.SetX(7);
    g.SetY(3);
    // An offset of 0 leaves the coordinate alone and another value replaces it: x stays 7, and y
    // becomes 5, not 3 + 5 = 8.
    EXPECT_TRUE(manager.SetGraphicByName(&g, "X", 0, 5));
    CDrawState s;
    g.GetDrawState(s, false);
    EXPECT_EQ(s.x, 7);
    EXPECT_EQ(s.y, 5);
    EXPECT_EQ(g.GetSprite().rect.Width(), 3);

    // The wrong kind, or no symbol, leaves everything as it was.
    CGraphicObject h;
    // A sprite 2 wide is set first, so a refused fill that still touched the object would show as
    // another width or as x = 4.
    manager.SetSpriteByName(&h, "s1");
    EXPECT_FALSE(manager.SetGraphicByName(&h, "B", 4, 4));
    EXPECT_FALSE(manager.SetGraphicById(&h, -1, 4, 4));
    h.GetDrawState(s, false);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(h.GetSprite().rect.Width(), 2);

    CStateButton button;
    // X is a graphic, so neither the children nor the rectangle are filled. FillStateButton,
    // called below with the definition itself, has to refuse it too, because that call goes past
    // the lookup by name.
    manager.SetButtonByName(&button, "X", 1, 1);
    EXPECT_EQ(button.GetStateChild(0), nullptr);
    EXPECT_EQ(button.GetHitRect().right, 0);
    manager.FillStateButton(&button, *manager.FindDef(manager.FindSymbolId("X")));
    EXPECT_EQ(button.GetStateChild(0), nullptr);
    manager.SetButtonByName(&button, "B", 0, 6);
    EXPECT_NE(button.GetStateChild(2), nullptr);
    EXPECT_EQ(button.GetHitRect().right, 9);
    button.GetDrawState(s, false);
    EXPECT_EQ(s.y, 6);

    CNumberObject number;
    manager.SetNumberGraphicsById(&number, manager.FindSymbolId("X"), 3, 3);
    number.GetDrawState(s, false);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(number.GetSprite(0).rect.Width(), 0);
}

// A state button filled from a button drawn from sprites shows those sprites in its states, not
// the symbols that happen to have the sprites' numbers.
TEST_F(SymbolManagerTest, AStateButtonFilledFromSpritesShowsTheSprites)
{
    const std::string range = "<range left=\"0\" top=\"0\" right=\"9\" bottom=\"9\"/>";
    // Symbols and sprites are numbered separately from 0: SECOND is symbol 1 and B symbol 2, while
    // "s1" is sprite 1 and "s2" sprite 2. Reading B's slots as symbol ids would put B itself into
    // its first two states.
    Load("<graphic name=\"FIRST\"><sprite name=\"s1\"/></graphic><graphic name=\"SECOND\"><sprite name=\"s1\"/></graphic>"
         "<button name=\"B\">" + range + "<sprite name=\"s2\"/><sprite name=\"s2\"/><sprite name=\"s1\"/></button>");
    CStateButton button;
    manager.SetButtonByName(&button, "B", 0, 0);
    const int widths[] = {3, 3, 2};
    for (int state = 0; state < 3; ++state) {
        auto* shown = dynamic_cast<CGraphicObject*>(button.GetStateChild(state));
        ASSERT_NE(shown, nullptr) << state;
        EXPECT_EQ(shown->GetSprite().rect.Width(), widths[state]) << state;
    }
    EXPECT_EQ(button.GetHitRect().right, 9);
}

TEST_F(SymbolManagerTest, SymbolsThatShowThemselvesStopAtOneLevel)
{
    const std::string range = "<range left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>";
    Load("<movieclip name=\"SELF\"><layer><keyframe><symbol name=\"SELF\"/></keyframe></layer></movieclip>"
         "<button name=\"LOOP\">" + range + "<symbol name=\"LOOP\"/><symbol name=\"LOOP\"/><symbol name=\"LOOP\"/></button>");
    auto clip = Make<CMovieClip>("SELF");
    ASSERT_NE(clip, nullptr);
    // The clip's keyframe is left without a child, whereas the button's state below gets a plain
    // CGuiObject, which can still be dereferenced.
    EXPECT_EQ(clip->GetLayer(0)->GetKeyframe(0)->GetChild(), nullptr);
    auto button = Make<CStateButton>("LOOP");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(DynamicType(*button->GetStateChild(0)), typeid(CGuiObject));

    // A chain of clips deeper than the limit ends in a clip without an instance.
    std::string chain = "<graphic name=\"C0\"><sprite name=\"s0\"/></graphic>";
    // Each clip is defined after the one it shows, because a name is looked up when it is read; an
    // undefined one would leave -1 in the keyframe.
    for (int i = 1; i <= 20; ++i)
        chain += "<movieclip name=\"C" + std::to_string(i) + "\"><layer><keyframe><symbol name=\"C" +
                 std::to_string(i - 1) + "\"/></keyframe></layer></movieclip>";
    CSymbolManager deep;
    ASSERT_TRUE(deep.ParseText("<symbol>" + chain + "</symbol>", ""));
    std::unique_ptr<CGuiObject> top(deep.CreateInstanceByName("C20"));
    int depth = 0;
    // Walks down from C20 and counts the clips. The cast gives null for a missing child and for
    // the graphic C0, so the loop ends either way. The chain has to be longer than
    // kMaxInstanceDepth, or C0 is reached and the limit is not tested.
    for (CGuiObject* obj = top.get(); auto* c = dynamic_cast<CMovieClip*>(obj);
         obj = c->GetLayer(0)->GetKeyframe(0)->GetChild())
        ++depth;
    EXPECT_EQ(depth, CSymbolManager::kMaxInstanceDepth);
}

// Clips whose keyframes each show the clip below grow by their fan-out at every level: one
// call makes at most kMaxInstancesPerCall objects, and one past it makes nothing at all.
TEST_F(SymbolManagerTest, AnInstanceThatWouldMakeTooManyObjectsIsEmpty)
{
    // Each level costs one clip plus four times the level below: F0 to F5 make 1, 5, 21, 85, 341
    // and 1,365 objects. F6 makes 5,461 and F7 21,845, so F7 is the first to pass 20,000.
    auto fanOut = [](int levels) {
        std::string text = "<symbol><graphic name=\"F0\"><sprite name=\"s0\"/></graphic>";
        for (int i = 1; i <= levels; ++i) {
            text += "<movieclip name=\"F" + std::to_string(i) + "\"><layer>";
            for (int k = 0; k < 4; ++k)
                text += "<keyframe><symbol name=\"F" + std::to_string(i - 1) + "\"/></keyframe>";
            text += "</layer></movieclip>";
        }
        return text + "</symbol>";
    };
    orvascoEngine::test::CScopedLogCapture log;
    // Counts only the lines about the limit, so other messages, such as one about a missing
    // sprite, do not disturb the result.
    auto tooMany = [&log] {
        const std::vector<std::string> texts = log.Texts();
        return std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("more than 20000 objects") != std::string::npos;
        });
    };
    CSymbolManager wide;
    ASSERT_TRUE(wide.ParseText(fanOut(11), ""));  // 4^11 objects asked for
    EXPECT_EQ(wide.CreateInstanceByName("F11"), nullptr);
    EXPECT_EQ(tooMany(), 1);
    // Smaller ones build whole, and the count starts again at every outermost call.
    for (int round = 0; round < 2; ++round) {
        // Two rounds make only 2,730 objects together, far below the limit. What would refuse them
        // is the count used up by F11, if it were carried into the next call.
        std::unique_ptr<CGuiObject> five(wide.CreateInstanceByName("F5"));  // 1,365 objects
        ASSERT_NE(five, nullptr);
        auto* clip = dynamic_cast<CMovieClip*>(five.get());
        ASSERT_NE(clip, nullptr);
        EXPECT_NE(clip->GetLayer(0)->GetKeyframe(3)->GetChild(), nullptr);
    }
    EXPECT_EQ(tooMany(), 1);
}

TEST_F(SymbolManagerTest, KeyframeCommandsByScriptType)
{
    CKeyframeDef def;
    def.draw.x = 7; // PLAY_N
    const struct {
        int type;
        const std::type_info& object;
    } rows[] = {
        {ScriptNo, typeid(CGuiObject)},           {ScriptSe, typeid(CRetryScriptPlayer)},
        {ScriptSeWait, typeid(CRetryScriptPlayer)}, {ScriptStop, typeid(CStopClipCommand)},
        {ScriptEnd, typeid(CEndClipCommand)},     {ScriptBackVelocity, typeid(CGuiObject)},
        {ScriptBackVisible, typeid(CGuiObject)},  {ScriptMessage, typeid(CGuiObject)},
        {ScriptGauge, typeid(CGuiObject)},        {ScriptBgm, typeid(CRetryScriptPlayer)},
        {3, typeid(CGuiObject)},
    };
    for (const auto& row : rows) {
        // Types without a command class of their own, 3 among them, still give a plain CGuiObject
        // and not null.
        std::unique_ptr<CGuiObject> obj(manager.CreateCommand(row.type, def));
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(DynamicType(*obj), row.object) << row.type;
    }
    // A music keyframe fades over 30 frames.
    def.draw.x = 4; // FADE_OUT
    std::unique_ptr<CGuiObject> bgm(manager.CreateCommand(ScriptBgm, def));
    auto* player = static_cast<CScriptPlayer*>(bgm.get());
    // A fade makes two commands, and the first carries the number of frames as its state.
    ASSERT_EQ(player->GetCommandList()->Size(), 2);
    EXPECT_EQ(player->GetCommandList()->At(0)->GetState(), 30);
}

TEST_F(SymbolManagerTest, TwoFilesKeepTheFirstDefinitionAndClearEmptiesAll)
{
    std::string first = "<symbol><graphic name=\"G\" type=\"SIZE\"><sprite name=\"x\"/></graphic></symbol>";
    std::string second = "<symbol><graphic name=\"H\"><sprite name=\"x\"/></graphic>"
                         "<graphic name=\"G\" type=\"AFFINE\"><sprite name=\"x\"/></graphic></symbol>";
    std::string a = orvascoEngine::RegisterMemoryFile(first.data(), static_cast<std::uint32_t>(first.size()));
    std::string b = orvascoEngine::RegisterMemoryFile(second.data(), static_cast<std::uint32_t>(second.size()));
    manager.LoadFile(a);
    manager.LoadFile(b);
    // The definitions no longer need the files once loaded: the checks below run after both names
    // are withdrawn.
    orvascoEngine::UnregisterMemoryFile(a);
    orvascoEngine::UnregisterMemoryFile(b);
    // SIZE is stored as 1. The later AFFINE definition of G is dropped, and H, the second new name
    // met, takes id 1.
    EXPECT_EQ(manager.FindDef(manager.FindSymbolId("G"))->subType, 1);
    EXPECT_EQ(manager.FindSymbolId("H"), 1);

    auto g = Make<CGraphicObject>("G");
    manager.Clear();
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_EQ(manager.FindSymbolId("G"), -1);
    EXPECT_EQ(manager.CreateInstance(0), nullptr);
    ASSERT_NE(g, nullptr); // instances outlive their definitions
    EXPECT_EQ(DynamicType(*g), typeid(CSizeGraphic));
}

// Each kind of symbol shows its sprite on a picture of its own: loading a symbol's pictures
// loads the pictures its instance shows, through the symbols it shows, and no other; the
// instance made after reads none.
TEST(SymbolPictures, LoadingASymbolsPicturesLoadsWhatItsInstanceShowsAndNothingElse)
{
    testfixture::ScopedDisplay screen{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    testfixture::BmpLayout bmp;
    bmp.pixels = {1, 2, 3, 0};
    const std::string image = folder.Write("p.bmp", testfixture::BuildBmp(bmp));
    // Each kind has a plane and a sprite of its own name, but the planes share one image file, so
    // what was loaded is told by plane name. "other" belongs to a symbol that no case shows and
    // must stay unloaded.
    const std::vector<std::string> kinds = {"graphic", "sprite_button", "symbol_button", "keyframe", "tween",
                                            "number", "other"};
    std::string planes, sprites;
    for (const std::string& kind : kinds) {
        planes += "<plane name=\"" + kind + "\" src=\"" + image + "\"/>";
        sprites += "<sprite name=\"" + kind + "\"><plane name=\"" + kind +
                   "\"/><rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></sprite>";
    }
    const std::string planeFile = "<?xml version=\"1.0\"?><planedef>" + planes + "</planedef>";
    const std::string spriteFile = "<spritedef><planedef src=\"" + folder.Write("p.xml", {planeFile.begin(), planeFile.end()}) +
                                   "\"/>" + sprites + "</spritedef>";
    const std::string spritePath = folder.Write("s.xml", {spriteFile.begin(), spriteFile.end()});
    const std::string range = "<range left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>";
    std::string digits;
    for (int i = 0; i < 12; ++i)
        digits += "<sprite name=\"number\"/>";
    const std::string draw = "<draw x=\"0\" y=\"0\" alpha=\"100\" width=\"100\" height=\"100\" angle=\"0\"/>";
    // CLIP reaches pictures through a keyframe, a tween and a second layer. It also has a stop
    // keyframe, whose content is a script type and not a symbol id, and a keyframe that shows CLIP
    // itself, so the walk over its pictures must not follow that name without end.
    const std::string symbols =
        "<symbol><spritedef src=\"" + spritePath + "\"/>"
        "<graphic name=\"GRAPHIC\"><sprite name=\"graphic\"/></graphic>"
        "<graphic name=\"OTHER\"><sprite name=\"other\"/></graphic>"
        "<button name=\"SPRITE_BUTTON\" type=\"SPRITE\">" + range +
        "<sprite name=\"sprite_button\"/><sprite name=\"sprite_button\"/><sprite name=\"sprite_button\"/></button>"
        "<graphic name=\"SHOWN\"><sprite name=\"symbol_button\"/></graphic>"
        "<button name=\"SYMBOL_BUTTON\">" + range + "<symbol name=\"SHOWN\"/><symbol name=\"*\"/><symbol name=\"SHOWN\"/></button>"
        "<graphic name=\"KEYFRAME\"><sprite name=\"keyframe\"/></graphic>"
        "<graphic name=\"TWEEN\"><sprite name=\"tween\"/></graphic>"
        "<num name=\"NUMBER\">" + digits + "</num>"
        "<movieclip name=\"CLIP\"><layer><keyframe><symbol name=\"KEYFRAME\"/></keyframe>"
        "<keyframe><stop/></keyframe>"
        "<tween><symbol name=\"TWEEN\"/>" + draw + draw + "</tween>"
        "<keyframe><symbol name=\"CLIP\"/></keyframe></layer>"
        "<layer><keyframe><symbol name=\"NUMBER\"/></keyframe></layer></movieclip>"
        "</symbol>";
    struct Case {
        const char* symbol;
        std::set<std::string> loaded;
    };
    // For UNDEFINED the id is -1: no picture is loaded, and the instance made below is null.
    const Case cases[] = {
        {"GRAPHIC", {"graphic"}},
        {"SPRITE_BUTTON", {"sprite_button"}},
        {"SYMBOL_BUTTON", {"symbol_button"}},
        {"NUMBER", {"number"}},
        {"CLIP", {"keyframe", "tween", "number"}},
        {"UNDEFINED", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        CSymbolManager manager;
        ASSERT_TRUE(manager.ParseText(symbols, ""));
        CSpriteDb& db = manager.Sprites();
        manager.LoadPictures(manager.FindSymbolId(c.symbol));
        std::set<std::string> loaded;
        for (const std::string& kind : kinds) {
            if (db.IsLoaded(db.FindPlane(kind)))
                loaded.insert(kind);
        }
        EXPECT_EQ(loaded, c.loaded);
        // The count is taken after LoadPictures and compared after creation, so a picture that the
        // walk missed and the instance then loaded would show as a higher number.
        const int count = db.GetLoadedCount();
        std::unique_ptr<CGuiObject> instance(manager.CreateInstanceByName(c.symbol));
        EXPECT_EQ(db.GetLoadedCount(), count);
    }
}

} // namespace
} // namespace VDR
