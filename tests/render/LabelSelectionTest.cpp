/*
 * Checks which objects a pass selects, in what order it lists them, and what follows for drawing,
 * picking and text cells. A pass visits the visible sets, updates positions and billboard axes,
 * drops objects outside the clip limits or the view, and puts the nearest ones first, up to the
 * maximum, as the drawn part of the list. Cells are held by units of drawn objects and go back to
 * the free list when an object falls out. The tests set up a scene, call pass() and then read the
 * renderer's lists, the recorded draws and, through LabelTestAccess, the values stored in objects
 * and sets.
 */
#include "LabelPassFixture.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Orv {
namespace {

using LabelSelectionTest = LabelPassTest;

// Pads to three digits so that names sort like their numbers; without it o10 would come before o2.
// This holds for i from 0 to 999.
String numbered(const char* prefix, int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d", prefix, i);
    return name;
}

TEST_F(LabelSelectionTest, OrdersNearestFirstAndKeepsTiesInTheOrderMet) {
    LabelSet* alpha = manager->createLabelSet("alpha");
    node->attachObject(alpha);
    LabelObject* a = objectAt("a", Vector3(0, 0, -50));
    LabelObject* b = objectAt("b", Vector3(0, 0, -20));
    LabelObject* c = objectAt("c", Vector3(0, 0, -20));
    LabelObject* x = objectAt("x", Vector3(0, 0, -20), alpha); // its set sorts first

    pass();
    // The three objects at 20 tie and keep the order in which they were met: sets by name, then
    // objects by name within a set. The object at 50 comes last although it was met before b and
    // c.
    EXPECT_EQ(renderer->getRenderList(), (std::vector<LabelObject*>{x, b, c, a}));
    EXPECT_EQ(renderer->getCurrRendNum(), 4u);
    // Depths are stored scaled by 0.001, so an object 50 units straight ahead has 0.05.
    EXPECT_FLOAT_EQ(LabelTestAccess::viewDepth(a), 50 * 0.001f);
    EXPECT_FLOAT_EQ(LabelTestAccess::viewDepth(b), 20 * 0.001f);

    // The maximum cuts the drawn part, not the list: x and b are drawn, while c and a stay
    // selected behind them.
    manager->setMaxRenderNum(2);
    pass();
    const std::vector<LabelObject*>& list = renderer->getRenderList();
    ASSERT_EQ(list.size(), 4u) << "the list keeps every selected object";
    EXPECT_EQ(renderer->getCurrRendNum(), 2u);
    EXPECT_EQ(list[0], x);
    EXPECT_EQ(list[1], b);
}

// The drawn prefix must be exactly what inserting each object behind all no farther ones gives.
TEST_F(LabelSelectionTest, DrawnOrderMatchesStableOrderByDepth) {
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 random(7);
    // Few depths, and sides that swap or change sign at one depth: many exact ties.
    std::uniform_int_distribution<int> distance(20, 60);
    std::uniform_int_distribution<int> side(-2, 2);
    std::vector<LabelObject*> met;
    for (int i = 0; i < 1000; ++i)
        met.push_back(objectAt(numbered("o", i), Vector3(float(side(random)), float(side(random)),
                                                         -static_cast<float>(distance(random)))));
    pass();
    // Counts neighbours of equal depth in the drawn part. Without enough of them the comparison
    // below would say nothing about how ties are ordered.
    std::size_t tiesDrawn = 0;
    for (uint32 i = 1; i < renderer->getCurrRendNum(); ++i)
        tiesDrawn += LabelTestAccess::viewDepth(renderer->getRenderList()[i]) ==
                     LabelTestAccess::viewDepth(renderer->getRenderList()[i - 1]);
    ASSERT_GT(tiesDrawn, 100u);

    std::vector<LabelObject*> expected = met; // name order is the order met
    // Sorts by the depths that the pass stored, so it has to run after pass(). A stable sort
    // leaves equal depths in the order met, which is the rule the renderer must follow.
    std::stable_sort(expected.begin(), expected.end(), [](LabelObject* l, LabelObject* r) {
        return LabelTestAccess::viewDepth(l) < LabelTestAccess::viewDepth(r);
    });
    const std::vector<LabelObject*>& list = renderer->getRenderList();
    ASSERT_EQ(renderer->getCurrRendNum(), 300u);
    ASSERT_EQ(list.size(), 1000u);
    // Only the 300 drawn objects have a fixed order; for the rest it is enough that each one is
    // still in the list once.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 300, list.begin()));
    EXPECT_TRUE(std::is_permutation(list.begin(), list.end(), met.begin()));
}

TEST_F(LabelSelectionTest, OnlyTheNearestMaxRenderNumAreDrawnPickedAndKeepCells) {
    // 300 nearer objects drawn without cells; the 50 farthest hold cells from a first pass.
    std::vector<LabelUnit*> farUnits;
    for (int i = 0; i < 350; ++i) {
        // Object i stands at distance 100 + i, so the text units are those from 400 to 449.
        LabelObject* object = objectAt(numbered("o", i), Vector3(0, 0, -100.0f - i));
        if (i < 300)
            quadWithoutFile(object, "u");
        else
            farUnits.push_back(text(object, "u"));
    }
    // Raised for the first pass so that the far objects are drawn and really get cells, which the
    // second pass can then take away.
    manager->setMaxRenderNum(350);
    pass();
    ASSERT_EQ(renderer->getUnitCells().size(), 50u);

    manager->setMaxRenderNum(300);
    pass();
    EXPECT_EQ(renderer->getCurrRendNum(), 300u);
    EXPECT_EQ(renderer->getRenderList().size(), 350u);
    EXPECT_EQ(draws().size(), 300u);
    // The farthest object still drawn is number 299, at z = -399.
    for (const DrawRecord& draw : draws())
        EXPECT_GT(draw.world.getTrans().z, -400.0f) << "a far object was drawn";
    // The 50 units lost their cells because their objects are no longer drawn, even though these
    // are still in the list.
    EXPECT_TRUE(renderer->getUnitCells().empty());
    EXPECT_EQ(renderer->getFreeCells().size(), 272u);

    // A ray across the quad plane of one object meets no other box.
    auto sideways = [](int i) { return Ray(Vector3(-1000, 0, -100.0f - i), Vector3::UNIT_X); };
    // Objects 320 and 349 are selected but not drawn, so picking must pass them by; 299 is the
    // last one that can be hit.
    EXPECT_EQ(renderer->pickByRay(sideways(320)), nullptr);
    EXPECT_EQ(renderer->pickByRay(sideways(349)), nullptr);
    ASSERT_NE(renderer->pickByRay(sideways(299)), nullptr);
    EXPECT_EQ(renderer->pickByRay(sideways(299))->getParentObject()->getName(), "o299");
}

// Both limits belong to the range. Each comparison with NaN is false, so an object has to be kept
// for passing the tests, not dropped for failing one.
TEST_F(LabelSelectionTest, ClipDistancesAreInclusiveAndNaNFails) {
    struct Case {
        const char* name;
        float z;
        float nearClip, farClip;
        bool selected;
    };
    const Case cases[] = {
        {"at the near limit", -10, 10, 1000000, true},
        {"short of the near limit", -9.99f, 10, 1000000, false},
        {"at the far limit", -1000000, 10, 1000000, true},
        {"beyond the far limit", -1000001, 10, 1000000, false},
        {"near above far", -75, 100, 50, false},
        {"not a number", std::nanf(""), 10, 1000000, false},
        {"near is not a number", -20, std::nanf(""), 1000000, false},
        {"far is not a number", -20, 10, std::nanf(""), false},
    };
    // All the cases share one pass, so the object with the NaN position must not upset the
    // selection of the others either.
    for (const Case& c : cases) {
        LabelObject* object = objectAt(c.name, Vector3(0, 0, c.z));
        object->setNearClipDist(c.nearClip);
        object->setFarClipDist(c.farClip);
    }
    pass();
    const std::vector<LabelObject*>& list = renderer->getRenderList();
    for (const Case& c : cases) {
        LabelObject* object = set->getLabelObject(c.name);
        // Counting, where a search would only find the object, also catches one that was listed
        // twice.
        EXPECT_EQ(std::count(list.begin(), list.end(), object) == 1, c.selected) << c.name;
    }
    LabelObject* farthest = set->getLabelObject("at the far limit");
    EXPECT_FLOAT_EQ(LabelTestAccess::viewDepth(farthest), 1000.0f);
}

TEST_F(LabelSelectionTest, HiddenObjectsAndSetsAreLeftAsTheyWere) {
    const Vector3 untouched(7, 7, 7);
    // With the node at x = 5, the object at local x = -5 ends up straight ahead of the camera, at
    // world (0, 0, -50).
    node->setPosition(5, 0, 0);
    LabelObject* hidden = objectAt("hidden", Vector3(0, 0, -50));
    hidden->setVisible(false);
    LabelObject* behind = objectAt("behind", Vector3(0, 0, 50));
    LabelObject* seen = objectAt("seen", Vector3(-5, 0, -50));

    SceneNode* hiddenNode = scene->getRootSceneNode()->createChildSceneNode("hidden");
    hiddenNode->setVisible(false);
    LabelSet* hiddenSet = manager->createLabelSet("hiddenSet");
    hiddenNode->attachObject(hiddenSet);
    LabelObject* inHiddenSet = objectAt("o", Vector3(0, 0, -50), hiddenSet);
    // This set is never attached to a node, so it has no place in the scene and no pass may touch
    // it.
    LabelSet* loose = manager->createLabelSet("loose");
    LabelObject* inLooseSet = objectAt("o", Vector3(0, 0, -50), loose);

    for (LabelObject* object : {hidden, behind, seen, inHiddenSet, inLooseSet}) {
        // Plants values that no pass would compute here, so any write by the pass shows
        // afterwards.
        LabelTestAccess::derivedPosition(object) = untouched;
        LabelTestAccess::viewDepth(object) = 7;
    }
    for (LabelSet* s : {hiddenSet, loose})
        LabelTestAccess::rightAxis(s) = LabelTestAccess::upAxis(s) = untouched;
    pass();

    EXPECT_EQ(renderer->getRenderList(), std::vector<LabelObject*>{seen});
    EXPECT_EQ(LabelTestAccess::derivedPosition(seen), Vector3(0, 0, -50));
    EXPECT_FLOAT_EQ(LabelTestAccess::viewDepth(seen), 0.05f);
    // The position is derived before the view test and the depth only after it, so the object
    // behind the camera gets the first and not the second.
    EXPECT_EQ(LabelTestAccess::derivedPosition(behind), Vector3(5, 0, 50)) << "visible: updated";
    EXPECT_EQ(LabelTestAccess::viewDepth(behind), 7) << "not selected: no new depth";
    for (LabelObject* object : {hidden, inHiddenSet, inLooseSet})
        EXPECT_EQ(LabelTestAccess::derivedPosition(object), untouched);
    for (LabelSet* s : {hiddenSet, loose}) {
        EXPECT_EQ(LabelTestAccess::rightAxis(s), untouched);
        EXPECT_EQ(LabelTestAccess::upAxis(s), untouched);
    }
}

TEST_F(LabelSelectionTest, AHiddenSetIsLeftOutWhenAnotherSetRunsThePass) {
    LabelObject* seen = objectAt("seen", Vector3(0, 0, -50));
    LabelSet* hiddenSet = manager->createLabelSet("hiddenSet");
    node->attachObject(hiddenSet);
    // Nearer than the visible object, so it would come first in the list if the pass failed to
    // skip its set.
    LabelObject* inHiddenSet = objectAt("o", Vector3(0, 0, -40), hiddenSet);
    text(inHiddenSet, "u");
    hiddenSet->setVisible(false);
    pass();
    EXPECT_EQ(renderer->getRenderList(), std::vector<LabelObject*>{seen});
    // The visible object has no unit to hit, so a result other than null could only come from the
    // hidden set.
    EXPECT_EQ(manager->intersects(camera->getCameraToViewportRay(0.5f, 0.5f)), nullptr);

    hiddenSet->setVisible(true);
    pass();
    EXPECT_EQ(renderer->getRenderList(), (std::vector<LabelObject*>{inHiddenSet, seen}));
}

// Without a common direction the axes are the camera's right and up in world space. With one, up
// is that direction turned by the node, its length kept, and right is the unit vector at right
// angles to it and to the view.
TEST_F(LabelSelectionTest, BillboardAxesAreWorldVectors) {
    const Quaternion none = Quaternion::IDENTITY;
    const Quaternion yaw90 = Quaternion::fromAngleAxis(Math::HALF_PI, Vector3::UNIT_Y);
    const Quaternion yawBack = Quaternion::fromAngleAxis(-Math::HALF_PI, Vector3::UNIT_Y);
    const Quaternion roll90 = Quaternion::fromAngleAxis(Math::HALF_PI, Vector3::UNIT_Z);
    // The camera looks 30 degrees down, yet a common direction must still be used as up without
    // being tilted towards the camera.
    const Quaternion pitchDown = Quaternion::fromAngleAxis(-Math::PI / 6, Vector3::UNIT_X);
    struct Case {
        const char* name;
        Quaternion cameraTurn, nodeTurn;
        bool comDir;
        Vector3 dir, right, up;
        /// The camera hangs on a node turned and placed so; the object's view depth is checked
        /// when `depth` is not 0.
        Quaternion cameraNodeTurn = Quaternion::IDENTITY;
        Vector3 cameraNodeAt = Vector3::ZERO;
        float depth = 0;
    };
    // clang-format off
    const Case cases[] = {
        {"camera along -z",                       none,      none,   false, {},        {1, 0, 0},  {0, 1, 0}},
        {"camera along -x",                       yaw90,     none,   false, {},        {0, 0, -1}, {0, 1, 0}},
        {"rotated node: still the camera's axes", yaw90,     roll90, false, {},        {0, 0, -1}, {0, 1, 0}},
        {"common direction, not normalised",      none,      none,   true,  {0, 2, 0}, {1, 0, 0},  {0, 2, 0}},
        {"common direction, camera looking down", pitchDown, none,   true,  {0, 2, 0}, {1, 0, 0},  {0, 2, 0}},
        {"common direction turned with the node", none,      roll90, true,  {0, 1, 0}, {0, 1, 0},  {-1, 0, 0}},
        {"camera on a moved, turned node",        yawBack,   none,   false, {},        {1, 0, 0},  {0, 1, 0}, yaw90, {0, 0, 30}, 0.08f},
        {"common direction, camera on a node",    yawBack,   none,   true,  {0, 1, 0}, {1, 0, 0},  {0, 1, 0}, yaw90, {0, 0, 30}, 0.08f},
    };
    // clang-format on
    LabelObject* object = objectAt("o", Vector3(0, 0, -50));
    SceneNode* cameraNode = scene->getRootSceneNode()->createChildSceneNode("camera");
    // The camera hangs on its node for all the cases; the default turn and place leave it where it
    // would be on its own.
    cameraNode->attachObject(camera);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->setOrientation(c.cameraTurn);
        cameraNode->setOrientation(c.cameraNodeTurn);
        cameraNode->setPosition(c.cameraNodeAt);
        node->setOrientation(c.nodeTurn);
        set->setEnableComDir(c.comDir);
        // Set in each case, also where the common direction is off and the value must have no
        // effect.
        set->setComDir(c.dir);
        pass();
        expectVectorNear(LabelTestAccess::rightAxis(set), c.right);
        expectVectorNear(LabelTestAccess::upAxis(set), c.up);
        // In the last two cases the turns of camera and node cancel, so the camera looks along -z
        // from z = 30. The object at -50 is then 80 away, and its depth is 0.08.
        if (c.depth != 0) {
            EXPECT_FLOAT_EQ(LabelTestAccess::viewDepth(object), c.depth);
        }
    }
}

