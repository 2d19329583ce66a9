// The mouse as the game reads it once a frame, fed by events pushed into SDL (dummy video
// driver): clicks faster than a frame, several clicks in one frame and a drag all arrive, each
// at the position of its own event.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/app_manager.h"
#include "engine/window/mouse_input.h"
#include "engine/window/window.h"
#include "platform/sdl_window_system.h"
#include "tests/engine/window/window_fixture.h"

namespace orvascoEngine {
namespace {

using testing_window::FakeApplication;

class SdlMouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        window = std::make_unique<CWindow>(sdl);
        app = std::make_unique<FakeApplication>(window.get());
        CAppManager::AddApp(app.get());
        CAppWindowOptions options;
        ASSERT_EQ(window->Create(options, nullptr), 0);
        ASSERT_EQ(sdl.SetMode(false, 640, 480, 32), 0);
        windowId = SDL_GetWindowID(reinterpret_cast<SDL_Window*>(sdl.GetWindow()));
        mouse = std::make_unique<CMouseInput>(sdl);
        // Whatever the window's opening queued goes before the test's own events.
        window->PumpMessages();
        mouse->Update();
        mouse->Update();
        ASSERT_FALSE(mouse->IsGuarding());
    }
    void TearDown() override
    {
        mouse.reset();
        CAppManager::RemoveApp(app.get());
        app.reset();
        window.reset();
        sdl.CloseWindow();
    }

