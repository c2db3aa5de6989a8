// The demo's globe seen from inside the renderer: with decluttering on no two drawn labels meet,
// and grouping the draws by material leaves every pixel as it was.
#include "DemoGlobe.h"

#include <gtest/gtest.h>

#include <set>

namespace Orv {
namespace {

struct Orbit {
    float longitude, latitude; ///< degrees
    float distanceFactor;      ///< of the fitting distance
};
// Europe and Africa, the Caribbean, the Gulf, East Asia from close by, the south pole.
const Orbit ORBITS[] = {{15, 25, 1}, {-70, 20, 1}, {52, 25, 0.8f}, {120, 30, 0.75f}, {0, -80, 1}};

/// The screen rectangle of every drawn object: its visible units' quads, as the pass built them.
std::vector<ScreenRect> drawnRects(LabelRenderer& renderer) {
    std::vector<ScreenRect> rects;
    UnitQuad quad;
    for (uint32 i = 0; i < renderer.getCurrRendNum(); ++i) {
        LabelObject* object = renderer.getRenderList()[i];
        ScreenRect box = ScreenRect::nowhere();
        auto units = object->getLabelUnitIterator();
        while (units.hasMoreElements()) {
            LabelUnit* unit = units.getNext();
            if (!unit->isVisble())
                continue;
            ScreenRect r;
            renderer.buildQuad(*object, *unit, quad);
            EXPECT_TRUE(renderer.projectQuad(*object, quad, r)) << object->getName();
            box.extend(r);
        }
        rects.push_back(box);
    }
    return rects;
}

/// Pairs that meet once each rectangle is grown by `by` pixels on every side.
int meetingPairs(const std::vector<ScreenRect>& rects, float by) {
    const auto grown = [by](const ScreenRect& r) {
        return ScreenRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
    };
    int pairs = 0;
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            pairs += overlaps(grown(rects[i]), grown(rects[j]));
    return pairs;
}

TEST(GlobePlacement, NoTwoDrawnLabelsMeetAtAnyCameraPosition) {
    DemoGlobe globe("null", 1280, 720);
    Root& root = globe.root;
    GlobeScene& scene = globe.scene;
    LabelManager& labels = globe.labels;
    LabelRenderer& renderer = globe.renderer;
    for (const Orbit& orbit : ORBITS) {
        SCOPED_TRACE(std::to_string(orbit.longitude) + ", " + std::to_string(orbit.latitude));
        scene.setOrbit(orbit.longitude, orbit.latitude,
                       scene.fittingDistance() * orbit.distanceFactor);
        labels.setDeclutter(false);
        root.renderOneFrame();
        const uint32 overlapping = labels.getCurrRendNum();
        // The demo sizes labels in screen pixels at ratio 1: the padding is in pixels.
        const float padding = labels.getDeclutterPadding();
        const int crowded = meetingPairs(drawnRects(renderer), padding);

        labels.setDeclutter(true);
        root.renderOneFrame();
        EXPECT_EQ(meetingPairs(drawnRects(renderer), padding), 0);
        EXPECT_GT(labels.getCurrRendNum(), 0u);
        // Where labels came within the padding, some are hidden now; elsewhere, none is.
        if (crowded > 0)
            EXPECT_LT(labels.getCurrRendNum(), overlapping);
        else
            EXPECT_EQ(labels.getCurrRendNum(), overlapping);
    }
}

TEST(GlobePlacement, GroupedDrawsGiveTheSamePictureInFewerCalls) {
    DemoGlobe globe("gl", 640, 360);
    Root& root = globe.root;
    OffscreenTarget* target = globe.target;
    GlobeScene& scene = globe.scene;
    LabelManager& labels = globe.labels;
    LabelRenderer& renderer = globe.renderer;
    labels.setDeclutter(true);
    for (const Orbit& orbit : ORBITS) {
        SCOPED_TRACE(std::to_string(orbit.longitude) + ", " + std::to_string(orbit.latitude));
        scene.setOrbit(orbit.longitude, orbit.latitude,
                       scene.fittingDistance() * orbit.distanceFactor);
        renderer.setGroupDraws(false);
        root.renderOneFrame();
        std::vector<uint8> ungrouped;
        target->readPixels(ungrouped);
        const std::size_t ungroupedCalls = root.getRenderSystem()->getFrameStats().apiDrawCalls;

        renderer.setGroupDraws(true);
        root.renderOneFrame();
        std::vector<uint8> grouped;
        target->readPixels(grouped);
        const std::size_t groupedCalls = root.getRenderSystem()->getFrameStats().apiDrawCalls;

        std::set<const Material*> materials;
        for (uint32 i = 0; i < renderer.getCurrRendNum(); ++i) {
            auto units = renderer.getRenderList()[i]->getLabelUnitIterator();
            while (units.hasMoreElements()) {
                LabelUnit* unit = units.getNext();
                materials.insert(unit->getMaterial() ? unit->getMaterial().get()
                                                     : renderer.getBufferMaterial().get());
            }
        }
        // The globe goes out in two calls, its triangles and its lines.
        EXPECT_LE(groupedCalls, 2 + materials.size());
        EXPECT_GT(ungroupedCalls, 2 * groupedCalls);
        ASSERT_EQ(grouped.size(), ungrouped.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < grouped.size(); ++i)
            differing += grouped[i] != ungrouped[i];
        EXPECT_EQ(differing, 0u);
    }
}

} // namespace
} // namespace Orv
