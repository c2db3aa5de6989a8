#include "LabelPassFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>

namespace Orv {
namespace {

/// Decluttering on, with a field of view in which one label pixel spans one viewport pixel, so
/// that layouts read in pixels. Objects carry one 40 x 20 picture centred on them.
class LabelPlacementTest : public LabelPassTest {
protected:
    static constexpr float W = 40, H = 20; // label pixels

    LabelPlacementTest() {
        camera->setFOVy(2 * std::atan(0.0005f * 600));
        manager->setDeclutter(true);
    }

    /// An object whose anchor lands on pixel (x, y) of the viewport, `distance` from the camera.
    LabelObject* at(const String& name, float x, float y, float distance,
                    LabelSet* owner = nullptr) {
        LabelObject* object = objectAt(
            name, camera->getCameraToViewportRay(x / 800, y / 600).getPoint(distance), owner);
        quadWithoutFile(object, "u", uint32(W), uint32(H));
        return object;
    }

    /// The drawn objects, nearest first.
    std::vector<LabelObject*> drawn() const {
        const std::vector<LabelObject*>& list = renderer->getRenderList();
        return {list.begin(), list.begin() + renderer->getCurrRendNum()};
    }

    LabelSet* extraSet(const String& name) {
        LabelSet* other = manager->createLabelSet(name);
        node->attachObject(other);
        return other;
    }
};

// The placement's rectangle of a unit, found without its quad where the quad faces the camera,
// against the projection of the quad's four corners.
TEST_F(LabelPlacementTest, UnitRectanglesMatchTheProjectedQuad) {
    using O = LabelUnit::LabelUnitOrigin;
    struct Unit {
        O origin;
        float scale;
        bool standOut, offset, fixedSize;
    };
    // clang-format off
    const Unit units[] = {
        {O::LUO_CENTER,        1,    false, false, true},
        {O::LUO_TOP_LEFT,      2.5f, false, true,  true},
        {O::LUO_BOTTOM_RIGHT,  0.5f, true,  true,  true},
        {O::LUO_MIDDLE_RIGHT,  1,    true,  false, false},
        {O::LUO_TOP_CENTER,    -1,   false, true,  false},
    };
    // clang-format on
    // Anchors in camera space: on the axis, off to a corner, near, and behind the camera.
    const Vector3 anchors[] = {{0, 0, -300}, {140, -90, -250}, {-3, 2, -11}, {5, 5, 20}};
    struct Pose {
        Vector3 position;
        Quaternion orientation;
    };
    const Pose poses[] = {
        {Vector3::ZERO, Quaternion::IDENTITY},
        {{50, -20, 400}, Quaternion::fromAngleAxis(0.7f, Vector3(1, 2, 0.5f).normalisedCopy())},
        {{-7, 3, 1}, Quaternion::fromAngleAxis(2.5f, Vector3::UNIT_Z)},
    };
    LabelObject* object = objectAt("o", Vector3(0, 0, -100));
    LabelUnit* unit = quadWithoutFile(object, "u", 60, 24);
    unit->setOffset(10, -4);
    for (ProjectionType kind : {PT_PERSPECTIVE, PT_ORTHOGRAPHIC}) {
        camera->setProjectionType(kind);
        camera->setOrthoWindowHeight(400);
        for (const Pose& pose : poses) {
            camera->setPosition(pose.position);
            camera->setOrientation(pose.orientation);
            pass();
            for (const Vector3& anchor : anchors) {
                const Vector3 world = pose.position + pose.orientation * anchor;
                LabelTestAccess::derivedPosition(object) = world;
                LabelTestAccess::viewDepth(object) = (world - pose.position).length() * 0.001f;
                for (const Unit& u : units) {
                    SCOPED_TRACE(testing::Message()
                                 << "kind " << kind << ", camera at " << pose.position
                                 << ", anchor " << anchor << ", origin " << u.origin << ", scale "
                                 << u.scale);
                    unit->setOriginType(u.origin);
                    unit->setScale(u.scale, u.scale, u.scale);
                    object->setStandOut(u.standOut);
                    unit->setEnableOffset(u.offset);
                    LabelTestAccess::fixedScreenSize(unit) = u.fixedSize;

                    UnitQuad quad;
                    ScreenRect projected, rect;
                    ASSERT_TRUE(renderer->buildQuad(*object, *unit, quad));
                    const bool seen = renderer->projectQuad(*object, quad, projected);
                    ASSERT_EQ(renderer->unitRect(*object, *unit, rect), seen);
                    if (!seen)
                        continue;
                    const float eps =
                        1e-5f * (1 + std::fabs(projected.left) + std::fabs(projected.top) +
                                 std::fabs(projected.right) + std::fabs(projected.bottom));
                    EXPECT_NEAR(rect.left, projected.left, eps);
                    EXPECT_NEAR(rect.top, projected.top, eps);
                    EXPECT_NEAR(rect.right, projected.right, eps);
                    EXPECT_NEAR(rect.bottom, projected.bottom, eps);
                }
            }
        }
    }
}

TEST_F(LabelPlacementTest, TwoObjectsSideBySide) {
    struct Case {
        const char* name;
        float gap;     ///< pixels between the two pictures' facing edges; negative overlaps
        float padding; ///< label pixels
        int nearPriority, farPriority;
        float farDistance;
        const char* drawn; ///< "n" near, "f" far, "nf" both
    };
    const Case cases[] = {
        {"overlapping", -10, 2, 0, 0, 200, "n"},
        {"touching", 0, 2, 0, 0, 200, "n"},
        {"inside the padding of both", 3, 2, 0, 0, 200, "n"},
        {"beyond the padding of both", 5, 2, 0, 0, 200, "nf"},
        {"apart without padding", 1, 0, 0, 0, 200, "nf"},
        {"apart, padding not a number", 1, std::nanf(""), 0, 0, 200, "nf"},
        {"overlapping without padding", -1, 0, 0, 0, 200, "n"},
        {"far of higher priority", -10, 2, 0, 1, 200, "f"},
        {"near of higher priority", -10, 2, 1, 0, 200, "n"},
        {"negative priorities", -10, 2, -2, -1, 200, "f"},
        {"equal depths: the first met", -10, 2, 0, 0, 100, "n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String suffix = std::to_string(index++); // picture materials stay registered
        manager->setDeclutterPadding(c.padding);
        const float half = (W + c.gap) / 2;
        LabelObject* nearObject = at("a" + suffix, 400 - half, 300, 100);
        LabelObject* farObject = at("b" + suffix, 400 + half, 300, c.farDistance);
        nearObject->setPriority(c.nearPriority);
        farObject->setPriority(c.farPriority);
        pass();

        std::vector<LabelObject*> expected;
        if (std::strchr(c.drawn, 'n'))
            expected.push_back(nearObject);
        if (std::strchr(c.drawn, 'f'))
            expected.push_back(farObject);
        EXPECT_EQ(drawn(), expected);
        EXPECT_EQ(renderer->getRenderList().size(), 2u) << "the hidden object stays listed";
        set->removeAllLabelObject();
    }
}

TEST_F(LabelPlacementTest, PaddingsOutOfRangeAreClampedAndNeverHideALoneObject) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float padding, stored;
    } cases[] = {
        {"negative", -1, 0},    {"hugely negative", -1e30f, 0}, {"not a number", std::nanf(""), 0},
        {"huge", 1e30f, 16384}, {"infinite", inf, 16384},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setDeclutterPadding(c.padding);
        EXPECT_EQ(manager->getDeclutterPadding(), c.stored);
        const String suffix = std::to_string(index++) + "/";
        for (int i = 0; i < 100; ++i)
            at(suffix + std::to_string(i), 400, 300, 100 + float(i));
        pass();
        EXPECT_EQ(drawn().size(), 1u) << "objects at one point are drawn one at a time";
        set->removeAllLabelObject();
        LabelObject* lone = at(suffix + "lone", 700, 50, 100);
        pass();
        EXPECT_EQ(drawn(), std::vector<LabelObject*>{lone});
        set->removeAllLabelObject();
    }
}

TEST_F(LabelPlacementTest, InScreenPixelsThePaddingScalesWithThePixelRatio) {
    // At ratio 2 the pictures span 80 x 40 pixels and the padding 4 pixels on every side.
    manager->setSizeMode(LSM_SCREEN_PIXELS);
    manager->setPixelRatio(2);
    const struct {
        float gap; ///< pixels between the pictures' facing edges
        std::size_t drawn;
    } cases[] = {{5, 1}, {10, 2}}; // edges land on whole pixels: a gap may shift by one
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        const String suffix = std::to_string(index++);
        const float half = (2 * W + c.gap) / 2;
        at("a" + suffix, 400 - half, 300, 100);
        at("b" + suffix, 400 + half, 300, 200);
        pass();
        EXPECT_EQ(drawn().size(), c.drawn);
        set->removeAllLabelObject();
    }
}

