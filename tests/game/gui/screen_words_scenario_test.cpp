// Every element and word of the screen definition files, played through the real readers and
// factory: a plane file that includes another, a sprite file with its own plane file and an
// included sprite file, a symbol file with every kind of symbol and every frame-script tag, and a
// GUI definition file (with an included one) that uses every definition and child. The objects
// built from them are run and drawn onto a plane that records each blit, and what each word
// made of them is checked against the formats' and the widgets' own rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/sjis_text.h"
#include "engine/draw/blit_types.h"
#include "game/audio/bgm_player.h"
#include "game/audio/sound_globals.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/draw_holder.h"
#include "game/gui/face_object.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/movie_clip.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/game/gui/sound_recorder.h"
#include "tests/platform/bmp_builder.h"

namespace VDR {
namespace {

using orvascoEngine::Rect;

// The sheet's sprites (rectangles of sprites.xml).
const Rect kRectA{0, 0, 20, 10};  // offset (4, 2)
const Rect kRectB{20, 0, 40, 10};
const Rect kRectC{40, 0, 60, 10};
Rect DigitRect(int d) { return {d * 6, 20, d * 6 + 6, 28}; }  // offset x 1
const Rect kRectMinus{0, 40, 4, 48};
const Rect kRectPlus{4, 40, 8, 48};
const Rect kRectBar{0, 30, 100, 34};
const Rect kRectInner{0, 50, 10, 60};

std::string Digits(const std::string& minus)
{
    std::string out;
    for (int d = 0; d < 10; ++d)
        out += "<sprite name=\"D" + std::to_string(d) + "\"/>";
    return out + "<sprite name=\"" + minus + "\"/><sprite name=\"PLUS\"/>";
}

class ScreenWordsTest : public ::testing::Test {
protected:
    ScreenWordsTest()
    {
        testfixture::BmpLayout sheet;
        sheet.width = 128;
        sheet.height = 64;
        sheet.pixels.assign(128 * 64 * 3, 0x80);
        const std::vector<std::uint8_t> bmp = testfixture::BuildBmp(sheet);
        folder.Write("sheet.bmp", bmp);
        Write("planes_more.xml", "<?xml version=\"1.0\"?><planedef><plane name=\"SHEET\" src=\"" +
                                     folder.Path("sheet.bmp") + "\"/></planedef>");
        Write("planes.xml", "<?xml version=\"1.0\"?><planedef><include src=\"" + folder.Path("planes_more.xml") +
                                "\" pre=\"IN_\"/><plane name=\"MAIN\" src=\"" + folder.Path("sheet.bmp") +
                                "\"/></planedef>");
        // The included sprite file loads the inner plane file with its own prefix.
        Write("sprites_more.xml", "<spritedef><planedef src=\"" + folder.Path("planes_more.xml") +
                                      "\"/><sprite name=\"INNER\"><plane name=\"X_SHEET\"/>"
                                      "<rect left=\"0\" top=\"50\" right=\"10\" bottom=\"60\"/></sprite></spritedef>");
        std::string sprites = "<?xml version=\"1.0\"?><spritedef><planedef src=\"" + folder.Path("planes.xml") +
                              "\"/><include src=\"" + folder.Path("sprites_more.xml") + "\" pre=\"X_\"/>"
                              "<sprite name=\"S_A\"><plane name=\"MAIN\"/><rect left=\"0\" top=\"0\" right=\"20\" "
                              "bottom=\"10\"/><offset x=\"4\" y=\"2\"/></sprite>"
                              "<sprite name=\"S_B\"><plane name=\"MAIN\"/><rect left=\"20\" top=\"0\" right=\"40\" "
                              "bottom=\"10\"/></sprite>"
                              "<sprite name=\"S_C\"><plane name=\"IN_SHEET\"/><rect left=\"40\" top=\"0\" right=\"60\" "
                              "bottom=\"10\"/></sprite>"
                              "<sprite name=\"BAR\"><plane name=\"MAIN\"/><rect left=\"0\" top=\"30\" right=\"100\" "
                              "bottom=\"34\"/></sprite>"
                              "<sprite name=\"MINUS\"><plane name=\"MAIN\"/><rect left=\"0\" top=\"40\" right=\"4\" "
                              "bottom=\"48\"/></sprite>"
                              "<sprite name=\"PLUS\"><plane name=\"MAIN\"/><rect left=\"4\" top=\"40\" right=\"8\" "
                              "bottom=\"48\"/></sprite>";
        for (int d = 0; d < 10; ++d)
            sprites += "<sprite name=\"D" + std::to_string(d) + "\"><plane name=\"MAIN\"/><rect left=\"" +
                       std::to_string(d * 6) + "\" top=\"20\" right=\"" + std::to_string(d * 6 + 6) +
                       "\" bottom=\"28\"/><offset x=\"1\" y=\"0\"/></sprite>";
        Write("sprites.xml", sprites + "</spritedef>");

        // An included symbol file, its names prefixed.
        Write("symbols_more.sym", "<symbol><graphic name=\"INNER_G\"><sprite name=\"INNER\"/></graphic></symbol>");
        auto graphic = [](const std::string& name, const std::string& type, const std::string& sprite) {
            return "<graphic name=\"" + name + "\"" + (type.empty() ? "" : " type=\"" + type + "\"") +
                   "><sprite name=\"" + sprite + "\"/></graphic>";
        };
        const std::string range = "<range left=\"1\" top=\"2\" right=\"19\" bottom=\"9\"/>";
        const std::string drawAt = "alpha=\"100\" width=\"100\" height=\"100\" angle=\"0\"/>";
        Write("symbols.sym",
              "<?xml version=\"1.0\"?><symbol><spritedef src=\"" + folder.Path("sprites.xml") + "\"/>" +
                  "<include src=\"" + folder.Path("symbols_more.sym") + "\" pre=\"M_\"/>" +
                  graphic("G_NORMAL", "", "S_A") + graphic("G_NORMAL_NAMED", "NORMAL", "S_A") +
                  graphic("G_SIZE", "SIZE", "S_A") + graphic("G_ROTATE", "ROTATE", "S_A") +
                  graphic("G_ROTATE2", "ROTATE2", "S_A") + graphic("G_ROTATE3", "ROTATE3", "S_A") +
                  graphic("G_MORPH", "MORPH", "S_A") + graphic("G_AFFINE", "AFFINE", "S_A") +
                  graphic("G_B", "", "S_B") + graphic("G_C", "", "S_C") + graphic("G_BAR", "SIZE", "BAR") +
                  "<button name=\"B_NONE\" type=\"NONE\">" + range + "</button>"
                  "<button name=\"B_SPRITE\" type=\"SPRITE\">" + range +
                  "<sprite name=\"S_A\"/><sprite name=\"S_B\"/><sprite name=\"S_C\"/></button>"
                  "<button name=\"B_SYMBOL\">" + range +
                  "<symbol name=\"G_NORMAL\"/><symbol name=\"G_B\"/><symbol name=\"G_C\"/></button>"
                  "<num name=\"N_SPRITE\" type=\"SPRITE\">" + Digits("MINUS") + "</num>"
                  "<num name=\"N_SYMBOL\" type=\"SYMBOL\">" + Digits("MINUS") + "</num>"
                  "<num name=\"N_PLAIN\">" + Digits("MINUS") + "</num>"
                  // Layers of three and of five one-frame keyframes.
                  "<movieclip name=\"C_NORMAL\"><layer name=\"short\">" + Keyframes(3) + "</layer><layer>" +
                  Keyframes(5) + "</layer></movieclip>"
                  "<movieclip name=\"C_DEMO\" type=\"DEMO\"><layer>" + Keyframes(3) + "</layer><layer>" +
                  Keyframes(5) + "</layer></movieclip>"
                  "<movieclip name=\"C_BORN\" type=\"BORN\"><layer><keyframe name=\"held\"><symbol name=\"G_B\"/>"
                  "<change value=\"-1\"/><draw x=\"10\" y=\"0\" " + drawAt + "</keyframe></layer></movieclip>"
                  "<movieclip name=\"C_TWEEN\" type=\"NORMAL\"><layer><tween><symbol name=\"G_B\"/><change value=\"4\"/>"
                  "<draw x=\"0\" y=\"0\" " + drawAt + "<draw x=\"40\" y=\"20\" " + drawAt +
                  "<edging value=\"0\"/></tween></layer></movieclip>"
                  // A keyframe of no symbol shows the one before it.
                  "<movieclip name=\"C_STAR\"><layer><keyframe><symbol name=\"G_B\"/></keyframe>"
                  "<keyframe><symbol name=\"*\"/><change value=\"2\"/></keyframe></layer></movieclip>"
                  "<movieclip name=\"C_SOUND\"><layer><keyframe><se ctrl=\"PLAY_N\" id=\"KNOCK\"/></keyframe>"
                  "<keyframe><sewait id=\"KNOCK\"/></keyframe><keyframe><se id=\"KNOCK\"/></keyframe>"
                  "<keyframe><bgm ctrl=\"PLAY\" id=\"THEME\"/></keyframe>"
                  "<keyframe><no/></keyframe><keyframe><back vel=\"LEFT_3\"/></keyframe>"
                  "<keyframe><back type=\"BACK\" visible=\"false\"/></keyframe><keyframe><msg no=\"3\"/></keyframe>"
                  "<keyframe><gage type=\"INTRO\"/></keyframe>"
                  "<keyframe><symbol name=\"G_C\"/></keyframe><keyframe><stop/></keyframe></layer>"
                  "<layer>" + Keyframes(24) + "</layer></movieclip>"
                  "<movieclip name=\"C_END\"><layer><keyframe><symbol name=\"G_B\"/><change value=\"2\"/></keyframe>"
                  "<keyframe><end/></keyframe><keyframe><symbol name=\"G_C\"/></keyframe></layer>"
                  "<layer><keyframe><symbol name=\"G_C\"/><change value=\"9\"/></keyframe></layer></movieclip>"
                  "</symbol>");

        Write("screen_more.xml",
              "<interface>"
              "<panel name=\"P_CTRL\" type=\"CTRL\"><widget name=\"x\"><obj type=\"BUTTON\"/></widget></panel>"
              "<circle name=\"RING\"><pos x=\"320\" y=\"240\"/><r value=\"40\"/><frame intro=\"6\" exit=\"3\"/>"
              "<widget name=\"A\"><symbol name=\"G_NORMAL\"/></widget><widget name=\"B\"><button symbol=\"B_SYMBOL\"/>"
              "</widget></circle>"
              "<circle name=\"RING_DEFAULT\"><r value=\"9\"/></circle>"
              "<action name=\"ACT\" panel=\"P_CTRL\"><state><draw x=\"5\" y=\"6\" alpha=\"50\" width=\"200\" "
              "height=\"50\" angle=\"90\"/></state><tween><draw x=\"0\" y=\"0\"/><draw x=\"40\" y=\"20\" "
              "angle=\"360\"/><frame value=\"4\"/><edging value=\"0\"/></tween></action>"
              "<gage name=\"GAUGE\"><left value=\"true\"/><current_gage name=\"G_BAR\"/>"
              "<remain name=\"REMAIN\" x=\"3\" y=\"4\"/></gage>"
              "<gage name=\"GAUGE_RIGHT\"><left value=\"false\"/><current_gage name=\"G_BAR\"/>"
              "<remain name=\"REMAIN\"/></gage>"
              "<remain name=\"REMAIN\"><turn value=\"25\"/><current_num_n name=\"N_SPRITE\"/>"
              "<current_num_e name=\"N_SYMBOL\"/><max_num name=\"N_PLAIN\" x=\"60\" y=\"1\"/>"
              "<slash name=\"G_C\" x=\"30\" y=\"2\"/></remain>"
              "<remain name=\"REMAIN_BARE\"><current_num_n name=\"N_SPRITE\"/><current_num_e name=\"N_SPRITE\"/></remain>"
              "<button name=\"BTN\"><symbol name=\"B_SYMBOL\"/><popup>Press</popup></button>"
              "<graphic name=\"GRAPHIC\"><symbol name=\"G_NORMAL\"/><popup>Look</popup></graphic>"
              "<text name=\"TEXT_DEF\" font=\"MINCHO\" size=\"16\" side=\"LEFT\" color=\"#FF8000\" type=\"POPUP\">"
              "<popup>Tip</popup>Body</text>"
              "<text name=\"TEXT_NORMAL\" type=\"NORMAL\">Plain</text>"
              "<text name=\"TEXT_SIZE\" type=\"SIZE\"><popup>Unused</popup>Big</text>"
              "</interface>");
        std::string main = "<?xml version=\"1.0\"?><interface><symboldef src=\"" + folder.Path("symbols.sym") +
                           "\"/><include src=\"" + folder.Path("screen_more.xml") + "\"/>"
                           "<panel name=\"P_MAIN\" type=\"NORMAL\"><pos x=\"10\" y=\"20\"/>";
        for (const char* kind : {"NORMAL", "NORMAL_NAMED", "SIZE", "ROTATE", "ROTATE2", "ROTATE3", "MORPH", "AFFINE"})
            main += std::string("<widget name=\"g_") + kind + "\"><symbol name=\"G_" + kind +
                    "\"/><pos x=\"100\" y=\"100\"/></widget>";
        main += "<widget name=\"inner\"><symbol name=\"M_INNER_G\"/></widget>"
                "<widget name=\"b_def\"><button name=\"BTN\"/><pos x=\"5\" y=\"6\"/></widget>"
                "<widget name=\"b_keep\"><button name=\"BTN\" type=\"KEEP\"/></widget>"
                "<widget name=\"b_symbol_keep\"><button symbol=\"B_SYMBOL\" type=\"KEEP\"/></widget>"
                "<widget name=\"b_sprite\"><button symbol=\"B_SPRITE\" type=\"NORMAL\"/></widget>"
                "<widget name=\"b_none\"><symbol name=\"B_NONE\"/></widget>"
                "<widget name=\"bs_sprite\"><symbol name=\"B_SPRITE\"/></widget>"
                "<widget name=\"b_symbol\"><symbol name=\"B_SYMBOL\"/></widget>"
                "<widget name=\"gr\"><graphic name=\"GRAPHIC\"/><pos x=\"30\" y=\"40\"/></widget>"
                "<widget name=\"n1\"><num name=\"N_SPRITE\"/><pos x=\"200\" y=\"50\"/></widget>"
                "<widget name=\"n_symbol\"><num name=\"N_SYMBOL\"/><pos x=\"200\" y=\"50\"/></widget>"
                "<widget name=\"ns_sprite\"><symbol name=\"N_SPRITE\"/><pos x=\"200\" y=\"50\"/></widget>"
                "<widget name=\"ns_symbol\"><symbol name=\"N_SYMBOL\"/><pos x=\"200\" y=\"50\"/></widget>"
                "<widget name=\"n2\"><num name=\"N_SPRITE\" name=\"N_SYMBOL\"/></widget>"
                "<widget name=\"t_gothic\"><text font=\"GOTHIC\" size=\"12\" side=\"LEFT\" color=\"#102030\" "
                "type=\"NORMAL\">Plain words\\nline</text><pos x=\"300\" y=\"10\"/></widget>"
                "<widget name=\"t_pgothic\"><text font=\"P_GOTHIC\" side=\"CENTER\" type=\"POPUP\">Pop</text>"
                "<pos x=\"300\" y=\"30\"/></widget>"
                "<widget name=\"t_pmincho\"><text font=\"P_MINCHO\" side=\"RIGHT\" type=\"SIZE\">Sized</text>"
                "<pos x=\"300\" y=\"50\"/></widget>"
                "<widget name=\"t_default\"><text/></widget>"
                "<widget name=\"t_named\"><text name=\"TEXT_DEF\"/><pos x=\"7\" y=\"8\"/></widget>"
                "<widget name=\"t_named_size\"><text name=\"TEXT_SIZE\"/></widget>"
                "<widget name=\"t_named_normal\"><text name=\"TEXT_NORMAL\"/></widget>"
                "<widget name=\"sub\"><panel name=\"P_CTRL\"/></widget>"
                "<widget name=\"ring\"><panel name=\"RING\"/></widget>"
                "<widget name=\"o_task\"><obj type=\"TASK\"/></widget>"
                "<widget name=\"o_button\"><obj type=\"BUTTON\"/></widget>"
                "<widget name=\"o_keep\"><obj type=\"KEEP\"/></widget>"
                "<widget name=\"o_graphic\"><obj type=\"GRAPHIC\"/></widget>"
                "<widget name=\"o_default\"><obj/></widget>"
                "<widget name=\"gauge\"><gage name=\"GAUGE\"/></widget>"
                "<widget name=\"gauge_right\"><gage name=\"GAUGE\" left=\"false\"/></widget>"
                "<widget name=\"gauge_left\"><gage name=\"GAUGE_RIGHT\" left=\"true\"/></widget>"
                "<widget name=\"remain\"><remain name=\"REMAIN\"/></widget>"
                "<widget name=\"remain_turn\"><remain name=\"REMAIN\" turn=\"50\"/></widget>"
                "<widget name=\"face_l\"><face toward=\"LEFT\" battle=\"true\"/></widget>"
                "<widget name=\"face_r\"><face toward=\"RIGHT\" battle=\"false\"/></widget>"
                "<widget name=\"name_l\"><name toward=\"LEFT\"/></widget>"
                "<widget name=\"name_r\"><name toward=\"RIGHT\"/></widget>"
                "</panel></interface>";
        Write("screen.xml", main);

        SoundGlobals().soundEffectNames.Add("KNOCK", 3);
        SoundGlobals().musicNames.Add("THEME", 2);
        sounds.Add(3);
        t.root.soundCache = &sounds;
        t.ctx.musicPlayer = &music;
        def.LoadFile(folder.Path("screen.xml"));
        panel.reset(dynamic_cast<CPanel*>(def.CreateObject("P_MAIN")));
    }

