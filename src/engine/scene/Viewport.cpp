// Viewport: a target's rectangle in relative and pixel dimensions, and rendering its camera's
// scene into it.
#include "Orv/Viewport.h"

#include "Orv/Camera.h"
#include "Orv/RenderSystem.h"
#include "Orv/RenderTarget.h"
#include "Orv/Root.h"
#include "Orv/SceneManager.h"

#include <algorithm>
#include <cmath>

namespace Orv {

Viewport::Viewport(Camera* camera, RenderTarget* target, Real left, Real top, Real width,
                   Real height, int zOrder)
    : mCamera(camera && !camera->_isBeingDestroyed() ? camera : nullptr), mTarget(target),
      mRelLeft(left), mRelTop(top), mRelWidth(width), mRelHeight(height), mZOrder(zOrder) {
    _updateDimensions();
}

Viewport::Listener::~Listener() = default;

Viewport::~Viewport() {
    // One camera may serve several viewports but remembers a single one, so it is cleared only if
    // that one is this viewport.
    if (mCamera && mCamera->getViewport() == this)
        mCamera->_notifyViewport(nullptr);
    // A listener may remove itself (or another) while it hears: walk a copy.
    const std::vector<Listener*> listeners = mListeners;
    // The copy may still hold a listener that an earlier one has just removed and perhaps deleted,
    // so each is looked up in the live list before it is called.
    for (Listener* listener : listeners)
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            listener->viewportDestroyed(this);
}

void Viewport::addListener(Listener* listener) {
    if (listener && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void Viewport::removeListener(Listener* listener) {
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

void Viewport::setCamera(Camera* camera) {
    // A camera already being destroyed counts as none; storing it would leave this viewport with a
    // dangling pointer.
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
    // On a target 101 pixels wide, the halves 0 to 0.5 and 0.5 to 1 share the edge 50.5, rounded
    // to 51, giving widths 51 and 50. Rounding each size would give 51 twice, one pixel too many.
    mActWidth = int(std::lround((mRelLeft + mRelWidth) * width)) - mActLeft;
    mActHeight = int(std::lround((mRelTop + mRelHeight) * height)) - mActTop;
}

void Viewport::update() {
    // Without a camera or scene the viewport is still begun and ended, through the Root's render
    // system since there is no scene to ask. With no Root either, nothing happens.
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
        // Takes the place of _endViewport() when the scene throws, so a begun viewport is not left
        // open; the exception then goes on to the caller.
        renderSystem->_abandonViewport();
        throw;
    }
    renderSystem->_endViewport();
}

} // namespace Orv
