// Plane and sprite definition files: keys and prefixes, duplicates, element order, includes
// and their guard, and planes read only when a sprite first needs them.
#include <gtest/gtest.h>

#include <string>

#include "game/defs/sprite_db.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/platform/bmp_builder.h"

namespace {

using namespace VDR;

// Each test writes small definition files into its own temporary folder, loads them through a
// CPlaneDb or CSpriteDb, and checks which keys got an id and which values were kept. Text builders
// below produce the XML, and paths returned by the folder are pasted into include and planedef
// elements, which links the files together. Ids count up from 0 in reading order, so an expected
// id also proves the order in which files and elements were read. Load results say little about
// content, so the checks look up keys instead. The declaration here heads the plane files; the
// sprite files in these tests go without it.
const char* kDecl = "<?xml version=\"1.0\"?>\r\n";

class DefinitionFiles : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        return folder.Write(name, {text.begin(), text.end()});
    }
    std::string PlaneFile(const std::string& body) { return kDecl + std::string("<planedef>") + body + "</planedef>"; }
    std::string Plane(const std::string& name, const std::string& src)
    {
        // The order is part of the grammar: name must come before src, as PlaneFileRules shows
        // with a swapped element.
        return "<plane name=\"" + name + "\" src=\"" + src + "\"/>";
    }
    std::string PlanePath(const CPlaneDb& db, const std::string& key)
    {
        orvascoEngine::ref_ptr<orvascoEngine::CLoadCacheEntry> entry;
        // The cast lets the helper take a const reference. The database passed in must itself be a
        // non-const object, as it is in the caller, in case Find changes it.
        const_cast<CPlaneDb&>(db).Find(db.FindPlane(key), &entry);
        // When no entry is found the text "(none)" is returned, so a bad key fails the comparison
        // instead of dereferencing null.
        return entry ? entry->path : "(none)";
    }

    testfixture::TempFolder folder;
    // Captured per test, so the exact message counts below include only what that test's own loads
    // logged.
    testfixture::ScopedLogCapture log;
};

TEST_F(DefinitionFiles, PlaneKeysAndPrefixes)
{
    std::string inner = Write("inner.xml", PlaneFile(Plane("x", "x.bmp")));
    std::string outer =
        Write("outer.xml", PlaneFile("<include src=\"" + inner + "\" pre=\"Q_\" />" + Plane("a", "a.bmp") +
                                     Plane("b", "b.bmp") + Plane("a", "a2.bmp")));
    CPlaneDb db;
    db.SetPathPrefix("gfx/");
    // Prefixes add up from the outside in: "P_" from this call and "Q_" from the include turn x
    // into P_Q_x. The include is read first, so x takes id 0, then a takes 1 and b takes 2; the
    // second a takes no new id.
    EXPECT_EQ(db.LoadFile(outer, "P_", false), 0);
    EXPECT_EQ(db.FindPlane("P_Q_x"), 0);
    EXPECT_EQ(db.FindPlane("P_a"), 1);
    EXPECT_EQ(db.FindPlane("P_b"), 2);
    EXPECT_EQ(db.FindPlane("a"), -1);
    // The key keeps its first id; the later path is used.
    EXPECT_EQ(PlanePath(db, "P_a"), "gfx/a2.bmp");
    EXPECT_FALSE(db.IsLoadNeeded());
}

TEST_F(DefinitionFiles, PlaneFileRules)
{
    CPlaneDb noDecl;
    // The result is 0 although the file without a declaration defines nothing, so success alone
    // does not mean that planes were added.
    EXPECT_EQ(noDecl.LoadFile(Write("n.xml", "<planedef>" + Plane("a", "a.bmp") + "</planedef>"), "", false), 0);
    EXPECT_EQ(noDecl.FindPlane("a"), -1);

    CPlaneDb swapped;
    // Elements read before the faulty one stay defined; only the swapped element b is lost here.
    swapped.LoadFile(Write("s.xml", PlaneFile(Plane("a", "a.bmp") + "<plane src=\"b.bmp\" name=\"b\"/>")), "", false);
    EXPECT_EQ(swapped.FindPlane("a"), 0);
    EXPECT_EQ(swapped.FindPlane("b"), -1);

    CPlaneDb late;
    std::string other = Write("o.xml", PlaneFile(Plane("o", "o.bmp")));
    // An include is accepted only ahead of the planes. Coming after a, it ends the reading, so
    // neither its own plane o nor the later c is defined.
    late.LoadFile(Write("l.xml", PlaneFile(Plane("a", "a.bmp") + "<include src=\"" + other + "\"/>" +
                                           Plane("c", "c.bmp"))),
                  "", false);
    EXPECT_EQ(late.FindPlane("a"), 0);
    EXPECT_EQ(late.FindPlane("o"), -1);
    EXPECT_EQ(late.FindPlane("c"), -1);
}

