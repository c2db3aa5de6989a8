#pragma once
// The room the renderer keeps beside each label set, object and unit, in the block the tree
// allocates it in: the tree's allocation (tree/LabelBlocks) lays the blocks out from the sizes
// here and knows no more of what fills them; the renderer's state types
// (render/ObjectRenderState.h) fill the room, check at compile time that they match it, and make
// a fresh state through the hooks below. A state holds plain values: its life ends with its
// block, without a destructor.
#include <cstddef>

namespace Orv {

struct LabelStateRoom {
    /// Bytes of a set's, an object's and a unit's state.
    static constexpr std::size_t kSetBytes = 28;
    static constexpr std::size_t kObjectBytes = 112;
    static constexpr std::size_t kUnitBytes = 64;
    /// Every state's alignment at most, and the one its room starts at.
    static constexpr std::size_t kAlign = 8;

    /// Bytes from the start of an owner of `ownerBytes` bytes to its state's room.
    static constexpr std::size_t offsetBehind(std::size_t ownerBytes) {
        return (ownerBytes + kAlign - 1) / kAlign * kAlign;
    }

    /// Make a fresh state in the room at `room` (the renderer's; they do not throw).
    static void makeSetState(void* room) noexcept;
    static void makeObjectState(void* room) noexcept;
    static void makeUnitState(void* room) noexcept;
};

} // namespace Orv
