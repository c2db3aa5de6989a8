#pragma once
#include "Orv/AxisAlignedBox.h"
#include "Orv/Sphere.h"

namespace Orv {

/// Something that can be attached to a scene node: it has bounds in the node's space and adds
/// renderables to the render queue, or is drawn by its manual-render hook.
class ORV_EXPORT MovableObject {
public:
    MovableObject();
    explicit MovableObject(const String& name);
    /// Detaches the object from its node.
    virtual ~MovableObject();
    MovableObject(const MovableObject&) = default;
    MovableObject& operator=(const MovableObject&) = default;

    virtual const String& getName() const { return mName; }
    virtual const String& getMovableType() const = 0;

    Node* getParentNode() const { return mParentNode; }
    /// The parent node when it is a scene node, else null.
    SceneNode* getParentSceneNode() const;
    /// Called by the node on attach (parent) and detach (null).
    virtual void _notifyAttached(Node* parent, bool isTagPoint = false);
    bool isAttached() const { return mParentNode != nullptr; }
    /// Attached to a node that hangs below a scene manager's root node.
    bool isInScene() const;

    virtual void _notifyCurrentCamera(Camera* camera);
    /// Bounds in the parent node's space.
    virtual const AxisAlignedBox& getBoundingBox() const = 0;
    virtual Real getBoundingRadius() const = 0;
    /// Bounds in world space; `derive` recomputes them from the node's current transform.
    virtual const AxisAlignedBox& getWorldBoundingBox(bool derive = false) const;
    virtual const Sphere& getWorldBoundingSphere(bool derive = false) const;
    virtual void _updateRenderQueue(RenderQueue* queue) = 0;

    virtual void setVisible(bool visible) { mVisible = visible; }
    virtual bool isVisible() const { return mVisible; }

    /// The hook that draws this object, not owned; null for none.
    void setManualRender(MovableObjectManualRender* hook) { mManualRender = hook; }
    MovableObjectManualRender* getManualRender() const { return mManualRender; }

    /// The parent node's full transform; identity when detached.
    Matrix4 _getParentNodeFullTransform() const;

protected:
    String mName;
    Node* mParentNode = nullptr; ///< not owned
    bool mVisible = true;
    MovableObjectManualRender* mManualRender = nullptr; ///< not owned
    mutable AxisAlignedBox mWorldAABB;
    mutable Sphere mWorldBoundingSphere;
};

} // namespace Orv
