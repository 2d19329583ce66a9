// A screen fade that records what it is asked and lets the test end a fade.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/gui/screen_fade.h"
#include "tests/game/gui/state_harness.h"

namespace VDR::test {

class CFakeFade : public IScreenFade {
public:
    void FadeOut(int frames) override
    {
        log.push_back("OUT " + std::to_string(frames));
        running = true;
    }
    void FadeIn(int frames) override
    {
        log.push_back("IN " + std::to_string(frames));
        running = true;
    }
    bool IsFadeIdle() const override { return !running; }
    void SetFadeColor(std::uint32_t c) override { color = c; }
    void SetFadeCallback(const Handler& h) override { handler = h; }
    const Handler& GetFadeCallback() const override { return handler; }
    // The overlay's end of a fade: idle, then the handler.
    void End(CSceneContext& ctx)
    {
        running = false;
        handler.Invoke(ctx);
    }

    std::vector<std::string> log;
    bool running = false;
    std::uint32_t color = 0x123456;
    Handler handler;
};

class CFadeRoot : public CFakeRoot {
public:
    IScreenFade* GetScreenFade() override { return &fade; }
    CFakeFade fade;
};

} // namespace VDR::test
