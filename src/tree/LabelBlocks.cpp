// LabelBlocks: each object and unit built in a block, its render state right behind it.
#include "tree/LabelBlocks.h"

#include "tree/ObjectPool.h"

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

} // namespace

LabelSet* LabelBlocks::makeSet(const String& name) {
    auto* block = static_cast<std::byte*>(::operator new(kSetStateAt + sizeof(SetRenderState)));
    new (block + kSetStateAt) SetRenderState();
    try {
        return new (block) LabelSet(name);
    } catch (...) {
        ::operator delete(block);
        throw;
    }
}

void LabelBlocks::destroySet(LabelSet* set) {
    if (!set)
        return;
    set->~LabelSet();
    ::operator delete(set);
}

LabelObject* LabelBlocks::makeObject(const String& name, LabelSet* parent) {
    auto* block = static_cast<std::byte*>(objectPool().allocate());
    new (block + kObjectStateAt) ObjectRenderState();
    try {
        return new (block) LabelObject(name, parent);
    } catch (...) {
        objectPool().release(block);
        throw;
    }
}

void LabelBlocks::destroyObject(LabelObject* object) {
    if (!object)
        return;
    object->~LabelObject();
    objectPool().release(object);
}

LabelUnit* LabelBlocks::makeUnit(const String& name, LabelObject* parent) {
    auto* block = static_cast<std::byte*>(::operator new(kUnitStateAt + sizeof(UnitRenderState)));
    new (block + kUnitStateAt) UnitRenderState();
    try {
        return new (block) LabelUnit(name, parent);
    } catch (...) {
        ::operator delete(block);
        throw;
    }
}

void LabelBlocks::destroyUnit(LabelUnit* unit) {
    if (!unit)
        return;
    unit->~LabelUnit();
    ::operator delete(unit);
}

} // namespace Orv