TEST_F(LabelPlacementTest, RectanglesMeetBeyondTheViewportAndAcrossBuckets) {
    // Pairs that overlap only past the top-left and bottom-right edges, and a wide picture over
    // many buckets that meets a small one at its far end.
    LabelObject* topLeft = at("a", 2, 2, 100);
    at("b", 12, 4, 200);
    LabelObject* bottomRight = at("c", 798, 598, 100);
    at("d", 790, 596, 200);
    LabelObject* wide = at("e", 400, 300, 100);
    LabelTestAccess::width(wide->getLabelUnit("u")) = 500;
    at("f", 640, 310, 200);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{topLeft, bottomRight, wide}));
}

TEST_F(LabelPlacementTest, AHiddenObjectBlocksNobody) {
    // a covers b, b covers c, a and c lie apart: c is drawn, in its place behind the hidden b.
    LabelObject* a = at("a", 380, 300, 100);
    LabelObject* b = at("b", 410, 300, 200);
    LabelObject* c = at("c", 440, 300, 300);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{a, c}));
    // Drawn farthest first; the hidden object draws nothing.
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0].materialName, "picture/c/u");
    EXPECT_EQ(draws()[1].materialName, "picture/a/u");
    (void)b;
}

TEST_F(LabelPlacementTest, RectanglesCoverEveryVisibleUnitButNoHiddenOne) {
    // b's second picture reaches over a's only while it is visible.
    LabelObject* a = at("a", 400, 300, 100);
    LabelObject* b = at("b", 400, 340, 200);
    LabelUnit* reach = quadWithoutFile(b, "v", 20, 60);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{a}));

    reach->setVisible(false);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{a, b}));

    // An object that shows nothing takes no room, and is drawn (and counted) as without
    // decluttering.
    LabelObject* bare = at("c", 400, 300, 50);
    bare->getLabelUnit("u")->setVisible(false);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{bare, a, b}));
}

