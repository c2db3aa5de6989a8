/*
 * Checks how label opacity moves from pass to pass, first in the step arithmetic of FadeTracker
 * alone and then in whole declutter passes run through the fixture. The fixture sets a step of a
 * quarter fade a pass, so the tests can name the alpha bytes expected after a pass. They compare
 * three views of the same pass: the alphas drawn, the labels counted as shown and the label a ray
 * hits. These differ for a label fading out, which is still drawn but neither counted nor picked.
 * Fades carry over between passes, so the number and order of passAfter() calls decide the values.
 */
#include "DeclutterFixture.h"

#include "render/FadeTracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orv {
namespace {

TEST(FadeTracker, StepsFollowTheFrameTimeUpToATenthOfASecond) {
    FadeTracker fades;
    EXPECT_FALSE(fades.on());
    fades.frameStarted(0.25f);
    EXPECT_EQ(fades.fadeIn(0), 1.0f) << "without a fade time a label is there at once";
    EXPECT_EQ(fades.fadeOut(1), 0.0f);
    fades.setFadeTime(0.5f);
    struct Case {
        float frameSeconds, from, in, out;
    };
    // With a fade of 0.5 s, a frame of 0.05 s is a step of 0.1: 0.95 stops at 1 going in, and 0
    // stops at 0 going out. The 5 s frame counts as 0.1 s, a step of 0.2, so 0.5 goes to 0.7 or
    // 0.3. A negative or NaN frame time gives no step at all.
    const Case cases[] = {
        {0.05f, 0, 0.1f, 0},    {0.05f, 0.95f, 1, 0.85f},          {5, 0.5f, 0.7f, 0.3f}, // a pause
        {-1, 0.5f, 0.5f, 0.5f}, {std::nanf(""), 0.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameSeconds);
        fades.frameStarted(c.frameSeconds);
        EXPECT_NEAR(fades.fadeIn(c.from), c.in, 1e-6f);
        EXPECT_NEAR(fades.fadeOut(c.from), c.out, 1e-6f);
    }
}

TEST(FadeTracker, BadTimesThrowAndLeaveTheTime) {
    FadeTracker fades;
    fades.setFadeTime(0.3f);
    // NaN compares false with everything, so a plain test for less than zero would let it through;
    // infinity would make each step zero and no fade would ever end.
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), -0.5f}) {
        SCOPED_TRACE(bad);
        try {
            fades.setFadeTime(bad);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getNumber(), Exception::ERR_INVALIDPARAMS);
            EXPECT_NE(e.getDescription().find("Fade time"), String::npos) << e.getDescription();
        }
        EXPECT_EQ(fades.getFadeTime(), 0.3f);
    }
}

/// 40 x 20 pictures with a fade time of 0.4 s, passes 0.1 s apart: a quarter of a fade a pass.
class LabelFade : public DeclutterTest {
protected:
    LabelFade() {
        manager->setFadeTime(0.4f);
        passAfter(0.1f); // a faded pass before: labels placed later fade in
    }

    LabelObject* at(const String& name, float x, float y, float distance) {
        LabelObject* object = objectAt(name, pointAt(x, y, distance));
        quadWithoutFile(object, "u", 40, 20);
        return object;
    }
    // An empty result means that no quad was drawn, which differs from {0}, a quad drawn fully
    // transparent.
    std::vector<int> alphas(const LabelObject* object) {
        return alphasOf("picture/" + object->getName() + "/u");
    }
    LabelUnit* pickAt(float x, float y) {
        return manager->intersects(Ray(Vector3::ZERO, pointAt(x, y, 1).normalisedCopy()));
    }
};

