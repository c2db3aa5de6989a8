/*
 * Exercises LabelSet through the objects it hands out: naming, bounds, clip distances, defaults,
 * render state and the visibility test against a camera. Each test starts with a newly created
 * `set`, which has no node until the test attaches it. Order matters for the bounds: creating or
 * moving an object brings a recompute, removing one does not, so the box and radius go on covering
 * it until the next recompute. The visibility tests reach a member through LabelTestAccess and
 * check what it wrote as well as what it returned.
 */
#include "LabelFixture.h"
#include "render/ObjectRenderState.h"

#include "Orv/Math.h"

#include <limits>

using namespace Orv;

namespace {

class LabelSetTest : public LabelFixture {
protected:
    // Built by a member initializer, so `manager` has to be ready when the base class constructor
    // ends; setting it up in SetUp() would be too late.
    LabelSet* set = manager->createLabelSet("set");
};

// ASSERT_TRUE leaves this helper only, not the calling test, which goes on to its next check.
void expectBox(const AxisAlignedBox& box, const Vector3& min, const Vector3& max) {
    ASSERT_TRUE(box.isFinite());
    EXPECT_EQ(box.getMinimum(), min);
    EXPECT_EQ(box.getMaximum(), max);
}

// Automatic names come from a counter that moves on with each unnamed call. When the name it
// reaches is taken, here Noname_1, the call returns the host's object with its position, and the
// next call gets Noname_2.
TEST_F(LabelSetTest, AutomaticNamesStepPastAHostsName) {
    EXPECT_EQ(set->createLabelObject()->getName(), "Noname_0");
    LabelObject* hosts = set->createLabelObject("Noname_1");
    hosts->setPosition(7, 0, 0);
    EXPECT_EQ(set->createLabelObject(), hosts);
    EXPECT_EQ(hosts->getPosition(), Vector3(7, 0, 0));
    EXPECT_EQ(set->createLabelObject()->getName(), "Noname_2");
    set->removeAllLabelObject();
    EXPECT_EQ(set->createLabelObject()->getName(), "Noname_3") << "the counter never goes back";
}

// The box is the witness here: with p removed but the bounds not recomputed, max x is 10 + 1 = 11.
// Had the second request for "o" recomputed them, max x would have dropped to 3 + 1 = 4.
TEST_F(LabelSetTest, TakenNameReturnsTheObjectWithoutRecomputingBounds) {
    LabelObject* object = set->createLabelObject("o");
    object->setPosition(3, 4, 0);
    object->setNearClipDist(42);
    set->createLabelObject("p")->setPosition(10, 0, 0);
    set->removeLabelObject("p");
    const unsigned int count = LabelObject::getCount();
    const AxisAlignedBox staleBox = set->getBoundingBox();
    EXPECT_EQ(set->createLabelObject("o"), object);
    EXPECT_EQ(object->getNearClipDist(), 42);
    EXPECT_EQ(object->getPosition(), Vector3(3, 4, 0));
    EXPECT_EQ(LabelObject::getCount(), count);
    EXPECT_EQ(set->numLabelObject(), 1u);
    EXPECT_EQ(set->getBoundingBox(), staleBox) << "still covers the removed object";
    EXPECT_EQ(staleBox.getMaximum().x, 11);
}

// min and max lie one unit outside the positions on each axis, while radius is the plain distance
// from the origin to the farthest position, without that unit.
struct BoundsCase {
    const char* name;
    std::vector<Vector3> positions;
    Vector3 min, max;
    float radius;
};

// With two objects, x runs from 0 to 10 and the box from -1 to 11; the farther one is sqrt(100 + 4
// + 16) from the origin. In the last case a radius about the centre would be 0.5, not 6.
TEST_F(LabelSetTest, BoundsCoverThePositionsWidenedByOne) {
    // clang-format off
    const BoundsCase cases[] = {
        {"two objects",                            {{0, 0, 0}, {10, -2, 4}}, {-1, -3, -1}, {11, 1, 5}, std::sqrt(120.0f)},
        {"one object",                             {{3, 4, 0}},              {2, 3, -1},   {4, 5, 1},  5},
        {"radius from the origin, not the centre", {{5, 0, 0}, {6, 0, 0}},   {4, -1, -1},  {7, 1, 1},  6},
    };
    // clang-format on
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.name);
        LabelSet* s = manager->createLabelSet(c.name);
        for (const Vector3& position : c.positions)
            s->createLabelObject()->setPosition(position);
        expectBox(s->getBoundingBox(), c.min, c.max);
        EXPECT_FLOAT_EQ(s->getBoundingRadius(), c.radius);
    }
}

