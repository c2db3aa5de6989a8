// SceneNode: a node that carries movable objects and makes child nodes.
#include "Orv/SceneNode.h"

#include "Orv/Exception.h"
#include "Orv/MovableObject.h"
#include "Orv/SceneManager.h"

#include <algorithm>

namespace Orv {

SceneNode::SceneNode(SceneManager* creator, const String& name) : Node(name), mCreator(creator) {}

SceneNode::~SceneNode() {
    // The objects are not owned: they outlive the node and must not keep it as their parent.
    detachAllObjects();
}

void SceneNode::attachObject(MovableObject* object) {
    if (!object)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS, "Null object for scene node '" + mName + "'",
                   "SceneNode::attachObject");
    // An object hangs on one node at a time. To move it, detach it first; attaching it again to
    // the same node throws too.
    if (object->getParentNode())
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Object '" + object->getName() + "' is already attached to node '" +
                       object->getParentNode()->getName() + "'",
                   "SceneNode::attachObject");
    mObjects.push_back(object);
    object->_notifyAttached(this);
    needUpdate();
}

void SceneNode::detachObject(MovableObject* object) {
    auto it = std::find(mObjects.begin(), mObjects.end(), object);
    if (it == mObjects.end())
        return;
    // Taken off the list before it is notified, so a callback into this node no longer finds the
    // object.
    mObjects.erase(it);
    object->_notifyAttached(nullptr);
    needUpdate();
}

void SceneNode::detachAllObjects() {
    // Swapped out first: a notified object may call back into this node.
    std::vector<MovableObject*> objects;
    objects.swap(mObjects);
    for (MovableObject* object : objects)
        object->_notifyAttached(nullptr);
    needUpdate();
}

SceneNode* SceneNode::createChildSceneNode(const String& name, const Vector3& translate,
                                           const Quaternion& rotate) {
    // The scene manager owns the child; this node only links to it. A name already taken throws
    // here, before anything is linked, and an empty one is replaced by a generated name.
    SceneNode* child = mCreator->createSceneNode(name);
    child->setPosition(translate);
    child->setOrientation(rotate);
    addChild(child);
    return child;
}

const AxisAlignedBox& SceneNode::_getWorldAABB() const {
    // Computed on demand and kept until a change marks it dirty. It starts from the null box, so a
    // node with no objects or scene children yields a null box.
    if (mBoundsDirty) {
        mWorldAABB.setNull();
        for (const MovableObject* object : mObjects)
            mWorldAABB.merge(object->getWorldBoundingBox(true));
        for (const Node* child : mChildren)
            if (auto sceneChild = dynamic_cast<const SceneNode*>(child))
                mWorldAABB.merge(sceneChild->_getWorldAABB());
        mBoundsDirty = false;
    }
    return mWorldAABB;
}

void SceneNode::onTransformChanged() {
    // Only marks the box; the next _getWorldAABB() does the work, so several changes in a row cost
    // one recomputation.
    mBoundsDirty = true;
}

void SceneNode::onBoundsChanged() {
    mBoundsDirty = true;
}

} // namespace Orv
