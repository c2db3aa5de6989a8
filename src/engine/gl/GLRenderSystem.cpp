// GLRenderSystem: the engine's draws turned into GL: vertices gathered in world space, merged
// where the state matches, streamed through GLStreamBuffer and drawn with GLShader's programs.
#include "GLRenderSystem.h"

#include "GLContext.h"
#include "GLFrameBuffer.h"
#include "GLShader.h"
#include "GLStreamBuffer.h"
#include "GLTexture.h"
#include "GLWindow.h"
#include "scene/RenderSystems.h"

#include "Orv/Exception.h"
#include "Orv/HostTarget.h"
#include "Orv/Log.h"
#include "Orv/RenderTarget.h"
#include "Orv/Texture.h"
#include "Orv/TextureManager.h"
#include "Orv/VertexData.h"
#include "Orv/Viewport.h"

#include <algorithm>
#include <cstdio>

namespace Orv {

namespace {

const String kName = "gl";

/// A run of equal state goes out in GL draw calls of about this many vertices (6 MiB of
/// GLVertex), so that neither the batch nor the stream buffer grows with the frame, while a
/// frame of 65,535 one-quad labels (393,210 vertices) still goes out in three calls.
constexpr std::size_t kRunPartVertices = 131072;

/// GL is flushed once this many vertices were drawn since it last was: a software rasteriser
/// (llvmpipe) holds every triangle binned and not yet drawn, some 150 bytes each.
constexpr std::size_t kFlushVertices = 131072;

/// Throws when GL has recorded an error; `what` is what was being done.
void checkGLError(const char* what, const char* source) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", unsigned(error));
    ORV_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR,
               String("GL reported error ") + code + " while " + what, source);
}

void applyBlend(SceneBlendType blend) {
    if (blend == SBT_REPLACE) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // Colour blends as the type says; alpha always composites "over", so that an opaque target
    // stays opaque under translucent draws.
    GLenum source = GL_SRC_ALPHA, destination = GL_ONE_MINUS_SRC_ALPHA;
    switch (blend) {
    case SBT_TRANSPARENT_COLOUR:
        source = GL_SRC_COLOR;
        destination = GL_ONE_MINUS_SRC_COLOR;
        break;
    case SBT_ADD:
        source = destination = GL_ONE;
        break;
    case SBT_MODULATE:
        source = GL_DST_COLOR;
        destination = GL_ZERO;
        break;
    default:
        break;
    }
    // Alpha becomes source + destination * (1 - source): a draw of alpha 0.25 on an opaque target
    // gives 0.25 + 1 * 0.75 = 1.
    glBlendFuncSeparate(source, destination, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace

std::unique_ptr<RenderSystem> createGLRenderSystem() {
    return std::make_unique<GLRenderSystem>();
}

GLRenderSystem::GLRenderSystem() = default;

GLRenderSystem::~GLRenderSystem() {
    releaseContext();
}

// The GL objects go while their context is current; the context itself goes last. A host's
// context that is no longer current took them with it.
void GLRenderSystem::releaseContext() {
    if (!mContext)
        return;
    // False can only come from a host's context that is not current here; the programs and the
    // stream are then abandoned before they are destroyed, and the depth texture is forgotten
    // without a GL call.
    const bool current = mContext->makeCurrent();
    if (!current) {
        for (auto& program : mPrograms)
            if (program)
                program->abandon();
        if (mStream)
            mStream->abandon();
    } else if (mSceneDepth) {
        glDeleteTextures(1, &mSceneDepth);
    }
    mSceneDepth = 0;
    mSceneDepthWidth = mSceneDepthHeight = 0;
    mSceneDepthStale = true;
    // Reset before mContext, as the framebuffer reaches its context through a weak pointer and
    // deletes its objects only while that still locks.
    mPrimer.reset();
    mStream.reset();
    for (auto& program : mPrograms)
        program.reset();
    mContext.reset();
    mContextInUse = false;
}

const String& GLRenderSystem::getName() const {
    return kName;
}

// The framebuffer object is empty until its first bind, so making a target needs no context. The
// size is remembered for _prepareDraws, which sizes the scene depth texture by it.
void GLRenderSystem::_initialiseTarget(OffscreenTarget* target) {
    target->_setRenderData(std::make_unique<GLFrameBuffer>());
    mNewestTargetWidth = target->getWidth();
    mNewestTargetHeight = target->getHeight();
}

void GLRenderSystem::_initialiseHostTarget(HostTarget* target) {
    // Later host targets share the context adopted for the first one; they are accepted only while
    // that context is current.
    if (mContext && mContext->isHostContext()) {
        if (!mContext->makeCurrent())
            ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                       "host target '" + target->getName() +
                           "': the context current on the calling thread is not the host's "
                           "context the gl render system draws in (its first host target's)",
                       "GLRenderSystem::_initialiseHostTarget");
        return;
    }
    if (mHasWindow)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "host target '" + target->getName() +
                       "': the gl render system draws in its window's context",
                   "GLRenderSystem::_initialiseHostTarget");
    if (mContext)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "host target '" + target->getName() +
                       "': the gl render system opened a context of its own already (the first "
                       "drawing, read-back or LabelManager does); make host targets before them",
                   "GLRenderSystem::_initialiseHostTarget");
    mContext = GLContext::adoptCurrent();
    mContextInUse = true;
    // The host's state is saved before setUpContext, whose GL work could change it, and on failure
    // it is restored before the context is let go, leaving the system ready to try another host
    // target.
    saveHostState();
    try {
        setUpContext();
    } catch (...) {
        restoreHostState();
        releaseContext();
        throw;
    }
    restoreHostState();
}

