// GLWindow: a GLFW window as a render target, its input handed to listeners.
#include "GLWindow.h"

#include "GLContext.h"
#include "GLFrameBuffer.h"

#include <epoxy/gl.h>

#include <GLFW/glfw3.h>

namespace Orv {

namespace {

// Connects GLFW's C callbacks to the window object kept in the GLFW user pointer, and shows frames
// by copying a framebuffer object to the screen. Polling in processEvents runs the callbacks,
// which pass through the underscore methods to the input listener, if one is set. Once the events
// are handled, the same call brings the target to the framebuffer's current size, which
// swapBuffers then uses for its copy.
GLWindow* windowOf(GLFWwindow* window) {
    return static_cast<GLWindow*>(glfwGetWindowUserPointer(window));
}

void onCursor(GLFWwindow* window, double x, double y) {
    if (GLWindow* target = windowOf(window))
        target->_cursorMoved(x, y);
}

void onButton(GLFWwindow* window, int button, int action, int) {
    if (GLWindow* target = windowOf(window))
        target->_buttonChanged(button, action == GLFW_PRESS);
}

void onScroll(GLFWwindow* window, double, double y) {
    if (GLWindow* target = windowOf(window))
        target->_wheelTurned(y);
}

void onKey(GLFWwindow* window, int key, int, int action, int) {
    // GLFW_REPEAT passes this test, so a held key reaches the listener as repeated presses.
    if (action == GLFW_RELEASE)
        return;
    if (GLWindow* target = windowOf(window))
        target->_keyPressed(key);
}

unsigned int framebufferSize(GLFWwindow* window, bool wantWidth) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    return unsigned(wantWidth ? width : height);
}

} // namespace

GLWindow::GLWindow(const String& name, std::shared_ptr<GLContext> context)
    : RenderWindow(name, framebufferSize(context->getWindow(), true),
                   framebufferSize(context->getWindow(), false)),
      mContext(std::move(context)) {
    _setRenderData(std::make_unique<GLFrameBuffer>());
    GLFWwindow* window = mContext->getWindow();
    glfwSetWindowUserPointer(window, this);
    glfwSetCursorPosCallback(window, onCursor);
    glfwSetMouseButtonCallback(window, onButton);
    glfwSetScrollCallback(window, onScroll);
    glfwSetKeyCallback(window, onKey);
}

GLWindow::~GLWindow() {
    GLFWwindow* window = mContext->getWindow();
    // The context is shared and can outlive this object with the callbacks still installed; with a
    // null pointer they do nothing instead of reaching a destroyed window.
    glfwSetWindowUserPointer(window, nullptr);
    glfwHideWindow(window);
}

bool GLWindow::isClosed() const {
    return glfwWindowShouldClose(mContext->getWindow());
}

void GLWindow::close() {
    GLFWwindow* window = mContext->getWindow();
    // Sets just the flag isClosed reads; the GLFW window and its context stay usable.
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    glfwHideWindow(window);
}

void GLWindow::processEvents() {
    glfwPollEvents();
    GLFWwindow* window = mContext->getWindow();
    unsigned int width = framebufferSize(window, true), height = framebufferSize(window, false);
    // A minimised window reports 0 x 0; the target keeps its last size.
    if (width > 0 && height > 0 && (width != mWidth || height != mHeight))
        resize(width, height);
}

void GLWindow::swapBuffers() {
    mContext->makeCurrent();
    if (auto frame = dynamic_cast<GLFrameBuffer*>(_getRenderData())) {
        const GLint width = GLint(mWidth), height = GLint(mHeight);
        // The scissor test also clips blits, so one left on by drawing would keep part of the
        // frame off the screen.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame->getName());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glfwSwapBuffers(mContext->getWindow());
}

void GLWindow::_cursorMoved(double x, double y) {
    toPixels(x, y);
    if (mInputListener)
        mInputListener->mouseMoved(x, y);
}

void GLWindow::_buttonChanged(int button, bool pressed) {
    double x = 0, y = 0;
    // GLFW's button callback carries no position, so it is asked for here.
    glfwGetCursorPos(mContext->getWindow(), &x, &y);
    toPixels(x, y);
    if (mInputListener)
        mInputListener->mouseButton(button, pressed, x, y);
}

void GLWindow::_wheelTurned(double delta) {
    if (mInputListener)
        mInputListener->mouseWheel(delta);
}

void GLWindow::_keyPressed(int key) {
    if (mInputListener)
        mInputListener->keyPressed(key);
}

// Scales by target pixels per screen unit: with a target 1600 wide in a window 800 units wide, x =
// 100 becomes 200. A window size of zero leaves the position unscaled, which avoids dividing by
// zero.
void GLWindow::toPixels(double& x, double& y) const {
    int width = 0, height = 0;
    glfwGetWindowSize(mContext->getWindow(), &width, &height);
    if (width > 0 && height > 0) {
        x *= double(mWidth) / width;
        y *= double(mHeight) / height;
    }
}

} // namespace Orv
