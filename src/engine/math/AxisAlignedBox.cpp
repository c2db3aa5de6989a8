// AxisAlignedBox: null, finite and infinite boxes, merging, transforming and intersection.
#include "Orv/AxisAlignedBox.h"

#include <cmath>

namespace Orv {

const AxisAlignedBox AxisAlignedBox::BOX_NULL;
const AxisAlignedBox AxisAlignedBox::BOX_INFINITE(AxisAlignedBox::EXTENT_INFINITE);

AxisAlignedBox::AxisAlignedBox(Extent e) : mExtent(e) {}

AxisAlignedBox::AxisAlignedBox(const Vector3& min, const Vector3& max) {
    setExtents(min, max);
}

// Corners out of order on one axis are enough to make the box null; equal corners pass, so a
// single point is a finite box of zero size. The old corner values stay behind when the box turns
// null, so they mean nothing unless the extent is finite.
void AxisAlignedBox::setExtents(const Vector3& min, const Vector3& max) {
    // Written so that NaN corners fail the test too.
    if (!(min.x <= max.x && min.y <= max.y && min.z <= max.z)) {
        mExtent = EXTENT_NULL;
        return;
    }
    mMinimum = min;
    mMaximum = max;
    mExtent = EXTENT_FINITE;
}

void AxisAlignedBox::merge(const AxisAlignedBox& box) {
    if (box.isNull() || isInfinite())
        return;
    if (box.isInfinite()) {
        mExtent = EXTENT_INFINITE;
        return;
    }
    // A null box has no meaningful corners to widen, so it takes over the other box whole.
    if (isNull()) {
        *this = box;
        return;
    }
    mMinimum.makeFloor(box.mMinimum);
    mMaximum.makeCeil(box.mMaximum);
}

void AxisAlignedBox::merge(const Vector3& point) {
    // A NaN point is dropped here; on a null box setExtents would refuse it as well.
    if (point.isNaN())
        return;
    if (isInfinite())
        return;
    if (isNull()) {
        setExtents(point, point);
        return;
    }
    mMinimum.makeFloor(point);
    mMaximum.makeCeil(point);
}

// Null and infinite boxes stay as they are. The matrix must be affine, since its bottom row plays
// no part in the new half-size. With a quarter turn about z, half-sizes (1, 2, 3) become (2, 1,
// 3).
void AxisAlignedBox::transformAffine(const Matrix4& m) {
    if (!isFinite())
        return;
    // Centre and half-size form: the new half-size is |M3x3| * old half-size.
    Vector3 centre = getCenter();
    Vector3 half = (mMaximum - mMinimum) * Real(0.5);
    Vector3 newCentre = m * centre;
    Vector3 newHalf(
        std::fabs(m[0][0]) * half.x + std::fabs(m[0][1]) * half.y + std::fabs(m[0][2]) * half.z,
        std::fabs(m[1][0]) * half.x + std::fabs(m[1][1]) * half.y + std::fabs(m[1][2]) * half.z,
        std::fabs(m[2][0]) * half.x + std::fabs(m[2][1]) * half.y + std::fabs(m[2][2]) * half.z);
    setExtents(newCentre - newHalf, newCentre + newHalf);
}

bool AxisAlignedBox::contains(const Vector3& p) const {
    if (isNull())
        return false;
    if (isInfinite())
        return true;
    return mMinimum.x <= p.x && p.x <= mMaximum.x && mMinimum.y <= p.y && p.y <= mMaximum.y &&
           mMinimum.z <= p.z && p.z <= mMaximum.z;
}

// Null is tested before infinite, so a null box meets nothing, not even an infinite one. Touching
// counts: [0, 1] and [1, 2] on an axis overlap at 1.
bool AxisAlignedBox::intersects(const AxisAlignedBox& b) const {
    if (isNull() || b.isNull())
        return false;
    if (isInfinite() || b.isInfinite())
        return true;
    return mMinimum.x <= b.mMaximum.x && b.mMinimum.x <= mMaximum.x && mMinimum.y <= b.mMaximum.y &&
           b.mMinimum.y <= mMaximum.y && mMinimum.z <= b.mMaximum.z && b.mMinimum.z <= mMaximum.z;
}

bool AxisAlignedBox::operator==(const AxisAlignedBox& b) const {
    if (mExtent != b.mExtent)
        return false;
    // Null or infinite boxes are equal by extent alone, because their corners may hold leftovers.
    if (!isFinite())
        return true;
    return mMinimum == b.mMinimum && mMaximum == b.mMaximum;
}

} // namespace Orv
