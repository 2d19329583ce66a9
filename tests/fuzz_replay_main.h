// The fuzz targets' entry points, by target name, for the one replay program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VDR::test {

struct FuzzEntry {
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

// Ends with an entry whose name is null. The build generates the table.
extern const FuzzEntry kFuzzEntries[];

} // namespace VDR::test
