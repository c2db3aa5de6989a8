// Picking against what the pass drew: wherever a pick finds a unit, a quad of that unit was drawn
// there, and every drawn quad is found at its centre.
#include "LabelPassFixture.h"

#include <cmath>

namespace Orv {
namespace {

class LabelDrawnPicking : public LabelPassTest {
protected:
    /// Where each corner of drawn quad `q` lands, in viewport pixels.
    bool projectQuad(uint32 q, float* xs, float* ys) {
        const LabelDrawList& list = renderer->getDrawList();
        const LabelVertex* v = &list.vertices[std::size_t(q) * 4];
        Vector3 points[4];
        for (int k = 0; k < 4; ++k)
            points[k] = v[k].anchor + v[k].offset;
        Real u[4], w[4];
        if (!view().project(points, 4, u, w))
            return false;
        for (int k = 0; k < 4; ++k) {
            xs[k] = u[k] * viewport->getActualWidth();
            ys[k] = w[k] * viewport->getActualHeight();
        }
        return true;
    }
    /// Whether drawn quad `q` covers the point (x, y), within `slack` pixels.
    bool covers(uint32 q, float x, float y, float slack) {
        float xs[4], ys[4];
        if (!projectQuad(q, xs, ys))
            return false;
        // The strip's corners as a loop: 0, 1, 3, 2; inside when on one side of every edge.
        const int loop[4] = {0, 1, 3, 2};
        int sign = 0;
        for (int e = 0; e < 4; ++e) {
            const int a = loop[e], b = loop[(e + 1) % 4];
            const float ex = xs[b] - xs[a], ey = ys[b] - ys[a];
            const float length = std::sqrt(ex * ex + ey * ey);
            const float side = (ex * (y - ys[a]) - ey * (x - xs[a])) / length;
            if (std::fabs(side) <= slack)
                continue;
            const int s = side > 0 ? 1 : -1;
            if (sign != 0 && s != sign)
                return false;
            sign = s;
        }
        return true;
    }
    /// Both ways: a unit picked at a pixel has a drawn quad there; a drawn quad's centre picks its
    /// unit or one drawn over it there.
    void expectPicksMatchTheDrawnQuads(int step) {
        const LabelDrawList& list = renderer->getDrawList();
        ASSERT_GT(list.quadCount(), 0u);
        int picked = 0;
        for (int y = 0; y < 600; y += step)
            for (int x = 0; x < 800; x += step) {
                const LabelUnit* unit = manager->intersects(x, y);
                if (!unit)
                    continue;
                ++picked;
                bool drawn = false;
                for (uint32 q = 0; q < list.quadCount() && !drawn; ++q)
                    drawn = list.quads[q].unit == unit && covers(q, float(x), float(y), 0.05f);
                ASSERT_TRUE(drawn) << "picked " << unit->getName() << " at " << x << ", " << y
                                   << " where it was not drawn";
            }
        EXPECT_GT(picked, 0);
        for (uint32 q = 0; q < list.quadCount(); ++q) {
            float xs[4], ys[4];
            ASSERT_TRUE(projectQuad(q, xs, ys));
            const float cx = (xs[0] + xs[3]) / 2, cy = (ys[0] + ys[3]) / 2;
            const int x = int(std::floor(cx)), y = int(std::floor(cy));
            const LabelUnit* unit = manager->intersects(x, y);
            bool found = unit == list.quads[q].unit;
            for (uint32 over = q + 1; over < list.quadCount() && !found; ++over)
                found = list.quads[over].unit == unit && covers(over, float(x), float(y), 0.05f);
            EXPECT_TRUE(found) << "quad " << q << " of " << list.quads[q].unit->getName()
                               << " is not found at its centre " << x << ", " << y;
        }
    }
    /// The point `distance` away along the ray through viewport pixel (x, y).
    Vector3 pointAt(float x, float y, float distance) {
        return view().rayAt(x / 800, y / 600).getPoint(distance);
    }
};

TEST_F(LabelDrawnPicking, DeclutteredObjectsWaitingForACellAreNotPicked) {
    // 300 objects 40 pixels apart, each with its own text: 272 cells, so 28 wait.
    manager->setDeclutter(true);
    std::vector<LabelObject*> objects;
    for (int i = 0; i < 300; ++i) {
        const float x = 20 + 40 * float(i % 20), y = 20 + 40 * float(i / 20);
        objects.push_back(objectAt("o" + std::to_string(1000 + i), pointAt(x, y, 400)));
        text(objects.back(), "u", std::to_string(i % 10));
    }
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        pass();
        EXPECT_EQ(manager->getCurrRendNum(), 300u) << "placed, all of them";
        EXPECT_EQ(manager->getDrawnObjectNum(), 272u);
        EXPECT_EQ(renderer->getDrawList().quadCount(), 272u);
        int waiting = 0;
        for (LabelObject* object : objects) {
            const LabelUnit* unit = object->getLabelUnit("u");
            if (renderer->getUnitCells().count(const_cast<LabelUnit*>(unit)))
                continue;
            ++waiting;
            Real u, v;
            const Vector3& anchor = LabelTestAccess::derivedPosition(object);
            ASSERT_TRUE(view().project(&anchor, 1, &u, &v));
            EXPECT_EQ(manager->intersects(int(u * 800), int(v * 600)), nullptr)
                << object->getName() << " waits for a cell and draws nothing";
            EXPECT_EQ(manager->intersects(Ray(Vector3::ZERO, anchor.normalisedCopy())), nullptr);
        }
        EXPECT_EQ(waiting, 28);
    }
    expectPicksMatchTheDrawnQuads(5);
}

TEST_F(LabelDrawnPicking, PackedLabelsWaitingForRoomAreNotPicked) {
    // Large labels on one page: after new words for every third, some find no room and wait.
    manager->setCellMode(LCM_PACKED);
    manager->setMaxRenderPages(1);
    std::vector<LabelUnit*> units;
    for (int i = 0; i < 400; ++i) {
        const float x = 10 + 40 * float(i % 20), y = 10 + 30 * float(i / 20);
        LabelObject* object = objectAt("o" + std::to_string(1000 + i), pointAt(x, y, 2000));
        units.push_back(object->createLabelUnitByString("u", "Label " + std::to_string(i), kFont,
                                                        22, 0xFFFFFF));
    }
    pass();
    for (std::size_t i = 0; i < units.size(); i += 3)
        units[i]->setWords("Another, longer label " + std::to_string(i));
    pass();
    EXPECT_EQ(manager->getCurrRendNum(), 300u);
    const unsigned drawn = manager->getDrawnObjectNum();
    EXPECT_LT(drawn, 300u) << "some wait for room";
    EXPECT_EQ(renderer->getDrawList().quadCount(), drawn);
    expectPicksMatchTheDrawnQuads(4);
}

TEST_F(LabelDrawnPicking, ScreenPixelPicksKeepToTheDrawnRectangle) {
    manager->setSizeMode(LSM_SCREEN_PIXELS);
    LabelObject* object = objectAt("o", pointAt(443.3f, 301.7f, 300));
    LabelUnit* unit = text(object, "u", "Label");
    pass();
    ASSERT_EQ(renderer->getDrawList().quadCount(), 1u);
    const ScreenRect r = renderer->getDrawList().quads[0].pixels;
    const int left = int(r.left), top = int(r.top), right = int(r.right), bottom = int(r.bottom);
    ASSERT_EQ(float(right - left), float(unit->getWidth()));
    // The pixels drawn run from left to right - 1 and top to bottom - 1.
    const int middleX = (left + right) / 2, middleY = (top + bottom) / 2;
    EXPECT_EQ(manager->intersects(left, middleY), unit);
    EXPECT_EQ(manager->intersects(right - 1, middleY), unit);
    EXPECT_EQ(manager->intersects(right, middleY), nullptr);
    EXPECT_EQ(manager->intersects(left - 1, middleY), nullptr);
    EXPECT_EQ(manager->intersects(middleX, top), unit);
    EXPECT_EQ(manager->intersects(middleX, bottom - 1), unit);
    EXPECT_EQ(manager->intersects(middleX, bottom), nullptr);
    EXPECT_EQ(manager->intersects(middleX, top - 1), nullptr);
    expectPicksMatchTheDrawnQuads(1);
}

// Run under AddressSanitizer: the record must not name what was destroyed since the pass.
TEST_F(LabelDrawnPicking, DestroyedUnitsAndObjectsLeaveTheDrawnRecord) {
    manager->setDeclutter(true);
    LabelObject* near = objectAt("near", Vector3(0, 0, -100));
    quadWithoutFile(near, "a");
    quadWithoutFile(near, "b", 8, 8);
    LabelUnit* farUnit = quadWithoutFile(objectAt("far", Vector3(40, 0, -200)), "u");
    LabelSet* other = manager->createLabelSet("other");
    node->attachObject(other);
    quadWithoutFile(objectAt("other", Vector3(-40, 0, -100), other), "u");
    pass();
    ASSERT_EQ(renderer->getDrawList().quadCount(), 4u);
    const Ray toNear(Vector3::ZERO, Vector3::NEGATIVE_UNIT_Z);
    ASSERT_EQ(manager->intersects(toNear), near->getLabelUnit("b")) << "the topmost";

    near->removeLabelUnit("b");
    EXPECT_EQ(manager->intersects(toNear), near->getLabelUnit("a"));
    set->removeLabelObject("near");
    EXPECT_EQ(manager->intersects(toNear), nullptr);
    manager->removeLabelSet(other);
    EXPECT_EQ(manager->intersects(Ray(Vector3::ZERO, Vector3(-40, 0, -100).normalisedCopy())),
              nullptr);
    EXPECT_EQ(manager->intersects(Ray(Vector3::ZERO, Vector3(40, 0, -200).normalisedCopy())),
              farUnit);
}

TEST_F(LabelDrawnPicking, AHostsPassNeedsNoEngineCallback) {
    // A view from a host's own matrices: the same list as the engine camera's view gives.
    quadWithoutFile(objectAt("o", Vector3(0, 0, -100)), "u");
    const LabelView fromCamera = view();
    const LabelView fromHost =
        LabelView::fromMatrices(camera->getViewMatrix(), camera->getProjectionMatrix(), 800, 600);
    const LabelDrawList list = renderer->renderView(fromCamera);
    const LabelDrawList& hosted = renderer->renderView(fromHost);
    ASSERT_EQ(hosted.quadCount(), 1u);
    ASSERT_EQ(hosted.commands.size(), 1u);
    for (int k = 0; k < 4; ++k)
        expectVectorNear(hosted.vertices[k].offset, list.vertices[k].offset, 1e-3f);
    EXPECT_EQ(manager->intersects(400, 300), set->getLabelObject("o")->getLabelUnit("u"));
}

} // namespace
} // namespace Orv