TEST_F(LabelPlacementTest, AllowOverlapAndIgnorePlacement) {
    struct Case {
        const char* name;
        bool allowOverlap, ignorePlacement; ///< of the middle object's set
        const char* drawn;                  ///< of near, middle, far
    };
    // The middle object overlaps both others, which lie apart; the far one overlaps only it.
    const Case cases[] = {
        {"neither", false, false, "nf"},
        {"allow overlap: drawn over near, keeps far away", true, false, "nm"},
        {"ignore placement: hidden by near, blocks nobody", false, true, "nf"},
        {"both: drawn, blocks nobody", true, true, "nmf"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String suffix = std::to_string(index++); // picture materials stay registered
        LabelSet* middleSet = extraSet("middle");
        middleSet->setAllowOverlap(c.allowOverlap);
        middleSet->setIgnorePlacement(c.ignorePlacement);
        LabelObject* nearObject = at("near" + suffix, 380, 300, 100);
        LabelObject* middle = at("middle" + suffix, 410, 300, 200, middleSet);
        LabelObject* farObject = at("far" + suffix, 440, 300, 300);
        pass();

        std::vector<LabelObject*> expected;
        for (const char* d = c.drawn; *d; ++d)
            expected.push_back(*d == 'n' ? nearObject : *d == 'm' ? middle : farObject);
        EXPECT_EQ(drawn(), expected);
        set->removeAllLabelObject();
        manager->removeLabelSet(middleSet);
    }
}

TEST_F(LabelPlacementTest, TheCapCountsPlacedObjects) {
    // Four near objects on one spot and three apart: a cap of 3 draws the nearest of the spot
    // and two of the others, where without decluttering it draws three of the spot.
    for (int i = 0; i < 4; ++i)
        at("spot" + std::to_string(i), 400, 300, 100.0f + float(i));
    LabelObject* apart[] = {at("x0", 200, 100, 500), at("x1", 600, 100, 600),
                            at("x2", 200, 500, 700)};
    manager->setMaxRenderNum(3);
    pass();
    EXPECT_EQ(drawn(),
              (std::vector<LabelObject*>{set->getLabelObject("spot0"), apart[0], apart[1]}));

    manager->setDeclutter(false);
    pass();
    EXPECT_EQ(drawn(),
              (std::vector<LabelObject*>{set->getLabelObject("spot0"), set->getLabelObject("spot1"),
                                         set->getLabelObject("spot2")}));
}

TEST_F(LabelPlacementTest, APlacedObjectKeepsItsPlaceAgainstNewcomersOfItsPriority) {
    LabelObject* a = at("a", 390, 300, 100);
    LabelObject* b = at("b", 410, 300, 150);
    pass();
    ASSERT_EQ(drawn(), (std::vector<LabelObject*>{a}));

    // b comes nearer than a: a stays while both are candidates.
    b->setPosition(camera->getCameraToViewportRay(410.0f / 800, 0.5f).getPoint(50));
    pass();
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{a}));

    // Once a has left, b takes the place, and keeps it when a comes back.
    a->setVisible(false);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{b}));
    a->setVisible(true);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{b}));

    // A newcomer of higher priority wins.
    a->setPriority(1);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{a}));

    // The object the host makes stand out goes first among its priority, like a kept one.
    a->setPriority(0);
    b->setStandOut(true);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{b}));
    b->setStandOut(false);

    // Without the rule, the nearest wins at once.
    a->setVisible(false);
    pass();
    a->setVisible(true);
    a->setPosition(camera->getCameraToViewportRay(390.0f / 800, 0.5f).getPoint(100));
    b->setPosition(camera->getCameraToViewportRay(410.0f / 800, 0.5f).getPoint(150));
    pass();
    ASSERT_EQ(drawn(), (std::vector<LabelObject*>{b})) << "b is kept, though farther";
    renderer->setKeepPlaced(false);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{a}));
}

