// List files, on-demand loading and the plane cache's null planes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cache/plane_cache.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/platform/bmp_builder.h"

namespace {

using namespace orvascoEngine;

// A cache whose loader records the paths it is asked for and fails on "bad" ones.
class RecordingCache : public CLoadCache {
public:
    int LoadEntry(CLoadCacheEntry* entry) override
    {
        loaded.push_back(entry->path);
        return entry->path.find("bad") != std::string::npos ? 7 : 0;
    }
    std::vector<std::string> loaded;
};

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::map<int, std::string> Paths(const CLoadCache& cache)
{
    std::map<int, std::string> out;
    for (const auto& [number, entry] : cache.Entries())
        out[number] = entry->path;
    return out;
}

struct ListCase {
    const char* name;
    const char* text;
    bool withNumbers;
    int result;
    std::map<int, std::string> entries;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class LoadListTest : public testing::TestWithParam<ListCase> {};

TEST_P(LoadListTest, ReadsRows)
{
    testfixture::TempFolder folder;
    const ListCase& c = GetParam();
    RecordingCache cache;
    cache.SetPathPrefix("se/");
    EXPECT_EQ(cache.LoadList(folder.Write("list.txt", Bytes(c.text)), c.withNumbers), c.result);
    EXPECT_EQ(Paths(cache), c.entries);
    EXPECT_TRUE(cache.loaded.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LoadListTest,
    testing::Values(
        ListCase{"ByPosition", "// sounds\r\n\r\nclick.wav\r\nbeep.wav,7\r\n", false, 0,
                 {{0, "se/click.wav"}, {1, "se/beep.wav"}}},
        ListCase{"NumberMissing", "// sounds\r\n\r\nclick.wav\r\nbeep.wav,7\r\n", true, 2, {}},
        ListCase{"Numbered", "a.wav,7\r\nb.wav, 3\r\n", true, 0, {{7, "se/a.wav"}, {3, "se/b.wav"}}},
        ListCase{"BlankIsPartOfName", "a.wav 4\r\n", true, 2, {}},
        ListCase{"SlashEndsName", "sub/a.wav\r\n", false, 0, {{0, "se/sub"}}},
        ListCase{"SlashBeforeNumber", "sub/a.wav,2\r\n", true, 2, {}},
        ListCase{"BackslashIsPlain", "sub\\a.wav,2\nx.wav,5", true, 0, {{2, "se/sub\\a.wav"}, {5, "se/x.wav"}}},
        ListCase{"KeepsRowsBeforeFault", "a.wav,1\r\nb.wav\r\nc.wav,3\r\n", true, 2, {{1, "se/a.wav"}}},
        // Double-byte names need no care: no trail byte is a comma or a slash, so a comma
        // ends the name even right after a lead byte.
        ListCase{"DoubleByteName", "\x83\x5C\x83\x93.wav,4\r\n", true, 0, {{4, "se/\x83\x5C\x83\x93.wav"}}},
        ListCase{"CommaAfterLeadByte", "a\x82,7\r\n", true, 0, {{7, "se/a\x82"}}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(LoadCacheTest, MissingListAndDisabledCache)
{
    RecordingCache cache;
    EXPECT_EQ(cache.LoadList("/nonexistent/list.txt", false), 1);
    cache.SetEnabled(false);
    EXPECT_EQ(cache.LoadList("/nonexistent/list.txt", false), 0);
}

// A name ends at '/': an entry written as a path (an absolute one, or one with a folder) keeps
// only what comes before it, and the log names the list, the line and what was read.
TEST(LoadCacheTest, AnEntryCutAtASlashIsLogged)
{
    testfixture::TempFolder folder;
    RecordingCache cache;
    testfixture::ScopedLogCapture log;
    const std::string list =
        folder.Write("bgm.txt", Bytes("// music\r\ntheme.ogg\r\n/music/battle.ogg\r\nsub/x.ogg\r\n"));
    EXPECT_EQ(cache.LoadList(list, false), 0);
    EXPECT_EQ(Paths(cache), (std::map<int, std::string>{{0, "theme.ogg"}, {1, ""}, {2, "sub"}}));
    const std::string at = "list \"" + list + "\" line ";
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{
                  at + "3: \"/music/battle.ogg\" is read as the file name \"\" (a name ends at '/')",
                  at + "4: \"sub/x.ogg\" is read as the file name \"sub\" (a name ends at '/')"}));
}

TEST(LoadCacheTest, LongLinesComeInPieces)
{
    testfixture::TempFolder folder;
    std::string longName(300, 'x');
    RecordingCache cache;
    EXPECT_EQ(cache.LoadList(folder.Write("list.txt", Bytes(longName + "\r\nz.wav\r\n")), false), 0);
    ASSERT_EQ(cache.Entries().size(), 3u);
    EXPECT_EQ(Paths(cache)[0], std::string(255, 'x'));
    EXPECT_EQ(Paths(cache)[1], std::string(45, 'x'));
    EXPECT_EQ(Paths(cache)[2], "z.wav");
}

TEST(LoadCacheTest, LoadsOnceAndCountsFailuresAsLoaded)
{
    testfixture::ScopedLogCapture log;
    RecordingCache cache;
    cache.Insert(1, cache.CreateEntry("good.wav"));
    cache.Insert(2, cache.CreateEntry("bad.wav"));
    EXPECT_EQ(cache.Load(1), 0);
    EXPECT_EQ(cache.Load(1), 0);
    EXPECT_EQ(cache.Load(2), 7);
    EXPECT_EQ(cache.Load(2), 0);
    EXPECT_EQ(cache.loaded, (std::vector<std::string>{"good.wav", "bad.wav"}));
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_NE(log.Texts()[0].find("bad.wav"), std::string::npos);

    // A number without an entry answers 1 once; its key is listed from then on.
    EXPECT_EQ(cache.Load(9), 1);
    EXPECT_EQ(cache.Load(9), 0);
    EXPECT_EQ(cache.GetLoadedCount(), 3);

    // A removed number has no entry left: found nowhere and no longer counted as loaded.
    cache.Remove(1);
    ref_ptr<CLoadCacheEntry> found;
    EXPECT_EQ(cache.Find(1, &found), 1);
    EXPECT_FALSE(found);
    EXPECT_FALSE(cache.IsLoaded(1));
    EXPECT_EQ(cache.GetLoadedCount(), 2);
    EXPECT_EQ(cache.Find(2, &found), 0) << "the other entries stay";

    EXPECT_EQ(cache.Clear(), 0);
    EXPECT_EQ(cache.GetLoadedCount(), 0);
    EXPECT_EQ(cache.Load(1), 1);
}

TEST(LoadCacheTest, ReplacedEntryLoadsAgain)
{
    RecordingCache cache;
    ref_ptr<CLoadCounter> counter(new CLoadCounter, true);
    cache.SetCounter(ref_ptr<ILoadCounter>(counter));
    cache.Insert(1, cache.CreateEntry("first.wav"));
    EXPECT_EQ(cache.Load(1), 0);
    cache.Insert(1, cache.CreateEntry("second.wav"));
    EXPECT_EQ(cache.Load(1), 0);
    EXPECT_EQ(cache.loaded, (std::vector<std::string>{"first.wav", "second.wav"}));

    // A number used before it had an entry is listed as loaded; the entry filed later loads on
    // its next use, and one filed over an entry never loaded replaces it as well.
    EXPECT_EQ(cache.Load(5), 1);
    cache.Insert(5, cache.CreateEntry("late.wav"));
    cache.Insert(6, cache.CreateEntry("unused.wav"));
    cache.Insert(6, cache.CreateEntry("sixth.wav"));
    EXPECT_EQ(cache.Load(5), 0);
    EXPECT_EQ(cache.Load(6), 0);
    EXPECT_EQ(cache.loaded, (std::vector<std::string>{"first.wav", "second.wav", "late.wav", "sixth.wav"}));
    EXPECT_EQ(counter->GetCount(), 3) << "the objects loaded now: second, late and sixth";
}

TEST(LoadCacheTest, CounterEvictsLeastRecentlyUsed)
{
    RecordingCache cache;
    cache.SetCounter(ref_ptr<ILoadCounter>(new CLoadCounter(1), true));
    for (int i = 0; i < 3; ++i)
        cache.Insert(i, cache.CreateEntry("f" + std::to_string(i)));
    EXPECT_EQ(cache.Load(0), 0);
    EXPECT_EQ(cache.Load(1), 0);
    EXPECT_EQ(cache.Load(0), 0);  // 0 is now the most recent
    EXPECT_EQ(cache.Load(2), 0);  // two loaded: 1 goes
    ref_ptr<CLoadCacheEntry> entry;
    EXPECT_EQ(cache.Find(1, &entry), 1);
    EXPECT_EQ(cache.Find(0, &entry), 0);
}

class PlaneCacheTest : public testing::Test {
protected:
    testfixture::ScopedDisplay screen{XRGB8888};
    testfixture::TempFolder folder;
};

TEST_F(PlaneCacheTest, ReadsOnFirstUseAndAppliesKey)
{
    testfixture::BmpLayout bmp;
    bmp.width = 2;
    bmp.height = 1;
    bmp.pixels = {0, 0xFF, 0, 0xFF, 0, 0, 0, 0};
    std::string path = folder.Write("p.bmp", testfixture::BuildBmp(bmp));
    CPlaneCache cache;
    cache.Insert(4, cache.CreateEntry(path));
    EXPECT_EQ(cache.GetLoadedCount(), 0);
    CPlane plane = cache.GetPlane(4);
    EXPECT_EQ(plane->GetPlaneKind(), 1);
    int w = 0, h = 0;
    plane->GetSize(&w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(plane->GetColorKey(), 0xFF00u);
    EXPECT_EQ(cache.GetPlane(4).get(), plane.get());
    cache.SetKeyColor(0xFF);
    EXPECT_EQ(cache.GetPlane(4)->GetColorKey(), 0xFFu);
}

TEST_F(PlaneCacheTest, MissingFileAndNumberGiveNullPlanes)
{
    testfixture::ScopedLogCapture log;
    CPlaneCache cache;
    cache.Insert(0, cache.CreateEntry(folder.Path("missing.bmp")));
    EXPECT_EQ(cache.GetPlane(0)->GetPlaneKind(), 0);
    EXPECT_EQ(cache.GetPlane(0)->GetPlaneKind(), 0);
    EXPECT_EQ(log.Texts().size(), 1u);  // tried once
    EXPECT_EQ(cache.GetPlane(-1)->GetPlaneKind(), 0);
}

} // namespace