// The first position has to vanish from the box: growing the old box instead of rebuilding it
// would leave max at (4, 5, 4).
TEST_F(LabelSetTest, MovingAnObjectRecomputesTheBounds) {
    LabelObject* object = set->createLabelObject("o");
    object->setPosition(Vector3(3, 4, 0));
    object->setPosition(1, 2, 3);
    EXPECT_EQ(object->getPosition(), Vector3(1, 2, 3));
    expectBox(set->getBoundingBox(), {0, 1, 2}, {2, 3, 4});
    EXPECT_FLOAT_EQ(set->getBoundingRadius(), std::sqrt(14.0f));
}

TEST_F(LabelSetTest, BoundsStayStaleAfterRemovalUntilTheNextRecompute) {
    LabelObject* stays = set->createLabelObject("a");
    expectBox(set->getBoundingBox(), {-1, -1, -1}, {1, 1, 1}); // counted before it is moved
    set->createLabelObject("b")->setPosition(10, -2, 4);
    set->removeLabelObject("b");
    expectBox(set->getBoundingBox(), {-1, -3, -1}, {11, 1, 5});
    stays->setPosition(stays->getPosition()); // the same position still recomputes
    expectBox(set->getBoundingBox(), {-1, -1, -1}, {1, 1, 1});
    EXPECT_EQ(set->getBoundingRadius(), 0);
}

