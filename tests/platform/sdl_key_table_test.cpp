#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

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

// The codes of the first keyboard run along its keys in order, from Escape (1) to the keypad's
// period (0x53); a key of the later keyboards that shares a code with one of those keys (the
// right-hand Ctrl and Alt, the arrows, the block above them, the keypad's Enter and slash) has
// that key's code with 0x80 added.
TEST(SdlKeyTable, TheCodesRunAlongTheFirstKeyboardAndItsDoublesAddTheHighBit)
{
    const std::vector<SDL_Scancode> firstKeyboard = {
        SDL_SCANCODE_ESCAPE, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
        SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0, SDL_SCANCODE_MINUS,
        SDL_SCANCODE_EQUALS, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_TAB, SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E,
        SDL_SCANCODE_R, SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P,
        SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_RETURN, SDL_SCANCODE_LCTRL, SDL_SCANCODE_A,
        SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K,
        SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_GRAVE, SDL_SCANCODE_LSHIFT,
        SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_B,
        SDL_SCANCODE_N, SDL_SCANCODE_M, SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH,
        SDL_SCANCODE_RSHIFT, SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_LALT, SDL_SCANCODE_SPACE, SDL_SCANCODE_CAPSLOCK,
        SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4, SDL_SCANCODE_F5, SDL_SCANCODE_F6,
        SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_NUMLOCKCLEAR,
        SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9, SDL_SCANCODE_KP_MINUS,
        SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_1,
        SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_PERIOD};
    for (size_t i = 0; i < firstKeyboard.size(); ++i)
        EXPECT_EQ(DirectInputKeyOfScancode(firstKeyboard[i]), static_cast<int>(i) + 1) << SDL_GetScancodeName(firstKeyboard[i]);

    struct Double {
        SDL_Scancode key, sharesWith;
    };
    const Double doubles[] = {
        {SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_RETURN},     {SDL_SCANCODE_RCTRL, SDL_SCANCODE_LCTRL},
        {SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_SLASH},     {SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_KP_MULTIPLY},
        {SDL_SCANCODE_RALT, SDL_SCANCODE_LALT},           {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7},
        {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8},             {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9},
        {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4},           {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6},
        {SDL_SCANCODE_END, SDL_SCANCODE_KP_1},            {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2},
        {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3},       {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0},
        {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD},
    };
    for (const Double& d : doubles)
        EXPECT_EQ(DirectInputKeyOfScancode(d.key), DirectInputKeyOfScancode(d.sharesWith) | 0x80)
            << SDL_GetScancodeName(d.key);

    // The keys added after the first keyboard, each with a code of its own.
    const std::pair<SDL_Scancode, int> later[] = {
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},           {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_LANG3, 0x70},          {SDL_SCANCODE_INTERNATIONAL1, 0x73}, {SDL_SCANCODE_INTERNATIONAL4, 0x79},
        {SDL_SCANCODE_INTERNATIONAL5, 0x7B}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_KP_EQUALS, 0x8D},
        {SDL_SCANCODE_PAUSE, 0xC5},          {SDL_SCANCODE_LGUI, 0xDB},           {SDL_SCANCODE_RGUI, 0xDC},
        {SDL_SCANCODE_APPLICATION, 0xDD},
    };
    for (const auto& [key, code] : later)
        EXPECT_EQ(DirectInputKeyOfScancode(key), code) << SDL_GetScancodeName(key);
}

} // namespace
} // namespace platform
