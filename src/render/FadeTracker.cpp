// FadeTracker: the fade time's check and each frame's fade step.
#include "render/FadeTracker.h"

#include "Orv/Exception.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Orv {

// Turns the fade time and the frame's time into mStep, which fadeIn and fadeOut apply to each
// label.
void FadeTracker::setFadeTime(float seconds) {
    if (!(std::isfinite(seconds) && seconds >= 0))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Fade time " + std::to_string(seconds) + " must be finite and not negative",
                   "LabelManager::setFadeTime");
    mFadeTime = seconds;
    frameStarted(mFrameSeconds);
}

void FadeTracker::frameStarted(float seconds) {
    mFrameSeconds = seconds > 0 ? std::min(seconds, kMaxFrameSeconds) : 0.0f;
    // A 0.05 s frame with a fade time of 0.5 s steps 0.1; without a fade time one step completes.
    mStep = mFadeTime > 0 ? mFrameSeconds / mFadeTime : 1.0f;
}

} // namespace Orv
