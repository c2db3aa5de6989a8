// RenderSystemData's out-of-line destructor, so that its vtable has one home.
#include "Orv/RenderSystem.h"

namespace Orv {

RenderSystemData::~RenderSystemData() = default;

} // namespace Orv
