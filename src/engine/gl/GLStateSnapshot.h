// The host's GL state around the gl system's work in a host's context.
#pragma once
#include <epoxy/gl.h>

namespace Orv {

/// Every piece of GL state the gl system's draws, uploads and read-backs touch or depend on, as
/// the host left it: capture() reads it with glGet*, restore() sets it back. Between the two,
/// neutralise() turns off what would change the system's draws (face culling, the stencil test,
/// sRGB writes, samplers, pixel buffers, colour masks, a blend equation other than addition).
/// Needs the host's context current.
class GLStateSnapshot {
public:
    void capture();
    void neutralise() const;
    void restore() const;

    /// Texture units whose bindings are kept: 0 for the draws' 2D textures, 1 for the scene
    /// depth, 2 for their array textures, 2 to 5 for the arrays of a pass that samples by vertex.
    static constexpr int kUnits = 6;

private:
    GLint mProgram = 0, mVertexArray = 0, mArrayBuffer = 0, mElementBuffer = 0;
    GLint mPixelPackBuffer = 0, mPixelUnpackBuffer = 0, mRenderbuffer = 0;
    GLint mActiveTexture = 0, mTexture[kUnits] = {}, mSampler[kUnits] = {};
    GLint mTextureArray[kUnits] = {};
    GLboolean mBlend = GL_FALSE;
    GLint mBlendSrcRgb = 0, mBlendDstRgb = 0, mBlendSrcAlpha = 0, mBlendDstAlpha = 0;
    GLint mBlendEquationRgb = 0, mBlendEquationAlpha = 0;
    GLfloat mBlendColour[4] = {};
    GLfloat mClearColour[4] = {};
    GLfloat mClearDepth = 1;
    GLboolean mDepthTest = GL_FALSE, mDepthMask = GL_TRUE;
    GLint mDepthFunc = 0;
    GLboolean mStencilTest = GL_FALSE, mCullFace = GL_FALSE, mScissorTest = GL_FALSE;
    GLint mCullFaceMode = 0, mFrontFace = 0;
    GLint mScissorBox[4] = {}, mViewport[4] = {};
    GLint mReadFramebuffer = 0, mDrawFramebuffer = 0;
    GLboolean mColourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint mPackAlignment = 4, mUnpackAlignment = 4;
    GLint mUnpackRowLength = 0, mUnpackSkipPixels = 0, mUnpackSkipRows = 0;
    GLint mUnpackSkipImages = 0, mUnpackImageHeight = 0;
    GLboolean mFramebufferSrgb = GL_FALSE, mPrimitiveRestart = GL_FALSE;
    GLboolean mRasterizerDiscard = GL_FALSE;
    GLint mPolygonMode[2] = {GL_FILL, GL_FILL};
};

} // namespace Orv
