// The tests' one way to a scratch folder: a new, empty folder under the temporary folder the
// environment names ($TMPDIR, else /tmp), removed with all it holds when its guard ends, whether
// the test passed or stopped at a failed assertion. A folder whose test case is failing when the
// guard ends (outside a case: whose program has a failed case, as for a static shared by the
// program's cases and removed at its exit) is kept for a look, and its path printed on stderr.
// Only the process that made it removes it: a forked child that ends through exit() leaves it
// alone. Pictures a test writes for a person to look at go to the build's frames/ folder
// (FramePath), not here.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace vdr_test {

// Keeps a folder whose test case is failing (outside a case: whose program has a failed case).
struct KeptAfterAFailure {
    bool operator()() const
    {
        const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
        return unit.current_test_info() ? ::testing::Test::HasFailure() : unit.Failed();
    }
};
// Never keeps it: for programs that are no test framework's (the fuzz targets).
struct NeverKept {
    bool operator()() const { return false; }
};

template <class Kept>
class BasicScratchFolder {
public:
    BasicScratchFolder() = default;
    // Makes <temporary folder>/<prefix>XXXXXX; Path() is empty when it could not be made.
    explicit BasicScratchFolder(const std::string& prefix)
    {
        std::error_code error;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        if (error)
            return;
        std::string pattern = (temp / (prefix + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    BasicScratchFolder(BasicScratchFolder&& other) noexcept
        : m_path(std::exchange(other.m_path, {})), m_maker(other.m_maker)
    {
    }
    BasicScratchFolder& operator=(BasicScratchFolder&& other) noexcept
    {
        if (this != &other) {
            Remove();
            m_path = std::exchange(other.m_path, {});
            m_maker = other.m_maker;
        }
        return *this;
    }
    BasicScratchFolder(const BasicScratchFolder&) = delete;
    BasicScratchFolder& operator=(const BasicScratchFolder&) = delete;
    ~BasicScratchFolder() { Remove(); }

    const std::filesystem::path& Path() const { return m_path; }
    std::string String() const { return m_path.string(); }
    bool Made() const { return !m_path.empty(); }

    // Removes the folder now (or keeps it, saying where, while the running test case is failing).
    void Remove()
    {
        if (m_path.empty() || ::getpid() != m_maker)
            return;
        if (Kept()()) {
            std::cerr << "The failed test's folder is kept: " << m_path.string() << "\n";
        } else {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
        m_path.clear();
    }

private:
    std::filesystem::path m_path;
    pid_t m_maker = ::getpid();
};

using ScratchFolder = BasicScratchFolder<KeptAfterAFailure>;
using PlainScratchFolder = BasicScratchFolder<NeverKept>;

} // namespace vdr_test
