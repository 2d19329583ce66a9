// Loads the test plug-ins the way the program does, from wherever this program was copied to,
// and prints how many loaded: "<object plug-ins> <image plug-ins>".
#include <cstdio>

#include "engine/runtime/object_creater.h"
#include "platform/image_plugin.h"

int main()
{
    orvascoEngine::CObjectCreater creater;
    creater.LoadPlugIn("vdr_test_plugin.so");
    std::unique_ptr<platform::ImagePlugin> image = platform::ImagePlugin::Load("tst");
    std::printf("%d %d\n", creater.GetPlugInCount(), image ? 1 : 0);
    return 0;
}
