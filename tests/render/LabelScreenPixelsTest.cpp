/*
 * Checks the size mode in which labels cover a fixed number of viewport pixels whatever their
 * distance, the projection or the view size. Each test places objects by viewport pixel with
 * pointAt, runs a pass, and projects the recorded vertices back through the camera to compare real
 * pixel rectangles with the expected ones. The helpers read the fixture's current viewport and
 * camera, so these must be set before a helper is called. Further tests cover text texels, turned
 * quads, the pixel ratio and picking.
 */
#include "LabelPassFixture.h"
#include "render/TextRasteriser.h"

#include <cmath>

namespace Orv {
namespace {

// The y axis points down, so bottom is the larger value and height comes out positive.
struct PixelRect {
    float left, top, right, bottom; ///< viewport pixels from the top-left
    float width() const { return right - left; }
    float height() const { return bottom - top; }
};

class LabelScreenPixels : public LabelPassTest {
protected:
    // Set before each test body, so a test leaves this mode only by asking for another.
    LabelScreenPixels() { manager->setSizeMode(LSM_SCREEN_PIXELS); }

    /// Where a recorded quad lands on the camera's viewport, from its vertices and the camera's
    /// projection.
    PixelRect drawnRect(const DrawRecord& draw) {
        const Viewport* vp = viewport;
        // Starts inside out, so the first corner sets all four edges and the others can only widen
        // the rectangle.
        PixelRect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (const Vector3& corner : draw.positions) {
            Real u, v;
            // Recorded positions are relative to the draw's world transform, which has to be
            // applied before projecting. The result is a fraction of the viewport.
            EXPECT_TRUE(camera->projectToViewport(draw.world * corner, u, v));
            const float x = u * vp->getActualWidth(), y = v * vp->getActualHeight();
            r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x),
                 std::max(r.bottom, y)};
        }
        return r;
    }
    /// The last pass's draw of a unit made by quadWithoutFile().
    const DrawRecord& drawOf(const LabelUnit* unit) {
        // Finds the draw by its material name, so the caller need not know where the picture comes
        // in the drawing order.
        const String name = "picture/" + unit->getParentObject()->getName() + "/" + unit->getName();
        for (const DrawRecord& draw : draws())
            if (draw.materialName == name)
                return draw;
        ADD_FAILURE() << "no draw of " << unit->getName();
        // The failure is already recorded; the first draw only gives the caller something valid to
        // refer to, so the pass must have drawn at least one quad.
        return draws().front();
    }
    /// A world point that projects to viewport pixel (x, y), `distance` along the view ray.
    Vector3 pointAt(float x, float y, float distance) {
        const Viewport* vp = viewport;
        return camera->getCameraToViewportRay(x / vp->getActualWidth(), y / vp->getActualHeight())
            .getPoint(distance);
    }
};

// The tolerance of 0.002 pixel leaves room for float rounding on the way through the projection
// and back.
void expectWhole(float value, const char* what) {
    EXPECT_NEAR(value, std::round(value), 2e-3f) << what << " is not on a whole pixel";
}