    static std::string Keyframes(int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += std::string("<keyframe><symbol name=\"") + (i % 2 ? "G_C" : "G_B") + "\"/><change value=\"1\"/></keyframe>";
        return out;
    }
    void Write(const std::string& name, const std::string& text) { folder.Write(name, {text.begin(), text.end()}); }

    template <class T>
    T* Child(const std::string& name)
    {
        return panel ? dynamic_cast<T*>(panel->FindChild(name)) : nullptr;
    }
    // The blits of one draw pass of obj.
    std::vector<test::BlitCall> Drawn(CGuiObject& obj)
    {
        t.destination.calls.clear();
        obj.Process(t.Draw());
        return t.destination.calls;
    }
    // One update pass, then the draw pass.
    std::vector<test::BlitCall> Frame(CGuiObject& obj)
    {
        obj.Process(t.Update());
        return Drawn(obj);
    }
    template <class T>
    std::unique_ptr<T> Make(const std::string& name)
    {
        CGuiObject* obj = def.CreateObject(name);
        T* typed = dynamic_cast<T*>(obj);
        if (!typed)
            delete obj;
        return std::unique_ptr<T>(typed);
    }

    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    test::CRecordingSoundCache sounds;
    orvascoEngine::ref_ptr<orvascoEngine::IBgmCache> musicCache{new test::CRecordingBgmCache, true};
    CBgmPlayer music{musicCache};
    test::TestContext t;
    CGuiDef def;
    std::unique_ptr<CPanel> panel;
};

bool SameRect(const std::optional<Rect>& a, const Rect& b)
{
    return a && a->left == b.left && a->top == b.top && a->right == b.right && a->bottom == b.bottom;
}

// Each graphic kind at world (110, 120) (the panel at (10, 20), the widget at (100, 100)), with
// width scale 512, height scale 256 and alpha 128, on the 20 x 10 sprite whose anchor is (4, 2).
TEST_F(ScreenWordsTest, EachGraphicKindDrawsItsSpriteAsItsKindSays)
{
    ASSERT_NE(panel, nullptr);
    auto setUp = [&](const std::string& name) -> CGraphicObject* {
        auto* g = Child<CGraphicObject>(name);
        if (g) {
            g->SetAlpha(128);
            g->SetWidth(512);
        }
        return g;
    };
    for (const char* name : {"g_NORMAL", "g_NORMAL_NAMED"}) {
        SCOPED_TRACE(name);
        CGraphicObject* g = setUp(name);
        ASSERT_NE(g, nullptr);
        const auto calls = Drawn(*g);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(calls[0].morph);
        EXPECT_EQ(calls[0].kind, orvascoEngine::BlitKeyBlend);  // an opaque sheet below full alpha
        EXPECT_EQ(calls[0].level, 128);
        EXPECT_EQ(calls[0].at.x, 106);  // scales ignored
        EXPECT_EQ(calls[0].at.y, 118);
        EXPECT_FALSE(calls[0].size.has_value());
        EXPECT_TRUE(SameRect(calls[0].rect, kRectA));
    }
    {
        CGraphicObject* g = setUp("g_SIZE");
        ASSERT_NE(dynamic_cast<CSizeGraphic*>(g), nullptr);
        const auto calls = Drawn(*g);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, orvascoEngine::BlitKeyBlend);
        EXPECT_EQ(calls[0].level, 128);
        ASSERT_TRUE(calls[0].size.has_value());
        EXPECT_EQ(calls[0].size->width, 40);
        EXPECT_EQ(calls[0].size->height, 10);
        EXPECT_EQ(calls[0].at.x, 110 - 8);
        EXPECT_EQ(calls[0].at.y, 120 - 2);
        int w = 0, h = 0;
        g->GetDrawnSize(w, h);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 10);
    }
    // The rotated kinds map the rectangle onto a quadrilateral; at angle 0 it is the scaled
    // rectangle from the top-left the kind names.
    struct Rotated {
        const char* name;
        int left, top, width, height;
        bool blended;
    };
    const Rotated rotated[] = {
        // ROTATE: one scale (the width's) for both sides; the world alpha not applied.
        {"g_ROTATE", 110 - 8, 120 - 4, 40, 20, false},
        // ROTATE2, ROTATE3: each side its own scale, the anchor on the position.
        {"g_ROTATE2", 110 - 8, 120 - 2, 40, 10, false},
        {"g_ROTATE3", 110 - 8, 120 - 2, 40, 10, false},
        // MORPH: as ROTATE2, blended at the world alpha.
        {"g_MORPH", 110 - 8, 120 - 2, 40, 10, true},
    };
    for (const Rotated& r : rotated) {
        SCOPED_TRACE(r.name);
        CGraphicObject* g = setUp(r.name);
        ASSERT_NE(g, nullptr);
        const auto calls = Drawn(*g);
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_TRUE(calls[0].morph);
        ASSERT_EQ(calls[0].quad.size(), 4u);
        EXPECT_EQ(calls[0].quad[0].x, r.left);
        EXPECT_EQ(calls[0].quad[0].y, r.top);
        EXPECT_EQ(calls[0].quad[2].x - calls[0].quad[0].x, r.width);
        EXPECT_EQ(calls[0].quad[2].y - calls[0].quad[0].y, r.height);
        if (r.blended) {
            EXPECT_EQ(calls[0].kind, orvascoEngine::BlitBlend);
            EXPECT_EQ(calls[0].level, 128);
        } else {
            EXPECT_EQ(calls[0].kind, orvascoEngine::BlitAlpha);
        }
    }
    // AFFINE: the corners (left, top) .. (right - 1, bottom - 1) less the anchor, scaled by
    // the object's own scales and moved to its position; blended at the alpha product.
    {
        CGraphicObject* g = setUp("g_AFFINE");
        const auto calls = Drawn(*g);
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_TRUE(calls[0].morph);
        ASSERT_EQ(calls[0].quad.size(), 4u);
        const int x[4] = {-4 * 2, 15 * 2, 15 * 2, -4 * 2}, y[4] = {-2, -2, 7, 7};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(calls[0].quad[i].x, 110 + x[i]) << i;
            EXPECT_EQ(calls[0].quad[i].y, 120 + y[i]) << i;
        }
        EXPECT_EQ(calls[0].kind, orvascoEngine::BlitBlend);
        EXPECT_EQ(calls[0].level, 128);
    }
    // A sprite of the included sprite file, through the symbol file's included symbol: its plane
    // is the inner plane file's, keyed with the include's prefix.
    auto* inner = Child<CGraphicObject>("inner");
    ASSERT_NE(inner, nullptr);
    const auto calls = Drawn(*inner);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(SameRect(calls[0].rect, kRectInner));
    EXPECT_EQ(calls[0].kind, orvascoEngine::BlitKeyCopy);
    EXPECT_EQ(calls[0].at.x, 10);
    EXPECT_EQ(calls[0].at.y, 20);
}

