// Camera: position and orientation (local and derived through its node), projection, frustum
// planes, visibility tests and the ray through a viewport point.
#include "Orv/Camera.h"

#include "Orv/Exception.h"
#include "Orv/Math.h"
#include "Orv/Node.h"
#include "Orv/Root.h"

#include <algorithm>
#include <cmath>

namespace Orv {

namespace {

const String kMovableType = "Camera";

// The world rotation that looks along dir (unit length) with yawAxis as near to up as it goes;
// when dir is parallel to yawAxis the right axis is taken from `right`.
Quaternion lookRotation(const Vector3& dir, const Vector3& yawAxis, const Vector3& right) {
    Vector3 zAxis = -dir;
    Vector3 xAxis = yawAxis.crossProduct(zAxis);
    if (xAxis.normalise() < Real(1e-6)) {
        xAxis = right - zAxis * right.dotProduct(zAxis);
        if (xAxis.normalise() < Real(1e-6))
            xAxis = Vector3::UNIT_X;
    }
    Vector3 yAxis = zAxis.crossProduct(xAxis);
    return Quaternion::fromAxes(xAxis, yAxis, zAxis);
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
    for (Listener* listener : listeners)
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            listener->cameraDestroyed(this);
}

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

void Camera::setDirection(const Vector3& dir) {
    if (dir.squaredLength() == 0)
        return;
    Quaternion world = lookRotation(dir.normalisedCopy(), Vector3::UNIT_Y, getDerivedRight());
    mOrientation = mParentNode ? mParentNode->_getDerivedOrientation().Inverse() * world : world;
    mOrientation.normalise();
}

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

void Camera::rotate(const Quaternion& q) {
    mOrientation = mOrientation * q;
    mOrientation.normalise();
}

Vector3 Camera::getDirection() const {
    return mOrientation * Vector3::NEGATIVE_UNIT_Z;
}

Vector3 Camera::getUp() const {
    return mOrientation * Vector3::UNIT_Y;
}

Vector3 Camera::getRight() const {
    return mOrientation * Vector3::UNIT_X;
}

const Vector3& Camera::getDerivedPosition() const {
    mDerivedPosition = mParentNode ? mParentNode->_getFullTransform() * mPosition : mPosition;
    return mDerivedPosition;
}

const Quaternion& Camera::getDerivedOrientation() const {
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
    if (!(angle > 0 && angle < Math::PI))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Field of view of camera '" + mName + "' must lie between 0 and pi radians",
                   "Camera::setFOVy");
    mFOVy = angle;
}

void Camera::setProjectionType(ProjectionType type) {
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
    if (!(distance > 0))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Near clip distance of camera '" + mName + "' must be above 0",
                   "Camera::setNearClipDistance");
    mNear = distance;
}

void Camera::setFarClipDistance(Real distance) {
    mFar = distance;
}

void Camera::setAspectRatio(Real ratio) {
    mAspect = ratio;
}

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

bool Camera::isVisible(const Sphere& sphere, FrustumPlane* culledBy) const {
    updateView();
    for (int i = 0; i < 6; ++i) {
        if (i == FRUSTUM_PLANE_FAR && mFar == 0)
            continue;
        if (mPlanes[i].getDistance(sphere.getCenter()) < -sphere.getRadius()) {
            if (culledBy)
                *culledBy = FrustumPlane(i);
            return false;
        }
    }
    return true;
}

