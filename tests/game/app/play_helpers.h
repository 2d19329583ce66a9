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

} // namespace VDR::test