// Folding the node's rotation into the camera-derived axes, and then using them as world offsets,
// would turn these quads away from the camera.
TEST_F(LabelSelectionTest, LabelsUnderARotatedNodeFaceTheCamera) {
    node->setOrientation(Quaternion::fromAngleAxis(0.8f, Vector3(1, 2, 3).normalisedCopy()));
    camera->setOrientation(Quaternion::fromAngleAxis(0.3f, Vector3::UNIT_Y) *
                           Quaternion::fromAngleAxis(-0.2f, Vector3::UNIT_X));
    // Points from the scene back to the camera, so multiplying it by -100 gives a place 100 units
    // in front.
    const Vector3 toCamera = -camera->getDerivedDirection();
    LabelObject* object = objectAt("o", Vector3::ZERO);
    // The inverse of the node's rotation turns the wanted world place into the node's space, so
    // the object lands there once the node turns it again.
    object->setPosition(node->_getDerivedOrientation().Inverse() * (toCamera * -100));
    quadWithoutFile(object, "u", 60, 24);

    pass();
    ASSERT_EQ(draws().size(), 1u);
    // A copy, because the next pass records its draws anew.
    std::vector<Vector3> corners = draws()[0].positions;
    ASSERT_EQ(corners.size(), 4u);
    // The corners are relative to the anchor, so a zero product means that the whole quad lies in
    // a plane square to the view.
    for (const Vector3& corner : corners)
        EXPECT_NEAR(corner.dotProduct(toCamera), 0, 1e-4f) << corner;
    // Facing the camera is not enough: corner 1 must be to the right of corner 0 and corner 2
    // above it, or the picture would be mirrored or upside down.
    EXPECT_GT((corners[1] - corners[0]).dotProduct(camera->getDerivedRight()), 0);
    EXPECT_GT((corners[2] - corners[0]).dotProduct(camera->getDerivedUp()), 0);

    // A common direction turns with the node; the quad turns about it to face the camera.
    set->setEnableComDir(true);
    set->setComDir(0, 1, 0);
    pass();
    ASSERT_EQ(draws().size(), 1u);
    corners = draws()[0].positions;
    const Vector3 worldUp = node->_getDerivedOrientation() * Vector3::UNIT_Y;
    // Only the bottom edge must be square to the view now; the side edge follows the turned
    // direction, which may lean towards the camera or away from it.
    EXPECT_NEAR((corners[1] - corners[0]).dotProduct(toCamera), 0, 1e-4f);
    expectVectorNear((corners[2] - corners[0]).normalisedCopy(), worldUp);
}

