#pragma once
// How far labels fade in or out in one pass, from the fade time and the frame's time.
#include "Orv/Prerequisites.h"

namespace Orv {

/// The fade time and the step of the current frame. Owned by the renderer.
class FadeTracker {
public:
    /// The longest frame time a pass fades by, in seconds: after a pause a fade goes on where it
    /// was instead of ending at once.
    static constexpr float kMaxFrameSeconds = 0.1f;

    /// Seconds; finite and not negative, else Exception (ERR_INVALIDPARAMS) naming the value,
    /// with the time unchanged.
    void setFadeTime(float seconds);
    float getFadeTime() const { return mFadeTime; }
    /// Whether labels fade (a fade time above 0).
    bool on() const { return mFadeTime > 0; }
    /// The frame's time since the last frame, in seconds (negative and NaN count as 0).
    void frameStarted(float seconds);
    /// A placed label's fade after this frame, from `fade` (0 for one newly placed).
    float fadeIn(float fade) const { return fade + mStep < 1 ? fade + mStep : 1.0f; }
    /// A label's fade after this frame of fading out from `fade`; 0 once gone.
    float fadeOut(float fade) const { return fade - mStep > 0 ? fade - mStep : 0.0f; }

private:
    float mFadeTime = 0; ///< seconds
    float mStep = 0;     ///< of fade (0 to 1) this frame
    float mFrameSeconds = 0;
};

} // namespace Orv
