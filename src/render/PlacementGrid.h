// The placement stage's spatial index of placed rectangles; owned by the renderer, reset every
// pass.
#pragma once
#include "Orv/Prerequisites.h"
#include "render/Lanes.h"
#include "render/UnitQuad.h"

#include <cmath>
#include <vector>

namespace Orv {

/// The rectangles filed so far in one pass, each with a tag, in square buckets of the viewport so
/// that a test looks only at the rectangles near it. Rectangles beyond the viewport are filed in
/// its edge buckets. Each rectangle has a filing number, 0 for the first filed since the reset.
/// Storage is kept from pass to pass: a steady pass allocates nothing.
class PlacementGrid {
public:
    static constexpr float kBucketSize = 64; ///< pixels

    /// Forgets every rectangle and covers a viewport of width x height pixels.
    void reset(float width, float height);
    /// Whether `rect` overlaps a filed rectangle; touching edges do not overlap, and an empty
    /// rectangle overlaps nothing. The rectangle filed under `lead` is tested first: any number
    /// will do (a guess, such as the one that met `rect` in an earlier pass); it is set to the
    /// one met, if any. In a steady scene the guess holds and the test is one comparison.
    bool meets(const ScreenRect& rect, uint32& lead) const {
        return (lead < mFiled.size() && overlaps(rect, mFiled[lead])) || search(rect, lead);
    }
    /// The rectangle filed under `number`; for a number not filed, one that overlaps nothing:
    /// meets() tests `rect` against filed(lead) first.
    const ScreenRect& filed(uint32 number) const {
        static constexpr ScreenRect kNone = ScreenRect::nowhere();
        return number < mFiled.size() ? mFiled[number] : kNone;
    }
    /// The first test of meets() for four rectangles at once, given edge by edge: -1 in the
    /// lanes whose rectangle overlaps the one filed under its lead (by lane).
    Int4 meetLeads(const uint16_t (&leads)[4], Float4 left, Float4 top, Float4 right,
                   Float4 bottom) const {
        const ScreenRect &a = filed(leads[0]), &b = filed(leads[1]), &c = filed(leads[2]),
                         &d = filed(leads[3]);
        const Float4 filedLeft{a.left, b.left, c.left, d.left};
        const Float4 filedTop{a.top, b.top, c.top, d.top};
        const Float4 filedRight{a.right, b.right, c.right, d.right};
        const Float4 filedBottom{a.bottom, b.bottom, c.bottom, d.bottom};
        // As overlaps.
        return (left < filedRight) & (filedLeft < right) & (top < filedBottom) &
               (filedTop < bottom);
    }
    /// Whether `rect` overlaps a filed rectangle whose tag is not `tag`.
    bool meetsOther(const ScreenRect& rect, int tag) const;
    /// Whether `rect` overlaps a filed rectangle whose tag's bits under `mask` are `bits`.
    bool meetsTagged(const ScreenRect& rect, int mask, int bits) const;
    /// The largest tag of the filed rectangles `rect` overlaps; -1 when it overlaps none.
    int latestMeeting(const ScreenRect& rect) const;
    /// The viewport's size in pixels, as the last reset gave it.
    float getWidth() const { return mWidth; }
    /// See getWidth().
    float getHeight() const { return mHeight; }
    /// Files `rect` under `tag` (0 or more).
    void insert(const ScreenRect& rect, int tag = 0);

private:
    struct Span {
        int firstColumn, lastColumn, firstRow, lastRow;
    };
    Span span(const ScreenRect& rect) const;
    /// meets() without the lead.
    bool search(const ScreenRect& rect, uint32& lead) const;

    /// A filed rectangle in one of its buckets: one copy per bucket, so that a test reads only
    /// the bucket's entries, one after the other.
    struct Entry {
        ScreenRect rect;
        int tag;
        uint32 number; ///< of filing
    };
    /// Calls `visit` with each entry of the buckets `rect` spans that it overlaps, until one call
    /// returns true; whether one did. A rectangle filed in several of them is met once in each.
    template <typename Visit> bool anyOverlapping(const ScreenRect& rect, Visit visit) const;
    int mColumns = 0, mRows = 0;
    float mWidth = 0, mHeight = 0; ///< pixels
    /// Row by row; each bucket keeps its storage when cleared.
    std::vector<std::vector<Entry>> mBuckets;
    std::vector<ScreenRect> mFiled; ///< by filing number
};

} // namespace Orv
