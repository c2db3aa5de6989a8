// RenderTarget: viewports, rendering them in order, and reading the pixels back or to a PNG.
#include "Orv/RenderTarget.h"

#include "Orv/Exception.h"
#include "Orv/Image.h"
#include "Orv/RenderSystem.h"
#include "Orv/Root.h"
#include "Orv/Viewport.h"

#include <iterator>

namespace Orv {

// Owns its viewports in a map keyed by z order and updates them by walking that map. Pixels are
// read through the Root's render system, and saving to a file builds on that same read. A change
// of size is passed on to each viewport.
RenderTarget::RenderTarget(const String& name, unsigned int width, unsigned int height)
    : mName(name), mWidth(width), mHeight(height) {}

RenderTarget::~RenderTarget() = default;

// The target keeps ownership; the returned pointer holds until the viewport is removed or the
// target destroyed. The z order is the key for removal, so a second viewport with the same one is
// refused before anything is built.
Viewport* RenderTarget::addViewport(Camera* camera, int zOrder, Real left, Real top, Real width,
                                    Real height) {
    if (mViewports.count(zOrder))
        ORV_EXCEPT(Exception::ERR_DUPLICATE_ITEM,
                   "Render target '" + mName + "' already has a viewport with z order " +
                       std::to_string(zOrder),
                   "RenderTarget::addViewport");
    auto viewport = std::make_unique<Viewport>(camera, this, left, top, width, height, zOrder);
    viewport->setClearEveryFrame(clearsNewViewports());
    Viewport* result = viewport.get();
    mViewports.emplace(zOrder, std::move(viewport));
    return result;
}

Viewport* RenderTarget::getViewport(std::size_t index) const {
    if (index >= mViewports.size())
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Render target '" + mName + "' has no viewport " + std::to_string(index),
                   "RenderTarget::getViewport");
    // The index is a place in the map, not a z order: with a single viewport at z order 5, index 0
    // finds it and index 5 throws.
    return std::next(mViewports.begin(), std::ptrdiff_t(index))->second.get();
}

void RenderTarget::removeViewport(int zOrder) {
    // Erasing a z order that is not there does nothing.
    mViewports.erase(zOrder);
}

void RenderTarget::removeAllViewports() {
    mViewports.clear();
}

// Viewports on the destroyed camera stay in place with a null camera, so none keeps a dangling
// pointer.
void RenderTarget::_notifyCameraDestroyed(Camera* camera) {
    for (auto& entry : mViewports)
        if (entry.second->getCamera() == camera)
            entry.second->setCamera(nullptr);
}

void RenderTarget::update() {
    for (auto& entry : mViewports)
        entry.second->update();
}

void RenderTarget::readPixels(std::vector<uint8>& rgba) const {
    Root* root = Root::getSingletonPtr();
    if (!root)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "Render target '" + mName + "' cannot be read without a Root",
                   "RenderTarget::readPixels");
    root->getRenderSystem()->_readPixels(this, rgba);
}

void RenderTarget::writeContentsToFile(const String& filename) const {
    std::vector<uint8> rgba;
    readPixels(rgba);
    Image image;
    // The pixels are taken as tightly packed RGBA at the target's current size. The vector is
    // declared before the image and so outlives it.
    image.loadDynamicImage(rgba.data(), mWidth, mHeight, PF_BYTE_RGBA);
    image.save(filename);
}

void RenderTarget::_setRenderData(std::unique_ptr<RenderSystemData> data) {
    // Takes ownership and destroys the data held before, if any.
    mRenderData = std::move(data);
}

void RenderTarget::resize(unsigned int width, unsigned int height) {
    // The new size is stored first, so that a viewport reading it from the target while updating
    // does not see the old one.
    mWidth = width;
    mHeight = height;
    for (auto& entry : mViewports)
        entry.second->_updateDimensions();
}

} // namespace Orv
