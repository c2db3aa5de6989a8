// The fixed cell mode's store: the cell pool, a unit's text drawn into its cell, and the
// recycling that keeps the drawn objects' cells.
#include "render/FixedCellStore.h"

#include "render/LabelTreeAccess.h"
#include "render/ObjectRenderState.h"

#include "engine/core/Assert.h"

#include "Orv/HardwarePixelBuffer.h"
#include "Orv/Log.h"

#include <algorithm>
#include <cstring>

namespace Orv {

// Gives each drawn text unit one cell of the render buffer, rasterises its text in memory and
// copies the result into the cell. acquire takes the front cell of the free list; release and
// keepDrawn return cells to the back, so a freed cell rests as long as possible before reuse.
// Between calls mFreeCells and mUnitCells together hold each cell exactly once, and mPrevUnitCells
// is empty.
FixedCellStore::FixedCellStore(TextStoreContext& context) : TextStore(context) {
    mFreeCells.reserve(kCellCount);
    for (uint32 cell = 0; cell < kCellCount; ++cell)
        mFreeCells.push_back(cell);
}

bool FixedCellStore::acquire(LabelUnit& unit, const TextDrawJob*) {
    // A unit that holds a cell keeps its picture undrawn, so changed text shows only after a
    // release and a new acquire.
    if (mUnitCells.find(&unit) != mUnitCells.end())
        return true;
    if (!allocCell(unit))
        return false;
    const uint32 cell = mUnitCells.find(&unit)->second;
    try {
        drawIntoCell(unit, cell);
    } catch (...) {
        // The cell goes back where it came from and the unit keeps its last picture.
        mUnitCells.erase(&unit);
        // The list was reserved for all cells in the constructor, so this insert needs no
        // allocation while the original exception is in flight.
        mFreeCells.insert(mFreeCells.begin(), cell);
        throw;
    }
    ++mContext.rasterised;
    return true;
}

void FixedCellStore::drawIntoCell(LabelUnit& unit, uint32 cell) {
    uint32 x, y; // texels
    cellOrigin(cell, x, y);

    // The rasteriser needs a whole cell to draw into; only the drawn w x h box reaches the
    // render buffer.
    const std::size_t cellRowBytes = std::size_t(TextRasteriser::kCellWidth) * 4;
    mCellPixels.resize(cellRowBytes * TextRasteriser::kCellHeight);
    const float emSizeInTexels =
        unit.getFontSize() * mContext.textScale; // the pixel ratio drawn in
    TextRasteriser& rasteriser = *mContext.rasteriser;
    const TextCellSize size = rasteriser.rasterise(
        LabelTreeAccess::words(unit), LabelTreeAccess::fontName(unit), emSizeInTexels,
        LabelTreeAccess::colour(unit), mCellPixels.data(), cellRowBytes, TextFrame::cell(),
        styleOf(unit), LabelTreeAccess::textLayout(unit));
    // Clamped to the cell so that the copy below cannot reach into a neighbouring cell.
    const uint32 w = std::min<uint32>(size.width, TextRasteriser::kCellWidth);
    const uint32 h = std::min<uint32>(size.height, TextRasteriser::kCellHeight);
    const TextCellSize whole = rasteriser.laidOutSize();
    bool& reported = renderState(unit).cutReported;
    // The flag lives in the unit's render state, so a unit redrawn often does not repeat the
    // warning.
    if (!reported && (whole.width > w || whole.height > h)) {
        reported = true;
        Log::message(LL_WARNING, "text of unit '" + unit.getName() + "' of object '" +
                                     unit.getParentObject()->getName() + "' is " +
                                     std::to_string(whole.width) + " \u00d7 " +
                                     std::to_string(whole.height) + " px, cut to its " +
                                     std::to_string(TextRasteriser::kCellWidth) + " \u00d7 " +
                                     std::to_string(TextRasteriser::kCellHeight) +
                                     " cell; the packed cell mode draws it whole");
    }

    HardwarePixelBufferSharedPtr buffer = mContext.buffer->getBuffer(0, 0);
    const PixelBox& box =
        buffer->lock(Box(x, y, 0, x + w, y + h, 1), HardwareBuffer::HBL_NO_OVERWRITE);
    // Copied line by line because the locked buffer's row pitch differs from the scratch cell's
    // tightly packed rows.
    auto* row = static_cast<uint8*>(box.data);
    for (uint32 line = 0; line < h; ++line, row += box.getRowPitchBytes())
        std::memcpy(row, mCellPixels.data() + line * cellRowBytes, std::size_t(w) * 4);
    buffer->unlock();
    mContext.dirtyRects->push_back({0, x, y, w, h});

    // Comes last: if rasterising or locking throws, the unit still describes its earlier picture.
    placeText(unit, 0, x, y, w, h);
}

void FixedCellStore::release(LabelUnit& unit) {
    auto held = mUnitCells.find(&unit);
    if (held == mUnitCells.end())
        return;
    // The cell number is read through the iterator, so it must be saved before the erase.
    mFreeCells.push_back(held->second);
    mUnitCells.erase(held);
    ORV_ASSERT(mFreeCells.size() + mUnitCells.size() == kCellCount, "a cell went missing");
}

void FixedCellStore::releaseAll() {
    mFreeCells.clear();
    mUnitCells.clear();
    mPrevUnitCells.clear();
    for (uint32 cell = 0; cell < kCellCount; ++cell)
        mFreeCells.push_back(cell);
}

// Expects kept to be at most listed.size(); only the units of the first kept objects retain their
// cells.
void FixedCellStore::keepDrawn(const std::vector<LabelObject*>& listed, uint32 kept) {
    // All holdings move to mPrevUnitCells, kept units are moved back, and whatever remains there
    // is freed.
    std::swap(mUnitCells, mPrevUnitCells);
    mUnitCells.clear();
    // Entries move between the maps as nodes, so a steady scene allocates nothing here.
    for (uint32 i = 0; i < kept; ++i) {
        for (const auto& unitEntry : LabelTreeAccess::units(*listed[i])) {
            // Units without a cell are simply not found, nor are those of an object listed twice
            // on its second turn.
            auto held = mPrevUnitCells.find(unitEntry.second);
            if (held != mPrevUnitCells.end())
                mUnitCells.insert(mPrevUnitCells.extract(held));
        }
    }
    for (const auto& freed : mPrevUnitCells)
        mFreeCells.push_back(freed.second);
    mPrevUnitCells.clear();
    ORV_ASSERT(cellsAccountedFor(), "every cell is free or held by exactly one text unit");
}

bool FixedCellStore::allocCell(LabelUnit& unit) {
    if (mFreeCells.empty())
        return false;
    // The unit must not hold a cell yet: emplace would then change nothing and the front cell
    // would be lost by the erase. acquire checks this first.
    mUnitCells.emplace(&unit, mFreeCells.front());
    mFreeCells.erase(mFreeCells.begin());
    ORV_ASSERT(mFreeCells.size() + mUnitCells.size() == kCellCount, "a cell went missing");
    return true;
}

// The sizes alone would miss one cell owned twice while another is owned by nobody, hence the
// tally per cell.
bool FixedCellStore::cellsAccountedFor() const {
    std::vector<uint32> owners(kCellCount, 0);
    for (uint32 cell : mFreeCells)
        if (cell < kCellCount)
            ++owners[cell];
    for (const auto& held : mUnitCells)
        if (held.second < kCellCount)
            ++owners[held.second];
    return mFreeCells.size() + mUnitCells.size() == kCellCount &&
           std::all_of(owners.begin(), owners.end(), [](uint32 n) { return n == 1; });
}

// Cell 10 is column 2 of row 1, so its origin is x 256, y 30.
void FixedCellStore::cellOrigin(uint32 cell, uint32& x, uint32& y) {
    x = (cell % kCellsPerRow) * TextRasteriser::kCellWidth;
    y = (cell / kCellsPerRow) * TextRasteriser::kCellHeight;
}

} // namespace Orv
