// FrameListener's default hooks: every frame goes on.
#include "Orv/FrameListener.h"

namespace Orv {

FrameListener::~FrameListener() = default;

bool FrameListener::frameStarted(const FrameEvent&) {
    return true;
}

bool FrameListener::frameEnded(const FrameEvent&) {
    return true;
}

} // namespace Orv
