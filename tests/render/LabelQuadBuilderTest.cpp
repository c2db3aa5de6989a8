/*
 * Checks the quads that the label renderer builds: where a unit's corners and its picking box
 * land, in which order and with which material units are drawn, and which are left out. The tests
 * set up objects and units, run a pass, then compare the recorded draws and the box kept on each
 * unit. Where exact axes or depths matter, the stages run one by one and the camera's values are
 * replaced between selection and drawing. A unit can get a box without a draw, so the two are
 * checked apart.
 */
#include "LabelPassFixture.h"

namespace Orv {
namespace {

class LabelQuadBuilderTest : public LabelPassTest {
protected:
    /// A pass whose build stage sees the given axes and view depth in place of the camera's.
    void buildWith(const Vector3& right, const Vector3& up, float viewDepth) {
        renderer->selectVisible(view());
        renderer->recycleCells();
        // Written after selection, so that drawLabels works with these axes and not with the ones
        // taken from the camera.
        LabelTestAccess::rightAxis(set) = right;
        LabelTestAccess::upAxis(set) = up;
        for (LabelObject* object : renderer->getRenderList())
            LabelTestAccess::viewDepth(object) = viewDepth;
        // Leaves only this build's draws in the record, so a test can call buildWith in a loop and
        // expect one draw each time.
        nullSystem().clearDraws();
        renderer->drawLabels();
    }

