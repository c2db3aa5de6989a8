#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// A hook that draws a movable object itself. The scene manager calls it once per viewport
/// render for every hooked object that passed culling, after the scene's ordinary geometry.
class ORV_EXPORT MovableObjectManualRender {
public:
    virtual ~MovableObjectManualRender();
    /// `sceneManager` draws renderables at once through _injectRenderWithPass.
    virtual void manualRender(MovableObject* object, Camera* camera,
                              SceneManager* sceneManager) = 0;
};

} // namespace Orv
