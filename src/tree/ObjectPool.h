#pragma once
// Fixed-size blocks carved from large slabs, for the label objects: the renderer walks every
// object of every drawn set each frame, and objects that lie side by side in memory stream through
// the caches instead of each costing a trip to memory. Freed blocks are reused, newest first,
// from the slab that last had one freed; a slab whose every block is free is given back, but for
// one kept for the next allocation. Free blocks are poisoned for AddressSanitizer, so a use after
// free is still reported. Slabs are mapped pages of their own, so one given back leaves the
// resident set.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Orv {

class ObjectPool {
public:
    /// blockSize bytes a block (rounded up to the alignment of any object), blocksPerSlab a slab.
    ObjectPool(std::size_t blockSize, std::size_t blocksPerSlab);
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    void* allocate();
    /// `block` came from allocate() and is not yet released.
    void release(void* block);
    /// Slabs held now, the empty one kept included.
    std::size_t slabCount() const { return mSlabs.size(); }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    /// Pages mapped for one slab, unmapped with it: a slab given back leaves the process's
    /// resident memory, where the heap would keep it.
    struct SlabMemory {
        std::byte* start;
        std::size_t bytes;
        explicit SlabMemory(std::size_t size);
        SlabMemory(SlabMemory&& other) noexcept;
        SlabMemory(const SlabMemory&) = delete;
        SlabMemory& operator=(const SlabMemory&) = delete;
        SlabMemory& operator=(SlabMemory&&) = delete;
        ~SlabMemory();
    };
    struct Slab {
        explicit Slab(SlabMemory&& pages) : memory(std::move(pages)) {}
        SlabMemory memory;
        FreeBlock* free = nullptr;        ///< this slab's free blocks, newest first
        std::size_t used = 0;             ///< blocks handed out
        std::size_t openIndex = SIZE_MAX; ///< place in mOpen, or SIZE_MAX when full
    };
    void open(Slab* slab);
    void close(Slab* slab);

    std::size_t mBlockSize;
    std::size_t mBlocksPerSlab;
    std::map<const std::byte*, Slab> mSlabs; ///< by start address, to find a block's slab
    std::vector<Slab*> mOpen;                ///< slabs with a free block; the last is used first
    Slab* mSpare = nullptr;                  ///< the one empty slab kept, or null
};

} // namespace Orv
