#pragma once
// Makes and destroys label sets, objects and units each in one block with the room the renderer
// keeps for it (common/LabelStateRoom.h). Objects come from a pool that keeps them side by side in
// memory, for the renderer's walk of every frame; sets and units from the heap.
#include "Orv/Prerequisites.h"

#include <cstddef>

namespace Orv {

class LabelObject;
class LabelSet;
class LabelUnit;

struct LabelBlocks {
    /// A new set with a fresh state; owned by the caller, who gives it to destroySet.
    static LabelSet* makeSet(const String& name);
    /// Runs the set's destructor and frees its block; null does nothing.
    static void destroySet(LabelSet* set);
    /// A new object with a fresh state; owned by the caller, who gives it to destroyObject.
    static LabelObject* makeObject(const String& name, LabelSet* parent);
    /// Runs the object's destructor and gives its block back; null does nothing.
    static void destroyObject(LabelObject* object);
    /// A new unit with a fresh state; owned by the caller, who gives it to destroyUnit.
    static LabelUnit* makeUnit(const String& name, LabelObject* parent);
    /// Runs the unit's destructor and frees its block; null does nothing.
    static void destroyUnit(LabelUnit* unit);

private:
    /// Builds `T` at the start of `block` with a fresh state made by `makeState` in the room
    /// behind it; on a throw the block goes back through `free`.
    template <class T, class Free, class... Args>
    static T* build(void* block, void (*makeState)(void*) noexcept, Free free, Args&&... args);
    /// Ends `item`'s life (its state holds plain values) and gives its block back; null does
    /// nothing.
    template <class T, class Free> static void unbuild(T* item, Free free);
};

} // namespace Orv
