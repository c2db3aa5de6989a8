/*
 * Tries out the allocator that hands out rectangles of a page from shelves, rows of rectangles
 * standing side by side. Each test makes pages of its own, small enough that the expected
 * positions can be worked out by hand, then allocates and releases until a shelf or the page is
 * full. Together they pin down when a shelf is shared, when freed space can be used again and what
 * is refused.
 */
#include "render/ShelfAllocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace Orv {
namespace {

TEST(ShelfAllocator, StretchesMergeWhenRectanglesComeBack) {
    ShelfAllocator page(1024, 64);
    PageRect quarters[4];
    // Four widths of 256 fill the first shelf exactly, which leaves only the lower 32 rows for the
    // next request.
    for (PageRect& rect : quarters)
        ASSERT_TRUE(page.allocate(256, 32, rect));
    EXPECT_EQ(quarters[3].x, 768u);
    EXPECT_EQ(page.usedArea(), 1024u * 32);
    PageRect wide;
    ASSERT_TRUE(page.allocate(1024, 32, wide));
    EXPECT_EQ(wide.y, 32u);
    EXPECT_FALSE(page.allocate(512, 32, wide)) << "the page is full";
    // The two middle quarters cover x from 256 up to 768. Only as one stretch can they hold a
    // width of 512.
    page.release(quarters[1]);
    page.release(quarters[2]);
    ASSERT_TRUE(page.allocate(512, 32, wide)) << "two neighbours make one stretch";
    EXPECT_EQ(wide.x, 256u);
    EXPECT_EQ(wide.y, 0u);
}

TEST(ShelfAllocator, ShelvesFitTheirHeights) {
    struct Case {
        const char* name;
        uint32 first, second; // heights
        bool sameShelf;
    };
    // A shelf 40 high takes heights from 30, three quarters of it, up to 40. A height of 29 would
    // waste too much and 31 does not fit a shelf of 30, so both open a new one.
    const Case cases[] = {
        {"same height", 30, 30, true},
        {"three quarters", 40, 30, true},
        {"less than three quarters", 40, 29, false},
        {"taller", 30, 31, false},
    };
    for (const Case& c : cases) {
        ShelfAllocator page(1024, 1024);
        PageRect a, b;
        ASSERT_TRUE(page.allocate(100, c.first, a)) << c.name;
        ASSERT_TRUE(page.allocate(100, c.second, b)) << c.name;
        EXPECT_EQ(b.y == a.y, c.sameShelf) << c.name;
    }
    // With no rows left for a new shelf, a taller shelf takes the rectangle after all.
    ShelfAllocator page(1024, 100);
    // The first rectangle takes all 100 rows. A height of 10 is far below three quarters of that,
    // yet sharing the shelf is the only way left to place it.
    PageRect tall, flat;
    ASSERT_TRUE(page.allocate(100, 100, tall));
    ASSERT_TRUE(page.allocate(100, 10, flat));
    EXPECT_EQ(flat.y, 0u);
}

TEST(ShelfAllocator, EmptyShelvesAtTheBottomGiveTheirRowsBack) {
    ShelfAllocator page(1024, 300);
    PageRect top, low, tall;
    ASSERT_TRUE(page.allocate(1024, 100, top));
    ASSERT_TRUE(page.allocate(500, 50, low));
    // The shelves take 100 and 50 rows, leaving 150. Once the lower one is empty, 200 rows are
    // free from y = 100 down.
    EXPECT_FALSE(page.allocate(10, 200, tall));
    page.release(low);
    ASSERT_TRUE(page.allocate(10, 200, tall));
    EXPECT_EQ(tall.y, 100u);
    // Clearing needs no releases first: two rectangles are still out, and the whole page can be
    // given again.
    page.clear();
    EXPECT_EQ(page.usedArea(), 0u);
    ASSERT_TRUE(page.allocate(1024, 300, tall));
}

TEST(ShelfAllocator, RefusesEmptyAndOversizedRectangles) {
    ShelfAllocator page(64, 64);
    PageRect rect;
    for (auto [w, h] : {std::pair<uint32, uint32>{0, 10}, {10, 0}, {65, 10}, {10, 65}})
        EXPECT_FALSE(page.allocate(w, h, rect)) << w << " x " << h;
    // A refused request must not be booked as used.
    EXPECT_EQ(page.usedArea(), 0u);
}

// A stretch one texel too narrow must not be taken: the rectangle would reach past the page's
// edge and the stretch's width wrap around.
TEST(ShelfAllocator, AStretchNarrowerThanTheRectangleIsPassedBy) {
    ShelfAllocator page(10, 12);
    std::vector<PageRect> given(2);
    ASSERT_TRUE(page.allocate(6, 4, given[0]));
    ASSERT_TRUE(page.allocate(5, 4, given[1]));
    EXPECT_EQ(given[1].y, 4u) << "the 4 texels left of the first shelf do not hold 5";
    // Fills what is left until the page refuses. Four more squares, for instance, would make 24 +
    // 20 + 64 = 108 of the 120 texels.
    for (PageRect rect; page.allocate(4, 4, rect);)
        given.push_back(rect);
    EXPECT_EQ(page.usedArea(), 6u * 4 + 5 * 4 + 4 * 4 * (given.size() - 2));
    for (std::size_t i = 0; i < given.size(); ++i) {
        const PageRect& a = given[i];
        EXPECT_LE(a.x + a.width, 10u) << "rectangle " << i;
        EXPECT_LE(a.y + a.height, 12u) << "rectangle " << i;
        for (std::size_t j = 0; j < i; ++j) {
            const PageRect& b = given[j];
            // Rectangles that merely touch count as apart.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                               a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << "rectangles " << j << " and " << i << " overlap";
        }
    }
}

} // namespace
} // namespace Orv
