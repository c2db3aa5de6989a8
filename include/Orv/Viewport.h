#pragma once
#include "Orv/ColourValue.h"

#include <vector>

namespace Orv {

/// A rectangle of a render target into which one camera renders. Dimensions are relative to the
/// target (0..1); the actual ones are in pixels.
class ORV_EXPORT Viewport {
public:
    /// Hears of a viewport's destruction, so that nothing keeps a pointer to it.
    class ORV_EXPORT Listener {
    public:
        virtual ~Listener();
        /// Called once from the viewport's destructor; the viewport is still readable.
        virtual void viewportDestroyed(Viewport* viewport) = 0;
    };

    /// Made by RenderTarget::addViewport, which owns it; the camera is not owned (one being
    /// destroyed is not taken).
    Viewport(Camera* camera, RenderTarget* target, Real left, Real top, Real width, Real height,
             int zOrder);
    /// The camera that last rendered through it forgets it; then its listeners hear.
    ~Viewport();
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;

    /// Null when none was given or the camera was destroyed.
    Camera* getCamera() const { return mCamera; }
    /// Null, or a camera being destroyed, leaves the viewport without a camera: it clears its
    /// area and draws nothing.
    void setCamera(Camera* camera);
    /// The target that owns the viewport.
    RenderTarget* getTarget() const { return mTarget; }
    /// Lower z orders render first.
    int getZOrder() const { return mZOrder; }

    /// Left edge, as a fraction of the target's width from its left.
    Real getLeft() const { return mRelLeft; }
    /// Top edge, as a fraction of the target's height from its top.
    Real getTop() const { return mRelTop; }
    /// Width as a fraction of the target's.
    Real getWidth() const { return mRelWidth; }
    /// Height as a fraction of the target's.
    Real getHeight() const { return mRelHeight; }
    /// New fractions of the target; the pixel rectangle follows at once.
    void setDimensions(Real left, Real top, Real width, Real height);
    /// Left edge in pixels from the target's left.
    int getActualLeft() const { return mActLeft; }
    /// Top edge in pixels from the target's top.
    int getActualTop() const { return mActTop; }
    /// Width in pixels.
    int getActualWidth() const { return mActWidth; }
    /// Height in pixels.
    int getActualHeight() const { return mActHeight; }
    /// Recomputes the pixel rectangle from the target's size.
    void _updateDimensions();

    /// The colour the viewport is cleared to; opaque black at first.
    void setBackgroundColour(const ColourValue& colour) { mBackground = colour; }
    /// See setBackgroundColour().
    const ColourValue& getBackgroundColour() const { return mBackground; }
    /// Whether each render clears the rectangle (colour and depth) first; true at first.
    void setClearEveryFrame(bool clear) { mClearEveryFrame = clear; }
    /// See setClearEveryFrame().
    bool getClearEveryFrame() const { return mClearEveryFrame; }

    /// Renders the camera's scene into the rectangle; without a camera only clears it.
    void update();

    /// Listeners are not owned; one added twice hears once.
    void addListener(Listener* listener);
    /// Safe from within viewportDestroyed; a listener not added is ignored.
    void removeListener(Listener* listener);

private:
    Camera* mCamera;       ///< not owned; null once that camera is destroyed
    RenderTarget* mTarget; ///< not owned, owns the viewport
    Real mRelLeft, mRelTop, mRelWidth, mRelHeight;
    int mActLeft = 0, mActTop = 0, mActWidth = 0, mActHeight = 0;
    int mZOrder;
    ColourValue mBackground{0, 0, 0, 1};
    bool mClearEveryFrame = true;
    std::vector<Listener*> mListeners; ///< not owned
};

} // namespace Orv
