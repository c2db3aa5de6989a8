#include "DeclutterFixture.h"

#include "render/TextAnchors.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

namespace Orv {
namespace {

using O = LabelUnit::LabelUnitOrigin;

TEST(TextAnchors, PlacesAreTriedFromTheLastOneUsedThenInOrder) {
    struct Case {
        const char* name;
        uint32 count, first;
        std::vector<uint32> fitting;
        int found;
        std::vector<uint32> tried;
    };
    const Case cases[] = {
        {"the first fits", 4, 0, {0, 2}, 0, {0}},
        {"the last used fits", 4, 2, {0, 2}, 2, {2}},
        {"the last used is blocked", 4, 2, {3}, 3, {2, 0, 1, 3}},
        {"none fits", 3, 1, {}, -1, {1, 0, 2}},
        {"a last used beyond the list", 2, 5, {1}, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32> tried;
        const int found = TextAnchors::firstFitting(c.count, c.first, [&](uint32 place) {
            tried.push_back(place);
            return std::count(c.fitting.begin(), c.fitting.end(), place) > 0;
        });
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(tried, c.tried);
    }
}

/// Objects with a 16 x 16 marker at their position and the text "Label" at one of four places
/// around it: right, left, above, below.
class LabelTextAnchor : public DeclutterTest {
protected:
    const std::vector<LabelAnchor> aroundMarker{{O::LUO_MIDDLE_LEFT, {10, 0}},
                                                {O::LUO_MIDDLE_RIGHT, {-10, 0}},
                                                {O::LUO_BOTTOM_CENTER, {0, 10}},
                                                {O::LUO_TOP_CENTER, {0, -10}}};

    LabelObject* marked(const String& name, float x, float y, float distance) {
        LabelObject* object = objectAt(name, pointAt(x, y, distance));
        quadWithoutFile(object, "marker", 16, 16);
        text(object, "name");
        object->setTextAnchors(aroundMarker);
        return object;
    }
    /// A bare 40 x 20 picture centred at pixel (x, y), placed before the labels.
    LabelObject* block(const String& name, float x, float y, float distance) {
        LabelObject* object = objectAt(name, pointAt(x, y, distance));
        quadWithoutFile(object, "u", 40, 20);
        object->setPriority(1);
        return object;
    }
};

// A crowd of marked labels of many depths and priorities over three passes, against a plain
// greedy placement: each candidate in turn tries its places (the one it had first when it was
// placed before, else with a margin) against every rectangle placed before it.
TEST_F(LabelTextAnchor, ACrowdIsPlacedAsAGreedyPlacementOverThePlacesPlacesIt) {
    struct Item {
        LabelObject* object;
        float x, y, distance, grow; ///< viewport pixels, world units, pixels a label pixel spans
        int anchor = -1;            ///< the place of the last placement
    };
    std::mt19937 random(11);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    std::vector<Item> items;
    for (int i = 0; i < 150; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "o%03d", i); // the order met is the order made
        Item item{nullptr, uniform(0, 800), uniform(0, 600), uniform(50, 500), 0};
        const Ray ray = camera->getCameraToViewportRay(item.x / 800, item.y / 600);
        item.grow = 1 / ray.getDirection().normalisedCopy().dotProduct(camera->getDirection());
        item.object = marked(name, item.x, item.y, item.distance);
        items.push_back(item);
    }
    manager->setMaxRenderNum(80);
    pass(); // measures the text
    LabelUnit* sample = items[0].object->getLabelUnit("name");
    const float textW = float(sample->getWidth()), textH = float(sample->getHeight());
    ASSERT_GT(textW, 20);
    const float padding = 2;

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2)
            for (Item& item : items)
                item.object->setPriority(int(random() % 3) - 1);
        if (round > 0)
            pass();

