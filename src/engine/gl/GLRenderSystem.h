// The real render system ("gl"), chosen by name at Root construction.
#pragma once
#include "GLVertexBatch.h"

#include "Orv/Matrix4.h"
#include "Orv/RenderSystem.h"

namespace Orv {

class GLContext;
class GLFrameBuffer;
class GLShader;
class GLStreamBuffer;

/// OpenGL 3.3 core. The context is a window's when a window is made before any drawing,
/// otherwise a headless EGL one opened at the first need. Draws are gathered on the CPU in world
/// space and go out as one GL draw call per run of equal state; a state change, the end of a
/// viewport, a texture upload or a read-back sends the run.
class GLRenderSystem : public RenderSystem {
public:
    GLRenderSystem();
    ~GLRenderSystem() override;

    const String& getName() const override;
    void _initialiseTarget(OffscreenTarget* target) override;
    /// Only one window, and only before the headless context exists (else ERR_INVALID_STATE).
    std::unique_ptr<RenderWindow> _createRenderWindow(const String& name, unsigned int width,
                                                      unsigned int height,
                                                      const String& title) override;
    void _beginViewport(Viewport* viewport) override;
    void _setViewProjection(const Matrix4& view, const Matrix4& projection) override;
    void _render(const Pass& pass, const RenderOperation& op, const Matrix4& world) override;
    void _endViewport() override;
    void _readPixels(const RenderTarget* target, std::vector<uint8>& rgba) override;

private:
    /// Opens the headless context on first use and makes the context current.
    void makeCurrent();
    void setUpContext();
    /// Binds the viewport's target and pixel rectangle.
    void bindViewport(Viewport* viewport);
    GLFrameBuffer& frameBufferOf(const RenderTarget* target);
    /// The GL texture of the pass's first texture unit, uploaded if out of date; 0 for none.
    GLuint passTexture(const Pass& pass);
    void applyState(const GLDrawState& state, GLShader& shader);
    /// Copies the viewport's part of the depth buffer into mSceneDepth, for the depth check at
    /// the origin.
    void copySceneDepth();
    /// Draws the gathered batch and empties it.
    void flush();

    std::shared_ptr<GLContext> mContext;
    std::unique_ptr<GLShader> mShader;
    std::unique_ptr<GLShader> mAnchorShader; ///< with the depth check at the origin; made on use
    std::unique_ptr<GLStreamBuffer> mStream;
    GLVertexBatch mBatch;
    Matrix4 mViewProj;
    bool mHasWindow = false;
    GLint mViewport[4] = {0, 0, 0, 0}; ///< the bound viewport: x, y, width, height, GL's rows
    unsigned int mTargetWidth = 0;     ///< pixels of the bound viewport's target
    unsigned int mTargetHeight = 0;
    GLuint mSceneDepth = 0; ///< depth texture of the target's size; owned, 0 before the first use
    unsigned int mSceneDepthWidth = 0;
    unsigned int mSceneDepthHeight = 0;
    bool mSceneDepthStale = true; ///< depth was drawn or cleared since the last copy
};

} // namespace Orv
