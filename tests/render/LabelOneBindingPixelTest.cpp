// Pictures and text drawn through the one binding, as the gl render system draws them: the same
// frame as pictures drawn with their own materials, in one GL draw call.
#include "GLLabelFixture.h"
#include "PatternedPicture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace Orv {
namespace {

constexpr int W = 320, H = 160; // pixels

/// A camera at the origin looking along -z whose field of view makes one label pixel one screen
/// pixel, over a grey background; the packed mode with text as coverage.
class OneBindingPixels : public GLLabelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openScene(W, H, 0, 0, W, H, ColourValue(0.4f, 0.45f, 0.5f)));
        manager->setCellMode(LCM_PACKED);
        manager->setCoverageText(true);
        set = manager->createLabelSet("labels");
        scene->getRootSceneNode()->createChildSceneNode("labels")->attachObject(set);
    }
    void TearDown() override { delete manager; }

    LabelObject* objectAt(const String& name, float x, float y, float distance = 300) {
        LabelObject* object = set->createLabelObject(name);
        object->setPosition(camera->getCameraToViewportRay(x / W, y / H).getPoint(distance));
        return object;
    }
    /// The frame with the one binding as given (switching gives every picture back).
    std::vector<uint8> frameWith(bool oneBinding) {
        manager->setOneBinding(oneBinding);
        return frame();
    }
    /// The largest difference of a channel between the two frames, in levels.
    static int largestDifference(const std::vector<uint8>& a, const std::vector<uint8>& b) {
        int largest = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
        return largest;
    }
};

// Each scene drawn with every picture in its own material (the colour and coverage pages
// layers of their arrays) and through the one binding: in screen-pixel mode texels lie on
// pixels, at a distance they are filtered, across the picture's edge too (where the copy's ring
// stands in for clamping); either way the frames match to a level, and the one binding draws
// the frame in one GL call where the other needs one a change of material.
TEST_F(OneBindingPixels, PicturesThroughTheArrayLookAsTheyDoDrawnAlone) {
    struct Case {
        const char* name;
        bool screenPixels;
        std::function<void()> make;
    };
    // clang-format off
    const Case cases[] = {
        {"markers and names interleaved, one texel a pixel", true, [this] {
             for (int i = 0; i < 6; ++i) {
                 LabelObject* o = objectAt("o" + std::to_string(i), 30.0f + 45 * i, 40.0f + 15 * (i % 3), 300.0f - float(i % 2) * 20);
                 o->createLabelUnitByPicture("a", patterned("px/marker", 20, 18, 11))->setOriginType(LabelUnit::LUO_MIDDLE_RIGHT);
                 LabelUnit* name = o->createLabelUnitByString("b", "Town " + std::to_string(i), "DejaVu Sans", 16, 0xFFFFFF);
                 name->setOriginType(LabelUnit::LUO_TOP_LEFT);
                 if (i % 2)
                     name->setBackground(0x203060, 2, 2);
             }}},
        {"pictures at a distance, filtered", false, [this] {
             objectAt("a", 80, 80, 300)->createLabelUnitByPicture("p", patterned("px/far", 40, 30, 5));
             objectAt("b", 200, 60, 250)->createLabelUnitByPicture("p", patterned("px/near", 17, 23, 60));
             objectAt("c", 140, 110, 280)->createLabelUnitByString("t", "Between", "DejaVu Sans", 16, 0xFFFFFF);
             camera->setFOVy(0.23f);
         }},
        {"a cell of a grid, scaled, and grey and alpha pictures", false, [this] {
             objectAt("a", 80, 80)->createLabelUnitByImgFile("p", patterned("px/grid", 64, 48, 2), 5, true, 16, 16);
             objectAt("b", 160, 80)->createLabelUnitByPicture("p", patterned("px/grey", 20, 20, 7, PF_L8));
             objectAt("c", 240, 80)->createLabelUnitByPicture("p", patterned("px/alpha", 20, 20, 9, PF_A8));
             camera->setFOVy(0.3f);
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setSizeMode(c.screenPixels ? LSM_SCREEN_PIXELS : LSM_DISTANCE);
        c.make();
        const std::vector<uint8> alone = frameWith(false);
        const std::size_t aloneCalls = root->getRenderSystem()->getFrameStats().apiDrawCalls;
        ASSERT_GT(inked(alone), 200);
        const std::vector<uint8> bound = frameWith(true);
        EXPECT_EQ(root->getRenderSystem()->getFrameStats().apiDrawCalls, 1u);
        EXPECT_GT(aloneCalls, 1u);
        EXPECT_LE(largestDifference(alone, bound), 1);
        set->removeAllLabelObject();
        camera->setFOVy(2 * std::atan(0.0005f * float(H)));
    }
}

} // namespace
} // namespace Orv
