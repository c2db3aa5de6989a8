// Camera: position and orientation (local and derived through its node), projection, frustum
// planes, visibility tests and the ray through a viewport point.
#include "Orv/Camera.h"

#include "Orv/Exception.h"
#include "Orv/Math.h"
#include "Orv/Node.h"
#include "Orv/Root.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Orv {

namespace {

// getMovableType returns a reference to this, so it has to outlive the call.
const String kMovableType = "Camera";

// The world rotation that looks along dir (unit length) with yawAxis as near to up as it goes;
// when dir is parallel to yawAxis the right axis is taken from `right`.
Quaternion lookRotation(const Vector3& dir, const Vector3& yawAxis, const Vector3& right) {
    // A camera looks down its own negative Z, so Z points backwards. For dir (0, 0, -1) and
    // yawAxis Y this gives Z (0, 0, 1), X (1, 0, 0) and Y (0, 1, 0): no rotation.
    Vector3 zAxis = -dir;
    Vector3 xAxis = yawAxis.crossProduct(zAxis);
    // The length of the cross product of two unit vectors is the sine of the angle between them,
    // so close to 0 they are parallel and give no usable right axis.
    if (xAxis.normalise() < Real(1e-6)) {
        // Takes out the part of `right` that lies along zAxis, so what remains is square to the
        // view. If nothing remains, UNIT_X stands in.
        xAxis = right - zAxis * right.dotProduct(zAxis);
        if (xAxis.normalise() < Real(1e-6))
            xAxis = Vector3::UNIT_X;
    }
    // The product of two perpendicular unit vectors has unit length already.
    Vector3 yAxis = zAxis.crossProduct(xAxis);
    return Quaternion::fromAxes(xAxis, yAxis, zAxis);
}

// False if one element is NaN or infinite.
bool isFinite(const Matrix4& m) {
    for (const auto& row : m.m)
        for (Real element : row)
            if (!std::isfinite(element))
                return false;
    return true;
}

/// `value` to 9 significant digits, which tell any two floats apart (std::to_string: 6 decimals).
String formatReal(Real value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

/// Throws unless m[row][column] is `expected`, naming the camera and the element.
void expectElement(const Matrix4& m, int row, int column, Real expected, const String& camera,
                   const char* kind) {
    // The comparison is exact, without tolerance; a negative zero still equals 0.
    if (m[row][column] == expected)
        return;
    ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
               "Projection matrix of camera '" + camera + "' is not " + kind + ": element [" +
                   std::to_string(row) + "][" + std::to_string(column) + "] is " +
                   formatReal(m[row][column]) + ", not " + formatReal(expected),
               "Camera::setCustomProjectionMatrix");
}

// Columns lie one after the other in the array, so the x translation, row 0 of column 3, is read
// from elements[12].
Matrix4 fromColumnMajor(const float* elements) {
    Matrix4 m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] = elements[column * 4 + row];
    return m;
}

} // namespace

Camera::Camera(const String& name, SceneManager* creator)
    : MovableObject(name), mSceneManager(creator), mFOVy(Math::degreesToRadians(45)) {}

Camera::Listener::~Listener() = default;

Camera::~Camera() {
    // Out of every viewport before anyone hears, and no viewport takes it again: a listener that
    // draws a frame draws nothing through it, and nothing drawn keeps it.
    mDestroying = true;
    if (Root* root = Root::getSingletonPtr())
        root->_notifyCameraDestroyed(this);
    // A listener may remove itself (or another) while it hears: walk a copy.
    const std::vector<Listener*> listeners = mListeners;
    // Checks each listener against the live list as well: one that was removed by an earlier
    // listener may be gone already and must not be called.
    for (Listener* listener : listeners)
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            listener->cameraDestroyed(this);
}

