#pragma once
// Decluttering on the null system, laid out in viewport pixels.
#include "LabelPassFixture.h"

#include <cmath>

namespace Orv {

/// Decluttering on, with a field of view in which one label pixel spans one viewport pixel on the
/// view's axis, so that layouts read in pixels.
class DeclutterTest : public LabelPassTest {
protected:
    DeclutterTest() {
        camera->setFOVy(2 * std::atan(0.0005f * 600));
        manager->setDeclutter(true);
    }

    /// A pass in a frame `seconds` after the last one.
    void passAfter(float seconds) {
        // The frame event carries the time fades follow; the pass itself runs on the view.
        nullSystem().clearDraws();
        FrameEvent evt;
        evt.timeSinceLastFrame = evt.timeSinceLastEvent = seconds;
        renderer->frameStarted(evt);
        pass();
    }
    /// The world point whose anchor lands on pixel (x, y), `distance` from the camera.
    Vector3 pointAt(float x, float y, float distance) const {
        return camera->getCameraToViewportRay(x / 800, y / 600).getPoint(distance);
    }
    /// The drawn objects, nearest first.
    std::vector<LabelObject*> drawn() const {
        const std::vector<LabelObject*>& list = renderer->getRenderList();
        return {list.begin(), list.begin() + renderer->getCurrRendNum()};
    }
    /// Alpha (0 to 255) of the draws of `material`, in draw order.
    std::vector<int> alphasOf(const String& material) {
        std::vector<int> alphas;
        for (const DrawRecord& draw : draws())
            if (draw.materialName == material && !draw.colours.empty())
                alphas.push_back(int(draw.colours[0] >> 24));
        return alphas;
    }
};

} // namespace Orv
