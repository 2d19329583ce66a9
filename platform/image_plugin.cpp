#include "platform/image_plugin.h"

#include <cstdlib>

#include "platform/text_encoding.h"

namespace platform {

std::string ImagePluginPath(std::string_view extension)
{
    // The extension becomes part of a file name: nothing that could leave the folder.
    if (extension.empty() || extension.size() > 32)
        return std::string();
    for (char c : extension)
        if (c == '/' || c == '\\' || c == '\0' || c == '.')
            return std::string();
    // The extension is program text; a name that does not convert exactly is not guessed.
    std::string name;
    if (!Cp932ToUtf8Exact(extension, &name))
        return std::string();
    std::string folder = ExecutableFolder();
    if (folder.empty())
        return std::string();
    return folder + "/SPI/if" + name + ".spi";
}

std::unique_ptr<ImagePlugin> ImagePlugin::Load(std::string_view extension)
{
    std::string path = ImagePluginPath(extension);
    if (path.empty())
        return nullptr;
    std::unique_ptr<ImagePlugin> plugin(new ImagePlugin());
    if (plugin->m_library.Open(path) != 0)
        return nullptr;
    plugin->isSupported = reinterpret_cast<PluginIsSupported>(plugin->m_library.Symbol("IsSupported"));
    plugin->getPictureInfo = reinterpret_cast<PluginGetPictureInfo>(plugin->m_library.Symbol("GetPictureInfo"));
    plugin->getPicture = reinterpret_cast<PluginGetPicture>(plugin->m_library.Symbol("GetPicture"));
    // A plug-in without all three entries is never called.
    if (!plugin->isSupported || !plugin->getPictureInfo || !plugin->getPicture)
        return nullptr;
    return plugin;
}

void FreePluginMemory(void* block)
{
    std::free(block);
}

} // namespace platform
