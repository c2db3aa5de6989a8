// Depth check and opacity of labels as the gl render system draws them, over scene geometry.
#include "GLLabelFixture.h"

namespace Orv {
namespace {

constexpr int W = 200, H = 120; // pixels

/// A camera at the origin looking along -z whose field of view makes one label pixel one screen
/// pixel, a black background, and one label set on the root node. The W x H viewport fills the
/// target, or with `offset` lies 80 pixels from its left and 10 from its top, 30 from its bottom.
class LabelOverScene : public GLLabelFixture {
protected:
    void SetUp() override {
        left = offset ? 80 : 0;
        top = offset ? 10 : 0;
        targetWidth = W + left;
        const int targetHeight = H + (offset ? 40 : 0);
        ASSERT_NO_FATAL_FAILURE(
            openScene(targetWidth, targetHeight, left, top, W, H, ColourValue::Black));
        set = manager->createLabelSet("labels");
        scene->getRootSceneNode()->attachObject(set);
    }
    void TearDown() override {
        delete manager;
        manager = nullptr;
        root.reset();
    }

    /// Pixel (x, y) of the viewport.
    const uint8* at(const std::vector<uint8>& rgba, int x, int y) const {
        return &rgba[(std::size_t(y + top) * targetWidth + std::size_t(x + left)) * 4];
    }
    /// The world point that projects to pixel (x, y), `distance` world units along its ray.
    Vector3 pointAt(float x, float y, float distance) {
        return camera->getCameraToViewportRay(x / W, y / H).getPoint(distance);
    }
    /// An opaque grey quad of scene geometry over pixels x0..x1, y0..y1, its left edge
    /// `leftDistance` and its right edge `rightDistance` world units along their rays.
    void wall(float x0, float x1, float y0, float y1, float leftDistance, float rightDistance) {
        ManualObject* quad = scene->createManualObject("wall");
        quad->begin("", RenderOperation::OT_TRIANGLE_STRIP);
        for (const Vector3& corner :
             {pointAt(x0, y1, leftDistance), pointAt(x1, y1, rightDistance),
              pointAt(x0, y0, leftDistance), pointAt(x1, y0, rightDistance)}) {
            quad->position(corner);
            quad->colour(ColourValue(0.5f, 0.5f, 0.5f));
        }
        quad->end();
        scene->getRootSceneNode()->attachObject(quad);
    }
    bool offset = false;
    int left = 0, top = 0, targetWidth = W; ///< pixels
};

const uint8 kRed[3] = {255, 0, 0};

/// Where text pictures live: the fixed cells, or the packed mode's pages as they are, as layers
/// of an array, or as coverage.
enum class TextPages { Fixed, Packed, PackedArray, PackedCoverage };

class LabelOverSceneInPages : public LabelOverScene,
                              public ::testing::WithParamInterface<TextPages> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LabelOverScene::SetUp());
        if (GetParam() == TextPages::Fixed)
            return;
        manager->setCellMode(LCM_PACKED);
        manager->setPageArray(GetParam() == TextPages::PackedArray);
        manager->setCoverageText(GetParam() == TextPages::PackedCoverage);
    }
};

