// The game's input object on the real mouse over SDL (dummy video driver), fed by events pushed
// into SDL: what the game's decide button reports for a tap shorter than a frame, two taps in
// one frame, a drag, and taps made while the mouse is not read.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/app_manager.h"
#include "engine/window/window.h"
#include "game/app/game_input_object.h"
#include "game/gui/scene_context.h"
#include "platform/sdl_window_system.h"
#include "tests/engine/window/window_fixture.h"

namespace VDR {
namespace {

// A keyboard with no key ever down (the global keys are not what these tests look at).
class NoKeys : public orvascoEngine::CKeyBuffer {
public:
    int Update() override
    {
        Swap();
        return 0;
    }
};

class SdlGameInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        window = std::make_unique<orvascoEngine::CWindow>(sdl);
        app = std::make_unique<orvascoEngine::testing_window::FakeApplication>(window.get());
        orvascoEngine::CAppManager::AddApp(app.get());
        orvascoEngine::CAppWindowOptions options;
        ASSERT_EQ(window->Create(options, nullptr), 0);
        ASSERT_EQ(sdl.SetMode(false, 640, 480, 32), 0);
        windowId = SDL_GetWindowID(reinterpret_cast<SDL_Window*>(sdl.GetWindow()));
        input = std::make_unique<CGameInput>(nullptr, std::make_unique<orvascoEngine::CMouseInput>(sdl),
                                             std::make_unique<NoKeys>());
        input->SetDragSuspended(false);
        ctx.isUpdatePass = true;
        Frame();
        Frame();
    }
    void TearDown() override
    {
        input.reset();
        orvascoEngine::CAppManager::RemoveApp(app.get());
        app.reset();
        window.reset();
        sdl.CloseWindow();
    }

    void Push(Uint32 type, int x, int y, Uint32 held = 0)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = windowId;
            event.motion.state = held;
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.windowID = windowId;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void Tap(int x, int y)
    {
        Push(SDL_MOUSEMOTION, x, y);
        Push(SDL_MOUSEBUTTONDOWN, x, y);
        Push(SDL_MOUSEBUTTONUP, x, y);
    }
    // One frame as the game runs it: messages, then the input object's update. The decide
    // button's state and the pointer, e.g. "2@10,20".
    std::string Frame()
    {
        window->PumpMessages();
        input->Update(ctx);
        int x = 0, y = 0;
        input->GetPointerPos(&x, &y);
        return std::to_string(input->GetButton(kButtonDecide)) + "@" + std::to_string(x) + "," + std::to_string(y);
    }
    std::vector<std::string> Frames(int count)
    {
        std::vector<std::string> seen;
        for (int i = 0; i < count; ++i)
            seen.push_back(Frame());
        return seen;
    }

    platform::SdlWindowSystem sdl;
    std::unique_ptr<orvascoEngine::CWindow> window;
    std::unique_ptr<orvascoEngine::testing_window::FakeApplication> app;
    std::unique_ptr<CGameInput> input;
    CSceneContext ctx;
    Uint32 windowId = 0;
};

TEST_F(SdlGameInputTest, TapsShorterThanAFrameArePushedThenReleasedEachOnce)
{
    Tap(120, 90);
    EXPECT_EQ(Frames(3), (std::vector<std::string>{"2@120,90", "3@120,90", "0@120,90"}));

    Tap(200, 100);
    Tap(260, 130);
    EXPECT_EQ(Frames(5), (std::vector<std::string>{"2@200,100", "3@200,100", "2@260,130", "3@260,130", "0@260,130"}));
    EXPECT_EQ(input->GetDragState(), CGameInput::kDragIdle);
}

TEST_F(SdlGameInputTest, ADragReportsDraggingAndSwallowsItsRelease)
{
    Push(SDL_MOUSEMOTION, 300, 200);
    Push(SDL_MOUSEBUTTONDOWN, 300, 200);
    EXPECT_EQ(Frame(), "2@300,200");
    Push(SDL_MOUSEMOTION, 310, 204, SDL_BUTTON_LMASK);
    EXPECT_EQ(Frame(), "4@310,204");
    Push(SDL_MOUSEMOTION, 330, 210, SDL_BUTTON_LMASK);
    Push(SDL_MOUSEBUTTONUP, 330, 210);
    // The release that ends a drag is never a click.
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"0@330,210", "0@330,210"}));
}

TEST_F(SdlGameInputTest, TapsWhileTheMouseIsPausedAreNotPlayedBackLater)
{
    input->SetMousePaused(true);
    Tap(50, 60);
    Frame();
    input->SetMousePaused(false);
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"0@50,60", "0@50,60"}));

    // Nor those made while the pointer glides.
    input->MoveCursor(400, 300, 3, {});
    Tap(10, 10);
    Frames(3);
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"0@400,300", "0@400,300"}));
}

} // namespace
} // namespace VDR
