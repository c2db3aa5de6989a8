#include "DeclutterFixture.h"

#include <algorithm>

namespace Orv {
namespace {

using O = LabelUnit::LabelUnitOrigin;

class LabelPlaceHold : public DeclutterTest {};

// A label with a 16 x 16 marker and its name right of it (or left), placed first with room to
// spare; then a 40 x 20 block of a higher priority comes within `gap` pixels of the name's right
// edge. The padding is 2 pixels a side, so the two padded rectangles meet below a gap of 4, the
// name itself meets the block's padded one below 2.
TEST_F(LabelPlaceHold, HeldPlacesAreLeftOnlyWhenTheTextItselfMeets) {
    struct Case {
        const char* name;
        bool hold;
        float gap;     ///< pixels between the name and the block
        bool newcomer; ///< the label comes with the block
        bool onePlace; ///< the label lists its right place only
        int anchor;    ///< the place used after the block came, -1 hidden
    };
    const Case cases[] = {
        {"off: the padding is left", false, 3, false, false, 1},
        {"held within the padding", true, 3, false, false, 0},
        {"held, the text meets", true, 1, false, false, 1},
        {"held, a newcomer keeps the padding", true, 3, true, false, 1},
        {"held, one place only", true, 3, false, true, -1},
    };
    const std::vector<LabelAnchor> sides{{O::LUO_MIDDLE_LEFT, {10, 0}},
                                         {O::LUO_MIDDLE_RIGHT, {-10, 0}}};
    LabelObject* probe = objectAt("probe", pointAt(400, 300, 200));
    text(probe, "name");
    pass();
    const float textW = float(probe->getLabelUnit("name")->getWidth());
    ASSERT_GT(textW, 20);
    probe->setVisible(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto it = set->getLabelObjectIterator(); it.hasMoreElements();)
            it.getNext()->setVisible(false);
        manager->setHoldPlaces(c.hold);
        LabelObject* label = objectAt(String("label ") + c.name, pointAt(400, 300, 200));
        quadWithoutFile(label, "marker", 16, 16);
        text(label, "name");
        label->setTextAnchors(c.onePlace ? std::vector<LabelAnchor>{sides[0]} : sides);
        LabelObject* block = objectAt(String("block ") + c.name, pointAt(400, 300 + 200, 100));
        quadWithoutFile(block, "u", 40, 20);
        block->setPriority(1);
        label->setVisible(!c.newcomer);
        pass();
        pass();
        ASSERT_EQ(label->getAnchorUsed(), c.newcomer ? -1 : 0);
        block->setPosition(pointAt(400 + 10 + textW + c.gap + 20, 300, 100));
        label->setVisible(true);
        pass();
        EXPECT_EQ(label->getAnchorUsed(), c.anchor);
        const std::vector<LabelObject*> shown = drawn();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), label), c.anchor >= 0 ? 1 : 0);
    }
}

} // namespace
} // namespace Orv
