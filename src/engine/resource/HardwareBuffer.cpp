// HardwareBuffer: the CPU memory of vertex and pixel buffers and their lock and unlock.
#include "Orv/HardwareBuffer.h"

#include "Orv/Exception.h"

namespace Orv {

HardwareBuffer::HardwareBuffer(std::size_t sizeInBytes, Usage usage, bool useShadowBuffer)
    : mData(sizeInBytes), mSizeInBytes(sizeInBytes), mUsage(usage),
      mUseShadowBuffer(useShadowBuffer) {}

HardwareBuffer::~HardwareBuffer() = default;

// Hands out a pointer straight into the buffer's memory, without a copy. One lock is allowed at a
// time, even for reading or for separate ranges.
void* HardwareBuffer::lock(std::size_t offset, std::size_t length, LockOptions options) {
    if (mIsLocked)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE, "the buffer is locked already",
                   "HardwareBuffer::lock");
    // Subtracting avoids offset + length, which could wrap round and pass. With 100 bytes, offset
    // 90 and length 20, 20 > 10 fails; a length of 0 at offset 100 passes.
    if (offset > mSizeInBytes || length > mSizeInBytes - offset)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "a lock of " + std::to_string(length) + " bytes at offset " +
                       std::to_string(offset) + " lies outside the buffer of " +
                       std::to_string(mSizeInBytes) + " bytes",
                   "HardwareBuffer::lock");
    mIsLocked = true;
    mLockOptions = options;
    return mData.data() + offset;
}

void HardwareBuffer::unlock() {
    if (!mIsLocked)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE, "the buffer is not locked",
                   "HardwareBuffer::unlock");
    mIsLocked = false;
    // The version tells that the content may have changed, whether or not anything was written.
    // Writes made under a read-only lock would go unnoticed.
    if (mLockOptions != HBL_READ_ONLY)
        ++mVersion;
}

} // namespace Orv
