// What a label pass sees through: one camera and the viewport it draws into, as plain values.
#pragma once
#include "Orv/Matrix4.h"
#include "Orv/Plane.h"
#include "Orv/Quaternion.h"
#include "Orv/Ray.h"
#include "Orv/Sphere.h"

namespace Orv {

class Camera;
class Viewport;

/// A camera and its viewport as one value, taken once a pass; everything the pass, its placement
/// and its picking read of the view. Filled from an engine camera by fromCamera, or by a host with
/// its own renderer from its matrices by fromMatrices.
struct LabelView {
    Matrix4 view = Matrix4::IDENTITY;       ///< world to camera space (camera looks along -z)
    Matrix4 projection = Matrix4::IDENTITY; ///< camera space to clip space, OpenGL convention
    float width = 0;                        ///< viewport pixels
    float height = 0;                       ///< viewport pixels
    bool hasViewport = false;    ///< without one, nothing is placed and nothing is built on pixels
    Vector3 eye = Vector3::ZERO; ///< world space
    Quaternion orientation;      ///< camera to world rotation
    Vector3 direction = Vector3::NEGATIVE_UNIT_Z; ///< world space, unit length
    float nearDistance = 0;                       ///< world units along direction
    bool orthographic = false;
    /// Half the view's extent at depth 1 (perspective: tangents of the half angles) or, for an
    /// orthographic view, half its width and height in world units.
    float halfX = 1, halfY = 1;
    /// In the order of FrustumPlane (near, far, left, right, top, bottom); normals point inwards.
    /// The far plane only counts with hasFarPlane.
    Plane planes[6];
    bool hasFarPlane = false;

    /// The view of `camera` through `viewport` (null: none).
    static LabelView fromCamera(const Camera& camera, const Viewport* viewport);
    /// The view a host's matrices give: eye, orientation and frustum derived from them. The
    /// projection is OpenGL's (perspective or orthographic, as its last row tells).
    static LabelView fromMatrices(const Matrix4& view, const Matrix4& projection, float width,
                                  float height);

    /// Whether the sphere reaches inside the frustum.
    bool sees(const Sphere& sphere) const;
    /// Where the points land, 0 to 1 across the viewport from its top-left corner; false when one
    /// lies on or behind the camera's plane.
    bool project(const Vector3* world, std::size_t count, Real* u, Real* v) const;
    /// The ray through (u, v), 0 to 1 across the viewport from its top-left corner.
    Ray rayAt(Real u, Real v) const;
};

} // namespace Orv