TEST_F(LabelScreenPixels, QuadsCoverTheirSizeInPixelsOnWholePixelsForAnyViewAndCamera) {
    struct Size {
        unsigned width, height;
    };
    // Three sizes, two projections, three fields of view and three places make 54 passes, each
    // with the same three units.
    const Size viewports[] = {{320, 180}, {800, 500}, {1280, 720}};
    const float fieldsOfView[] = {20, 45, 90}; // degrees
    struct Place {
        const char* name;
        float u, v; ///< of the viewport
    };
    // The fractions are chosen by where they land: the centre of a 320 x 180 view is exactly (160,
    // 90), while the top-left place falls near (22.8, 16.5), between pixels.
    const Place places[] = {{"centre", 0.5f, 0.5f},
                            {"top-left corner", 0.0713f, 0.0917f},
                            {"bottom-right, between pixels", 0.8137f, 0.7791f}};
    // Turned away from the world axes, so that corners are derived through the camera's axes.
    camera->setPosition(40, -30, 500);
    camera->lookAt(Vector3(-20, 10, 0));

    LabelObject* object = objectAt("o", Vector3::ZERO);
    LabelUnit* word = text(object, "a word", "Screen");
    // Odd sizes need snapping even at a whole anchor: 33 pixels centred on 160 would start at
    // 143.5.
    LabelUnit* odd = quadWithoutFile(object, "b odd picture", 33, 17);
    LabelUnit* offset = quadWithoutFile(object, "c offset picture", 24, 24);
    offset->setOriginType(LabelUnit::LUO_TOP_LEFT);
    offset->setEnableOffset(true);
    // The y of an offset points up, so -3.5 moves the picture down by 3.5 pixels on screen.
    offset->setOffset(Vector2(7.25f, -3.5f));

    int index = 0;
    for (const Size& size : viewports) {
        OffscreenTarget* frame =
            root.createOffscreenTarget("frame" + std::to_string(index++), size.width, size.height);
        // Assigns the fixture's member, because drawnRect and pointAt measure against it.
        viewport = frame->addViewport(camera);
        // Without the matching aspect ratio a pixel would not be square, and widths and heights
        // could not both come out right.
        camera->setAspectRatio(float(size.width) / size.height);
        for (int kind = 0; kind < 2; ++kind) {
            camera->setProjectionType(kind ? PT_ORTHOGRAPHIC : PT_PERSPECTIVE);
            for (float fov : fieldsOfView) {
                camera->setFOVy(Math::degreesToRadians(fov));
                // Both settings are made each time, though only the one for the current projection
                // has an effect. The window goes from 80 to 360 units high.
                camera->setOrthoWindowHeight(fov * 4); // world units
                for (const Place& place : places) {
                    SCOPED_TRACE(testing::Message()
                                 << size.width << "x" << size.height << (kind ? " ortho " : " ")
                                 << fov << " deg, " << place.name);
                    const float ax = place.u * size.width, ay = place.v * size.height;
                    // The anchor is placed through the camera just set up, so it has to be
                    // computed anew for each combination.
                    object->setPosition(pointAt(ax, ay, 300));
                    pass();
                    ASSERT_EQ(draws().size(), 3u);

                    // drawOf knows only picture materials, so the text is taken by position, as
                    // the first of the three draws.
                    const PixelRect w = drawnRect(draws()[0]);
                    EXPECT_NEAR(w.width(), float(word->getWidth()), 2e-3f);
                    EXPECT_NEAR(w.height(), float(word->getHeight()), 2e-3f);
                    expectWhole(w.left, "text left");
                    expectWhole(w.top, "text top");
                    // Snapping may move the centre by half a pixel at most; the extra 0.001 is for
                    // rounding.
                    EXPECT_LE(std::fabs((w.left + w.right) / 2 - ax), 0.501f);
                    EXPECT_LE(std::fabs((w.top + w.bottom) / 2 - ay), 0.501f);

                    const PixelRect p = drawnRect(drawOf(odd));
                    EXPECT_NEAR(p.width(), 33, 2e-3f);
                    EXPECT_NEAR(p.height(), 17, 2e-3f);
                    expectWhole(p.left, "picture left");
                    expectWhole(p.bottom, "picture bottom");

                    const PixelRect o = drawnRect(drawOf(offset));
                    EXPECT_NEAR(o.width(), 24, 2e-3f);
                    // With a top-left origin the offset anchor is the corner itself, and that
                    // corner is rounded. At the centre of the 320 x 180 view, 160 + 7.25 gives 167
                    // and 90 + 3.5 gives 94.
                    EXPECT_NEAR(o.left, std::round(ax + 7.25f), 2e-3f);
                    EXPECT_NEAR(o.top, std::round(ay + 3.5f), 2e-3f);
                }
            }
        }
    }
}

TEST_F(LabelScreenPixels, TextShowsItsWholeCellBoxOneTexelAPixel) {
    LabelUnit* word = text(objectAt("o", Vector3(0, 0, -300)), "u", "Texels");
    pass();
    const DrawRecord& draw = draws().at(0);
    // The buffer texture is square, so its width converts both coordinates to texels.
    const float texels = float(renderer->getBufferTexture()->getWidth());
    const std::vector<Vector2>& uv = draw.texCoords;
    // Corner 0 is bottom left, 1 bottom right and 2 top left. The box is as many texels wide as
    // the unit is pixels wide, hence one texel to a pixel.
    EXPECT_NEAR((uv[1].x - uv[0].x) * texels, float(word->getWidth()), 1e-3f);
    EXPECT_NEAR((uv[0].y - uv[2].y) * texels, float(word->getHeight()), 1e-3f);
    uint32 x, y;
    renderer->getCellOrigin(renderer->getUnitCells().at(word), x, y);
    EXPECT_NEAR(uv[2].x * texels, float(x), 1e-3f) << "the box starts at the cell's corner";
    EXPECT_NEAR(uv[2].y * texels, float(y), 1e-3f);
}