    void Button(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = windowId;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void Motion(int x, int y, Uint32 buttons)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = windowId;
        event.motion.state = buttons;
        event.motion.x = x;
        event.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // The pointer crossing the window's border (SDL_WINDOWEVENT_LEAVE or _ENTER).
    void Crossing(Uint8 what)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = windowId;
        event.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // Whether the game reads the pointer outside the 640 x 480 client area.
    bool PointerOutside()
    {
        int x = 0, y = 0;
        mouse->GetPos(&x, &y);
        return x < 0 || x >= 640 || y < 0 || y >= 480;
    }

    // One frame: the window takes its messages, then the mouse is read. What the game sees of
    // the left button, and where.
    std::string Frame()
    {
        window->PumpMessages();
        mouse->Update();
        int x = 0, y = 0;
        mouse->GetPos(&x, &y);
        std::string what = mouse->IsLeftPushed() ? "pushed" : mouse->IsLeftReleased() ? "released"
                           : mouse->IsLeftDown()  ? "held"
                                                  : "up";
        return what + "@" + std::to_string(x) + "," + std::to_string(y);
    }

    platform::SdlWindowSystem sdl;
    std::unique_ptr<CWindow> window;
    std::unique_ptr<FakeApplication> app;
    std::unique_ptr<CMouseInput> mouse;
    Uint32 windowId = 0;
};

TEST_F(SdlMouseTest, APressAndReleaseWithinOneFrameAreSeenInTurn)
{
    Motion(200, 150, 0);
    Button(true, 200, 150);
    Button(false, 200, 150);
    EXPECT_EQ(Frame(), "pushed@200,150");
    EXPECT_EQ(Frame(), "released@200,150");
    EXPECT_EQ(Frame(), "up@200,150");

    // The right button likewise, and the left one is not touched by it.
    Button(true, 50, 60, SDL_BUTTON_RIGHT);
    Button(false, 50, 60, SDL_BUTTON_RIGHT);
    window->PumpMessages();
    mouse->Update();
    EXPECT_TRUE(mouse->IsRightPushed());
    EXPECT_FALSE(mouse->IsLeftDown());
    mouse->Update();
    EXPECT_TRUE(mouse->IsRightReleased());
    mouse->Update();
    EXPECT_FALSE(mouse->IsRightDown());
    EXPECT_FALSE(mouse->IsRightReleased());
}

TEST_F(SdlMouseTest, TwoClicksInOneFrameEachCountOnceWhereTheyWereMade)
{
    Button(true, 100, 100);
    Button(false, 100, 100);
    Motion(300, 220, 0);
    Button(true, 300, 220);
    Button(false, 300, 220);
    Motion(310, 230, 0);
    std::vector<std::string> seen;
    for (int frame = 0; frame < 5; ++frame)
        seen.push_back(Frame());
    EXPECT_EQ(seen, (std::vector<std::string>{"pushed@100,100", "released@100,100", "pushed@300,220",
                                              "released@300,220", "up@310,230"}));
}

TEST_F(SdlMouseTest, ADragFollowsThePointerAndEndsWhereReleased)
{
    Motion(40, 40, 0);
    EXPECT_EQ(Frame(), "up@40,40");
    Button(true, 40, 40);
    EXPECT_EQ(Frame(), "pushed@40,40");
    Motion(60, 45, SDL_BUTTON_LMASK);
    EXPECT_EQ(Frame(), "held@60,45");
    Motion(70, 48, SDL_BUTTON_LMASK);
    Motion(90, 50, SDL_BUTTON_LMASK);
    EXPECT_EQ(Frame(), "held@90,50");
    Button(false, 90, 50);
    EXPECT_EQ(Frame(), "released@90,50");
    EXPECT_EQ(Frame(), "up@90,50");
}

TEST_F(SdlMouseTest, ThePointerIsWhereTheWindowsLastEventPutIt)
{
    Motion(123, 321, 0);
    EXPECT_EQ(Frame(), "up@123,321");
    // Moving the pointer from the program is seen at once.
    mouse->SetPos(500, 60);
    EXPECT_EQ(Frame(), "up@500,60");
    // A release outside the window (the button was held while the pointer left) lets go.
    Button(true, 600, 400);
    EXPECT_EQ(Frame(), "pushed@600,400");
    Motion(700, 400, SDL_BUTTON_LMASK);
    Button(false, 700, 400);
    EXPECT_EQ(Frame(), "released@700,400");
}

TEST_F(SdlMouseTest, APointerThatLeftTheWindowIsOutsideItUntilItComesBack)
{
    // No motion event comes while the pointer is away, so the last one must not stand for it:
    // the game would go on hovering whatever lay under the pointer's last place.
    Motion(300, 200, 0);
    EXPECT_EQ(Frame(), "up@300,200");
    Crossing(SDL_WINDOWEVENT_LEAVE);
    Frame();
    EXPECT_TRUE(PointerOutside());
    Frame();
    EXPECT_TRUE(PointerOutside()) << "still away a frame later";
    // Back in: the first motion places it again.
    Crossing(SDL_WINDOWEVENT_ENTER);
    Motion(20, 470, 0);
    EXPECT_EQ(Frame(), "up@20,470");

    // A release just before leaving is still seen, and the button stays up while away; a click
    // after coming back is a click where it is made.
    Button(true, 100, 100);
    EXPECT_EQ(Frame(), "pushed@100,100");
    Button(false, 100, 100);
    Crossing(SDL_WINDOWEVENT_LEAVE);
    EXPECT_EQ(Frame(), "released@100,100");
    Frame();
    EXPECT_TRUE(PointerOutside());
    EXPECT_FALSE(mouse->IsLeftDown());
    Crossing(SDL_WINDOWEVENT_ENTER);
    Motion(400, 300, 0);
    Button(true, 400, 300);
    EXPECT_EQ(Frame(), "pushed@400,300");

    // The program placing the pointer puts it back in the window.
    Button(false, 400, 300);
    EXPECT_EQ(Frame(), "released@400,300");
    Crossing(SDL_WINDOWEVENT_LEAVE);
    Frame();
    EXPECT_TRUE(PointerOutside());
    mouse->SetPos(250, 90);
    EXPECT_EQ(Frame(), "up@250,90");
}

// A window the player narrowed until the picture has no row left in it (1 x 1000 for a 640 x
// 480 picture) shows nothing to point at: the positions of its events are left as they came.
TEST_F(SdlMouseTest, AWindowTooNarrowForAPictureRowLeavesPositionsAsTheyCame)
{
    SDL_SetWindowSize(reinterpret_cast<SDL_Window*>(sdl.GetWindow()), 1, 1000);
    Frame();
    Motion(0, 500, 0);
    EXPECT_EQ(Frame(), "up@0,500");
    Button(true, 0, 400);
    EXPECT_EQ(Frame(), "pushed@0,400");
}

} // namespace
} // namespace orvascoEngine
