#pragma once
// Fixed-size blocks carved from large slabs, for the label objects: the renderer walks every
// object of every drawn set each frame, and objects that lie side by side in memory stream through
// the caches instead of each costing a trip to memory. Freed blocks are reused, newest first;
// slabs live until the process ends. Free blocks are poisoned for AddressSanitizer, so a use after
// free is still reported.
#include <cstddef>
#include <memory>
#include <vector>

namespace Orv {

class ObjectPool {
public:
    /// blockSize bytes a block (rounded up to the alignment of any object), blocksPerSlab a slab.
    ObjectPool(std::size_t blockSize, std::size_t blocksPerSlab);
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    void* allocate();
    void release(void* block);

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    std::size_t mBlockSize;
    std::size_t mBlocksPerSlab;
    std::vector<std::unique_ptr<std::byte[]>> mSlabs;
    FreeBlock* mFree = nullptr;
};

} // namespace Orv
