#pragma once
#include "Orv/Matrix4.h"
#include "Orv/PixelFormat.h"

namespace Orv {

/// State a render system keeps on an engine object (a GL texture name, a framebuffer), owned by
/// that object.
class ORV_EXPORT RenderSystemData {
public:
    virtual ~RenderSystemData();
};

/// Counts of the current frame, reset when a frame starts.
struct RenderStats {
    std::size_t drawsSubmitted = 0; ///< _render calls
    std::size_t apiDrawCalls = 0;   ///< draw calls issued to the graphics API
    std::size_t textureUploads = 0; ///< textures created or updated on the graphics API
};

/// What draws: "gl" (OpenGL 3.3 core, headless through EGL or in a GLFW window) or "null"
/// (draws nothing, records every draw). Made and owned by Root.
class ORV_EXPORT RenderSystem {
public:
    virtual ~RenderSystem();
    /// "gl" or "null".
    virtual const String& getName() const = 0;

    /// Gives a new target what it needs to be drawn into.
    virtual void _initialiseTarget(OffscreenTarget* target) = 0;
    /// Readies a target for the host's own framebuffers. The gl system takes the GL context
    /// current on the calling thread as its only one and throws Exception, saying what it found,
    /// when none is current, when it is older than 3.3, when the system has a context of its
    /// own in use already, or when a later target comes in another context than the first's;
    /// null accepts every such target.
    virtual void _initialiseHostTarget(HostTarget* target) = 0;
    /// A window; throws Exception when no display can be opened.
    virtual std::unique_ptr<RenderWindow> _createRenderWindow(const String& name,
                                                              unsigned int width,
                                                              unsigned int height,
                                                              const String& title) = 0;
    /// A frame starts: the counts go back to 0.
    virtual void _beginFrame();
    /// Binds the viewport's target and rectangle and clears it when the viewport asks for it.
    virtual void _beginViewport(Viewport* viewport) = 0;
    /// The matrices of the draws that follow (the current camera's).
    virtual void _setViewProjection(const Matrix4& view, const Matrix4& projection) = 0;
    /// Draws at once: the vertices are read before the call returns.
    virtual void _render(const Pass& pass, const RenderOperation& op, const Matrix4& world) = 0;
    /// Finishes every draw of the viewport.
    virtual void _endViewport() = 0;
    /// A viewport's drawing failed part way: whatever _endViewport() puts back (the host's GL
    /// state) is put back, nothing is drawn. Throws nothing.
    virtual void _abandonViewport() noexcept {}
    /// The target's pixels as bytes R, G, B, A, top row first.
    virtual void _readPixels(const RenderTarget* target, std::vector<uint8>& rgba) = 0;
    /// Readies draws with `pass` ahead of the first of them: the graphics API's copy of its
    /// texture is made, and what the API builds on the first draw of such a state is built by a
    /// draw into a small target of the system's own. No target's pixels change. Nothing on null.
    virtual void _prepareDraws(const Pass& pass);
    /// Whether _prepareDraws does anything, so that callers make nothing for it where it does not.
    virtual bool _preparesDraws() const { return false; }
    /// Sends what changed of the texture to the graphics API now rather than at its next draw,
    /// so that a texture without a CPU copy (TU_NO_CPU_COPY) lets that memory go at once.
    /// Nothing on null, which keeps the CPU copy.
    virtual void _uploadTexture(Texture&) {}
    /// Writes `src` (the texture's format, one layer, the size of `box`) into `box` of the
    /// graphics API's copy of a texture without a CPU copy (TU_NO_CPU_COPY), at once, the CPU copy
    /// untouched; what waits for upload is sent first. False where the system keeps no copy of
    /// its own (null): the caller then writes the CPU copy. Throws Exception for a texture with a
    /// CPU copy, a box outside it or a source of another format or size.
    bool _writeTexture(Texture& texture, const Box& box, const PixelBox& src);

    /// The counts of the current frame.
    const RenderStats& getFrameStats() const { return mStats; }

protected:
    /// _writeTexture once its arguments are checked; false where the system keeps no copy.
    virtual bool writeTexture(Texture&, const Box&, const PixelBox&) { return false; }
    /// The current frame's counts, kept by the implementations.
    RenderStats mStats;
};

} // namespace Orv
