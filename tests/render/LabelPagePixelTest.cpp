// The packed mode's pages as layers of arrays, and text as coverage, as the gl render system
// draws them: the same picture as the colour pages give, look by look.
#include "GLLabelFixture.h"
#include "InstalledFonts.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace Orv {
namespace {

constexpr int W = 320, H = 160; // pixels

/// A camera at the origin looking along -z whose field of view makes one label pixel one screen
/// pixel, over a grey background; the packed mode.
class PagePixels : public GLLabelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openScene(W, H, 0, 0, W, H, ColourValue(0.4f, 0.45f, 0.5f)));
        manager->setCellMode(LCM_PACKED);
        set = manager->createLabelSet("labels");
        scene->getRootSceneNode()->createChildSceneNode("labels")->attachObject(set);
    }
    void TearDown() override { delete manager; }

    LabelUnit* textAt(const String& name, float x, float y, const String& words) {
        LabelObject* object = set->createLabelObject(name);
        object->setPosition(camera->getCameraToViewportRay(x / W, y / H).getPoint(300));
        return object->createLabelUnitByString("u", words, "DejaVu Sans", 20, 0xFFFFFF);
    }
    /// The frame with the switches as given (each switch gives every picture back).
    std::vector<uint8> frameWith(bool pageArray, bool coverage) {
        manager->setPageArray(pageArray);
        manager->setCoverageText(coverage);
        return frame();
    }
    /// Channels of pixels that differ between the two frames: the largest difference and the
    /// pixels differing by more than `levels` in any channel.
    static void compare(const std::vector<uint8>& a, const std::vector<uint8>& b, int levels,
                        int& largest, int& beyond) {
        largest = 0;
        beyond = 0;
        for (std::size_t p = 0; p < a.size(); p += 4) {
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(int(a[p + c]) - int(b[p + c])));
            largest = std::max(largest, most);
            beyond += most > levels;
        }
    }
};

// Each look drawn from colour pages, from layers of a colour array, and as coverage: in
// screen-pixel mode every texel lies on one pixel, so the pictures match but for rounding; at a
// distance the quads are filtered, coverage before it is coloured, so that edge pixels differ a
// little, none by more than 16 levels.
TEST_F(PagePixels, LayersAndCoverageDrawTheColourPagesPicture) {
    struct Case {
        const char* name;
        bool screenPixels;
        std::function<void()> make;
        int tolerance; ///< the largest difference of a channel, in levels
    };
    const bool emoji = fontFamilyInstalled("Noto Color Emoji");
    // clang-format off
    const Case cases[] = {
        {"plain text, white over a black rim",      true,  [this] { textAt("a", 20, 20, "Plain words"); },                                                                                                2},
        {"coloured text, a wide coloured outline",  true,  [this] { LabelUnit* u = textAt("a", 20, 20, "Outlined"); u->setColor(0x20C0FF); u->setOutline(0xA000FF, 3); },                               2},
        {"a background box and its padding",        true,  [this] { textAt("a", 20, 20, "Boxed")->setBackground(0x306020, 4, 3); },                                                                        2},
        {"the unit's opacity",                      true,  [this] { LabelUnit* u = textAt("a", 20, 20, "Half seen"); u->setOpacity(0.5f); u->setOutline(0x0000FF, 2); },                                2},
        {"fill and outline of alphas of their own", true,  [this] { LabelUnit* u = textAt("a", 20, 20, "Layers"); u->setColor(ColourValue(1, 1, 0, 0.6f)); u->setOutline(ColourValue(0, 0, 1, 0.8f), 2); }, 2},
        {"two lines overlapping another label",     true,  [this] { textAt("a", 60, 40, "Two\nlines"); textAt("b", 70, 50, "Over them")->setColor(0x00FF00); },                                          2},
        {"text at a distance, filtered",            false, [this] { textAt("a", 120, 70, "Far away words"); camera->setFOVy(0.1f); },                                                                      16},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setSizeMode(c.screenPixels ? LSM_SCREEN_PIXELS : LSM_DISTANCE);
        c.make();
        const std::vector<uint8> colour = frameWith(false, false);
        ASSERT_GT(inked(colour), 100);
        for (bool coverage : {false, true}) {
            SCOPED_TRACE(coverage ? "coverage" : "layers of a colour array");
            const std::vector<uint8> layered = frameWith(true, coverage);
            EXPECT_EQ(root->getRenderSystem()->getFrameStats().apiDrawCalls, 1u);
            int largest, beyond;
            compare(colour, layered, 16, largest, beyond);
            EXPECT_LE(largest, c.tolerance);
            EXPECT_EQ(beyond, 0) << "pixels differing by more than 16 levels";
        }
        set->removeAllLabelObject();
        camera->setFOVy(2 * std::atan(0.0005f * float(H)));
    }
    if (!emoji)
        return;
    // Colour glyphs go into a colour page beside the coverage ones: two draws.
    manager->setSizeMode(LSM_SCREEN_PIXELS);
    textAt("a", 20, 20, "Train \U0001F686");
    textAt("b", 20, 60, "Words");
    const std::vector<uint8> colour = frameWith(false, false);
    const std::vector<uint8> coverage = frameWith(true, true);
    EXPECT_EQ(root->getRenderSystem()->getFrameStats().apiDrawCalls, 2u);
    int largest, beyond;
    compare(colour, coverage, 16, largest, beyond);
    EXPECT_LE(largest, 2);
}

} // namespace
} // namespace Orv
