#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

class RenderSystemData;

/// Something the render system draws into: an offscreen image or a window. Owned by Root.
class ORV_EXPORT RenderTarget {
public:
    RenderTarget(const String& name, unsigned int width, unsigned int height);
    virtual ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    const String& getName() const { return mName; }
    unsigned int getWidth() const { return mWidth; }
    unsigned int getHeight() const { return mHeight; }

    /// A viewport owned by the target; a z order already in use throws Exception.
    Viewport* addViewport(Camera* camera, int zOrder = 0, Real left = 0, Real top = 0,
                          Real width = 1, Real height = 1);
    std::size_t getNumViewports() const { return mViewports.size(); }
    Viewport* getViewport(std::size_t index) const;
    void removeViewport(int zOrder);
    void removeAllViewports();
    /// Every viewport of the camera is left without one.
    void _notifyCameraDestroyed(Camera* camera);

    /// Renders every viewport, lowest z order first.
    virtual void update();
    /// The target's pixels as bytes R, G, B, A, top row first.
    void readPixels(std::vector<uint8>& rgba) const;
    /// Writes the pixels to a PNG or BMP file (by extension); a failure throws Exception.
    void writeContentsToFile(const String& filename) const;

    RenderSystemData* _getRenderData() const { return mRenderData.get(); }
    void _setRenderData(std::unique_ptr<RenderSystemData> data);

protected:
    void resize(unsigned int width, unsigned int height);

    String mName;
    unsigned int mWidth;
    unsigned int mHeight;
    std::map<int, std::unique_ptr<Viewport>> mViewports;
    std::unique_ptr<RenderSystemData> mRenderData;
};

/// An image in memory that can be rendered into and read back.
class ORV_EXPORT OffscreenTarget : public RenderTarget {
public:
    using RenderTarget::RenderTarget;
};

/// Receives a window's input, in pixels from the window's top-left corner.
class ORV_EXPORT WindowInputListener {
public:
    virtual ~WindowInputListener();
    virtual void mouseMoved(double x, double y);
    /// button 0 is the left one.
    virtual void mouseButton(int button, bool pressed, double x, double y);
    virtual void mouseWheel(double delta);
    virtual void keyPressed(int key);
};

/// A window on the display, made by the render system.
class ORV_EXPORT RenderWindow : public RenderTarget {
public:
    using RenderTarget::RenderTarget;
    virtual bool isClosed() const = 0;
    /// Delivers pending input to the listener and follows size changes.
    virtual void processEvents() = 0;
    virtual void swapBuffers() = 0;
    void setInputListener(WindowInputListener* listener) { mInputListener = listener; }

protected:
    WindowInputListener* mInputListener = nullptr; ///< not owned
};

} // namespace Orv