std::unique_ptr<RenderWindow> GLRenderSystem::_createRenderWindow(const String& name,
                                                                  unsigned int width,
                                                                  unsigned int height,
                                                                  const String& title) {
    if (mHasWindow)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "window '" + name + "': the gl render system has a window already",
                   "GLRenderSystem::_createRenderWindow");
    if (mContext && mContext->isHostContext())
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "window '" + name + "': the gl render system draws in the host's context",
                   "GLRenderSystem::_createRenderWindow");
    // A headless context that only prepared draws does not count as used: _prepareDraws does not
    // set the flag, so that context can still be swapped for the window's.
    if (mContextInUse)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "window '" + name +
                       "': windows must be made before the first drawing or read-back, which "
                       "opened a headless GL context",
                   "GLRenderSystem::_createRenderWindow");
    // Textures prepared in the headless context are made again in the window's at first use.
    releaseContext();
    mContext = GLContext::createWindowed(width, height, title);
    setUpContext();
    mHasWindow = true;
    mNewestTargetWidth = width;
    mNewestTargetHeight = height;
    return std::make_unique<GLWindow>(name, mContext);
}

void GLRenderSystem::_beginViewport(Viewport* viewport) {
    // Draws gathered so far belong to the viewport bound before, so they go out while its target
    // and rectangle are still in place.
    flush();
    makeCurrent();
    saveHostState();
    try {
        bindViewport(viewport);
    } catch (...) {
        restoreHostState();
        throw;
    }
    // The scissor rectangle set by bindViewport limits the clear to this viewport, and depth
    // writes must be on for the depth clear to take effect.
    if (viewport->getClearEveryFrame()) {
        const ColourValue& background = viewport->getBackgroundColour();
        glClearColor(background.r, background.g, background.b, background.a);
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    mSceneDepthStale = true;
}

void GLRenderSystem::_setViewProjection(const Matrix4& view, const Matrix4& projection) {
    Matrix4 viewProj = projection * view;
    // An unchanged matrix keeps the batch open, so draws can still merge. A new one has to flush
    // first, since the gathered vertices are drawn with whatever mViewProj holds at flush time.
    if (viewProj == mViewProj)
        return;
    flush();
    mViewProj = viewProj;
}

void GLRenderSystem::_render(const Pass& pass, const RenderOperation& op, const Matrix4& world) {
    ++mStats.drawsSubmitted;
    if (!op.vertexData || op.vertexData->vertexCount == 0)
        return;
    makeCurrent();
    // Working out the state may itself flush, when a texture of the pass has to be uploaded, so it
    // comes before the comparison with the batch.
    GLDrawState state = drawStateOf(pass);
    state.mode = glBatchMode(op.operationType);
    if (state != mBatch.state)
        flush();
    mBatch.state = state;
    mBatch.append(op, world);
    // The batch is cut after the append, so a part can exceed the limit by what the last operation
    // added: 131,000 vertices and 600 more go out as one part of 131,600.
    if (mBatch.size() >= kRunPartVertices)
        flushRunPart();
}

GLDrawState GLRenderSystem::drawStateOf(const Pass& pass) {
    GLDrawState state;
    passTexture(pass, state);
    state.blend = pass.getSceneBlending();
    state.depthCheck = pass.getDepthCheckEnabled();
    state.depthWrite = pass.getDepthWriteEnabled();
    state.depthCheckAtOrigin = pass.getDepthCheckAtOrigin();
    state.diffuse = pass.getDiffuse();
    return state;
}

// Drawing errors surface here rather than at each draw. The host's state is put back whether the
// flush or the check throws.
void GLRenderSystem::_endViewport() {
    try {
        flush();
        if (mContext)
            checkGLError("drawing a viewport", "GLRenderSystem::_endViewport");
    } catch (...) {
        restoreHostState();
        throw;
    }
    restoreHostState();
}

// Gathered vertices are dropped, not drawn, as a flush could throw and this must not.
void GLRenderSystem::_abandonViewport() noexcept {
    mBatch.clear();
    restoreHostState();
}

void GLRenderSystem::saveHostState() {
    // Does nothing for the system's own contexts, and nothing when the state is already saved: a
    // second capture would take the system's own state for the host's.
    if (!mContext || !mContext->isHostContext() || mHostStateSaved)
        return;
    mHostState.capture();
    // Errors the host left pending are not the system's: they are taken here, so that the
    // check after the draws reports only its own.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    mHostState.neutralise();
    mHostStateSaved = true;
}

void GLRenderSystem::restoreHostState() noexcept {
    if (!mHostStateSaved)
        return;
    mHostState.restore();
    mHostStateSaved = false;
}

// Scopes can nest inside a viewport: state saved by _beginViewport before the scope stays saved
// when it ends, and only the scope that did the saving restores it.
GLRenderSystem::HostStateScope::HostStateScope(GLRenderSystem& system)
    : mSystem(system), mSavedBefore(system.mHostStateSaved) {
    system.saveHostState();
}

GLRenderSystem::HostStateScope::~HostStateScope() {
    if (!mSavedBefore)
        mSystem.restoreHostState();
}

// Draws one triangle into a small target of its own for each program variant the pass may need, so
// that the programs, textures and, where wanted, the scene depth texture exist before the first
// real draw, then puts the system's record of the bound viewport back.
void GLRenderSystem::_prepareDraws(const Pass& pass) {
    if (!mContext) {
        // A failed attempt is remembered, so preparing is skipped from then on with a single
        // warning; makeCurrent does not look at this flag and still tries when something must be
        // drawn.
        if (mNoHeadlessContext)
            return;
        try {
            mContext = GLContext::createHeadless();
        } catch (const Exception& e) {
            mNoHeadlessContext = true;
            Log::message(LL_WARNING, "no draws prepared: " + e.getDescription());
            return;
        }
        setUpContext();
    }
    if (!mContext->makeCurrent())
        return;
    flush();
    const HostStateScope hostState(*this);
    const GLDrawState state = drawStateOf(pass);

    // Whatever viewport is bound, with what the system knows of it, comes back afterwards.
    GLint boundFramebuffer = 0, boundViewport[4], boundScissor[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    glGetIntegerv(GL_VIEWPORT, boundViewport);
    glGetIntegerv(GL_SCISSOR_BOX, boundScissor);
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
    GLint knownViewport[4];
    std::copy(mViewport, mViewport + 4, knownViewport);
    const unsigned int knownWidth = mTargetWidth, knownHeight = mTargetHeight;
    const Matrix4 knownViewProj = mViewProj;

    if (!mPrimer)
        mPrimer = std::make_unique<GLFrameBuffer>();
    // The first bind clears the new storage and turns the scissor test off, so the test is enabled
    // only after it.
    mPrimer->bind(mContext, kPrimerSize, kPrimerSize);
    const GLint side = GLint(kPrimerSize);
    glViewport(0, 0, side, side);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, side, side);
    mViewport[0] = mViewport[1] = 0;
    mViewport[2] = mViewport[3] = side;
    // The scene depth texture is made as the first real draws will want it (sampled the same
    // way, not made again then); the prepared target's depth fills its corner.
    mTargetWidth = std::max(mNewestTargetWidth, kPrimerSize);
    mTargetHeight = std::max(mNewestTargetHeight, kPrimerSize);
    mViewProj = Matrix4::IDENTITY;
    mSceneDepthStale = true;
    // One triangle over the target, in clip space, its origin at the centre.
    std::vector<GLVertex> triangle(3);
    // The slanted edge runs along x + y = 2 and just touches the corner (1, 1), so one triangle
    // covers the whole square from -1 to 1.
    const float corners[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
    for (int i = 0; i < 3; ++i)
        triangle[i] = GLVertex{{corners[i][0], corners[i][1], 0.5f},
                               {0, 0, 0, 0},
                               {255, 255, 255, 255},
                               {0, 0, 0, 255},
                               {0, 0, 0.5f}};
    if (state.vertexUnits == 0) {
        drawVertices(state, triangle, 1);
    } else {
        // Each set of the pass's units a run may sample has a program of its own: those of the
        // units with a texture now (a unit's texture, made later, prepares the pass again).
        uint8 made = 0;
        for (uint8 unit = 0; unit < state.vertexUnits; ++unit)
            made |= uint8(state.unitTextures[unit] != 0 ? 1u << unit : 0);
        // Walks the non-empty subsets of the units that have a texture. With units 0 and 2, made
        // is 5, so 1, 4 and 5 are drawn while 2 and 3 are skipped; with no texture at all nothing
        // is drawn.
        for (uint8 units = 1; units <= made; ++units)
            if ((units & made) == units)
                drawVertices(state, triangle, units);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(boundFramebuffer));
    glViewport(boundViewport[0], boundViewport[1], boundViewport[2], boundViewport[3]);
    glScissor(boundScissor[0], boundScissor[1], boundScissor[2], boundScissor[3]);
    if (!scissored)
        glDisable(GL_SCISSOR_TEST);
    // The cached viewport, target size and matrix go back along with the GL state, since later
    // flushes and depth copies read the cache and not GL.
    std::copy(knownViewport, knownViewport + 4, mViewport);
    mTargetWidth = knownWidth;
    mTargetHeight = knownHeight;
    mViewProj = knownViewProj;
    // The scene depth texture holds the prepared target's depth.
    mSceneDepthStale = true;
    checkGLError("preparing draws", "GLRenderSystem::_prepareDraws");
}

void GLRenderSystem::_uploadTexture(Texture& texture) {
    // Nothing to do for a texture without pending changes that already has a name in this context;
    // the batch then stays open.
    if (!texture._isDirty() && GLTexture::currentName(texture, mContext.get()))
        return;
    flush();
    makeCurrent();
    const HostStateScope hostState(*this);
    ++mStats.textureUploads;
    GLTexture::update(texture, mContext);
    checkGLError("uploading a texture", "GLRenderSystem::_uploadTexture");
}

bool GLRenderSystem::writeTexture(Texture& texture, const Box& box, const PixelBox& src) {
    flush();
    makeCurrent();
    const HostStateScope hostState(*this);
    // Only the box is written afterwards, so the rest of the texture has to be up to date in GL
    // first; a texture that is dirty or has no name in this context is updated before the write.
    if (texture._isDirty() || !GLTexture::currentName(texture, mContext.get())) {
        ++mStats.textureUploads;
        GLTexture::update(texture, mContext);
    }
    GLTexture::write(texture, mContext, box, src);
    checkGLError("writing a texture", "GLRenderSystem::_writeTexture");
    return true;
}

void GLRenderSystem::_readPixels(const RenderTarget* target, std::vector<uint8>& rgba) {
    flush();
    makeCurrent();
    const HostStateScope hostState(*this);
    const std::size_t width = target->getWidth(), height = target->getHeight();
    GLint boundFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
    bindTarget(target);
    rgba.resize(width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's first row is the bottom one.
    const std::size_t rowBytes = width * 4;
    // Swaps rows from the outside in; with an odd height the middle row stays put: of five rows, 0
    // and 4, then 1 and 3, change places.
    for (std::size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + std::ptrdiff_t(top * rowBytes),
                         rgba.begin() + std::ptrdiff_t((top + 1) * rowBytes),
                         rgba.begin() + std::ptrdiff_t(bottom * rowBytes));
    // A read in the middle of a viewport leaves the viewport's drawing where it was.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(boundFramebuffer));
    // Binding a target never drawn before makes its storage and switches the scissor test off, so
    // it is turned on again if it was on.
    if (scissored)
        glEnable(GL_SCISSOR_TEST);
}

void GLRenderSystem::makeCurrent() {
    if (!mContext) {
        mContext = GLContext::createHeadless();
        setUpContext();
    }
    if (!mContext->makeCurrent())
        ORV_EXCEPT(Exception::ERR_INVALID_STATE,
                   "the host's GL context, which the gl render system draws in, is not current "
                   "on the calling thread",
                   "GLRenderSystem::makeCurrent");
    mContextInUse = true;
}

void GLRenderSystem::setUpContext() {
    // Programs belong to the context they were compiled in, so all slots are emptied; slot 0, the
    // plain variant, is filled at once, the others by drawVertices when first drawn.
    for (auto& program : mPrograms)
        program.reset();
    mPrograms[0] = std::make_unique<GLShader>();
    mStream = std::make_unique<GLStreamBuffer>();
}

void GLRenderSystem::bindViewport(Viewport* viewport) {
    RenderTarget* target = viewport->getTarget();
    // Bound before the scissor test is enabled, because the first bind of a framebuffer turns the
    // test off.
    bindTarget(target);
    // Viewports are placed from the top-left corner, GL counts rows from the bottom.
    const GLint x = viewport->getActualLeft();
    // On a target 600 high, a viewport 200 high placed 50 from the top starts at row 600 - 50 -
    // 200 = 350 from the bottom.
    const GLint y =
        GLint(target->getHeight()) - viewport->getActualTop() - viewport->getActualHeight();
    const GLsizei width = viewport->getActualWidth(), height = viewport->getActualHeight();
    glViewport(x, y, width, height);
    mViewport[0] = x;
    mViewport[1] = y;
    mViewport[2] = width;
    mViewport[3] = height;
    mTargetWidth = target->getWidth();
    mTargetHeight = target->getHeight();
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
}

void GLRenderSystem::bindTarget(const RenderTarget* target) {
    auto host = dynamic_cast<const HostTarget*>(target);
    if (!host) {
        frameBufferOf(target).bind(mContext, target->getWidth(), target->getHeight());
        return;
    }
    const GLuint name = host->getFramebuffer();
    // Framebuffer 0 is the default one, for which glIsFramebuffer answers false, so it is let
    // through without the question.
    if (name != 0 && !glIsFramebuffer(name))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "host target '" + host->getName() + "': framebuffer " + std::to_string(name) +
                       " does not exist in the current GL context",
                   "GLRenderSystem::bindTarget");
    glBindFramebuffer(GL_FRAMEBUFFER, name);
}

GLFrameBuffer& GLRenderSystem::frameBufferOf(const RenderTarget* target) {
    auto frame = dynamic_cast<GLFrameBuffer*>(target->_getRenderData());
    if (!frame)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "render target '" + target->getName() + "' was not made by the gl system",
                   "GLRenderSystem::frameBufferOf");
    return *frame;
}

GLuint GLRenderSystem::currentTexture(Texture& texture) {
    if (GLuint name = GLTexture::currentName(texture, mContext.get()))
        return name;
    // Draws gathered so far saw the texture as it was.
    flush();
    ++mStats.textureUploads;
    return GLTexture::update(texture, mContext);
}

// Fills the state for a pass whose vertices choose among two or more array textures. Returns
// false, with the state untouched, when there are fewer units, no texture manager, or a texture
// found that is not an array; passTexture then takes unit 0 alone.
bool GLRenderSystem::passUnitTextures(const Pass& pass, GLDrawState& state) {
    const unsigned short units = std::min(pass.getNumTextureUnitStates(), Pass::kMaxVertexUnits);
    TextureManager* textures = TextureManager::getSingletonPtr();
    if (units < 2 || !textures)
        return false;
    TexturePtr found[Pass::kMaxVertexUnits];
    // Every unit is checked before the first upload, since the state is filled only once the pass
    // is accepted. A name without a texture does not refuse the pass; its unit is just skipped
    // below.
    for (unsigned short unit = 0; unit < units; ++unit) {
        found[unit] = textures->getByName(pass.getTextureUnitState(unit)->getTextureName());
        if (found[unit] && found[unit]->getTextureType() != TEX_TYPE_2D_ARRAY)
            return false;
    }
    state.vertexUnits = static_cast<uint8>(units);
    for (unsigned short unit = 0; unit < units; ++unit) {
        if (!found[unit])
            continue;
        state.unitTextures[unit] = currentTexture(*found[unit]);
        if (found[unit]->getFormat() == PF_RG8)
            state.coverageUnits |= uint8(1u << unit);
    }
    return true;
}

void GLRenderSystem::passTexture(const Pass& pass, GLDrawState& state) {
    if (passUnitTextures(pass, state))
        return;
    const TextureUnitState* unit = pass.getTextureUnitState(0);
    TextureManager* textures = TextureManager::getSingletonPtr();
    if (!unit || !textures)
        return;
    TexturePtr texture = textures->getByName(unit->getTextureName());
    if (!texture)
        return;
    state.textureArray = texture->getTextureType() == TEX_TYPE_2D_ARRAY;
    const PixelFormat format = texture->getFormat();
    state.coverage = format == PF_RG8;
    state.texture = currentTexture(*texture);
}

void GLRenderSystem::applyState(const GLDrawState& state, GLShader& shader) {
    applyBlend(state.blend);
    // GL writes no depth with its test off, so "no check, but write" tests with GL_ALWAYS.
    if (state.depthCheck || state.depthWrite) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(state.depthCheck ? GL_LEQUAL : GL_ALWAYS);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
    if (state.vertexUnits != 0) {
        for (uint8 unit = 0; unit < state.vertexUnits; ++unit) {
            glActiveTexture(GL_TEXTURE0 + GLShader::kLayersUnit + unit);
            glBindTexture(GL_TEXTURE_2D_ARRAY, state.unitTextures[unit]);
        }
        glActiveTexture(GL_TEXTURE0);
    } else if (state.textureArray) {
        glActiveTexture(GL_TEXTURE0 + GLShader::kLayersUnit);
        glBindTexture(GL_TEXTURE_2D_ARRAY, state.texture);
        glActiveTexture(GL_TEXTURE0);
    } else {
        // Relies on texture unit 0 being active, which is why the branches above and
        // copySceneDepth switch back to it after using another unit.
        glBindTexture(GL_TEXTURE_2D, state.texture);
    }
    shader.setTextured(state.texture != 0);
    shader.setDiffuse(state.diffuse);
    if (state.depthCheckAtOrigin)
        shader.setViewport(mViewport);
}

// Copies the viewport's part of the bound framebuffer's depth into a texture that shaders can
// sample while the depth buffer itself stays in use by the draw.
void GLRenderSystem::copySceneDepth() {
    glActiveTexture(GL_TEXTURE0 + GLShader::kSceneDepthUnit);
    if (!mSceneDepth) {
        glGenTextures(1, &mSceneDepth);
        glBindTexture(GL_TEXTURE_2D, mSceneDepth);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    } else {
        glBindTexture(GL_TEXTURE_2D, mSceneDepth);
    }
    // Storage follows the target's size, not the viewport's, so the copy can keep the same offset
    // in both; viewports of one target share it.
    if (mSceneDepthWidth != mTargetWidth || mSceneDepthHeight != mTargetHeight) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, GLsizei(mTargetWidth),
                     GLsizei(mTargetHeight), 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        mSceneDepthWidth = mTargetWidth;
        mSceneDepthHeight = mTargetHeight;
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, mViewport[0], mViewport[1], mViewport[0], mViewport[1],
                        mViewport[2], mViewport[3]);
    glActiveTexture(GL_TEXTURE0);
    mSceneDepthStale = false;
}