// A crowd of pictures of many sizes, depths and priorities, over three passes (the second keeps
// what the first placed, the third changes priorities and sizes), against a plain greedy
// placement: every candidate in turn against every rectangle placed before it.
TEST_F(LabelPlacementTest, ACrowdIsPlacedAsAPlainGreedyPlacementPlacesIt) {
    struct Item {
        LabelObject* object;
        float x, y, w, h, distance; ///< viewport pixels, label pixels, world units
        float grow; ///< viewport pixels a label pixel spans: more off the view's axis
    };
    std::mt19937 random(7);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    std::vector<Item> items;
    for (int i = 0; i < 300; ++i) {
        Item item{nullptr,
                  uniform(0, 800),
                  uniform(0, 600),
                  std::round(uniform(6, 70)),
                  std::round(uniform(6, 30)),
                  uniform(50, 500),
                  0};
        char name[8];
        std::snprintf(name, sizeof name, "o%03d", i); // the order met is the order made
        const Ray ray = camera->getCameraToViewportRay(item.x / 800, item.y / 600);
        item.grow = 1 / ray.getDirection().normalisedCopy().dotProduct(camera->getDirection());
        item.object = objectAt(name, ray.getPoint(item.distance));
        quadWithoutFile(item.object, "u", uint32(item.w), uint32(item.h));
        items.push_back(item);
    }
    const float padding = 2;
    manager->setMaxRenderNum(60);
    std::set<LabelObject*> placedBefore;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2) {
            for (Item& item : items) {
                item.object->setPriority(int(random() % 3) - 1);
                if (random() % 4 == 0) {
                    item.w = std::round(uniform(6, 70));
                    LabelUnit* unit = item.object->getLabelUnit("u");
                    LabelTestAccess::width(unit) = uint32(item.w);
                    unit->setScale(1, 1, 1); // tells the object its unit changed
                }
            }
        }
        pass();

        std::vector<const Item*> order;
        for (const Item& item : items)
            order.push_back(&item);
        std::stable_sort(order.begin(), order.end(), [&](const Item* a, const Item* b) {
            const int pa = a->object->getPriority(), pb = b->object->getPriority();
            if (pa != pb)
                return pa > pb;
            const bool ka = placedBefore.count(a->object), kb = placedBefore.count(b->object);
            if (ka != kb)
                return ka;
            return a->distance < b->distance;
        });
        std::vector<ScreenRect> placed;
        std::set<LabelObject*> expected;
        for (const Item* item : order) {
            if (expected.size() == 60)
                break;
            const float halfW = item->w * item->grow / 2 + padding;
            const float halfH = item->h * item->grow / 2 + padding;
            const ScreenRect rect{item->x - halfW, item->y - halfH, item->x + halfW,
                                  item->y + halfH};
            if (std::any_of(placed.begin(), placed.end(),
                            [&](const ScreenRect& other) { return overlaps(rect, other); }))
                continue;
            placed.push_back(rect);
            expected.insert(item->object);
        }
        const std::vector<LabelObject*> list = drawn();
        EXPECT_EQ(std::set<LabelObject*>(list.begin(), list.end()), expected);
        placedBefore = expected;
    }
}

