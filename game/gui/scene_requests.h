// The requests a scene or state makes of the controller that runs it. The controller of scene
// control implements them; objects of the tree reach them through their container.
#pragma once

namespace VDR {

class ISceneRequests {
public:
    virtual ~ISceneRequests() = default;
    // Calls scene (or state) type on top; keep: the caller stays alive meanwhile.
    virtual void CallScene(int type, bool keep) = 0;
    virtual void ReturnScene() = 0;
    virtual void JumpScene(int type) = 0;
    virtual void ExitScenes() = 0;
};

} // namespace VDR
