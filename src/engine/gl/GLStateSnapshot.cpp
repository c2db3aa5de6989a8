// GLStateSnapshot: the host's GL state read before the gl system works in the host's context
// and set back after.
#include "GLStateSnapshot.h"

namespace Orv {

namespace {

void setEnabled(GLenum capability, GLboolean enabled) {
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

void GLStateSnapshot::capture() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &mProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &mVertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &mArrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &mElementBuffer);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &mPixelPackBuffer);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &mPixelUnpackBuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &mRenderbuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &mActiveTexture);
    for (int unit = 0; unit < kUnits; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &mTexture[unit]);
        glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &mTextureArray[unit]);
        glGetIntegerv(GL_SAMPLER_BINDING, &mSampler[unit]);
    }
    glActiveTexture(GLenum(mActiveTexture));
    mBlend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &mBlendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &mBlendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &mBlendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &mBlendDstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &mBlendEquationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &mBlendEquationAlpha);
    glGetFloatv(GL_BLEND_COLOR, mBlendColour);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, mClearColour);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &mClearDepth);
    mDepthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mDepthMask);
    glGetIntegerv(GL_DEPTH_FUNC, &mDepthFunc);
    mStencilTest = glIsEnabled(GL_STENCIL_TEST);
    mCullFace = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &mCullFaceMode);
    glGetIntegerv(GL_FRONT_FACE, &mFrontFace);
    mScissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, mScissorBox);
    glGetIntegerv(GL_VIEWPORT, mViewport);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &mReadFramebuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &mDrawFramebuffer);
    glGetBooleanv(GL_COLOR_WRITEMASK, mColourMask);
    glGetIntegerv(GL_PACK_ALIGNMENT, &mPackAlignment);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &mUnpackAlignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &mUnpackRowLength);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &mUnpackSkipPixels);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &mUnpackSkipRows);
    glGetIntegerv(GL_UNPACK_SKIP_IMAGES, &mUnpackSkipImages);
    glGetIntegerv(GL_UNPACK_IMAGE_HEIGHT, &mUnpackImageHeight);
    mFramebufferSrgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    mPrimitiveRestart = glIsEnabled(GL_PRIMITIVE_RESTART);
    mRasterizerDiscard = glIsEnabled(GL_RASTERIZER_DISCARD);
    // A core context reports one mode for both faces, a compatibility one front and back.
    mPolygonMode[1] = -1;
    glGetIntegerv(GL_POLYGON_MODE, mPolygonMode);
    if (mPolygonMode[1] == -1)
        mPolygonMode[1] = mPolygonMode[0];
}

void GLStateSnapshot::neutralise() const {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (int unit = 0; unit < kUnits; ++unit)
        glBindSampler(GLuint(unit), 0);
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_PRIMITIVE_RESTART);
    glDisable(GL_RASTERIZER_DISCARD);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glActiveTexture(GL_TEXTURE0);
}

void GLStateSnapshot::restore() const {
    glUseProgram(GLuint(mProgram));
    // The element buffer belongs to the vertex array: it comes back with it.
    glBindVertexArray(GLuint(mVertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(mArrayBuffer));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(mPixelPackBuffer));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(mPixelUnpackBuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(mRenderbuffer));
    for (int unit = 0; unit < kUnits; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, GLuint(mTexture[unit]));
        glBindTexture(GL_TEXTURE_2D_ARRAY, GLuint(mTextureArray[unit]));
        glBindSampler(GLuint(unit), GLuint(mSampler[unit]));
    }
    glActiveTexture(GLenum(mActiveTexture));
    setEnabled(GL_BLEND, mBlend);
    glBlendFuncSeparate(GLenum(mBlendSrcRgb), GLenum(mBlendDstRgb), GLenum(mBlendSrcAlpha),
                        GLenum(mBlendDstAlpha));
    glBlendEquationSeparate(GLenum(mBlendEquationRgb), GLenum(mBlendEquationAlpha));
    glBlendColor(mBlendColour[0], mBlendColour[1], mBlendColour[2], mBlendColour[3]);
    glClearColor(mClearColour[0], mClearColour[1], mClearColour[2], mClearColour[3]);
    glClearDepth(mClearDepth);
    setEnabled(GL_DEPTH_TEST, mDepthTest);
    glDepthMask(mDepthMask);
    glDepthFunc(GLenum(mDepthFunc));
    setEnabled(GL_STENCIL_TEST, mStencilTest);
    setEnabled(GL_CULL_FACE, mCullFace);
    glCullFace(GLenum(mCullFaceMode));
    glFrontFace(GLenum(mFrontFace));
    setEnabled(GL_SCISSOR_TEST, mScissorTest);
    glScissor(mScissorBox[0], mScissorBox[1], mScissorBox[2], mScissorBox[3]);
    glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(mReadFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(mDrawFramebuffer));
    glColorMask(mColourMask[0], mColourMask[1], mColourMask[2], mColourMask[3]);
    glPixelStorei(GL_PACK_ALIGNMENT, mPackAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, mUnpackAlignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, mUnpackRowLength);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, mUnpackSkipPixels);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, mUnpackSkipRows);
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, mUnpackSkipImages);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, mUnpackImageHeight);
    setEnabled(GL_FRAMEBUFFER_SRGB, mFramebufferSrgb);
    setEnabled(GL_PRIMITIVE_RESTART, mPrimitiveRestart);
    setEnabled(GL_RASTERIZER_DISCARD, mRasterizerDiscard);
    if (mPolygonMode[0] == mPolygonMode[1]) {
        glPolygonMode(GL_FRONT_AND_BACK, GLenum(mPolygonMode[0]));
    } else {
        glPolygonMode(GL_FRONT, GLenum(mPolygonMode[0]));
        glPolygonMode(GL_BACK, GLenum(mPolygonMode[1]));
    }
}

} // namespace Orv
