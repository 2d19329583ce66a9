// The number of descriptors the test process holds: a call that leaks one shows as a count
// one higher after it than before.
#pragma once

#include <filesystem>
#include <iterator>

namespace vdr_test {

inline long OpenDescriptors()
{
    // The listing's own descriptor is counted both times, so it cancels out.
    return static_cast<long>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator()));
}

} // namespace vdr_test
