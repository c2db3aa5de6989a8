#include "render/PlacementGrid.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace Orv {
namespace {

bool plainOverlap(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Rectangles on a 4-pixel lattice, so that many edges lie on bucket lines or touch, and some
// odd ones reaching beyond the viewport; the grid's answers against a plain search of the filed
// ones, whatever the lead: any number, in range or not. The lead it leaves names one met.
TEST(PlacementGrid, MeetsAsAPlainSearchDoes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ScreenRect odd[] = {
        {-inf, 100, inf, 104}, {nan, 0, 50, 50},   {0, nan, 50, 50},     {20, 20, 20, 60},
        {60, 60, 20, 20},      {-40, -40, -8, -8}, {790, 590, 900, 700},
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<int> corner(-12, 212), size(0, 40);
    std::uniform_int_distribution<uint32> anyLead(0, 60);
    auto meets = [&](const PlacementGrid& grid, const ScreenRect& rect,
                     const std::vector<ScreenRect>& filed) {
        uint32 lead = anyLead(random);
        const bool met = grid.meets(rect, lead);
        EXPECT_TRUE(!met || (lead < filed.size() && plainOverlap(rect, filed[lead])))
            << "lead " << lead;
        return met;
    };
    auto lattice = [&] {
        const float left = 4.0f * corner(random), top = 4.0f * corner(random) * 0.75f;
        return ScreenRect{left, top, left + 4.0f * size(random), top + 2.0f * size(random)};
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        PlacementGrid grid;
        grid.reset(800, 600);
        std::vector<ScreenRect> filed;
        for (int i = 0; i < 40; ++i) {
            const ScreenRect rect = i < 7 && round == 0 ? odd[i] : lattice();
            if (i % 3 == 0) {
                bool any = false;
                for (const ScreenRect& f : filed)
                    any = any || plainOverlap(rect, f);
                ASSERT_EQ(meets(grid, rect, filed), any)
                    << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom;
            }
            grid.insert(rect, i);
            filed.push_back(rect);
        }
        for (int probe = 0; probe < 200; ++probe) {
            const ScreenRect rect = probe < 7 ? odd[probe] : lattice();
            bool any = false;
            for (const ScreenRect& f : filed)
                any = any || plainOverlap(rect, f);
            ASSERT_EQ(meets(grid, rect, filed), any)
                << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom;
        }
    }
}

} // namespace
} // namespace Orv
