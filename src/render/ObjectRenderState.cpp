// The renderer's side of the tree's blocks: a fresh state in the room the tree keeps for it.
#include "render/ObjectRenderState.h"

namespace Orv {

void LabelStateRoom::makeSetState(void* room) noexcept {
    new (room) SetRenderState();
}

void LabelStateRoom::makeObjectState(void* room) noexcept {
    new (room) ObjectRenderState();
}

void LabelStateRoom::makeUnitState(void* room) noexcept {
    new (room) UnitRenderState();
}

} // namespace Orv