// Removals between a change and the next read of the bounds: the bounds are still those of the
// change, whichever way the objects went.
TEST_F(LabelSetTest, ObjectsRemovedBeforeTheBoundsAreReadStayInThem) {
    struct Case {
        const char* name;
        void (*remove)(LabelSet*, LabelObject*);
    };
    const Case cases[] = {
        {"by name", [](LabelSet* s, LabelObject* o) { s->removeLabelObject(o->getName()); }},
        {"by pointer", [](LabelSet* s, LabelObject* o) { s->removeLabelObject(o); }},
        {"released", [](LabelSet*, LabelObject* o) { o->release(); }},
        {"all", [](LabelSet* s, LabelObject*) { s->removeAllLabelObject(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelSet* s = manager->createLabelSet(c.name);
        s->createLabelObject("a")->setPosition(1, 1, 1);
        LabelObject* b = s->createLabelObject("b");
        b->setPosition(10, -2, 4);
        c.remove(s, b);
        // A box worked out only now from the objects left would end at (2, 2, 2) for the first
        // three ways of removal and be null for the last.
        expectBox(s->getBoundingBox(), {0, -3, 0}, {11, 2, 5});
        EXPECT_FLOAT_EQ(s->getBoundingRadius(), std::sqrt(120.0f));
    }
}

TEST_F(LabelSetTest, BoundsOfAnEmptySetAreNullWithRadiusZero) {
    set->createLabelObject("a")->setPosition(3, 4, 0);
    set->removeAllLabelObject();
    // Removal alone would leave the box around (3, 4, 0) and the radius at 5.
    set->updateBounds();
    EXPECT_TRUE(set->getBoundingBox().isNull());
    EXPECT_EQ(set->getBoundingRadius(), 0);
}

// One object at infinity or NaN neither widens its set's bounds nor hides the set: it is never
// drawn, and the others are. A huge finite position still counts.
TEST_F(LabelSetTest, NonFinitePositionsStayOutOfTheBoundsAndTheFrame) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The lower corner is the same in each case, so only max is listed. In the NaN case x = 50 is
    // finite, yet the whole position is dropped, or max x would be 51. Near 3e38 floats lie much
    // farther apart than 1, so the widening leaves that value unchanged.
    const struct {
        const char* name;
        Vector3 position;
        Vector3 max;
    } cases[] = {
        {"+inf", {inf, 0, -20}, {1, 1, -19}},
        {"-inf", {0, -inf, -20}, {1, 1, -19}},
        {"NaN beside a far x", {50, 0, nan}, {1, 1, -19}},
        {"huge but finite", {3e38f, 0, -20}, {3e38f, 1, -19}},
    };
    node->attachObject(set);
    LabelObject* seen = set->createLabelObject("seen");
    seen->setPosition(0, 0, -20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LabelObject* odd = set->createLabelObject("odd");
        odd->setPosition(c.position);
        expectBox(set->getBoundingBox(), {-1, -1, -21}, c.max);
        ASSERT_TRUE(root.renderOneFrame());
        // The huge position counts for the box but is not drawn either, so the list holds `seen`
        // alone in each case.
        EXPECT_EQ(renderer().getRenderList(), std::vector<LabelObject*>{seen});
        EXPECT_EQ(manager->getCurrRendNum(), 1u);
        odd->release();
    }
}

TEST_F(LabelSetTest, ParentNodesPickUpNewBounds) {
    node->setPosition(5, 0, 0);
    node->attachObject(set);
    EXPECT_TRUE(node->_getWorldAABB().isNull());
    set->createLabelObject("o")->setPosition(1, 0, 0);
    // The set's box spans x from 0 to 2, shifted by the node's 5. No update is called between the
    // move and this read, and the root node above must show the change as well.
    expectBox(node->_getWorldAABB(), {5, -1, -1}, {7, 1, 1});
    expectBox(scene->getRootSceneNode()->_getWorldAABB(), {5, -1, -1}, {7, 1, 1});
    set->getLabelObject("o")->setPosition(0, 0, 10);
    expectBox(node->_getWorldAABB(), {4, -1, 9}, {6, 1, 11});
}

TEST_F(LabelSetTest, ClipDistancesReachTheObjectsPresentOnly) {
    for (const char* name : {"a", "b", "c"})
        set->createLabelObject(name);
    // These write to the objects that exist now. The set passes nothing on to newcomers: d, made
    // afterwards, starts with 10 and 1000000 and takes a value only from the next call.
    set->setNearClipDist(50);
    set->setFarClipDist(70);
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_EQ(set->getLabelObject(name)->getNearClipDist(), 50);
        EXPECT_EQ(set->getLabelObject(name)->getFarClipDist(), 70);
    }
    LabelObject* later = set->createLabelObject("d");
    EXPECT_EQ(later->getNearClipDist(), 10);
    EXPECT_EQ(later->getFarClipDist(), 1000000);
    set->setNearClipDist(100); // above far: stored as it is
    EXPECT_EQ(later->getNearClipDist(), 100);
}

TEST_F(LabelSetTest, CommonDirectionIsStoredAsGiven) {
    EXPECT_FALSE(LabelTestAccess::enableComDir(set));
    EXPECT_EQ(LabelTestAccess::comDir(set), Vector3::UNIT_Z);
    set->setEnableComDir(true);
    // The length of 2 must survive: the vector is not normalised.
    set->setComDir(0, 2, 0);
    EXPECT_TRUE(LabelTestAccess::enableComDir(set));
    EXPECT_EQ(LabelTestAccess::comDir(set), Vector3(0, 2, 0));
    set->setComDir(Vector3(1, 1, 0));
    EXPECT_EQ(LabelTestAccess::comDir(set), Vector3(1, 1, 0));
}

TEST_F(LabelSetTest, NewObjectDefaults) {
    LabelObject* object = set->createLabelObject("o");
    EXPECT_EQ(object->getName(), "o");
    EXPECT_EQ(object->getParentSet(), set);
    EXPECT_TRUE(object->isVisible());
    EXPECT_EQ(object->getPosition(), Vector3::ZERO);
    EXPECT_EQ(object->getNearClipDist(), 10);
    EXPECT_EQ(object->getFarClipDist(), 1000000);
    EXPECT_FALSE(object->isStandOut());
    EXPECT_EQ(object->numLabelUnits(), 0u);
}

// The camera sits at its node's origin looking along -Z; the set's node is at (0, 0, -5).
struct CamVisibleCase {
    const char* name;
    Vector3 position; ///< in the node's space
    bool visible;
    float nearClip, farClip;
    bool expected;
    // Also true for an object turned down by its distance or by the sphere, because the results
    // are written before those tests; false when it is invisible or its position is not finite.
    bool outputsWritten;
    float distance; ///< when written
    Quaternion nodeTurn = Quaternion::IDENTITY;
    Vector3 nodeScale = Vector3::UNIT_SCALE;
    Vector3 cameraNodeAt = Vector3::ZERO;
};

TEST_F(LabelSetTest, AnObjectMadeInAFreedBlockStartsWithAFreshRenderState) {
    LabelObject* old = set->createLabelObject("old");
    // This reference dies with the object, so the new state has to be fetched again after the
    // removal.
    ObjectRenderState& oldState = renderState(*old);
    oldState.derivedPosition = Vector3(1, 2, 3);
    oldState.viewDepth = 4;
    oldState.renderSlot = 5;
    oldState.placedPass = 6;
    set->removeLabelObject(old);

    LabelObject* fresh = set->createLabelObject("fresh");
    ASSERT_EQ(fresh, old) << "the pool hands the freed block out first";
    const ObjectRenderState& state = renderState(*fresh);
    EXPECT_EQ(state.derivedPosition, Vector3::ZERO);
    EXPECT_EQ(state.viewDepth, 0.0f);
    EXPECT_EQ(state.renderSlot, 0u);
    EXPECT_EQ(state.placedPass, 0u);
    const UnitRenderState& unit = renderState(*fresh->createLabelUnitByString("u", "w", "", 20, 0));
    EXPECT_FALSE(unit.sizeKnown);
    EXPECT_EQ(unit.textPage, 0u);
    EXPECT_EQ(unit.quadMin, Vector3::ZERO);
    EXPECT_EQ(unit.quadMax, Vector3::ZERO);
}

// At node z = -5, local z = -15 is world z = -20 and distance 20. Both limits are inclusive. Local
// z = 15 gives distance 10 behind the camera, which passes the range and fails the sphere. With a
// NaN limit each comparison is false and the answer must still be no, so the range test has to ask
// whether the distance is inside, not outside. In the turned case (10, 0, 0) scales to x = 20,
// turns to z = -20 and lands at z = -25.
TEST_F(LabelSetTest, CamVisibleTestsVisibilityDistanceThenTheSphere) {
    const Quaternion yaw90 = Quaternion::fromAngleAxis(Math::HALF_PI, Vector3::UNIT_Y);
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // clang-format off
    const CamVisibleCase cases[] = {
        {"in view",                     {0, 0, -15}, true,  10,  1000000, true,  true,  20},
        {"invisible",                   {0, 0, -15}, false, 10,  1000000, false, false, 0},
        {"nearer than near",            {0, 0, 0},   true,  10,  1000000, false, true,  5},
        {"farther than far",            {0, 0, -95}, true,  10,  50,      false, true,  100},
        {"exactly near",                {0, 0, -5},  true,  10,  1000000, true,  true,  10},
        {"exactly far",                 {0, 0, -25}, true,  10,  30,      true,  true,  30},
        {"exactly near but behind",     {0, 0, 15},  true,  10,  1000000, false, true,  10},
        {"near above far",              {0, 0, -15}, true,  100, 50,      false, true,  20},
        {"near is not a number",        {0, 0, -15}, true,  nan, 1000000, false, true,  20},
        {"far is not a number",         {0, 0, -15}, true,  10,  nan,     false, true,  20},
        {"under a turned, scaled node", {10, 0, 0},  true,  10,  1000000, true,  true,  25, yaw90, {2, 2, 2}},
        {"camera under a moved parent", {0, 0, -15}, true,  10,  25,      false, true,  30, {},    {1, 1, 1}, {0, 0, 10}},
        {"position at infinity",        {0, inf, -15}, true, 10, 1000000, false, false, 0},
        {"position is not a number",    {0, 0, nan},   true, 10, 1000000, false, false, 0},
    };
    // clang-format on
    node->setPosition(0, 0, -5);
    node->attachObject(set);
    SceneNode* cameraNode = scene->getRootSceneNode()->createChildSceneNode("camera");
    cameraNode->attachObject(camera);
    for (const CamVisibleCase& c : cases) {
        SCOPED_TRACE(c.name);
        node->setOrientation(c.nodeTurn);
        node->setScale(c.nodeScale);
        // With the camera node at z = 10, an object at z = -20 is 30 away, beyond far = 25;
        // leaving out the node would give 20 and let it pass.
        cameraNode->setPosition(c.cameraNodeAt);
        LabelObject* object = set->createLabelObject(c.name);
        object->setPosition(c.position);
        object->setVisible(c.visible);
        object->setNearClipDist(c.nearClip);
        object->setFarClipDist(c.farClip);
        // No case ends at this point or at distance -1, so an output left alone can be told from a
        // written one.
        const Vector3 sentinel(-7, -7, -7);
        LabelTestAccess::derivedPosition(object) = sentinel;
        float distance = -1;
        Vector3 world = sentinel;
        EXPECT_EQ(LabelTestAccess::camVisible(set, camera, object, distance, world), c.expected);
        // Scale first, then turn, then shift, as the node applies them. The turn brings rounding
        // errors, hence the tolerance below.
        const Vector3 expectedWorld = Vector3(0, 0, -5) + c.nodeTurn * (c.nodeScale * c.position);
        if (c.outputsWritten) {
            EXPECT_FLOAT_EQ(distance, c.distance);
            EXPECT_LT(world.distance(expectedWorld), 1e-4f) << world << " vs " << expectedWorld;
            EXPECT_EQ(LabelTestAccess::derivedPosition(object), world);
        } else {
            EXPECT_EQ(distance, -1);
            EXPECT_EQ(world, sentinel);
            EXPECT_EQ(LabelTestAccess::derivedPosition(object), sentinel);
        }
    }
}

// Under a node at the origin this object would be in view, so the lack of a node is what makes the
// answer false.
TEST_F(LabelSetTest, CamVisibleIsFalseForAnUnattachedSet) {
    LabelObject* object = set->createLabelObject("o");
    object->setPosition(0, 0, -20);
    float distance = -1;
    Vector3 world(-7, -7, -7);
    EXPECT_FALSE(LabelTestAccess::camVisible(set, camera, object, distance, world));
    EXPECT_EQ(distance, -1);
    EXPECT_EQ(world, Vector3(-7, -7, -7));
}

} // namespace
