// LabelView from an engine camera or from a host's matrices, and the tests the pass asks of it.
#include "render/LabelView.h"

#include "Orv/Camera.h"
#include "Orv/Viewport.h"

#include <cmath>

namespace Orv {

LabelView LabelView::fromCamera(const Camera& camera, const Viewport* viewport) {
    LabelView v;
    v.view = camera.getViewMatrix();
    v.projection = camera.getProjectionMatrix();
    if (viewport) {
        v.hasViewport = true;
        v.width = static_cast<float>(viewport->getActualWidth());
        v.height = static_cast<float>(viewport->getActualHeight());
    }
    v.eye = camera.getDerivedPosition();
    v.orientation = camera.getDerivedOrientation();
    v.direction = camera.getDerivedDirection();
    v.nearDistance = camera.getNearClipDistance();
    v.orthographic = camera.getProjectionType() == PT_ORTHOGRAPHIC;
    // As the camera computes them, so that projections agree with its own to the bit.
    if (v.orthographic) {
        v.halfY = camera.getOrthoWindowHeight() * Real(0.5);
        v.halfX = v.halfY * camera.getAspectRatio();
    } else {
        v.halfY = std::tan(camera.getFOVy() * Real(0.5));
        v.halfX = v.halfY * camera.getAspectRatio();
    }
    for (int i = 0; i < 6; ++i)
        v.planes[i] = camera.getFrustumPlane(FrustumPlane(i));
    v.hasFarPlane = camera.getFarClipDistance() != 0;
    return v;
}

LabelView LabelView::fromMatrices(const Matrix4& view, const Matrix4& projection, float width,
                                  float height) {
    LabelView v;
    v.view = view;
    v.projection = projection;
    v.width = width;
    v.height = height;
    v.hasViewport = true;
    // The view matrix's rows are the camera's axes in world space; its translation the eye's
    // position in them.
    const Vector3 right(view[0][0], view[0][1], view[0][2]);
    const Vector3 up(view[1][0], view[1][1], view[1][2]);
    const Vector3 back(view[2][0], view[2][1], view[2][2]);
    v.orientation = Quaternion::fromAxes(right, up, back);
    v.direction = -back;
    v.eye = -(right * view[0][3] + up * view[1][3] + back * view[2][3]);
    v.orthographic = projection[3][3] == 1;
    v.halfX = 1 / projection[0][0];
    v.halfY = 1 / projection[1][1];
    // Clip-space planes (Gribb and Hartmann) taken to world space through the whole transform.
    const Matrix4 m = projection * view;
    auto plane = [&m](int row, Real sign) {
        Plane p(Vector3(m[3][0] + sign * m[row][0], m[3][1] + sign * m[row][1],
                        m[3][2] + sign * m[row][2]),
                m[3][3] + sign * m[row][3]);
        p.normalise();
        return p;
    };
    v.planes[FRUSTUM_PLANE_NEAR] = plane(2, 1);
    v.planes[FRUSTUM_PLANE_FAR] = plane(2, -1);
    v.planes[FRUSTUM_PLANE_LEFT] = plane(0, 1);
    v.planes[FRUSTUM_PLANE_RIGHT] = plane(0, -1);
    v.planes[FRUSTUM_PLANE_TOP] = plane(1, -1);
    v.planes[FRUSTUM_PLANE_BOTTOM] = plane(1, 1);
    // A far plane at infinity has a zero normal: no far limit.
    v.hasFarPlane = v.planes[FRUSTUM_PLANE_FAR].normal.squaredLength() > 0.5f;
    v.nearDistance = -v.planes[FRUSTUM_PLANE_NEAR].getDistance(v.eye);
    return v;
}

bool LabelView::sees(const Sphere& sphere) const {
    for (int i = 0; i < 6; ++i) {
        if (i == FRUSTUM_PLANE_FAR && !hasFarPlane)
            continue;
        if (planes[i].getDistance(sphere.getCenter()) < -sphere.getRadius())
            return false;
    }
    return true;
}

bool LabelView::project(const Vector3* world, std::size_t count, Real* u, Real* v) const {
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 p = view * world[i];
        if (!(p.z < 0))
            return false;
        if (orthographic) {
            u[i] = (p.x / halfX + 1) * Real(0.5);
            v[i] = (1 - p.y / halfY) * Real(0.5);
        } else {
            u[i] = (p.x / (-p.z * halfX) + 1) * Real(0.5);
            v[i] = (1 - p.y / (-p.z * halfY)) * Real(0.5);
        }
    }
    return true;
}

Ray LabelView::rayAt(Real u, Real v) const {
    const Vector3 local((u * 2 - 1) * halfX, (1 - v * 2) * halfY, orthographic ? 0 : -1);
    if (orthographic)
        return Ray(eye + orientation * local, direction);
    return Ray(eye, (orientation * local).normalisedCopy());
}

} // namespace Orv
