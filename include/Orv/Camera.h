#pragma once
#include "Orv/MovableObject.h"
#include "Orv/Plane.h"
#include "Orv/Ray.h"

namespace Orv {

/// The six planes that bound a camera's view.
enum FrustumPlane {
    FRUSTUM_PLANE_NEAR = 0,   ///< at the near clip distance
    FRUSTUM_PLANE_FAR = 1,    ///< at the far clip distance (none when it is 0)
    FRUSTUM_PLANE_LEFT = 2,   ///< the view's left edge
    FRUSTUM_PLANE_RIGHT = 3,  ///< the view's right edge
    FRUSTUM_PLANE_TOP = 4,    ///< the view's top edge
    FRUSTUM_PLANE_BOTTOM = 5, ///< the view's bottom edge
};

/// How a camera maps its view volume to the viewport.
enum ProjectionType {
    PT_ORTHOGRAPHIC = 0, ///< a box: sizes on screen do not change with distance
    PT_PERSPECTIVE = 1,  ///< a pyramid from the eye, opening by the field of view
};

/// A camera, perspective unless told otherwise. It looks along its local -Z with local +Y up and
/// may hang on a scene node, which then carries it. Angles are in radians, distances in world
/// units.
class ORV_EXPORT Camera : public MovableObject {
public:
    /// Hears of a camera's destruction, so that nothing keeps a pointer to it.
    class ORV_EXPORT Listener {
    public:
        virtual ~Listener();
        /// Called once from the camera's destructor; the camera is still readable, but it is out
        /// of every viewport already and no viewport takes it again.
        virtual void cameraDestroyed(Camera* camera) = 0;
    };

    /// Made by SceneManager::createCamera, which owns it: at the origin looking along -Z, 45
    /// degrees vertical field of view, near 0.1, far 100,000.
    Camera(const String& name, SceneManager* creator);
    /// Detaches itself from every viewport of the Root's targets, tells its listeners, then
    /// leaves its node.
    ~Camera() override;

    /// Listeners are not owned; one added twice hears once.
    void addListener(Listener* listener);
    /// Safe from within cameraDestroyed; a listener not added is ignored.
    void removeListener(Listener* listener);

    /// "Camera".
    const String& getMovableType() const override;
    /// The scene manager that made and owns the camera.
    SceneManager* getSceneManager() const { return mSceneManager; }

    /// Position in the parent node's space (world space when detached).
    void setPosition(const Vector3& position);
    /// The same from components.
    void setPosition(Real x, Real y, Real z) { setPosition(Vector3(x, y, z)); }
    /// Position in the parent node's space.
    const Vector3& getPosition() const { return mPosition; }
    /// Orientation relative to the parent node.
    void setOrientation(const Quaternion& orientation);
    /// Orientation relative to the parent node.
    const Quaternion& getOrientation() const { return mOrientation; }
    /// Turns the camera to look along dir, keeping world +Y (the yaw axis) up where possible.
    void setDirection(const Vector3& dir);
    /// Turns the camera towards a world point, as setDirection() does.
    void lookAt(const Vector3& target);
    /// Rotations about the camera's own axes.
    void roll(Real angle);
    /// About the camera's up axis.
    void yaw(Real angle);
    /// About the camera's right axis.
    void pitch(Real angle);
    /// By q, in the camera's own frame.
    void rotate(const Quaternion& q);

    /// Local -Z turned by the orientation: the view direction relative to the parent node.
    Vector3 getDirection() const;
    /// Local +Y turned by the orientation, relative to the parent node.
    Vector3 getUp() const;
    /// Local +X turned by the orientation, relative to the parent node.
    Vector3 getRight() const;
    /// World values, through the parent node when attached.
    const Vector3& getDerivedPosition() const;
    /// World orientation; the reference is valid until the next call.
    const Quaternion& getDerivedOrientation() const;
    /// World view direction, unit length.
    Vector3 getDerivedDirection() const;
    /// World up, unit length.
    Vector3 getDerivedUp() const;
    /// World right, unit length.
    Vector3 getDerivedRight() const;

