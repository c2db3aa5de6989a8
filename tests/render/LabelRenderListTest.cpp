// The render list of a long pass as objects leave it one by one and set by set: the drawn keep
// their nearest-first order for the count, the list, picking, the stages and the next pass.
#include "LabelPassFixture.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace Orv {
namespace {

class LabelRenderListTest : public LabelPassTest {
protected:
    /// More drawn objects than a release moves at once; kUndrawn more are selected, not drawn.
    static constexpr uint32 kDrawn = 3 * LabelRenderer::kShortMove;
    static constexpr uint32 kUndrawn = 8;

    /// objects[i] at 10 + i in front of the camera, one picture unit "u" each; every 16th from
    /// the 5th in the set "other", the rest in "main".
    LabelRenderListTest() {
        other = manager->createLabelSet("other");
        node->attachObject(other);
        for (uint32 i = 0; i < kDrawn + kUndrawn; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "o%03u", unsigned(i));
            LabelObject* object =
                objectAt(name, Vector3(0, 0, -10.0f - float(i)), i % 16 == 5 ? other : nullptr);
            quadWithoutFile(object, "u");
            objects.push_back(object);
        }
        manager->setMaxRenderNum(kDrawn);
    }

    /// A pass; the model then draws the nearest kDrawn of the objects left.
    void passAndModel() {
        pass();
        std::vector<LabelObject*> left;
        for (LabelObject* object : objects)
            if (isLeft(object))
                left.push_back(object);
        const std::size_t drawnCount = std::min<std::size_t>(kDrawn, left.size());
        drawn.assign(left.begin(), left.begin() + drawnCount);
        undrawn.assign(left.begin() + drawnCount, left.end());
    }
    bool isLeft(LabelObject* object) const { return !gone.count(object); }
    void release(LabelObject* object) {
        ASSERT_TRUE(isLeft(object));
        drawn.erase(std::remove(drawn.begin(), drawn.end(), object), drawn.end());
        undrawn.erase(std::remove(undrawn.begin(), undrawn.end(), object), undrawn.end());
        gone.insert(object);
        object->release();
    }
    void releaseOther() {
        for (LabelObject* object : objects)
            if (isLeft(object) && object->getParentSet() == other) {
                drawn.erase(std::remove(drawn.begin(), drawn.end(), object), drawn.end());
                undrawn.erase(std::remove(undrawn.begin(), undrawn.end(), object), undrawn.end());
                gone.insert(object);
            }
        other->release();
    }
    /// The render list against the model: the drawn in order, then the undrawn in any order.
    void expectListAsModelled() {
        // The manager's view first, before anything else closes the gaps.
        std::vector<LabelObject*> byManager;
        for (uint32 i = 0; LabelObject* object = manager->getDrawnObject(i); ++i)
            byManager.push_back(object);
        EXPECT_EQ(byManager, drawn);
        const std::vector<LabelObject*>& list = renderer->getRenderList();
        ASSERT_EQ(renderer->getCurrRendNum(), drawn.size());
        ASSERT_EQ(list.size(), drawn.size() + undrawn.size());
        EXPECT_EQ(std::vector<LabelObject*>(list.begin(), list.begin() + drawn.size()), drawn);
        EXPECT_EQ(std::set<LabelObject*>(list.begin() + drawn.size(), list.end()),
                  std::set<LabelObject*>(undrawn.begin(), undrawn.end()));
    }
    /// The material of each draw of the last pass or drawLabels call, in order.
    std::vector<String> drawnMaterials() {
        std::vector<String> names;
        for (const DrawRecord& draw : draws())
            names.push_back(draw.materialName);
        return names;
    }
    static String pictureOf(const LabelObject* object) {
        return "picture/" + object->getName() + "/u";
    }
    LabelUnit* pickedOnAxis() {
        return manager->intersects(Ray(Vector3::ZERO, Vector3::NEGATIVE_UNIT_Z));
    }

    LabelSet* other;
    std::vector<LabelObject*> objects; ///< nearest first; pointers of released ones stay
    std::set<LabelObject*> gone;       ///< released; never dereferenced
    std::vector<LabelObject*> drawn;   ///< the model's drawn, nearest first
    std::vector<LabelObject*> undrawn; ///< the model's selected but not drawn
};

TEST_F(LabelRenderListTest, ObjectsLeaveALongDrawnListInOrder) {
    passAndModel();
    ASSERT_EQ(renderer->getCurrRendNum(), kDrawn);

    // Just over the short move from the end (a gap), then the end twice, so that the object in
    // front of the gap moves it down with the rest; then an undrawn one.
    for (uint32 i : {kDrawn - 66, kDrawn - 1, kDrawn - 2, kDrawn - 67, kDrawn + 1})
        release(objects[i]);
    EXPECT_EQ(renderer->getCurrRendNum(), drawn.size()) << "counted before anything reads";
    expectListAsModelled();

    // The front and the middle (gaps), read first by a pick.
    release(objects[0]);
    release(objects[kDrawn / 2]);
    EXPECT_EQ(pickedOnAxis(), objects[1]->getLabelUnit("u")) << "the nearest left is picked";
    // The front again (a gap), the last drawn (moved by the sweeps), then the other set, drawn
    // and undrawn, with that gap still open.
    release(objects[1]);
    release(drawn.back());
    releaseOther();
    expectListAsModelled();
    EXPECT_EQ(pickedOnAxis(), drawn.front()->getLabelUnit("u"));

    // A gap left open when the next pass starts; that pass draws what is left, farthest first.
    release(objects[3]);
    passAndModel();
    std::vector<String> farthestFirst;
    for (auto object = drawn.rbegin(); object != drawn.rend(); ++object)
        farthestFirst.push_back(pictureOf(*object));
    EXPECT_EQ(drawnMaterials(), farthestFirst);
    release(drawn.front());
    release(drawn[drawn.size() / 2]);
    release(drawn.back());
    expectListAsModelled();
}

// The stages of a pass, run right after objects left gaps, read the drawn list whole.
TEST_F(LabelRenderListTest, StagesReadTheDrawnListWithoutItsGaps) {
    LabelUnit* farText = text(objects[kDrawn - 1], "t");
    passAndModel();
    ASSERT_EQ(renderer->getUnitCells().count(farText), 1u);

    release(objects[0]);
    release(objects[kDrawn / 2]);
    renderer->recycleCells();
    EXPECT_EQ(renderer->getUnitCells().count(farText), 1u) << "the farthest drawn keeps its cell";

    release(objects[1]);
    release(objects[kDrawn / 2 + 1]);
    nullSystem().clearDraws();
    renderer->drawLabels();
    std::vector<String> expected;
    for (auto object = drawn.rbegin(); object != drawn.rend(); ++object) {
        if (*object == objects[kDrawn - 1])
            expected.push_back(renderer->getBufferMaterial()->getName());
        expected.push_back(pictureOf(*object));
    }
    EXPECT_EQ(drawnMaterials(), expected);
    expectListAsModelled();
}

} // namespace
} // namespace Orv