    std::vector<String> drawnMaterials() {
        std::vector<String> names;
        for (const DrawRecord& draw : draws())
            names.push_back(draw.materialName);
        return names;
    }
};

// The unit's size is multiplied by the view depth: 60 by 24 at 0.5 becomes 30 by 12, so a centred
// quad reaches 15 and 6 to either side. Stand-out enlarges that by 1.2, while the offset takes the
// depth alone: at depth 1 the right edge lies at 30 * 1.2 + 10 = 46.
TEST_F(LabelQuadBuilderTest, CornersFollowOriginScaleStandOutOffsetAndDepth) {
    using O = LabelUnit::LabelUnitOrigin;
    struct Case {
        const char* name;
        O origin;
        Vector3 right, scale;
        bool standOut, offset;
        float viewDepth;
        // Corners are relative to the object and in strip order: bottom left, bottom right, top
        // left, top right. The box also takes in the anchor, so a quad shifted to start at (5, 2)
        // still has its min at (0, 0).
        Vector3 corners[4], min, max;
    };
    // With z as the right axis the quad has no extent in world x, so a scale of (2, 1, 1) leaves
    // its width at 30.
    const Vector3 x(1, 0, 0), z(0, 0, 1), one(1, 1, 1);
    // clang-format off
    const Case cases[] = {
        {"centre",                                          O::LUO_CENTER,        x, one,       false, false, 0.5f, {{-15, -6, 0}, {15, -6, 0}, {-15, 6, 0}, {15, 6, 0}},                 {-15, -6, 0},     {15, 6, 0}},
        {"top left hangs right and below",                  O::LUO_TOP_LEFT,      x, one,       false, false, 0.5f, {{0, -12, 0}, {30, -12, 0}, {0, 0, 0}, {30, 0, 0}},                   {0, -12, 0},      {30, 0, 0}},
        {"top centre",                                      O::LUO_TOP_CENTER,    x, one,       false, false, 0.5f, {{-15, -12, 0}, {15, -12, 0}, {-15, 0, 0}, {15, 0, 0}},               {-15, -12, 0},    {15, 0, 0}},
        {"top right",                                       O::LUO_TOP_RIGHT,     x, one,       false, false, 0.5f, {{-30, -12, 0}, {0, -12, 0}, {-30, 0, 0}, {0, 0, 0}},                 {-30, -12, 0},    {0, 0, 0}},
        {"middle left",                                     O::LUO_MIDDLE_LEFT,   x, one,       false, false, 0.5f, {{0, -6, 0}, {30, -6, 0}, {0, 6, 0}, {30, 6, 0}},                     {0, -6, 0},       {30, 6, 0}},
        {"middle right",                                    O::LUO_MIDDLE_RIGHT,  x, one,       false, false, 0.5f, {{-30, -6, 0}, {0, -6, 0}, {-30, 6, 0}, {0, 6, 0}},                   {-30, -6, 0},     {0, 6, 0}},
        {"bottom centre",                                   O::LUO_BOTTOM_CENTER, x, one,       false, false, 0.5f, {{-15, 0, 0}, {15, 0, 0}, {-15, 12, 0}, {15, 12, 0}},                 {-15, 0, 0},      {15, 12, 0}},
        {"bottom right",                                    O::LUO_BOTTOM_RIGHT,  x, one,       false, false, 0.5f, {{-30, 0, 0}, {0, 0, 0}, {-30, 12, 0}, {0, 12, 0}},                   {-30, 0, 0},      {0, 12, 0}},
        {"offset moves the quad, the box keeps the anchor", O::LUO_BOTTOM_LEFT,   x, one,       false, true,  0.5f, {{5, 2, 0}, {35, 2, 0}, {5, 14, 0}, {35, 14, 0}},                     {0, 0, 0},        {35, 14, 0}},
        {"offset runs along the set's axes",                O::LUO_BOTTOM_LEFT,   z, one,       false, true,  0.5f, {{0, 2, 5}, {0, 2, 35}, {0, 14, 5}, {0, 14, 35}},                     {0, 0, 0},        {0, 14, 35}},
        {"stand-out",                                       O::LUO_CENTER,        x, one,       true,  false, 0.5f, {{-18, -7.2f, 0}, {18, -7.2f, 0}, {-18, 7.2f, 0}, {18, 7.2f, 0}},     {-18, -7.2f, 0},  {18, 7.2f, 0}},
        {"stand-out does not enlarge the offset",           O::LUO_CENTER,        x, one,       true,  true,  1,    {{-26, -10.4f, 0}, {46, -10.4f, 0}, {-26, 18.4f, 0}, {46, 18.4f, 0}}, {-26, -10.4f, 0}, {46, 18.4f, 0}},
        {"scale is per world component",                    O::LUO_CENTER,        z, {2, 1, 1}, false, false, 0.5f, {{0, -6, -15}, {0, -6, 15}, {0, 6, -15}, {0, 6, 15}},                 {0, -6, -15},     {0, 6, 15}},
        {"scale does not enlarge the offset",               O::LUO_CENTER,        x, {2, 1, 1}, false, true,  1,    {{-50, -8, 0}, {70, -8, 0}, {-50, 16, 0}, {70, 16, 0}},               {-50, -8, 0},     {70, 16, 0}},
        {"distance 2000 spans 120 world units",             O::LUO_CENTER,        x, one,       false, false, 2,    {{-60, -24, 0}, {60, -24, 0}, {-60, 24, 0}, {60, 24, 0}},             {-60, -24, 0},    {60, 24, 0}},
    };
    // clang-format on
    LabelObject* object = objectAt("o", Vector3(3, 4, -500));
    LabelUnit* unit = quadWithoutFile(object, "u", 60, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit->setOriginType(c.origin);
        unit->setScale(c.scale);
        object->setStandOut(c.standOut);
        unit->setEnableOffset(c.offset);
        // Set even where the offset is disabled, so those cases also show that a disabled offset
        // moves nothing.
        unit->setOffset(10, 4);
        buildWith(c.right, Vector3(0, 1, 0), c.viewDepth);

        ASSERT_EQ(draws().size(), 1u);
        const DrawRecord& draw = draws()[0];
        EXPECT_EQ(draw.operationType, RenderOperation::OT_TRIANGLE_STRIP);
        // The object's position goes into the world matrix, which is why the expected corners
        // leave it out.
        EXPECT_EQ(draw.world.getTrans(), Vector3(3, 4, -500));
        ASSERT_EQ(draw.positions.size(), 4u);
        for (int k = 0; k < 4; ++k)
            expectVectorNear(draw.positions[k], c.corners[k]);
        expectVectorNear(LabelTestAccess::quadMin(unit), c.min);
        expectVectorNear(LabelTestAccess::quadMax(unit), c.max);
        ASSERT_EQ(draw.texCoords.size(), 4u);
        // Texture v grows downwards: the bottom corners get 1 and the top ones 0.
        EXPECT_EQ(draw.texCoords[0], Vector2(0, 1));
        EXPECT_EQ(draw.texCoords[1], Vector2(1, 1));
        EXPECT_EQ(draw.texCoords[2], Vector2(0, 0));
        EXPECT_EQ(draw.texCoords[3], Vector2(1, 0));
    }
}

TEST_F(LabelQuadBuilderTest, AUnitSizedInTheWorldIgnoresTheViewDepth) {
    LabelObject* object = objectAt("o", Vector3(3, 4, -500));
    LabelUnit* unit = quadWithoutFile(object, "u", 60, 24);
    EXPECT_TRUE(unit->isFixedScreenSize());
    unit->setFixedScreenSize(false);
    EXPECT_FALSE(unit->isFixedScreenSize());
    // Scaled by depth, the width would be 30 and then 120; sized in the world it stays 60.
    for (float viewDepth : {0.5f, 2.0f}) {
        SCOPED_TRACE(viewDepth);
        buildWith(Vector3(1, 0, 0), Vector3(0, 1, 0), viewDepth);
        ASSERT_EQ(draws().size(), 1u);
        ASSERT_EQ(draws()[0].positions.size(), 4u);
        expectVectorNear(draws()[0].positions[0], Vector3(-30, -12, 0));
        expectVectorNear(draws()[0].positions[3], Vector3(30, 12, 0));
    }
}

TEST_F(LabelQuadBuilderTest, UnknownOriginKeepsTheFactorsOfTheUnitBuiltBefore) {
    LabelObject* object = objectAt("o", Vector3(0, 0, -1000));
    LabelUnit* first = quadWithoutFile(object, "a", 60, 24);
    LabelUnit* second = quadWithoutFile(object, "b", 60, 24);
    // Neither value selects factors, so each unit is built with whatever the unit before it left
    // behind.
    first->setOriginType(static_cast<LabelUnit::LabelUnitOrigin>(9));
    second->setOriginType(static_cast<LabelUnit::LabelUnitOrigin>(15));
    pass();
    // No unit was built before: the centre's factors.
    expectVectorNear(LabelTestAccess::quadMin(first), Vector3(-30, -12, 0));
    expectVectorNear(LabelTestAccess::quadMin(second), Vector3(-30, -12, 0));

    // The first unit is built before the second, which then takes over top left: at distance 1000
    // the depth is 1, so x runs from 0 to 60 and y from -24 to 0.
    first->setOriginType(LabelUnit::LUO_TOP_LEFT);
    pass();
    expectVectorNear(LabelTestAccess::quadMin(second), Vector3(0, -24, 0));
    expectVectorNear(LabelTestAccess::quadMax(second), Vector3(60, 0, 0));
}

TEST_F(LabelQuadBuilderTest, DrawsFarthestFirstAndUnitsInNameOrder) {
    for (auto [name, distance] : {std::pair{"a", 20.0f}, {"b", 10.0f}, {"c", 30.0f}}) {
        LabelObject* object = objectAt(name, Vector3(0, 0, -distance));
        // Created in reverse, so creation order cannot pass for name order.
        quadWithoutFile(object, "u2");
        quadWithoutFile(object, "u1");
    }
    pass();
    EXPECT_EQ(drawnMaterials(),
              (std::vector<String>{"picture/c/u1", "picture/c/u2", "picture/a/u1", "picture/a/u2",
                                   "picture/b/u1", "picture/b/u2"}));
    // The shared renderable keeps the position of the object drawn last, here the nearest.
    EXPECT_EQ(renderer->getRenderable().mWorldPosition, Vector3(0, 0, -10));
}

TEST_F(LabelQuadBuilderTest, EachKindDrawsWithItsOwnMaterial) {
    LabelObject* object = objectAt("o", Vector3(0, 0, -100));
    LabelUnit* textUnit = text(object, "a");
    LabelUnit* pictureUnit = quadWithoutFile(object, "b");
    LabelUnit* unknownKind = quadWithoutFile(object, "c");
    // Type 2 is neither text nor picture, and the unit after it loses its material, so two of the
    // four units yield no draw.
    LabelTestAccess::setUnitType(unknownKind, 2);
    LabelUnit* noMaterial = quadWithoutFile(object, "d");
    LabelTestAccess::material(noMaterial).reset();
    pass();

    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0].materialName, LabelRenderer::kMaterialName);
    EXPECT_EQ(draws()[0].pass, renderer->getBufferMaterial()->getTechnique(0)->getPass(0));
    EXPECT_EQ(draws()[1].pass, LabelTestAccess::material(pictureUnit)->getTechnique(0)->getPass(0));
    // A text shows only its own cell of the shared texture, so the bottom left corner carries the
    // cell's edges instead of (0, 1).
    EXPECT_EQ(draws()[0].texCoords[0],
              Vector2(LabelTestAccess::texLeft(textUnit), LabelTestAccess::texBottom(textUnit)));
    // Not drawn, yet built: picking finds them where they would be.
    for (LabelUnit* unit : {unknownKind, noMaterial})
        expectVectorNear(LabelTestAccess::quadMax(unit), Vector3(1.6f, 1.6f, 0));
}

