#include "Orv/RenderSystem.h"

namespace Orv {

RenderSystemData::~RenderSystemData() = default;

} // namespace Orv
