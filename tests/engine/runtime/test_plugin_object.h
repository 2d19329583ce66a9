// The interface of the objects the test plug-in registers.
#pragma once

#include "engine/runtime/plugin_interface.h"

namespace orvascoEngine::test {

class ITestPlugInObject : public IPlugInObject {
public:
    virtual int Value() const = 0;
};

} // namespace orvascoEngine::test
