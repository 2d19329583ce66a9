/*
 * Checks how an extension becomes a plugin path, which extensions are refused, and a full load,
 * query and decode through the test plugin's entries.
 */
#include "platform/image_plugin.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ImagePlugin, PathIsAbsoluteBesideTheExecutable)
{
    std::string path = ImagePluginPath("tst");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_NE(path.find("/SPI/iftst.spi"), std::string::npos);
    // The suffix must also end the path: the distance from its last occurrence to the end equals
    // its own length.
    EXPECT_EQ(path.size() - path.rfind("/SPI/iftst.spi"), std::string("/SPI/iftst.spi").size());
}

TEST(ImagePlugin, ExtensionsThatCouldLeaveTheFolderAreRefused)
{
    for (const char* bad : {"", "../x", "a/b", "a\\b", "x.y"})
        EXPECT_TRUE(ImagePluginPath(bad).empty()) << bad;
    EXPECT_EQ(ImagePlugin::Load("../tests/SPI/iftst"), nullptr);
}

TEST(ImagePlugin, LoadsTheTestPluginAndItsThreeEntries)
{
    auto plugin = ImagePlugin::Load("tst");
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(plugin->isSupported, nullptr);
    // Bytes 4 to 7 and 8 to 11, read as little-endian numbers, are the 3 and 2 expected below as
    // width and height.
    char data[16] = {'T', 'S', 'T', 'P', 3, 0, 0, 0, 2, 0, 0, 0, 0x11, 0x22, 0x33, 0};
    EXPECT_EQ(plugin->isSupported(nullptr, data) != 0, true);
    PluginPictureInfo info{};
    EXPECT_EQ(plugin->getPictureInfo(data, sizeof data, 1, &info), 0);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    void* bmi = nullptr;
    void* bits = nullptr;
    EXPECT_EQ(plugin->getPicture(data, sizeof data, 1, &bmi, &bits, nullptr, 0), 0);
    // Both blocks that getPicture hands out belong to the caller, who releases each one
    // separately.
    FreePluginMemory(bmi);
    FreePluginMemory(bits);
    EXPECT_EQ(ImagePlugin::Load("none"), nullptr);
}

} // namespace
} // namespace platform
