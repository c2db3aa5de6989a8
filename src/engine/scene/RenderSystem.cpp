#include "Orv/RenderSystem.h"

namespace Orv {

RenderSystem::~RenderSystem() = default;

void RenderSystem::_beginFrame() {
    mStats = RenderStats();
}

} // namespace Orv
