// Labels as the gl render system draws them, on a small offscreen target.
#include "GLLabelFixture.h"
#include "LabelTestAccess.h"

namespace Orv {
namespace {

// Pixel positions in the tests are chosen for this size; (100, 60) is the middle, straight ahead
// of the camera.
constexpr int W = 200, H = 120; // pixels

// Starts inside out so that the first pixel taken in sets all four sides. If no pixel is, width()
// is -1 - 200 + 1 = -200 and height() is -120, which fails the size checks instead of passing as a
// small rectangle.
struct Rect {
    int left = W, top = H, right = -1, bottom = -1; ///< inclusive; empty when right < left
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

/// One set on a node at the origin, a camera at the origin looking along -z whose field of view
/// makes one label pixel one screen pixel, and a dark blue background.
class LabelPixels : public GLLabelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openScene(W, H, 0, 0, W, H, ColourValue(0, 0, 0.5f)));
        // Must be taken before the set is attached: changed() compares later frames with this one,
        // so a label in it would count as background.
        background = frame();
        node = scene->getRootSceneNode()->createChildSceneNode("labels");
        set = manager->createLabelSet("labels");
        node->attachObject(set);
    }
    // Runs before the fixture's members are destroyed, so the manager goes while the root it
    // belongs to still exists.
    void TearDown() override { delete manager; }

    const uint8* at(const std::vector<uint8>& rgba, int x, int y) {
        // Rows run from the top, four bytes a pixel in the order R, G, B, A: pixel (10, 2) starts
        // at byte (2 * 200 + 10) * 4 = 1640. The caller keeps x and y inside the frame.
        return &rgba[(std::size_t(y) * W + std::size_t(x)) * 4];
    }
    bool changed(const std::vector<uint8>& rgba, int x, int y) {
        // An exact comparison of all four bytes, so even one level of blending at a quad's edge
        // counts as changed.
        return !std::equal(at(rgba, x, y), at(rgba, x, y) + 4, at(background, x, y));
    }
    // Bounds every changed pixel of the frame together, so it measures a label only when that
    // label is the only one drawn.
    Rect changedRect(const std::vector<uint8>& rgba) {
        Rect r;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (changed(rgba, x, y)) {
                    r.left = std::min(r.left, x);
                    r.right = std::max(r.right, x);
                    r.top = std::min(r.top, y);
                    r.bottom = std::max(r.bottom, y);
                }
        return r;
    }
    /// A world point that projects to pixel (x, y), `distance` world units from the camera.
    Vector3 pointAt(float x, float y, float distance) {
        // Whole numbers name pixel corners, not centres: (100, 60) gives the fractions (0.5, 0.5),
        // the exact middle of the view.
        return camera->getCameraToViewportRay(x / W, y / H).getPoint(distance);
    }
    LabelObject* objectAt(const String& name, const Vector3& position) {
        LabelObject* object = set->createLabelObject(name);
        object->setPosition(position);
        return object;
    }
    SceneNode* node = nullptr;
    std::vector<uint8> background; ///< a frame without labels
};

const uint8 kRed[3] = {255, 0, 0}, GREEN[3] = {0, 255, 0};

TEST_F(LabelPixels, TextIsDrawnAtItsObjectWhiteWithABlackRim) {
    const float ax = 60, ay = 70;
    LabelUnit* unit = objectAt("o", pointAt(ax, ay, 300))
                          ->createLabelUnitByString("u", "Hello", "DejaVu Sans", 20, 0xFFFFFF);
    const std::vector<uint8> rgba = frame();
    // The extra pixel on each side allows for quad edges that fall between pixels, since this size
    // mode does not fit the quad to the pixel grid.
    const float halfW = unit->getWidth() / 2.0f + 1, halfH = unit->getHeight() / 2.0f + 1;
    ASSERT_GT(unit->getWidth(), 20u);

    int white = 0, black = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8* p = at(rgba, x, y);
            // Adding 0.5 measures from the pixel's centre, while the anchor is given in pixel
            // corners.
            const bool inQuad =
                std::fabs(x + 0.5f - ax) <= halfW && std::fabs(y + 0.5f - ay) <= halfH;
            if (!inQuad) {
                ASSERT_FALSE(changed(rgba, x, y)) << "outside the quad at " << x << ", " << y;
            }
            white += p[0] > 220 && p[1] > 220 && p[2] > 220;
            // The background has about 128 in blue, so it fails the test for black and only the
            // rim is counted.
            black += p[0] < 40 && p[1] < 40 && p[2] < 40;
        }
    EXPECT_GT(white, 20) << "the fill";
    EXPECT_GT(black, 20) << "the rim";
    const Rect r = changedRect(rgba);
    EXPECT_GT(r.width(), int(unit->getWidth()) - 8) << "the words span the quad";
}

