#pragma once
#include "Orv/AxisAlignedBox.h"
#include "Orv/Math.h"
#include "Orv/MapIterator.h"
#include "Orv/MovableObject.h"

namespace Orv {

class LabelObject;

/// A named group of label objects, attached by the host to one of its scene nodes like any
/// movable object; object positions are relative to that node. Made and owned by the manager.
class ORV_EXPORT LabelSet : public MovableObject {
public:
    using LabelObjectMap = std::map<String, LabelObject*>;
    using LabelObjectIterator = MapIterator<LabelObjectMap>;

    /// A new object, or the existing one of that name.
    LabelObject* createLabelObject(const String& name);
    /// The same under the name "Noname_" + the set's next number.
    LabelObject* createLabelObject();
    LabelObject* getLabelObject(const String& name);
    /// Found by the object's name: a live object of another set, or null, changes nothing.
    void removeLabelObject(LabelObject* object);
    void removeLabelObject(const String& name);
    void removeAllLabelObject();
    LabelObjectIterator getLabelObjectIterator();
    unsigned int numLabelObject() const;
    /// The box and radius become those around the objects' positions now, and the parent node
    /// is told; they are computed at their next read. Objects at a position with a non-finite
    /// component stay out.
    void updateBounds();
    /// The manager removes and destroys this set; it is gone when release returns.
    void release();

    /// Sets the clip distances of every object now in the set.
    void setFarClipDist(float dist);
    void setNearClipDist(float dist);
    /// Billboards turn about the common direction instead of facing the camera fully.
    void setEnableComDir(bool enable);
    void setComDir(const Vector3& dir);
    void setComDir(float x, float y, float z);

    const String& getName() const override;
    const String& getMovableType() const override;
    void _notifyCurrentCamera(Camera* camera) override;
    const AxisAlignedBox& getBoundingBox() const override;
    Real getBoundingRadius() const override;
    /// Adds nothing: the renderer draws every set through its manual-render hook.
    void _updateRenderQueue(RenderQueue* queue) override;

protected:
    friend class LabelManager;
    friend class LabelRenderer;
    friend struct LabelTestAccess;

    explicit LabelSet(const String& name);
    /// Copies share the original's children: only one of the two may ever be destroyed.
    LabelSet(const LabelSet&) = default;
    LabelSet& operator=(const LabelSet&) = default;
    ~LabelSet() override;

    /// Whether the object is visible, at a finite position and within its clip distances from the
    /// camera; writes the distance (world units) and the world position whenever the object is
    /// visible and finite. False for a set that is not attached.
    bool camVisible(Camera* camera, LabelObject* object, float& distance, Vector3& worldPosition);
    /// The objects in name order as one flat list, for the renderer's walk of every frame;
    /// rebuilt after the registry changed.
    const std::vector<LabelObject*>& objectsInNameOrder() const;

    /// Node-space positions gathered for the bounds: their extent and largest squared length.
    struct PositionExtent {
        Vector3 low = Vector3(Math::POS_INFINITY);
        Vector3 high = Vector3(Math::NEG_INFINITY);
        Real largestSquared = -1; ///< below 0 while no position was added
        /// Leaves out a position with a non-finite component.
        void add(const Vector3& position);
    };
    /// Brings the box and radius up to the last updateBounds, if one is pending.
    void settleBounds() const;
    /// Before `object` leaves: pending bounds still cover it, as they did when they were asked.
    void keepInPendingBounds(const LabelObject* object);

    String mName;
    LabelObjectMap mLabelObjects;        ///< owned objects
    mutable AxisAlignedBox mBoundingBox; ///< node space, widened by 1 on every side
    mutable float mBoundingRadius = 0;   ///< world units from the node's origin
    mutable bool mBoundsPending = false; ///< an updateBounds waits for the next read
    PositionExtent mLeftExtent;          ///< of objects removed while bounds were pending
    bool mEnableComDir = false;
    Vector3 mComDir;
    uint32 mNonameIndex = 0;
    Vector3 mRightAxis; ///< billboard axes of the current frame, in world space
    Vector3 mUpAxis;
    mutable std::vector<LabelObject*> mObjectOrder; ///< not owned: mLabelObjects' in name order
    mutable bool mObjectOrderStale = true;

    static String msMovableType; ///< "LabelSet"
};

} // namespace Orv
