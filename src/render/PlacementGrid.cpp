// PlacementGrid: the rectangles placed so far in a pass, bucketed over the viewport so that the
// placement asks only the buckets a candidate covers.
#include "render/PlacementGrid.h"

#include <algorithm>
#include <cmath>

namespace Orv {

namespace {

int bucketOf(float pixel, int count) {
    // Written so that a coordinate that is not a number lands in the first bucket; from 1 on,
    // truncation is the floor.
    const float bucket = pixel * (1 / PlacementGrid::kBucketSize);
    if (!(bucket >= 1))
        return 0;
    // The bound is checked in float, before the conversion, since int() of a huge or infinite
    // value is undefined. With 16 columns, pixel 200 gives 3.125 and bucket 3, while pixel 5000
    // gives 78.1 and lands in the last bucket, 15.
    return bucket >= float(count - 1) ? count - 1 : int(bucket);
}

} // namespace

void PlacementGrid::reset(float width, float height) {
    mWidth = width;
    mHeight = height;
    // The cap of 65536 pixels limits a side to 1024 buckets, and a size of 0 still makes one, so
    // that bucketOf has an index to return. A width of 1000 makes ceil(15.625) = 16 columns.
    mColumns = std::max(1, int(std::ceil(std::min(width, 65536.0f) / kBucketSize)));
    mRows = std::max(1, int(std::ceil(std::min(height, 65536.0f) / kBucketSize)));
    mBuckets.resize(std::size_t(mColumns) * std::size_t(mRows));
    for (std::vector<Entry>& bucket : mBuckets)
        bucket.clear();
    mFiled.clear();
}

inline PlacementGrid::Span PlacementGrid::span(const ScreenRect& rect) const {
    // Filing and testing map edges to buckets by the same non-decreasing function, so two
    // rectangles that overlap share at least one bucket.
    return {bucketOf(rect.left, mColumns), bucketOf(rect.right, mColumns),
            bucketOf(rect.top, mRows), bucketOf(rect.bottom, mRows)};
}

template <typename Visit>
bool PlacementGrid::anyOverlapping(const ScreenRect& rect, Visit visit) const {
    const Span s = span(rect);
    for (int row = s.firstRow; row <= s.lastRow; ++row)
        for (int column = s.firstColumn; column <= s.lastColumn; ++column)
            for (const Entry& entry : mBuckets[std::size_t(row) * mColumns + column])
                if (overlaps(rect, entry.rect) && visit(entry))
                    return true;
    return false;
}

int PlacementGrid::latestMeeting(const ScreenRect& rect) const {
    int latest = -1;
    anyOverlapping(rect, [&](const Entry& entry) {
        // Returning false keeps the walk going; meeting one rectangle again in another bucket does
        // not change a maximum.
        latest = std::max(latest, entry.tag);
        return false;
    });
    return latest;
}

bool PlacementGrid::meetsOther(const ScreenRect& rect, int tag) const {
    return anyOverlapping(rect, [tag](const Entry& entry) { return entry.tag != tag; });
}

bool PlacementGrid::meetsTagged(const ScreenRect& rect, int mask, int bits) const {
    return anyOverlapping(rect,
                          [mask, bits](const Entry& entry) { return (entry.tag & mask) == bits; });
}

bool PlacementGrid::search(const ScreenRect& rect, uint32& lead) const {
    return anyOverlapping(rect, [&lead](const Entry& entry) {
        // This is the first entry met in bucket order, not necessarily the lowest number; when
        // none is met the caller's lead stays as it was.
        lead = entry.number;
        return true;
    });
}

void PlacementGrid::insert(const ScreenRect& rect, int tag) {
    const Span s = span(rect);
    // Taken before the push_back below, so that the number is the rectangle's index in mFiled.
    const auto number = static_cast<uint32>(mFiled.size());
    for (int row = s.firstRow; row <= s.lastRow; ++row)
        for (int column = s.firstColumn; column <= s.lastColumn; ++column)
            mBuckets[std::size_t(row) * mColumns + column].push_back({rect, tag, number});
    mFiled.push_back(rect);
}

} // namespace Orv
