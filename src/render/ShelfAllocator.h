// Shelf packing of rectangles into one page of texels; knows nothing of labels or textures.
#pragma once
#include "Orv/Prerequisites.h"

#include <vector>

namespace Orv {

/// A rectangle of a page, in texels from its top-left corner.
struct PageRect {
    uint32 x = 0, y = 0, width = 0, height = 0;
};

/// Hands out rectangles of one page and takes them back. Rectangles lie on shelves: horizontal
/// bands stacked from the top, each as high as the first rectangle that opened it; a shelf keeps
/// its free stretches sorted by x and merges neighbours when a rectangle comes back. Text of one
/// em size is of one height, so a shelf wastes little. A fragmented page is packed anew by the
/// caller: clear(), then allocate the survivors tallest first.
class ShelfAllocator {
public:
    /// A page of `width` x `height` texels, empty.
    ShelfAllocator(uint32 width, uint32 height);

    /// A free w x h rectangle into `out`; false with nothing changed when none is left. Empty
    /// rectangles and ones larger than the page are never given.
    bool allocate(uint32 w, uint32 h, PageRect& out);
    /// Gives back a rectangle this allocator handed out and that is not given back yet.
    void release(const PageRect& rect);
    /// Forgets every rectangle: the page is empty.
    void clear();

    /// Texels held by rectangles now.
    uint64_t usedArea() const { return mUsedArea; }
    uint32 getWidth() const { return mWidth; }
    /// Counts every allocation, release and clear: equal counts mean an unchanged page.
    uint64_t changes() const { return mChanges; }
    uint32 getHeight() const { return mHeight; }

private:
    struct Span {
        uint32 x, width;
    };
    struct Shelf {
        uint32 y, height;
        std::vector<Span> free; ///< sorted by x, never touching
    };
    /// The first stretch at least `w` wide on the shelf; its index, or -1.
    static int findSpan(const Shelf& shelf, uint32 w);
    void take(Shelf& shelf, int span, uint32 w, uint32 h, PageRect& out);

    uint32 mWidth, mHeight;      ///< texels
    std::vector<Shelf> mShelves; ///< top to bottom
    uint32 mTop = 0;             ///< first row below the last shelf
    uint64_t mUsedArea = 0;      ///< texels
    uint64_t mChanges = 0;
};

} // namespace Orv
