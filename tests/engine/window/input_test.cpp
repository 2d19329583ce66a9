#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/sjis_text.h"
#include "engine/window/key_input.h"
#include "engine/window/mouse_input.h"
#include "tests/engine/window/window_fixture.h"

namespace orvascoEngine {
namespace {

using testing_window::WindowFixture;

constexpr int kKeyA = 0x1E;
constexpr int kKeyEscape = 0x01;
constexpr int kLastKey = 0xFF; // the last byte of the key table

class KeyInputTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        CreateWindow();
        keys = std::make_unique<CKeyInput>(false);
    }
    void TearDown() override
    {
        keys.reset();
        WindowFixture::TearDown();
    }
    std::unique_ptr<CKeyInput> keys;
};

TEST_F(KeyInputTest, AHeldKeyIsPushedOnlyInItsFirstFrame)
{
    fake.keys[kKeyA] = 0x80;
    ASSERT_EQ(keys->Update(), 0);
    EXPECT_TRUE(keys->IsKeyPush(kKeyA));
    EXPECT_TRUE(keys->IsKeyPress(kKeyA));
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(keys->Update(), 0);
        EXPECT_FALSE(keys->IsKeyPush(kKeyA));
        EXPECT_TRUE(keys->IsKeyPress(kKeyA));
    }
    EXPECT_FALSE(keys->IsKeyPress(kKeyEscape));
    // Bit 7 is what counts; codes outside the table are never down.
    fake.keys[kKeyEscape] = 0x7F;
    keys->Update();
    EXPECT_FALSE(keys->IsKeyPress(kKeyEscape));
    EXPECT_FALSE(keys->IsKeyPress(-1));
    EXPECT_FALSE(keys->IsKeyPush(256));
}

TEST_F(KeyInputTest, AfterAFailedReadAStillHeldKeyIsPushedAgain)
{
    fake.keys[kKeyA] = 0x80;
    fake.keys[kLastKey] = 0x80;
    // Two reads: the buffer the failed read clears held the keys down too.
    ASSERT_EQ(keys->Update(), 0);
    ASSERT_EQ(keys->Update(), 0);
    fake.readResults = {platform::kKeyboardFailed};
    EXPECT_EQ(keys->Update(), 1);
    EXPECT_FALSE(keys->IsKeyPress(kKeyA));
    EXPECT_FALSE(keys->IsKeyPress(kLastKey));
    EXPECT_FALSE(keys->IsAcquired());
    ASSERT_EQ(keys->Update(), 0);
    EXPECT_TRUE(keys->IsKeyPush(kKeyA));
    EXPECT_TRUE(keys->IsKeyPush(kLastKey));
}

TEST_F(KeyInputTest, TheKeyboardLeavesTheWindowsHooksWithIt)
{
    int before = window->GetHookList()->Count();
    keys.reset();
    EXPECT_EQ(window->GetHookList()->Count(), before - 1);
}

// The keyboards' common base: any byte other than 0 is a key down (the keyboard above asks
// bit 7 instead).
TEST(KeyBuffer, AnyByteOtherThanZeroIsDown)
{
    struct ScriptedBuffer : CKeyBuffer {
        int Update() override
        {
            Swap();
            std::memcpy(Current(), next, sizeof(next));
            return 0;
        }
        std::uint8_t next[256] = {};
    } keys;
    keys.next[0] = 1;
    keys.next[kKeyA] = 0x80;
    keys.next[kKeyEscape] = 0x7F;
    keys.next[kLastKey] = 0xFF;
    keys.Update();
    for (int key : {0, kKeyA, kKeyEscape, kLastKey}) {
        EXPECT_TRUE(keys.IsKeyPress(key)) << key;
        EXPECT_TRUE(keys.IsKeyPush(key)) << key;
    }
    EXPECT_FALSE(keys.IsKeyPress(2));
    keys.next[kKeyA] = 0;
    keys.Update();
    EXPECT_TRUE(keys.IsKeyPress(0));
    EXPECT_FALSE(keys.IsKeyPush(0));
    EXPECT_FALSE(keys.IsKeyPress(kKeyA));
    keys.Reset();
    EXPECT_FALSE(keys.IsKeyPress(0));
}

