// What the definition-file fuzzers share: the input registered as the in-memory data file
// "!0" (the first registration of the process), so that an input that includes "!0" reaches
// the include guard, and a plane factory whose planes read nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/draw/planes/plane_surface.h"
#include "engine/files/data_file.h"

namespace fuzzsupport {

class NullPlaneFactory : public orvascoEngine::IPlaneFactory {
public:
    orvascoEngine::IPlaneSurface* CreatePlane() override { return new orvascoEngine::CNullPlane; }
};

// Copies the input into one registered buffer; bytes after it are 0, which end the text.
inline std::string RegisterInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::size_t kCapacity = 1 << 16;
    static std::uint8_t* buffer = new std::uint8_t[kCapacity];
    static const std::string name = [] {
        using namespace orvascoEngine;
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>(new NullPlaneFactory, true));
        return RegisterMemoryFile(buffer, kCapacity);
    }();
    size = size < kCapacity ? size : kCapacity;
    std::memset(buffer, 0, kCapacity);
    if (size)
        std::memcpy(buffer, data, size);
    return name;
}

} // namespace fuzzsupport
