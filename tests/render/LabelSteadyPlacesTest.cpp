#include "DeclutterFixture.h"

#include "Orv/Exception.h"

#include <algorithm>
#include <limits>

namespace Orv {
namespace {

using O = LabelUnit::LabelUnitOrigin;

class LabelSteadyPlaces : public DeclutterTest {
protected:
    /// Right of a 16 x 16 marker first, then left of it.
    const std::vector<LabelAnchor> sides{{O::LUO_MIDDLE_LEFT, {10, 0}},
                                         {O::LUO_MIDDLE_RIGHT, {-10, 0}}};

    /// A 16 x 16 marker at pixel (x, y) with its name at `sides`.
    LabelObject* marked(const String& name, float x, float y) {
        LabelObject* object = objectAt(name, pointAt(x, y, 200));
        quadWithoutFile(object, "marker", 16, 16);
        text(object, "name");
        object->setTextAnchors(sides);
        return object;
    }
    /// A bare 40 x 20 picture centred at pixel (x, y).
    LabelObject* block(const String& name, float x, float y, int priority) {
        LabelObject* object = objectAt(name, pointAt(x, y, 100));
        quadWithoutFile(object, "u", 40, 20);
        object->setPriority(priority);
        return object;
    }
    void hideAll() {
        for (auto it = set->getLabelObjectIterator(); it.hasMoreElements();)
            it.getNext()->setVisible(false);
    }
    bool isDrawn(LabelObject* object) const {
        const std::vector<LabelObject*> shown = drawn();
        return std::count(shown.begin(), shown.end(), object) == 1;
    }
};

// A block drawn alone, then a newcomer of a higher priority on top of it: the newcomer takes the
// room only where it outranks the drawn one by more than the margin (equal: the drawn one stays).
TEST_F(LabelSteadyPlaces, ANewcomerTakesADrawnOnesRoomOnlyBeyondTheMargin) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        int margin, drawnPriority, newcomerPriority;
        bool newcomerWins;
    };
    const Case cases[] = {
        {"no margin", 0, 10, 13, true},
        {"outranks by more", 2, 10, 13, true},
        {"equal with the margin", 3, 10, 13, false},
        {"within the margin", 5, 10, 13, false},
        {"a lower newcomer", 0, 10, 9, false},
        {"the margin saturates", kMax, kMax - 1, kMax, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hideAll();
        manager->setKeptPriorityMargin(c.margin);
        LabelObject* kept = block(String("kept ") + c.name, 400, 300, c.drawnPriority);
        LabelObject* newcomer = block(String("newcomer ") + c.name, 410, 305, c.newcomerPriority);
        newcomer->setVisible(false);
        pass();
        ASSERT_TRUE(isDrawn(kept));
        newcomer->setVisible(true);
        pass();
        EXPECT_EQ(isDrawn(newcomer), c.newcomerWins);
        EXPECT_EQ(isDrawn(kept), !c.newcomerWins);
    }
    EXPECT_EQ(manager->getKeptPriorityMargin(), kMax);
    EXPECT_THROW(manager->setKeptPriorityMargin(-1), Exception);
    EXPECT_EQ(manager->getKeptPriorityMargin(), kMax) << "unchanged";
}

// A label drawn right of its marker; then a block of a higher priority lands on its name, either
// one entering or one drawn in the last frame that the view brought there. Without steady places
// the label moves left either way; with them only for the newcomer, else it is hidden.
TEST_F(LabelSteadyPlaces, ADrawnLabelMovesOnlyForANewcomer) {
    struct Case {
        const char* name;
        bool steady, blockEnters;
        int anchor; ///< the place used after the block came, -1 hidden
    };
    const Case cases[] = {
        {"off, a block enters", false, true, 1},
        {"off, a drawn block moves in", false, false, 1},
        {"steady, a block enters", true, true, 1},
        {"steady, a drawn block moves in", true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hideAll();
        manager->setSteadyPlaces(c.steady);
        LabelObject* label = marked(String("label ") + c.name, 400, 300);
        LabelObject* moving = block(String("block ") + c.name, 400, 500, 1);
        moving->setVisible(!c.blockEnters);
        pass();
        pass();
        ASSERT_EQ(label->getAnchorUsed(), 0);
        ASSERT_EQ(isDrawn(moving), !c.blockEnters);
        moving->setPosition(pointAt(440, 300, 100));
        moving->setVisible(true);
        pass();
        EXPECT_TRUE(isDrawn(moving));
        EXPECT_EQ(label->getAnchorUsed(), c.anchor);
        EXPECT_EQ(isDrawn(label), c.anchor >= 0);
    }
}

// With pictures apart, a newcomer's marker 2 pixels left of a drawn one's (within the entry
// margin), its name then left of it: it enters with steady places only; 2 pixels from a bare
// picture's padded rectangle it stays out.
TEST_F(LabelSteadyPlaces, WithPicturesApartMarkersEnterBesideMarkers) {
    struct Case {
        const char* name;
        bool steady, besideBlock;
        bool drawn;
    };
    const Case cases[] = {
        {"off, beside a marker", false, false, false},
        {"steady, beside a marker", true, false, true},
        {"steady, beside a bare picture", true, true, false},
    };
    manager->setPicturesApart(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hideAll();
        manager->setSteadyPlaces(c.steady);
        // Marker centres 18 pixels apart, or the block's left edge 2 pixels beyond the marker's.
        LabelObject* first = c.besideBlock ? block(String("block ") + c.name, 412, 300, 1)
                                           : marked(String("first ") + c.name, 400, 300);
        first->setPriority(1);
        LabelObject* second = marked(String("second ") + c.name, 382, 300);
        second->setVisible(false);
        pass();
        pass();
        ASSERT_TRUE(isDrawn(first));
        second->setVisible(true);
        pass();
        pass();
        EXPECT_TRUE(isDrawn(first));
        EXPECT_EQ(isDrawn(second), c.drawn);
    }
}

// With pictures apart, a drawn label and a newcomer of a higher priority 40 pixels left of it,
// whose name at its first place (right) would cover the drawn one's marker. With steady places
// the newcomer takes its free place on the left instead, unless a block takes that one too.
TEST_F(LabelSteadyPlaces, ANewcomersNameLeavesADrawnMarkerUncoveredWhereItCan) {
    struct Case {
        const char* name;
        bool steady, blockLeft;
        int newcomerAnchor;
        bool drawnStays;
    };
    const Case cases[] = {
        {"off: the name covers the marker", false, false, 0, false},
        {"steady: the free place beside", true, false, 1, true},
        {"steady: no free place avoids it", true, true, 0, false},
    };
    manager->setPicturesApart(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hideAll();
        manager->setSteadyPlaces(c.steady);
        LabelObject* left = block(String("block ") + c.name, 320, 300, 2);
        left->setVisible(c.blockLeft);
        LabelObject* kept = marked(String("drawn ") + c.name, 400, 300);
        LabelObject* newcomer = marked(String("newcomer ") + c.name, 360, 300);
        newcomer->setPriority(1);
        newcomer->setVisible(false);
        pass();
        pass();
        ASSERT_TRUE(isDrawn(kept));
        ASSERT_GT(float(newcomer->getLabelUnit("name")->getWidth()), 24) << "reaches the marker";
        newcomer->setVisible(true);
        pass();
        pass();
        EXPECT_TRUE(isDrawn(newcomer));
        EXPECT_EQ(newcomer->getAnchorUsed(), c.newcomerAnchor);
        EXPECT_EQ(isDrawn(kept), c.drawnStays);
    }
}

// A newcomer whose marker's left edge comes `gap` pixels right of a drawn block's right edge. Both
// rectangles are padded by 2 pixels, so the padding alone needs 4; the entry margin comes on top.
TEST_F(LabelSteadyPlaces, ANewcomerNeedsTheEntryMarginBeyondThePadding) {
    struct Case {
        const char* name;
        float margin, gap;
        bool drawn;
    };
    const Case cases[] = {
        {"at first, within the margin", 3, 6, false},
        {"at first, beyond it", 3, 8, true},
        {"none, beyond the padding", 0, 5, true},
        {"none, within the padding", 0, 3, false},
    };
    EXPECT_EQ(manager->getEntryMargin(), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hideAll();
        manager->setEntryMargin(c.margin);
        LabelObject* drawnBlock = block(String("block ") + c.name, 400, 300, 1);
        LabelObject* newcomer = marked(String("newcomer ") + c.name, 420 + c.gap + 8, 300);
        newcomer->setVisible(false);
        pass();
        pass();
        newcomer->setVisible(true);
        pass();
        pass();
        EXPECT_TRUE(isDrawn(drawnBlock));
        EXPECT_EQ(isDrawn(newcomer), c.drawn);
    }
    for (float bad :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_THROW(manager->setEntryMargin(bad), Exception) << bad;
    EXPECT_EQ(manager->getEntryMargin(), 0) << "unchanged";
}

} // namespace
} // namespace Orv
