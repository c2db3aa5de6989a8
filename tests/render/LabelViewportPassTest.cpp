// A pass per viewport: two viewports side by side on one target, each with a camera of its own,
// drawn in one engine frame on the null system.
#include "DeclutterFixture.h"

#include "Orv/RenderTarget.h"
#include "render/LabelViewRecord.h"

#include <cmath>

namespace Orv {

/// Viewport A (the fixture's camera) is the target's left half, looking along -z; viewport B
/// the right half, drawn after it, its camera looking along +z. Each is 400 x 600 pixels, one
/// label pixel spanning one viewport pixel on the view's axis. Decluttering is off unless a
/// test turns it on.
class LabelViewportPassTest : public DeclutterTest {
protected:
    LabelViewportPassTest() {
        manager->setDeclutter(false);
        viewport->setDimensions(0, 0, 0.5f, 1);
        cameraB = scene->createCamera("cameraB");
        cameraB->setFarClipDistance(0);
        cameraB->setFOVy(camera->getFOVy());
        cameraB->setOrientation(Quaternion::fromAngleAxis(Math::PI, Vector3::UNIT_Y));
        viewportB = target->addViewport(cameraB, 1, 0.5f, 0, 0.5f, 1);
        for (Camera* c : {camera, cameraB}) {
            c->setAutoAspectRatio(false);
            c->setAspectRatio(Real(400) / 600);
        }
    }

    /// The draws of one engine frame over both viewports.
    std::vector<DrawRecord> frame() {
        EXPECT_TRUE(root.renderOneFrame());
        return nullSystem().getDraws();
    }
    /// The draws of one engine frame of `only` alone.
    std::vector<DrawRecord> frameOf(Viewport* only) {
        EXPECT_TRUE(root.renderViewport(only));
        return nullSystem().getDraws();
    }
    /// The objects the last pass through `view` drew, nearest first; none without a record.
    std::vector<LabelObject*> drawnIn(const Viewport* view) const {
        const LabelViewRecord* record = renderer->findRecord(view);
        if (!record)
            return {};
        const std::vector<LabelObject*>& list = record->renderList.objects();
        return {list.begin(), list.begin() + record->renderList.drawnCount()};
    }
    /// A text label `distance` along `through`'s ray at viewport pixel (x, y).
    LabelUnit* textAt(const String& name, const Camera& through, float x, float y, float distance) {
        LabelObject* object =
            objectAt(name, through.getCameraToViewportRay(x / 400, y / 600).getPoint(distance));
        return text(object, "t", name);
    }
    /// Three text labels before each camera.
    void twoScenes() {
        for (int i = 0; i < 3; ++i) {
            textAt("front" + std::to_string(i), *camera, 100.0f + 100 * i, 300, 10);
            textAt("back" + std::to_string(i), *cameraB, 100.0f + 100 * i, 200, 12);
        }
    }

