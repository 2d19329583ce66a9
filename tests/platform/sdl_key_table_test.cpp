#include <gtest/gtest.h>

#include "platform/sdl_window_system.h"

namespace platform {
namespace {

// SDL scancodes are the USB keyboard usage numbers; the game's key tests use DirectInput codes.
TEST(SdlKeyTable, ScancodesMapToTheDirectInputCodesTheGameTests)
{
    struct Case {
        int scancode;
        int key;
    };
    const Case cases[] = {
        {41, 0x01},  // Escape
        {224, 29},   // left Ctrl
        {228, 157},  // right Ctrl
        {60, 61},    // F3
        {61, 62},    // F4
        {63, 64},    // F6
        {15, 0x26},  // L
        {4, 0x1E},   // A
        {40, 0x1C},  // Return
        {44, 0x39},  // Space
        {82, 0xC8},  // Up
        {81, 0xD0},  // Down
        {80, 0xCB},  // Left
        {79, 0xCD},  // Right
        {88, 0x9C},  // keypad Enter
        {0, 0},      // unknown
        {-1, 0},     // outside the table
        {100000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectInputKeyOfScancode(c.scancode), c.key) << c.scancode;
}

} // namespace
} // namespace platform
