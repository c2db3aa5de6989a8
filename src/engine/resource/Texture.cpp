// Texture: a 2D texture's pixels in CPU memory, its pixel buffer and the dirty box the render
// system uploads.
#include "Orv/Texture.h"

#include "Orv/Exception.h"
#include "Orv/HardwarePixelBuffer.h"
#include "Orv/RenderSystem.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace Orv {

namespace {

/// `size` zero bytes from calloc, which takes fresh pages as they are, unwritten.
uint8* allocateZeroed(std::size_t size) {
    void* bytes = std::calloc(std::max<std::size_t>(size, 1), 1);
    if (!bytes)
        throw std::bad_alloc();
    return static_cast<uint8*>(bytes);
}

} // namespace

void Texture::FreeBytes::operator()(uint8* bytes) const {
    std::free(bytes);
}

Texture::Texture(const String& name, const String& group, TextureType type, std::size_t width,
                 std::size_t height, PixelFormat format, int usage)
    : Resource(name, group), mType(type), mWidth(width), mHeight(height), mFormat(format),
      mUsage(usage), mPixels(allocateZeroed(width * height * getPixelFormatSize(format))),
      mDirty(0, 0, width, height), mBuffer(std::make_shared<HardwarePixelBuffer>(this)) {}

Texture::~Texture() = default;

HardwarePixelBufferSharedPtr Texture::getBuffer(std::size_t face, std::size_t mipmap) {
    if (face != 0 || mipmap != 0)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "texture '" + getName() + "' has no face " + std::to_string(face) + ", mipmap " +
                       std::to_string(mipmap) + " (only face 0, mipmap 0)",
                   "Texture::getBuffer");
    return mBuffer;
}

void Texture::_markDirty(const Box& box) {
    if (box.getWidth() == 0 || box.getHeight() == 0)
        return;
    if (mDirty.getWidth() == 0 || mDirty.getHeight() == 0) {
        mDirty = Box(box.left, box.top, box.right, box.bottom);
        return;
    }
    mDirty = Box(std::min(mDirty.left, box.left), std::min(mDirty.top, box.top),
                 std::max(mDirty.right, box.right), std::max(mDirty.bottom, box.bottom));
}

void Texture::_clearDirty() {
    mDirty = Box(0, 0, 0, 0);
}

void Texture::_setRenderData(std::unique_ptr<RenderSystemData> data) {
    mRenderData = std::move(data);
}

} // namespace Orv
