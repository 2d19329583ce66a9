// A plug-in module for the loader tests. It registers one class name twice (the first
// registration must win) and one more name.
#include "tests/engine/runtime/test_plugin_object.h"

namespace {

using orvascoEngine::test::ITestPlugInObject;

template <int N>
class CValue : public ITestPlugInObject {
public:
    int Value() const override { return N; }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void OrvaDllInitializer(orvascoEngine::IObjectCreater* creater)
{
    creater->Register("CTestPlugInObject", new orvascoEngine::CObjectFactory<CValue<1>>());
    creater->Register(std::string("CTestPlugInObject"), new orvascoEngine::CObjectFactory<CValue<2>>());
    creater->Register("CTestPlugInOther", new orvascoEngine::CObjectFactory<CValue<3>>());
}
