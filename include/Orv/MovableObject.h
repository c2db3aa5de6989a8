#pragma once
#include "Orv/AxisAlignedBox.h"
#include "Orv/Sphere.h"

namespace Orv {

/// Something that can be attached to a scene node: it has bounds in the node's space and adds
/// renderables to the render queue, or is drawn by its manual-render hook.
class ORV_EXPORT MovableObject {
public:
    /// An object with an empty name.
    MovableObject();
    /// An object of that name, detached and visible.
    explicit MovableObject(const String& name);
    /// Detaches the object from its node.
    virtual ~MovableObject();
    /// Copies the name and settings; the copy is attached where the original is, without the
    /// node knowing it, so only one of the two may be attached when a node is destroyed.
    MovableObject(const MovableObject&) = default;
    /// See the copy constructor.
    MovableObject& operator=(const MovableObject&) = default;

    /// The object's name.
    virtual const String& getName() const { return mName; }
    /// The kind of object, e.g. "Camera" or "LabelSet".
    virtual const String& getMovableType() const = 0;

    /// The node carrying the object, not owned; null when detached.
    Node* getParentNode() const { return mParentNode; }
    /// The parent node when it is a scene node, else null.
    SceneNode* getParentSceneNode() const;
    /// Called by the node on attach (parent) and detach (null).
    virtual void _notifyAttached(Node* parent, bool isTagPoint = false);
    /// Whether a node carries the object.
    bool isAttached() const { return mParentNode != nullptr; }
    /// Attached to a node that hangs below a scene manager's root node.
    bool isInScene() const;

    /// Called by the scene manager with the camera of the viewport being drawn, before the
    /// object adds its renderables; does nothing here.
    virtual void _notifyCurrentCamera(Camera* camera);
    /// Bounds in the parent node's space.
    virtual const AxisAlignedBox& getBoundingBox() const = 0;
    /// Radius around the parent node's origin that holds the object, in world units.
    virtual Real getBoundingRadius() const = 0;
    /// Bounds in world space; `derive` recomputes them from the node's current transform.
    virtual const AxisAlignedBox& getWorldBoundingBox(bool derive = false) const;
    /// A sphere around the world bounds; `derive` recomputes it as above.
    virtual const Sphere& getWorldBoundingSphere(bool derive = false) const;
    /// Adds the object's renderables to the queue of the viewport being drawn.
    virtual void _updateRenderQueue(RenderQueue* queue) = 0;

    /// A hidden object is neither queued nor drawn by its hook.
    virtual void setVisible(bool visible) { mVisible = visible; }
    /// True at first.
    virtual bool isVisible() const { return mVisible; }

    /// The hook that draws this object, not owned; null for none.
    void setManualRender(MovableObjectManualRender* hook) { mManualRender = hook; }
    /// The hook set, or null.
    MovableObjectManualRender* getManualRender() const { return mManualRender; }

    /// The parent node's full transform; identity when detached.
    Matrix4 _getParentNodeFullTransform() const;

protected:
    String mName;                                       ///< as given to the constructor
    Node* mParentNode = nullptr;                        ///< not owned
    bool mVisible = true;                               ///< see setVisible()
    MovableObjectManualRender* mManualRender = nullptr; ///< not owned
    mutable AxisAlignedBox mWorldAABB;                  ///< as last derived
    mutable Sphere mWorldBoundingSphere;                ///< as last derived
};

} // namespace Orv
