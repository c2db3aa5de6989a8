// RenderSystem: what both render systems share, the frame's draw statistics reset as it begins.
#include "Orv/RenderSystem.h"

namespace Orv {

RenderSystem::~RenderSystem() = default;

void RenderSystem::_beginFrame() {
    mStats = RenderStats();
}

} // namespace Orv
