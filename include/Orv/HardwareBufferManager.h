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

    static HardwareBufferManager& getSingleton();
    static HardwareBufferManager* getSingletonPtr();

    /// A buffer of numVerts vertices of vertexSize bytes, zero-filled.
    HardwareVertexBufferSharedPtr createVertexBuffer(std::size_t vertexSize, std::size_t numVerts,
                                                     HardwareBuffer::Usage usage,
                                                     bool useShadowBuffer = false);
};

} // namespace Orv
