// A screen's pictures asked for ahead of it: the files the object of a definition shows, in the
// order its build meets them, and the asks the picture store's worker decodes, so that building
// the screen later reads and converts none of them on the game thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/draw/planes/image_loader.h"
#include "engine/draw/planes/picture_store.h"
#include "game/gui/gui_def.h"
#include "game/gui/screen_pictures_ahead.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/platform/bmp_builder.h"

namespace VDR {
namespace {

using orvascoEngine::CPictureStore;

// Pictures BACK 64x48, VEIL 32x32, PART 16x8, SPARE 8x8, each on a graphic NAME_G; the button
// BTN_B shows PART_G. SCREEN shows BACK, a nested panel INNER (PART through the button) and
// VEIL; OTHER shows SPARE; WIDE shows five pictures of its own.
class ScreenPicturesAheadTest : public ::testing::Test {
protected:
    ScreenPicturesAheadTest()
    {
        std::string planes = "<?xml version=\"1.0\"?><planedef>";
        std::string sprites = "<spritedef><planedef src=\"" + folder.Path("planes.xml") + "\"/>";
        std::string symbols = "<symbol><spritedef src=\"" + folder.Path("sprites.xml") + "\"/>";
        for (const Picture& p : kPictures) {
            testfixture::BmpLayout bmp;
            bmp.width = p.width;
            bmp.height = p.height;
            bmp.pixels.resize(static_cast<std::size_t>(p.width) * 3 * p.height);
            for (std::size_t i = 0; i < bmp.pixels.size(); ++i)
                bmp.pixels[i] = static_cast<std::uint8_t>(i * 7 + p.width);
            const std::string name = p.name;
            folder.Write(name + ".bmp", testfixture::BuildBmp(bmp));
            planes += "<plane name=\"" + name + "\" src=\"" + File(name) + "\"/>";
            sprites += "<sprite name=\"" + name + "\"><plane name=\"" + name + "\"/><rect left=\"0\" top=\"0\" right=\"" +
                       std::to_string(p.width) + "\" bottom=\"" + std::to_string(p.height) + "\"/></sprite>";
            symbols += "<graphic name=\"" + name + "_G\"><sprite name=\"" + name + "\"/></graphic>";
        }
        symbols += "<button name=\"BTN_B\"><range left=\"0\" top=\"0\" right=\"16\" bottom=\"8\"/>"
                   "<symbol name=\"PART_G\"/><symbol name=\"PART_G\"/><symbol name=\"PART_G\"/></button>";
        Write("planes.xml", planes + "</planedef>");
        Write("sprites.xml", sprites + "</spritedef>");
        Write("symbols.xml", symbols + "</symbol>");
        screens = Write("screens.xml",
                        "<interface><symboldef src=\"" + folder.Path("symbols.xml") +
                            "\"/>"
                            "<panel name=\"INNER\"><widget name=\"B\"><button symbol=\"BTN_B\"/></widget></panel>"
                            "<panel name=\"SCREEN\"><widget name=\"BACK\"><symbol name=\"BACK_G\"/></widget>"
                            "<widget name=\"INNER\"><panel name=\"INNER\"/><pos x=\"4\" y=\"4\"/></widget>"
                            "<widget name=\"VEIL\"><symbol name=\"VEIL_G\"/></widget></panel>"
                            "<panel name=\"OTHER\"><widget name=\"S\"><symbol name=\"SPARE_G\"/></widget></panel>"
                            "<panel name=\"WIDE\"><widget name=\"A\"><symbol name=\"SPARE_G\"/></widget>"
                            "<widget name=\"B\"><symbol name=\"PART_G\"/></widget>"
                            "<widget name=\"C\"><symbol name=\"VEIL_G\"/></widget>"
                            "<widget name=\"D\"><symbol name=\"BACK_G\"/></widget>"
                            "<widget name=\"E\"><symbol name=\"EDGE_G\"/></widget></panel>"
                            "</interface>");
    }
    ~ScreenPicturesAheadTest() override
    {
        for (const Picture& p : kPictures)
            CPictureStore::Instance().Drop(File(p.name));
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        return folder.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    std::string File(const std::string& name) const { return folder.Path(name + ".bmp"); }

    struct Picture {
        const char* name;
        int width;
        int height;
    };
    static constexpr Picture kPictures[] = {
        {"BACK", 64, 48}, {"VEIL", 32, 32}, {"PART", 16, 8}, {"SPARE", 8, 8}, {"EDGE", 4, 2}};

    testfixture::TempFolder folder;
    std::string screens;
};

TEST_F(ScreenPicturesAheadTest, TheFilesAreThoseTheObjectShowsInTheOrderItsBuildMeetsThem)
{
    CGuiDef definitions;
    definitions.LoadFile(screens);
    // The screen's own pictures first, then its panel's (the button's symbol followed), each once.
    EXPECT_EQ(definitions.PicturesOf("SCREEN"), (std::vector<std::string>{File("BACK"), File("VEIL"), File("PART")}));
    EXPECT_EQ(definitions.PicturesOf("OTHER"), std::vector<std::string>{File("SPARE")});
    EXPECT_TRUE(definitions.PicturesOf("NOWHERE").empty());
    EXPECT_EQ(CScreenPicturesAhead::Instance().Read(screens, "SCREEN"), 3u);
}

TEST_F(ScreenPicturesAheadTest, AskedPicturesAreDecodedByTheWorkerAndTheScreensBuildTakesThem)
{
    testfixture::ScopedDisplay display(orvascoEngine::XRGB8888);
    CPictureStore& store = CPictureStore::Instance();
    const CPictureStore::Counts before = store.GetCounts();
    ASSERT_EQ(CScreenPicturesAhead::Instance().Ask(screens, "SCREEN"), 3u);
    for (const char* name : {"BACK", "VEIL", "PART"})
        EXPECT_TRUE(store.Holds(File(name))) << name;
    EXPECT_FALSE(store.Holds(File("SPARE"))) << "a picture the screen does not show was asked for";
    // Asked already: nothing more.
    EXPECT_EQ(CScreenPicturesAhead::Instance().Ask(screens, "SCREEN"), 0u);
    store.WaitUntilIdle();

    const int written = orvascoEngine::PicturesWrittenOnThisThread();
    CGuiDef definitions;
    definitions.LoadFile(screens);
    std::unique_ptr<CGuiObject> screen(definitions.CreateObject("SCREEN"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(orvascoEngine::PicturesWrittenOnThisThread(), written) << "the build decoded a picture itself";
    EXPECT_EQ(store.GetCounts().taken - before.taken, 3);
    for (const char* name : {"BACK", "VEIL", "PART"})
        EXPECT_FALSE(store.Holds(File(name))) << name << " was left in the store";
}

// The store keeps a few pictures asked for ahead: a screen of more asks for the first it meets.
TEST_F(ScreenPicturesAheadTest, AScreenOfMorePicturesThanTheStoreKeepsAsksForTheFirst)
{
    testfixture::ScopedDisplay display(orvascoEngine::XRGB8888);
    ASSERT_EQ(CPictureStore::kMaxPictures, 4u);
    EXPECT_EQ(CScreenPicturesAhead::Instance().Ask(screens, "WIDE"), 4u);
    CPictureStore& store = CPictureStore::Instance();
    for (const char* name : {"SPARE", "PART", "VEIL", "BACK"})
        EXPECT_TRUE(store.Holds(File(name))) << name;
    EXPECT_FALSE(store.Holds(File("EDGE")));
}

} // namespace
} // namespace VDR
