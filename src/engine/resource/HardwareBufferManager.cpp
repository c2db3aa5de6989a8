// HardwareBufferManager: makes vertex buffers; one lives with the Root.
#include "Orv/HardwareBufferManager.h"

#include "Singleton.h"

namespace Orv {

namespace {
// The one current manager, set and cleared through the constructor and destructor; this pointer
// does not own it.
HardwareBufferManager* gInstance = nullptr;
} // namespace

HardwareBufferManager::HardwareBufferManager() {
    claimSingleton(gInstance, this, "HardwareBufferManager");
}

HardwareBufferManager::~HardwareBufferManager() {
    releaseSingleton(gInstance, this);
}

HardwareBufferManager& HardwareBufferManager::getSingleton() {
    return singletonRef(gInstance, "HardwareBufferManager");
}

// Hands back the bare pointer, null before a manager has registered, so callers can test whether
// one exists.
HardwareBufferManager* HardwareBufferManager::getSingletonPtr() {
    return gInstance;
}

HardwareVertexBufferSharedPtr HardwareBufferManager::createVertexBuffer(std::size_t vertexSize,
                                                                        std::size_t numVerts,
                                                                        HardwareBuffer::Usage usage,
                                                                        bool useShadowBuffer) {
    // The manager keeps no reference: the buffer lives as long as its holders. A size that
    // overflows makes the buffer's constructor throw.
    return std::make_shared<HardwareVertexBuffer>(vertexSize, numVerts, usage, useShadowBuffer);
}

} // namespace Orv
