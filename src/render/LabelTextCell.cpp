// LabelRenderer's text cells: a text unit drawn by the TextRasteriser into a cell of the render
// buffer, or a rectangle of a TextPageSet page in the packed mode; also measuring without drawing.
#include "render/LabelRenderer.h"

#include "render/TextPageSet.h"
#include "render/TextRasteriser.h"

#include "Orv/HardwarePixelBuffer.h"
#include "Orv/Log.h"
#include "Orv/Texture.h"
#include "OrvLabel/OrvLabelObject.h"
#include "render/ObjectRenderState.h"

#include <algorithm>
#include <cstring>

namespace Orv {

TextStyle LabelRenderer::textStyleOf(const LabelUnit& unit) const {
    TextStyle style;
    style.outlineColour = unit.mOutlineColour;
    style.outlineWidthPx = unit.mOutlineWidth;
    style.background = unit.mHasBackground;
    style.backgroundColour = unit.mBackgroundColour;
    style.paddingPx = unit.mBackgroundPadding;
    style.cornerRadiusPx = unit.mBackgroundCornerRadius;
    style.fillAlpha = unit.mColorAlpha;
    style.outlineAlpha = unit.mOutlineAlpha;
    style.backgroundAlpha = unit.mBackgroundAlpha;
    // A styled unit's lengths are label pixels, drawn at the pixel ratio like its em size; the
    // plain look keeps its 1-texel rim.
    if (!style.isPlain()) {
        style.outlineWidthPx *= mTextScale;
        style.paddingPx *= mTextScale;
        style.cornerRadiusPx *= mTextScale;
    }
    return style;
}

TextFrame LabelRenderer::textFrame(const LabelUnit& unit) const {
    if (mCellMode != LCM_PACKED)
        return TextFrame::cell();
    // A picture and its gutter fill at most a page.
    return TextFrame::fitted(kBufferWidth - 1, kBufferHeight - 1, unit.mWrapWidth * mTextScale);
}

TextCellSize LabelRenderer::measureText(const LabelUnit& unit) {
    return mRasteriser->measure(unit.mUnicodeWords, unit.mUnicodeFontName,
                                unit.mFontSize * mTextScale, textFrame(unit), textStyleOf(unit),
                                unit.mTextLayout);
}

void LabelRenderer::placeText(LabelUnit* unit, uint32 page, uint32 x, uint32 y, uint32 w,
                              uint32 h) {
    // The rectangle leaves out the outermost texel ring of the drawn box.
    const float s = 1.0f / static_cast<float>(kBufferWidth);
    renderState(*unit).texLeft = static_cast<float>(x + 1) * s;
    renderState(*unit).texTop = static_cast<float>(y + 1) * s;
    renderState(*unit).texRight = static_cast<float>(x + w - 1) * s;
    renderState(*unit).texBottom = static_cast<float>(y + h - 1) * s;
    unit->mWidth = w;
    unit->mHeight = h;
    renderState(*unit).textPage = page;
    renderState(*unit).sizeKnown = true;
    unitsChanged(*unit->mParentObject);
}

bool LabelRenderer::genTextCell(LabelUnit* unit) {
    if (mCellMode == LCM_PACKED)
        return genTextRect(unit);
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
    const std::size_t cellRowBytes = std::size_t(TextRasteriser::kCellWidth) * 4;
    mCellPixels.resize(cellRowBytes * TextRasteriser::kCellHeight);
    const float emSizeInTexels = unit->mFontSize * mTextScale; // the pixel ratio drawn in
    const TextCellSize size = mRasteriser->rasterise(
        unit->mUnicodeWords, unit->mUnicodeFontName, emSizeInTexels, unit->mColor,
        mCellPixels.data(), cellRowBytes, TextFrame::cell(), textStyleOf(*unit), unit->mTextLayout);
    const uint32 w = std::min<uint32>(size.width, TextRasteriser::kCellWidth);
    const uint32 h = std::min<uint32>(size.height, TextRasteriser::kCellHeight);
    const TextCellSize whole = mRasteriser->laidOutSize();
    bool& reported = renderState(*unit).cutReported;
    if (!reported && (whole.width > w || whole.height > h)) {
        reported = true;
        Log::message(LL_WARNING, "text of unit '" + unit->mName + "' of object '" +
                                     unit->mParentObject->getName() + "' is " +
                                     std::to_string(whole.width) + " \u00d7 " +
                                     std::to_string(whole.height) + " px, cut to its " +
                                     std::to_string(TextRasteriser::kCellWidth) + " \u00d7 " +
                                     std::to_string(TextRasteriser::kCellHeight) +
                                     " cell; the packed cell mode draws it whole");
    }

    HardwarePixelBufferSharedPtr buffer = mBufferTexture->getBuffer(0, 0);
    const PixelBox& box =
        buffer->lock(Box(x, y, 0, x + w, y + h, 1), HardwareBuffer::HBL_NO_OVERWRITE);
    auto* row = static_cast<uint8*>(box.data);
    for (uint32 line = 0; line < h; ++line, row += box.getRowPitchBytes())
        std::memcpy(row, mCellPixels.data() + line * cellRowBytes, std::size_t(w) * 4);
    buffer->unlock();
    mRecord.drawList.dirtyRects.push_back({0, x, y, w, h});

    placeText(unit, 0, x, y, w, h);
}

bool LabelRenderer::genTextRect(LabelUnit* unit, const TextDrawJob* drawn) {
    if (TextPageSet::Held* held = mPages->find(unit)) {
        held->lastPass = mPassCount;
        return true;
    }
    // A unit that waits for room keeps its measured size, so that waiting costs no layout.
    const auto waiting = mWaitingSizes.find(unit);
    const bool laidOut = waiting == mWaitingSizes.end();
    if (!laidOut)
        drawn = nullptr;
    const TextCellSize size = drawn ? drawn->size : laidOut ? measureText(*unit) : waiting->second;
    const uint32 w = size.width, h = size.height;
    // Pictures a repack moved take their new places, whether or not this unit gets room.
    auto placeMoved = [this] {
        for (LabelUnit* moved : mPages->getMoved()) {
            const TextPageSet::Held& place = *mPages->find(moved);
            placeText(moved, place.page, place.rect.x, place.rect.y, moved->mWidth, moved->mHeight);
        }
    };
    const TextPageSet::Held* held;
    try {
        held = mPages->allocate(unit, w + 1, h + 1, mPassCount);
    } catch (...) {
        placeMoved();
        throw;
    }
    placeMoved();
    if (!held) {
        if (laidOut)
            mWaitingSizes.emplace(unit, size);
        return false;
    }
    const uint32 page = held->page, x = held->rect.x, y = held->rect.y;
    try {
        if (!laidOut) {
            mWaitingSizes.erase(waiting);
            // The picture must fit the rectangle found for the remembered size.
            const TextCellSize now = measureText(*unit);
            if (now.width != w || now.height != h) {
                mPages->release(unit);
                return genTextRect(unit);
            }
        }
        HardwarePixelBufferSharedPtr buffer = mPages->getPage(page).texture->getBuffer(0, 0);
        const PixelBox& box =
            buffer->lock(Box(x, y, 0, x + w + 1, y + h + 1, 1), HardwareBuffer::HBL_NO_OVERWRITE);
        auto* pixels = static_cast<uint8*>(box.data);
        const std::size_t pitch = box.getRowPitchBytes();
        try {
            if (drawn) {
                for (uint32 line = 0; line < h; ++line)
                    std::memcpy(pixels + line * pitch, drawn->pixels.data() + line * w * 4,
                                std::size_t(w) * 4);
            } else {
                mRasteriser->drawLaidOut(unit->mColor, pixels, pitch);
            }
        } catch (...) {
            buffer->unlock();
            throw;
        }
        // The gutter right of and below the picture is transparent.
        for (uint32 line = 0; line < h; ++line)
            std::memset(pixels + line * pitch + std::size_t(w) * 4, 0, 4);
        std::memset(pixels + h * pitch, 0, std::size_t(w + 1) * 4);
        buffer->unlock();
        mRecord.drawList.dirtyRects.push_back({page, x, y, w + 1, h + 1});
    } catch (...) {
        mPages->release(unit);
        throw;
    }
    placeText(unit, page, x, y, w, h);
    ++mRasterisedCount;
    return true;
}

void LabelRenderer::keepDrawnRects() {
    const std::vector<LabelObject*>& listed = mRecord.renderList.objects();
    for (uint32 i = 0; i < mRecord.renderList.drawnCount(); ++i)
        for (auto& unitEntry : listed[i]->mLabelUnits)
            if (TextPageSet::Held* held = mPages->find(unitEntry.second))
                held->lastPass = mPassCount;
}

void LabelRenderer::measureTextUnit(LabelUnit* unit) {
    const TextCellSize size = measureText(*unit);
    unit->mWidth = size.width;
    unit->mHeight = size.height;
    renderState(*unit).sizeKnown = true;
    unitsChanged(*unit->mParentObject);
}

} // namespace Orv
