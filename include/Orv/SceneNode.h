#pragma once
#include "Orv/AxisAlignedBox.h"
#include "Orv/Node.h"

namespace Orv {

/// A node of a scene manager's graph that carries movable objects. Created and owned by its
/// scene manager.
class ORV_EXPORT SceneNode : public Node {
public:
    /// Made by SceneManager::createSceneNode or createChildSceneNode, which own it.
    SceneNode(SceneManager* creator, const String& name);
    /// Detaches every object.
    ~SceneNode() override;

    /// The scene manager that made and owns the node.
    SceneManager* getCreator() const { return mCreator; }

    /// Attaches an object (not owned); an object attached elsewhere throws Exception.
    void attachObject(MovableObject* object);
    /// No-op for an object that is not attached here.
    void detachObject(MovableObject* object);
    /// Detaches every object (objects are not owned, so none is destroyed).
    void detachAllObjects();
    /// Objects attached here.
    std::size_t numAttachedObjects() const { return mObjects.size(); }
    /// The object at index in the order attached (not owned); past the end throws
    /// std::out_of_range.
    MovableObject* getAttachedObject(std::size_t index) const { return mObjects.at(index); }

    /// A child scene node made by the same scene manager.
    SceneNode* createChildSceneNode(const String& name = "",
                                    const Vector3& translate = Vector3::ZERO,
                                    const Quaternion& rotate = Quaternion::IDENTITY);

    /// A hidden node draws none of its objects and none of its descendants'.
    void setVisible(bool visible) { mVisible = visible; }
    /// True at first.
    bool getVisible() const { return mVisible; }

    /// World bounds of the attached objects and of every descendant's; recomputed after
    /// needUpdate, transform changes, and attach or detach.
    const AxisAlignedBox& _getWorldAABB() const;

protected:
    /// \cond internal
    void onTransformChanged() override;
    void onBoundsChanged() override;
    /// \endcond

private:
    SceneManager* mCreator;               ///< not owned
    std::vector<MovableObject*> mObjects; ///< not owned, in the order attached
    bool mVisible = true;
    mutable bool mBoundsDirty = true;
    mutable AxisAlignedBox mWorldAABB;
};

} // namespace Orv
