/*
 * Checks how distance changes a label's scale and opacity and how labels fade near the clip
 * distances, first as plain arithmetic and then through the renderer. The renderer tests share one
 * picture 100 units ahead, a distance that falls at simple fractions of the ranges used. They set
 * rules on the set or on the object, whose own rule wins, then run a pass and read back quads,
 * alphas or the objects drawn; a change shows only after a pass. The last test checks that
 * rejected values leave earlier settings alone.
 */
#include "DeclutterFixture.h"

#include "render/DistanceRules.h"

#include <functional>
#include <limits>

namespace Orv {
namespace {

TEST(LabelDistanceRule, InterpolatesBetweenNearAndFarAndClampsOutside) {
    LabelDistanceRule rule;
    // A rule that is not enabled gives 1, so multiplying by it changes nothing.
    EXPECT_EQ(rule.at(123), 1.0f) << "off";
    rule = {100, 2, 300, 0.5f, true};
    const struct {
        // 200 is halfway from 100 to 300, so 2 falls to 1.25; 250 is three quarters, 2 - 0.75 *
        // 1.5 = 0.875.
        float distance, value;
    } cases[] = {{0, 2}, {100, 2}, {200, 1.25f}, {250, 0.875f}, {300, 0.5f}, {1e9f, 0.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(rule.at(c.distance), c.value) << c.distance;
}

TEST(DistanceRules, ClipFadeRisesOverTheBandInsideBothClipDistances) {
    const struct {
        // The clip distances are 10 and 1000. The fade is the distance to the nearer one over the
        // band: (20 - 10) / 20 = 0.5 and (1000 - 990) / 20 = 0.5. A band of 0 means no fade, even
        // at the clip distance itself.
        float distance, band, fade;
    } cases[] = {{10, 20, 0},     {20, 20, 0.5f}, {30, 20, 1}, {500, 20, 1},
                 {990, 20, 0.5f}, {1000, 20, 0},  {10, 0, 1},  {20, 400, 10.0f / 400}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(DistanceRules::clipFade(c.distance, 10, 1000, c.band), c.fade)
            << c.distance << " in a band of " << c.band;
}

/// A 40 x 20 picture 100 world units ahead on the view's axis.
class LabelDistance : public DeclutterTest {
protected:
    LabelDistance() {
        manager->setDeclutter(false);
        object = objectAt("o", Vector3(0, 0, -100));
        unit = quadWithoutFile(object, "u", 40, 20);
    }
    // Doubles the right edge, which is the width only while the quad is centred on its position,
    // so not with an offset enabled.
    float quadWidth() const { return LabelTestAccess::quadMax(unit).x * 2; }
    std::vector<int> alphas() { return alphasOf("picture/o/u"); }

    LabelObject* object;
    LabelUnit* unit;
};

TEST_F(LabelDistance, ScaleByDistanceGrowsTheQuadAboutThePositionInBothSizeModes) {
    pass();
    const float plain = quadWidth(); // 40 label pixels at 0.1 world units each
    EXPECT_NEAR(plain, 4, 1e-4f);
    set->setScaleByDistance(50, 2, 150, 1); // 1.5 at 100
    unit->setOffset(10, 0);
    unit->setEnableOffset(true);
    pass();
    // Half the width plus the offset is 30 label pixels, 3 world units, and 4.5 once scaled.
    EXPECT_NEAR(LabelTestAccess::quadMax(unit).x, (20 + 10) * 0.1f * 1.5f, 1e-4f)
        << "the offset scales too";
    unit->setEnableOffset(false);

    // The object's own rule wins over the set's; cleared, the set's is back.
    object->setScaleByDistance(0, 3, 1000, 3);
    // Both ends of the object's rule are 3, so the distance does not matter here.
    pass();
    EXPECT_NEAR(quadWidth(), plain * 3, 1e-4f);
    object->clearScaleByDistance();
    pass();
    EXPECT_NEAR(quadWidth(), plain * 1.5f, 1e-4f);

    // In screen pixels the scale multiplies the pixel size.
    manager->setSizeMode(LSM_SCREEN_PIXELS);
    UnitQuad quad;
    pass();
    // The set's 1.5 still applies, so 40 x 20 becomes 60 x 30.
    ASSERT_TRUE(renderer->buildQuad(*object, *unit, quad));
    EXPECT_EQ(quad.screen.right - quad.screen.left, 60.0f);
    EXPECT_EQ(quad.screen.bottom - quad.screen.top, 30.0f);
}

TEST_F(LabelDistance, DeclutteringSeesTheScaledRectangles) {
    manager->setDeclutter(true);
    // 45 pixels right of the first label, whose centre is at (400, 300): room for both at plain
    // size, but not at 1.5.
    LabelObject* beside = objectAt("beside", pointAt(400 + 45, 300, 100));
    quadWithoutFile(beside, "u", 40, 20);
    pass();
    EXPECT_EQ(drawn().size(), 2u);
    set->setScaleByDistance(0, 1.5f, 1000, 1.5f);
    pass();
    EXPECT_EQ(drawn().size(), 1u);
}

TEST_F(LabelDistance, OpacityByDistanceAndTheClipFadeBandScaleTheUnitsAlpha) {
    struct Case {
        const char* name;
        std::function<void()> set;
        int alpha;
    };
    // The object is at 100. Far band: (120 - 100) / 40 = 0.5, alpha 128. Near band: (100 - 90) /
    // 40 = 0.25, alpha 64. Own band: (100 - 70) / 40 = 0.75, alpha 191, where the set's band of 5
    // would have left 255. Factors multiply: 0.5 * 0.5 also gives 64.
    const Case cases[] = {
        {"no rule", [] {}, 255},
        {"opacity by distance, halfway", [this] { set->setOpacityByDistance(0, 1, 200, 0); }, 128},
        {"the object's own rule", [this] { object->setOpacityByDistance(0, 0.2f, 50, 0.2f); }, 51},
        {"within the far band", [this] { set->setFarClipDist(120), set->setClipFadeBand(40); },
         128},
        {"within the near band", [this] { set->setNearClipDist(90), set->setClipFadeBand(40); },
         64},
        {"beyond the band", [this] { set->setClipFadeBand(5); }, 255},
        {"the object's own band",
         [this] {
             set->setClipFadeBand(5), object->setClipFadeBand(40), object->setNearClipDist(70);
         },
         191},
        {"times the unit's opacity",
         [this] { unit->setOpacity(0.5f), set->setOpacityByDistance(0, 1, 200, 0); }, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        pass();
        EXPECT_EQ(alphas(), std::vector<int>{c.alpha});
        // Puts the rules, bands and the set's clip distances back, so that no case fades the next
        // one.
        set->clearOpacityByDistance();
        object->clearOpacityByDistance();
        set->setClipFadeBand(0);
        object->clearClipFadeBand();
        set->setNearClipDist(10);
        set->setFarClipDist(1000000);
        unit->setOpacity(1);
    }
}

TEST_F(LabelDistance, BadRuleValuesThrowNamingTheValueAndLeaveTheRule) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    // Four valid settings to be kept. The set's opacity rule and the object's scale rule stay
    // unset, to show that a rejected call does not enable a rule either.
    set->setScaleByDistance(10, 2, 20, 1);
    object->setOpacityByDistance(10, 1, 20, 0);
    set->setClipFadeBand(5);
    object->setClipFadeBand(6);
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* named;
    };
    const Case cases[] = {
        {"NaN distance", [&] { set->setScaleByDistance(nan, 1, 20, 1); }, "Near distance"},
        {"infinite distance", [&] { object->setScaleByDistance(0, 1, inf, 1); }, "Far distance"},
        {"negative distance", [&] { set->setOpacityByDistance(-1, 1, 20, 1); }, "Near distance"},
        {"far at near", [&] { object->setOpacityByDistance(20, 1, 20, 0); }, "Far distance 20"},
        {"far below near", [&] { set->setScaleByDistance(30, 1, 20, 1); }, "Far distance 20"},
        {"negative scale", [&] { object->setScaleByDistance(0, -1, 20, 1); }, "Value -1"},
        {"infinite scale", [&] { set->setScaleByDistance(0, 1, 20, inf); }, "Value inf"},
        {"opacity above 1", [&] { set->setOpacityByDistance(0, 1.5f, 20, 1); }, "Value 1.5"},
        {"NaN opacity", [&] { object->setOpacityByDistance(0, 1, 20, nan); }, "Value nan"},
        {"negative band", [&] { set->setClipFadeBand(-1); }, "Clip fade band -1"},
        {"NaN band", [&] { object->setClipFadeBand(nan); }, "Clip fade band nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Records the failure without leaving the loop, so the settings are still checked and
            // later cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getNumber(), Exception::ERR_INVALIDPARAMS);
            EXPECT_NE(e.getDescription().find(c.named), String::npos) << e.getDescription();
        }
        // Checks set and object alike after each call, whichever of the two it was made on.
        EXPECT_EQ(set->getScaleByDistance().nearValue, 2.0f);
        EXPECT_TRUE(set->getScaleByDistance().enabled);
        EXPECT_FALSE(set->getOpacityByDistance().enabled);
        EXPECT_FALSE(object->getScaleByDistance().enabled);
        EXPECT_EQ(object->getOpacityByDistance().farValue, 0.0f);
        EXPECT_EQ(set->getClipFadeBand(), 5.0f);
        EXPECT_EQ(object->getClipFadeBand(), 6.0f);
    }
}

} // namespace
} // namespace Orv
