// A window render target of the gl system.
#pragma once
#include "Orv/RenderTarget.h"

namespace Orv {

class GLContext;

/// A GLFW window. Frames are drawn into the window's framebuffer object (its render data) and
/// copied to the screen by swapBuffers, so the window reads back like an offscreen target.
class GLWindow : public RenderWindow {
public:
    /// `context` holds the GLFW window; its size in pixels becomes the target's.
    GLWindow(const String& name, std::shared_ptr<GLContext> context);
    /// Hides the window; the context, which the GL objects still need, closes it later.
    ~GLWindow() override;

    bool isClosed() const override;
    void close() override;
    void processEvents() override;
    void swapBuffers() override;

    /// Input from GLFW, with positions in screen units turned into pixels.
    void _cursorMoved(double x, double y);
    void _buttonChanged(int button, bool pressed);
    void _wheelTurned(double delta);
    void _keyPressed(int key);

private:
    void toPixels(double& x, double& y) const;

    std::shared_ptr<GLContext> mContext;
};

} // namespace Orv
