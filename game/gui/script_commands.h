// The commands of frame scripts that symbol files, adventure scripts and map scripts share, the
// builders that append the music and sound-effect commands, and the keyframe objects of
// "<stop/>" and "<end/>".
#pragma once

#include <string>

#include "game/gui/script_player.h"

namespace VDR {

// Pushes its operand onto the value stack.
class CPushCommand : public CScriptCommand {
public:
    explicit CPushCommand(int value) { SetState(value); }
    void Execute(CSceneContext& ctx) override;
};

class CYieldCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// Asks the player's controller to call the state of its operand, keeping the caller; yields.
class CCallStateCommand : public CScriptCommand {
public:
    explicit CCallStateCommand(int state) { SetState(state); }
    void Execute(CSceneContext& ctx) override;
};

// Asks the player's controller to return; yields.
class CReturnCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// Shows or hides the cursor graphic by its second operand.
class CCursorVisibleCommand : public CScriptCommand {
public:
    explicit CCursorVisibleCommand(bool visible) { SetVisible(visible); }
    void Execute(CSceneContext& ctx) override;
};

// A sound control (SoundCtrl) on the music player: PLAY pops the track, FADE_OUT the frame
// count, FADE_IN the frame count and then the track. Yields.
class CBgmCommand : public CScriptCommand {
public:
    explicit CBgmCommand(int control) { SetState(control); }
    void Execute(CSceneContext& ctx) override;
};

// Pops an effect number and carries out a sound control on it. Yields.
class CSeCommand : public CScriptCommand {
public:
    explicit CSeCommand(int control) { SetState(control); }
    void Execute(CSceneContext& ctx) override;
};

// Holds the keyframe of the player's holder (its length becomes -1); yields.
class CHoldKeyframeCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// Waits (running again each frame) while its effect plays, then lets the holder's keyframe
// end (length 1). An effect the cache does not hold counts as stopped.
class CSeWaitCommand : public CScriptCommand {
public:
    explicit CSeWaitCommand(int number) { SetState(number); }
    void Execute(CSceneContext& ctx) override;
};

// A music or sound-effect tag of a script: control (SoundCtrl), name, fade length (music).
struct CSoundCommandArgs {
    int control = 0;
    std::string name;
    int frames = 0;
};

void AppendBgmCommands(CCommandList* list, const CSoundCommandArgs& args);
void AppendSeCommands(CCommandList* list, const CSoundCommandArgs& args);
// PLAY: PUSH track, BGM. FADE_OUT: PUSH frames, BGM. FADE_IN: PUSH track, PUSH frames, BGM.
// Any other control: BGM alone.
void AppendBgmCommandsById(int control, int track, int frames, CCommandList* list);
// PUSH number, SE.
void AppendSeCommandsById(int control, int number, CCommandList* list);
// HOLD-KEYFRAME, SE-WAIT.
void AppendSeWaitCommands(int number, CCommandList* list);

// The keyframe object of "<stop/>": while current, stops its clip (Stopped, inactive).
class CStopClipCommand : public CGuiObject {
public:
    void Update(CSceneContext& ctx) override;
};

// The keyframe object of "<end/>": while current, ends its clip (Finished).
class CEndClipCommand : public CGuiObject {
public:
    void Update(CSceneContext& ctx) override;
};

} // namespace VDR