// Null and repeated listeners are ignored, so each one hears of the destruction once.
void Camera::addListener(Listener* listener) {
    if (listener && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void Camera::removeListener(Listener* listener) {
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

const String& Camera::getMovableType() const {
    return kMovableType;
}

void Camera::setPosition(const Vector3& position) {
    mPosition = position;
}

void Camera::setOrientation(const Quaternion& orientation) {
    mOrientation = orientation;
}

// Takes a direction in world space, of whatever length; a zero vector leaves the orientation
// alone.
void Camera::setDirection(const Vector3& dir) {
    if (dir.squaredLength() == 0)
        return;
    Quaternion world = lookRotation(dir.normalisedCopy(), Vector3::UNIT_Y, getDerivedRight());
    // The derived orientation is the parent's times the local one, so the parent's inverse in
    // front turns the world rotation into a local one.
    mOrientation = mParentNode ? mParentNode->_getDerivedOrientation().Inverse() * world : world;
    mOrientation.normalise();
}

// The target is in world space. A target at the camera's own position gives a zero direction,
// which setDirection ignores.
void Camera::lookAt(const Vector3& target) {
    setDirection(target - getDerivedPosition());
}

void Camera::roll(Real angle) {
    rotate(Quaternion::fromAngleAxis(angle, Vector3::UNIT_Z));
}

void Camera::yaw(Real angle) {
    rotate(Quaternion::fromAngleAxis(angle, Vector3::UNIT_Y));
}

void Camera::pitch(Real angle) {
    rotate(Quaternion::fromAngleAxis(angle, Vector3::UNIT_X));
}

// Multiplying on the right turns about the camera's own axes; on the left it would turn about the
// parent's. Normalising keeps rounding from building up over many small turns.
void Camera::rotate(const Quaternion& q) {
    mOrientation = mOrientation * q;
    mOrientation.normalise();
}

// This and the next two give axes in the parent node's space; the getDerived versions give them in
// world space.
Vector3 Camera::getDirection() const {
    return mOrientation * Vector3::NEGATIVE_UNIT_Z;
}

Vector3 Camera::getUp() const {
    return mOrientation * Vector3::UNIT_Y;
}

Vector3 Camera::getRight() const {
    return mOrientation * Vector3::UNIT_X;
}

// Worked out anew on each call, since the parent may have moved. The reference points at a member
// that the next call overwrites, so copy the value to keep it. A custom view matrix overrides both
// node and local position.
const Vector3& Camera::getDerivedPosition() const {
    if (mCustomView)
        return mCustomPosition;
    mDerivedPosition = mParentNode ? mParentNode->_getFullTransform() * mPosition : mPosition;
    return mDerivedPosition;
}

const Quaternion& Camera::getDerivedOrientation() const {
    if (mCustomView)
        return mCustomOrientation;
    // Follows the same pattern as the position, with the parent's orientation applied first from
    // the left.
    mDerivedOrientation =
        mParentNode ? mParentNode->_getDerivedOrientation() * mOrientation : mOrientation;
    return mDerivedOrientation;
}

Vector3 Camera::getDerivedDirection() const {
    return getDerivedOrientation() * Vector3::NEGATIVE_UNIT_Z;
}

Vector3 Camera::getDerivedUp() const {
    return getDerivedOrientation() * Vector3::UNIT_Y;
}

Vector3 Camera::getDerivedRight() const {
    return getDerivedOrientation() * Vector3::UNIT_X;
}

void Camera::setFOVy(Real angle) {
    // Written as a negated range so that NaN fails too. At 0 the tangent in updateView would be 0
    // and its reciprocal infinite.
    if (!(angle > 0 && angle < Math::PI))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Field of view of camera '" + mName + "' must lie between 0 and pi radians",
                   "Camera::setFOVy");
    mFOVy = angle;
}

void Camera::setProjectionType(ProjectionType type) {
    // An enum can carry a number cast from outside its enumerators, and updateView would take such
    // a value for perspective.
    if (type != PT_ORTHOGRAPHIC && type != PT_PERSPECTIVE)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Projection type " + std::to_string(int(type)) + " of camera '" + mName +
                       "' is neither orthographic nor perspective",
                   "Camera::setProjectionType");
    mProjectionType = type;
}

void Camera::setOrthoWindowHeight(Real height) {
    if (!(std::isfinite(height) && height > 0))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Orthographic window height " + std::to_string(height) + " of camera '" + mName +
                       "' must be finite and above 0",
                   "Camera::setOrthoWindowHeight");
    mOrthoHeight = height;
}

void Camera::setNearClipDistance(Real distance) {
    // The negated test refuses NaN along with 0 and negative values.
    if (!(distance > 0))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Near clip distance of camera '" + mName + "' must be above 0",
                   "Camera::setNearClipDistance");
    mNear = distance;
}

// A distance of 0 means there is no far plane: updateView builds an unbounded projection and
// isVisible skips that plane.
void Camera::setFarClipDistance(Real distance) {
    mFar = distance;
}