TEST_F(LabelQuadBuilderTest, AnObjectWhoseTextGetsNoCellStopsThere) {
    // The farthest object is built first, so its 272 texts take every cell before the middle
    // object asks for one.
    LabelObject* crowd = objectAt("crowd", Vector3(0, 0, -300));
    for (int i = 0; i < 272; ++i)
        text(crowd, "t" + std::to_string(1000 + i));
    LabelObject* middle = objectAt("middle", Vector3(0, 0, -200));
    quadWithoutFile(middle, "a");
    LabelUnit* waiting = text(middle, "b");
    quadWithoutFile(middle, "c");
    quadWithoutFile(objectAt("near", Vector3(0, 0, -100)), "a");

    pass();
    ASSERT_EQ(renderer->getFreeCells().size(), 0u);
    // The middle object draws a, then stops at b, so c is missing although a picture needs no
    // cell; the near object is still drawn.
    EXPECT_EQ(draws().size(), 272u + 2u);
    EXPECT_EQ(draws()[272].materialName, "picture/middle/a");
    EXPECT_EQ(draws()[273].materialName, "picture/near/a");
    EXPECT_EQ(renderer->getUnitCells().count(waiting), 0u);

    // Frees one cell for b: 271 texts, three units of the middle object and the near picture make
    // 275 draws.
    crowd->removeLabelUnit("t1000");
    pass();
    EXPECT_EQ(renderer->getUnitCells().count(waiting), 1u);
    EXPECT_EQ(draws().size(), 271u + 4u);
}

