// The input object's pointer side as the tests' input doubles share it: everything a screen asks
// of it besides its buttons is kept, so a test can assert where a screen put or sent the pointer,
// which cursor offset it set, and when it paused the mouse or drags.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "game/gui/game_input.h"

namespace VDR::test {

class CRecordingInput : public IGameInput {
public:
    struct Glide {
        int x, y, frames;
        bool operator==(const Glide&) const = default;
    };

    void ResetMouse() override { ++mouseResets; }
    void GetPointerPos(int* px, int* py) const override
    {
        *px = x;
        *py = y;
    }
    void SetPointerPos(int px, int py) override
    {
        x = px;
        y = py;
        moves.push_back({px, py});
    }
    void GetCursorOffset(int* px, int* py) const override
    {
        *px = offsetX;
        *py = offsetY;
    }
    void SetCursorOffset(int px, int py) override
    {
        offsetX = px;
        offsetY = py;
        offsets.push_back({px, py});
    }
    bool IsMousePaused() const override { return mousePaused; }
    void SetMousePaused(bool value) override
    {
        mousePaused = value;
        pauseLog.push_back(value);
    }
    bool IsCursorVisible() const override { return cursorVisible; }
    void SetCursorVisible(bool value) override
    {
        cursorVisible = value;
        cursorLog.push_back(value);
    }
    bool IsDragSuspended() const override { return dragSuspended; }
    void SetDragSuspended(bool value) override
    {
        dragSuspended = value;
        dragLog.push_back(value);
    }
    // A glide is kept with its completion: the pointer gets there when the test says so
    // (Arrive), or at once where glidesEndAtOnce is set.
    void MoveCursor(int px, int py, int frames, orvascoEngine::function_callback<void()> onDone) override
    {
        glides.push_back({px, py, frames});
        arrival = onDone;
        if (glidesEndAtOnce)
            Arrive();
    }
    bool IsKeyPushed(int code) override { return pushedKeys.count(code) != 0; }

    // Ends the last glide: the pointer is at its end and its completion runs (once).
    void Arrive()
    {
        if (glides.empty())
            return;
        x = glides.back().x;
        y = glides.back().y;
        // a copy: the completion may start another glide
        orvascoEngine::function_callback<void()> done = arrival;
        arrival.Unbind();
        done.Invoke();
    }

    int x = 0;
    int y = 0;
    int offsetX = 0;
    int offsetY = 0;
    bool cursorVisible = true;
    bool mousePaused = false;
    bool dragSuspended = false;
    bool glidesEndAtOnce = false;
    int mouseResets = 0;
    std::vector<std::pair<int, int>> moves;
    std::vector<std::pair<int, int>> offsets;
    std::vector<bool> pauseLog;
    std::vector<bool> cursorLog;
    std::vector<bool> dragLog;
    std::vector<Glide> glides;
    orvascoEngine::function_callback<void()> arrival;
    std::set<int> pushedKeys;
};

} // namespace VDR::test