TEST_F(DefinitionFiles, PlaneLoadOnlyOnceUnlessForcedOrCleared)
{
    std::string first = Write("1.xml", PlaneFile(Plane("a", "a.bmp")));
    std::string second = Write("2.xml", PlaneFile(Plane("b", "b.bmp")));
    CPlaneDb db;
    // A failed load returns 1 and leaves the database still in need of loading, which is why the
    // unforced Load of the first file below does read it.
    EXPECT_EQ(db.LoadFile(folder.Path("missing.xml"), "", false), 1);
    EXPECT_TRUE(db.IsLoadNeeded());
    EXPECT_EQ(db.Load(first, false), 0);
    // Skipped because a file is already loaded, yet the result is still 0.
    EXPECT_EQ(db.Load(second, false), 0);
    EXPECT_EQ(db.FindPlane("b"), -1);
    // Forcing adds to what is there rather than replacing it: a keeps id 0, so b becomes 1.
    EXPECT_EQ(db.Load(second, true), 0);
    EXPECT_EQ(db.FindPlane("b"), 1);
    // Clearing restarts the ids and lifts the load-once rule, so the same unforced call now reads
    // the file and b gets 0.
    db.Clear();
    EXPECT_EQ(db.FindPlane("a"), -1);
    EXPECT_EQ(db.Load(second, false), 0);
    EXPECT_EQ(db.FindPlane("b"), 0);
}

TEST_F(DefinitionFiles, SpriteFileRules)
{
    std::string planes = Write("p.xml", PlaneFile(Plane("p", "p.bmp")));
    std::string text = "<spritedef><planedef src=\"" + planes + "\"/>"
                       "<sprite name=\"one\"><plane name=\"PRE_p\"/><rect left=\"1\" top=\"2\" right=\"3\" bottom=\"4\"/>"
                       "<offset x=\"5\" y=\"6\"/></sprite>"
                       "<sprite name=\"one\"><plane name=\"PRE_p\"/><rect left=\"9\" top=\"9\" right=\"9\" bottom=\"9\"/>"
                       "</sprite>"
                       "<sprite name=\"two\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"8\" bottom=\"8\"/>"
                       "</sprite>"
                       "<sprite name=\"three\"><plane name=\"PRE_p\"/><rect left=\"0\" top=\"0\" right=\"8\" "
                       "bottom=\"8\"/><offset x=\"5\"/></sprite>"
                       "<sprite name=\"four\"><plane name=\"PRE_p\"/><rect left=\"0\" top=\"0\" right=\"1\" "
                       "bottom=\"1\"/></sprite></spritedef>";
    CSpriteDb db;
    db.LoadFile(Write("s.xml", text), "PRE_");
    EXPECT_EQ(db.FindPlane("PRE_p"), 0);
    SpriteRecord one;
    db.FindByName("one", &one);
    EXPECT_EQ(one.planeId, 0);
    EXPECT_EQ(one.rect.left, 1);
    // The first sprite of a name wins: left is 1, not the 9 of the second "one". Planes differ,
    // since there a repeated key takes the later path.
    EXPECT_EQ(one.offset.x, 5);
    EXPECT_EQ(one.offset.y, 6);
    SpriteRecord two;
    db.FindByName("two", &two);
    EXPECT_EQ(two.planeId, -1);  // the prefix belongs to the planes, not to sprite references
    // A sprite without an offset element gets a zero offset.
    EXPECT_EQ(two.offset.x, 0);
    EXPECT_EQ(db.FindSpriteId("three"), -1);  // offset without y
    EXPECT_EQ(db.FindSpriteId("four"), -1);   // after the fault nothing is read
    SpriteRecord untouched;
    // The marker value shows that a failed lookup leaves the caller's record as it was, so callers
    // must set their own defaults first.
    untouched.rect.left = 42;
    db.FindByName("nobody", &untouched);
    EXPECT_EQ(untouched.rect.left, 42);
}

