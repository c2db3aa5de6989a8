// The cell step is all or nothing: when drawing a unit's text fails after a cell was taken, the
// cell goes back and the unit keeps what it had.
#include "LabelPassFixture.h"

namespace Orv {
namespace {

using LabelCellFailure = LabelPassTest;

TEST_F(LabelCellFailure, AFailedDrawGivesTheCellBackAndLeavesTheUnit) {
    LabelUnit* first = text(objectAt("first", Vector3(0, 0, -100)), "u", "First");
    pass();
    ASSERT_EQ(renderer->getUnitCells().size(), 1u);
    LabelUnit* second = text(objectAt("second", Vector3(0, 10, -100)), "u", "Second");
    const std::vector<uint32> freeBefore = renderer->getFreeCells();
    const uint32 width = second->getWidth(), height = second->getHeight();
    const float left = LabelTestAccess::texLeft(second), top = LabelTestAccess::texTop(second);

    // Anything holding the render buffer locked makes the draw into it fail.
    HardwarePixelBufferSharedPtr buffer = renderer->getBufferTexture()->getBuffer();
    buffer->lock(HardwareBuffer::HBL_NORMAL);
    EXPECT_THROW(pass(), Exception);
    EXPECT_EQ(renderer->getFreeCells(), freeBefore);
    EXPECT_EQ(renderer->getUnitCells().count(second), 0u);
    EXPECT_EQ(renderer->getUnitCells().count(first), 1u);
    EXPECT_EQ(second->getWidth(), width);
    EXPECT_EQ(second->getHeight(), height);
    EXPECT_EQ(LabelTestAccess::texLeft(second), left);
    EXPECT_EQ(LabelTestAccess::texTop(second), top);
    EXPECT_EQ(manager->getRasterisedCount(), 1u);

    buffer->unlock();
    pass();
    ASSERT_EQ(renderer->getUnitCells().count(second), 1u);
    EXPECT_EQ(renderer->getUnitCells().at(second), freeBefore.front());
    EXPECT_EQ(manager->getRasterisedCount(), 2u);
}

} // namespace
} // namespace Orv
