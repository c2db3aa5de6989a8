// The packed cell mode's store: a unit's picture measured, given a rectangle of a page and
// uploaded with its gutter; the recycling that marks drawn rectangles; the text pool's runs.
#include "render/PackedPageStore.h"

#include "render/LabelTreeAccess.h"
#include "render/ObjectRenderState.h"

#include "Orv/HardwarePixelBuffer.h"
#include "Orv/RenderSystem.h"
#include "Orv/Root.h"

#include <cstring>
#include <exception>

namespace Orv {

namespace {

/// New pictures drawn together: enough to keep the threads busy, few enough that their pixels
/// (some 15 KB each) stay small beside the pages.
constexpr std::size_t kTextRun = 512;
/// Bytes of layers written before they are sent to the render system: the layers' CPU copy
/// then holds no more than this at a time.
constexpr std::size_t kUploadEvery = std::size_t(1) << 20;

} // namespace

PackedPageStore::PackedPageStore(TextStoreContext& context)
    : TextStore(context), mCoverage(context.coverage) {
    const uint32 width = static_cast<uint32>(context.buffer->getWidth());
    const uint32 height = static_cast<uint32>(context.buffer->getHeight());
    if (context.pageArray || context.coverage || context.oneBinding) {
        mArrays = std::make_unique<TextPageArrays>(context.buffer->getName(),
                                                   context.bufferMaterial->getName(), width, height,
                                                   context.oneBinding);
        mPages = std::make_unique<TextPageSet>(
            *mArrays, mCoverage ? TextPageKind::Coverage : TextPageKind::Colour, width, height,
            context.maxPages);
    } else {
        mPages = std::make_unique<TextPageSet>(context.buffer, context.bufferMaterial);
        mPages->setMaxPages(context.maxPages);
    }
}

TextFrame PackedPageStore::frame(const LabelUnit& unit) const {
    return TextFrame::fitted(static_cast<uint32>(mContext.buffer->getWidth()) - 1,
                             static_cast<uint32>(mContext.buffer->getHeight()) - 1,
                             unit.getWrapWidth() * mContext.textScale);
}

TextPageDraw PackedPageStore::pageDraw(uint32 page) const {
    if (!mArrays)
        return {};
    const TextPageSet::Page& drawn = mPages->getPage(page);
    return {true, drawn.layer, drawn.kind == TextPageKind::Coverage};
}

TextPageKind PackedPageStore::kindOf(const TextDrawJob* drawn) const {
    if (!mCoverage)
        return TextPageKind::Colour;
    const bool coverage = drawn ? drawn->inCoverage : !mContext.rasteriser->laidOutNeedsColour();
    return coverage ? TextPageKind::Coverage : TextPageKind::Colour;
}

void PackedPageStore::upload(const TextPageSet::Held& place, uint32 w, uint32 h, LabelUnit& unit,
                             const TextDrawJob* drawn) {
    const TextPageSet::Page& page = mPages->getPage(place.page);
    const uint32 x = place.rect.x, y = place.rect.y, layer = page.layer;
    const bool coverage = page.kind == TextPageKind::Coverage;
    const std::size_t texel = coverage ? 2 : 4; // bytes
    HardwarePixelBufferSharedPtr buffer = page.texture->getBuffer(0, 0);
    const PixelBox& box = buffer->lock(Box(x, y, layer, x + w + 1, y + h + 1, layer + 1),
                                       HardwareBuffer::HBL_NO_OVERWRITE);
    auto* pixels = static_cast<uint8*>(box.data);
    const std::size_t pitch = box.getRowPitchBytes();
    try {
        if (drawn) {
            for (uint32 line = 0; line < h; ++line)
                std::memcpy(pixels + line * pitch, drawn->pixels.data() + line * w * texel,
                            w * texel);
        } else if (coverage) {
            mContext.rasteriser->drawLaidOutCoverage(pixels, pitch);
        } else {
            mContext.rasteriser->drawLaidOut(LabelTreeAccess::colour(unit), pixels, pitch);
        }
    } catch (...) {
        buffer->unlock();
        throw;
    }
    // The gutter right of and below the picture is transparent.
    for (uint32 line = 0; line < h; ++line)
        std::memset(pixels + line * pitch + w * texel, 0, texel);
    std::memset(pixels + h * pitch, 0, (w + 1) * texel);
    buffer->unlock();
    mContext.dirtyRects->push_back({place.page, x, y, w + 1, h + 1});
    if (mArrays) {
        mPendingBytes += std::size_t(w + 1) * (h + 1) * texel;
        if (mPendingBytes >= kUploadEvery)
            sendPending();
    }
}

void PackedPageStore::sendPending() {
    mPendingBytes = 0;
    Root* root = Root::getSingletonPtr();
    RenderSystem* system = root ? root->getRenderSystem() : nullptr;
    if (!system)
        return;
    for (TextPageKind kind : {TextPageKind::Colour, TextPageKind::Coverage})
        if (mArrays->getDepth(kind) != 0)
            system->_uploadTexture(*mArrays->get(kind, 1).texture);
}

bool PackedPageStore::placeMoved() {
    bool drew = false;
    std::exception_ptr failure;
    for (LabelUnit* moved : mPages->getMoved()) {
        const TextPageSet::Held* place = mPages->find(moved);
        if (!place)
            continue; // given back after a failed drawing below
        const uint32 w = moved->getWidth(), h = moved->getHeight();
        if (mArrays) {
            // Drawn again where it went: the layers keep no copy to move it from. A picture that
            // no longer fits its rectangle gives it back and is drawn anew when next drawn.
            drew = true;
            try {
                const TextCellSize now = measure(*moved);
                if (now.width != w || now.height != h) {
                    mPages->release(moved);
                    continue;
                }
                upload(*place, w, h, *moved, nullptr);
                ++mContext.rasterised;
            } catch (...) {
                mPages->release(moved);
                if (!failure)
                    failure = std::current_exception();
                continue;
            }
        }
        placeText(*moved, place->page, place->rect.x, place->rect.y, w, h);
    }
    if (failure)
        std::rethrow_exception(failure);
    return drew;
}

bool PackedPageStore::acquire(LabelUnit& unit, const TextDrawJob* drawn) {
    if (TextPageSet::Held* held = mPages->find(&unit)) {
        held->lastPass = mContext.pass;
        return true;
    }
    // A unit that waits for room keeps its measured size, so that waiting costs no layout.
    const auto waiting = mWaitingSizes.find(&unit);
    const bool laidOut = waiting == mWaitingSizes.end();
    if (!laidOut)
        drawn = nullptr;
    TextCellSize size;
    TextPageKind kind;
    if (drawn) {
        size = drawn->size;
        kind = kindOf(drawn);
    } else if (laidOut) {
        size = measure(unit);
        kind = kindOf(nullptr);
    } else {
        size = waiting->second.size;
        kind = waiting->second.kind;
    }
    const uint32 w = size.width, h = size.height;
    // Pictures a repack moved take their new places, whether or not this unit gets room.
    const TextPageSet::Held* held;
    try {
        held = mPages->allocate(&unit, w + 1, h + 1, mContext.pass, kind);
    } catch (...) {
        placeMoved();
        throw;
    }
    bool redrawn;
    try {
        redrawn = placeMoved();
    } catch (...) {
        if (held)
            mPages->release(&unit);
        throw;
    }
    if (!held) {
        if (laidOut)
            mWaitingSizes.emplace(&unit, WaitingSize{size, kind});
        return false;
    }
    const TextPageSet::Held place = *held;
    try {
        if (!laidOut) {
            mWaitingSizes.erase(waiting);
            // The picture must fit the rectangle found for the remembered size.
            const TextCellSize now = measure(unit);
            if (now.width != w || now.height != h || kindOf(nullptr) != kind) {
                mPages->release(&unit);
                return acquire(unit);
            }
        } else if (redrawn && !drawn) {
            // The pictures drawn again were laid out since this one.
            measure(unit);
        }
        upload(place, w, h, unit, drawn);
    } catch (...) {
        mPages->release(&unit);
        throw;
    }
    placeText(unit, place.page, place.rect.x, place.rect.y, w, h);
    ++mContext.rasterised;
    return true;
}

void PackedPageStore::release(LabelUnit& unit) {
    mPages->release(&unit);
    mWaitingSizes.erase(&unit);
}

void PackedPageStore::releaseAll() {
    mPages->clear();
    mWaitingSizes.clear();
}

void PackedPageStore::keepDrawn(const std::vector<LabelObject*>& listed, uint32 kept) {
    for (uint32 i = 0; i < kept; ++i)
        for (const auto& unitEntry : LabelTreeAccess::units(*listed[i]))
            if (TextPageSet::Held* held = mPages->find(unitEntry.second))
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
                if (!LabelTreeAccess::isVisibleText(*unit) || mPages->find(unit))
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
                job.coverage = mCoverage;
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
                    !mPages->find(unit)) {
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
