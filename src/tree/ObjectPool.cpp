// ObjectPool: the slabs and free list behind the label objects' blocks.
#include "tree/ObjectPool.h"

#include <new>
#include <tuple>
#include <utility>

#include <sys/mman.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORV_ASAN 1
#endif

// The leak checker scans the heap, not mapped pages: a slab is registered as a root, so that what
// its objects point to is not reported.
#ifdef ORV_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define ORV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ORV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#define ORV_LEAK_ROOT(p, n) __lsan_register_root_region((p), (n))
#define ORV_LEAK_UNROOT(p, n) __lsan_unregister_root_region((p), (n))
#else
#define ORV_POISON(p, n) ((void)(p), (void)(n))
#define ORV_UNPOISON(p, n) ((void)(p), (void)(n))
#define ORV_LEAK_ROOT(p, n) ((void)(p), (void)(n))
#define ORV_LEAK_UNROOT(p, n) ((void)(p), (void)(n))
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

void ObjectPool::open(Slab* slab) {
    slab->openIndex = mOpen.size();
    mOpen.push_back(slab);
}

void ObjectPool::close(Slab* slab) {
    Slab* last = mOpen.back();
    mOpen[slab->openIndex] = last;
    last->openIndex = slab->openIndex;
    mOpen.pop_back();
    slab->openIndex = SIZE_MAX;
}

ObjectPool::SlabMemory::SlabMemory(std::size_t size) : bytes(size) {
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    start = static_cast<std::byte*>(pages);
    ORV_LEAK_ROOT(start, bytes);
}

ObjectPool::SlabMemory::SlabMemory(SlabMemory&& other) noexcept
    : start(std::exchange(other.start, nullptr)), bytes(other.bytes) {}

ObjectPool::SlabMemory::~SlabMemory() {
    if (start) {
        ORV_LEAK_UNROOT(start, bytes);
        ORV_UNPOISON(start, bytes);
        ::munmap(start, bytes);
    }
}

void* ObjectPool::allocate() {
    if (mOpen.empty()) {
        // A new slab's blocks go on its free list in address order, so they are handed out so.
        SlabMemory memory(mBlockSize * mBlocksPerSlab);
        std::byte* start = memory.start;
        Slab& slab = mSlabs
                         .emplace(std::piecewise_construct, std::forward_as_tuple(start),
                                  std::forward_as_tuple(std::move(memory)))
                         .first->second;
        for (std::size_t i = mBlocksPerSlab; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(start + i * mBlockSize);
            block->next = slab.free;
            slab.free = block;
        }
        ORV_POISON(start, mBlockSize * mBlocksPerSlab);
        open(&slab);
    }
    Slab* slab = mOpen.back();
    if (slab == mSpare)
        mSpare = nullptr;
    FreeBlock* block = slab->free;
    ORV_UNPOISON(block, mBlockSize);
    slab->free = block->next;
    if (++slab->used == mBlocksPerSlab)
        close(slab);
    return block;
}

void ObjectPool::release(void* pointer) {
    auto* bytes = static_cast<const std::byte*>(pointer);
    auto found = std::prev(mSlabs.upper_bound(bytes));
    Slab* slab = &found->second;
    auto* block = static_cast<FreeBlock*>(pointer);
    block->next = slab->free;
    slab->free = block;
    ORV_POISON(block, mBlockSize);
    if (slab->openIndex == SIZE_MAX)
        open(slab);
    else if (mOpen.back() != slab) {
        // The slab that last had a block freed is used first: the newest free block goes first.
        close(slab);
        open(slab);
    }
    if (--slab->used > 0)
        return;
    if (mSpare) {
        // Two empty slabs: the older one is given back.
        Slab* given = mSpare;
        close(given);
        mSlabs.erase(given->memory.start);
    }
    mSpare = slab;
}

} // namespace Orv