TEST_F(ScreenWordsTest, ButtonsOfEachKindAndTypeShowTheirSprites)
{
    ASSERT_NE(panel, nullptr);
    // SYMBOL: a state button whose three children are the symbols' graphics.
    for (const char* name : {"b_def", "b_symbol"}) {
        SCOPED_TRACE(name);
        auto* b = Child<CStateButton>(name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(dynamic_cast<CKeepButton*>(b), nullptr);
        EXPECT_EQ(b->GetHitRect().left, 1);
        EXPECT_EQ(b->GetHitRect().bottom, 9);
        ASSERT_NE(dynamic_cast<CGraphicObject*>(b->GetStateChild(0)), nullptr);
        EXPECT_EQ(dynamic_cast<CGraphicObject*>(b->GetStateChild(1))->GetSprite().rect.left, kRectB.left);
        EXPECT_EQ(dynamic_cast<CGraphicObject*>(b->GetStateChild(2))->GetSprite().rect.left, kRectC.left);
        const auto calls = Drawn(*b);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(SameRect(calls[0].rect, kRectA));
    }
    EXPECT_EQ(Child<CStateButton>("b_def")->GetTooltipText(), "Press");
    CDrawState at;
    Child<CStateButton>("b_def")->GetDrawState(at, false);
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.y, 6);
    // KEEP, by definition and by symbol.
    EXPECT_NE(Child<CKeepButton>("b_keep"), nullptr);
    EXPECT_EQ(Child<CKeepButton>("b_keep")->GetTooltipText(), "Press");
    EXPECT_NE(Child<CKeepButton>("b_symbol_keep"), nullptr);
    // SPRITE: a sprite button that draws its normal sprite and keeps the range (as a button
    // child and as a symbol alike).
    for (const char* name : {"b_sprite", "bs_sprite"}) {
        SCOPED_TRACE(name);
        auto* sprite = Child<CSpriteButton>(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(SameRect(std::optional<Rect>(sprite->GetSprite(1).rect), kRectB));
        EXPECT_EQ(sprite->GetHitRect().right, 19);
        const auto spriteCalls = Drawn(*sprite);
        ASSERT_EQ(spriteCalls.size(), 1u);
        EXPECT_TRUE(SameRect(spriteCalls[0].rect, kRectA));
    }
    // NONE: no children read, so its three slots stay 0 and it is a sprite button of sprite 0,
    // the first sprite named (the included sprite file's, read before the others).
    auto* none = Child<CSpriteButton>("b_none");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(dynamic_cast<CStateButton*>(static_cast<CButton*>(none)), nullptr);
    EXPECT_EQ(none->GetHitRect().top, 2);
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(SameRect(std::optional<Rect>(none->GetSprite(s).rect), kRectInner)) << s;

    // The graphic definition: a hover graphic with its tooltip and a hit rectangle around the
    // anchor.
    auto* gr = Child<CHoverGraphic>("gr");
    ASSERT_NE(gr, nullptr);
    EXPECT_EQ(gr->Area().GetTooltipText(), "Look");
    EXPECT_EQ(gr->Area().GetHitRect().left, -4);
    EXPECT_EQ(gr->Area().GetHitRect().top, -2);
    EXPECT_EQ(gr->Area().GetHitRect().right, 16);
    EXPECT_EQ(gr->Area().GetHitRect().bottom, 8);
    const auto grCalls = Drawn(*gr);
    ASSERT_EQ(grCalls.size(), 1u);
    EXPECT_EQ(grCalls[0].at.x, 10 + 30 - 4);
    EXPECT_EQ(grCalls[0].at.y, 20 + 40 - 2);
}

// Numbers draw from their right edge and bottom: each digit at (pen - 6, y - 8), the pen moving
// 6 - 1 to the left; the minus sign after the digits.
TEST_F(ScreenWordsTest, NumbersOfEitherKindDrawTheirDigitsFromTheRight)
{
    ASSERT_NE(panel, nullptr);
    // By <num> children and as symbols of either kind alike (the kind is not read).
    for (const char* name : {"n1", "n_symbol", "ns_sprite", "ns_symbol"}) {
        SCOPED_TRACE(name);
        auto* n = Child<CNumberObject>(name);
        ASSERT_NE(n, nullptr);
        n->SetValue(-42);
        const auto calls = Drawn(*n);
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_TRUE(SameRect(calls[0].rect, DigitRect(2)));
        EXPECT_EQ(calls[0].at.x, 210 - 6);
        EXPECT_EQ(calls[0].at.y, 70 - 8);
        EXPECT_TRUE(SameRect(calls[1].rect, DigitRect(4)));
        EXPECT_EQ(calls[1].at.x, 205 - 6);
        EXPECT_TRUE(SameRect(calls[2].rect, kRectMinus));
        EXPECT_EQ(calls[2].at.x, 200 - 4);
        n->SetValue(7);
        n->SetShowPlus(true);
        const auto plus = Drawn(*n);
        ASSERT_EQ(plus.size(), 2u);
        EXPECT_TRUE(SameRect(plus[1].rect, kRectPlus));
    }
    // Two names: a number switch with a set of digits per name.
    auto* n2 = Child<CNumberSwitch>("n2");
    ASSERT_NE(n2, nullptr);
    EXPECT_EQ(n2->DigitSetCount(), 2);
}

TEST_F(ScreenWordsTest, TextsTakeTheirFontSideColourAndType)
{
    ASSERT_NE(panel, nullptr);
    struct Face {
        const char* name;
        std::string face;
        int weight;
    };
    const Face faces[] = {
        {"t_gothic", SJIS("ＭＳ ゴシック"), 300},
        {"t_pgothic", SJIS("ＭＳ Ｐゴシック"), 300},
        {"t_pmincho", SJIS("ＭＳ Ｐ明朝"), 700},
        {"t_default", SJIS("ＭＳ 明朝"), 700},
    };
    for (const Face& f : faces) {
        SCOPED_TRACE(f.name);
        auto* text = Child<CTextObject>(f.name);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Renderer().GetFaceName(), f.face);
        EXPECT_EQ(text->Renderer().GetWeight(), f.weight);
    }
    // NORMAL: a plain text, its size, its colour as 0x00BBGGRR, and the line break of \n (the
    // blank kept: a definition's text is read as written).
    auto* gothic = Child<CTextObject>("t_gothic");
    EXPECT_EQ(dynamic_cast<CHoverText*>(gothic), nullptr);
    EXPECT_EQ(dynamic_cast<CSizedText*>(gothic), nullptr);
    EXPECT_EQ(gothic->GetLabelText(), "Plain words\nline");
    EXPECT_EQ(gothic->Renderer().GetHeight(), 12);
    EXPECT_EQ(gothic->Renderer().GetTextColor(), 0x302010u);
    EXPECT_EQ(gothic->GetAnchorOffset(), 0);
    // The default text: size 14, colour 0x36393F, left, and nothing rendered for no text.
    auto* plain = Child<CTextObject>("t_default");
    EXPECT_EQ(plain->Renderer().GetHeight(), 14);
    EXPECT_EQ(plain->Renderer().GetTextColor(), 0x36393Fu);
    EXPECT_EQ(plain->GetLabelText(), "");
    // CENTER and RIGHT anchor the text on its x: half the extent, and the whole.
    auto* popup = Child<CHoverText>("t_pgothic");
    ASSERT_NE(popup, nullptr);
    int w = 0, h = 0;
    popup->GetTextSize(w, h);
    ASSERT_GT(w, 0);
    EXPECT_EQ(popup->GetAnchorOffset(), w / 2);
    auto* sized = Child<CSizedText>("t_pmincho");
    ASSERT_NE(sized, nullptr);
    sized->GetTextSize(w, h);
    ASSERT_GT(w, 0);
    EXPECT_EQ(sized->GetAnchorOffset(), w);
    const auto calls = Drawn(*sized);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].at.x, 10 + 300 - w);
    EXPECT_EQ(calls[0].at.y, 20 + 50);
    const auto popupCalls = Drawn(*popup);
    ASSERT_EQ(popupCalls.size(), 1u);
    EXPECT_EQ(popupCalls[0].at.x, 10 + 300 - popup->GetAnchorOffset());

    // The name form stands for the definition, placed as the definition builds it: not by the
    // widget. A definition of type POPUP or NORMAL is a hover text with the popup as its
    // tooltip; SIZE a sized text.
    auto* named = Child<CHoverText>("t_named");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetLabelText(), "Body");
    EXPECT_EQ(named->Area().GetTooltipText(), "Tip");
    EXPECT_EQ(named->Renderer().GetHeight(), 16);
    EXPECT_EQ(named->Renderer().GetTextColor(), 0x0080FFu);
    CDrawState state;
    named->GetDrawState(state, false);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 0);
    EXPECT_NE(Child<CHoverText>("t_named_normal"), nullptr);
    // A definition's defaults: MINCHO, size 14, left, black.
    auto* namedSize = Child<CSizedText>("t_named_size");
    ASSERT_NE(namedSize, nullptr);
    EXPECT_EQ(namedSize->GetLabelText(), "Big");
    EXPECT_EQ(namedSize->Renderer().GetFaceName(), SJIS("ＭＳ 明朝"));
    EXPECT_EQ(namedSize->Renderer().GetHeight(), 14);
    EXPECT_EQ(namedSize->Renderer().GetTextColor(), 0u);
    EXPECT_EQ(namedSize->GetAnchorOffset(), 0);
}

