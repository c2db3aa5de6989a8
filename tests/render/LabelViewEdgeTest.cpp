#include "DeclutterFixture.h"

namespace Orv {
namespace {

/// A 100 x 20 picture hanging right of a position 20 pixels left of the viewport, 100 world
/// units away: its unit sphere is out of view, the right 80 pixels of its quad in it.
class LabelViewEdge : public DeclutterTest {
protected:
    LabelViewEdge() {
        edge = objectAt("edge", pointAt(-20, 300, 100));
        LabelUnit* unit = quadWithoutFile(edge, "u", 100, 20);
        unit->setOriginType(LabelUnit::LUO_MIDDLE_LEFT);
    }
    LabelUnit* pickAt(int x, int y) { return manager->intersects(x, y); }

    LabelObject* edge;
};

TEST_F(LabelViewEdge, ALabelStaysWhileAnyPartOfItsQuadsIsInView) {
    struct Mode {
        const char* name;
        bool declutter;
        LabelSizeMode size;
    };
    const Mode modes[] = {{"plain", false, LSM_DISTANCE},
                          {"decluttered", true, LSM_DISTANCE},
                          {"decluttered in screen pixels", true, LSM_SCREEN_PIXELS}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        manager->setDeclutter(mode.declutter);
        manager->setSizeMode(mode.size);
        manager->setKeepPartlyInView(false);
        pass();
        EXPECT_EQ(renderer->getCurrRendNum(), 0u) << "off: selected by its position alone";
        EXPECT_EQ(pickAt(40, 300), nullptr);

        manager->setKeepPartlyInView(true);
        pass();
        EXPECT_EQ(renderer->getCurrRendNum(), 1u);
        EXPECT_EQ(draws().size(), 1u);
        EXPECT_EQ(pickAt(40, 300), edge->getLabelUnit("u"));

        // Wholly out of view, or behind the camera: not selected.
        edge->setPosition(pointAt(-200, 300, 100));
        pass();
        EXPECT_EQ(renderer->getCurrRendNum(), 0u);
        edge->setPosition(Vector3(-1, 0, 50));
        pass();
        EXPECT_EQ(renderer->getCurrRendNum(), 0u);
        edge->setPosition(pointAt(-20, 300, 100));
    }
}

TEST_F(LabelViewEdge, DeclutteringKeepsOthersOffTheVisiblePart) {
    manager->setKeepPartlyInView(true);
    edge->setPriority(1);
    LabelObject* inside = objectAt("inside", pointAt(50, 300, 100));
    quadWithoutFile(inside, "u", 40, 20);
    pass();
    EXPECT_EQ(drawn(), std::vector<LabelObject*>{edge});
    manager->setKeepPartlyInView(false);
    pass();
    EXPECT_EQ(drawn(), std::vector<LabelObject*>{inside});
}

} // namespace
} // namespace Orv