TEST_F(LabelSelectionTest, DrawnUnitsKeepTheirCellsEvenWhenHidden) {
    LabelObject* object = objectAt("o", Vector3(0, 0, -50));
    text(object, "a");
    LabelUnit* b = text(object, "b");
    pass();
    // Unit a took cell 0, so b holds cell 1.
    ASSERT_EQ(renderer->getUnitCells().at(b), 1u);
    const uint64_t rasterised = renderer->getRasterisedCount();
    const std::vector<uint32> freeCells = renderer->getFreeCells();

    // Hiding a unit of a drawn object does not give up its cell, so showing it again need not draw
    // the text anew.
    b->setVisible(false);
    pass();
    EXPECT_EQ(renderer->getUnitCells().at(b), 1u);
    EXPECT_EQ(renderer->getRasterisedCount(), rasterised);
    EXPECT_EQ(renderer->getFreeCells(), freeCells);
}

TEST_F(LabelSelectionTest, CellsOfObjectsNoLongerDrawnGoToTheEndOfTheFreeList) {
    LabelUnit* nearUnit = text(objectAt("near", Vector3(0, 0, -50)), "u");
    LabelUnit* farUnit = text(objectAt("far", Vector3(0, 0, -90)), "u");
    pass();
    // Drawing runs from far to near, so that nearer labels cover farther ones, and cells are
    // handed out in that order.
    ASSERT_EQ(renderer->getUnitCells().at(farUnit), 0u) << "farthest drawn first";
    ASSERT_EQ(renderer->getUnitCells().at(nearUnit), 1u);

    manager->setMaxRenderNum(1);
    pass();
    EXPECT_EQ(renderer->getUnitCells().count(farUnit), 0u);
    // Only cell 1 is held now. The free list runs from 2 to 271 with the returned 0 at its end.
    EXPECT_EQ(renderer->getFreeCells().size(), 271u);
    EXPECT_EQ(renderer->getFreeCells().front(), 2u);
    EXPECT_EQ(renderer->getFreeCells().back(), 0u);

    manager->setMaxRenderNum(300);
    pass();
    // The far unit lost its text along with its cell and takes the front of the list, not its old
    // cell 0, while the near unit keeps its own.
    EXPECT_EQ(renderer->getUnitCells().at(farUnit), 2u) << "drawn anew into the first free cell";
    EXPECT_EQ(renderer->getUnitCells().at(nearUnit), 1u);
}

