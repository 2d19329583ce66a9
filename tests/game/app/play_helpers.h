// Reading the game root's scenes in headless plays of the sample game.
#pragma once

#include "game/app/game_main.h"
#include "game/scene/scene_stack.h"

namespace VDR::test {

// The type of the scene on top of the stack; -1 without scene control.
inline int TopSceneId(CGameMain& root)
{
    return root.GetSceneControl() ? root.GetSceneControl()->TopSceneId() : -1;
}

template <class T>
T* TopSceneAs(CGameMain& root)
{
    return root.GetSceneControl() ? dynamic_cast<T*>(root.GetSceneControl()->TopScene().get()) : nullptr;
}

// The scene waits for the player: its opening fade is over and the pointer is shown.
inline bool ReadyForPlayer(CGameMain& root, int scene)
{
    return TopSceneId(root) == scene && root.GetInput() && root.GetInput()->IsCursorVisible() &&
           !root.GetInput()->IsLocked() && root.IsFadeIdle();
}

// Tells a called scene's arrival on top of the stack (a battle animation over the map) from the
// frames it stays there. A scene is known by its arrival, not by its address alone: the next
// one may be made where the last one was freed, by any allocator. The game shows the caller
// (its fade) between two such calls, so an arrival is a frame with the scene on top after one
// without it, or with another one than in the frame before.
class CSceneArrival {
public:
    // Called once a frame with the scene of the watched kind on top (nullptr when the top scene
    // is of another kind): true when it has just arrived.
    bool Look(const void* scene)
    {
        const bool arrived = scene && scene != m_last;
        m_last = scene;
        m_arrivals += arrived;
        return arrived;
    }
    int Arrivals() const { return m_arrivals; }

private:
    const void* m_last = nullptr;
    int m_arrivals = 0;
};

} // namespace VDR::test
