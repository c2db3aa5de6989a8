// The selection and the placement as parts of their own: run on a pass and a record of a test's
// own, they fill that record and leave the renderer's as it was.
#include "LabelPassFixture.h"
#include "render/LabelPass.h"
#include "render/LabelPlacement.h"
#include "render/LabelSelection.h"
#include "render/LabelViewRecord.h"

#include <cmath>

namespace Orv {
namespace {

class LabelStagesTest : public LabelPassTest {
protected:
    LabelStagesTest() { camera->setFOVy(2 * std::atan(0.0005f * 600)); }

    /// `count` objects, each with a 40 x 20 picture, on 15 anchors `step` pixels apart at
    /// the viewport's middle height; the first nearest.
    void row(int count, float step) {
        for (int i = 0; i < count; ++i) {
            const float x = 20 + step * float(i % 15), distance = 100 + 0.5f * float(i);
            LabelObject* object =
                objectAt(set->getName() + std::to_string(i),
                         camera->getCameraToViewportRay(x / 800, 0.5f).getPoint(distance));
            quadWithoutFile(object, "u", 40, 20);
        }
    }

    LabelPass stagePass;
    LabelViewRecord stageRecord;
    LabelSelection selection{*manager, stagePass, stageRecord, placement};
    LabelPlacement placement{stagePass, stageRecord, selection.selected()};
};

TEST_F(LabelStagesTest, SelectionAndPlacementFillTheRecordTheyAreGiven) {
    struct Case {
        const char* name;
        bool declutter;
        int objects;
        float step; ///< pixels between the 15 anchors
        uint32 maxRenderNum;
        uint32 drawn;
    };
    // clang-format off
    const Case cases[] = {
        // More than one intake batch of the selection; 15 anchors 50 pixels apart: one drawn each.
        {"decluttered, side by side",   true,  600, 50, 300, 15},
        {"decluttered, one pixel",      true,  600, 0,  300, 1},
        {"decluttered, capped",         true,  600, 50, 7,   7},
        {"nearest first, capped",       false, 600, 0,  300, 300},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set->setVisible(false);
        set = manager->createLabelSet(c.name);
        node->attachObject(set);
        row(c.objects, c.step);
        stagePass.declutter = c.declutter;
        stagePass.maxRenderNum = c.maxRenderNum;
        stagePass.text = &renderer->getTextStore();
        const uint64_t renderersPasses = renderer->getPassCount();

        ASSERT_TRUE(selection.selectVisible(view()));
        EXPECT_EQ(selection.selected().size(), std::size_t(c.objects));
        const LabelRenderList& list = stageRecord.renderList;
        ASSERT_EQ(list.drawnCount(), c.drawn);
        ASSERT_EQ(list.objects().size(), std::size_t(c.objects)) << "every selected one is listed";
        for (uint32 i = 1; i < list.drawnCount(); ++i)
            EXPECT_LT(LabelTestAccess::viewDepth(list.objects()[i - 1]),
                      LabelTestAccess::viewDepth(list.objects()[i]))
                << "drawn nearest first";
        EXPECT_EQ(list.objects()[0], set->getLabelObject(set->getName() + "0"));
        EXPECT_TRUE(renderer->getRenderList().empty()) << "the renderer's record is its own";
        EXPECT_EQ(renderer->getPassCount(), renderersPasses);
    }
}

} // namespace
} // namespace Orv