TEST_F(LabelSelectionTest, APassWithNothingSelectedFreesEveryCell) {
    std::vector<LabelUnit*> units;
    for (int i = 0; i < 3; ++i)
        units.push_back(text(objectAt(numbered("o", i), Vector3(0, 0, -50.0f - i)), "u"));
    pass();
    ASSERT_EQ(renderer->getUnitCells().size(), 3u);
    // A copy, since the pass below empties the renderer's map. Its order by unit address is what
    // the last check needs.
    std::map<LabelUnit*, uint32> held = renderer->getUnitCells();

    // Half a turn puts all the objects behind the camera. The pass must still run its clean-up of
    // cells when it selects nothing.
    camera->yaw(Math::PI);
    pass();
    EXPECT_EQ(renderer->getCurrRendNum(), 0u);
    EXPECT_TRUE(renderer->getUnitCells().empty());
    const std::vector<uint32>& freeCells = renderer->getFreeCells();
    ASSERT_EQ(freeCells.size(), 272u);
    // Sorting a copy shows that each cell from 0 to 271 is free once, with none lost or queued
    // twice.
    std::vector<uint32> sorted = freeCells;
    std::sort(sorted.begin(), sorted.end());
    for (uint32 i = 0; i < 272; ++i)
        ASSERT_EQ(sorted[i], i);
    // Freed in the order of the units' addresses, behind the cells that were free.
    std::vector<uint32> freedInKeyOrder;
    for (const auto& entry : held)
        freedInKeyOrder.push_back(entry.second);
    // The three freed cells are the last three entries.
    EXPECT_TRUE(std::equal(freedInKeyOrder.begin(), freedInKeyOrder.end(), freeCells.end() - 3));
}