TEST_F(ScreenWordsTest, PanelsRingsObjectsCountersGaugesAndFaces)
{
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dynamic_cast<CCtrlPanel*>(panel.get()), nullptr);
    CDrawState state;
    panel->GetDrawState(state, false);
    EXPECT_EQ(state.x, 10);
    EXPECT_EQ(state.y, 20);
    auto* ctrl = Child<CCtrlPanel>("sub");
    ASSERT_NE(ctrl, nullptr);
    EXPECT_NE(dynamic_cast<CStateButton*>(ctrl->FindChild("x")), nullptr);
    // The ring: its place, radius and frames, an item per widget; and the defaults.
    // A child is placed by its widget (here at (0, 0)), whatever its definition's place.
    ASSERT_NE(Child<CCircleMenu>("ring"), nullptr);
    Child<CCircleMenu>("ring")->GetDrawState(state, false);
    EXPECT_EQ(state.x, 0);
    auto ring = Make<CCircleMenu>("RING");
    ASSERT_NE(ring, nullptr);
    ring->GetDrawState(state, false);
    EXPECT_EQ(state.x, 320);
    EXPECT_EQ(state.y, 240);
    EXPECT_EQ(ring->GetRadius(), 40);
    EXPECT_EQ(ring->GetIntroFrames(), 6);
    EXPECT_EQ(ring->GetExitFrames(), 3);
    ASSERT_NE(ring->FindItem("A"), nullptr);
    ASSERT_NE(ring->FindItem("B"), nullptr);
    auto bare = Make<CCircleMenu>("RING_DEFAULT");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetRadius(), 9);
    EXPECT_EQ(bare->GetIntroFrames(), 10);
    EXPECT_EQ(bare->GetExitFrames(), 5);
    // The empty shells of <obj>, by type (TASK when none is named).
    EXPECT_NE(Child<CStateButton>("o_button"), nullptr);
    EXPECT_EQ(Child<CKeepButton>("o_button"), nullptr);
    EXPECT_NE(Child<CKeepButton>("o_keep"), nullptr);
    EXPECT_NE(Child<CHoverGraphic>("o_graphic"), nullptr);
    for (const char* name : {"o_task", "o_default"}) {
        CGuiObject* o = panel->FindChild(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ(dynamic_cast<CButton*>(o), nullptr) << name;
        EXPECT_EQ(dynamic_cast<CGraphicObject*>(o), nullptr) << name;
    }
    // The counter: turn 25 is its warning threshold, the child's turn 50 replaces it; the max and
    // the slash where the definition puts them.
    auto* remain = Child<CRemainObject>("remain");
    ASSERT_NE(remain, nullptr);
    EXPECT_EQ(remain->GetThreshold(), 25);
    EXPECT_EQ(Child<CRemainObject>("remain_turn")->GetThreshold(), 50);
    remain->Max().GetDrawState(state, false);
    EXPECT_EQ(state.x, 60);
    EXPECT_EQ(state.y, 1);
    remain->Slash().GetDrawState(state, false);
    EXPECT_EQ(state.x, 30);
    EXPECT_EQ(state.y, 2);
    EXPECT_TRUE(SameRect(std::optional<Rect>(remain->Slash().GetSprite().rect), kRectC));
    remain->Max().SetValue(200);
    remain->SetValue(50);  // 0.25: the warning digits
    EXPECT_EQ(remain->Current().GetSelectedDigits(), 1);
    remain->SetValue(51);
    EXPECT_EQ(remain->Current().GetSelectedDigits(), 0);
    auto bareRemain = Make<CRemainObject>("REMAIN_BARE");
    ASSERT_NE(bareRemain, nullptr);
    EXPECT_FALSE(bareRemain->Max().IsVisible());
    EXPECT_FALSE(bareRemain->Max().IsActive());
    EXPECT_FALSE(bareRemain->Slash().IsVisible());
    // Gauges: the counter placed, the left flag and its override; a right-anchored bar keeps its
    // right end: 30 of 120 scales the 100-pixel bar to 64/256 and moves it to x 75.
    auto* gauge = Child<CGauge>("gauge");
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->IsLeftAnchored());
    ASSERT_NE(gauge->GetCounter(), nullptr);
    gauge->GetCounter()->GetDrawState(state, false);
    EXPECT_EQ(state.x, 3);
    EXPECT_EQ(state.y, 4);
    auto* right = Child<CGauge>("gauge_right");
    ASSERT_NE(right, nullptr);
    EXPECT_FALSE(right->IsLeftAnchored());
    right->SetMaxAndValue(30, 120);
    right->Bar().GetDrawState(state, false);
    EXPECT_EQ(state.width, 64);
    EXPECT_EQ(state.x, 75);
    EXPECT_TRUE(Child<CGauge>("gauge_left")->IsLeftAnchored());
    auto defRight = Make<CGauge>("GAUGE_RIGHT");
    ASSERT_NE(defRight, nullptr);
    EXPECT_FALSE(defRight->IsLeftAnchored());
    // Faces and names face as written.
    ASSERT_NE(Child<CFaceObject>("face_l"), nullptr);
    EXPECT_FALSE(Child<CFaceObject>("face_l")->IsToward());
    EXPECT_EQ(Child<CFaceObject>("face_l")->GetBattle(), 1);
    EXPECT_TRUE(Child<CFaceObject>("face_r")->IsToward());
    EXPECT_EQ(Child<CFaceObject>("face_r")->GetBattle(), 0);
    ASSERT_NE(Child<CNameGraphic>("name_l"), nullptr);
    EXPECT_FALSE(Child<CNameGraphic>("name_l")->IsToward());
    EXPECT_TRUE(Child<CNameGraphic>("name_r")->IsToward());
}

