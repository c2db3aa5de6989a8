// The fixed cell mode's text store: the render buffer as 272 cells of 128 x 30 texels.
#pragma once
#include "render/TextStore.h"

#include <map>
#include <vector>

namespace Orv {

/// Each text unit drawn holds one cell of the render buffer, 8 to a row from its top-left
/// corner, and keeps it while its object stays drawn; text beyond its cell is cut. Every cell is
/// either in the free list or held by exactly one unit.
class FixedCellStore : public TextStore {
public:
    static constexpr uint32 kCellsPerRow = 1024 / TextRasteriser::kCellWidth;
    static constexpr uint32 kCellRows = 1024 / TextRasteriser::kCellHeight;
    static constexpr uint32 kCellCount = kCellsPerRow * kCellRows;
    static_assert(kCellsPerRow == 8 && kCellRows == 34 && kCellCount == 272,
                  "the render buffer holds 272 cells, 8 to a row");

    /// Every cell free, in order; `context.buffer` is 1024 x 1024 texels.
    explicit FixedCellStore(TextStoreContext& context);

    /// Always draws the text itself into the cell (the text pool serves the packed mode only):
    /// `drawn` is not used.
    bool acquire(LabelUnit& unit, const TextDrawJob* drawn = nullptr) override;
    void release(LabelUnit& unit) override;
    void releaseAll() override;
    /// Every cell not held by a unit of a kept object goes to the back of the free list.
    void keepDrawn(const std::vector<LabelObject*>& listed, uint32 kept) override;
    unsigned int count() const override { return static_cast<unsigned int>(mUnitCells.size()); }
    Material* pageMaterial(uint32) const override { return mContext.bufferMaterial.get(); }
    TextFrame frame(const LabelUnit&) const override { return TextFrame::cell(); }

    /// Takes the first free cell for the unit, without drawing; false when none is free.
    bool allocCell(LabelUnit& unit);
    /// The invariant above, walked cell by cell; for the debug builds' assertions.
    bool cellsAccountedFor() const;
    /// Texel of a cell's top-left corner.
    static void cellOrigin(uint32 cell, uint32& x, uint32& y);
    /// Used front first.
    const std::vector<uint32>& getFreeCells() const { return mFreeCells; }
    const std::map<LabelUnit*, uint32>& getUnitCells() const { return mUnitCells; }

private:
    /// Rasterises the unit's text into the cell and takes its size and texture rectangle; the
    /// unit is written only when nothing threw.
    void drawIntoCell(LabelUnit& unit, uint32 cell);

    std::map<LabelUnit*, uint32> mUnitCells;
    std::map<LabelUnit*, uint32> mPrevUnitCells; ///< used only inside keepDrawn
    std::vector<uint32> mFreeCells;
    /// One cell's pixels as the rasteriser draws them, B, G, R, A; sized on first use.
    std::vector<uint8> mCellPixels;
};

} // namespace Orv
