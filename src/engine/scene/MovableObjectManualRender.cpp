#include "Orv/MovableObjectManualRender.h"

namespace Orv {

MovableObjectManualRender::~MovableObjectManualRender() = default;

} // namespace Orv