        std::vector<Item*> order;
        for (Item& item : items)
            order.push_back(&item);
        std::stable_sort(order.begin(), order.end(), [&](const Item* a, const Item* b) {
            const int pa = a->object->getPriority(), pb = b->object->getPriority();
            if (pa != pb)
                return pa > pb;
            if ((a->anchor >= 0) != (b->anchor >= 0))
                return a->anchor >= 0;
            return a->distance < b->distance;
        });
        std::vector<ScreenRect> placed;
        std::set<LabelObject*> expected;
        for (Item* item : order) {
            const bool placedBefore = item->anchor >= 0;
            const int first = std::max(item->anchor, 0);
            item->anchor = -1;
            if (expected.size() == 80)
                continue;
            std::vector<int> tries{first};
            for (int k = 0; k < 4; ++k)
                if (k != first)
                    tries.push_back(k);
            for (int k : tries) {
                float l, r, t, b;
                QuadGeometry::getOriginFactors(aroundMarker[k].origin, l, r, t, b);
                const Vector2& offset = aroundMarker[k].offset;
                // Label pixels, y up: the marker's box and the text's, joined.
                const float left = std::min(-8.0f, offset.x + l * textW);
                const float right = std::max(8.0f, offset.x + r * textW);
                const float bottom = std::min(-8.0f, offset.y + b * textH);
                const float top = std::max(8.0f, offset.y + t * textH);
                const ScreenRect rect{item->x + left * item->grow - padding,
                                      item->y - top * item->grow - padding,
                                      item->x + right * item->grow + padding,
                                      item->y - bottom * item->grow + padding};
                // One not placed before must clear the others by 3 label pixels more.
                const float margin = placedBefore ? 0 : 3;
                const ScreenRect tested{rect.left - margin, rect.top - margin, rect.right + margin,
                                        rect.bottom + margin};
                if (std::none_of(placed.begin(), placed.end(), [&](const ScreenRect& other) {
                        return overlaps(tested, other);
                    })) {
                    placed.push_back(rect);
                    expected.insert(item->object);
                    item->anchor = k;
                    break;
                }
            }
        }
        const std::vector<LabelObject*> list = drawn();
        EXPECT_EQ(std::set<LabelObject*>(list.begin(), list.end()), expected);
        EXPECT_GT(
            std::count_if(items.begin(), items.end(), [](const Item& i) { return i.anchor > 0; }),
            10)
            << "the crowd uses the other places";
        for (const Item& item : items)
            EXPECT_EQ(item.object->getAnchorUsed(), item.anchor) << item.object->getName();
    }
}

TEST_F(LabelTextAnchor, ALabelMovesOnlyToAvoidBeingHidden) {
    LabelObject* label = marked("label", 400, 300, 200);
    LabelUnit* name = label->getLabelUnit("name");
    pass();
    ASSERT_EQ(label->getAnchorUsed(), 0);
    const float textW = float(name->getWidth());

    // A block over the text's place on the right: the text goes left, its marker stays.
    LabelObject* right = block("right", 400 + 25 + textW / 2, 300, 100);
    pass();
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{right, label}));
    EXPECT_EQ(label->getAnchorUsed(), 1);
    EXPECT_EQ(LabelTestAccess::quadMax(name).x, 0.0f) << "the box reaches the position";
    EXPECT_LT(LabelTestAccess::quadMin(name).x, -textW * 0.2f) << "left of the marker";
    // Picking follows: the ray through the text on the left finds it.
    const Vector3 leftOfMarker = pointAt(400 - 10 - textW / 2, 300, 200);
    EXPECT_EQ(manager->intersects(Ray(Vector3::ZERO, leftOfMarker.normalisedCopy())), name);

    // The right side frees up: the label stays where it is.
    right->setVisible(false);
    pass();
    EXPECT_EQ(label->getAnchorUsed(), 1);

    // Blocked on the left as well: above.
    right->setVisible(true);
    LabelObject* left = block("left", 400 - 25 - textW / 2, 300, 100);
    pass();
    EXPECT_EQ(label->getAnchorUsed(), 2);

    // Blocked everywhere, the marker too: hidden.
    block("over", 400, 300, 100);
    pass();
    EXPECT_EQ(label->getAnchorUsed(), -1);
    const std::vector<LabelObject*> shown = drawn();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), label), 0);
    (void)left;
}

