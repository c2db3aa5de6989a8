#include "render/ShelfAllocator.h"

#include <gtest/gtest.h>

namespace Orv {
namespace {

TEST(ShelfAllocator, StretchesMergeWhenRectanglesComeBack) {
    ShelfAllocator page(1024, 64);
    PageRect quarters[4];
    for (PageRect& rect : quarters)
        ASSERT_TRUE(page.allocate(256, 32, rect));
    EXPECT_EQ(quarters[3].x, 768u);
    EXPECT_EQ(page.usedArea(), 1024u * 32);
    PageRect wide;
    ASSERT_TRUE(page.allocate(1024, 32, wide));
    EXPECT_EQ(wide.y, 32u);
    EXPECT_FALSE(page.allocate(512, 32, wide)) << "the page is full";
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
    EXPECT_FALSE(page.allocate(10, 200, tall));
    page.release(low);
    ASSERT_TRUE(page.allocate(10, 200, tall));
    EXPECT_EQ(tall.y, 100u);
    page.clear();
    EXPECT_EQ(page.usedArea(), 0u);
    ASSERT_TRUE(page.allocate(1024, 300, tall));
}

TEST(ShelfAllocator, RefusesEmptyAndOversizedRectangles) {
    ShelfAllocator page(64, 64);
    PageRect rect;
    for (auto [w, h] : {std::pair<uint32, uint32>{0, 10}, {10, 0}, {65, 10}, {10, 65}})
        EXPECT_FALSE(page.allocate(w, h, rect)) << w << " x " << h;
    EXPECT_EQ(page.usedArea(), 0u);
}

} // namespace
} // namespace Orv