// The action's state item holds its draw state as written in percent and degrees; its tween
// runs from the start to the end state over its frames.
TEST_F(ScreenWordsTest, AnActionHoldsItsStatesAndTweensItsPanel)
{
    auto action = Make<CPanelAction>("ACT");
    ASSERT_NE(action, nullptr);
    EXPECT_NE(dynamic_cast<CCtrlPanel*>(action->GetPanel()), nullptr);
    ASSERT_EQ(action->HolderCount(), 2);
    CDrawState s;
    action->GetStateHolder(0)->GetDrawState(s, false);
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(s.y, 6);
    EXPECT_EQ(s.alpha, 127);   // 50 x 255 / 100
    EXPECT_EQ(s.width, 512);   // 200 x 256 / 100
    EXPECT_EQ(s.height, 128);  // 50 x 256 / 100
    EXPECT_EQ(s.angle, 127);   // 90 x 511 / 360
    auto* tween = dynamic_cast<CTweenHolder*>(action->GetStateHolder(1));
    ASSERT_NE(tween, nullptr);
    tween->GetDrawState(s, false);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.alpha, 255);
    for (int i = 0; i < 4; ++i)
        tween->Update(t.Update());
    EXPECT_TRUE(tween->IsFinished());
    tween->GetDrawState(s, false);
    EXPECT_EQ(s.x, 40);
    EXPECT_EQ(s.y, 20);
    EXPECT_EQ(s.angle, 511);  // 360 x 511 / 360
}

