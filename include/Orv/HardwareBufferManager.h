#pragma once
#include "Orv/HardwareBuffer.h"

namespace Orv {

/// Makes vertex buffers. Owned by Root; one exists while the Root does.
class ORV_EXPORT HardwareBufferManager {
public:
    HardwareBufferManager();
    ~HardwareBufferManager();
    HardwareBufferManager(const HardwareBufferManager&) = delete;
    HardwareBufferManager& operator=(const HardwareBufferManager&) = delete;

    /// The manager of the Root that exists; throws Exception when there is none.
    static HardwareBufferManager& getSingleton();
    /// The same, or null.
    static HardwareBufferManager* getSingletonPtr();

    /// A buffer of numVerts vertices of vertexSize bytes, zero-filled.
    HardwareVertexBufferSharedPtr createVertexBuffer(std::size_t vertexSize, std::size_t numVerts,
                                                     HardwareBuffer::Usage usage,
                                                     bool useShadowBuffer = false);
};

} // namespace Orv
