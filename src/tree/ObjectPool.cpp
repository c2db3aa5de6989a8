// ObjectPool: the slabs and free list behind the label objects' blocks.
#include "tree/ObjectPool.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORV_ASAN 1
#endif

#ifdef ORV_ASAN
#include <sanitizer/asan_interface.h>
#define ORV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ORV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ORV_POISON(p, n) ((void)(p), (void)(n))
#define ORV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Orv {

namespace {

std::size_t roundUp(std::size_t size) {
    const std::size_t align = alignof(std::max_align_t);
    return (size + align - 1) / align * align;
}

} // namespace

ObjectPool::ObjectPool(std::size_t blockSize, std::size_t blocksPerSlab)
    : mBlockSize(roundUp(blockSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : blockSize)),
      mBlocksPerSlab(blocksPerSlab) {}

void* ObjectPool::allocate() {
    if (!mFree) {
        // A new slab's blocks go on the free list in address order, so they are handed out so.
        mSlabs.emplace_back(new std::byte[mBlockSize * mBlocksPerSlab]);
        std::byte* slab = mSlabs.back().get();
        for (std::size_t i = mBlocksPerSlab; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(slab + i * mBlockSize);
            block->next = mFree;
            mFree = block;
        }
        ORV_POISON(slab, mBlockSize * mBlocksPerSlab);
    }
    FreeBlock* block = mFree;
    ORV_UNPOISON(block, mBlockSize);
    mFree = block->next;
    return block;
}

void ObjectPool::release(void* pointer) {
    auto* block = static_cast<FreeBlock*>(pointer);
    block->next = mFree;
    mFree = block;
    ORV_POISON(block, mBlockSize);
}

} // namespace Orv
