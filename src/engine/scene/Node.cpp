// Node: a transform in a hierarchy, its derived (world) values recomputed on demand after a change.
#include "Orv/Node.h"

#include "Orv/Exception.h"

#include <algorithm>

namespace Orv {

// Keeps local position, orientation and scale, and caches the world values made from them and the
// parent's. A setter or a change of parent marks the node and its subtree dirty and tells the node
// and its ancestors that bounds changed. Nothing is computed until a _getDerived call or
// _getFullTransform() reaches updateDerived(), which brings the ancestors up to date first. Nodes
// do not own their children.
Node::Node(const String& name) : mName(name) {}

Node::~Node() {
    if (mParent) {
        auto& siblings = mParent->mChildren;
        // The search must succeed: addChild() and removeChild() keep mParent and the parent's
        // mChildren in step.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        mParent->needUpdate();
    }
    for (Node* child : mChildren) {
        // Children survive as roots, their local values now serving as world values. The link is
        // cut before the marking, so that the climb in needUpdate() does not enter this dying
        // node.
        child->mParent = nullptr;
        child->markTransformDirty();
    }
}

void Node::setPosition(const Vector3& position) {
    mPosition = position;
    markTransformDirty();
}

void Node::setOrientation(const Quaternion& orientation) {
    mOrientation = orientation;
    markTransformDirty();
}

void Node::setScale(const Vector3& scale) {
    mScale = scale;
    markTransformDirty();
}

void Node::rotate(const Quaternion& q) {
    // Renormalised so that repeated small rotations do not drift.
    Quaternion orientation = mOrientation * q;
    orientation.normalise();
    setOrientation(orientation);
}

void Node::addChild(Node* child) {
    if (!child)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS, "Null child for node '" + mName + "'",
                   "Node::addChild");
    if (child->mParent)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Node '" + child->mName + "' already has the parent '" + child->mParent->mName +
                       "'",
                   "Node::addChild");
    // The walk starts at this node, so adding a node to itself is refused too. A cycle would make
    // the climb in needUpdate() and the recursion in updateDerived() endless.
    for (const Node* n = this; n; n = n->mParent)
        if (n == child)
            ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                       "Node '" + child->mName + "' cannot become a child of its own descendant '" +
                           mName + "'",
                       "Node::addChild");
    mChildren.push_back(child);
    child->mParent = this;
    // The cached world values were made without a parent. The link is already set, so the new
    // ancestors also hear of the changed bounds.
    child->markTransformDirty();
}

void Node::removeChild(Node* child) {
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return;
    mChildren.erase(it);
    child->mParent = nullptr;
    child->markTransformDirty();
    // The child's own notice no longer climbs to here, since its parent link is gone, so this
    // node's chain is told separately.
    needUpdate();
}

const Vector3& Node::_getDerivedPosition() const {
    updateDerived();
    return mDerivedPosition;
}

const Quaternion& Node::_getDerivedOrientation() const {
    updateDerived();
    return mDerivedOrientation;
}

const Vector3& Node::_getDerivedScale() const {
    updateDerived();
    return mDerivedScale;
}

const Matrix4& Node::_getFullTransform() const {
    updateDerived();
    return mFullTransform;
}

void Node::needUpdate() {
    for (Node* n = this; n; n = n->mParent)
        n->onBoundsChanged();
}

// Stopping at a dirty node means onTransformChanged() runs once per node until it is next read,
// however many setters are called. The bounds notice is sent on every call.
void Node::markTransformDirty() {
    // A dirty node's descendants are dirty already: a node is only cleaned after its ancestors.
    auto dirty = [](Node* node, auto& self) -> void {
        if (node->mDerivedDirty)
            return;
        node->mDerivedDirty = true;
        node->onTransformChanged();
        for (Node* child : node->mChildren)
            self(child, self);
    };
    dirty(this, dirty);
    needUpdate();
}

void Node::updateDerived() const {
    if (!mDerivedDirty)
        return;
    if (mParent) {
        // Each parent getter runs the parent's own updateDerived(), so the recursion climbs to the
        // nearest clean ancestor and cleans downwards from there.
        const Quaternion& parentOrientation = mParent->_getDerivedOrientation();
        const Vector3& parentScale = mParent->_getDerivedScale();
        mDerivedOrientation = parentOrientation * mOrientation;
        mDerivedScale = parentScale * mScale;
        // The local position is scaled, then turned, then moved: under an unrotated parent at (10,
        // 0, 0) with scale 2, a child at (1, 0, 0) lands at (12, 0, 0).
        mDerivedPosition =
            parentOrientation * (parentScale * mPosition) + mParent->_getDerivedPosition();
    } else {
        mDerivedOrientation = mOrientation;
        mDerivedScale = mScale;
        mDerivedPosition = mPosition;
    }
    mFullTransform.makeTransform(mDerivedPosition, mDerivedScale, mDerivedOrientation);
    mDerivedDirty = false;
}

} // namespace Orv