// Uploads are counted per frame, so each expectation covers just the frame before it. The first
// twelve labels stay in place for the second frame, and 12 + 4 = 16 cells at the end shows that
// they kept theirs.
TEST_F(LabelPixels, NewTextReachesTheRenderBufferInOneUploadAFrame) {
    // Twelve new labels in the first frame, then four more among them: each frame's new cells
    // are all drawn before the first label, so the buffer changes once between draws.
    for (int i = 0; i < 12; ++i)
        objectAt("a" + std::to_string(i), pointAt(20 + 14 * i, 30 + 5 * i, 300))
            ->createLabelUnitByString("u", "Word " + std::to_string(i), "DejaVu Sans", 12,
                                      0xFFFFFF);
    frame();
    EXPECT_EQ(root->getRenderSystem()->getFrameStats().textureUploads, 1u);
    for (int i = 0; i < 4; ++i)
        objectAt("b" + std::to_string(i), pointAt(30 + 40 * i, 100, 300))
            ->createLabelUnitByString("u", "New " + std::to_string(i), "DejaVu Sans", 12, 0xFFFFFF);
    frame();
    EXPECT_EQ(root->getRenderSystem()->getFrameStats().textureUploads, 1u);
    EXPECT_EQ(manager->getCellsInUse(), 16u);
}

TEST_F(LabelPixels, ScreenPixelTextShowsEachTexelOnOnePixel) {
    // A dozen labels whose anchors lie between pixels in different ways: every frame pixel of a
    // quad is its texel of the cell composed over the background, and nothing spills around it.
    manager->setSizeMode(LSM_SCREEN_PIXELS);
    struct Placed {
        LabelObject* object;
        LabelUnit* unit;
    };
    std::vector<Placed> labels;
    for (int i = 0; i < 12; ++i) {
        // Four columns and three rows, each label with a different fraction: i = 5 lands at
        // (73.45, 58.55). The spacing keeps the labels apart, because the expected colour below is
        // composed from a single cell over the background.
        const float x = 25 + 48 * (i % 4) + 0.09f * i, y = 20 + 38 * (i / 4) + 0.9f - 0.07f * i;
        LabelObject* object = objectAt("o" + std::to_string(i), pointAt(x, y, 250 + 10 * i));
        labels.push_back(
            {object, object->createLabelUnitByString("u", "Crisp", "DejaVu Sans", 12, 0x40C0FF)});
    }
    const std::vector<uint8> rgba = frame();

    LabelRenderer& renderer = *LabelTestAccess::renderer(manager);
    const TexturePtr& buffer = renderer.getBufferTexture();
    const uint8* texels = buffer->_getPixels(); // B, G, R, A
    for (const Placed& label : labels) {
        SCOPED_TRACE(label.object->getName());
        UnitQuad quad;
        ASSERT_TRUE(renderer.buildQuad(*label.object, *label.unit, quad));
        // The cast loses nothing only if the quad starts on a whole pixel. If it started between
        // two, every texel compared below could be mixed with its neighbours.
        const int left = int(quad.screen.left), top = int(quad.screen.top);
        ASSERT_EQ(quad.screen.right - quad.screen.left, float(label.unit->getWidth()));
        ASSERT_EQ(quad.screen.bottom - quad.screen.top, float(label.unit->getHeight()));
        uint32 cellX, cellY;
        renderer.getCellOrigin(renderer.getUnitCells().at(label.unit), cellX, cellY);
        int worst = 0;
        // Runs from -1 up to and including the height, as the inner loop does for the width, which
        // adds a ring one pixel wide around the quad where the bare background is expected.
        for (int dy = -1; dy <= int(label.unit->getHeight()); ++dy)
            for (int dx = -1; dx <= int(label.unit->getWidth()); ++dx) {
                const uint8* bg = at(background, left + dx, top + dy);
                const uint8* got = at(rgba, left + dx, top + dy);
                const bool inside = dx >= 0 && dy >= 0 && dx < int(label.unit->getWidth()) &&
                                    dy < int(label.unit->getHeight());
                for (int c = 0; c < 3; ++c) {
                    int expected = bg[c];
                    if (inside) {
                        const uint8* t =
                            texels + ((cellY + dy) * buffer->getWidth() + cellX + dx) * 4;
                        // The frame is R, G, B and the buffer B, G, R, so channel c of the frame
                        // is byte 2 - c of the texel: red, c = 0, is byte 2.
                        const int alpha = t[3], colour = t[2 - c];
                        // The texel's colour is not yet multiplied by its alpha. Colour 255 with
                        // alpha 128 over a background of 128 gives (255 * 128 + 128 * 127) / 255 =
                        // 191.75, rounded to 192; the tolerance of 1 below leaves room for the
                        // render system's own rounding.
                        expected =
                            int(std::lround((colour * alpha + bg[c] * (255 - alpha)) / 255.0));
                    }
                    worst = std::max(worst, std::abs(int(got[c]) - expected));
                }
            }
        EXPECT_LE(worst, 1) << "per channel, of 255";
    }
}