    Camera* cameraB;
    Viewport* viewportB;
};

/// The positions and materials of the draws, in order, for comparing frames.
std::vector<std::pair<String, std::vector<Vector3>>> shapes(const std::vector<DrawRecord>& draws) {
    std::vector<std::pair<String, std::vector<Vector3>>> out;
    for (const DrawRecord& draw : draws) {
        std::vector<Vector3> corners;
        for (const Vector3& p : draw.positions)
            corners.push_back(draw.world * p);
        out.emplace_back(draw.materialName, corners);
    }
    return out;
}

TEST_F(LabelViewportPassTest, EachViewportDrawsWhatItsOwnPassWouldDraw) {
    twoScenes();
    struct Case {
        const char* name;
        LabelCellMode cells;
        LabelSizeMode size;
        bool declutter;
    };
    // clang-format off
    const Case cases[] = {
        {"fixed cells",             LCM_FIXED,  LSM_DISTANCE,      false},
        {"packed, decluttered",     LCM_PACKED, LSM_DISTANCE,      true},
        {"screen pixels, packed",   LCM_PACKED, LSM_SCREEN_PIXELS, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setCellMode(c.cells);
        manager->setSizeMode(c.size);
        manager->setDeclutter(c.declutter);
        manager->setPassPerViewport(false);
        const auto alone = shapes(frameOf(viewport));
        const auto aloneB = shapes(frameOf(viewportB));
        ASSERT_FALSE(alone.empty());
        ASSERT_FALSE(aloneB.empty());
        ASSERT_NE(alone, aloneB);

        manager->setPassPerViewport(true);
        auto both = alone;
        both.insert(both.end(), aloneB.begin(), aloneB.end());
        EXPECT_EQ(shapes(frame()), both);
        EXPECT_EQ(shapes(frame()), both) << "a steady frame";
        EXPECT_EQ(drawnIn(viewport).size(), 3u);
        EXPECT_EQ(drawnIn(viewportB).size(), 3u);
    }
}

TEST_F(LabelViewportPassTest, WithoutTheSettingAFrameRunsOnePassAndLaterViewportsShowNone) {
    twoScenes();
    const auto alone = shapes(frameOf(viewport));
    EXPECT_EQ(shapes(frame()), alone);
    EXPECT_EQ(renderer->findRecord(viewportB), nullptr);
    EXPECT_EQ(drawnIn(viewport).size(), 3u);
    EXPECT_EQ(manager->intersects(100, 200, viewportB), nullptr);
}

TEST_F(LabelViewportPassTest, ASteadyFrameOfTwoViewsRasterisesNothing) {
    twoScenes();
    manager->setPassPerViewport(true);
    for (LabelCellMode cells : {LCM_FIXED, LCM_PACKED}) {
        SCOPED_TRACE(cells == LCM_FIXED ? "fixed cells" : "packed");
        manager->setCellMode(cells);
        frame();
        const unsigned long long drawn = manager->getRasterisedCount();
        frame();
        frame();
        EXPECT_EQ(manager->getRasterisedCount(), drawn);
        EXPECT_EQ(manager->getCellsInUse(), 6u);
    }
}

TEST_F(LabelViewportPassTest, PickingAnswersForTheViewportNamed) {
    LabelUnit* front = textAt("front", *camera, 200, 300, 10);
    LabelUnit* back = textAt("back", *cameraB, 200, 300, 10);
    manager->setPassPerViewport(true);
    for (bool declutter : {false, true}) {
        SCOPED_TRACE(declutter ? "decluttered" : "not decluttered");
        manager->setDeclutter(declutter);
        frame();
        EXPECT_EQ(manager->intersects(200, 300, viewport), front);
        EXPECT_EQ(manager->intersects(200, 300, viewportB), back);
        EXPECT_EQ(manager->intersects(200, 300), back) << "the last view drawn";
        EXPECT_EQ(manager->intersects(20, 20, viewport), nullptr);
        const Ray ahead(Vector3::ZERO, camera->getCameraToViewportRay(0.5f, 0.5f).getDirection());
        EXPECT_EQ(manager->intersects(ahead, viewport), front);
        EXPECT_EQ(manager->intersects(ahead, viewportB), nullptr);
    }
}

// View B keeps what its own last pass placed while view A, orbiting the same two labels, places
// the other: B's placements match those of B drawn alone.
TEST_F(LabelViewportPassTest, EachViewKeepsItsOwnPlacements) {
    manager->setDeclutter(true);
    manager->setPassPerViewport(true);
    // Both before B, overlapping on its screen: p nearer at first, then q.
    LabelObject* p =
        objectAt("p", cameraB->getCameraToViewportRay(195.0f / 400, 0.5f).getPoint(100));
    LabelObject* q =
        objectAt("q", cameraB->getCameraToViewportRay(205.0f / 400, 0.5f).getPoint(150));
    quadWithoutFile(p, "u");
    quadWithoutFile(q, "u");
    auto run = [&](bool withA) {
        std::vector<std::vector<LabelObject*>> placed;
        viewport->setCamera(withA ? camera : nullptr);
        q->setPosition(cameraB->getCameraToViewportRay(205.0f / 400, 0.5f).getPoint(150));
        for (int i = 0; i < 6; ++i) {
            if (i == 2)
                q->setPosition(cameraB->getCameraToViewportRay(205.0f / 400, 0.5f).getPoint(50));
            // A circles the pair from behind it, q nearer to it than p.
            const float angle = 0.005f * float(i);
            camera->setPosition(Vector3(300 * std::sin(angle), 0, 300 * std::cos(angle)));
            camera->lookAt(q->getPosition());
            frame();
            placed.push_back(drawnIn(viewportB));
            if (withA) {
                EXPECT_EQ(drawnIn(viewport), (std::vector<LabelObject*>{q})) << "frame " << i;
            }
        }
        return placed;
    };
    const auto alone = run(false);
    ASSERT_EQ(alone.back(), (std::vector<LabelObject*>{p})) << "p is kept, though farther";
    EXPECT_EQ(run(true), alone);
}

TEST_F(LabelViewportPassTest, AViewportOrCameraThatGoesLeavesNothingToPick) {
    LabelUnit* front = textAt("front", *camera, 200, 300, 10);
    textAt("back", *cameraB, 200, 300, 10);
    manager->setPassPerViewport(true);
    frame();
    ASSERT_NE(manager->intersects(200, 300), nullptr);

    target->removeViewport(1);
    EXPECT_EQ(manager->intersects(200, 300), nullptr) << "B drew last and has gone";
    EXPECT_EQ(manager->intersects(200, 300, viewport), front);
    frame();
    EXPECT_EQ(manager->intersects(200, 300), front);

    // A camera that goes takes its viewport's picks with it; the record goes with the viewport.
    scene->destroyCamera(camera);
    EXPECT_EQ(manager->intersects(200, 300, viewport), nullptr);
    target->removeViewport(0);
    frame();
    EXPECT_EQ(manager->intersects(200, 300), nullptr);
}

} // namespace Orv
