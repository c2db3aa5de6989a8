#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// The renderables of one viewport render, drawn in the order they were added.
class ORV_EXPORT RenderQueue {
public:
    /// Adds a renderable (not owned) to be drawn after those added before.
    void addRenderable(Renderable* renderable) { mRenderables.push_back(renderable); }
    /// The renderables in the order added.
    const std::vector<Renderable*>& getRenderables() const { return mRenderables; }
    /// Empties the queue, keeping its memory.
    void clear() { mRenderables.clear(); }

private:
    std::vector<Renderable*> mRenderables; ///< not owned
};

} // namespace Orv