TEST_F(LabelFade, ALabelFadesInFadesOutHoldingItsRoomAndIsNotPickedWhileGoing) {
    LabelObject* a = at("a", 400, 300, 100);
    // Quarters of 255, rounded: 63.75 gives 64, 127.5 gives 128, 191.25 gives 191. The fifth pass
    // shows that a finished fade stays at 255.
    const std::vector<std::vector<int>> fadingIn{{64}, {128}, {191}, {255}, {255}};
    for (const std::vector<int>& expected : fadingIn) {
        passAfter(0.1f);
        EXPECT_EQ(alphas(a), expected);
    }
    a->getLabelUnit("u")->setOpacity(0.5f);
    passAfter(0.1f);
    EXPECT_EQ(alphas(a), std::vector<int>{128}) << "up to the unit's own opacity";
    // The opacity scales the fade and does not replace it: a's fade stayed at 1 while 128 was
    // drawn, so the next pass steps down from full to 191 and not from a half.
    a->getLabelUnit("u")->setOpacity(1);

    // b, placed first, takes the right half of a's place; c would fit in the left half.
    LabelObject* b = at("b", 420, 300, 100);
    b->setPriority(1);
    LabelObject* c = at("c", 365, 300, 150);
    // All pictures are 40 wide. c lies 35 left of a, so they overlap by 5, and 55 left of b, so
    // those two are clear of each other: only a's held room keeps c out. The -1 stands for no quad
    // of a; c gets its place in that same pass.
    const struct {
        int a, b;
        bool cDrawn;
    } steps[] = {{191, 64, false}, {128, 128, false}, {64, 191, false}, {-1, 255, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.a);
        passAfter(0.1f);
        EXPECT_EQ(alphas(a), step.a < 0 ? std::vector<int>{} : std::vector<int>{step.a});
        EXPECT_EQ(alphas(b), std::vector<int>{step.b});
        EXPECT_EQ(!alphas(c).empty(), step.cDrawn);
        const std::vector<LabelObject*> shown = drawn();
        EXPECT_EQ(shown.size(), step.cDrawn ? 2u : 1u) << "one fading out is not counted";
        EXPECT_EQ(std::count(shown.begin(), shown.end(), a), 0);
        // Left of b only a (and later c) lies: a is never picked.
        LabelUnit* hit = pickAt(385, 300);
        EXPECT_TRUE(hit == nullptr || hit == c->getLabelUnit("u"));
    }
    EXPECT_EQ(alphas(c), std::vector<int>{64}) << "c fades in once a is gone";
}

TEST_F(LabelFade, ALabelLeavingTheViewOrTheCapVanishesOrFadesAsItMust) {
    LabelObject* a = at("a", 300, 300, 100);
    LabelObject* b = at("b", 500, 300, 200);
    for (int i = 0; i < 4; ++i)
        passAfter(0.1f);
    ASSERT_EQ(alphas(b), std::vector<int>{255});
    // Hidden by the host: gone at once, not faded.
    a->setVisible(false);
    passAfter(0.1f);
    EXPECT_TRUE(alphas(a).empty());
    // Past the cap: b fades out as one that lost its place.
    a->setVisible(true);
    a->setPriority(1);
    manager->setMaxRenderNum(1);
    passAfter(0.1f);
    EXPECT_EQ(alphas(b), std::vector<int>{191});
    // Being hidden dropped a's fade, so it starts again at 64, while b takes one step down from
    // 255.
    EXPECT_EQ(alphas(a), std::vector<int>{64});
    EXPECT_EQ(drawn(), std::vector<LabelObject*>{a});
    // A fading label does not count towards the cap: c finds its place beside a.
    manager->setMaxRenderNum(2);
    // c is nearer than b, 50 against 200, and takes the second place, so b goes on fading. Three
    // labels are drawn here, but only two count.
    LabelObject* c = at("c", 400, 100, 50);
    passAfter(0.1f);
    EXPECT_EQ(alphas(b), std::vector<int>{128});
    EXPECT_EQ(alphas(c), std::vector<int>{64});
    EXPECT_EQ(drawn(), (std::vector<LabelObject*>{c, a}));
}

TEST_F(LabelFade, TheFirstFadedPassShowsItsLabelsAtOnce) {
    manager->setFadeTime(0);
    // Placed while there is no fade time, a is already in full view; turning fading on must not
    // start it again at 64.
    LabelObject* a = at("a", 400, 300, 100);
    passAfter(0.1f);
    manager->setFadeTime(0.4f);
    passAfter(0.1f);
    EXPECT_EQ(alphas(a), std::vector<int>{255});
    LabelObject* b = at("b", 100, 100, 100);
    passAfter(0.1f);
    EXPECT_EQ(alphas(b), std::vector<int>{64}) << "the next one fades in";
}

TEST_F(LabelFade, TheFrameStepIsCappedSoAPausedHostSeesTheFade) {
    LabelObject* a = at("a", 400, 300, 100);
    // A frame of no length is a step of zero, so the label has its place and a quad but no opacity
    // yet.
    passAfter(0);
    EXPECT_EQ(alphas(a), std::vector<int>{0}) << "placed, not faded in yet";
    passAfter(30); // after a pause
    EXPECT_EQ(alphas(a), std::vector<int>{64}) << "by a tenth of a second";
}

} // namespace
} // namespace Orv
