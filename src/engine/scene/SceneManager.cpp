// SceneManager: the scene graph, its cameras and manual objects, and rendering it through a
// camera: culling, the geometry, then the manual-render hooks in scene order.
#include "Orv/SceneManager.h"

#include "Orv/Camera.h"
#include "Orv/Exception.h"
#include "Orv/ManualObject.h"
#include "Orv/MovableObjectManualRender.h"
#include "Orv/RenderOperation.h"
#include "Orv/RenderSystem.h"
#include "Orv/SceneNode.h"
#include "Orv/Technique.h"
#include "Orv/Viewport.h"

namespace Orv {

namespace {

// Reserved: the root is not in mNodes, so createSceneNode() tests for this name separately.
const String kRootNodeName = "Orv/SceneRoot";

} // namespace

SceneManager::SceneManager(const String& name, RenderSystem* renderSystem)
    : mName(name), mRenderSystem(renderSystem),
      mRootNode(std::make_unique<SceneNode>(this, kRootNodeName)) {}

// Objects go before the nodes they hang on, nodes before the root.
SceneManager::~SceneManager() {
    mManualObjects.clear();
    // One at a time through destroyCamera(), not clear(), since a camera's listeners may destroy
    // others meanwhile. Reading begin() afresh on each round keeps the loop valid when they do.
    while (!mCameras.empty())
        destroyCamera(mCameras.begin()->second.get());
    mNodes.clear();
    mRootNode.reset();
}

SceneNode* SceneManager::createSceneNode(const String& name) {
    // A linear scan, because mNodes is keyed by address and has no index by name.
    auto taken = [this](const String& candidate) {
        if (candidate == kRootNodeName)
            return true;
        for (const auto& entry : mNodes)
            if (entry.first->getName() == candidate)
                return true;
        return false;
    };
    String nodeName = name;
    if (nodeName.empty()) {
        do {
            // The counter is shared with createManualObject(), so numbers can skip: from 5, an
            // unnamed node, an unnamed object and another node become "SceneNode5",
            // "ManualObject6" and "SceneNode7".
            nodeName = "SceneNode" + std::to_string(mAutoNameIndex++);
        } while (taken(nodeName));
    } else if (taken(nodeName)) {
        ORV_EXCEPT(Exception::ERR_DUPLICATE_ITEM,
                   "Scene manager '" + mName + "' already has a scene node named '" + nodeName +
                       "'",
                   "SceneManager::createSceneNode");
    }
    auto node = std::make_unique<SceneNode>(this, nodeName);
    SceneNode* result = node.get();
    mNodes.emplace(result, std::move(node));
    return result;
}

void SceneManager::destroySceneNode(SceneNode* node) {
    auto it = mNodes.find(node);
    if (it == mNodes.end())
        ORV_EXCEPT(Exception::ERR_ITEM_NOT_FOUND,
                   "Scene manager '" + mName + "' did not make that scene node (or it is the root)",
                   "SceneManager::destroySceneNode");
    mNodes.erase(it);
}

Camera* SceneManager::createCamera(const String& name) {
    // An empty name is not replaced as it is for nodes: it counts as a name like any other, so a
    // second camera with an empty name throws.
    if (mCameras.count(name))
        ORV_EXCEPT(Exception::ERR_DUPLICATE_ITEM,
                   "Scene manager '" + mName + "' already has a camera named '" + name + "'",
                   "SceneManager::createCamera");
    auto camera = std::make_unique<Camera>(name, this);
    Camera* result = camera.get();
    mCameras.emplace(name, std::move(camera));
    return result;
}

Camera* SceneManager::getCamera(const String& name) const {
    auto it = mCameras.find(name);
    return it == mCameras.end() ? nullptr : it->second.get();
}

void SceneManager::destroyCamera(Camera* camera) {
    auto it = camera ? mCameras.find(camera->getName()) : mCameras.end();
    if (it == mCameras.end() || it->second.get() != camera)
        ORV_EXCEPT(Exception::ERR_ITEM_NOT_FOUND,
                   "Scene manager '" + mName + "' did not make that camera",
                   "SceneManager::destroyCamera");
    // Out of the map before it goes: its listeners may look up or destroy the other cameras.
    const auto destroyed = mCameras.extract(it);
}

ManualObject* SceneManager::createManualObject(const String& name) {
    // Names are not checked for duplicates here: objects are kept by address, so two may share a
    // name and are still destroyed separately.
    String objectName = name.empty() ? "ManualObject" + std::to_string(mAutoNameIndex++) : name;
    auto object = std::make_unique<ManualObject>(objectName, this);
    ManualObject* result = object.get();
    mManualObjects.emplace(result, std::move(object));
    return result;
}

void SceneManager::destroyManualObject(ManualObject* object) {
    auto it = mManualObjects.find(object);
    if (it == mManualObjects.end())
        ORV_EXCEPT(Exception::ERR_ITEM_NOT_FOUND,
                   "Scene manager '" + mName + "' did not make that manual object",
                   "SceneManager::destroyManualObject");
    mManualObjects.erase(it);
}

// Needs a camera and a viewport, neither null. Viewport::update() calls it between beginning and
// ending the viewport on the render system.
void SceneManager::_renderScene(Camera* camera, Viewport* viewport) {
    mCurrentCamera = camera;
    camera->_notifyViewport(viewport);
    // Set before the matrices are read and anything is culled, so both use the new shape: 800 x
    // 600 pixels give 1.333. A height of zero keeps the old ratio and avoids the division.
    if (camera->getAutoAspectRatio() && viewport->getActualHeight() > 0)
        camera->setAspectRatio(Real(viewport->getActualWidth()) /
                               Real(viewport->getActualHeight()));
    mRenderSystem->_setViewProjection(camera->getViewMatrix(), camera->getProjectionMatrix());

    mRenderQueue.clear();
    mHooked.clear();
    // Depth first, a node's own objects before its children. The lambda receives itself as `self`
    // because it cannot name itself. An invisible node returns before its children, which hides
    // the whole subtree.
    auto visit = [&](const SceneNode* node, auto& self) -> void {
        if (!node->getVisible())
            return;
        for (std::size_t i = 0; i < node->numAttachedObjects(); ++i) {
            MovableObject* object = node->getAttachedObject(i);
            // Culling is per object; a node's merged box is not consulted. A culled object is not
            // told of the camera, queues nothing, and its manual-render hook is not run.
            if (!object->isVisible() || !camera->isVisible(object->getWorldBoundingBox(true)))
                continue;
            object->_notifyCurrentCamera(camera);
            object->_updateRenderQueue(&mRenderQueue);
            if (object->getManualRender())
                mHooked.push_back(object);
        }
        // A child that is not a SceneNode is passed over together with everything below it.
        for (std::size_t i = 0; i < node->numChildren(); ++i)
            if (auto child = dynamic_cast<const SceneNode*>(node->getChild(i)))
                self(child, self);
    };
    visit(mRootNode.get(), visit);

    for (Renderable* renderable : mRenderQueue.getRenderables()) {
        Technique* technique = renderable->getTechnique();
        // Only the first pass is drawn. A renderable without a material has no technique and is
        // skipped without an error.
        if (Pass* pass = technique ? technique->getPass(0) : nullptr)
            _injectRenderWithPass(pass, renderable);
    }
    // mCurrentCamera is still set here, so a hook that calls _injectRenderWithPass() gets the same
    // identity-matrix handling as the queued geometry.
    for (MovableObject* object : mHooked)
        object->getManualRender()->manualRender(object, camera, this);
    mCurrentCamera = nullptr;
}

void SceneManager::_injectRenderWithPass(Pass* pass, Renderable* renderable) {
    RenderOperation op;
    renderable->getRenderOperation(op);
    bool ownMatrices = renderable->useIdentityView() || renderable->useIdentityProjection();
    // Each matrix is replaced on its own: a renderable with an identity view only keeps the
    // camera's projection. Without a current camera the matrices already set stay in force.
    if (ownMatrices && mCurrentCamera)
        mRenderSystem->_setViewProjection(
            renderable->useIdentityView() ? Matrix4::IDENTITY : mCurrentCamera->getViewMatrix(),
            renderable->useIdentityProjection() ? Matrix4::IDENTITY
                                                : mCurrentCamera->getProjectionMatrix());
    unsigned short count = renderable->getNumWorldTransforms();
    if (count == 1) {
        Matrix4 world;
        renderable->getWorldTransforms(&world);
        mRenderSystem->_render(*pass, op, world);
    } else {
        // The same pass and operation are drawn once per transform, so a count of 3 gives three
        // _render() calls and a count of 0 draws nothing.
        std::vector<Matrix4> worlds(count);
        renderable->getWorldTransforms(worlds.data());
        for (const Matrix4& world : worlds)
            mRenderSystem->_render(*pass, op, world);
    }
    // _renderScene() sets the camera's matrices just once, before its loop, so without this the
    // next renderable would be drawn with the identity ones.
    if (ownMatrices && mCurrentCamera)
        mRenderSystem->_setViewProjection(mCurrentCamera->getViewMatrix(),
                                          mCurrentCamera->getProjectionMatrix());
}

} // namespace Orv