TEST_F(LabelPixels, APictureShowsItsCellOfTheImageGrid) {
    // Two 32 x 32 cells side by side: red (index 0) and green (index 1).
    std::vector<uint8> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.insert(pixels.end(), {uint8(x < 32 ? 255 : 0), uint8(x < 32 ? 0 : 255), 0, 255});
    Image grid;
    grid.loadDynamicImage(pixels.data(), 64, 32, PF_BYTE_RGBA);
    // The unit is made from a file, so the grid is written out first; PNG is lossless, which lets
    // the centre pixel be compared exactly.
    const String path = ::testing::TempDir() + "orvlabel_pixel_grid.png";
    grid.save(path);
    ASSERT_NE(objectAt("o", pointAt(100, 60, 200))->createLabelUnitByImgFile("cell", path, 1),
              nullptr);

    const std::vector<uint8> rgba = frame();
    const uint8* centre = at(rgba, 100, 60);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 255);
    const Rect r = changedRect(rgba);
    EXPECT_NEAR(r.width(), 32, 1);
    EXPECT_NEAR(r.height(), 32, 1);
    // The background has no red, so any strong red inside the rectangle can only come from the
    // neighbouring cell, most likely along the shared edge.
    int red = 0;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            red += at(rgba, x, y)[0] > 128;
    EXPECT_EQ(red, 0) << "the other cell shows through";
}

TEST_F(LabelPixels, TextKeepsItsSizeOnScreenAtAnyDistance) {
    LabelObject* object = objectAt("o", Vector3(0, 0, -100));
    object->createLabelUnitByString("u", "Hello", "DejaVu Sans", 20, 0xFFFFFF);
    const Rect nearRect = changedRect(frame());
    // Ten times as far, so the quad must become ten times as large in world units to cover the
    // same pixels.
    object->setPosition(0, 0, -1000);
    const Rect farRect = changedRect(frame());
    ASSERT_GT(nearRect.width(), 20);
    EXPECT_NEAR(farRect.width(), nearRect.width(), 1);
    EXPECT_NEAR(farRect.height(), nearRect.height(), 1);
}

