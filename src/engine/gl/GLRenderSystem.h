// The real render system ("gl"), chosen by name at Root construction.
#pragma once
#include "GLStateSnapshot.h"
#include "GLVertexBatch.h"

#include "Orv/Matrix4.h"
#include "Orv/RenderSystem.h"

#include <array>

namespace Orv {

class GLContext;
class GLFrameBuffer;
class GLShader;
class GLStreamBuffer;

/// OpenGL 3.3 core. The context is a window's when a window is made before any drawing, the
/// host's when a host target is made before any context opens, otherwise a headless EGL one
/// opened at the first need; one opened only to prepare draws gives way to a window made later.
/// In the host's context every viewport, preparation and read-back puts the host's GL state
/// back as it found it (GLStateSnapshot). Draws are gathered on the CPU in world space and go out
/// as one GL draw call per run of equal state (a long run in parts of bounded size); a state
/// change, the end of a viewport, a texture upload or a read-back sends the run.
class GLRenderSystem : public RenderSystem {
public:
    GLRenderSystem();
    ~GLRenderSystem() override;

    const String& getName() const override;
    void _initialiseTarget(OffscreenTarget* target) override;
    /// Takes the current context as the system's only one (see RenderSystem); before any other
    /// context opens, and not beside a window (else ERR_INVALID_STATE).
    void _initialiseHostTarget(HostTarget* target) override;
    /// Only one window, and only before the headless context exists (else ERR_INVALID_STATE).
    std::unique_ptr<RenderWindow> _createRenderWindow(const String& name, unsigned int width,
                                                      unsigned int height,
                                                      const String& title) override;
    void _beginViewport(Viewport* viewport) override;
    void _setViewProjection(const Matrix4& view, const Matrix4& projection) override;
    void _render(const Pass& pass, const RenderOperation& op, const Matrix4& world) override;
    void _endViewport() override;
    void _abandonViewport() noexcept override;
    void _readPixels(const RenderTarget* target, std::vector<uint8>& rgba) override;
    /// Draws one triangle of the pass's state into a target of kPrimerSize pixels a side with
    /// the formats of offscreen targets, so that Mesa's llvmpipe compiles the pipeline variant
    /// then and not at the first real draw. With the depth check at the origin, the scene depth
    /// texture is made at the size of the target made last. Opens the headless context when
    /// there is none; where none can be opened, prepares nothing (the first drawing reports
    /// why). Throws Exception when GL reports an error.
    void _prepareDraws(const Pass& pass) override;
    bool _preparesDraws() const override { return true; }
    /// Draws gathered so far go out first: they saw the texture as it was.
    void _uploadTexture(Texture& texture) override;

    /// Pixels a side of the target draws are prepared in.
    static constexpr unsigned int kPrimerSize = 6;

protected:
    /// Draws gathered so far go out first: they saw the texture as it was. The GL texture is
    /// made (or brought up to date) first where it must be.
    bool writeTexture(Texture& texture, const Box& box, const PixelBox& src) override;

private:
    /// Opens the headless context on first use and makes the context current; from then on the
    /// context is in use and stays. Throws Exception when the host's context is not current.
    void makeCurrent();
    /// In the host's context, the host's state is read and the draws' is set, unless that was
    /// done already and not yet put back.
    void saveHostState();
    /// Puts the host's state back when it was saved; throws nothing.
    void restoreHostState() noexcept;
    /// The host's state saved for one call and put back as the call ends, thrown or not; state
    /// saved already (a viewport's draws under way) stays saved.
    class HostStateScope {
    public:
        explicit HostStateScope(GLRenderSystem& system);
        ~HostStateScope();
        HostStateScope(const HostStateScope&) = delete;
        HostStateScope& operator=(const HostStateScope&) = delete;

    private:
        GLRenderSystem& mSystem; ///< not owned; outlives the scope
        bool mSavedBefore;       ///< saved before the scope began: left to its owner
    };
    void setUpContext();
    /// Deletes the system's GL objects, then lets go of the context.
    void releaseContext();
    /// The GL state of a draw with `pass`, its texture uploaded if out of date; mode triangles.
    GLDrawState drawStateOf(const Pass& pass);
    /// Binds the viewport's target and pixel rectangle.
    void bindViewport(Viewport* viewport);
    /// Binds the target's framebuffer for drawing and reading: its own, or the host's.
    void bindTarget(const RenderTarget* target);
    GLFrameBuffer& frameBufferOf(const RenderTarget* target);
    /// The GL texture of the pass's first texture unit into `state`, uploaded if out of date,
    /// with its kind; left 0 for none. A pass that samples by vertex gives all its units'.
    void passTexture(const Pass& pass, GLDrawState& state);
    /// The units of a pass that samples by vertex into `state`; false for any other pass.
    bool passUnitTextures(const Pass& pass, GLDrawState& state);
    /// The texture's GL name, uploaded first if out of date.
    GLuint currentTexture(Texture& texture);
    void applyState(const GLDrawState& state, GLShader& shader);
    /// Copies the viewport's part of the depth buffer into mSceneDepth, for the depth check at
    /// the origin.
    void copySceneDepth();
    /// Draws the gathered batch and empties it.
    void flush();
    /// Draws the batch of a run that goes on: the run's next draws are still tested against the
    /// same copy of the scene depth.
    void flushRunPart();
    /// One GL draw call of `vertices` with `state` into the bound viewport; a pass that samples
    /// by vertex samples the units of `units` (a bit each) alone.
    void drawVertices(const GLDrawState& state, const std::vector<GLVertex>& vertices, uint8 units);

    std::shared_ptr<GLContext> mContext;
    /// By variant: (depth check at the origin) x 4 + (array texture) x 2 + (coverage), then
    /// units by vertex at 8 + (depth check at the origin) x 256 + (those of them holding
    /// coverage) x 16 + the units sampled (1 to 15, a bit each); the plain one made with the
    /// context, the others on first use.
    std::array<std::unique_ptr<GLShader>, 8 + 512> mPrograms;
    std::unique_ptr<GLStreamBuffer> mStream;
    GLVertexBatch mBatch;
    std::size_t mUnflushedVertices = 0; ///< drawn since GL was last flushed
    Matrix4 mViewProj;
    bool mHasWindow = false;
    bool mContextInUse = false;             ///< something was drawn or read back in mContext
    bool mNoHeadlessContext = false;        ///< preparing found that none can be opened
    std::unique_ptr<GLFrameBuffer> mPrimer; ///< what draws are prepared in; made on first use
    GLint mViewport[4] = {0, 0, 0, 0};      ///< the bound viewport: x, y, width, height, GL's rows
    unsigned int mTargetWidth = 0;          ///< pixels of the bound viewport's target
    unsigned int mTargetHeight = 0;
    unsigned int mNewestTargetWidth = 0; ///< pixels of the target made last; 0 before the first
    unsigned int mNewestTargetHeight = 0;
    GLuint mSceneDepth = 0; ///< depth texture of the target's size; owned, 0 before the first use
    unsigned int mSceneDepthWidth = 0;
    unsigned int mSceneDepthHeight = 0;
    bool mSceneDepthStale = true; ///< depth was drawn or cleared since the last copy
    GLStateSnapshot mHostState;   ///< the host's GL state while mHostStateSaved
    bool mHostStateSaved = false;
};

} // namespace Orv
