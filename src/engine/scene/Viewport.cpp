// Viewport: a target's rectangle in relative and pixel dimensions, and rendering its camera's
// scene into it.
#include "Orv/Viewport.h"

#include "Orv/Camera.h"
#include "Orv/RenderSystem.h"
#include "Orv/RenderTarget.h"
#include "Orv/Root.h"
#include "Orv/SceneManager.h"

#include <cmath>

namespace Orv {

Viewport::Viewport(Camera* camera, RenderTarget* target, Real left, Real top, Real width,
                   Real height, int zOrder)
    : mCamera(camera && !camera->_isBeingDestroyed() ? camera : nullptr), mTarget(target),
      mRelLeft(left), mRelTop(top), mRelWidth(width), mRelHeight(height), mZOrder(zOrder) {
    _updateDimensions();
}

Viewport::~Viewport() {
    if (mCamera && mCamera->getViewport() == this)
        mCamera->_notifyViewport(nullptr);
}

void Viewport::setCamera(Camera* camera) {
    if (camera && camera->_isBeingDestroyed())
        camera = nullptr;
    if (mCamera && mCamera != camera && mCamera->getViewport() == this)
        mCamera->_notifyViewport(nullptr);
    mCamera = camera;
}

void Viewport::setDimensions(Real left, Real top, Real width, Real height) {
    mRelLeft = left;
    mRelTop = top;
    mRelWidth = width;
    mRelHeight = height;
    _updateDimensions();
}

void Viewport::_updateDimensions() {
    // Edges are rounded, not sizes, so that viewports side by side meet without gap or overlap.
    Real width = Real(mTarget->getWidth());
    Real height = Real(mTarget->getHeight());
    mActLeft = int(std::lround(mRelLeft * width));
    mActTop = int(std::lround(mRelTop * height));
    mActWidth = int(std::lround((mRelLeft + mRelWidth) * width)) - mActLeft;
    mActHeight = int(std::lround((mRelTop + mRelHeight) * height)) - mActTop;
}

void Viewport::update() {
    if (!mCamera || !mCamera->getSceneManager()) {
        if (Root* root = Root::getSingletonPtr()) {
            root->getRenderSystem()->_beginViewport(this);
            root->getRenderSystem()->_endViewport();
        }
        return;
    }
    SceneManager* scene = mCamera->getSceneManager();
    RenderSystem* renderSystem = scene->getRenderSystem();
    renderSystem->_beginViewport(this);
    try {
        scene->_renderScene(mCamera, this);
    } catch (...) {
        renderSystem->_abandonViewport();
        throw;
    }
    renderSystem->_endViewport();
}

} // namespace Orv
