// HardwarePixelBuffer: a texture's pixels locked by box; unlocking marks the box for upload.
#include "Orv/HardwarePixelBuffer.h"

#include "Orv/Exception.h"
#include "Orv/Texture.h"

namespace Orv {

// The owner is a plain pointer that is used by nearly every call here, so the texture must outlive
// this buffer.
HardwarePixelBuffer::HardwarePixelBuffer(Texture* owner) : mOwner(owner) {}

// Right, bottom and back are exclusive, and an empty box is accepted. The returned reference is to
// mCurrentLock, which the next lock overwrites, so keep a copy if it is needed longer.
const PixelBox& HardwarePixelBuffer::lock(const Box& box, HardwareBuffer::LockOptions options) {
    if (mIsLocked)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "the pixel buffer of texture '" + mOwner->getName() + "' is locked already",
                   "HardwarePixelBuffer::lock");
    const std::size_t width = getWidth(), height = getHeight(), depth = mOwner->getDepth();
    if (box.left > box.right || box.right > width || box.top > box.bottom || box.bottom > height ||
        box.front > box.back || box.back > depth)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "box (" + std::to_string(box.left) + ", " + std::to_string(box.top) + ", " +
                       std::to_string(box.front) + ")-(" + std::to_string(box.right) + ", " +
                       std::to_string(box.bottom) + ", " + std::to_string(box.back) +
                       ") lies outside texture '" + mOwner->getName() + "' of " +
                       std::to_string(width) + " x " + std::to_string(height) + " x " +
                       std::to_string(depth) + " pixels",
                   "HardwarePixelBuffer::lock");
    const PixelFormat format = getFormat();
    // The address is that of the box's first pixel in the texture's own memory. In an 8 x 4
    // texture of 4-byte pixels, a box at left 2, top 1, front 0 starts at (1 * 8 + 2) * 4 = 40
    // bytes.
    uint8* topLeft = mOwner->_getPixels() + ((box.front * height + box.top) * width + box.left) *
                                                getPixelFormatSize(format);
    // Both pitches are in pixels and belong to the whole texture, not the box, so that stepping by
    // them reaches the next row or slice of the texture.
    mCurrentLock = PixelBox(box, format, topLeft, width);
    mCurrentLock.slicePitch = width * height;
    mLockOptions = options;
    mIsLocked = true;
    return mCurrentLock;
}

// Locks the whole texture, all depth slices included, and returns its first pixel.
void* HardwarePixelBuffer::lock(HardwareBuffer::LockOptions options) {
    return lock(Box(0, 0, 0, getWidth(), getHeight(), mOwner->getDepth()), options).data;
}

void HardwarePixelBuffer::unlock() {
    if (!mIsLocked)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "the pixel buffer of texture '" + mOwner->getName() + "' is not locked",
                   "HardwarePixelBuffer::unlock");
    mIsLocked = false;
    // mCurrentLock still describes the box after the unlock, so only that region is marked. A
    // read-only lock marks nothing.
    if (mLockOptions != HardwareBuffer::HBL_READ_ONLY)
        mOwner->_markDirty(mCurrentLock);
}

std::size_t HardwarePixelBuffer::getWidth() const {
    // Asked of the texture each time, not stored, so the bounds test in lock follows its current
    // size.
    return mOwner->getWidth();
}

std::size_t HardwarePixelBuffer::getHeight() const {
    return mOwner->getHeight();
}

PixelFormat HardwarePixelBuffer::getFormat() const {
    return mOwner->getFormat();
}

} // namespace Orv