TEST_F(LabelSelectionTest, LabelsNearerThanTheCameraNearPlaneAreNotSelected) {
    camera->setNearClipDistance(5);
    struct Case {
        const char* name;
        Vector3 position;
        bool selected;
    };
    const Case cases[] = {
        {"on the near plane", {0, 0, -5}, true},
        {"just inside the near plane", {0, 0, -4.9f}, false},
        {"at the camera", {0, 0, 0}, false},
        {"beside the camera, within the frustum test's slack", {0.5f, 0, -0.5f}, false},
    };
    for (const Case& c : cases) {
        LabelObject* object = objectAt(c.name, c.position);
        // Takes the object's own near limit out of play, so that only the camera's near plane at 5
        // can reject it.
        object->setNearClipDist(0);
        quadWithoutFile(object, "u");
    }
    // An object exactly on the plane is kept, and one at 4.9 is already too near.
    pass();
    const std::vector<LabelObject*>& list = renderer->getRenderList();
    for (const Case& c : cases) {
        LabelObject* object = set->getLabelObject(c.name);
        EXPECT_EQ(std::count(list.begin(), list.end(), object) == 1, c.selected) << c.name;
    }
    // This ray runs straight through the anchor of the object beside the camera, which must not be
    // picked as it was not selected.
    EXPECT_EQ(manager->intersects(Ray(Vector3(0.5f, 0, 0), Vector3::NEGATIVE_UNIT_Z)), nullptr);
}

} // namespace
} // namespace Orv