// Rectangles and anchors at the ends of the int range are held to kMaxDefinitionCoordinate
// either side of 0 where they are read: the sprite's width and height, and its width less its
// anchor, are then plain numbers.
TEST_F(DefinitionFiles, ExtremeRectanglesAndAnchorsAreHeldInRange)
{
    const int k = kMaxDefinitionCoordinate;
    std::string text = "<spritedef>"
                       "<sprite name=\"wide\"><plane name=\"p\"/><rect left=\"-2147483648\" top=\"-2147483647\" "
                       "right=\"2147483647\" bottom=\"2147483647\"/><offset x=\"-2147483648\" y=\"2147483647\"/>"
                       "</sprite>"
                       "<sprite name=\"plain\"><plane name=\"p\"/><rect left=\"-3\" top=\"4\" right=\"60\" "
                       "bottom=\"70\"/><offset x=\"-8\" y=\"9\"/></sprite></spritedef>";
    CSpriteDb db;
    db.LoadFile(Write("extreme.xml", text), "");
    CSpriteValue wide = db.GetSpriteByName("wide");
    EXPECT_EQ(wide.rect.left, -k);
    EXPECT_EQ(wide.rect.top, -k);
    EXPECT_EQ(wide.rect.right, k);
    EXPECT_EQ(wide.rect.bottom, k);
    EXPECT_EQ(wide.offset.x, -k);
    EXPECT_EQ(wide.offset.y, k);
    // From -k to k is 2k, and subtracting an anchor of -k below gives 3k. With the written
    // numbers, right minus left would already overflow an int.
    EXPECT_EQ(wide.Width(), 2 * k);
    EXPECT_EQ(wide.Height(), 2 * k);
    EXPECT_EQ(wide.Width() - wide.offset.x, 3 * k);
    // Values inside the range are kept as written.
    CSpriteValue plain = db.GetSpriteByName("plain");
    EXPECT_EQ(plain.rect.left, -3);
    EXPECT_EQ(plain.Width(), 63);
    EXPECT_EQ(plain.Height(), 66);
    EXPECT_EQ(plain.offset.x, -8);
    EXPECT_EQ(plain.offset.y, 9);
}

TEST_F(DefinitionFiles, PlanedefAfterSpriteIsNotRead)
{
    std::string planes = Write("p.xml", PlaneFile(Plane("p", "p.bmp")));
    std::string sprite = "<sprite name=\"s\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></sprite>";
    CSpriteDb db;
    // The sprite s is kept even though its plane is unknown; the misplaced planedef then ends the
    // reading, so t is lost as well.
    db.LoadFile(Write("s.xml", "<spritedef>" + sprite + "<planedef src=\"" + planes + "\"/>" +
                                   "<sprite name=\"t\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"1\" "
                                   "bottom=\"1\"/></sprite></spritedef>"),
                "");
    EXPECT_NE(db.FindSpriteId("s"), -1);
    EXPECT_EQ(db.FindPlane("p"), -1);
    EXPECT_EQ(db.FindSpriteId("t"), -1);
}

std::string SpriteFile(const std::string& before, const std::string& name, const std::string& after = "")
{
    // Text passed as before precedes the sprite, so sprites from an include placed there get lower
    // ids than the file's own.
    return "<spritedef>" + before + "<sprite name=\"" + name +
           "\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></sprite>" + after +
           "</spritedef>";
}

std::string Include(const std::string& path) { return "<include src=\"" + path + "\"/>"; }

TEST_F(DefinitionFiles, IncludeGuard)
{
    // A file that includes itself: read once, what follows the include stays.
    std::string self = folder.Path("self.xml");
    // The path is known before the file exists, which is what allows a file to name itself or two
    // files to name each other.
    Write("self.xml", SpriteFile(Include(self), "own"));
    CSpriteDb one;
    one.LoadByName(self);
    EXPECT_NE(one.FindSpriteId("own"), -1);
    EXPECT_EQ(log.Texts().size(), 1u);

    // A -> B -> A.
    std::string a = folder.Path("a.xml"), b = folder.Path("b.xml");
    Write("a.xml", SpriteFile(Include(b), "fromA"));
    Write("b.xml", SpriteFile(Include(a), "fromB"));
    CSpriteDb two;
    two.LoadByName(a);
    // Reading a opens b first; b's include of a is refused, b defines fromB as 0, and only then
    // does a go on to define fromA as 1.
    EXPECT_EQ(two.FindSpriteId("fromB"), 0);
    EXPECT_EQ(two.FindSpriteId("fromA"), 1);
}

