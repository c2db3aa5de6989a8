#pragma once
#include "Orv/HardwareBuffer.h"
#include "Orv/PixelFormat.h"

namespace Orv {

/// The one level of a texture. Its memory is the texture's own pixel storage, rows
/// top first, with the texture's row pitch (and its layers a slice pitch apart). Every lock,
/// whatever its option, exposes the current contents (zeros once a texture without a CPU copy
/// was uploaded); unlocking after a write lock marks the box dirty, and the next draw uploads
/// only the dirty part.
class ORV_EXPORT HardwarePixelBuffer {
public:
    /// `owner` is not owned and outlives the buffer handle's use.
    explicit HardwarePixelBuffer(Texture* owner);

    /// Locks a box of the level (front and back: layers); a box outside it, or a second lock,
    /// throws Exception.
    const PixelBox& lock(const Box& box, HardwareBuffer::LockOptions options);
    /// Locks the whole level and returns the address of its first byte.
    void* lock(HardwareBuffer::LockOptions options);
    /// Ends the lock; after a write lock the box is marked for upload. Unlocking an unlocked buffer
    /// throws Exception.
    void unlock();
    /// Whether a lock is open.
    bool isLocked() const { return mIsLocked; }
    /// The box of the open lock.
    const PixelBox& getCurrentLock() const { return mCurrentLock; }

    /// The texture's width in pixels.
    std::size_t getWidth() const;
    /// The texture's height in pixels.
    std::size_t getHeight() const;
    /// The texture's pixel format.
    PixelFormat getFormat() const;

private:
    Texture* mOwner;
    bool mIsLocked = false;
    HardwareBuffer::LockOptions mLockOptions = HardwareBuffer::HBL_NORMAL;
    PixelBox mCurrentLock;
};

} // namespace Orv
