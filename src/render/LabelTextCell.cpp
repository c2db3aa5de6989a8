#include "render/LabelRenderer.h"

#include "render/TextRasteriser.h"

#include "Orv/HardwarePixelBuffer.h"
#include "Orv/Texture.h"

#include <algorithm>
#include <cstring>

namespace Orv {

bool LabelRenderer::genTextCell(LabelUnit* unit) {
    if (mUnitCells.find(unit) != mUnitCells.end())
        return true;
    if (!allocCell(unit))
        return false;
    const uint32 cell = mUnitCells.find(unit)->second;
    try {
        drawIntoCell(unit, cell);
    } catch (...) {
        // The cell goes back where it came from and the unit keeps its last picture.
        mUnitCells.erase(unit);
        mFreeCells.insert(mFreeCells.begin(), cell);
        throw;
    }
    ++mRasterisedCount;
    return true;
}

void LabelRenderer::drawIntoCell(LabelUnit* unit, uint32 cell) {
    uint32 x, y; // texels
    getCellOrigin(cell, x, y);

    // The rasteriser needs a whole cell to draw into; only the drawn w x h box reaches the
    // render buffer.
    const std::size_t cellRowBytes = std::size_t(mCellWidth) * 4;
    mCellPixels.resize(cellRowBytes * mCellHeight);
    const float emSizeInTexels = unit->mFontSize * mTextScale; // the pixel ratio drawn in
    const TextCellSize size =
        mRasteriser->rasterise(unit->mUnicodeWords, unit->mUnicodeFontName, emSizeInTexels,
                               unit->mColor, mCellPixels.data(), cellRowBytes);
    const uint32 w = std::min<uint32>(size.width, mCellWidth);
    const uint32 h = std::min<uint32>(size.height, mCellHeight);

    HardwarePixelBufferSharedPtr buffer = mBufferTexture->getBuffer(0, 0);
    const PixelBox& box =
        buffer->lock(Box(x, y, 0, x + w, y + h, 1), HardwareBuffer::HBL_NO_OVERWRITE);
    auto* row = static_cast<uint8*>(box.data);
    for (uint32 line = 0; line < h; ++line, row += box.getRowPitchBytes())
        std::memcpy(row, mCellPixels.data() + line * cellRowBytes, std::size_t(w) * 4);
    buffer->unlock();

    // The rectangle leaves out the outermost texel ring of the drawn box.
    const float s = 1.0f / static_cast<float>(mBufferWidth);
    unit->mTexLeft = static_cast<float>(x + 1) * s;
    unit->mTexTop = static_cast<float>(y + 1) * s;
    unit->mTexRight = static_cast<float>(x + w - 1) * s;
    unit->mTexBottom = static_cast<float>(y + h - 1) * s;
    unit->mWidth = w;
    unit->mHeight = h;
    unit->mSizeKnown = true;
}

void LabelRenderer::measureTextUnit(LabelUnit* unit) {
    const TextCellSize size =
        mRasteriser->measure(unit->mUnicodeWords, unit->mUnicodeFontName, unit->mFontSize);
    unit->mWidth = std::min<uint32>(size.width, mCellWidth);
    unit->mHeight = std::min<uint32>(size.height, mCellHeight);
    unit->mSizeKnown = true;
}

} // namespace Orv
