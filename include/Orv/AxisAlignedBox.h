#pragma once
#include "Orv/Matrix4.h"

namespace Orv {

/// A box in some space: null (empty), finite, or infinite (everything). A box whose low corner lies
/// above its high corner in any component, or has a NaN corner, is null.
class ORV_EXPORT AxisAlignedBox {
public:
    /// Empty, bounded by the two corners, or everything.
    enum Extent { EXTENT_NULL, EXTENT_FINITE, EXTENT_INFINITE };

    /// A null box.
    AxisAlignedBox() = default;
    /// A null or infinite box; EXTENT_FINITE gives the unit box around the origin.
    explicit AxisAlignedBox(Extent e);
    /// The box between two corners (null when min lies above max anywhere).
    AxisAlignedBox(const Vector3& min, const Vector3& max);

    /// Makes it the box between two corners, as the constructor does.
    void setExtents(const Vector3& min, const Vector3& max);
    /// Makes it empty.
    void setNull() { mExtent = EXTENT_NULL; }
    /// Makes it everything.
    void setInfinite() { mExtent = EXTENT_INFINITE; }
    /// Empty.
    bool isNull() const { return mExtent == EXTENT_NULL; }
    /// Bounded by its corners.
    bool isFinite() const { return mExtent == EXTENT_FINITE; }
    /// Everything.
    bool isInfinite() const { return mExtent == EXTENT_INFINITE; }
    /// Which of the three it is.
    Extent getExtent() const { return mExtent; }

    /// Corners of a finite box; meaningless otherwise.
    const Vector3& getMinimum() const { return mMinimum; }
    /// The high corner of a finite box.
    const Vector3& getMaximum() const { return mMaximum; }
    /// Midpoint of a finite box.
    Vector3 getCenter() const { return (mMinimum + mMaximum) * Real(0.5); }
    /// Extent per axis of a finite box.
    Vector3 getSize() const { return mMaximum - mMinimum; }

    /// Grows to hold `box`; a null box adds nothing, an infinite one makes this infinite.
    void merge(const AxisAlignedBox& box);
    /// Grows to hold the point; a NaN point adds nothing.
    void merge(const Vector3& point);
    /// Replaces the box by the box around its eight corners transformed by an affine matrix.
    void transformAffine(const Matrix4& m);
    /// Whether the point lies inside or on the surface; false for a null box.
    bool contains(const Vector3& point) const;
    /// Whether the two boxes share a point.
    bool intersects(const AxisAlignedBox& box) const;

    /// Equal extents and, for finite boxes, equal corners.
    bool operator==(const AxisAlignedBox& b) const;
    /// Not equal.
    bool operator!=(const AxisAlignedBox& b) const { return !(*this == b); }

    /// The empty box.
    static const AxisAlignedBox BOX_NULL;
    /// Everything.
    static const AxisAlignedBox BOX_INFINITE;

private:
    Vector3 mMinimum{-0.5f, -0.5f, -0.5f};
    Vector3 mMaximum{0.5f, 0.5f, 0.5f};
    Extent mExtent = EXTENT_NULL;
};

} // namespace Orv
