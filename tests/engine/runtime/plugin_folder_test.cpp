// Plug-ins load from the program's own folder whatever its name: the folder is never taken
// through CP932 and back, which turns some names into those of other folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/text_encoding.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs a program and returns what it printed (empty when it could not run or failed).
std::string RunAndRead(const fs::path& program)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::string();
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::string();
    return out;
}

void PutPlugIns(const fs::path& folder)
{
    fs::create_directories(folder / "SPI");
    fs::copy_file(VDR_TEST_PLUGIN, folder / "vdr_test_plugin.so", fs::copy_options::overwrite_existing);
    fs::copy_file(VDR_TEST_IMAGE_PLUGIN, folder / "SPI" / "iftst.spi", fs::copy_options::overwrite_existing);
}

class PlugInFolderTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.Made());
        base = m_scratch.Path();
        fs::permissions(base, fs::perms(0755));
    }
    vdr_test::ScratchFolder m_scratch{"vdr_plugin_"};
    fs::path base;
};

// name (UTF-8 as the system keeps it) -> the look-alike that a CP932 round trip makes of it.
TEST_P(PlugInFolderTest, LoadsFromItsOwnFolderAndNeverFromALookAlike)
{
    const std::string own = GetParam();
    const std::string lookAlike = platform::Cp932ToUtf8(platform::Utf8ToCp932(own));
    ASSERT_NE(own, lookAlike) << "the name must not survive the round trip";
    const fs::path ownFolder = base / own;
    const fs::path otherFolder = base / lookAlike;
    fs::create_directories(ownFolder);
    fs::create_directories(otherFolder);
    const fs::path probe = ownFolder / "plugin_probe";
    fs::copy_file(VDR_PLUGIN_PROBE, probe);

    // Only the look-alike holds plug-ins (another user's folder in the attack): none load.
    PutPlugIns(otherFolder);
    EXPECT_EQ(RunAndRead(probe), "0 0\n");

    // In its own folder both load.
    fs::remove_all(otherFolder);
    PutPlugIns(ownFolder);
    EXPECT_EQ(RunAndRead(probe), "1 1\n");
}

// Every folder from the program's own down to the plug-in must be one nobody else can write,
// and a plug-in is the file it names, not one a link leads to outside the program's folder.
TEST_P(PlugInFolderTest, LoadsOnlyWhatNobodyElseCouldHavePlaced)
{
    const fs::path own = base / GetParam();
    fs::create_directories(own);
    fs::copy_file(VDR_PLUGIN_PROBE, own / "plugin_probe");
    PutPlugIns(own);
    ASSERT_EQ(RunAndRead(own / "plugin_probe"), "1 1\n");

    // The program's folder open to all: neither loads, the one in SPI below it included.
    fs::permissions(own, fs::perms(0777));
    EXPECT_EQ(RunAndRead(own / "plugin_probe"), "0 0\n");
    fs::permissions(own, fs::perms(0755));

    // The object plug-in a link to a file elsewhere: in a folder open to all, and in a folder
    // of the user's own outside the program's folder.
    for (fs::perms mode : {fs::perms(0777), fs::perms(0755)}) {
        const fs::path elsewhere = base / "elsewhere";
        fs::create_directories(elsewhere);
        fs::permissions(elsewhere, mode);
        fs::copy_file(VDR_TEST_PLUGIN, elsewhere / "vdr_test_plugin.so", fs::copy_options::overwrite_existing);
        fs::remove(own / "vdr_test_plugin.so");
        fs::create_symlink(elsewhere / "vdr_test_plugin.so", own / "vdr_test_plugin.so");
        EXPECT_EQ(RunAndRead(own / "plugin_probe"), "0 1\n") << std::oct << static_cast<int>(mode);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, PlugInFolderTest,
                         ::testing::Values("caf\xC3\xA9",                                  // café
                                           "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x80\x9C")); // ゲーム〜 (U+301C)

} // namespace
