/*
 * Checks which files SharedLibrary::Open takes, judged by the mode, owner and type of the library
 * and the mode and owner of its folder. The fixture puts a copy of the test plug-in into a scratch
 * folder, and the tests then alter the copy, the folder or what stands at the library's path. Open
 * gives 0 for a loaded library and 1 for a refused one. The last test also counts the process's
 * descriptors around loading and closing.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/open_descriptors.h"
#include "tests/platform/pipe_watchdog.h"
#include "tests/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Code is loaded only from a file and a folder that no other user could have written.
class SharedLibraryTrustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test's body from running without a folder.
        ASSERT_TRUE(m_scratch.Made());
        folder = m_scratch.Path();
        // Modes are set outright, here and on the copy, so the start does not depend on the umask
        // or on the built plug-in's mode.
        fs::permissions(folder, fs::perms(0755));
        library = (folder / "lib.so").string();
        fs::copy_file(VDR_TEST_PLUGIN, library);
        fs::permissions(library, fs::perms(0755));
    }
    int OpenResult()
    {
        // A new object for each call, so no state of an earlier attempt reaches the next.
        SharedLibrary lib;
        return lib.Open(library);
    }
    vdr_test::ScratchFolder m_scratch{"vdr_lib_"};
    fs::path folder;
    std::string library;
};

TEST_F(SharedLibraryTrustTest, FileAndFolderWritableByOthersAreRefused)
{
    // The unchanged fixture loads, so a 1 further down comes from the modes.
    EXPECT_EQ(OpenResult(), 0);
    struct Case {
        const char* what;
        int fileMode;
        int folderMode;
        int expected;
    };
    // The write bits for group and others (octal 022) decide: 0775 & 022 is 020 and 0757 & 022 is
    // 002, both refused, while 0700 leaves 0. The sticky bit in 01777 does not excuse the folder's
    // write bits.
    const Case cases[] = {
        {"private", 0700, 0700, 0},
        {"file writable by the group", 0775, 0755, 1},
        {"file writable by others", 0757, 0755, 1},
        {"folder writable by the group", 0755, 0775, 1},
        {"folder writable by others", 0755, 0777, 1},
        {"sticky folder writable by all", 0755, 01777, 1},
    };
    for (const Case& c : cases) {
        // Both modes are set for each row, so none carries over from the row before.
        ASSERT_EQ(::chmod(library.c_str(), static_cast<mode_t>(c.fileMode)), 0);
        ASSERT_EQ(::chmod(folder.c_str(), static_cast<mode_t>(c.folderMode)), 0);
        EXPECT_EQ(OpenResult(), c.expected) << c.what;
    }
    ::chmod(folder.c_str(), 0755);
}

// A link is judged by the file it leads to: one in a folder open to all is refused.
TEST_F(SharedLibraryTrustTest, ALinkIntoAFolderOpenToAllIsRefused)
{
    // The link's own folder stays at 0755, so only the target's folder can cause the refusal.
    const fs::path open = folder / "open";
    fs::create_directory(open);
    fs::copy_file(VDR_TEST_PLUGIN, open / "lib.so");
    fs::permissions(open / "lib.so", fs::perms(0755));
    fs::permissions(open, fs::perms(0777));
    fs::remove(library);
    fs::create_symlink(open / "lib.so", library);
    EXPECT_EQ(OpenResult(), 1);
    // With that folder closed to others the same link loads: being a link is no reason to refuse.
    fs::permissions(open, fs::perms(0755));
    EXPECT_EQ(OpenResult(), 0);
}

TEST_F(SharedLibraryTrustTest, FileOrFolderOwnedByAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const uid_t other = 65534;
    // A group of -1 leaves the group unchanged, so only the owner differs.
    ASSERT_EQ(::chown(library.c_str(), other, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(OpenResult(), 1);
    // The file goes back to root first, so the next refusal is due to the folder's owner alone.
    ASSERT_EQ(::chown(library.c_str(), 0, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(OpenResult(), 0);
    ASSERT_EQ(::chown(folder.c_str(), other, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(OpenResult(), 1);
    ASSERT_EQ(::chown(folder.c_str(), 0, static_cast<gid_t>(-1)), 0);
}

TEST_F(SharedLibraryTrustTest, OnlyRegularFilesLoad)
{
    fs::remove(library);
    fs::create_directory(library);
    SharedLibrary lib;
    EXPECT_EQ(lib.Open(library), 1);
    EXPECT_EQ(lib.LastError(), "not a regular file");
    // A pipe in the plug-in's place is refused without waiting for a writer.
    fs::remove(library);
    // Mode 0644 gives others no write access, which leaves the file's type as the reason to
    // refuse.
    ASSERT_EQ(::mkfifo(library.c_str(), 0644), 0);
    vdr_test::PipeWatchdog watchdog(library);
    EXPECT_EQ(lib.Open(library), 1);
    EXPECT_FALSE(watchdog.Released()) << "the open waited for the pipe's other end";
    EXPECT_EQ(lib.LastError(), "not a regular file");
}

// A regular file the loader cannot load is refused with the loader's own words and leaves no
// descriptor behind; a loaded library keeps one until it is closed, and closing it succeeds.
TEST_F(SharedLibraryTrustTest, AFileThatIsNoLibraryIsRefusedAndALoadedOneClosesCleanly)
{
    const std::string text = (folder / "text.so").string();
    {
        std::FILE* f = std::fopen(text.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("no code here\n", f);
        std::fclose(f);
    }
    // Mode and type are acceptable here, so the refusal comes from the loader.
    fs::permissions(text, fs::perms(0755));
    SharedLibrary lib;
    // Counted once the text file is closed, so a difference comes from Open or Close.
    const long before = vdr_test::OpenDescriptors();
    EXPECT_EQ(lib.Open(text), 1);
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_FALSE(lib.LastError().empty());
    EXPECT_EQ(vdr_test::OpenDescriptors(), before) << "the refused file's descriptor stayed open";

    ASSERT_EQ(lib.Open(library), 0) << lib.LastError();
    EXPECT_TRUE(lib.IsOpen());
    EXPECT_EQ(vdr_test::OpenDescriptors(), before + 1);
    EXPECT_EQ(lib.Close(), 0);
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_EQ(vdr_test::OpenDescriptors(), before);
    EXPECT_EQ(lib.Close(), 0) << "closing a closed library is no failure";
}

} // namespace
} // namespace platform
