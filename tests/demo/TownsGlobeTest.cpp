// The demo's globe of the world's towns at the orbit's last pose: the largest towns of the side
// in view are drawn, not the small ones nearer the camera.
#include "GlobeScene.h"
#include "TownsReader.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using namespace Orv;

TEST(TownsGlobe, TheLargestTownsInViewAreDrawn) {
    if (!std::filesystem::is_regular_file(ORV_DEMO_TOWNS))
        GTEST_SKIP() << ORV_DEMO_TOWNS << " is absent (bash scripts/setup.sh fetches it with npm)";
    Root root("null");
    static_cast<NullRenderSystem*>(root.getRenderSystem())->setRecording(false);
    OffscreenTarget* target = root.createOffscreenTarget("demo", 1280, 720);
    GlobeScene scene(root, target, readTowns(ORV_DEMO_TOWNS), ORV_DEMO_DATA "/markers.png");
    LabelManager& labels = LabelManager::getSingleton();
    labels.setMaxRenderNum(250);
    labels.setDeclutter(true);
    // The demo's last frame: over 15 degrees east, 25 north, the globe filling the height.
    scene.setOrbit(15, 25, scene.fittingDistance());
    root.renderOneFrame();

    std::set<std::string> drawn;
    for (unsigned int i = 0; LabelObject* object = labels.getDrawnObject(i); ++i)
        drawn.insert(object->getName());
    ASSERT_GT(drawn.size(), 100u);
    for (const char* big :
         {"GB/London", "ES/Madrid", "IT/Rome", "EG/Cairo", "RU/Moscow", "AO/Luanda", "CD/Kinshasa"})
        EXPECT_TRUE(drawn.count(big)) << big << " is not drawn";
    // Small towns near big ones, a capital of a dependency among them.
    for (const char* small : {"IM/Douglas", "FR/Dax", "IT/Alghero"})
        EXPECT_FALSE(drawn.count(small)) << small << " is drawn";
    // Beyond the horizon.
    EXPECT_FALSE(drawn.count("US/New York City"));
    EXPECT_FALSE(drawn.count("JP/Tokyo"));
}

} // namespace
