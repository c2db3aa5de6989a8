#pragma once
#include "Orv/Matrix4.h"

namespace Orv {

/// A transform in a hierarchy. Derived (world) values are always current: they are recomputed on
/// demand after any change of this node or an ancestor. Angles are in radians.
class ORV_EXPORT Node {
public:
    explicit Node(const String& name);
    /// Takes itself out of its parent and leaves its children parentless; does not delete them.
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const String& getName() const { return mName; }
    Node* getParent() const { return mParent; }

    void setPosition(const Vector3& position);
    void setPosition(Real x, Real y, Real z) { setPosition(Vector3(x, y, z)); }
    const Vector3& getPosition() const { return mPosition; }
    void setOrientation(const Quaternion& orientation);
    const Quaternion& getOrientation() const { return mOrientation; }
    void setScale(const Vector3& scale);
    const Vector3& getScale() const { return mScale; }
    void translate(const Vector3& delta) { setPosition(mPosition + delta); }
    /// Rotates about the node's own axes.
    void rotate(const Quaternion& q);
    void yaw(Real angle) { rotate(Quaternion::fromAngleAxis(angle, Vector3::UNIT_Y)); }
    void pitch(Real angle) { rotate(Quaternion::fromAngleAxis(angle, Vector3::UNIT_X)); }
    void roll(Real angle) { rotate(Quaternion::fromAngleAxis(angle, Vector3::UNIT_Z)); }

    /// Makes child a child of this node; a child that has another parent throws Exception.
    void addChild(Node* child);
    /// No-op for a node that is not a child.
    void removeChild(Node* child);
    std::size_t numChildren() const { return mChildren.size(); }
    Node* getChild(std::size_t index) const { return mChildren.at(index); }

    const Vector3& _getDerivedPosition() const;
    const Quaternion& _getDerivedOrientation() const;
    const Vector3& _getDerivedScale() const;
    /// Translation * rotation * scale, of the whole chain of ancestors.
    const Matrix4& _getFullTransform() const;

    /// Tells the node that something it bounds changed; it and its ancestors recompute their
    /// bounds when next asked.
    void needUpdate();

protected:
    void markTransformDirty();
    virtual void onTransformChanged() {}
    virtual void onBoundsChanged() {}

    String mName;
    Node* mParent = nullptr;      ///< not owned
    std::vector<Node*> mChildren; ///< not owned, in the order they were added

    Vector3 mPosition;
    Quaternion mOrientation;
    Vector3 mScale{1, 1, 1};

private:
    void updateDerived() const;

    mutable bool mDerivedDirty = true;
    mutable Vector3 mDerivedPosition;
    mutable Quaternion mDerivedOrientation;
    mutable Vector3 mDerivedScale{1, 1, 1};
    mutable Matrix4 mFullTransform;
};

} // namespace Orv