// Which symbol's sprite each frame of a clip draws (its rectangle's left edge), -1 for none.
std::vector<int> Lefts(const std::vector<test::BlitCall>& calls)
{
    std::vector<int> out;
    for (const test::BlitCall& c : calls)
        out.push_back(c.rect ? c.rect->left : -1);
    return out;
}

TEST_F(ScreenWordsTest, ClipsOfEachKindPlayTheirLayers)
{
    CSymbolManager& symbols = def.GetSymbols();
    const int b = kRectB.left, c = kRectC.left;
    // NORMAL: the short layer ends after its three frames and draws nothing until the long one
    // ends; then the clip rewinds in that update and both show their first keyframes.
    std::unique_ptr<CMovieClip> normal(dynamic_cast<CMovieClip*>(symbols.CreateInstanceByName("C_NORMAL")));
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->GetKind(), 0);
    std::vector<std::vector<int>> frames;
    for (int f = 0; f < 6; ++f)
        frames.push_back(Lefts(Frame(*normal)));
    EXPECT_EQ(frames, (std::vector<std::vector<int>>{{c, c}, {b, b}, {c}, {b}, {b, b}, {c, c}}));
    EXPECT_FALSE(normal->IsFinished());
    // DEMO: finished after the long layer's fifth frame, and nothing drawn from then on.
    std::unique_ptr<CMovieClip> demo(dynamic_cast<CMovieClip*>(symbols.CreateInstanceByName("C_DEMO")));
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->GetKind(), 1);
    for (int f = 0; f < 5; ++f)
        Frame(*demo);
    EXPECT_TRUE(demo->IsFinished());
    EXPECT_TRUE(Frame(*demo).empty());
    EXPECT_TRUE(demo->IsFinished());
    // BORN: the layer's place turns with the clip: at a quarter turn the holder at local (10, 0)
    // draws at the clip's place + (0, 10). Its keyframe of length -1 holds.
    std::unique_ptr<CMovieClip> born(dynamic_cast<CMovieClip*>(symbols.CreateInstanceByName("C_BORN")));
    ASSERT_NE(born, nullptr);
    EXPECT_EQ(born->GetKind(), 2);
    born->SetX(100);
    born->SetY(50);
    born->SetAngle(128);
    for (int f = 0; f < 3; ++f) {
        const auto calls = Frame(*born);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].at.x, 100);
        EXPECT_EQ(calls[0].at.y, 60);
    }
    // The tween: from (0, 0) to (40, 20) over 4 frames, stepped in each update before it is
    // drawn; the clip rewinds in the update that passes its end.
    std::unique_ptr<CMovieClip> tween(dynamic_cast<CMovieClip*>(symbols.CreateInstanceByName("C_TWEEN")));
    ASSERT_NE(tween, nullptr);
    std::vector<std::pair<int, int>> places;
    for (int f = 0; f < 5; ++f) {
        const auto calls = Frame(*tween);
        ASSERT_EQ(calls.size(), 1u);
        places.emplace_back(calls[0].at.x, calls[0].at.y);
    }
    EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{10, 5}, {20, 10}, {30, 15}, {0, 0}, {10, 5}}));
    // "*" has no symbol: the keyframe shows the one before.
    std::unique_ptr<CMovieClip> star(dynamic_cast<CMovieClip*>(symbols.CreateInstanceByName("C_STAR")));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(Lefts(Frame(*star)), std::vector<int>{b});
    EXPECT_EQ(Lefts(Frame(*star)), std::vector<int>{b});
}

