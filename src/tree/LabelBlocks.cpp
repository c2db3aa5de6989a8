// LabelBlocks: each set, object and unit built in a block, the renderer's room right behind it.
#include "tree/LabelBlocks.h"

#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "OrvLabel/OrvLabelUnit.h"
#include "common/LabelStateRoom.h"
#include "tree/ObjectPool.h"

#include <new>
#include <utility>

namespace Orv {

namespace {

using Room = LabelStateRoom;
// Room for the set, then its state from the offset that build() works out with the same
// offsetBehind call; the two must stay in step.
constexpr std::size_t kSetBlock = Room::offsetBehind(sizeof(LabelSet)) + Room::kSetBytes;
constexpr std::size_t kObjectBlock = Room::offsetBehind(sizeof(LabelObject)) + Room::kObjectBytes;
constexpr std::size_t kUnitBlock = Room::offsetBehind(sizeof(LabelUnit)) + Room::kUnitBytes;
static_assert(Room::kAlign <= alignof(std::max_align_t), "pool and heap blocks align so");

// The pool is made on the first call, and makeObject and freePoolBlock share it, so a block
// returns to the pool it came from.
ObjectPool& objectPool() {
    // Never destroyed: objects may outlive static destruction in a host that keeps its manager.
    static ObjectPool* pool = new ObjectPool(kObjectBlock, 256);
    return *pool;
}

void freeHeapBlock(void* block) {
    ::operator delete(block);
}

void freePoolBlock(void* block) {
    objectPool().release(block);
}

} // namespace

template <class T, class Free, class... Args>
T* LabelBlocks::build(void* block, void (*makeState)(void*) noexcept, Free free, Args&&... args) {
    // The state is made before the constructor runs, so it is already there if the constructor
    // reaches for it. Being noexcept, this step needs no cleanup path.
    makeState(static_cast<std::byte*>(block) + Room::offsetBehind(sizeof(T)));
    try {
        return new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        // A constructor that threw leaves no `T` to destroy, so only the raw block goes back
        // before the exception travels on.
        free(block);
        throw;
    }
}

template <class T, class Free> void LabelBlocks::unbuild(T* item, Free free) {
    if (!item)
        return;
    // The destructor runs while the state behind the item still exists. The item sits at the start
    // of its block, so its address serves as the block's.
    item->~T();
    free(item);
}

LabelSet* LabelBlocks::makeSet(const String& name) {
    return build<LabelSet>(::operator new(kSetBlock), Room::makeSetState, freeHeapBlock, name);
}

void LabelBlocks::destroySet(LabelSet* set) {
    unbuild(set, freeHeapBlock);
}

LabelObject* LabelBlocks::makeObject(const String& name, LabelSet* parent) {
    // The allocation comes before build() is entered, so if it throws there is no block to give
    // back.
    return build<LabelObject>(objectPool().allocate(), Room::makeObjectState, freePoolBlock, name,
                              parent);
}

void LabelBlocks::destroyObject(LabelObject* object) {
    unbuild(object, freePoolBlock);
}

LabelUnit* LabelBlocks::makeUnit(const String& name, LabelObject* parent) {
    return build<LabelUnit>(::operator new(kUnitBlock), Room::makeUnitState, freeHeapBlock, name,
                            parent);
}

void LabelBlocks::destroyUnit(LabelUnit* unit) {
    unbuild(unit, freeHeapBlock);
}

} // namespace Orv
