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

/// New pictures drawn together: enough to keep the threads busy, few enough that the pixels of
/// two runs (some 10 KB each) stay small beside the pages and that placing the last run
/// (which nothing overlaps) is short.
constexpr std::size_t kTextRun = 256;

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
    const uint32 x = place.rect.x, y = place.rect.y;
    const bool coverage = page.kind == TextPageKind::Coverage;
    const Box box(x, y, page.layer, x + w + 1, y + h + 1, page.layer + 1);
    if (mArrays)
        uploadToLayer(*page.texture, box, unit, drawn, coverage);
    else
        drawInto(*page.texture, box, unit, drawn, coverage);
    mContext.dirtyRects->push_back({place.page, x, y, w + 1, h + 1});
}

void PackedPageStore::drawPicture(uint8* pixels, std::size_t pitch, const Box& box, LabelUnit& unit,
                                  const TextDrawJob* drawn, bool coverage) {
    const std::size_t texel = coverage ? 2 : 4; // bytes
    const std::size_t w = box.getWidth() - 1, h = box.getHeight() - 1;
    if (drawn) {
        for (std::size_t line = 0; line < h; ++line)
            std::memcpy(pixels + line * pitch, drawn->pixels.data() + line * w * texel, w * texel);
    } else if (coverage) {
        mContext.rasteriser->drawLaidOutCoverage(pixels, pitch);
    } else {
        mContext.rasteriser->drawLaidOut(LabelTreeAccess::colour(unit), pixels, pitch);
    }
    // The gutter right of and below the picture is transparent.
    for (std::size_t line = 0; line < h; ++line)
        std::memset(pixels + line * pitch + w * texel, 0, texel);
    std::memset(pixels + h * pitch, 0, (w + 1) * texel);
}

void PackedPageStore::drawInto(Texture& texture, const Box& box, LabelUnit& unit,
                               const TextDrawJob* drawn, bool coverage) {
    HardwarePixelBufferSharedPtr buffer = texture.getBuffer(0, 0);
    const PixelBox& locked = buffer->lock(box, HardwareBuffer::HBL_NO_OVERWRITE);
    try {
        drawPicture(static_cast<uint8*>(locked.data), locked.getRowPitchBytes(), box, unit, drawn,
                    coverage);
    } catch (...) {
        buffer->unlock();
        throw;
    }
    buffer->unlock();
}

void PackedPageStore::uploadToLayer(Texture& texture, const Box& box, LabelUnit& unit,
                                    const TextDrawJob* drawn, bool coverage) {
    const std::size_t pitch = box.getWidth() * (coverage ? 2 : 4); // bytes
    mPicture.resize(pitch * box.getHeight());
    drawPicture(mPicture.data(), pitch, box, unit, drawn, coverage);
    mArrays->prepareDraws();
    Root* root = Root::getSingletonPtr();
    RenderSystem* system = root ? root->getRenderSystem() : nullptr;
    const PixelBox picture(Box(0, 0, box.getWidth(), box.getHeight()), texture.getFormat(),
                           mPicture.data(), box.getWidth());
    if (system && system->_writeTexture(texture, box, picture))
        return;
    // A render system without a copy of its own: the CPU copy holds the layers.
    HardwarePixelBufferSharedPtr buffer = texture.getBuffer(0, 0);
    const PixelBox& locked = buffer->lock(box, HardwareBuffer::HBL_NO_OVERWRITE);
    auto* pixels = static_cast<uint8*>(locked.data);
    for (std::size_t line = 0; line < box.getHeight(); ++line)
        std::memcpy(pixels + line * locked.getRowPitchBytes(), mPicture.data() + line * pitch,
                    pitch);
    buffer->unlock();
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

void PackedPageStore::gatherRun(const std::vector<LabelObject*>& drawOrder, std::size_t first,
                                TextRun& run) {
    // The run's units without a picture, as prepare would reach them: an object's units up to
    // one that waits for room.
    run.jobs.clear();
    run.units.clear();
    run.firstJob.clear();
    run.first = first;
    std::size_t end = first;
    for (; end < drawOrder.size() && run.jobs.size() < kTextRun; ++end) {
        run.firstJob.push_back(run.jobs.size());
        for (const auto& unitEntry : LabelTreeAccess::units(*drawOrder[end])) {
            LabelUnit* unit = unitEntry.second;
            if (!LabelTreeAccess::isVisibleText(*unit) || mPages->find(unit))
                continue;
            if (mWaitingSizes.count(unit))
                break;
            TextDrawJob job = drawJobOf(*unit);
            job.coverage = mCoverage;
            run.jobs.push_back(std::move(job));
            run.units.push_back(unit);
        }
    }
    run.firstJob.push_back(run.jobs.size());
    run.end = end;
}

void PackedPageStore::placeRun(const std::vector<LabelObject*>& drawOrder, TextRun& run,
                               std::vector<const LabelUnit*>& waiting) {
    // Placed as prepare places them; a unit the run has no good picture of (one that lost its
    // rectangle after the run was gathered, or one whose drawing failed) is drawn here, failing
    // as it would alone.
    for (std::size_t i = run.first; i < run.end; ++i) {
        std::size_t job = run.firstJob[i - run.first];
        for (const auto& unitEntry : LabelTreeAccess::units(*drawOrder[i])) {
            LabelUnit* unit = unitEntry.second;
            if (!LabelTreeAccess::isVisibleText(*unit))
                continue;
            const TextDrawJob* drawn = nullptr;
            if (job < run.firstJob[i - run.first + 1] && run.units[job] == unit &&
                !mPages->find(unit)) {
                drawn = run.jobs[job].error ? nullptr : &run.jobs[job];
                ++job;
            }
            if (!acquire(*unit, drawn)) {
                waiting[i] = unit;
                break;
            }
        }
    }
}

void PackedPageStore::prepareInPool(const std::vector<LabelObject*>& drawOrder,
                                    std::vector<const LabelUnit*>& waiting) {
    // The workers draw the next run while this thread places the last one. A run is gathered
    // before the one ahead of it is placed; what that placing changes for it (a unit whose
    // rectangle was given back meanwhile) is drawn when it is placed, as above.
    TextDrawPool& pool = *mContext.pool;
    TextRun* drawing = &mRuns[0];
    TextRun* placing = &mRuns[1];
    try {
        gatherRun(drawOrder, 0, *drawing);
        pool.begin(drawing->jobs);
        while (drawing->first < drawing->end) {
            pool.finish();
            std::swap(drawing, placing);
            gatherRun(drawOrder, placing->end, *drawing);
            pool.begin(drawing->jobs);
            placeRun(drawOrder, *placing, waiting);
        }
    } catch (...) {
        pool.finish();
        for (TextRun& run : mRuns)
            run.jobs.clear();
        throw;
    }
    // The last runs' pixels are not kept beyond the frame.
    for (TextRun& run : mRuns)
        run.jobs.clear();
}

} // namespace Orv