TEST_F(LabelPlacementTest, AHiddenTextObjectHoldsNoCellAndIsNotPicked) {
    LabelObject* a = objectAt("a", Vector3(0, 0, -100));
    LabelObject* b = objectAt("b", Vector3(0, 1, -200)); // 5 pixels higher
    LabelUnit* shown = text(a, "name", "Shown");
    LabelUnit* hidden = text(b, "name", "Hidden");
    pass();
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{a}));
    EXPECT_EQ(renderer->getUnitCells().count(shown), 1u);
    EXPECT_EQ(renderer->getUnitCells().count(hidden), 0u);
    EXPECT_EQ(renderer->getRasterisedCount(), 1u);
    // Measured for its place, as large as it would be drawn.
    EXPECT_GT(hidden->getWidth(), 40u);
    EXPECT_GT(hidden->getHeight(), 10u);
    // Above the shown label only the hidden one lies; the ray through it finds nothing.
    EXPECT_EQ(manager->intersects(Ray(Vector3::ZERO, Vector3(0, 0.014f, -1))), nullptr);
    EXPECT_EQ(manager->intersects(Ray(Vector3::ZERO, Vector3::NEGATIVE_UNIT_Z)), shown);

    // The shown one leaves: the other takes a cell and its measured size is what it draws.
    const uint32 measured = hidden->getWidth();
    a->setVisible(false);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{b}));
    EXPECT_EQ(renderer->getUnitCells().count(hidden), 1u);
    EXPECT_EQ(hidden->getWidth(), measured);
}

TEST_F(LabelPlacementTest, NewWordsAreMeasuredAgain) {
    LabelObject* a = at("a", 400, 300, 100);
    LabelObject* b = objectAt("b", camera->getCameraToViewportRay(0.5f, 0.5f).getPoint(200));
    LabelUnit* words = text(b, "name", "ab");
    pass();
    ASSERT_EQ(drawn(), (std::vector<LabelObject*>{a})) << "b is hidden, measured only";
    const uint32 shortWidth = words->getWidth();
    words->setWords("a much longer line");
    pass();
    EXPECT_GT(words->getWidth(), shortWidth + 40);
    EXPECT_EQ(renderer->getUnitCells().count(words), 0u);
}