TEST_F(LabelPixels, TheNearerLabelCoversTheFartherOne) {
    // Named so that name order would draw the nearer one first.
    solid(objectAt("a", pointAt(100, 60, 100)), "u", 40, 20, kRed);
    solid(objectAt("b", pointAt(110, 60, 1000)), "u", 40, 20, GREEN);
    const std::vector<uint8> rgba = frame();
    // The near quad covers x from 80 to 119 and the far one from 90 to 129, so 115 lies in both
    // and 125 only in the far one.
    const uint8* overlap = at(rgba, 115, 60);
    EXPECT_EQ(overlap[0], 255);
    EXPECT_EQ(overlap[1], 0);
    const uint8* farOnly = at(rgba, 125, 60);
    EXPECT_EQ(farOnly[0], 0);
    EXPECT_EQ(farOnly[1], 255);
}

TEST_F(LabelPixels, QuadsArePlacedBySizeOffsetStandOutAndOrigin) {
    using O = LabelUnit::LabelUnitOrigin;
    struct Case {
        const char* name;
        O origin;
        bool standOut, offset;
        Rect expected; ///< the anchor projects to pixel corner (100, 60)
    };
    // The unit is 40 x 20, so centred on (100, 60) it covers 80 to 119 and 50 to 69. Standing out
    // makes it 48 x 24, hence 76 to 123 and 48 to 71. The offset adds 10 to x and takes 4 from y,
    // because rows count downwards: 90 to 129 and 46 to 65.
    const Case cases[] = {
        {"top left", O::LUO_TOP_LEFT, false, false, {100, 60, 139, 79}},
        {"top centre", O::LUO_TOP_CENTER, false, false, {80, 60, 119, 79}},
        {"top right", O::LUO_TOP_RIGHT, false, false, {60, 60, 99, 79}},
        {"middle left", O::LUO_MIDDLE_LEFT, false, false, {100, 50, 139, 69}},
        {"centre", O::LUO_CENTER, false, false, {80, 50, 119, 69}},
        {"middle right", O::LUO_MIDDLE_RIGHT, false, false, {60, 50, 99, 69}},
        {"bottom left", O::LUO_BOTTOM_LEFT, false, false, {100, 40, 139, 59}},
        {"bottom centre", O::LUO_BOTTOM_CENTER, false, false, {80, 40, 119, 59}},
        {"bottom right", O::LUO_BOTTOM_RIGHT, false, false, {60, 40, 99, 59}},
        {"stand-out is 1.2 times as large", O::LUO_CENTER, true, false, {76, 48, 123, 71}},
        {"offset (10, 4) moves right and up", O::LUO_CENTER, false, true, {90, 46, 129, 65}},
    };
    LabelObject* object = objectAt("o", pointAt(100, 60, 500));
    LabelUnit* unit = solid(object, "u", 40, 20, kRed);
    ASSERT_NE(unit, nullptr);
    // Set once for all cases; while the offset is not enabled it must leave the quad where it was.
    unit->setOffset(10, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One unit serves every case, so all three settings are written each time and nothing
        // carries over from the case before.
        unit->setOriginType(c.origin);
        object->setStandOut(c.standOut);
        unit->setEnableOffset(c.offset);
        const Rect r = changedRect(frame());
        EXPECT_NEAR(r.left, c.expected.left, 1);
        EXPECT_NEAR(r.top, c.expected.top, 1);
        EXPECT_NEAR(r.right, c.expected.right, 1);
        EXPECT_NEAR(r.bottom, c.expected.bottom, 1);
    }
}

TEST_F(LabelPixels, ACommonDirectionKeepsLabelsUprightAsTheCameraRolls) {
    solid(objectAt("o", Vector3(0, 0, -500)), "u", 10, 40, kRed);
    // A quarter turn makes the two behaviours easy to tell apart: a 10 x 40 quad stays 10 x 40 if
    // it turns with the camera and shows as 40 x 10 if it stays upright in the world.
    camera->roll(Math::HALF_PI);
    Rect r = changedRect(frame());
    EXPECT_NEAR(r.width(), 10, 1) << "a free billboard rolls with the camera";
    EXPECT_NEAR(r.height(), 40, 1);

    set->setEnableComDir(true);
    set->setComDir(0, 1, 0);
    r = changedRect(frame());
    EXPECT_NEAR(r.width(), 40, 1) << "world up lies across the rolled screen";
    EXPECT_NEAR(r.height(), 10, 1);
}

