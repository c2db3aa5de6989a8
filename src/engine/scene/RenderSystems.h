#pragma once
// Makers of the render systems Root can choose by name.
#include "Orv/RenderSystem.h"

namespace Orv {

/// The OpenGL 3.3 core system; its context opens when it is first needed.
std::unique_ptr<RenderSystem> createGLRenderSystem();

} // namespace Orv
