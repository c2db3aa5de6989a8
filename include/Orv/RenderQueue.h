#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// The renderables of one viewport render, drawn in the order they were added.
class ORV_EXPORT RenderQueue {
public:
    void addRenderable(Renderable* renderable) { mRenderables.push_back(renderable); }
    const std::vector<Renderable*>& getRenderables() const { return mRenderables; }
    void clear() { mRenderables.clear(); }

private:
    std::vector<Renderable*> mRenderables; ///< not owned
};

} // namespace Orv
