// ShelfAllocator: rectangles of a page packed on shelves, for the packed mode's text pictures;
// used by TextPageSet, one per page.
#include "render/ShelfAllocator.h"

#include <algorithm>

namespace Orv {

namespace {

/// A shelf takes rectangles down to this fraction of its height before a new one opens.
constexpr uint32 kFitNumerator = 3, kFitDenominator = 4;

} // namespace

ShelfAllocator::ShelfAllocator(uint32 width, uint32 height) : mWidth(width), mHeight(height) {}

int ShelfAllocator::findSpan(const Shelf& shelf, uint32 w) {
    for (std::size_t i = 0; i < shelf.free.size(); ++i)
        if (shelf.free[i].width >= w)
            return static_cast<int>(i);
    return -1;
}

void ShelfAllocator::take(Shelf& shelf, int span, uint32 w, uint32 h, PageRect& out) {
    Span& stretch = shelf.free[static_cast<std::size_t>(span)];
    out = {stretch.x, shelf.y, w, h};
    stretch.x += w;
    stretch.width -= w;
    if (stretch.width == 0)
        shelf.free.erase(shelf.free.begin() + span);
    mUsedArea += uint64_t(w) * h;
    ++mChanges;
}

bool ShelfAllocator::allocate(uint32 w, uint32 h, PageRect& out) {
    if (w == 0 || h == 0 || w > mWidth || h > mHeight)
        return false;
    // The shallowest shelf that fits well; failing that a new shelf; failing that any that fits.
    Shelf* best = nullptr;
    int bestSpan = -1;
    Shelf* loose = nullptr;
    int looseSpan = -1;
    for (Shelf& shelf : mShelves) {
        if (shelf.height < h)
            continue;
        const int span = findSpan(shelf, w);
        if (span < 0)
            continue;
        if (shelf.height * kFitNumerator <= h * kFitDenominator) {
            if (!best || shelf.height < best->height) {
                best = &shelf;
                bestSpan = span;
            }
        } else if (!loose || shelf.height < loose->height) {
            loose = &shelf;
            looseSpan = span;
        }
    }
    if (best) {
        take(*best, bestSpan, w, h, out);
        return true;
    }
    if (mHeight - mTop >= h) {
        mShelves.push_back({mTop, h, {{0, mWidth}}});
        mTop += h;
        take(mShelves.back(), 0, w, h, out);
        return true;
    }
    if (loose) {
        take(*loose, looseSpan, w, h, out);
        return true;
    }
    return false;
}

void ShelfAllocator::release(const PageRect& rect) {
    auto shelf = std::lower_bound(mShelves.begin(), mShelves.end(), rect.y,
                                  [](const Shelf& s, uint32 y) { return s.y < y; });
    if (shelf == mShelves.end() || shelf->y != rect.y || rect.width == 0)
        return;
    mUsedArea -= uint64_t(rect.width) * rect.height;
    ++mChanges;
    std::vector<Span>& free = shelf->free;
    auto next = std::lower_bound(free.begin(), free.end(), rect.x,
                                 [](const Span& span, uint32 x) { return span.x < x; });
    const bool joinsPrevious =
        next != free.begin() && std::prev(next)->x + std::prev(next)->width == rect.x;
    const bool joinsNext = next != free.end() && rect.x + rect.width == next->x;
    if (joinsPrevious && joinsNext) {
        std::prev(next)->width += rect.width + next->width;
        free.erase(next);
    } else if (joinsPrevious) {
        std::prev(next)->width += rect.width;
    } else if (joinsNext) {
        next->x = rect.x;
        next->width += rect.width;
    } else {
        free.insert(next, {rect.x, rect.width});
    }
    // Empty shelves at the bottom give their rows back, so any height may use them again.
    while (!mShelves.empty() && mShelves.back().free.size() == 1 &&
           mShelves.back().free.front().width == mWidth) {
        mTop = mShelves.back().y;
        mShelves.pop_back();
    }
}

void ShelfAllocator::clear() {
    mShelves.clear();
    mTop = 0;
    mUsedArea = 0;
    ++mChanges;
}

} // namespace Orv