TEST_F(ScreenWordsTest, FrameScriptTagsPlaySoundAndMusicAndStopOrEndTheClip)
{
    CSymbolManager& symbols = def.GetSymbols();
    std::unique_ptr<CMovieClip> clip(dynamic_cast<CMovieClip*>(symbols.CreateInstanceByName("C_SOUND")));
    ASSERT_NE(clip, nullptr);
    // PLAY_N starts the knock even while it plays; <sewait> holds until it has stopped.
    Frame(*clip);
    ASSERT_FALSE(sounds.log.empty());
    EXPECT_EQ(sounds.log.back(), "Play 3");
    for (int f = 0; f < 3; ++f)
        Frame(*clip);
    EXPECT_EQ(sounds.log.back(), "Play 3");  // still waiting
    sounds.Sound(3)->Stop();
    // The wait lets go; <se> without ctrl= plays (PLAY: only when stopped); <bgm> PLAY starts
    // the track; <no/> and the battle tags (four keyframes) do nothing; then G_C, then <stop/>:
    // ten one-frame steps.
    int stoppedAfter = 0;
    std::vector<int> before;
    for (int f = 1; f <= 20 && stoppedAfter == 0; ++f) {
        before = Lefts(Frame(*clip));
        if (clip->GetState() == 1)
            stoppedAfter = f;
    }
    EXPECT_EQ(stoppedAfter, 10);
    EXPECT_EQ(sounds.log.back(), "PlayIfStopped 3");
    EXPECT_EQ(music.GetState(), CBgmPlayer::Playing);
    EXPECT_EQ(music.GetTrack(), 2);
    EXPECT_FALSE(clip->IsActive());
    EXPECT_TRUE(IsIdleOrInactive(clip.get()));
    // Frozen: the other layer stays on its keyframe of that frame.
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(Lefts(Frame(*clip)), before);
    EXPECT_EQ(Lefts(Frame(*clip)), before);
    // <end/>: state 2 after the first keyframe's two frames, and the NORMAL clip rewinds at once.
    std::unique_ptr<CMovieClip> end(dynamic_cast<CMovieClip*>(symbols.CreateInstanceByName("C_END")));
    ASSERT_NE(end, nullptr);
    std::vector<std::vector<int>> frames;
    for (int f = 0; f < 6; ++f)
        frames.push_back(Lefts(Frame(*end)));
    const int b = kRectB.left, c = kRectC.left;
    EXPECT_EQ(frames, (std::vector<std::vector<int>>{{b, c}, {c}, {b, c}, {b, c}, {c}, {b, c}}));
}

} // namespace
} // namespace VDR