/// The manager made before any frame, as a host does: the render system readies the label draws
/// in a context nothing has drawn in yet, and the picture's draws as the picture is made.
class LabelFirstFrame : public GLLabelFixture {
protected:
    void TearDown() override { delete manager; }
};

TEST_F(LabelFirstFrame, DrawsWhatTheFramesAfterItDraw) {
    // The scene is put together here step by step, so that the manager exists before the first
    // frame() call.
    root = std::make_unique<Root>("gl");
    scene = root->createSceneManager("scene");
    camera = scene->createCamera("camera");
    // At distance d the view is 0.001 * d * H units high, so one pixel is 0.001 * d units, the
    // size of a label pixel. At the wall's 250 units that is 0.25.
    camera->setFOVy(2 * std::atan(0.0005f * float(H)));
    camera->setAspectRatio(Real(W) / Real(H));
    target = root->createOffscreenTarget("target", W, H);
    target->addViewport(camera)->setBackgroundColour(ColourValue(0, 0, 0.5f));
    manager = LabelManager::getSingletonPtr();
    auto pointAt = [&](float x, float y, float distance) {
        return camera->getCameraToViewportRay(x / W, y / H).getPoint(distance);
    };
    // Scene geometry over the right half, 250 units away: the depth-checked labels behind it are
    // hidden, the ones in front drawn, text and picture alike.
    ManualObject* wall = scene->createManualObject("wall");
    wall->begin("", RenderOperation::OT_TRIANGLE_STRIP);
    // Strip order: bottom left, bottom right, top left, top right. The corners lie 10 pixels
    // beyond the frame on three sides, so that only the left edge, at x = 100, shows.
    for (const Vector3& corner : {pointAt(100, H + 10, 250), pointAt(W + 10, H + 10, 250),
                                  pointAt(100, -10, 250), pointAt(W + 10, -10, 250)}) {
        wall->position(corner);
        wall->colour(ColourValue(0.5f, 0.5f, 0.5f));
    }
    wall->end();
    scene->getRootSceneNode()->attachObject(wall);
    set = manager->createLabelSet("labels");
    scene->getRootSceneNode()->attachObject(set);
    set->setDepthCheck(true);
    // Eight labels: x = 25 and 75 are beside the wall, 125 and 175 across it, each once at 150
    // units, in front, and once at 400, behind.
    for (float x : {25, 75, 125, 175})
        for (auto [y, distance] : {std::pair{40.0f, 150.0f}, std::pair{85.0f, 400.0f}}) {
            LabelObject* object = set->createLabelObject(std::to_string(int(x)) + "/" +
                                                         std::to_string(int(distance)));
            object->setPosition(pointAt(x, y, distance));
            ASSERT_NE(solid(object, "a", 10, 8, GREEN), nullptr);
            LabelUnit* text =
                object->createLabelUnitByString("b", "Word", "DejaVu Sans", 12, 0xFFFFFF);
            // Lifts the word above the picture, which reaches 4 pixels up from the anchor, so that
            // the search for pure green finds the picture uncovered.
            text->setOffset(0, 14);
            text->setEnableOffset(true);
        }
    const std::vector<uint8> first = frame();
    // Whether the picture shows about pixel (x, y).
    auto pictureAt = [&](int x, int y) {
        // Searches 7 x 7 pixels, so a picture shifted by a pixel is still found. The match is
        // exact, which neither the grey wall nor the blue background can give.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const uint8* p = &first[(std::size_t(y + dy) * W + std::size_t(x + dx)) * 4];
                if (p[0] == 0 && p[1] == 255 && p[2] == 0)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(pictureAt(25, 85)) << "beside the wall";
    EXPECT_TRUE(pictureAt(125, 40)) << "in front of the wall";
    EXPECT_FALSE(pictureAt(125, 85)) << "behind the wall";
    // Nothing in the scene changes in between, so all bytes must agree; a draw that was not ready
    // in time for the first frame would show up here.
    EXPECT_TRUE(frame() == first) << "the first frame differs from the second";
}

} // namespace
} // namespace Orv
