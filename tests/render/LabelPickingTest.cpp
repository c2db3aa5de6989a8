/*
 * Asks which label unit a ray or a viewport pixel hits. Tests place units at known world points,
 * run pass() and query the manager, which answers from the boxes the last pass left. A label pixel
 * measures 0.001 world units per unit of distance, so the default 32 x 32 quad at distance 100 is
 * 3.2 units wide and reaches 1.6 units from its anchor. Among several hits the object nearer the
 * camera wins, and within one object the unit first by name.
 */
#include "LabelPassFixture.h"

namespace Orv {
namespace {

using LabelPickingTest = LabelPassTest;

// The same ray as viewport pixel (400, 300), the middle of 800 x 600, so both forms of intersects
// must agree on it.
const Ray FORWARD(Vector3::ZERO, Vector3::NEGATIVE_UNIT_Z);

TEST_F(LabelPickingTest, FindsNothingBeforeAPassOrWhenNothingWasDrawn) {
    quadWithoutFile(objectAt("o", Vector3(0, 0, -100)), "u");
    EXPECT_EQ(manager->intersects(FORWARD), nullptr);
    EXPECT_EQ(manager->intersects(400, 300), nullptr);

    // With a limit of 0 the pass runs but draws nothing, a different state from no pass at all;
    // raising the limit shows the unit could be picked all along.
    manager->setMaxRenderNum(0);
    pass();
    EXPECT_EQ(manager->intersects(FORWARD), nullptr);
    EXPECT_EQ(manager->intersects(400, 300), nullptr);

    manager->setMaxRenderNum(300);
    pass();
    EXPECT_NE(manager->intersects(FORWARD), nullptr);
    EXPECT_NE(manager->intersects(400, 300), nullptr);
}

TEST_F(LabelPickingTest, TheNearerObjectWinsWhicheverBoxTheRayMeetsFirst) {
    // In name order "a-far" comes first, so a pick that went by name would return the wrong unit.
    LabelUnit* nearUnit = quadWithoutFile(objectAt("b-near", Vector3(0, 0, -100)), "u");
    LabelUnit* farUnit = quadWithoutFile(objectAt("a-far", Vector3(0, 0, -200)), "u");
    pass();
    EXPECT_EQ(manager->intersects(FORWARD), nearUnit);
    // From beyond both, looking back: the far box comes first along the ray.
    EXPECT_EQ(manager->intersects(Ray(Vector3(0, 0, -300), Vector3::UNIT_Z)), nearUnit);
    // Only the far box: the far quad is twice as large in world units.
    EXPECT_EQ(manager->intersects(Ray(Vector3(2.5f, 0, 10), Vector3::NEGATIVE_UNIT_Z)), farUnit);
}

TEST_F(LabelPickingTest, APickLeadsBackToTheHostsValueOfTheObject) {
    struct Place {
        int id;
    } harbour{7}, station{8};
    LabelObject* left = objectAt("left", Vector3(-20, 0, -100));
    LabelObject* right = objectAt("right", Vector3(20, 0, -100));
    quadWithoutFile(left, "u");
    quadWithoutFile(right, "u");
    EXPECT_EQ(left->getUserData(), nullptr);
    // The object hands back the bare pointer, so the cast below holds only because a Place went
    // in, and both locals outlive the last pick.
    left->setUserData(&harbour);
    right->setUserData(&station);
    for (int frame = 0; frame < 3; ++frame) {
        pass();
        for (auto [object, id] : {std::pair<LabelObject*, int>{left, 7}, {right, 8}}) {
            Real u = 0, v = 0;
            ASSERT_TRUE(camera->projectToViewport(object->getPosition(), u, v));
            LabelUnit* hit = manager->intersects(int(u * 800), int(v * 600));
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(static_cast<Place*>(hit->getParentObject()->getUserData())->id, id);
        }
    }
}

TEST_F(LabelPickingTest, TheUnitFirstByNameWinsWithinAnObject) {
    LabelObject* object = objectAt("o", Vector3(0, 0, -100));
    // Both units share anchor and size, so only the name can decide; Beta is made first to rule
    // out creation order.
    quadWithoutFile(object, "Beta");
    LabelUnit* alpha = quadWithoutFile(object, "Alpha");
    pass();
    EXPECT_EQ(manager->intersects(FORWARD), alpha);
}

TEST_F(LabelPickingTest, ViewportPixelsMapToTheCameraRay) {
    // Labels at the top-left and bottom-right corners of the 800 x 600 viewport.
    LabelUnit* topLeft =
        quadWithoutFile(objectAt("tl", camera->getCameraToViewportRay(0, 0).getPoint(500)), "u");
    LabelUnit* bottomRight =
        quadWithoutFile(objectAt("br", camera->getCameraToViewportRay(1, 1).getPoint(600)), "u");
    pass();
    ASSERT_EQ(renderer->getCurrRendNum(), 2u);
    EXPECT_EQ(manager->intersects(0, 0), topLeft);
    // Pixels run from 0 to 799 and 0 to 599, so (800, 600) is the outer corner, fraction (1, 1),
    // where the second anchor was put.
    EXPECT_EQ(manager->intersects(800, 600), bottomRight);
    EXPECT_EQ(manager->intersects(0, 600), nullptr);
    EXPECT_EQ(manager->intersects(800, 0), nullptr);
}

TEST_F(LabelPickingTest, AnswersForTheLastPass) {
    LabelObject* object = objectAt("o", Vector3(0, 0, -100));
    LabelUnit* shown = quadWithoutFile(object, "a");
    LabelUnit* hidden = quadWithoutFile(object, "b", 64, 64);
    pass();

    object->setPosition(50, 0, -100);
    EXPECT_EQ(manager->intersects(FORWARD), shown) << "still at its old place";
    // Hidden units get no new quad in the next pass: their boxes keep the old size but follow the
    // object to x = 50.
    shown->setVisible(false);
    hidden->setVisible(false);
    pass();
    const Ray toNewPlace(Vector3(50, 0, 0), Vector3::NEGATIVE_UNIT_Z);
    EXPECT_EQ(manager->intersects(FORWARD), nullptr) << "moved away in this pass";
    EXPECT_EQ(manager->intersects(toNewPlace), shown) << "hidden: the box of its last build";
    // Within b's larger box but outside a's: 3 world units from the anchor.
    EXPECT_EQ(manager->intersects(Ray(Vector3(53, 0, 0), Vector3::NEGATIVE_UNIT_Z)), hidden);
}

// Run under AddressSanitizer: a destroyed object must not be reached.
TEST_F(LabelPickingTest, ObjectsDestroyedAfterThePassAreNeverFound) {
    quadWithoutFile(objectAt("near", Vector3(0, 0, -100)), "u");
    LabelUnit* farUnit = quadWithoutFile(objectAt("far", Vector3(0, 0, -200)), "u");
    LabelSet* other = manager->createLabelSet("other");
    node->attachObject(other);
    quadWithoutFile(objectAt("nearest", Vector3(0, 0, -50), other), "u");
    pass();
    ASSERT_EQ(renderer->getCurrRendNum(), 3u);

    // One object goes by itself and one with its whole set, with no pass in between, so the picks
    // run on results from when both still existed.
    set->removeLabelObject("near");
    manager->removeLabelSet(other);
    EXPECT_EQ(manager->intersects(FORWARD), farUnit);
    EXPECT_EQ(manager->intersects(400, 300), farUnit);
    set->removeLabelObject("far");
    EXPECT_EQ(manager->intersects(FORWARD), nullptr);
    pass(); // the selection's fetch hints still name the destroyed objects
    EXPECT_TRUE(renderer->getRenderList().empty());
}

TEST_F(LabelPickingTest, AQuadWithNoAreaIsNeverHit) {
    // A quad scaled to a point or a line still has a box that a ray through it meets exactly.
    struct Case {
        const char* name;
        Vector3 scale;
        bool hit;
    };
    // The whole quad is the control: without it, a pick that missed everything would pass the
    // other rows.
    const Case cases[] = {
        {"whole", {1, 1, 1}, true},
        {"a point", {0, 0, 1}, false},
        {"a vertical line", {0, 1, 1}, false},
        {"a horizontal line", {1, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelObject* object = objectAt(c.name, Vector3(0, 0, -100));
        quadWithoutFile(object, "u")->setScale(c.scale);
        pass();
        EXPECT_EQ(manager->intersects(FORWARD) != nullptr, c.hit);
        EXPECT_EQ(manager->intersects(Ray(Vector3(0, 0, -200), Vector3::UNIT_Z)) != nullptr, c.hit);
        set->removeLabelObject(object);
    }
}

TEST_F(LabelPickingTest, RaysThatAreNotFiniteMeetNothing) {
    quadWithoutFile(objectAt("o", Vector3(0, 0, -100)), "u");
    pass();
    const float nan = std::nanf(""), inf = INFINITY;
    // Comparisons with NaN are false, so a box test that only rejects by comparing would take such
    // a ray for a hit.
    for (const Ray& ray : {Ray(Vector3::ZERO, Vector3(nan, nan, nan)),
                           Ray(Vector3(nan, 0, 0), Vector3::NEGATIVE_UNIT_Z),
                           Ray(Vector3::ZERO, Vector3(0, 0, -inf))})
        EXPECT_EQ(manager->intersects(ray), nullptr) << ray.getDirection();
}

} // namespace
} // namespace Orv
