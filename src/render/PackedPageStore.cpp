// The packed cell mode's store: a unit's picture measured, given a rectangle of a page and
// uploaded with its gutter; the recycling that marks drawn rectangles; the text pool's runs.
#include "render/PackedPageStore.h"

#include "render/LabelTreeAccess.h"
#include "render/ObjectRenderState.h"

#include "Orv/HardwarePixelBuffer.h"

#include <cstring>

namespace Orv {

namespace {

/// New pictures drawn together: enough to keep the threads busy, few enough that their pixels
/// (some 15 KB each) stay small beside the pages.
constexpr std::size_t kTextRun = 512;

} // namespace

PackedPageStore::PackedPageStore(TextStoreContext& context)
    : TextStore(context), mPages(context.buffer, context.bufferMaterial) {
    mPages.setMaxPages(context.maxPages);
}

TextFrame PackedPageStore::frame(const LabelUnit& unit) const {
    return TextFrame::fitted(static_cast<uint32>(mContext.buffer->getWidth()) - 1,
                             static_cast<uint32>(mContext.buffer->getHeight()) - 1,
                             unit.getWrapWidth() * mContext.textScale);
}

void PackedPageStore::placeMoved() {
    for (LabelUnit* moved : mPages.getMoved()) {
        const TextPageSet::Held& place = *mPages.find(moved);
        placeText(*moved, place.page, place.rect.x, place.rect.y, moved->getWidth(),
                  moved->getHeight());
    }
}

bool PackedPageStore::acquire(LabelUnit& unit, const TextDrawJob* drawn) {
    if (TextPageSet::Held* held = mPages.find(&unit)) {
        held->lastPass = mContext.pass;
        return true;
    }
    // A unit that waits for room keeps its measured size, so that waiting costs no layout.
    const auto waiting = mWaitingSizes.find(&unit);
    const bool laidOut = waiting == mWaitingSizes.end();
    if (!laidOut)
        drawn = nullptr;
    const TextCellSize size = drawn ? drawn->size : laidOut ? measure(unit) : waiting->second;
    const uint32 w = size.width, h = size.height;
    // Pictures a repack moved take their new places, whether or not this unit gets room.
    const TextPageSet::Held* held;
    try {
        held = mPages.allocate(&unit, w + 1, h + 1, mContext.pass);
    } catch (...) {
        placeMoved();
        throw;
    }
    placeMoved();
    if (!held) {
        if (laidOut)
            mWaitingSizes.emplace(&unit, size);
        return false;
    }
    const uint32 page = held->page, x = held->rect.x, y = held->rect.y;
    try {
        if (!laidOut) {
            mWaitingSizes.erase(waiting);
            // The picture must fit the rectangle found for the remembered size.
            const TextCellSize now = measure(unit);
            if (now.width != w || now.height != h) {
                mPages.release(&unit);
                return acquire(unit);
            }
        }
        HardwarePixelBufferSharedPtr buffer = mPages.getPage(page).texture->getBuffer(0, 0);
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
                mContext.rasteriser->drawLaidOut(LabelTreeAccess::colour(unit), pixels, pitch);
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
        mContext.dirtyRects->push_back({page, x, y, w + 1, h + 1});
    } catch (...) {
        mPages.release(&unit);
        throw;
    }
    placeText(unit, page, x, y, w, h);
    ++mContext.rasterised;
    return true;
}

void PackedPageStore::release(LabelUnit& unit) {
    mPages.release(&unit);
    mWaitingSizes.erase(&unit);
}

void PackedPageStore::releaseAll() {
    mPages.clear();
    mWaitingSizes.clear();
}

void PackedPageStore::keepDrawn(const std::vector<LabelObject*>& listed, uint32 kept) {
    for (uint32 i = 0; i < kept; ++i)
        for (const auto& unitEntry : LabelTreeAccess::units(*listed[i]))
            if (TextPageSet::Held* held = mPages.find(unitEntry.second))
                held->lastPass = mContext.pass;
}

void PackedPageStore::prepare(const std::vector<LabelObject*>& drawOrder,
                              std::vector<const LabelUnit*>& waiting) {
    if (mContext.pool)
        prepareInPool(drawOrder, waiting);
    else
        TextStore::prepare(drawOrder, waiting);
}

void PackedPageStore::prepareInPool(const std::vector<LabelObject*>& drawOrder,
                                    std::vector<const LabelUnit*>& waiting) {
    for (std::size_t first = 0; first < drawOrder.size();) {
        // The run's units without a picture, as prepare would reach them: an object's units up
        // to one that waits for room.
        mTextJobs.clear();
        mTextJobUnits.clear();
        mFirstTextJob.clear();
        std::size_t end = first;
        for (; end < drawOrder.size() && mTextJobs.size() < kTextRun; ++end) {
            mFirstTextJob.push_back(mTextJobs.size());
            for (const auto& unitEntry : LabelTreeAccess::units(*drawOrder[end])) {
                LabelUnit* unit = unitEntry.second;
                if (!LabelTreeAccess::isVisibleText(*unit) || mPages.find(unit))
                    continue;
                if (mWaitingSizes.count(unit))
                    break;
                TextDrawJob job{};
                job.words = LabelTreeAccess::words(*unit);
                job.fontName = LabelTreeAccess::fontName(*unit);
                job.emSizePx = unit->getFontSize() * mContext.textScale;
                job.colour = LabelTreeAccess::colour(*unit);
                job.frame = frame(*unit);
                job.style = styleOf(*unit);
                mTextJobs.push_back(std::move(job));
                mTextJobUnits.push_back(unit);
            }
        }
        mFirstTextJob.push_back(mTextJobs.size());
        mContext.pool->draw(mTextJobs);

        // Placed as prepare places them; a unit the run has no good picture of (one that lost
        // its rectangle meanwhile, or whose drawing failed) is drawn here, failing as it would
        // alone.
        for (std::size_t i = first; i < end; ++i) {
            std::size_t job = mFirstTextJob[i - first];
            for (const auto& unitEntry : LabelTreeAccess::units(*drawOrder[i])) {
                LabelUnit* unit = unitEntry.second;
                if (!LabelTreeAccess::isVisibleText(*unit))
                    continue;
                const TextDrawJob* drawn = nullptr;
                if (job < mFirstTextJob[i - first + 1] && mTextJobUnits[job] == unit &&
                    !mPages.find(unit)) {
                    drawn = mTextJobs[job].error ? nullptr : &mTextJobs[job];
                    ++job;
                }
                if (!acquire(*unit, drawn)) {
                    waiting[i] = unit;
                    break;
                }
            }
        }
        first = end;
    }
    // The last run's pixels are not kept beyond the frame.
    mTextJobs.clear();
}

} // namespace Orv
