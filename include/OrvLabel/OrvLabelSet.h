#pragma once
#include "Orv/AxisAlignedBox.h"
#include "Orv/MapIterator.h"
#include "Orv/Math.h"
#include "Orv/MovableObject.h"
#include "OrvLabel/OrvLabelAnchor.h"
#include "OrvLabel/OrvLabelDistanceRule.h"

#include <vector>

namespace Orv {

class LabelManager;
class LabelObject;

/// A named group of label objects, attached by the host to one of its scene nodes like any
/// movable object; object positions are relative to that node. Made and owned by the manager.
class ORV_EXPORT LabelSet : public MovableObject {
public:
    /// The objects by name, ordered byte-wise; the objects are owned by the set.
    using LabelObjectMap = std::map<String, LabelObject*>;
    /// Walks the objects in name order; invalidated when an object is created or removed.
    using LabelObjectIterator = MapIterator<LabelObjectMap>;

    /// A new object at the node's origin, owned by the set, or the existing one of that name
    /// unchanged; recomputes the set's bounds.
    LabelObject* createLabelObject(const String& name);
    /// The same under the name "Noname_" + the set's next number.
    LabelObject* createLabelObject();
    /// The object of that name, or null.
    LabelObject* getLabelObject(const String& name);
    /// Destroys the object with its units, found by its name: a live object of another set, or
    /// null, is ignored. Pointers to it become invalid. The bounds stay as they were until the
    /// next recompute.
    void removeLabelObject(LabelObject* object);
    /// The same by name; an unknown name does nothing.
    void removeLabelObject(const String& name);
    /// Destroys every object, in name order.
    void removeAllLabelObject();
    /// The objects in byte-wise name order.
    LabelObjectIterator getLabelObjectIterator();
    /// Objects in the set.
    unsigned int numLabelObject() const;
    /// The box and radius become those around the objects' positions now, and the parent node
    /// is told; they are computed at their next read. Objects at a position with a non-finite
    /// component stay out.
    void updateBounds();
    /// The manager removes and destroys this set; it is gone when release returns.
    void release();

    /// Sets the far clip distance (world units) of every object now in the set; objects made
    /// later keep the default, 1,000,000.
    void setFarClipDist(float dist);
    /// Sets the near clip distance (world units) of every object now in the set; objects made
    /// later keep the default, 10.
    void setNearClipDist(float dist);
    /// Billboards turn about the common direction instead of facing the camera fully.
    void setEnableComDir(bool enable);
    /// The common direction, in the node's space (turned with the node); +Z at first. Its length
    /// scales the labels' height.
    void setComDir(const Vector3& dir);
    /// The same from components.
    void setComDir(float x, float y, float z);
    /// Off at first: the set's labels are drawn over everything. On: each label is tested once
    /// against the scene's depth at its object's position and is hidden, or drawn whole. The
    /// test runs on the GPU: hidden labels are still chosen, hold their cells and are picked.
    void setDepthCheck(bool enable) { mDepthCheck = enable; }
    /// Whether the set's labels are tested against the scene's depth.
    bool getDepthCheck() const { return mDepthCheck; }

    /// With decluttering on, this set's objects are drawn where they meet others, and still
    /// keep others away (false at first).
    void setAllowOverlap(bool allow) { mAllowOverlap = allow; }
    /// See setAllowOverlap().
    bool getAllowOverlap() const { return mAllowOverlap; }
    /// With decluttering on, this set's objects keep nobody away (false at first).
    void setIgnorePlacement(bool ignore) { mIgnorePlacement = ignore; }
    /// See setIgnorePlacement().
    bool getIgnorePlacement() const { return mIgnorePlacement; }