bool Camera::isVisible(const AxisAlignedBox& box, FrustumPlane* culledBy) const {
    if (box.isNull())
        return false;
    if (box.isInfinite())
        return true;
    updateView();
    Vector3 centre = box.getCenter();
    Vector3 half = box.getSize() * Real(0.5);
    for (int i = 0; i < 6; ++i) {
        if (i == FRUSTUM_PLANE_FAR && mFar == 0)
            continue;
        const Vector3& n = mPlanes[i].normal;
        // The box corner farthest along the normal decides.
        Real reach = std::fabs(n.x) * half.x + std::fabs(n.y) * half.y + std::fabs(n.z) * half.z;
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

Ray Camera::getCameraToViewportRay(Real screenX, Real screenY) const {
    if (mProjectionType == PT_ORTHOGRAPHIC) {
        Real halfH = mOrthoHeight * Real(0.5), halfW = halfH * mAspect;
        Vector3 local((screenX * 2 - 1) * halfW, (1 - screenY * 2) * halfH, 0);
        return Ray(getDerivedPosition() + getDerivedOrientation() * local, getDerivedDirection());
    }
    Real tanY = std::tan(mFOVy * Real(0.5));
    Real tanX = tanY * mAspect;
    Vector3 local((screenX * 2 - 1) * tanX, (1 - screenY * 2) * tanY, -1);
    return Ray(getDerivedPosition(), (getDerivedOrientation() * local).normalisedCopy());
}

bool Camera::projectToViewport(const Vector3& world, Real& screenX, Real& screenY) const {
    return projectToViewport(&world, 1, &screenX, &screenY);
}

bool Camera::projectToViewport(const Vector3* world, std::size_t count, Real* screenX,
                               Real* screenY) const {
    updateView();
    const bool orthographic = mProjectionType == PT_ORTHOGRAPHIC;
    const Real halfH = mOrthoHeight * Real(0.5), halfW = halfH * mAspect;
    for (std::size_t i = 0; i < count; ++i) {
        Vector3 eye = mViewMatrix * world[i];
        if (!(eye.z < 0))
            return false;
        if (orthographic) {
            screenX[i] = (eye.x / halfW + 1) * Real(0.5);
            screenY[i] = (1 - eye.y / halfH) * Real(0.5);
        } else {
            screenX[i] = (eye.x / (-eye.z * mTanX) + 1) * Real(0.5);
            screenY[i] = (1 - eye.y / (-eye.z * mTanY)) * Real(0.5);
        }
    }
    return true;
}

const AxisAlignedBox& Camera::getBoundingBox() const {
    return AxisAlignedBox::BOX_NULL;
}

void Camera::_updateRenderQueue(RenderQueue*) {}

void Camera::updateView() const {
    // Checked on every use, since the parent node may move without telling the camera; rebuilt
    // only when something it depends on changed.
    const ViewKey key{getDerivedPosition(), getDerivedOrientation(), mFOVy, mNear, mFar, mAspect,
                      mOrthoHeight,         mProjectionType};
    if (mViewValid && key == mViewKey)
        return;
    mViewKey = key;
    mViewValid = true;
    const Vector3& position = key.position;
    const Quaternion& orientation = key.orientation;
    Quaternion inverse = orientation.Inverse();

    mViewMatrix.makeTransform(Vector3::ZERO, Vector3::UNIT_SCALE, inverse);
    mViewMatrix.setTrans(inverse * -position);

    Vector3 dir = orientation * Vector3::NEGATIVE_UNIT_Z;
    mProjMatrix = Matrix4::ZERO;
    if (mProjectionType == PT_ORTHOGRAPHIC) {
        Real halfH = mOrthoHeight * Real(0.5), halfW = halfH * mAspect;
        mProjMatrix[0][0] = 1 / halfW;
        mProjMatrix[1][1] = 1 / halfH;
        mProjMatrix[3][3] = 1;
        if (mFar == 0) {
            mProjMatrix[2][3] = -1;
        } else {
            mProjMatrix[2][2] = 2 / (mNear - mFar);
            mProjMatrix[2][3] = (mFar + mNear) / (mNear - mFar);
        }
        // Side planes are parallel to the view direction, halfW and halfH from its axis.
        const Vector3 normals[4] = {Vector3::UNIT_X, Vector3::NEGATIVE_UNIT_X,
                                    Vector3::NEGATIVE_UNIT_Y, Vector3::UNIT_Y};
        const Real reach[4] = {halfW, halfW, halfH, halfH};
        for (int i = 0; i < 4; ++i) {
            Vector3 n = orientation * normals[i];
            mPlanes[FRUSTUM_PLANE_LEFT + i] = Plane(n, position - n * reach[i]);
        }
    } else {
        Real tanY = std::tan(mFOVy * Real(0.5));
        Real tanX = tanY * mAspect;
        mTanX = tanX;
        mTanY = tanY;
        Real f = 1 / tanY;
        mProjMatrix[0][0] = f / mAspect;
        mProjMatrix[1][1] = f;
        mProjMatrix[3][2] = -1;
        if (mFar == 0) {
            mProjMatrix[2][2] = -1;
            mProjMatrix[2][3] = -2 * mNear;
        } else {
            mProjMatrix[2][2] = (mFar + mNear) / (mNear - mFar);
            mProjMatrix[2][3] = 2 * mFar * mNear / (mNear - mFar);
        }
        // Side planes pass through the eye; their inward normals in camera space, made unit
        // length.
        Vector3 sides[4] = {Vector3(1, 0, -tanX), Vector3(-1, 0, -tanX), Vector3(0, -1, -tanY),
                            Vector3(0, 1, -tanY)};
        for (int i = 0; i < 4; ++i) {
            Vector3 n = orientation * sides[i].normalisedCopy();
            mPlanes[FRUSTUM_PLANE_LEFT + i] = Plane(n, position);
        }
    }
    mPlanes[FRUSTUM_PLANE_NEAR] = Plane(dir, position + dir * mNear);
    if (mFar == 0)
        mPlanes[FRUSTUM_PLANE_FAR] = Plane(-dir, Math::POS_INFINITY);
    else
        mPlanes[FRUSTUM_PLANE_FAR] = Plane(-dir, position + dir * mFar);
}

} // namespace Orv
