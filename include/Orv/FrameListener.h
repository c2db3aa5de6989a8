#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// Timing handed to frame listeners.
struct FrameEvent {
    Real timeSinceLastEvent = 0; ///< seconds
    Real timeSinceLastFrame = 0; ///< seconds
};

/// Hears every frame of Root::renderOneFrame. Returning false ends the frame loop's wish to go on
/// (renderOneFrame returns false); the frame itself still completes.
class ORV_EXPORT FrameListener {
public:
    virtual ~FrameListener();
    /// Before any target is rendered; true to go on.
    virtual bool frameStarted(const FrameEvent& evt);
    /// After every target was rendered; true to go on.
    virtual bool frameEnded(const FrameEvent& evt);
};

} // namespace Orv