TEST_F(LabelOverScene, TheDepthCheckHidesALabelBehindTheSceneAtItsAnchorOrDrawsItWhole) {
    // A 30 x 16 red picture centred on pixel (100, 60); the wall covers x 40..160 unless the case
    // ends it at x 104, so that a label behind it reaches past its edge.
    struct Case {
        const char* name;
        bool depthCheck;
        float wallRight;             // pixels
        float wallLeft, wallRightAt; // world units along the rays of the wall's edges
        float anchorInFront;         // world units between the anchor and the wall, along its ray
        bool drawn;
        bool offset = false; // the viewport away from the target's corner
    } cases[] = {
        {"off: behind the wall, drawn over", false, 160, 200, 200, -100, true},
        {"behind the wall: hidden", true, 160, 200, 200, -100, false},
        {"in front of the wall: whole", true, 160, 200, 200, 50, true},
        {"behind, reaching past the wall's edge: hidden whole", true, 104, 200, 200, -5, false},
        // The wall comes nearer than the anchor's depth over the label's left half: a test per
        // fragment would cut the label there.
        {"just in front of a slanting wall: whole", true, 160, 120, 320, 1, true},
        {"behind, in an inner viewport: hidden", true, 104, 200, 200, -5, false, true},
        {"just in front, in an inner viewport: whole", true, 160, 120, 320, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        offset = c.offset;
        SetUp();
        wall(40, c.wallRight, 20, 100, c.wallLeft, c.wallRightAt);
        const std::vector<uint8> sceneOnly = frame();
        // Where the wall meets the anchor's ray, from the wall's edges by similar triangles.
        const Ray ray = camera->getCameraToViewportRay(100.0f / W, 60.0f / H);
        const Vector3 left = pointAt(40, 60, c.wallLeft);
        const Vector3 right = pointAt(c.wallRight, 60, c.wallRightAt);
        const Vector3 normal = (right - left).crossProduct(Vector3::UNIT_Y).normalisedCopy();
        const float hit =
            normal.dotProduct(left - ray.getOrigin()) / normal.dotProduct(ray.getDirection());
        LabelObject* object = set->createLabelObject("o");
        object->setPosition(ray.getPoint(hit - c.anchorInFront));
        solid(object, "picture", 30, 16, kRed);
        set->setDepthCheck(c.depthCheck);
        const std::vector<uint8> rgba = frame();

        if (!c.drawn) {
            EXPECT_EQ(rgba, sceneOnly);
            continue;
        }
        int notRed = 0;
        for (int y = 53; y < 67; ++y)
            for (int x = 86; x < 114; ++x)
                notRed += !(at(rgba, x, y)[0] == 255 && at(rgba, x, y)[1] == 0);
        EXPECT_EQ(notRed, 0) << "pixels of the label not drawn";
    }
}

TEST_P(LabelOverSceneInPages, OpacityScalesTheAlphaOfTextAndPicturesWithoutSplittingDraws) {
    wall(0, W, 0, H, 200, 200);
    // Two texts above y = 85 at opacity 0.5 and below it at 0.75, the picture (nearest, so drawn
    // last) at 0.5.
    struct Shown {
        LabelUnit* unit;
        float opacity;
    };
    std::vector<Shown> shown;
    const float rows[] = {40, 100};
    for (int i = 0; i < 2; ++i) {
        LabelObject* object = set->createLabelObject("text" + std::to_string(i));
        object->setPosition(pointAt(60, rows[i], 100));
        shown.push_back({object->createLabelUnitByString("words", "Opacity", "DejaVu Sans", 20,
                                                         i ? 0xFFFFFF : 0x00FFFF),
                         i ? 0.75f : 0.5f});
    }
    LabelObject* picture = set->createLabelObject("picture");
    picture->setPosition(pointAt(150, 60, 90));
    shown.push_back({solid(picture, "picture", 20, 20, kRed), 0.5f});
    for (const Shown& s : shown)
        s.unit->setVisible(false);
    const std::vector<uint8> grey = frame();
    for (const Shown& s : shown)
        s.unit->setVisible(true);
    const std::vector<uint8> opaque = frame();

    for (const Shown& s : shown)
        s.unit->setOpacity(s.opacity);
    const std::vector<uint8> faded = frame();
    EXPECT_EQ(root->getRenderSystem()->getFrameStats().apiDrawCalls, 3u)
        << "the wall, both texts in one call, the picture";
    int covered = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c) {
                const int under = at(grey, x, y)[c], full = at(opaque, x, y)[c];
                const double opacity = y >= 85 && x < 120 ? 0.75 : 0.5;
                covered += full != under;
                ASSERT_NEAR(at(faded, x, y)[c], under + (full - under) * opacity, 1.5)
                    << x << ", " << y;
            }
    EXPECT_GT(covered, 500);

    for (const Shown& s : shown)
        s.unit->setOpacity(0.0f);
    EXPECT_EQ(frame(), grey);
    for (const Shown& s : shown)
        s.unit->setOpacity(1.0f);
    EXPECT_EQ(frame(), opaque);
}

/// The parameter's name in the tests' names.
std::string textPagesName(const ::testing::TestParamInfo<TextPages>& info) {
    const char* const names[] = {"Fixed", "Packed", "PackedArray", "PackedCoverage"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(TextPages, LabelOverSceneInPages,
                         ::testing::Values(TextPages::Fixed, TextPages::Packed,
                                           TextPages::PackedArray, TextPages::PackedCoverage),
                         textPagesName);

} // namespace
} // namespace Orv