void Camera::setAspectRatio(Real ratio) {
    mAspect = ratio;
}

// The matrix is stored even when it is disabled or not finite. In those cases the position and
// orientation read from an earlier matrix stay as they were.
void Camera::setCustomViewMatrix(bool enable, const Matrix4& view) {
    mCustomView = enable;
    mCustomViewMatrix = view;
    // The cache key holds position and orientation, not the matrix, and two matrices that differ
    // only in the scale of their rows may give the same key; hence the explicit reset.
    mViewValid = false;
    updateFinite();
    if (!enable || !isFinite(view))
        return;
    // The rows of the rotation are the camera's axes in world space; the eye is where the
    // translation comes from.
    Vector3 axes[3];
    for (int row = 0; row < 3; ++row)
        axes[row] = Vector3(view[row][0], view[row][1], view[row][2]).normalisedCopy();
    mCustomOrientation = Quaternion::fromAxes(axes[0], axes[1], axes[2]);
    mCustomOrientation.normalise();
    const Vector3 translation = view.getTrans();
    // The translation is the negated eye position expressed in camera axes, so summing the axes by
    // it and negating gives the eye. Unrotated with translation (0, 0, -5), the eye is at (0, 0,
    // 5).
    mCustomPosition =
        -(axes[0] * translation.x + axes[1] * translation.y + axes[2] * translation.z);
}

// Reads the field of view, distances and aspect ratio back out of the matrix, because the frustum
// planes are built from them. All checks run before a member changes, so a throw leaves the camera
// as it was. A matrix that is not finite is stored unread, and updateFinite marks it.
void Camera::setCustomProjectionMatrix(bool enable, const Matrix4& projection) {
    if (enable && isFinite(projection)) {
        const Matrix4& p = projection;
        Projection read;
        // The last row tells the two kinds apart: perspective takes w from -z and has 0 here,
        // orthographic keeps w at 1.
        if (p[3][3] == 0) {
            read.type = PT_PERSPECTIVE;
            for (int column : {0, 1})
                expectElement(p, 3, column, 0, mName, "a symmetric perspective");
            expectElement(p, 3, 2, -1, mName, "a symmetric perspective");
            expectElement(p, 0, 2, 0, mName, "a symmetric perspective");
            expectElement(p, 1, 2, 0, mName, "a symmetric perspective");
            // Element [1][1] is 1 / tan(fovY / 2), so a value of 1 means a field of view of pi /
            // 2.
            read.fovY = 2 * std::atan(1 / p[1][1]);
            const Real a = p[2][2], b = p[2][3];
            // Solves a = (far + near) / (near - far) and b = 2 * far * near / (near - far) for the
            // distances. With a = -2 and b = -3, near is -3 / -3 = 1 and far is -3 / -1 = 3. An a
            // of exactly -1 is the form without a far plane, where b is -2 * near.
            read.nearDistance = a == -1 ? -b / 2 : b / (a - 1);
            read.farDistance = a == -1 ? 0 : b / (a + 1);
            if (!(read.fovY > 0 && read.fovY < Math::PI && read.nearDistance > 0))
                ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                           "Projection matrix of camera '" + mName +
                               "' gives no field of view between 0 and pi, or no near distance "
                               "above 0 (a field of view of " +
                               formatReal(read.fovY) + " radians, a near distance of " +
                               formatReal(read.nearDistance) + ")",
                           "Camera::setCustomProjectionMatrix");
        } else {
            read.type = PT_ORTHOGRAPHIC;
            for (int column : {0, 1, 2})
                expectElement(p, 3, column, 0, mName, "orthographic");
            expectElement(p, 3, 3, 1, mName, "orthographic");
            expectElement(p, 0, 3, 0, mName, "a centred orthographic box");
            expectElement(p, 1, 3, 0, mName, "a centred orthographic box");
            // Inverts the orthographic terms of updateView. With [2][2] = -1 and [2][3] = -2, near
            // is -1 / -1 = 1 and far is -3 / -1 = 3.
            read.orthoHeight = 2 / p[1][1];
            read.nearDistance = (p[2][3] + 1) / p[2][2];
            read.farDistance = (p[2][3] - 1) / p[2][2];
            // Only the order of the two distances counts here; unlike in perspective, the near one
            // may be 0 or negative.
            if (!(read.orthoHeight > 0 && read.farDistance > read.nearDistance))
                ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                           "Projection matrix of camera '" + mName +
                               "' gives no box of a height above 0 with its far side beyond "
                               "the near one (a height of " +
                               formatReal(read.orthoHeight) + ", from " +
                               formatReal(read.nearDistance) + " to " +
                               formatReal(read.farDistance) + ")",
                           "Camera::setCustomProjectionMatrix");
        }
        // Holds for both kinds, since each has [0][0] equal to [1][1] divided by the aspect ratio:
        // 1.5 over 0.75 gives 2.
        read.aspect = p[1][1] / p[0][0];
        if (!(read.aspect > 0))
            ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                       "Projection matrix of camera '" + mName +
                           "' gives no aspect ratio above 0 (" + formatReal(read.aspect) + ")",
                       "Camera::setCustomProjectionMatrix");
        mCustom = read;
    }
    mCustomProjection = enable;
    mCustomProjectionMatrix = projection;
    mViewValid = false;
    updateFinite();
}