TEST_F(KeyInputTest, ALostKeyboardIsTakenAgainOrReadsAllKeysUp)
{
    fake.keys[kKeyA] = 0x80;
    ASSERT_EQ(keys->Update(), 0);
    // Lost, and taken again at once: the second read counts.
    fake.readResults = {platform::kKeyboardLost};
    EXPECT_EQ(keys->Update(), 0);
    EXPECT_TRUE(keys->IsKeyPress(kKeyA));
    EXPECT_FALSE(keys->IsKeyPush(kKeyA));

    // Lost while the window has no focus: every key reads up until the focus returns.
    fake.readResults = {platform::kKeyboardLost};
    fake.focus = false;
    EXPECT_EQ(keys->Update(), -1);
    EXPECT_FALSE(keys->IsKeyPress(kKeyA));
    EXPECT_EQ(keys->Update(), 1);
    EXPECT_FALSE(keys->IsKeyPress(kKeyA));
    fake.focus = true;
    EXPECT_EQ(keys->Update(), 0);
    EXPECT_TRUE(keys->IsKeyPush(kKeyA));
}

TEST_F(WindowFixture, AKeyboardWithoutAnApplicationWindowIsNeverRead)
{
    CAppManager::RemoveApp(app.get());
    fake.keys[kKeyA] = 0x80;
    CKeyInput keys(false);
    EXPECT_EQ(keys.GetDeviceState(), CKeyInput::kStateNoWindow);
    EXPECT_EQ(keys.Update(), 1);
    EXPECT_FALSE(keys.IsKeyPress(kKeyA));
    ASSERT_EQ(sink->texts.size(), 1u);
    EXPECT_EQ(sink->texts[0], SJIS("CKeyInput::CKeyInputでDirectInputの初期化SetCooperativeLevelに失敗"));
}

class MouseInputTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        CreateWindow();
        mouse = std::make_unique<CMouseInput>();
    }
    void TearDown() override
    {
        mouse.reset();
        WindowFixture::TearDown();
    }
    void Send(std::uint32_t message, std::uintptr_t wParam = 0)
    {
        fake.Script(message, wParam, platform::PackPoint(fake.pointerX, fake.pointerY));
        window->PumpMessages();
    }
    std::unique_ptr<CMouseInput> mouse;
};

TEST_F(MouseInputTest, AButtonReleasedOutsideTheClientAreaReadsUp)
{
    fake.pointerX = 100;
    fake.pointerY = 100;
    mouse->Update();
    Send(platform::kMessageLButtonDown);
    mouse->Update();
    EXPECT_TRUE(mouse->IsLeftDown());
    EXPECT_TRUE(mouse->IsLeftPushed());

    // The button goes up outside the window: no message comes, the position check lets go.
    fake.pointerX = 640;
    mouse->Update();
    EXPECT_FALSE(mouse->IsLeftDown());
    EXPECT_TRUE(mouse->IsLeftReleased());
    int x = 0, y = 0;
    mouse->GetPos(&x, &y);
    EXPECT_EQ(x, 640);

    // A press whose message comes with the pointer outside is not down either.
    Send(platform::kMessageLButtonDown);
    mouse->Update();
    int buttons = -1;
    mouse->GetState(&x, &y, &buttons);
    EXPECT_EQ(buttons, 0);
    EXPECT_FALSE(mouse->IsLeftDown());
    EXPECT_FALSE(mouse->IsRightDown());
}

// Without an application window the pointer is in no client area: whatever a message left,
// both buttons read up, even at the client area's first pixel.
TEST_F(MouseInputTest, WithoutAnApplicationWindowTheButtonsReadUp)
{
    mouse->Update();
    fake.pointerX = 0;
    fake.pointerY = 0;
    Send(platform::kMessageLButtonDown);
    Send(platform::kMessageRButtonDown);
    CAppManager::RemoveApp(app.get());
    mouse->Update();
    int x = -1, y = -1, buttons = -1;
    mouse->GetState(&x, &y, &buttons);
    EXPECT_EQ(buttons, 0);
    mouse->Update();
    EXPECT_FALSE(mouse->IsLeftDown());
    EXPECT_FALSE(mouse->IsRightDown());
    CAppManager::AddApp(app.get());
}

TEST_F(MouseInputTest, KeptButtonsAndFullScreenSkipTheOutsideCheck)
{
    fake.pointerX = 10;
    fake.pointerY = 10;
    Send(platform::kMessageRButtonDown);
    mouse->SetKeepButtonsOutside(true);
    fake.pointerY = -3;
    mouse->Update();
    EXPECT_TRUE(mouse->IsRightDown());

    mouse->SetKeepButtonsOutside(false);
    window->SetFullScreenFlag(true);
    fake.pointerY = 479;
    fake.pointerX = 700;
    mouse->Update();
    EXPECT_TRUE(mouse->IsRightDown());
    window->SetFullScreenFlag(false);
    mouse->Update();
    EXPECT_FALSE(mouse->IsRightDown());
}