TEST_F(LabelScreenPixels, ACommonDirectionTurnsTheQuadAndKeepsItsPixelSize) {
    // World +y stays the labels' up while the camera rolls by 30 degrees: the quad turns on
    // screen, its edges keep 40 and 20 pixels at the anchor, and its rectangle bounds it.
    set->setEnableComDir(true);
    set->setComDir(0, 1, 0);
    camera->roll(Math::degreesToRadians(30));
    // The anchor lies between pixels in both directions, so the sizes below do not depend on a
    // lucky position.
    LabelUnit* pin = quadWithoutFile(objectAt("o", pointAt(300.3f, 250.8f, 300)), "pin", 40, 20);
    pass();
    const DrawRecord& draw = drawOf(pin);
    // Corner k of the quad in pixels of the fixture's 800 x 600 viewport.
    auto pixel = [&](int k) {
        Real u, v;
        EXPECT_TRUE(camera->projectToViewport(draw.world * draw.positions[k], u, v));
        return Vector2(u * 800, v * 600);
    };
    const Vector2 bottom = pixel(1) - pixel(0), side = pixel(2) - pixel(0);
    EXPECT_NEAR(bottom.length(), 40, 0.05f);
    EXPECT_NEAR(side.length(), 20, 0.05f);
    // Only the size of the angle is checked, since its sign depends on the roll and on y pointing
    // down.
    EXPECT_NEAR(std::fabs(std::atan2(bottom.y, bottom.x)), Math::degreesToRadians(30), 1e-3f);

    UnitQuad quad;
    // Asks the renderer for its own quad and rectangle, to compare them with the corners of the
    // recorded draw.
    ASSERT_TRUE(renderer->buildQuad(*pin->getParentObject(), *pin, quad));
    ScreenRect rect;
    ASSERT_TRUE(renderer->projectQuad(*pin->getParentObject(), quad, rect));
    // 0.5236 is 30 degrees in radians: 20 * 0.866 + 10 * 0.5 = 22.32, so the bounding box is about
    // 44.64 pixels wide.
    const float reach = 20 * std::cos(0.5236f) + 10 * std::sin(0.5236f); // half the box's width
    EXPECT_NEAR(rect.right - rect.left, 2 * reach, 0.05f);
    for (int k = 0; k < 4; ++k) {
        EXPECT_GE(pixel(k).x, rect.left - 1e-3f);
        EXPECT_LE(pixel(k).x, rect.right + 1e-3f);
    }
}

TEST_F(LabelScreenPixels, PixelRatioScalesTextCellsPicturesAndOffsets) {
    LabelObject* object = objectAt("o", Vector3(0, 0, -300));
    LabelUnit* word = object->createLabelUnitByString("a", "Ratio", kFont, 10, 0xFFFFFF);
    LabelUnit* pin = quadWithoutFile(object, "b", 16, 12);
    pin->setOriginType(LabelUnit::LUO_BOTTOM_LEFT);
    pin->setEnableOffset(true);
    pin->setOffset(Vector2(5, 3));
    pass();
    // Taken now, because the unit reports its new size once it has been drawn at the other ratio.
    const unsigned w1 = word->getWidth(), h1 = word->getHeight();
    const PixelRect p1 = drawnRect(drawOf(pin));
    const uint64_t drawnAt1 = manager->getRasterisedCount();

    manager->setPixelRatio(2);
    EXPECT_FLOAT_EQ(manager->getPixelRatio(), 2);
    pass();
    EXPECT_EQ(manager->getRasterisedCount(), drawnAt1 + 1) << "the text is drawn again";
    TextRasteriser rasteriser;
    // An em size of 10 at ratio 2 must measure the same as the text at 20. Text need not be
    // exactly twice as large, which is why the height is only asked to exceed one and a half times
    // the old one.
    const TextCellSize at20 = rasteriser.measure(LabelTestAccess::unicodeWords(word),
                                                 LabelTestAccess::unicodeFontName(word), 20);
    EXPECT_EQ(word->getWidth(), at20.width) << "drawn at twice the em size";
    EXPECT_EQ(word->getHeight(), at20.height);
    EXPECT_GT(word->getHeight(), h1 * 3 / 2);
    const PixelRect w2 = drawnRect(draws().at(0));
    EXPECT_NEAR(w2.width(), float(word->getWidth()), 2e-3f) << "one texel a pixel";
    const PixelRect p2 = drawnRect(drawOf(pin));
    EXPECT_NEAR(p2.width(), 32, 2e-3f);
    EXPECT_NEAR(p2.height(), 24, 2e-3f);
    // The anchor is at the viewport's centre (400, 300): the layout about it doubles.
    EXPECT_NEAR(p1.left - 400, 5, 2e-3f);
    EXPECT_NEAR(p2.left - 400, 10, 2e-3f);
    EXPECT_NEAR(300 - p1.bottom, 3, 2e-3f);
    EXPECT_NEAR(300 - p2.bottom, 6, 2e-3f);

    manager->setPixelRatio(2); // unchanged: nothing is drawn again
    pass();
    EXPECT_EQ(manager->getRasterisedCount(), drawnAt1 + 1);
    // The ratio is still 2 here, yet the text goes back to its first width: one more drawing, at
    // em size 10.
    manager->setSizeMode(LSM_DISTANCE); // the distance rule draws text at its em size
    pass();
    EXPECT_EQ(manager->getRasterisedCount(), drawnAt1 + 2);
    EXPECT_EQ(word->getWidth(), w1);
}

