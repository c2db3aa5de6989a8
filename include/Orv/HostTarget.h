#pragma once
#include "Orv/RenderTarget.h"

namespace Orv {

/// A framebuffer of the host's own OpenGL context: the context current on the calling thread
/// when Root::createHostTarget made the target. The gl system then opens no context of its own
/// and makes every GL object (textures, buffers, programs, vertex arrays) in that one, which
/// must be current whenever the engine draws, makes a texture or a picture, or is destroyed.
/// Its viewports clear nothing at first: they draw over what the host drew, and the depth check
/// of label sets tests against the framebuffer's depth buffer as the host left it. Every piece
/// of GL state a draw touches is put back as the host had it when the draw ends (GL errors the
/// host left pending are taken then). Owned by Root.
///
/// Order of ending: delete the LabelManager, then the Root, then end the context. A host that
/// ends its context first loses the engine's GL objects with it: the label tree, picking of the
/// last frame, new pictures (their GL side is not prepared) and the CPU copies of textures still
/// work, and destroying the manager and the Root deletes nothing in GL (no other context is
/// touched); drawing and reading back throw Exception ("... is not current ...").
class ORV_EXPORT HostTarget : public RenderTarget {
public:
    /// See Root::createHostTarget; the default framebuffer (0) at first.
    HostTarget(const String& name, unsigned int width, unsigned int height);

    /// The framebuffer the next frames draw into, 0 for the context's default one or an FBO
    /// name, and its size in pixels (1 to 16384, else Exception); viewports follow the size at
    /// once. A name the context does not have throws Exception at the next draw.
    void setFramebuffer(unsigned int framebuffer, unsigned int width, unsigned int height);
    /// The GL name set last; 0 is the default framebuffer.
    unsigned int getFramebuffer() const { return mFramebuffer; }

protected:
    /// \cond internal
    bool clearsNewViewports() const override { return false; }
    /// \endcond

private:
    unsigned int mFramebuffer = 0;
};

} // namespace Orv
