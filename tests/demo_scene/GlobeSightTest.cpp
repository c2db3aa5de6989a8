// The demo's globe chooses only cities in sight: one beyond the horizon, though the depth check
// would hide it, would take room from the cities in sight when decluttering and be picked.
#include "DemoGlobe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Orv {
namespace {

TEST(GlobeSight, DrawsNoCityBeyondTheHorizon) {
    DemoGlobe globe("null", 1280, 720);
    Root& root = globe.root;
    GlobeScene& scene = globe.scene;
    LabelManager& labels = globe.labels;
    LabelRenderer& renderer = globe.renderer;
    labels.setDeclutter(true);
    labels.setMaxRenderNum(1000);
    const float longitudes[] = {15, -70, 120, -160};
    for (float longitude : longitudes) {
        SCOPED_TRACE(longitude);
        const float distance = scene.fittingDistance();
        scene.setOrbit(longitude, 25, distance);
        root.renderOneFrame();
        ASSERT_GT(renderer.getCurrRendNum(), 5u);
        const float horizon =
            std::sqrt(distance * distance - GlobeScene::RADIUS * GlobeScene::RADIUS);
        const Vector3 eye = scene.getCamera()->getDerivedPosition();
        for (uint32 i = 0; i < renderer.getCurrRendNum(); ++i) {
            LabelObject* object = renderer.getRenderList()[i];
            EXPECT_LE(object->getPosition().distance(eye), horizon * 1.0001f) << object->getName();
        }
    }
}

} // namespace
} // namespace Orv