TEST_F(LabelScreenPixels, BadRatiosAndModesAreRefused) {
    // The accepted range is 0.25 to 8 with both ends included. NaN is listed because it compares
    // false with both limits, so a check that only looks for values outside them would let it
    // pass.
    for (float ratio : {0.0f, 0.2f, -1.0f, 8.5f, std::nanf(""), INFINITY}) {
        try {
            manager->setPixelRatio(ratio);
            ADD_FAILURE() << ratio << " was taken";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getNumber(), Exception::ERR_INVALIDPARAMS);
            // The message must quote the refused value in the form std::to_string gives, such as
            // 8.500000.
            EXPECT_NE(e.getDescription().find(std::to_string(ratio)), String::npos)
                << e.getDescription();
        }
    }
    // A refused value leaves the old ratio in place.
    EXPECT_FLOAT_EQ(manager->getPixelRatio(), 1);
    manager->setPixelRatio(0.25f);
    manager->setPixelRatio(8);
    EXPECT_FLOAT_EQ(manager->getPixelRatio(), 8);
    EXPECT_THROW(manager->setSizeMode(LabelSizeMode(2)), Exception);
    EXPECT_EQ(manager->getSizeMode(), LSM_SCREEN_PIXELS);
}

TEST_F(LabelScreenPixels, PicksFindWhatIsDrawn) {
    // A 30 x 20 picture whose anchor lies between pixels; picks one pixel inside and outside
    // each edge of the drawn rectangle.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "orthographic" : "perspective");
        camera->setProjectionType(kind ? PT_ORTHOGRAPHIC : PT_PERSPECTIVE);
        LabelObject* object = objectAt("o" + std::to_string(kind), pointAt(200.4f, 150.6f, 300));
        LabelUnit* pin = quadWithoutFile(object, "pin", 30, 20);
        pass();
        // Unsnapped, the picture would reach from 185.4 to 215.4 across. The picks are placed
        // around the rectangle really drawn, so they also show that picking uses the same
        // snapping.
        const PixelRect r = drawnRect(drawOf(pin));
        // Rounding first removes the small projection error, which a bare cast could turn into a
        // whole pixel.
        const int left = int(std::round(r.left)), top = int(std::round(r.top));
        const int right = int(std::round(r.right)), bottom = int(std::round(r.bottom));
        EXPECT_EQ(manager->intersects(left + 1, top + 1), pin);
        EXPECT_EQ(manager->intersects(right - 1, bottom - 1), pin);
        EXPECT_EQ(manager->intersects(left - 1, top + 5), nullptr);
        EXPECT_EQ(manager->intersects(right + 1, top + 5), nullptr);
        EXPECT_EQ(manager->intersects(left + 5, top - 1), nullptr);
        EXPECT_EQ(manager->intersects(left + 5, bottom + 1), nullptr);
        // Removed so that the second round, with its object at the same pixel, cannot pick the
        // first one.
        set->removeLabelObject(object->getName());
    }
}

} // namespace
} // namespace Orv