// The projection goes first because it is the one that can be refused; a throw then leaves the
// view matrix untouched too.
void Camera::setCustomMatrices(const float view[16], const float projection[16]) {
    setCustomProjectionMatrix(true, fromColumnMajor(projection));
    setCustomViewMatrix(true, fromColumnMajor(view));
}

// A matrix counts only while it is enabled. When the flag is false, isVisible and
// projectToViewport answer false and getCameraToViewportRay returns a ray with a NaN origin.
void Camera::updateFinite() {
    mFiniteMatrices = !(mCustomView && !isFinite(mCustomViewMatrix)) &&
                      !(mCustomProjection && !isFinite(mCustomProjectionMatrix));
}

// The reference is to the cached matrix, which a later call rebuilds after the camera or its node
// has changed.
const Matrix4& Camera::getViewMatrix() const {
    updateView();
    return mViewMatrix;
}

const Matrix4& Camera::getProjectionMatrix() const {
    updateView();
    return mProjMatrix;
}

const Plane& Camera::getFrustumPlane(FrustumPlane plane) const {
    updateView();
    return mPlanes[plane];
}

// Plane normals point into the frustum, so a sphere is out once its centre lies more than its
// radius behind one plane. With radius 2, a distance of -1.5 still passes and -2.5 is culled.
// culledBy gets the first such plane and is not written when the sphere is visible.
bool Camera::isVisible(const Sphere& sphere, FrustumPlane* culledBy) const {
    if (!mFiniteMatrices) {
        if (culledBy)
            *culledBy = FRUSTUM_PLANE_NEAR;
        return false;
    }
    updateView();
    const Real far = getFarClipDistance();
    for (int i = 0; i < 6; ++i) {
        if (i == FRUSTUM_PLANE_FAR && far == 0)
            continue;
        if (mPlanes[i].getDistance(sphere.getCenter()) < -sphere.getRadius()) {
            if (culledBy)
                *culledBy = FrustumPlane(i);
            return false;
        }
    }
    return true;
}

// A null box is never visible and leaves culledBy unwritten. An infinite box is visible, but only
// after the check for finite matrices.
bool Camera::isVisible(const AxisAlignedBox& box, FrustumPlane* culledBy) const {
    if (box.isNull())
        return false;
    if (!mFiniteMatrices) {
        if (culledBy)
            *culledBy = FRUSTUM_PLANE_NEAR;
        return false;
    }
    if (box.isInfinite())
        return true;
    updateView();
    const Real far = getFarClipDistance();
    Vector3 centre = box.getCenter();
    Vector3 half = box.getSize() * Real(0.5);
    for (int i = 0; i < 6; ++i) {
        if (i == FRUSTUM_PLANE_FAR && far == 0)
            continue;
        const Vector3& n = mPlanes[i].normal;
        // The box corner farthest along the normal decides.
        Real reach = std::fabs(n.x) * half.x + std::fabs(n.y) * half.y + std::fabs(n.z) * half.z;
        // With half size (1, 2, 3) and normal (0, 0, -1) the reach is 3: a centre at distance -2
        // is kept, one at -4 is culled.
        if (mPlanes[i].getDistance(centre) < -reach) {
            if (culledBy)
                *culledBy = FrustumPlane(i);
            return false;
        }
    }
    return true;
}

bool Camera::isVisible(const Vector3& point, FrustumPlane* culledBy) const {
    return isVisible(Sphere(point, 0), culledBy);
}