void GLRenderSystem::flush() {
    if (mBatch.empty())
        return;
    drawVertices(mBatch.state, mBatch.getVertices(), mBatch.getUnits());
    ++mStats.apiDrawCalls;
    // Adds up across flushes, so many small batches also trigger a glFlush: three of 50,000
    // vertices reach 150,000, past the limit of 131,072.
    mUnflushedVertices += mBatch.size();
    if (mUnflushedVertices >= kFlushVertices) {
        glFlush();
        mUnflushedVertices = 0;
    }
    mBatch.clear();
}

void GLRenderSystem::flushRunPart() {
    // The run's later parts test against the scene depth copied for its first part, as one
    // draw call of the whole run would.
    const bool atOrigin = mBatch.state.depthCheckAtOrigin;
    flush();
    if (atOrigin)
        mSceneDepthStale = false;
}

void GLRenderSystem::drawVertices(const GLDrawState& state, const std::vector<GLVertex>& vertices,
                                  uint8 units) {
    // Programs but the plain one are made on first use, so that a scene without such draws never
    // compiles them.
    // With units by vertex, only those the vertices name are sampled.
    const uint8 sampled = state.vertexUnits != 0 ? units : 0;
    const uint8 coverage = state.coverageUnits & sampled;
    // Each combination gets a slot of its own. Units by vertex start at 9 because sampled is then
    // at least 1: units 0 and 1 with coverage on unit 1 give 8 + 2 * 16 + 3 = 43, or 299 when
    // depth is checked at the origin. The other draws use 0 to 7, an array texture with coverage
    // being 3.
    const std::size_t variant =
        sampled ? 8 + (state.depthCheckAtOrigin ? 256 : 0) + coverage * 16 + sampled
                : (state.depthCheckAtOrigin ? 4 : 0) + (state.textureArray ? 2 : 0) +
                      (state.coverage ? 1 : 0);
    std::unique_ptr<GLShader>& program = mPrograms[variant];
    if (!program)
        program = std::make_unique<GLShader>(state.depthCheckAtOrigin, state.textureArray,
                                             state.coverage, sampled, coverage);
    GLShader& shader = *program;
    shader.use();
    shader.setViewProjection(mViewProj);
    // The copy is taken before this draw can write depth, and only when the last copy is out of
    // date.
    if (state.depthCheckAtOrigin && mSceneDepthStale)
        copySceneDepth();
    applyState(state, shader);
    GLint first = mStream->upload(vertices);
    glDrawArrays(state.mode, first, GLsizei(vertices.size()));
    // The draw may have changed depth, so the next one that checks at the origin copies again,
    // unless flushRunPart clears the mark for a run it has split.
    if (state.depthWrite)
        mSceneDepthStale = true;
}

} // namespace Orv
