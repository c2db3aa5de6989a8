#pragma once
#include "Orv/Matrix4.h"

namespace Orv {

/// A box in some space: null (empty), finite, or infinite (everything). A box whose low corner lies
/// above its high corner in any component, or has a NaN corner, is null.
class ORV_EXPORT AxisAlignedBox {
public:
    enum Extent { EXTENT_NULL, EXTENT_FINITE, EXTENT_INFINITE };

    /// A null box.
    AxisAlignedBox() = default;
    explicit AxisAlignedBox(Extent e);
    AxisAlignedBox(const Vector3& min, const Vector3& max);

    void setExtents(const Vector3& min, const Vector3& max);
    void setNull() { mExtent = EXTENT_NULL; }
    void setInfinite() { mExtent = EXTENT_INFINITE; }
    bool isNull() const { return mExtent == EXTENT_NULL; }
    bool isFinite() const { return mExtent == EXTENT_FINITE; }
    bool isInfinite() const { return mExtent == EXTENT_INFINITE; }
    Extent getExtent() const { return mExtent; }

    /// Corners of a finite box; meaningless otherwise.
    const Vector3& getMinimum() const { return mMinimum; }
    const Vector3& getMaximum() const { return mMaximum; }
    Vector3 getCenter() const { return (mMinimum + mMaximum) * Real(0.5); }
    Vector3 getSize() const { return mMaximum - mMinimum; }

    void merge(const AxisAlignedBox& box);
    void merge(const Vector3& point);
    /// Replaces the box by the box around its eight corners transformed by an affine matrix.
    void transformAffine(const Matrix4& m);
    bool contains(const Vector3& point) const;
    bool intersects(const AxisAlignedBox& box) const;

    bool operator==(const AxisAlignedBox& b) const;
    bool operator!=(const AxisAlignedBox& b) const { return !(*this == b); }

    static const AxisAlignedBox BOX_NULL;
    static const AxisAlignedBox BOX_INFINITE;

private:
    Vector3 mMinimum{-0.5f, -0.5f, -0.5f};
    Vector3 mMaximum{0.5f, 0.5f, 0.5f};
    Extent mExtent = EXTENT_NULL;
};

} // namespace Orv
