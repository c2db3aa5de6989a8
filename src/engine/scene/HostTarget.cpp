// HostTarget: the framebuffer name and size of the host's own GL context, set by the host each
// frame.
#include "Orv/HostTarget.h"

#include "Orv/Exception.h"
#include "Orv/Image.h"

namespace Orv {

HostTarget::HostTarget(const String& name, unsigned int width, unsigned int height)
    : RenderTarget(name, width, height) {}

void HostTarget::setFramebuffer(unsigned int framebuffer, unsigned int width, unsigned int height) {
    if (width < 1 || height < 1 || width > Image::MAX_DIMENSION || height > Image::MAX_DIMENSION)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Host target '" + mName + "': framebuffer " + std::to_string(framebuffer) +
                       " of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels: sizes run from 1 to " + std::to_string(Image::MAX_DIMENSION),
                   "HostTarget::setFramebuffer");
    mFramebuffer = framebuffer;
    if (width != mWidth || height != mHeight)
        resize(width, height);
}

} // namespace Orv