TEST_F(MouseInputTest, TheGuardHoldsEdgesBackUntilTheSecondUpdate)
{
    fake.pointerX = 10;
    fake.pointerY = 10;
    Send(platform::kMessageMouseMove, platform::kMouseLeft | platform::kMouseRight);
    mouse->Update();
    EXPECT_TRUE(mouse->IsGuarding());
    EXPECT_FALSE(mouse->IsLeftPushed());
    bool left = false, right = false;
    EXPECT_TRUE(mouse->GetPushed(&left, &right));
    EXPECT_TRUE(right);
    int x = 0, y = 0, buttons = 0;
    mouse->GetState(&x, &y, &buttons);
    EXPECT_EQ(buttons, 3);

    Send(platform::kMessageLButtonUp);
    mouse->Update();
    EXPECT_FALSE(mouse->IsGuarding());
    EXPECT_TRUE(mouse->IsLeftReleased());
    EXPECT_FALSE(mouse->IsRightReleased());
    EXPECT_TRUE(mouse->GetReleased(&left, &right));
    mouse->Reset();
    EXPECT_FALSE(mouse->IsRightDown());

    mouse->SetPos(33, 44);
    EXPECT_EQ(fake.pointerX, 33);
    EXPECT_EQ(fake.pointerY, 44);
}

// Button messages between two reads are kept until a read takes them, one change a read, each
// at the pointer position of its own message.
TEST_F(MouseInputTest, ButtonChangesBetweenReadsAreReadOneAFrame)
{
    mouse->Update();
    mouse->Update();
    struct Seen {
        bool pushed, released, down;
        int x;
    };
    auto read = [&] {
        mouse->Update();
        int x = 0, y = 0;
        mouse->GetPos(&x, &y);
        return Seen{mouse->IsLeftPushed(), mouse->IsLeftReleased(), mouse->IsLeftDown(), x};
    };
    fake.pointerY = 50;
    const int clicks[] = {100, 200};
    for (int x : clicks) {
        fake.pointerX = x;
        Send(platform::kMessageLButtonDown);
        Send(platform::kMessageLButtonUp);
    }
    fake.pointerX = 300;
    for (int x : clicks) {
        Seen pushed = read();
        EXPECT_TRUE(pushed.pushed && pushed.down) << "click at " << x;
        EXPECT_EQ(pushed.x, x);
        Seen released = read();
        EXPECT_TRUE(released.released && !released.down) << "click at " << x;
        EXPECT_EQ(released.x, x);
    }
    Seen after = read();
    EXPECT_FALSE(after.pushed || after.released || after.down);
    EXPECT_EQ(after.x, 300) << "with nothing kept, the pointer is where it is now";

    // What was kept is dropped on request (frames the game does not read the mouse in); a
    // button still held stays down.
    Send(platform::kMessageRButtonDown);
    Send(platform::kMessageRButtonUp);
    Send(platform::kMessageLButtonDown);
    mouse->DropKept();
    mouse->Update();
    EXPECT_FALSE(mouse->IsRightDown());
    EXPECT_FALSE(mouse->IsRightReleased());
    EXPECT_TRUE(mouse->IsLeftPushed());
}

// A pile of kept changes no read takes stays small: the newest are kept, and the buttons end
// as the messages left them.
TEST_F(MouseInputTest, KeptChangesAreBounded)
{
    mouse->Update();
    mouse->Update();
    fake.pointerX = fake.pointerY = 20;
    for (int i = 0; i < 1000; ++i) {
        Send(platform::kMessageLButtonDown);
        Send(platform::kMessageLButtonUp);
    }
    Send(platform::kMessageLButtonDown);
    int edges = 0;
    for (int read = 0; read < 100; ++read) {
        mouse->Update();
        edges += mouse->IsLeftPushed() || mouse->IsLeftReleased() ? 1 : 0;
    }
    EXPECT_GT(edges, 0);
    EXPECT_LE(edges, static_cast<int>(CMouseButtonHook::kKeptLimit));
    EXPECT_TRUE(mouse->IsLeftDown());
}

TEST_F(MouseInputTest, TheHookLeavesTheWindowWithTheMouse)
{
    int before = window->GetHookList()->Count();
    mouse.reset();
    EXPECT_EQ(window->GetHookList()->Count(), before - 1);
}

} // namespace
} // namespace orvascoEngine
