#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

struct FrameEvent {
    Real timeSinceLastEvent = 0; ///< seconds
    Real timeSinceLastFrame = 0; ///< seconds
};

/// Hears every frame of Root::renderOneFrame. Returning false ends the frame loop's wish to go on
/// (renderOneFrame returns false); the frame itself still completes.
class ORV_EXPORT FrameListener {
public:
    virtual ~FrameListener();
    virtual bool frameStarted(const FrameEvent& evt);
    virtual bool frameEnded(const FrameEvent& evt);
};

} // namespace Orv