TEST_F(LabelQuadBuilderTest, InvisibleUnitsKeepTheirLastBox) {
    LabelObject* object = objectAt("o", Vector3(0, 0, -500));
    LabelUnit* unit = quadWithoutFile(object, "u", 60, 24);
    pass();
    const Vector3 min = LabelTestAccess::quadMin(unit), max = LabelTestAccess::quadMax(unit);
    // Proves that a box was built, without which the comparisons below would mean little.
    ASSERT_NE(min, max);

    unit->setVisible(false);
    // Building the unit again would push its max out by at least 50 at depth 0.5, so an unchanged
    // box shows it was skipped.
    unit->setEnableOffset(true);
    unit->setOffset(100, 100);
    object->setStandOut(true);
    pass();
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(LabelTestAccess::quadMin(unit), min);
    EXPECT_EQ(LabelTestAccess::quadMax(unit), max);
}

TEST_F(LabelQuadBuilderTest, NothingDrawnLocksNothing) {
    quadWithoutFile(objectAt("o", Vector3(0, 0, -500)), "u");
    manager->setMaxRenderNum(0);
    const LabelRenderable& renderable = renderer->getRenderable();
    // Read after the setup, so that a change in the versions could only come from the pass.
    const uint32 positions = renderable.mPositionBuffer->getVersion();
    const uint32 texCoords = renderable.mTexCoordBuffer->getVersion();
    pass();
    EXPECT_EQ(renderer->getCurrRendNum(), 0u);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(renderable.mPositionBuffer->getVersion(), positions);
    EXPECT_EQ(renderable.mTexCoordBuffer->getVersion(), texCoords);
}

} // namespace
} // namespace Orv
