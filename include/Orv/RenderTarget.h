#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

class RenderSystemData;

/// Something the render system draws into: an offscreen image or a window. Owned by Root.
class ORV_EXPORT RenderTarget {
public:
    /// A target of width × height pixels; Root makes them (createOffscreenTarget,
    /// createRenderWindow).
    RenderTarget(const String& name, unsigned int width, unsigned int height);
    /// Destroys the viewports and the render system's data.
    virtual ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    /// The name given to Root.
    const String& getName() const { return mName; }
    /// Pixels across.
    unsigned int getWidth() const { return mWidth; }
    /// Pixels down.
    unsigned int getHeight() const { return mHeight; }

    /// A viewport owned by the target, placed in fractions of the target from its top-left
    /// corner; a z order already in use throws Exception. Valid until removed or the target goes.
    /// It clears every frame at first, except on a HostTarget.
    Viewport* addViewport(Camera* camera, int zOrder = 0, Real left = 0, Real top = 0,
                          Real width = 1, Real height = 1);
    /// Viewports on the target.
    std::size_t getNumViewports() const { return mViewports.size(); }
    /// The viewport at `index` in z order (lowest first); an index past the end throws Exception.
    Viewport* getViewport(std::size_t index) const;
    /// Destroys the viewport of that z order; pointers to it become invalid. Unknown: nothing.
    void removeViewport(int zOrder);
    /// Destroys every viewport.
    void removeAllViewports();
    /// Every viewport of the camera is left without one.
    void _notifyCameraDestroyed(Camera* camera);

    /// Renders every viewport, lowest z order first.
    virtual void update();
    /// The target's pixels as bytes R, G, B, A, top row first.
    void readPixels(std::vector<uint8>& rgba) const;
    /// Writes the pixels to a PNG or BMP file (by extension); a failure throws Exception.
    void writeContentsToFile(const String& filename) const;

    /// What the render system keeps for the target (framebuffer, pixels); owned by the target.
    RenderSystemData* _getRenderData() const { return mRenderData.get(); }
    /// Hands the render system's data to the target, replacing (destroying) the previous.
    void _setRenderData(std::unique_ptr<RenderSystemData> data);

protected:
    /// \cond internal
    void resize(unsigned int width, unsigned int height);
    /// What addViewport gives a new viewport's setClearEveryFrame().
    virtual bool clearsNewViewports() const { return true; }

    String mName;
    unsigned int mWidth;
    unsigned int mHeight;
    std::map<int, std::unique_ptr<Viewport>> mViewports;
    std::unique_ptr<RenderSystemData> mRenderData;
    /// \endcond
};

/// An image in memory that can be rendered into and read back.
class ORV_EXPORT OffscreenTarget : public RenderTarget {
public:
    /// See RenderTarget::RenderTarget.
    using RenderTarget::RenderTarget;
};

/// Receives a window's input, in pixels from the window's top-left corner.
class ORV_EXPORT WindowInputListener {
public:
    virtual ~WindowInputListener();
    /// The pointer moved to (x, y); does nothing here, as do the others.
    virtual void mouseMoved(double x, double y);
    /// A button went down or up at (x, y); button 0 is the left one.
    virtual void mouseButton(int button, bool pressed, double x, double y);
    /// The wheel turned by `delta` steps, positive away from the user.
    virtual void mouseWheel(double delta);
    /// A key went down: a GLFW key code.
    virtual void keyPressed(int key);
};

/// A window on the display, made by the render system.
class ORV_EXPORT RenderWindow : public RenderTarget {
public:
    /// See RenderTarget::RenderTarget.
    using RenderTarget::RenderTarget;
    /// Whether the user asked to close the window, or close() did.
    virtual bool isClosed() const = 0;
    /// Hides the window and marks it closed, as its close button would: frames draw nothing
    /// into it from then on, the one whose input handling calls this included.
    virtual void close() = 0;
    /// Delivers pending input to the listener and follows size changes.
    virtual void processEvents() = 0;
    /// Shows what was drawn since the last swap.
    virtual void swapBuffers() = 0;
    /// Where input goes, not owned; null for nowhere.
    void setInputListener(WindowInputListener* listener) { mInputListener = listener; }

protected:
    WindowInputListener* mInputListener = nullptr; ///< not owned
};

} // namespace Orv