// Screen coordinates run from 0 to 1 with (0, 0) at the top left, hence the flipped y. The ray is
// in world space.
Ray Camera::getCameraToViewportRay(Real screenX, Real screenY) const {
    if (!mFiniteMatrices)
        return Ray(Vector3(std::numeric_limits<Real>::quiet_NaN()), Vector3::NEGATIVE_UNIT_Z);
    const Real aspect = getAspectRatio();
    if (getProjectionType() == PT_ORTHOGRAPHIC) {
        // Orthographic rays are parallel: the start moves across the window and the direction
        // stays. screenX 0.5 starts on the axis, screenX 1 at halfW to the right.
        Real halfH = getOrthoWindowHeight() * Real(0.5), halfW = halfH * aspect;
        Vector3 local((screenX * 2 - 1) * halfW, (1 - screenY * 2) * halfH, 0);
        return Ray(getDerivedPosition() + getDerivedOrientation() * local, getDerivedDirection());
    }
    // Perspective rays all start at the eye and pass through a point on the plane one unit ahead,
    // where the half height of the view is tanY.
    Real tanY = std::tan(getFOVy() * Real(0.5));
    Real tanX = tanY * aspect;
    Vector3 local((screenX * 2 - 1) * tanX, (1 - screenY * 2) * tanY, -1);
    return Ray(getDerivedPosition(), (getDerivedOrientation() * local).normalisedCopy());
}

bool Camera::projectToViewport(const Vector3& world, Real& screenX, Real& screenY) const {
    return projectToViewport(&world, 1, &screenX, &screenY);
}

// Stops at the first point that is not in front of the camera, with the results of the points
// before it already written. Results are not clamped: a point beside the view gives values outside
// 0 to 1 and still counts as success.
bool Camera::projectToViewport(const Vector3* world, std::size_t count, Real* screenX,
                               Real* screenY) const {
    if (!mFiniteMatrices)
        return false;
    updateView();
    const bool orthographic = getProjectionType() == PT_ORTHOGRAPHIC;
    const Real halfH = getOrthoWindowHeight() * Real(0.5), halfW = halfH * getAspectRatio();
    for (std::size_t i = 0; i < count; ++i) {
        Vector3 eye = mViewMatrix * world[i];
        // Points in front have negative z in camera space. The negated test also turns away NaN,
        // and z = 0 would divide by zero below.
        if (!(eye.z < 0))
            return false;
        if (orthographic) {
            screenX[i] = (eye.x / halfW + 1) * Real(0.5);
            screenY[i] = (1 - eye.y / halfH) * Real(0.5);
        } else {
            // mTanX and mTanY were set by updateView for the perspective case. For eye (1, 0, -2)
            // and mTanX 0.5, x is 1 / (2 * 0.5) = 1, so screenX is 1, the right edge.
            screenX[i] = (eye.x / (-eye.z * mTanX) + 1) * Real(0.5);
            screenY[i] = (1 - eye.y / (-eye.z * mTanY)) * Real(0.5);
        }
    }
    return true;
}

// A null box, which isVisible rejects, so a camera's own bounds never pass that test.
const AxisAlignedBox& Camera::getBoundingBox() const {
    return AxisAlignedBox::BOX_NULL;
}

void Camera::_updateRenderQueue(RenderQueue*) {}