    /// The places the text of this set's objects may hang at, for every object without a list
    /// of its own (see LabelObject::setTextAnchors); empty (at first) for none. Stored as given.
    void setTextAnchors(const std::vector<LabelAnchor>& anchors);
    /// See setTextAnchors().
    const std::vector<LabelAnchor>& getTextAnchors() const { return mTextAnchors; }
    /// The scale by camera distance of the set's objects without a rule of their own (see
    /// LabelObject::setScaleByDistance, which also says what throws). Off at first.
    void setScaleByDistance(float nearDistance, float nearScale, float farDistance, float farScale);
    /// Turns the set's scale rule off.
    void clearScaleByDistance();
    /// See setScaleByDistance().
    const LabelDistanceRule& getScaleByDistance() const { return mScaleByDistance; }
    /// The opacity by camera distance of the set's objects without a rule of their own (see
    /// LabelObject::setOpacityByDistance). Off at first.
    void setOpacityByDistance(float nearDistance, float nearOpacity, float farDistance,
                              float farOpacity);
    /// Turns the set's opacity rule off.
    void clearOpacityByDistance();
    /// See setOpacityByDistance().
    const LabelDistanceRule& getOpacityByDistance() const { return mOpacityByDistance; }
    /// The world units inside their near and far clip distances over which the set's objects
    /// without a band of their own fade out (see LabelObject::setClipFadeBand); 0 at first.
    void setClipFadeBand(float worldUnits);
    /// See setClipFadeBand().
    float getClipFadeBand() const { return mClipFadeBand; }

    /// The set's name, unique in the manager.
    const String& getName() const override;
    /// "LabelSet".
    const String& getMovableType() const override;
    /// Does nothing: the render pass reads the camera it is handed.
    void _notifyCurrentCamera(Camera* camera) override;
    /// Around the objects' positions, widened by 1 on every side, in the node's space; null for
    /// an empty set. As of the last recompute (creating or moving an object, updateBounds());
    /// objects at a non-finite position stay out.
    const AxisAlignedBox& getBoundingBox() const override;
    /// The farthest object's distance from the node's origin, as of the last recompute.
    Real getBoundingRadius() const override;
    /// Adds nothing: the renderer draws every set through its manual-render hook.
    void _updateRenderQueue(RenderQueue* queue) override;

protected:
    /// \cond internal
    friend class LabelManager;
    friend class LabelObject;
    friend class LabelUnit;
    friend class LabelRenderer;
    friend class LabelSelection;
    friend class LabelPlacement;
    friend struct LabelTreeAccess;
    friend struct LabelBlocks;
    friend struct DistanceRules;
    friend struct TextAnchors;
    friend struct LabelTestAccess;

    explicit LabelSet(const String& name);
    /// A copy would have no render state behind it and would share the original's children.
    LabelSet(const LabelSet&) = delete;
    LabelSet& operator=(const LabelSet&) = delete;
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
    /// Its text anchors or distance rules changed: the tree's listener hears of it.
    void displayRulesChanged();
    /// Destroys an object the registry has just let go of, its bounds kept pending.
    void destroyRemoved(LabelObject* object);

    String mName;
    LabelManager* mManager = nullptr;    ///< not owned: the owner, set as it enters the set
    LabelObjectMap mLabelObjects;        ///< owned objects
    mutable AxisAlignedBox mBoundingBox; ///< node space, widened by 1 on every side
    mutable float mBoundingRadius = 0;   ///< world units from the node's origin
    mutable bool mBoundsPending = false; ///< an updateBounds waits for the next read
    PositionExtent mLeftExtent;          ///< of objects removed while bounds were pending
    bool mEnableComDir = false;
    Vector3 mComDir;
    bool mDepthCheck = false;
    uint32 mNonameIndex = 0;
    mutable std::vector<LabelObject*> mObjectOrder; ///< not owned: mLabelObjects' in name order
    mutable bool mObjectOrderStale = true;
    bool mAllowOverlap = false;
    bool mIgnorePlacement = false;
    std::vector<LabelAnchor> mTextAnchors;
    LabelDistanceRule mScaleByDistance;
    LabelDistanceRule mOpacityByDistance;
    float mClipFadeBand = 0; ///< world units

    static String msMovableType; ///< "LabelSet"
    /// \endcond
};

} // namespace Orv
