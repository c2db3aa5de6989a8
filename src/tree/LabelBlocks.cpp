// LabelBlocks: each object and unit built in a block, its render state right behind it.
#include "tree/LabelBlocks.h"

#include "tree/ObjectPool.h"

#include <utility>

namespace Orv {

namespace {

constexpr std::size_t kSetStateAt = stateOffset<LabelSet, SetRenderState>();
constexpr std::size_t kObjectStateAt = stateOffset<LabelObject, ObjectRenderState>();
constexpr std::size_t kUnitStateAt = stateOffset<LabelUnit, UnitRenderState>();
static_assert(alignof(ObjectRenderState) <= alignof(std::max_align_t), "pool blocks align so");
static_assert(alignof(UnitRenderState) <= alignof(std::max_align_t), "heap blocks align so");
static_assert(alignof(SetRenderState) <= alignof(std::max_align_t), "heap blocks align so");

ObjectPool& objectPool() {
    // Never destroyed: objects may outlive static destruction in a host that keeps its manager.
    static ObjectPool* pool = new ObjectPool(kObjectStateAt + sizeof(ObjectRenderState), 256);
    return *pool;
}

void freeHeapBlock(void* block) {
    ::operator delete(block);
}

void freePoolBlock(void* block) {
    objectPool().release(block);
}

} // namespace

template <class T, class State, class Free, class... Args>
T* LabelBlocks::build(void* block, std::size_t stateAt, Free free, Args&&... args) {
    new (static_cast<std::byte*>(block) + stateAt) State();
    try {
        return new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        free(block);
        throw;
    }
}

template <class T, class Free> void LabelBlocks::unbuild(T* item, Free free) {
    if (!item)
        return;
    item->~T();
    free(item);
}

LabelSet* LabelBlocks::makeSet(const String& name) {
    return build<LabelSet, SetRenderState>(::operator new(kSetStateAt + sizeof(SetRenderState)),
                                           kSetStateAt, freeHeapBlock, name);
}

void LabelBlocks::destroySet(LabelSet* set) {
    unbuild(set, freeHeapBlock);
}

LabelObject* LabelBlocks::makeObject(const String& name, LabelSet* parent) {
    return build<LabelObject, ObjectRenderState>(objectPool().allocate(), kObjectStateAt,
                                                 freePoolBlock, name, parent);
}

void LabelBlocks::destroyObject(LabelObject* object) {
    unbuild(object, freePoolBlock);
}

LabelUnit* LabelBlocks::makeUnit(const String& name, LabelObject* parent) {
    return build<LabelUnit, UnitRenderState>(::operator new(kUnitStateAt + sizeof(UnitRenderState)),
                                             kUnitStateAt, freeHeapBlock, name, parent);
}

void LabelBlocks::destroyUnit(LabelUnit* unit) {
    unbuild(unit, freeHeapBlock);
}

} // namespace Orv