    /// PT_PERSPECTIVE at first.
    void setProjectionType(ProjectionType type);
    /// See setProjectionType(); with a custom projection matrix, the matrix's kind.
    ProjectionType getProjectionType() const {
        return mCustomProjection ? mCustom.type : mProjectionType;
    }
    /// Height of an orthographic camera's view box, world units (100 at first); its width is
    /// that times the aspect ratio. Values that are not finite and above 0 throw.
    void setOrthoWindowHeight(Real height);
    /// World units.
    Real getOrthoWindowHeight() const {
        return mCustomProjection ? mCustom.orthoHeight : mOrthoHeight;
    }
    /// The view box's width: its height times the aspect ratio.
    Real getOrthoWindowWidth() const { return getOrthoWindowHeight() * getAspectRatio(); }

    /// Vertical field of view in radians, above 0 and below pi (else Exception).
    void setFOVy(Real angle);
    /// Vertical field of view in radians.
    Real getFOVy() const { return mCustomProjection ? mCustom.fovY : mFOVy; }
    /// World units; 0 or less throws Exception.
    void setNearClipDistance(Real distance);
    /// World units.
    Real getNearClipDistance() const { return mCustomProjection ? mCustom.nearDistance : mNear; }
    /// 0 means infinitely far.
    void setFarClipDistance(Real distance);
    /// World units; 0 is infinitely far.
    Real getFarClipDistance() const { return mCustomProjection ? mCustom.farDistance : mFar; }
    /// Width over height of the view.
    void setAspectRatio(Real ratio);
    /// Width over height; the last viewport's when automatic.
    Real getAspectRatio() const { return mCustomProjection ? mCustom.aspect : mAspect; }
    /// Take the aspect ratio from the viewport at every render (on by default).
    void setAutoAspectRatio(bool autoRatio) { mAutoAspect = autoRatio; }
    /// See setAutoAspectRatio().
    bool getAutoAspectRatio() const { return mAutoAspect; }

    /// From now on the view is `view` (world to camera space, a rotation and a translation, as
    /// a GL program keeps it): the derived position, orientation and directions, the frustum,
    /// rays and projections follow it, and the position, orientation and node are not read.
    /// False goes back to them. A matrix with an element that is not finite leaves the camera
    /// seeing nothing (no sphere, box or point is visible, rays are not finite) until a finite
    /// one comes.
    void setCustomViewMatrix(bool enable, const Matrix4& view = Matrix4::IDENTITY);
    /// Whether setCustomViewMatrix() is in force.
    bool isCustomViewMatrixEnabled() const { return mCustomView; }
    /// From now on the projection is `projection`, GL's convention (clip z from -1 to 1): a
    /// symmetric perspective (an infinite far plane allowed) or an orthographic box centred on
    /// the view axis. The projection type, field of view, aspect ratio, near and far distances
    /// and orthographic height are read from it (the automatic aspect ratio and the setters no
    /// longer count); false goes back to them. A matrix that is neither kind, or off-centre,
    /// throws Exception naming the element; one with an element that is not finite leaves the
    /// camera seeing nothing, as setCustomViewMatrix() says.
    void setCustomProjectionMatrix(bool enable, const Matrix4& projection = Matrix4::IDENTITY);
    /// Whether setCustomProjectionMatrix() is in force.
    bool isCustomProjectionMatrixEnabled() const { return mCustomProjection; }
    /// Both custom matrices from GL's column-major arrays of 16 floats (element [c * 4 + r] is
    /// row r, column c), as glUniformMatrix4fv takes them without transposing.
    void setCustomMatrices(const float view[16], const float projection[16]);
    /// Whether the custom matrices in force are all finite: false means the camera sees nothing.
    bool hasFiniteMatrices() const { return mFiniteMatrices; }

    /// World to camera space; the reference is valid until the camera or its node changes.
    const Matrix4& getViewMatrix() const;
    /// OpenGL convention: clip z from -1 (near) to 1 (far). An orthographic camera without a far
    /// limit puts every depth at -1.
    const Matrix4& getProjectionMatrix() const;
    /// The six frustum planes in world space, normals pointing inwards.
    const Plane& getFrustumPlane(FrustumPlane plane) const;

