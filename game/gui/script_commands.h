// The commands of frame scripts that symbol files, adventure scripts and map scripts share, the
// builders that append the music and sound-effect commands, and the keyframe objects of
// "<stop/>" and "<end/>".
#pragma once

#include <string>
#include <vector>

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

// A sound control (SoundCtrl) on the music player, taking its BgmArguments. Yields.
class CBgmCommand : public CScriptCommand {
public:
    explicit CBgmCommand(int control) { SetState(control); }
    void Execute(CSceneContext& ctx) override;
};

// Takes its SeArguments and carries out a sound control on the effect. Yields.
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

// The values a typed argument list passes, bottom first: compiled as one PUSH each, in order,
// or pushed at once as those commands would.
void AppendPushCommands(const std::vector<int>& values, CCommandList* list);
void PushValues(const std::vector<int>& values, CSceneContext& ctx);

// The music command's values, by its control (not pushed; the command keeps it): PLAY the
// track; FADE_OUT the frame count; FADE_IN the track, then the frame count on top; any other
// control none. Values absent for the control read 0.
struct BgmArguments {
    int control = 0;
    int track = 0;
    int frames = 0;

    std::vector<int> Values() const;
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static BgmArguments Pop(int control, CSceneContext& ctx);
};

// The sound-effect command's value, and the wait on a sound effect's: the effect's number.
struct SeArguments {
    int number = 0;

    std::vector<int> Values() const { return {number}; }
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static SeArguments Pop(CSceneContext& ctx);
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