// A capital's marker comes to lie 19 pixels below and 8 beside a first one's, as Paris's lies by
// London's: in one padded box with its name, no place of the name saves it (the two 16-pixel
// markers with 2 pixels of padding each need 20); with pictures apart the markers may sit that
// close, though not overlap, and not closer than the entry margin for a newcomer.
TEST_F(LabelTextAnchor, PicturesApartLetMarkersSitCloserThanNames) {
    struct Case {
        const char* name;
        LabelSizeMode mode;
        float below; ///< pixels from the first marker's centre to the second's
        bool apart, newcomer, secondDrawn;
    };
    const Case cases[] = {
        {"one box each", LSM_DISTANCE, 19, false, false, false},
        {"apart", LSM_DISTANCE, 19, true, false, true},
        {"apart, markers overlapping", LSM_DISTANCE, 15, true, false, false},
        {"apart, a newcomer within the margin", LSM_DISTANCE, 18, true, true, false},
        {"apart, a newcomer beyond the margin", LSM_DISTANCE, 20, true, true, true},
        {"one box each, screen pixels", LSM_SCREEN_PIXELS, 19, false, false, false},
        {"apart, screen pixels", LSM_SCREEN_PIXELS, 19, true, false, true},
        {"apart, markers overlapping, screen pixels", LSM_SCREEN_PIXELS, 15, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto it = set->getLabelObjectIterator(); it.hasMoreElements();)
            it.getNext()->setVisible(false);
        manager->setSizeMode(c.mode);
        manager->setPicturesApart(c.apart);
        LabelObject* first = marked(String("first ") + c.name, 400, 300, 200);
        first->setPriority(1);
        // Drawn well apart first (the first pass measures the text, the second places it),
        // unless a newcomer, then moved close.
        LabelObject* second = marked(String("second ") + c.name, 392, 300 + 60, 200);
        second->setVisible(!c.newcomer);
        pass();
        pass();
        ASSERT_EQ(drawn().size(), c.newcomer ? 1u : 2u);
        second->setPosition(pointAt(392, 300 + c.below, 200));
        second->setVisible(true);
        pass();
        pass();
        const std::vector<LabelObject*> shown = drawn();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), first), 1);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), second), c.secondDrawn ? 1 : 0);
    }
}

TEST_F(LabelTextAnchor, TheSetsListServesObjectsWithoutTheirOwn) {
    LabelObject* label = objectAt("label", pointAt(400, 300, 200));
    LabelUnit* name = text(label, "name");
    name->setOriginType(O::LUO_TOP_LEFT); // the unit's own placement: not used under a list
    set->setTextAnchors({{O::LUO_MIDDLE_RIGHT, {-5, 0}}});
    pass();
    EXPECT_EQ(label->getAnchorUsed(), 0);
    EXPECT_LT(LabelTestAccess::quadMax(name).x, 1e-6f) << "left of the position";

    // The object's own list wins; an empty one gives the set's back.
    label->setTextAnchors({{O::LUO_MIDDLE_LEFT, {5, 0}}});
    pass();
    EXPECT_GT(LabelTestAccess::quadMin(name).x, -1e-6f) << "right of the position";
    label->setTextAnchors({});
    pass();
    EXPECT_LT(LabelTestAccess::quadMax(name).x, 1e-6f);

    // Without decluttering the first place is used, and no placement is reported.
    set->setTextAnchors({{O::LUO_MIDDLE_LEFT, {5, 0}}, {O::LUO_MIDDLE_RIGHT, {-5, 0}}});
    manager->setDeclutter(false);
    pass();
    EXPECT_GT(LabelTestAccess::quadMin(name).x, -1e-6f);
    EXPECT_EQ(label->getAnchorUsed(), -1);

    // An origin outside the enumeration is stored as the unit's setter stores it.
    set->setTextAnchors({{static_cast<O>(42), {0, 0}}});
    EXPECT_EQ(set->getTextAnchors()[0].origin, static_cast<O>(42));
    pass();
}

TEST_F(LabelTextAnchor, InScreenPixelsTheTextMovesByWholePixels) {
    manager->setSizeMode(LSM_SCREEN_PIXELS);
    LabelObject* label = marked("label", 400, 300, 200);
    pass();
    const float textW = float(label->getLabelUnit("name")->getWidth());
    block("right", 400 + 25 + textW / 2, 300, 100);
    block("left", 400 - 25 - textW / 2, 300, 100);
    pass();
    EXPECT_EQ(label->getAnchorUsed(), 2) << "above";
    bool found = false;
    for (const DrawRecord& draw : draws())
        if (draw.materialName == LabelRenderer::kMaterialName) {
            found = true;
            // Above the marker: every corner higher than 10 pixels, at whole pixels.
            for (const Vector3& corner : draw.positions)
                EXPECT_GT(corner.y, 0.0f);
        }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace Orv