TEST_F(DefinitionFiles, IncludeChainOfSeventeen)
{
    // Each file includes the next and then defines its own sprite; the last has no include.
    for (int i = 1; i <= 17; ++i) {
        std::string next = i < 17 ? Include(folder.Path("c" + std::to_string(i + 1) + ".xml")) : "";
        Write("c" + std::to_string(i) + ".xml", SpriteFile(next, "s" + std::to_string(i)));
    }
    CSpriteDb db;
    db.LoadByName(folder.Path("c1.xml"));
    // Sixteen nested files are read and the seventeenth is refused. The refusal does not end the
    // reading, since c16 still defines s16 after its failed include.
    for (int i = 1; i <= 16; ++i)
        EXPECT_NE(db.FindSpriteId("s" + std::to_string(i)), -1) << i;
    EXPECT_EQ(db.FindSpriteId("s17"), -1);
    ASSERT_FALSE(log.Texts().empty());
    // The last message has to name the refused file, so that a chain that is too deep can be
    // traced.
    EXPECT_NE(log.Texts().back().find("c17.xml"), std::string::npos) << log.Texts().back();
}

TEST_F(DefinitionFiles, PlanesAreReadOnFirstUse)
{
    testfixture::ScopedDisplay screen{orvascoEngine::XRGB8888};
    testfixture::BmpLayout bmp;
    bmp.width = 1;
    bmp.pixels = {1, 2, 3, 0};
    std::string image = folder.Write("img.bmp", testfixture::BuildBmp(bmp));
    // The picture for "gone" is never written, so its definition loads but its plane cannot.
    std::string planes = Write("p.xml", PlaneFile(Plane("p", image) + Plane("gone", folder.Path("gone.bmp"))));
    std::string text = "<spritedef><planedef src=\"" + planes + "\"/>"
                       "<sprite name=\"s\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>"
                       "<offset x=\"-1\" y=\"+2\"/></sprite>"
                       "<sprite name=\"g\"><plane name=\"gone\"/><rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>"
                       "</sprite></spritedef>";
    CSpriteDb db;
    db.LoadByName(Write("s.xml", text));
    // Loading definitions reads no pictures; the count rises only when a sprite is handed out.
    EXPECT_EQ(db.GetLoadedCount(), 0);
    CSpriteValue s = db.GetSpriteByName("s");
    EXPECT_EQ(db.GetLoadedCount(), 1);
    EXPECT_EQ(s.plane->GetPlaneKind(), 1);
    EXPECT_EQ(s.rect.right, 1);
    EXPECT_EQ(s.offset.x, -1);
    // The file says "+2": a leading plus sign is accepted.
    EXPECT_EQ(s.offset.y, 2);
    // A second request shares the plane object already loaded.
    EXPECT_EQ(db.GetSpriteByName("s").plane.get(), s.plane.get());

    EXPECT_EQ(db.GetSpriteByName("g").plane->GetPlaneKind(), 0);
    EXPECT_EQ(db.GetSpriteByName("g").plane->GetPlaneKind(), 0);
    EXPECT_EQ(log.Texts().size(), 1u);  // the missing picture is tried once

    CSpriteValue none = db.GetSprite(99);
    // An unknown id still yields a plane that can be called, of kind 0 like the one for a missing
    // picture, so callers need no null check but must test the kind.
    EXPECT_EQ(none.plane->GetPlaneKind(), 0);
    EXPECT_TRUE(none.rect.IsEmpty());

    // Clearing a sprite database also empties its plane names and its count of loaded pictures.
    db.Clear();
    EXPECT_EQ(db.FindSpriteId("s"), -1);
    EXPECT_EQ(db.FindPlane("p"), -1);
    EXPECT_EQ(db.GetLoadedCount(), 0);
}

} // namespace
