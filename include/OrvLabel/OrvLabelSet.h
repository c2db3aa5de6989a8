#pragma once
#include "Orv/AxisAlignedBox.h"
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
    void removeLabelObject(LabelObject* object);
    void removeLabelObject(const String& name);
    void removeAllLabelObject();
    LabelObjectIterator getLabelObjectIterator();
    unsigned int numLabelObject() const;
    /// Recomputes the box and radius around the objects' positions and tells the parent node.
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
    /// Off at first: the set's labels are drawn over everything. On: each label is tested once
    /// against the scene's depth at its object's position and is hidden, or drawn whole. The
    /// test runs on the GPU: hidden labels are still chosen, hold their cells and are picked.
    void setDepthCheck(bool enable) { mDepthCheck = enable; }
    bool getDepthCheck() const { return mDepthCheck; }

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

    /// Whether the object is visible and within its clip distances from the camera; writes the
    /// distance (world units) and the world position whenever the object is visible. False for a
    /// set that is not attached.
    bool camVisible(Camera* camera, LabelObject* object, float& distance, Vector3& worldPosition);
    /// The objects in name order as one flat list, for the renderer's walk of every frame;
    /// rebuilt after the registry changed.
    const std::vector<LabelObject*>& objectsInNameOrder();

    String mName;
    LabelObjectMap mLabelObjects; ///< owned objects
    AxisAlignedBox mBoundingBox;  ///< node space, widened by 1 on every side
    float mBoundingRadius = 0;    ///< world units from the node's origin
    bool mEnableComDir = false;
    Vector3 mComDir;
    bool mDepthCheck = false;
    uint32 mNonameIndex = 0;
    Vector3 mRightAxis; ///< billboard axes of the current frame, in world space
    Vector3 mUpAxis;
    std::vector<LabelObject*> mObjectOrder; ///< not owned: mLabelObjects' objects in name order
    bool mObjectOrderStale = true;

    static String msMovableType; ///< "LabelSet"
};

} // namespace Orv