    using MovableObject::isVisible;
    /// Whether any part of the sphere lies inside the frustum; culledBy receives the plane that
    /// rejected it, when not null.
    bool isVisible(const Sphere& sphere, FrustumPlane* culledBy = nullptr) const;
    /// Null boxes are never visible, infinite ones always.
    bool isVisible(const AxisAlignedBox& box, FrustumPlane* culledBy = nullptr) const;
    /// Whether the world point lies inside the frustum; culledBy as above.
    bool isVisible(const Vector3& point, FrustumPlane* culledBy = nullptr) const;

    /// The ray from the camera through a viewport point: (0, 0) is the top-left corner of the
    /// viewport, (1, 1) the bottom-right; direction of unit length. An orthographic camera's rays
    /// all run along its direction, from the point of its plane under the viewport point.
    Ray getCameraToViewportRay(Real screenX, Real screenY) const;
    /// Where a world point lands in the viewport, in the same 0..1 coordinates; false when the
    /// point lies behind the camera.
    bool projectToViewport(const Vector3& world, Real& screenX, Real& screenY) const;
    /// The same for `count` points, the camera's state read once: writes screenX[i] and
    /// screenY[i] for each; false, with the rest unwritten, at the first point behind the camera.
    bool projectToViewport(const Vector3* world, std::size_t count, Real* screenX,
                           Real* screenY) const;

    /// The viewport the camera was last rendered through, or null.
    Viewport* getViewport() const { return mLastViewport; }
    /// Told by the viewport as it renders through the camera; not owned.
    void _notifyViewport(Viewport* viewport) { mLastViewport = viewport; }
    /// True from the start of the destructor: a viewport given the camera then gets none.
    bool _isBeingDestroyed() const { return mDestroying; }

    /// Null: a camera bounds nothing.
    const AxisAlignedBox& getBoundingBox() const override;
    /// 0.
    Real getBoundingRadius() const override { return 0; }
    /// Adds nothing.
    void _updateRenderQueue(RenderQueue* queue) override;

private:
    void updateView() const;
    /// What the frustum and the projections read: the custom projection's, else the setters'.
    struct Projection {
        ProjectionType type = PT_PERSPECTIVE;
        Real fovY = 0, aspect = 0, nearDistance = 0, farDistance = 0, orthoHeight = 0;
    };

    /// Whether both the custom view and the custom projection in force are finite.
    void updateFinite();

    SceneManager* mSceneManager; ///< not owned
    Vector3 mPosition;
    Quaternion mOrientation;
    Real mFOVy;
    Real mNear = 0.1f;
    Real mFar = 100000.0f;
    Real mAspect = 4.0f / 3.0f;
    ProjectionType mProjectionType = PT_PERSPECTIVE;
    Real mOrthoHeight = 100;
    bool mAutoAspect = true;
    Viewport* mLastViewport = nullptr; ///< not owned; cleared when that viewport goes
    std::vector<Listener*> mListeners; ///< not owned
    bool mDestroying = false;
    bool mCustomView = false;
    bool mCustomProjection = false;
    bool mFiniteMatrices = true;
    Matrix4 mCustomViewMatrix;
    Matrix4 mCustomProjectionMatrix;
    Vector3 mCustomPosition;       ///< the eye of mCustomViewMatrix, world units
    Quaternion mCustomOrientation; ///< the camera's axes in mCustomViewMatrix
    Projection mCustom;            ///< read from mCustomProjectionMatrix

    mutable Vector3 mDerivedPosition;
    mutable Quaternion mDerivedOrientation;
    /// What the matrices and planes were last computed from.
    struct ViewKey {
        Vector3 position;
        Quaternion orientation;
        Real fovY = 0, nearDistance = 0, farDistance = 0, aspect = 0, orthoHeight = 0;
        ProjectionType type = PT_PERSPECTIVE;
        bool operator==(const ViewKey& k) const {
            return position == k.position && orientation == k.orientation && fovY == k.fovY &&
                   nearDistance == k.nearDistance && farDistance == k.farDistance &&
                   aspect == k.aspect && orthoHeight == k.orthoHeight && type == k.type;
        }
    };
    mutable ViewKey mViewKey;
    mutable bool mViewValid = false;
    mutable Matrix4 mViewMatrix;
    mutable Matrix4 mProjMatrix;
    mutable Real mTanX = 0, mTanY = 0; ///< of half the field of view, with mViewMatrix
    mutable Plane mPlanes[6];
};

} // namespace Orv
