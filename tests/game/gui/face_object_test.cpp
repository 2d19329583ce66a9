#include "game/gui/face_object.h"

#include <gtest/gtest.h>

#include <string>

#include "game/data/face_table.h"
#include "game/gui/symbol_manager.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/game/data/data_test_util.h"
#include "tests/game/gui/gui_test_support.h"

namespace VDR {
namespace {

// A root with a face table and an overlay symbol manager.
class FaceRoot : public test::RecordingRoot {
public:
    IFaceSource* GetFaceTable() override { return &faces; }
    CSymbolManager* GetOverlaySymbols() override { return &symbols; }
    CFaceTable faces;
    CSymbolManager symbols;
};

// One face "HERO" with the sprites NAME (40 x 60), N0 (30 x 50) and B0 (20 x 40); its
// variant SMILE pairs N0 (normal) with B0 (battle).
class FaceTest : public ::testing::Test {
protected:
    vdr_test::ScopedBaseFolder base{test::TempPath("")};
    void SetUp() override
    {
        test::ResetTables();
        std::string sprites = test::TempPath("face_widget_sprites.xml");
        auto sprite = [](const char* name, int w, int h) {
            return std::string("<sprite name=\"") + name + "\"><plane name=\"P\"/><rect left=\"0\" top=\"0\" right=\"" +
                   std::to_string(w) + "\" bottom=\"" + std::to_string(h) + "\"/><offset x=\"3\" y=\"3\"/></sprite>";
        };
        test::WriteFile(sprites, "<spritedef>" + sprite("NAME", 40, 60) + sprite("N0", 30, 50) + sprite("B0", 20, 40) +
                                     "</spritedef>");
        std::string face = test::TempPath("face_widget_face.xml");
        test::WriteFile(face, "<?xml?><face><spritedef src=\"" + sprites +
                                  "\"/><faceinfo name=\"SMILE\"><sprite name=\"N0\"/><sprite name=\"B0\"/></faceinfo>"
                                  "</face>");
        std::string map = test::TempPath("face_widget_map.xml");
        test::WriteFile(map, "<?xml?><facemap><face name=\"HERO\" src=\"" + face + "\"/></facemap>");
        LoadFaceMap(&root.faces, map);
        ASSERT_NE(root.faces.Find(0), nullptr);
        ASSERT_TRUE(root.symbols.ParseText(
            "<symbol><graphic name=\"UNKNOWN_G\"><sprite name=\"none\"/></graphic></symbol>", ""));
        ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
    }

    FaceRoot root;
    CSceneContext ctx;
};

TEST_F(FaceTest, ExpressionsStandOnTheirBottomEdge)
{
    struct Row {
        int battle;
        bool toward;
        int w, h, ox;
    // Facing toward, the table fits the face to its 100 x 75 window.
    } rows[] = {{0, false, 30, 50, 0}, {1, false, 20, 40, 20}, {1, true, 100, 75, 0}};
    for (const Row& r : rows) {
        CFaceObject face;
        face.SetBattle(r.battle);
        face.SetToward(r.toward);
        face.ShowFaceExpression(0, 0, ctx, 0, 0);
        EXPECT_EQ(face.GetSprite().Width(), r.w);
        EXPECT_EQ(face.GetSprite().Height(), r.h);
        EXPECT_EQ(face.GetSprite().offset.x, r.ox);
        EXPECT_EQ(face.GetSprite().offset.y, r.h);

        CFaceObject byName;
        byName.SetBattle(r.battle);
        byName.SetToward(r.toward);
        byName.ShowFace(0, "SMILE", ctx, 0, 0);
        EXPECT_EQ(byName.GetSprite().Width(), r.w);
        EXPECT_EQ(byName.GetSprite().offset.x, r.ox);
    }
}

TEST_F(FaceTest, PositionMovesOnlyForANonZeroX)
{
    CFaceObject face;
    face.SetX(7);
    face.SetY(8);
    face.ShowFaceExpression(0, 0, ctx, 0, 50);
    CDrawState s;
    face.GetDrawState(s, false);
    EXPECT_EQ(s.x, 7);
    EXPECT_EQ(s.y, 8);
    face.ShowFaceExpression(0, 0, ctx, 100, 50);
    face.GetDrawState(s, false);
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 50);
}

// A face the table lacks leaves the expression shown as it was; its name plate, which would
// name another, is not shown at all.
TEST_F(FaceTest, AFaceTheTableLacksShowsNothingNewAndNoName)
{
    CFaceObject face;
    face.ShowFaceExpression(0, 0, ctx, 0, 0);
    face.ShowFaceExpression(9, 0, ctx, 0, 0);
    EXPECT_EQ(face.GetSprite().Width(), 30);
    face.ShowFaceById(0, ctx, 0, 0);
    EXPECT_EQ(face.GetSprite().Width(), 40);
    face.ShowFaceById(9, ctx, 0, 0);
    EXPECT_EQ(face.GetSprite().Width(), 0);
}

// Overlays without "UNKNOWN_G": an unknown name shows no plate, not the last one shown.
TEST_F(FaceTest, AnUnknownNameWithoutItsGraphicShowsNoPlate)
{
    root.symbols.Clear();
    CFaceObject face;
    face.ShowFaceById(0, ctx, 0, 0);
    ASSERT_EQ(face.GetSprite().Width(), 40);
    face.ShowFaceById(-1, ctx, 0, 0);
    EXPECT_EQ(face.GetSprite().Width(), 0);
}

TEST_F(FaceTest, ById)
{
    CFaceObject face;
    face.SetBattle(1);
    face.ShowFaceById(0, ctx, 0, 0);
    EXPECT_EQ(face.GetSprite().Width(), 40);
    EXPECT_EQ(face.GetSprite().offset.x, 40);
    // The offset's y stays the sprite's own.
    EXPECT_EQ(face.GetSprite().offset.y, 3);

    // A negative id shows the overlays' unknown graphic, moved to (x, y).
    face.ShowFaceById(-1, ctx, 120, 30);
    EXPECT_EQ(face.GetSprite().Width(), 0);
    CDrawState s;
    face.GetDrawState(s, false);
    EXPECT_EQ(s.x, 120);
    EXPECT_EQ(s.y, 30);

    // Without a root nothing changes.
    CSceneContext bare;
    CFaceObject lone;
    lone.ShowFaceById(-1, bare, 5, 5);
    lone.ShowFaceExpression(0, 0, bare, 5, 5);
    lone.GetDrawState(s, false);
    EXPECT_EQ(s.x, 0);
}

} // namespace
} // namespace VDR
