// Image plug-ins: shared libraries named "if" + a file extension + ".spi", loaded only from the
// folder "SPI" beside the executable, by absolute path (never from the current or a data folder),
// and only when the file and the folder pass IsTrustedCodeFile.
//
// The calling contract (C linkage, exported by name):
//   int IsSupported(const char* fileName, const void* data);            0 = refused
//   int GetPictureInfo(const void* data, long length, unsigned flags, PluginPictureInfo* info);
//   int GetPicture(const void* data, long length, unsigned flags, void** info, void** bits,
//                  PluginProgress progress, long userData);               0 = success
// flags 1 means the data is a file image in memory. GetPicture hands out two blocks allocated
// with malloc: a bitmap information block (a 40-byte or longer header, then the colour table)
// and the bottom-up pixel rows; the caller releases both with FreePluginMemory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/shared_library.h"

namespace platform {

struct PluginPictureInfo {
    std::int32_t left;
    std::int32_t top;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t horizontalDensity;
    std::uint16_t verticalDensity;
    std::int16_t colorDepth;
    void* textInfo;
};

using PluginProgress = int (*)(int done, int total, long userData);
using PluginIsSupported = int (*)(const char* fileName, const void* data);
using PluginGetPictureInfo = int (*)(const void* data, long length, unsigned flags, PluginPictureInfo* info);
using PluginGetPicture = int (*)(const void* data, long length, unsigned flags, void** info, void** bits,
                                 PluginProgress progress, long userData);

// One loaded plug-in; unloaded when destroyed.
class ImagePlugin {
public:
    ~ImagePlugin() = default;
    ImagePlugin(const ImagePlugin&) = delete;
    ImagePlugin& operator=(const ImagePlugin&) = delete;

    // Loads the plug-in for an extension (as written in the file name, CP932). Null when the
    // extension cannot name a file, the library is missing, or it lacks one of the three entries.
    static std::unique_ptr<ImagePlugin> Load(std::string_view extension);

    PluginIsSupported isSupported = nullptr;
    PluginGetPictureInfo getPictureInfo = nullptr;
    PluginGetPicture getPicture = nullptr;

private:
    ImagePlugin() = default;
    SharedLibrary m_library;
};

// The absolute path (as the system names it) of the plug-in for an extension (CP932), or
// empty when the extension is unusable or does not convert exactly.
std::string ImagePluginPath(std::string_view extension);

// Releases a block a plug-in handed out.
void FreePluginMemory(void* block);

} // namespace platform
