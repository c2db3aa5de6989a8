// RenderSystem: what both render systems share: the frame's draw statistics reset as it begins,
// and draws that need no readying.
#include "Orv/RenderSystem.h"

#include "Orv/Exception.h"
#include "Orv/Texture.h"

#include <string>

namespace Orv {

// Resets the statistics at each frame's start and guards partial texture writes: _writeTexture()
// checks the request and only then hands it to writeTexture().
RenderSystem::~RenderSystem() = default;

void RenderSystem::_beginFrame() {
    mStats = RenderStats();
}

void RenderSystem::_prepareDraws(const Pass&) {}

bool RenderSystem::_writeTexture(Texture& texture, const Box& box, const PixelBox& src) {
    // Called on the spot, it yields the first fault found, or an empty string if there is none.
    const auto reason = [&]() -> std::string {
        if (texture.keepsCpuCopy())
            return "it keeps a CPU copy";
        // Left may equal right and top may equal bottom, but front must lie below back by exactly
        // one layer. In a texture of depth 4, front 3 and back 4 pass.
        if (box.left > box.right || box.right > texture.getWidth() || box.top > box.bottom ||
            box.bottom > texture.getHeight() || box.front >= box.back ||
            box.back > texture.getDepth() || box.getDepth() != 1)
            return "the box lies outside it or is not one layer";
        // Rows may be longer than the box is wide, but not shorter.
        if (src.format != texture.getFormat() || src.getWidth() != box.getWidth() ||
            src.getHeight() != box.getHeight() || src.rowPitch < src.getWidth() || !src.data)
            return "the source's format or size is not the box's";
        return {};
    }();
    if (!reason.empty())
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "cannot write into texture '" + texture.getName() + "': " + reason,
                   "RenderSystem::_writeTexture");
    // An empty box counts as written, but only after the checks, so even it needs a matching
    // source with non-null data.
    if (box.getWidth() == 0 || box.getHeight() == 0)
        return true;
    return writeTexture(texture, box, src);
}

} // namespace Orv