// The placement keeps what it knows of an object's units from pass to pass: every change to a
// unit's size, shape or visibility, and units that come and go, reach the next pass. The near
// object's 40 x 20 picture starts 5 pixels clear of the far one's (beyond the padding); after
// the change the far object is hidden, or after a change back it is drawn again.
TEST_F(LabelPlacementTest, ChangedUnitsTakeNewRoomAtTheNextPass) {
    struct Case {
        const char* name;
        std::function<void(LabelObject*, LabelUnit*)> before, change;
        bool farDrawn; ///< after the change
    };
    const auto none = [](LabelObject*, LabelUnit*) {};
    const Case cases[] = {
        {"scaled", none, [](LabelObject*, LabelUnit* u) { u->setScale(2, 2, 2); }, false},
        {"offset moved",
         [](LabelObject*, LabelUnit* u) {
             u->setOffset(0, 0);
             u->setEnableOffset(true);
         },
         [](LabelObject*, LabelUnit* u) { u->setOffset(10, 0); }, false},
        {"offset turned on", [](LabelObject*, LabelUnit* u) { u->setOffset(10, 0); },
         [](LabelObject*, LabelUnit* u) { u->setEnableOffset(true); }, false},
        {"origin moved", none,
         [](LabelObject*, LabelUnit* u) { u->setOriginType(LabelUnit::LUO_MIDDLE_LEFT); }, false},
        {"standing out", none, [](LabelObject* o, LabelUnit*) { o->setStandOut(true); }, false},
        {"sized in the world", none,
         [](LabelObject*, LabelUnit* u) { u->setFixedScreenSize(false); }, false},
        {"a unit added", none,
         [this](LabelObject* o, LabelUnit*) { quadWithoutFile(o, "wide", 100, 20); }, false},
        {"a wide unit removed",
         [this](LabelObject* o, LabelUnit*) { quadWithoutFile(o, "wide", 100, 20); },
         [](LabelObject* o, LabelUnit*) { o->removeLabelUnit("wide"); }, true},
        {"a wide unit removed by pointer",
         [this](LabelObject* o, LabelUnit*) { quadWithoutFile(o, "wide", 100, 20); },
         [](LabelObject* o, LabelUnit*) { o->removeLabelUnit(o->getLabelUnit("wide")); }, true},
        {"words added", none,
         [this](LabelObject* o, LabelUnit*) { text(o, "words", "a much longer line"); }, false},
        {"all units removed",
         [this](LabelObject* o, LabelUnit*) { quadWithoutFile(o, "wide", 100, 20); },
         [](LabelObject* o, LabelUnit*) { o->removeAllLabelUnit(); }, true},
        {"a wide unit hidden",
         [this](LabelObject* o, LabelUnit*) { quadWithoutFile(o, "wide", 100, 20); },
         [](LabelObject* o, LabelUnit*) { o->getLabelUnit("wide")->setVisible(false); }, true},
        {"longer words", [this](LabelObject* o, LabelUnit*) { text(o, "words", "a"); },
         [](LabelObject* o, LabelUnit*) { o->getLabelUnit("words")->setWords("a longer line"); },
         false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String suffix = std::to_string(index++); // picture materials stay registered
        const float half = (W + 5) / 2;
        LabelObject* nearObject = at("a" + suffix, 400 - half, 300, 100);
        LabelObject* farObject = at("b" + suffix, 400 + half, 300, 200);
        LabelUnit* unit = nearObject->getLabelUnit("u");
        c.before(nearObject, unit);
        pass();
        ASSERT_EQ(drawn().size(), c.farDrawn ? 1u : 2u) << "before the change";
        c.change(nearObject, unit);
        pass();
        EXPECT_EQ(drawn().size(), c.farDrawn ? 2u : 1u);
        EXPECT_EQ(drawn().back() == farObject, c.farDrawn);
        set->removeAllLabelObject();
    }
}

TEST_F(LabelPlacementTest, TextIsNotMeasuredWhenTheRestOfItsObjectFindsNoRoom) {
    at("a", 400, 300, 100);
    LabelObject* b = at("b", 400, 300, 200); // its picture lies under a's
    LabelUnit* words = text(b, "v", "a much longer line");
    const uint32 unmeasured = words->getWidth();
    pass();
    EXPECT_EQ(words->getWidth(), unmeasured);

    // Moved apart, b is placed: its text is measured first.
    b->setPosition(camera->getCameraToViewportRay(0.5f, 0.2f).getPoint(200));
    pass();
    ASSERT_EQ(drawn().size(), 2u);
    EXPECT_GT(words->getWidth(), 100u);
}

} // namespace
} // namespace Orv

namespace Orv {
namespace {

TEST_F(LabelPlacementTest, DrawsGoOutByMaterialWhereNoReorderedPairOverlaps) {
    const MaterialPtr shared = MaterialManager::getSingleton().create(
        "picture/shared", ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    auto labelled = [&](const String& name, float x, float distance, LabelSet* owner) {
        LabelObject* object = at(name, x, 300, distance, owner);
        LabelTestAccess::material(object->getLabelUnit("u")) = shared;
        text(object, "v");
        return object;
    };
    auto materials = [&] {
        std::vector<String> names;
        for (const DrawRecord& draw : draws())
            names.push_back(draw.materialName == shared->getName() ? "picture" : "text");
        return names;
    };
    const std::vector<String> grouped{"picture", "picture", "text", "text"};
    const std::vector<String> asBuilt{"picture", "text", "picture", "text"};

    labelled("apart0", 200, 100, set);
    labelled("apart1", 600, 200, set);
    pass();
    EXPECT_EQ(materials(), grouped);
    renderer->setGroupDraws(false);
    pass();
    EXPECT_EQ(materials(), asBuilt);
    renderer->setGroupDraws(true);
    set->removeAllLabelObject();

    // Drawn over one another: the near picture must not go under the far text.
    LabelSet* crowd = extraSet("crowd");
    crowd->setAllowOverlap(true);
    labelled("over0", 400, 100, crowd);
    labelled("over1", 410, 200, crowd);
    pass();
    EXPECT_EQ(materials(), asBuilt);
}

} // namespace
} // namespace Orv
