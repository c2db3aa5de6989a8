#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// Base of vertex and pixel buffers. The engine keeps every buffer's contents in CPU memory; the
/// render system uploads from there when it draws.
class ORV_EXPORT HardwareBuffer {
public:
    /// How a buffer is to be used; stored only (every buffer lives in CPU memory).
    enum Usage {
        HBU_STATIC = 1,                          ///< written rarely
        HBU_DYNAMIC = 2,                         ///< written often
        HBU_WRITE_ONLY = 4,                      ///< never read back
        HBU_DISCARDABLE = 8,                     ///< rewritten whole
        HBU_STATIC_WRITE_ONLY = 5,               ///< both
        HBU_DYNAMIC_WRITE_ONLY = 6,              ///< both
        HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE = 14, ///< all three
    };
    /// What a lock promises.
    enum LockOptions {
        HBL_NORMAL = 0, ///< read and write
        /// The caller rewrites what it locks; the current contents are still readable here.
        HBL_DISCARD = 1,
        HBL_READ_ONLY = 2, ///< only reads; unlocking changes nothing
        /// Keeps the contents; the caller rewrites only what no pending draw reads.
        HBL_NO_OVERWRITE = 3,
    };

    /// Zero-filled bytes; made by HardwareBufferManager.
    HardwareBuffer(std::size_t sizeInBytes, Usage usage, bool useShadowBuffer);
    virtual ~HardwareBuffer();
    HardwareBuffer(const HardwareBuffer&) = delete;
    HardwareBuffer& operator=(const HardwareBuffer&) = delete;

    /// A pointer to byte `offset` of the buffer, valid until unlock. Locking a locked buffer, or a
    /// range outside the buffer, throws Exception.
    void* lock(std::size_t offset, std::size_t length, LockOptions options);
    /// The whole buffer.
    void* lock(LockOptions options) { return lock(0, mSizeInBytes, options); }
    /// Ends the lock; after a write lock the version rises. Unlocking an unlocked buffer throws
    /// Exception.
    void unlock();
    /// Whether a lock is open.
    bool isLocked() const { return mIsLocked; }

    /// Bytes in the buffer.
    std::size_t getSizeInBytes() const { return mSizeInBytes; }
    /// As made.
    Usage getUsage() const { return mUsage; }
    /// As made (stored only).
    bool hasShadowBuffer() const { return mUseShadowBuffer; }
    /// The buffer's bytes, for render systems and tests.
    const uint8* getData() const { return mData.data(); }
    /// Rises by one at every unlock after a write lock.
    uint32 getVersion() const { return mVersion; }

protected:
    /// \cond internal
    std::vector<uint8> mData;
    std::size_t mSizeInBytes;
    Usage mUsage;
    bool mUseShadowBuffer;
    bool mIsLocked = false;
    LockOptions mLockOptions = HBL_NORMAL;
    uint32 mVersion = 0;
    /// \endcond
};

/// Vertices of a fixed size; the size in bytes is vertexSize × numVertices.
class ORV_EXPORT HardwareVertexBuffer : public HardwareBuffer {
public:
    /// Made by HardwareBufferManager::createVertexBuffer.
    HardwareVertexBuffer(std::size_t vertexSize, std::size_t numVertices, Usage usage,
                         bool useShadowBuffer);
    /// Bytes per vertex.
    std::size_t getVertexSize() const { return mVertexSize; }
    /// Vertices the buffer holds.
    std::size_t getNumVertices() const { return mNumVertices; }

private:
    std::size_t mVertexSize;
    std::size_t mNumVertices;
};

} // namespace Orv
