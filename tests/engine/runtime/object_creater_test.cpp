/*
 * Loads real test libraries through a creater and checks which classes it can then make. A load
 * turns the given path into one normalized name, counts a use under it and makes the library's
 * classes available by name; the release that takes the count to zero withdraws them and unloads
 * the library. The tests tell the classes apart by the number their objects return, ask the
 * platform whether the library is still loaded, and read refusals from a captured log.
 */
#include "engine/runtime/object_creater.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/sjis_text.h"
#include "platform/shared_library.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/engine/runtime/test_plugin_object.h"

namespace orvascoEngine {
namespace {

using test::CScopedLogCapture;
using test::ITestPlugInObject;

const char kPlugIn[] = "vdr_test_plugin.so";

// Returns -1 when no class has the name. The cast is unchecked, so pass only names whose objects
// are ITestPlugInObject. The object is destroyed before the return, so none outlives the library
// that holds its code.
int ValueOf(CObjectCreater& creater, const char* name)
{
    std::unique_ptr<IPlugInObject> object(creater.Create(name));
    if (!object)
        return -1;
    return static_cast<ITestPlugInObject*>(object.get())->Value();
}

std::string PlugInPath()
{
    return platform::ExecutableFolder() + "/" + kPlugIn;
}

TEST(ObjectCreaterTest, LoadedTwiceAndReleasedOnceKeepsItsClasses)
{
    CObjectCreater creater;
    EXPECT_EQ(ValueOf(creater, "CTestPlugInOther"), -1);
    // Loading returns 0 for refused paths too, as a later test shows, so success is read from the
    // counts and from the classes that can be made.
    EXPECT_EQ(creater.LoadPlugIn(kPlugIn), 0);
    EXPECT_EQ(creater.LoadPlugIn(std::string(kPlugIn)), 0);
    EXPECT_EQ(creater.GetPlugInCount(), 1);
    EXPECT_EQ(creater.GetUseCount(kPlugIn), 2);

    // The count goes from 2 to 1, so the library and its classes stay; the next release takes it
    // to 0 and both go.
    EXPECT_EQ(creater.ReleasePlugIn(kPlugIn), 0);
    EXPECT_EQ(ValueOf(creater, "CTestPlugInOther"), 3);
    EXPECT_TRUE(platform::SharedLibrary::IsLoaded(PlugInPath()));

    EXPECT_EQ(creater.ReleasePlugIn(kPlugIn), 0);
    EXPECT_EQ(ValueOf(creater, "CTestPlugInOther"), -1);
    EXPECT_EQ(creater.GetPlugInCount(), 0);
    EXPECT_FALSE(platform::SharedLibrary::IsLoaded(PlugInPath()));
}

TEST(ObjectCreaterTest, PathsThatDifferOnlyInSeparatorsOrCurrentFolderStepsNameOnePlugIn)
{
    std::string folder = platform::ExecutableFolder();
    std::string backslashed = folder;
    for (char& c : backslashed)
        c = c == '/' ? '\\' : c;
    const std::string forms[] = {
        kPlugIn,
        std::string("./") + kPlugIn,
        std::string(".\\") + kPlugIn,
        std::string(".//./") + kPlugIn,
        folder + "/" + kPlugIn,
        backslashed + "\\" + kPlugIn,
        folder + "/./" + kPlugIn,
    };
    CObjectCreater creater;
    for (const std::string& form : forms)
        creater.LoadPlugIn(form);
    EXPECT_EQ(creater.GetPlugInCount(), 1);
    // Seven spellings give one plug-in with a use count of 7, found here under the bare name.
    EXPECT_EQ(creater.GetUseCount(kPlugIn), static_cast<int>(std::size(forms)));
}

TEST(ObjectCreaterTest, APlugInPathNamesAFileInTheExecutableFolder)
{
    const std::string folder = platform::ExecutableFolder();
    const struct {
        std::string given;
        std::string normalized;
    } cases[] = {
        {"", ""},  // names no file
        {".", ""}, // the folder itself
        {kPlugIn, folder + "/" + kPlugIn},
        {"sub\\x.so", folder + "/sub/x.so"},
        {"sub//x.so/", folder + "/sub/x.so"}, // empty steps, a separator at the end
        // CP932 "\x95\x5C" ends in the byte of '\\' and is one character, no separator.
        {"\x95\x5C.so", folder + "/\xE8\xA1\xA8.so"},
    };
    // The given path is CP932 and the result UTF-8: the two bytes 95 5C come out as the three
    // bytes E8 A1 A8. Splitting at the 5C would have cut the character in half.
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePlugInPath(c.given), c.normalized) << c.given;
}

TEST(ObjectCreaterTest, FirstRegistrationOfANameWins)
{
    CObjectCreater creater;
    creater.LoadPlugIn(kPlugIn);
    EXPECT_EQ(ValueOf(creater, "CTestPlugInObject"), 1);
    EXPECT_EQ(ValueOf(creater, "ctestpluginobject"), -1) << "names are case-sensitive";

    // The program's own registration comes first and outlives the plug-in.
    CObjectCreater early;
    // The plug-in's classes return 1 and 3, so 9 can only come from this one.
    struct CNine : ITestPlugInObject {
        int Value() const override { return 9; }
    };
    early.Register("CTestPlugInOther", new CObjectFactory<CNine>());
    early.LoadPlugIn(kPlugIn);
    EXPECT_EQ(ValueOf(early, "CTestPlugInOther"), 9);
    // Takes away what the plug-in registered, so CTestPlugInObject is gone, while the name it
    // failed to take over still gives 9.
    early.ReleasePlugIn(kPlugIn);
    EXPECT_EQ(ValueOf(early, "CTestPlugInOther"), 9);
    EXPECT_EQ(ValueOf(early, "CTestPlugInObject"), -1);
}

TEST(ObjectCreaterTest, PathsOutsideTheExecutableFolderAreRefusedAndLogged)
{
    CScopedLogCapture log;
    CObjectCreater creater;
    // The order matters: one text is expected for each path, and texts[4] is read as that of the
    // fifth. The third path is refused although it leads back into the folder.
    const std::string refused[] = {
        "",
        std::string("../tests/") + kPlugIn,
        std::string("sub/../") + kPlugIn,
        "/usr/lib/x86_64-linux-gnu/libdl.so.2",
        "missing_plugin.so", // absent: start-up goes on without it
    };
    for (const std::string& path : refused)
        EXPECT_EQ(creater.LoadPlugIn(path), 0) << path;
    EXPECT_EQ(creater.GetPlugInCount(), 0);
    auto texts = log.Texts();
    ASSERT_EQ(texts.size(), std::size(refused));
    // Position 0 means that the text begins this way. The file name is searched for separately,
    // which leaves room for a folder between the quote and the name.
    EXPECT_EQ(texts[4].find("CDllPlugInLoader::Load \""), 0u);
    EXPECT_NE(texts[4].find(std::string("missing_plugin.so\"") + SJIS("のロードに失敗")), std::string::npos);
}

TEST(ObjectCreaterTest, ModuleWithoutInitialiserIsFreedAndReleaseOfUnknownIsLogged)
{
    CScopedLogCapture log;
    CObjectCreater creater;
    creater.LoadPlugIn("vdr_test_plugin_bare.so");
    EXPECT_EQ(creater.GetPlugInCount(), 0);
    // The file can be opened but offers no initialiser, so it must be closed again and not just
    // left out of the count.
    EXPECT_FALSE(platform::SharedLibrary::IsLoaded(platform::ExecutableFolder() + "/vdr_test_plugin_bare.so"));
    EXPECT_TRUE(log.Texts().empty()) << "a missing initialiser is not reported";

    // This creater never loaded the plug-in. The log was still empty above, so the single text
    // comes from this call.
    creater.ReleasePlugIn(kPlugIn);
    auto texts = log.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], SJIS("CObjectCreater::ReleasePlugIn 登録されていないPlugInの削除"));
}

} // namespace
} // namespace orvascoEngine