void Camera::updateView() const {
    // Checked on every use, since the parent node may move without telling the camera; rebuilt
    // only when something it depends on changed.
    const ViewKey key{getDerivedPosition(),   getDerivedOrientation(), getFOVy(),
                      getNearClipDistance(),  getFarClipDistance(),    getAspectRatio(),
                      getOrthoWindowHeight(), getProjectionType()};
    // The key catches changes of position, orientation and lens; the flag catches a new custom
    // matrix, which may leave the key equal.
    if (mViewValid && key == mViewKey)
        return;
    mViewKey = key;
    mViewValid = true;
    const Vector3& position = key.position;
    const Quaternion& orientation = key.orientation;
    Quaternion inverse = orientation.Inverse();

    // The view undoes the camera's transform: a world point has the position taken off and is then
    // turned by the inverse rotation. For an unrotated camera at (0, 0, 5) the origin lands at (0,
    // 0, -5), in front.
    mViewMatrix.makeTransform(Vector3::ZERO, Vector3::UNIT_SCALE, inverse);
    mViewMatrix.setTrans(inverse * -position);

    Vector3 dir = orientation * Vector3::NEGATIVE_UNIT_Z;
    mProjMatrix = Matrix4::ZERO;
    if (key.type == PT_ORTHOGRAPHIC) {
        Real halfH = key.orthoHeight * Real(0.5), halfW = halfH * key.aspect;
        mProjMatrix[0][0] = 1 / halfW;
        mProjMatrix[1][1] = 1 / halfH;
        mProjMatrix[3][3] = 1;
        if (key.farDistance == 0) {
            // Without a far plane there is no range to spread depth over, so [2][2] stays 0 and
            // every point gets depth -1.
            mProjMatrix[2][3] = -1;
        } else {
            // Maps the near distance to depth -1 and the far one to 1. For near 1 and far 3 the
            // terms are -1 and -2, so z = -1 gives 1 - 2 = -1 and z = -3 gives 3 - 2 = 1.
            mProjMatrix[2][2] = 2 / (key.nearDistance - key.farDistance);
            mProjMatrix[2][3] =
                (key.farDistance + key.nearDistance) / (key.nearDistance - key.farDistance);
        }
        // Side planes are parallel to the view direction, halfW and halfH from its axis.
        const Vector3 normals[4] = {Vector3::UNIT_X, Vector3::NEGATIVE_UNIT_X,
                                    Vector3::NEGATIVE_UNIT_Y, Vector3::UNIT_Y};
        const Real reach[4] = {halfW, halfW, halfH, halfH};
        // The normals run left, right, top, bottom, and the plane enumerators from
        // FRUSTUM_PLANE_LEFT on must keep that order; the perspective branch depends on it as
        // well.
        for (int i = 0; i < 4; ++i) {
            Vector3 n = orientation * normals[i];
            mPlanes[FRUSTUM_PLANE_LEFT + i] = Plane(n, position - n * reach[i]);
        }
    } else {
        Real tanY = std::tan(key.fovY * Real(0.5));
        Real tanX = tanY * key.aspect;
        // Kept for projectToViewport, which divides by them; the orthographic branch leaves them
        // alone.
        mTanX = tanX;
        mTanY = tanY;
        Real f = 1 / tanY;
        mProjMatrix[0][0] = f / key.aspect;
        mProjMatrix[1][1] = f;
        mProjMatrix[3][2] = -1;
        if (key.farDistance == 0) {
            // These are the limits of the two formulas below as the far distance grows: -1 and -2
            // * near.
            mProjMatrix[2][2] = -1;
            mProjMatrix[2][3] = -2 * key.nearDistance;
        } else {
            mProjMatrix[2][2] =
                (key.farDistance + key.nearDistance) / (key.nearDistance - key.farDistance);
            mProjMatrix[2][3] =
                2 * key.farDistance * key.nearDistance / (key.nearDistance - key.farDistance);
        }
        // Side planes pass through the eye; their inward normals in camera space, made unit
        // length.
        Vector3 sides[4] = {Vector3(1, 0, -tanX), Vector3(-1, 0, -tanX), Vector3(0, -1, -tanY),
                            Vector3(0, 1, -tanY)};
        for (int i = 0; i < 4; ++i) {
            // Unit length matters because isVisible compares plane distances with a radius. With
            // tanX 1 the left normal is along (1, 0, -1): the point (-1, 0, -1) lies on the plane
            // and (-2, 0, -1) behind it.
            Vector3 n = orientation * sides[i].normalisedCopy();
            mPlanes[FRUSTUM_PLANE_LEFT + i] = Plane(n, position);
        }
    }
    // The near and far normals face each other, so that a point between the two planes has a
    // positive distance to both.
    mPlanes[FRUSTUM_PLANE_NEAR] = Plane(dir, position + dir * key.nearDistance);
    if (key.farDistance == 0)
        mPlanes[FRUSTUM_PLANE_FAR] = Plane(-dir, Math::POS_INFINITY);
    else
        mPlanes[FRUSTUM_PLANE_FAR] = Plane(-dir, position + dir * key.farDistance);
    // The host's own matrices are used as given; the planes come from what was read from them.
    if (mCustomView)
        mViewMatrix = mCustomViewMatrix;
    if (mCustomProjection)
        mProjMatrix = mCustomProjectionMatrix;
}

} // namespace Orv
