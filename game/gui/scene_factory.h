// The factory of a scene controller: makes scenes (or states) by integer type. It sits with
// the object tree so that state tables below scene control can implement it.
#pragma once

#include "engine/core/ref_ptr.h"
#include "game/gui/gui_container.h"

namespace VDR {

class ISceneFactory {
public:
    virtual ~ISceneFactory() = default;
    // A new scene in an owning reference; empty when the type is unknown.
    virtual orvascoEngine::ref_ptr<IGuiContainer> CreateScene(int type) = 0;
    // Whether CreateScene makes a scene of the type.
    virtual bool CanCreate(int type) const { return true; }
};

} // namespace VDR
