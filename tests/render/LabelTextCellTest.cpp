/*
 * Runs render passes over text units and checks where each one lands in a 1024 x 1024 buffer
 * texture. Units take cells of 128 x 30 texels, eight to a row, and a pass gives a new unit its
 * size, its texture rectangle and its pixels. The tests read these back through LabelTestAccess,
 * the renderer's cell map and the texture memory, so pass() has to run before the results are
 * checked. The rasterised count tells a fresh drawing from a reused one.
 */
#include "LabelPassFixture.h"

#include <cstring>

namespace Orv {
namespace {

class LabelTextCellTest : public LabelPassTest {
protected:
    /// `count` text units on one object, named so that they take cells 0, 1, 2, ... in turn.
    std::vector<LabelUnit*> unitsInCellOrder(int count, const String& font = kFont) {
        LabelObject* object = objectAt("o", Vector3(0, 0, -100));
        std::vector<LabelUnit*> units;
        // Counting from 1000 keeps the names equally long, so their text order matches their
        // number order; with bare numbers u10 would sort before u2.
        for (int i = 0; i < count; ++i)
            units.push_back(object->createLabelUnitByString(
                "u" + std::to_string(1000 + i), "Label " + std::to_string(i), font, 20, 0xFFFFFF));
        return units;
    }
    // Rows of 1024 texels follow each other without gaps, four bytes a texel, so texel (128, 30)
    // starts at byte (30 * 1024 + 128) * 4 = 123392.
    uint8* texel(uint32 x, uint32 y) {
        return renderer->getBufferTexture()->_getPixels() + (std::size_t(y) * 1024 + x) * 4;
    }
};

TEST_F(LabelTextCellTest, TextureRectangleLeavesOutTheDrawnBoxsOuterRing) {
    // 272 units fill the buffer: 8 columns of 128 texels by 34 rows of 30.
    const std::vector<LabelUnit*> units = unitsInCellOrder(272);
    pass();
    struct Case {
        uint32 cell, x, y;
    };
    // The first cell, one in the second row, and the last: 271 = 33 * 8 + 7, so it starts at x = 7
    // * 128 = 896 and y = 33 * 30 = 990.
    for (const Case& c : {Case{0, 0, 0}, Case{9, 128, 30}, Case{271, 896, 990}}) {
        SCOPED_TRACE(c.cell);
        LabelUnit* unit = units[c.cell];
        ASSERT_EQ(renderer->getUnitCells().at(unit), c.cell);
        const uint32 w = unit->getWidth(), h = unit->getHeight();
        EXPECT_GT(w, 10u);
        EXPECT_LE(w, 128u);
        EXPECT_GT(h, 10u);
        EXPECT_LE(h, 30u);
        // A power of two, so the scaled texel positions are exact in float and can be compared for
        // equality.
        const float s = 1.0f / 1024;
        EXPECT_EQ(LabelTestAccess::texLeft(unit), float(c.x + 1) * s);
        EXPECT_EQ(LabelTestAccess::texTop(unit), float(c.y + 1) * s);
        EXPECT_EQ(LabelTestAccess::texRight(unit), float(c.x + w - 1) * s);
        EXPECT_EQ(LabelTestAccess::texBottom(unit), float(c.y + h - 1) * s);
    }
    EXPECT_EQ(renderer->getRasterisedCount(), 272u);
}

TEST_F(LabelTextCellTest, OnlyTheDrawnBoxOfTheCellIsWritten) {
    unitsInCellOrder(9); // cells 0 to 8
    pass();
    const TexturePtr& texture = renderer->getBufferTexture();
    // This wipes the nine labels as well. They keep their cells and are not drawn again, so
    // whatever changes from here on comes from the new unit.
    std::memset(texture->_getPixels(), 0xAB, 1024 * 1024 * 4);
    texture->_clearDirty();
    LabelUnit* red =
        set->getLabelObject("o")->createLabelUnitByString("u2000", "Hello", kFont, 20, 0x0000FF);
    pass();
    ASSERT_EQ(renderer->getUnitCells().at(red), 9u);
    EXPECT_EQ(renderer->getRasterisedCount(), 10u);

    // Cell 9 starts at texel (128, 30).
    const uint32 w = red->getWidth(), h = red->getHeight();
    const Box& dirty = texture->_getDirtyBox();
    EXPECT_EQ(dirty.left, 128u);
    EXPECT_EQ(dirty.top, 30u);
    EXPECT_EQ(dirty.right, 128u + w);
    EXPECT_EQ(dirty.bottom, 30u + h);
    int redTexels = 0, untouched = 0;
    // Covers two cells across and two rows down from the cell's corner, so a spill to the right or
    // below shows up.
    for (uint32 y = 30; y < 90; ++y)
        for (uint32 x = 128; x < 384; ++x) {
            const uint8* p = texel(x, y);
            const bool sentinel = p[0] == 0xAB && p[1] == 0xAB && p[2] == 0xAB && p[3] == 0xAB;
            if (x >= 128 + w || y >= 30 + h) {
                ASSERT_TRUE(sentinel) << "written outside the box at " << x << ", " << y;
            }
            untouched += sentinel;
            // Bytes B, G, R, A: the low byte of the colour is red.
            redTexels += p[0] < 40 && p[1] < 40 && p[2] > 200 && p[3] == 255;
        }
    EXPECT_GT(redTexels, 20);
    // Texels outside the box are known to be untouched by now, so the count matches only if none
    // inside kept the sentinel.
    EXPECT_EQ(untouched, 256 * 60 - int(w * h)) << "every texel of the box is written";
}

TEST_F(LabelTextCellTest, AUnitHoldingACellIsNotDrawnAgain) {
    LabelUnit* unit = unitsInCellOrder(1)[0];
    pass();
    const float texRight = LabelTestAccess::texRight(unit);
    renderer->getBufferTexture()->_clearDirty();
    // A false width is planted: measuring the unit again would overwrite the 77, and rebuilding
    // its rectangle from it would move texRight.
    LabelTestAccess::width(unit) = 77;

    pass();
    EXPECT_EQ(renderer->getRasterisedCount(), 1u);
    EXPECT_EQ(renderer->getBufferTexture()->_getDirtyBox().getWidth(), 0u);
    EXPECT_EQ(unit->getWidth(), 77u);
    EXPECT_EQ(LabelTestAccess::texRight(unit), texRight);
    // Asking directly for a cell the unit already holds succeeds without drawing.
    EXPECT_TRUE(renderer->genTextCell(unit));
    EXPECT_EQ(renderer->getRasterisedCount(), 1u);
}

TEST_F(LabelTextCellTest, SizesAreLimitedToTheCell) {
    LabelObject* object = objectAt("o", Vector3(0, 0, -100));
    LabelUnit* wide = object->createLabelUnitByString(
        "a", "a label far too long for one cell of the buffer", kFont, 20, 0xFFFFFF);
    LabelUnit* tall = object->createLabelUnitByString("b", "Tall", kFont, 60, 0xFFFFFF);
    pass();
    EXPECT_EQ(wide->getWidth(), 128u);
    EXPECT_EQ(LabelTestAccess::texRight(wide), 127.0f / 1024);
    EXPECT_EQ(tall->getHeight(), 30u);
    EXPECT_EQ(LabelTestAccess::texBottom(tall), 29.0f / 1024);
}

// Nothing measurable: a 1 x 1 unit whose rectangle runs backwards by one texel.
TEST_F(LabelTextCellTest, UnknownFontsAndEmptyWordsGiveAOneTexelUnit) {
    LabelObject* object = objectAt("o", Vector3(0, 0, -100));
    text(object, "a"); // measured first, so nothing of its size may carry over
    LabelUnit* unknownFont =
        object->createLabelUnitByString("b", "Words", "No Such Family Anywhere", 20, 0xFFFFFF);
    LabelUnit* noWords = object->createLabelUnitByString("c", "", kFont, 20, 0xFFFFFF);
    pass();
    struct Case {
        LabelUnit* unit;
        uint32 x;
    };
    // The units take cells 0, 1 and 2, so b starts at x = 128. With a width of 1 its left edge is
    // 128 + 1 = 129 and its right edge 128 + 1 - 1 = 128.
    for (const Case& c : {Case{unknownFont, 128}, Case{noWords, 256}}) {
        SCOPED_TRACE(c.unit->getName());
        ASSERT_EQ(renderer->getUnitCells().count(c.unit), 1u) << "still takes its cell";
        EXPECT_EQ(c.unit->getWidth(), 1u);
        EXPECT_EQ(c.unit->getHeight(), 1u);
        EXPECT_EQ(LabelTestAccess::texLeft(c.unit), float(c.x + 1) / 1024);
        EXPECT_EQ(LabelTestAccess::texRight(c.unit), float(c.x) / 1024);
        EXPECT_EQ(LabelTestAccess::texTop(c.unit), 1.0f / 1024);
        EXPECT_EQ(LabelTestAccess::texBottom(c.unit), 0.0f);
    }
}

} // namespace
} // namespace Orv
