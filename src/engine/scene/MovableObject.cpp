// MovableObject: attachment to a scene node and its bounds in world space.
#include "Orv/MovableObject.h"

#include "Orv/SceneManager.h"
#include "Orv/SceneNode.h"

#include <algorithm>

namespace Orv {

// Links an object to the node that carries it and derives its world bounds from that node. The
// node reports attachment through _notifyAttached(), and the destructor detaches in turn, so the
// node keeps no pointer to a dead object. World bounds are cached and recomputed only when the
// caller asks to derive them.
MovableObject::MovableObject() = default;

MovableObject::MovableObject(const String& name) : mName(name) {}

MovableObject::~MovableObject() {
    if (SceneNode* node = getParentSceneNode())
        node->detachObject(this);
}

SceneNode* MovableObject::getParentSceneNode() const {
    // Null both without a parent and when the parent is a Node of another kind.
    return dynamic_cast<SceneNode*>(mParentNode);
}

void MovableObject::_notifyAttached(Node* parent, bool) {
    mParentNode = parent;
}

bool MovableObject::isInScene() const {
    const SceneNode* node = getParentSceneNode();
    if (!node || !node->getCreator())
        return false;
    const Node* top = node;
    while (top->getParent())
        top = top->getParent();
    // Being attached is not enough: a node whose topmost ancestor is not its creator's root is
    // outside the scene.
    return top == node->getCreator()->getRootSceneNode();
}

void MovableObject::_notifyCurrentCamera(Camera*) {}

const AxisAlignedBox& MovableObject::getWorldBoundingBox(bool derive) const {
    // Without derive the result is the box of the last deriving call, however far the node has
    // moved since.
    if (derive) {
        mWorldAABB = getBoundingBox();
        mWorldAABB.transformAffine(_getParentNodeFullTransform());
    }
    return mWorldAABB;
}

const Sphere& MovableObject::getWorldBoundingSphere(bool derive) const {
    if (derive) {
        Vector3 centre = mParentNode ? mParentNode->_getDerivedPosition() : Vector3::ZERO;
        Real scale = 1;
        if (mParentNode) {
            const Vector3& s = mParentNode->_getDerivedScale();
            // The largest axis keeps a sphere around an unevenly scaled object, and the absolute
            // value handles mirroring: radius 2 under scale (1, -3, 2) becomes 6.
            scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        }
        mWorldBoundingSphere.setCenter(centre);
        mWorldBoundingSphere.setRadius(getBoundingRadius() * scale);
    }
    return mWorldBoundingSphere;
}

Matrix4 MovableObject::_getParentNodeFullTransform() const {
    return mParentNode ? mParentNode->_getFullTransform() : Matrix4::IDENTITY;
}

} // namespace Orv
