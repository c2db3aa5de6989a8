// MovableObjectManualRender's out-of-line destructor, so that its vtable has one home.
#include "Orv/MovableObjectManualRender.h"

namespace Orv {

MovableObjectManualRender::~MovableObjectManualRender() = default;

} // namespace Orv
