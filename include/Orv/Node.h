#pragma once
#include "Orv/Matrix4.h"

namespace Orv {

/// A transform in a hierarchy. Derived (world) values are always current: they are recomputed on
/// demand after any change of this node or an ancestor. Angles are in radians.
class ORV_EXPORT Node {
public:
    /// A node at the origin, unturned, scale 1, without parent.
    explicit Node(const String& name);
    /// Takes itself out of its parent and leaves its children parentless; does not delete them.
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    /// As given.
    const String& getName() const { return mName; }
    /// The parent, not owned; null for a root.
    Node* getParent() const { return mParent; }

    /// Position in the parent's space.
    void setPosition(const Vector3& position);
    /// The same from components.
    void setPosition(Real x, Real y, Real z) { setPosition(Vector3(x, y, z)); }
    /// Position in the parent's space.
    const Vector3& getPosition() const { return mPosition; }
    /// Orientation relative to the parent.
    void setOrientation(const Quaternion& orientation);
    /// Orientation relative to the parent.
    const Quaternion& getOrientation() const { return mOrientation; }
    /// Scale per local axis; children inherit it.
    void setScale(const Vector3& scale);
    /// (1, 1, 1) at first.
    const Vector3& getScale() const { return mScale; }
    /// Moves by delta in the parent's space.
    void translate(const Vector3& delta) { setPosition(mPosition + delta); }
    /// Rotates about the node's own axes.
    void rotate(const Quaternion& q);
    /// About the node's own Y axis.
    void yaw(Real angle) { rotate(Quaternion::fromAngleAxis(angle, Vector3::UNIT_Y)); }
    /// About the node's own X axis.
    void pitch(Real angle) { rotate(Quaternion::fromAngleAxis(angle, Vector3::UNIT_X)); }
    /// About the node's own Z axis.
    void roll(Real angle) { rotate(Quaternion::fromAngleAxis(angle, Vector3::UNIT_Z)); }

    /// Makes child a child of this node; a child that has another parent throws Exception.
    void addChild(Node* child);
    /// No-op for a node that is not a child.
    void removeChild(Node* child);
    /// Children, in the order added.
    std::size_t numChildren() const { return mChildren.size(); }
    /// The child at index in the order added (not owned); past the end throws std::out_of_range.
    Node* getChild(std::size_t index) const { return mChildren.at(index); }

    /// World position; references are valid until the node or an ancestor changes.
    const Vector3& _getDerivedPosition() const;
    /// World orientation.
    const Quaternion& _getDerivedOrientation() const;
    /// World scale, component by component.
    const Vector3& _getDerivedScale() const;
    /// Translation * rotation * scale, of the whole chain of ancestors.
    const Matrix4& _getFullTransform() const;

    /// Tells the node that something it bounds changed; it and its ancestors recompute their
    /// bounds when next asked.
    void needUpdate();

protected:
    /// \cond internal
    void markTransformDirty();
    virtual void onTransformChanged() {}
    virtual void onBoundsChanged() {}

    String mName;
    Node* mParent = nullptr;      ///< not owned
    std::vector<Node*> mChildren; ///< not owned, in the order they were added

    Vector3 mPosition;
    Quaternion mOrientation;
    Vector3 mScale{1, 1, 1};
    /// \endcond

private:
    void updateDerived() const;

    mutable bool mDerivedDirty = true;
    mutable Vector3 mDerivedPosition;
    mutable Quaternion mDerivedOrientation;
    mutable Vector3 mDerivedScale{1, 1, 1};
    mutable Matrix4 mFullTransform;
};

} // namespace Orv
