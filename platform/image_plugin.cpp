#include "platform/image_plugin.h"

#include <cstdlib>
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace platform {
namespace {

// The folder of the running executable, ending in '/'.
std::string ExeFolder()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

std::string ImagePluginPath(std::string_view extension)
{
    // The extension becomes part of a file name: nothing that could leave the folder.
    if (extension.empty() || extension.size() > 32)
        return std::string();
    for (char c : extension)
        if (c == '/' || c == '\\' || c == '\0' || c == '.')
            return std::string();
    std::string folder = ExeFolder();
    if (folder.empty())
        return std::string();
    return folder + "SPI/if" + std::string(extension) + ".spi";
}

std::unique_ptr<ImagePlugin> ImagePlugin::Load(std::string_view extension)
{
    std::string path = ImagePluginPath(extension);
    if (path.empty() || path[0] != '/')
        return nullptr;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    std::unique_ptr<ImagePlugin> plugin(new ImagePlugin(module));
    plugin->isSupported = reinterpret_cast<PluginIsSupported>(dlsym(module, "IsSupported"));
    plugin->getPictureInfo = reinterpret_cast<PluginGetPictureInfo>(dlsym(module, "GetPictureInfo"));
    plugin->getPicture = reinterpret_cast<PluginGetPicture>(dlsym(module, "GetPicture"));
    // A plug-in without all three entries is never called.
    if (!plugin->isSupported || !plugin->getPictureInfo || !plugin->getPicture)
        return nullptr;
    return plugin;
}

ImagePlugin::~ImagePlugin()
{
    if (m_module)
        dlclose(m_module);
}

void FreePluginMemory(void* block)
{
    std::free(block);
}

} // namespace platform
