#pragma once
#include "Orv/RenderQueue.h"

namespace Orv {

/// A scene: a graph of scene nodes with movable objects, and the cameras that look at it.
/// Owns its nodes, cameras and manual objects. Created by Root.
class ORV_EXPORT SceneManager {
public:
    /// Made by Root::createSceneManager, which owns it; the render system is not owned (null draws
    /// nothing).
    SceneManager(const String& name, RenderSystem* renderSystem);
    /// Destroys its nodes, cameras and manual objects; objects attached by the host are detached,
    /// not destroyed.
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// The name given to Root.
    const String& getName() const { return mName; }
    /// The root of the graph, owned by the scene manager.
    SceneNode* getRootSceneNode() const { return mRootNode.get(); }

    /// An empty name gets an automatic one; a taken name throws Exception.
    SceneNode* createSceneNode(const String& name = "");
    /// Detaches the node from its parent, its children from it, and deletes it.
    void destroySceneNode(SceneNode* node);
    /// A new camera owned by the scene manager; a taken name throws Exception.
    Camera* createCamera(const String& name);
    /// The camera of that name, or null.
    Camera* getCamera(const String& name) const;
    /// Detaches and destroys the camera; pointers to it become invalid.
    void destroyCamera(Camera* camera);
    /// A new manual object owned by the scene manager; an empty name gets an automatic one.
    ManualObject* createManualObject(const String& name = "");
    /// Detaches and destroys it; pointers to it become invalid.
    void destroyManualObject(ManualObject* object);

    /// Renders the scene for a camera into the current viewport: world bounds updated, objects of
    /// hidden nodes and objects outside the frustum skipped (null bounds are culled, infinite ones
    /// never), ordinary renderables drawn, then every hooked object's hook called, in scene order.
    void _renderScene(Camera* camera, Viewport* viewport);
    /// Draws a renderable with a pass at once, with the current camera's view and projection.
    void _injectRenderWithPass(Pass* pass, Renderable* renderable);
    /// The camera being rendered, during _renderScene; null otherwise.
    Camera* _getCurrentCamera() const { return mCurrentCamera; }
    /// The render system it draws with, not owned.
    RenderSystem* getRenderSystem() const { return mRenderSystem; }

private:
    String mName;
    RenderSystem* mRenderSystem; ///< not owned
    std::unique_ptr<SceneNode> mRootNode;
    std::map<SceneNode*, std::unique_ptr<SceneNode>> mNodes;
    std::map<String, std::unique_ptr<Camera>> mCameras;
    std::map<ManualObject*, std::unique_ptr<ManualObject>> mManualObjects;
    Camera* mCurrentCamera = nullptr;    ///< not owned, valid during _renderScene
    RenderQueue mRenderQueue;            ///< kept between renders so that they reuse its memory
    std::vector<MovableObject*> mHooked; ///< not owned; likewise
    uint32 mAutoNameIndex = 0;
};

} // namespace Orv
