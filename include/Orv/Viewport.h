#pragma once
#include "Orv/ColourValue.h"

namespace Orv {

/// A rectangle of a render target into which one camera renders. Dimensions are relative to the
/// target (0..1); the actual ones are in pixels.
class ORV_EXPORT Viewport {
public:
    Viewport(Camera* camera, RenderTarget* target, Real left, Real top, Real width, Real height,
             int zOrder);
    /// The camera that last rendered through it forgets it.
    ~Viewport();
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;

    /// Null when none was given or the camera was destroyed.
    Camera* getCamera() const { return mCamera; }
    /// Null leaves the viewport without a camera: it clears its area and draws nothing.
    void setCamera(Camera* camera);
    RenderTarget* getTarget() const { return mTarget; }
    int getZOrder() const { return mZOrder; }

    Real getLeft() const { return mRelLeft; }
    Real getTop() const { return mRelTop; }
    Real getWidth() const { return mRelWidth; }
    Real getHeight() const { return mRelHeight; }
    void setDimensions(Real left, Real top, Real width, Real height);
    int getActualLeft() const { return mActLeft; }
    int getActualTop() const { return mActTop; }
    int getActualWidth() const { return mActWidth; }
    int getActualHeight() const { return mActHeight; }
    /// Recomputes the pixel rectangle from the target's size.
    void _updateDimensions();

    void setBackgroundColour(const ColourValue& colour) { mBackground = colour; }
    const ColourValue& getBackgroundColour() const { return mBackground; }
    void setClearEveryFrame(bool clear) { mClearEveryFrame = clear; }
    bool getClearEveryFrame() const { return mClearEveryFrame; }

    /// Renders the camera's scene into the rectangle; without a camera only clears it.
    void update();

private:
    Camera* mCamera;       ///< not owned; null once that camera is destroyed
    RenderTarget* mTarget; ///< not owned, owns the viewport
    Real mRelLeft, mRelTop, mRelWidth, mRelHeight;
    int mActLeft = 0, mActTop = 0, mActWidth = 0, mActHeight = 0;
    int mZOrder;
    ColourValue mBackground{0, 0, 0, 1};
    bool mClearEveryFrame = true;
};

} // namespace Orv
