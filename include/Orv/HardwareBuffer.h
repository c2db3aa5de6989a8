#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// Base of vertex and pixel buffers. The engine keeps every buffer's contents in CPU memory; the
/// render system uploads from there when it draws.
class ORV_EXPORT HardwareBuffer {
public:
    enum Usage {
        HBU_STATIC = 1,
        HBU_DYNAMIC = 2,
        HBU_WRITE_ONLY = 4,
        HBU_DISCARDABLE = 8,
        HBU_STATIC_WRITE_ONLY = 5,
        HBU_DYNAMIC_WRITE_ONLY = 6,
        HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE = 14,
    };
    enum LockOptions {
        HBL_NORMAL = 0,
        /// The caller rewrites what it locks; the current contents are still readable here.
        HBL_DISCARD = 1,
        HBL_READ_ONLY = 2,
        HBL_NO_OVERWRITE = 3,
    };

    HardwareBuffer(std::size_t sizeInBytes, Usage usage, bool useShadowBuffer);
    virtual ~HardwareBuffer();
    HardwareBuffer(const HardwareBuffer&) = delete;
    HardwareBuffer& operator=(const HardwareBuffer&) = delete;

    /// A pointer to byte `offset` of the buffer, valid until unlock. Locking a locked buffer, or a
    /// range outside the buffer, throws Exception.
    void* lock(std::size_t offset, std::size_t length, LockOptions options);
    void* lock(LockOptions options) { return lock(0, mSizeInBytes, options); }
    void unlock();
    bool isLocked() const { return mIsLocked; }

    std::size_t getSizeInBytes() const { return mSizeInBytes; }
    Usage getUsage() const { return mUsage; }
    bool hasShadowBuffer() const { return mUseShadowBuffer; }
    /// The buffer's bytes, for render systems and tests.
    const uint8* getData() const { return mData.data(); }
    /// Rises by one at every unlock after a write lock.
    uint32 getVersion() const { return mVersion; }

protected:
    std::vector<uint8> mData;
    std::size_t mSizeInBytes;
    Usage mUsage;
    bool mUseShadowBuffer;
    bool mIsLocked = false;
    LockOptions mLockOptions = HBL_NORMAL;
    uint32 mVersion = 0;
};

class ORV_EXPORT HardwareVertexBuffer : public HardwareBuffer {
public:
    HardwareVertexBuffer(std::size_t vertexSize, std::size_t numVertices, Usage usage,
                         bool useShadowBuffer);
    std::size_t getVertexSize() const { return mVertexSize; }
    std::size_t getNumVertices() const { return mNumVertices; }

private:
    std::size_t mVertexSize;
    std::size_t mNumVertices;
};

} // namespace Orv
