// RenderSystem: what both render systems share: the frame's draw statistics reset as it begins,
// and draws that need no readying.
#include "Orv/RenderSystem.h"

namespace Orv {

RenderSystem::~RenderSystem() = default;

void RenderSystem::_beginFrame() {
    mStats = RenderStats();
}

void RenderSystem::_prepareDraws(const Pass&) {}

} // namespace Orv
