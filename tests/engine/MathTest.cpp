/*
 * Checks vector, quaternion, matrix, box and ray arithmetic against results worked out by hand.
 * Computed vectors go through expectNear, since float rotations land only close to the exact
 * answer, while special results, such as the inverse of something that has none, are compared
 * exactly. The ray tests run from tables whose case names are printed on failure. The tests build
 * no Root and share no state.
 */
#include "Orv/Math.h"
#include "Orv/Matrix4.h"
#include "Orv/Plane.h"
#include "Orv/Sphere.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Orv;

namespace {

// The tolerance is absolute and applies to each component by itself, so it suits the small
// coordinates used here; large ones would need a larger eps.
void expectNear(const Vector3& a, const Vector3& b, Real eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Quaternion, RotatesAndInverts) {
    Quaternion q = Quaternion::fromAngleAxis(Math::HALF_PI, Vector3::UNIT_Z);
    expectNear(q * Vector3::UNIT_X, Vector3::UNIT_Y);
    expectNear(q.Inverse() * Vector3::UNIT_Y, Vector3::UNIT_X);
    Quaternion both = q * Quaternion::fromAngleAxis(Math::HALF_PI, Vector3::UNIT_X);
    // X-rotation first: Y goes to Z, then Z stays Z under the Z-rotation.
    expectNear(both * Vector3::UNIT_Y, Vector3::UNIT_Z);
    Quaternion id = q * q.Inverse();
    EXPECT_NEAR(id.w, 1, 1e-6);
    // The zero quaternion has no inverse, and dividing by its squared length would give NaN. The
    // expected result is zero again.
    EXPECT_EQ(Quaternion::ZERO.Inverse(), Quaternion::ZERO);
}

TEST(Quaternion, FromAxesMatchesAxes) {
    Quaternion q = Quaternion::fromAngleAxis(0.7f, Vector3(1, 2, 3).normalisedCopy());
    Quaternion r = Quaternion::fromAxes(q.xAxis(), q.yAxis(), q.zAxis());
    // q and -q are the same rotation, so the rebuilt quaternion may differ in sign; comparing a
    // turned vector accepts either.
    expectNear(r * Vector3(1, -2, 0.5f), q * Vector3(1, -2, 0.5f));
}

TEST(Matrix4, TransformAndInverse) {
    Matrix4 m;
    m.makeTransform(Vector3(1, 2, 3), Vector3(2, 2, 2),
                    Quaternion::fromAngleAxis(Math::HALF_PI, Vector3::UNIT_Y));
    // Scale comes first, then rotation, then translation: (1, 0, 0) grows to (2, 0, 0), turns
    // about Y into (0, 0, -2) and moves to (1, 2, 1).
    Vector3 p = m * Vector3(1, 0, 0);
    expectNear(p, Vector3(1, 2, 1));
    expectNear(m.inverse() * p, Vector3(1, 0, 0));
    Matrix4 t = Matrix4::IDENTITY;
    t.setTrans(Vector3(10, 0, 0));
    expectNear(t * Vector3(1, 1, 1), Vector3(11, 1, 1));
    EXPECT_EQ(Matrix4::ZERO.inverse(), Matrix4::ZERO);
}

TEST(AxisAlignedBox, NullFiniteInfinite) {
    AxisAlignedBox box;
    EXPECT_TRUE(box.isNull());
    box.setExtents(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_TRUE(box.isFinite());
    box.setExtents(Vector3(1, 0, 0), Vector3(0, 1, 1));
    EXPECT_TRUE(box.isNull()) << "an inverted box is null, not huge";
    box.setExtents(Vector3(Math::POS_INFINITY), Vector3(Math::NEG_INFINITY));
    EXPECT_TRUE(box.isNull());
    // Comparisons with NaN are false, so a test for minimum > maximum alone would let this box
    // through as finite.
    box.setExtents(Vector3(0, std::nanf(""), 0), Vector3(1, 1, 1));
    EXPECT_TRUE(box.isNull());
    box.setInfinite();
    EXPECT_TRUE(box.contains(Vector3(1e30f, 0, 0)));
    AxisAlignedBox merged;
    // The first point merged into a null box becomes both corners. The final minimum z of 3 shows
    // that the origin was not counted in.
    merged.merge(Vector3(1, 2, 3));
    merged.merge(Vector3(-1, 0, 5));
    EXPECT_EQ(merged, AxisAlignedBox(Vector3(-1, 0, 3), Vector3(1, 2, 5)));
}

struct RayBoxCase {
    const char* name;
    Vector3 origin, direction;
    bool hit;
    // In multiples of the direction vector, not world units: the oblique case reaches x = -1 after
    // 2 steps of (1, 0.1, 0), although that path is about 2.01 long. Not checked for a miss.
    Real distance;
};

TEST(Math, RayBoxIntersection) {
    const AxisAlignedBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    const RayBoxCase cases[] = {
        {"straight on", {0, 0, 5}, {0, 0, -1}, true, 4},
        {"from inside", {0, 0, 0}, {1, 0, 0}, true, 0},
        {"grazing an edge", {1, 1, 5}, {0, 0, -1}, true, 4},
        {"just past the edge", {1.001f, 0, 5}, {0, 0, -1}, false, 0},
        {"box behind the origin", {0, 0, 5}, {0, 0, 1}, false, 0},
        {"parallel outside", {0, 2, 5}, {0, 0, -1}, false, 0},
        {"oblique", {-3, 0, 0}, {1, 0.1f, 0}, true, 2},
    };
    for (const auto& c : cases) {
        auto r = Math::intersects(Ray(c.origin, c.direction), box);
        EXPECT_EQ(r.first, c.hit) << c.name;
        if (c.hit) {
            EXPECT_NEAR(r.second, c.distance, 1e-4) << c.name;
        }
    }
    EXPECT_FALSE(Math::intersects(Ray({0, 0, 0}, {1, 0, 0}), AxisAlignedBox()).first);
    EXPECT_TRUE(Math::intersects(Ray({0, 0, 0}, {1, 0, 0}), AxisAlignedBox::BOX_INFINITE).first);
}

TEST(Math, RaysWithNonFiniteComponentsMeetNothing) {
    const Real nan = std::numeric_limits<Real>::quiet_NaN();
    const Real inf = std::numeric_limits<Real>::infinity();
    const struct {
        const char* name;
        Vector3 origin, direction;
    } cases[] = {
        {"NaN direction", {0, 0, 5}, {nan, 0, -1}},
        {"all-NaN direction", {0, 0, 5}, {nan, nan, nan}},
        {"NaN origin inside the box", {nan, 0, 0}, {0, 0, -1}},
        {"infinite direction", {0, 0, 5}, {0, 0, -inf}},
        {"infinite origin", {0, 0, inf}, {0, 0, -1}},
    };
    const AxisAlignedBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    for (const auto& c : cases) {
        const Ray ray(c.origin, c.direction);
        EXPECT_FALSE(Math::intersects(ray, box).first) << c.name;
        // A shortcut that reports a hit on the infinite box without looking at the ray would fail
        // here.
        EXPECT_FALSE(Math::intersects(ray, AxisAlignedBox::BOX_INFINITE).first) << c.name;
        EXPECT_FALSE(Math::intersects(ray, Plane(Vector3::UNIT_Z, 0)).first) << c.name;
        EXPECT_FALSE(Math::intersects(ray, Sphere(Vector3::ZERO, 2)).first) << c.name;
    }
    // Huge finite values still meet what they point at.
    EXPECT_TRUE(Math::intersects(Ray({0, 0, 3e38f}, {0, 0, -1}), box).first);
}

} // namespace
