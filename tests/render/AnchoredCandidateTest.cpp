#include "render/AnchoredCandidate.h"
#include "render/PlacementGrid.h"
#include "render/TextAnchorTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace Orv {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// One place's padded rectangle as the placement had it one place at a time: the box about the
/// anchor, the rectangle along the camera's axes, the padding; false for an origin outside the
/// enumeration or a rectangle that is not finite.
bool paddedOneByOne(const AnchoredCandidate& entry, const LabelAnchor& anchor, ScreenRect& rect) {
    QuadGeometry::AxisBox box =
        entry.apart ? QuadGeometry::AxisBox{kInf, -kInf, -kInf, kInf} : entry.others;
    if (entry.hasText) {
        const OriginFactors* factors = originFactors(anchor.origin);
        if (!factors)
            return false;
        box.left = std::min(box.left, entry.textWidth * factors->left + anchor.offset.x);
        box.right = std::max(box.right, entry.textWidth * factors->right + anchor.offset.x);
        box.top = std::max(box.top, entry.textHeight * factors->top + anchor.offset.y);
        box.bottom = std::min(box.bottom, entry.textHeight * factors->bottom + anchor.offset.y);
    }
    const ScreenRect r{entry.x + box.left * entry.perX, entry.y - box.top * entry.perY,
                       entry.x + box.right * entry.perX, entry.y - box.bottom * entry.perY};
    const float p = entry.padding;
    rect = {r.left - p, r.top - p, r.right + p, r.bottom + p};
    return isFinite(rect);
}

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Entries and lists of places drawn at random, with values that are not finite, signed zeros and
// origins outside the enumeration among them: four places at once give each place's rectangle
// to the bit, and the same verdict on which places can be tested.
TEST(AnchoredCandidate, FourPlacesAtOnceAsOneByOne) {
    std::mt19937 random(26);
    std::uniform_real_distribution<float> plain(-300, 300);
    std::uniform_int_distribution<int> pick(0, 99), origin(0, 10), length(1, 11);
    const float odd[] = {0.0f, -0.0f, kInf, -kInf, kNaN, 1e30f, -1e30f, 1e-30f};
    auto value = [&] {
        const int p = pick(random);
        return p < 8 ? odd[p] : plain(random);
    };
    int placesTested = 0, placesOpen = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::vector<LabelAnchor> list(static_cast<std::size_t>(length(random)));
        for (LabelAnchor& anchor : list)
            anchor = {static_cast<LabelUnit::LabelUnitOrigin>(origin(random)),
                      Vector2(value(), value())};
        AnchoredCandidate entry{};
        entry.x = value();
        entry.y = value();
        entry.perX = value();
        entry.perY = value();
        entry.textWidth = std::fabs(value());
        entry.textHeight = std::fabs(value());
        // Most objects have no other unit: a box that covers nothing.
        entry.others = round % 3 ? QuadGeometry::AxisBox{kInf, -kInf, -kInf, kInf}
                                 : QuadGeometry::AxisBox{value(), value(), value(), value()};
        entry.padding = std::fabs(value());
        entry.hasText = round % 7 != 0;
        entry.apart = round % 5 == 0;
        TextAnchorTable table;
        entry.places = table.take(list);
        for (uint32 place = 0; place < list.size(); ++place) {
            SCOPED_TRACE(place);
            Float4 left, top, right, bottom;
            const Int4 seen =
                entry.paddedRects(table.group(entry.places, place), left, top, right, bottom);
            const uint32 lane = place % 4;
            ScreenRect expected;
            const bool open = paddedOneByOne(entry, list[place], expected);
            ASSERT_EQ(seen[lane] != 0, open);
            ++placesTested;
            if (!open)
                continue;
            ++placesOpen;
            EXPECT_TRUE(sameBits(left[lane], expected.left));
            EXPECT_TRUE(sameBits(top[lane], expected.top));
            EXPECT_TRUE(sameBits(right[lane], expected.right));
            EXPECT_TRUE(sameBits(bottom[lane], expected.bottom));
        }
    }
    // Both verdicts are met often.
    EXPECT_GT(placesOpen, placesTested / 5);
    EXPECT_LT(placesOpen, placesTested * 4 / 5);
}

// A list taken again right after itself is not added again; another list, and the first one
// after it, get groups of their own, four places a group.
TEST(AnchoredCandidate, TableHoldsEachListFourPlacesAGroup) {
    using O = LabelUnit::LabelUnitOrigin;
    const std::vector<LabelAnchor> five(5, LabelAnchor{O::LUO_TOP_LEFT, Vector2(1, 2)});
    const std::vector<LabelAnchor> one{{static_cast<O>(42), Vector2::ZERO}};
    TextAnchorTable table;
    const uint32 first = table.take(five);
    EXPECT_EQ(table.take(five), first);
    const uint32 second = table.take(one);
    EXPECT_EQ(second, first + 2);
    EXPECT_EQ(table.take(five), second + 1);
    EXPECT_EQ(table.group(first, 4).valid[0], -1);
    EXPECT_EQ(table.group(first, 4).valid[1], 0);
    EXPECT_EQ(table.group(first, 4).offsetY[0], 2.0f);
    EXPECT_EQ(table.group(second, 0).valid[0], 0); // an origin outside the enumeration
}

// Four rectangles at once against the ones filed under their leads, leads in range or not:
// the first test of meets() for each.
TEST(PlacementGrid, MeetLeadsAsTheFirstTestOfMeets) {
    std::mt19937 random(4);
    // On a lattice of 8 pixels, so that many edges touch.
    std::uniform_int_distribution<int> at(-6, 106), size(0, 30);
    std::uniform_int_distribution<uint16_t> lead(0, 40);
    auto rect = [&] {
        const float left = 8.0f * at(random), top = 8.0f * at(random);
        return ScreenRect{left, top, left + 8.0f * size(random), top + 8.0f * size(random)};
    };
    PlacementGrid grid;
    grid.reset(800, 600);
    std::vector<ScreenRect> filed;
    for (int i = 0; i < 30; ++i) {
        filed.push_back(rect());
        grid.insert(filed.back());
    }
    int met = 0;
    for (int probe = 0; probe < 500; ++probe) {
        ScreenRect tested[4];
        uint16_t leads[4];
        for (int lane = 0; lane < 4; ++lane) {
            tested[lane] = rect();
            leads[lane] = lead(random);
        }
        if (probe == 0)
            tested[1] = {kNaN, 0, 900, 900};
        const Int4 meets = grid.meetLeads(
            leads, Float4{tested[0].left, tested[1].left, tested[2].left, tested[3].left},
            Float4{tested[0].top, tested[1].top, tested[2].top, tested[3].top},
            Float4{tested[0].right, tested[1].right, tested[2].right, tested[3].right},
            Float4{tested[0].bottom, tested[1].bottom, tested[2].bottom, tested[3].bottom});
        for (int lane = 0; lane < 4; ++lane) {
            const bool expected =
                leads[lane] < filed.size() && overlaps(tested[lane], filed[leads[lane]]);
            ASSERT_EQ(meets[lane] != 0, expected) << probe << " " << lane;
            met += expected;
        }
    }
    EXPECT_GT(met, 20);
}

} // namespace
} // namespace Orv
