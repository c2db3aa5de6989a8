// Texture: a 2D texture's pixels in CPU memory, its pixel buffer and the dirty box the render
// system uploads.
#include "Orv/Texture.h"

#include "Orv/Exception.h"
#include "Orv/HardwarePixelBuffer.h"
#include "Orv/RenderSystem.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace Orv {

void Texture::FreeBytes::operator()(uint8* bytes) const {
    if (size)
        munmap(bytes, size);
    else
        std::free(bytes);
}

/// `size` zero bytes from calloc, which takes fresh pages as they are, unwritten; or, for a
/// texture without a CPU copy, mapped, so that their memory can be given back page by page
/// (calloc would keep a freed block for the next and write it whole).
std::unique_ptr<uint8[], Texture::FreeBytes> Texture::allocateZeroed(std::size_t size,
                                                                     bool mapped) {
    size = std::max<std::size_t>(size, 1);
    if (mapped) {
        void* bytes =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (bytes == MAP_FAILED)
            throw std::bad_alloc();
        return {static_cast<uint8*>(bytes), Texture::FreeBytes{size}};
    }
    void* bytes = std::calloc(size, 1);
    if (!bytes)
        throw std::bad_alloc();
    return {static_cast<uint8*>(bytes), Texture::FreeBytes{0}};
}

Texture::Texture(const String& name, const String& group, TextureType type, std::size_t width,
                 std::size_t height, PixelFormat format, int usage)
    : Texture(name, group, type, width, height, 1, format, usage) {}

Texture::Texture(const String& name, const String& group, TextureType type, std::size_t width,
                 std::size_t height, std::size_t depth, PixelFormat format, int usage)
    : Resource(name, group), mType(type), mWidth(width), mHeight(height), mDepth(depth),
      mFormat(format), mUsage(usage),
      mPixels(allocateZeroed(width * height * depth * getPixelFormatSize(format),
                             (usage & TU_NO_CPU_COPY) != 0)),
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
    if (box.getWidth() == 0 || box.getHeight() == 0 || box.getDepth() == 0)
        return;
    if (_uploadsBoxes()) {
        // While the CPU copy is whole (nothing dropped it yet, as on the null system), one box
        // around them all uploads the same: the list stays short.
        constexpr std::size_t kMostBoxes = 4096;
        if (!mCopyDropped && mDirtyBoxes.size() >= kMostBoxes) {
            Box& all = mDirtyBoxes.front();
            for (const Box& other : mDirtyBoxes)
                all = Box(std::min(all.left, other.left), std::min(all.top, other.top),
                          std::min(all.front, other.front), std::max(all.right, other.right),
                          std::max(all.bottom, other.bottom), std::max(all.back, other.back));
            mDirtyBoxes.resize(1);
        }
        mDirtyBoxes.push_back(box);
        return;
    }
    if (mDirty.getWidth() == 0 || mDirty.getHeight() == 0) {
        mDirty = Box(box.left, box.top, box.right, box.bottom);
        return;
    }
    mDirty = Box(std::min(mDirty.left, box.left), std::min(mDirty.top, box.top),
                 std::max(mDirty.right, box.right), std::max(mDirty.bottom, box.bottom));
}

void Texture::_clearDirty() {
    mDirty = Box(0, 0, 0, 0);
    mDirtyBoxes.clear();
}

void Texture::_dropCpuCopy() {
    if (keepsCpuCopy())
        return;
    // The mapping stays; its pages go back and read as zeros.
    madvise(mPixels.get(), mPixels.get_deleter().size, MADV_DONTNEED);
    mCopyDropped = true;
}

void Texture::_setRenderData(std::unique_ptr<RenderSystemData> data) {
    mRenderData = std::move(data);
}

} // namespace Orv
