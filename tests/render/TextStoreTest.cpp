/*
 * Checks how label text is kept in page cells, by placing labels through the manager, running
 * passes and then reading the quads, draws, cells and pages that result. The first suite runs once
 * in each of the two cell modes, the others set the mode themselves or keep the fixture's. Cells
 * and draws are read only after a pass, while the page count and limit also follow a mode switch
 * directly.
 */
#include "DeclutterFixture.h"

#include "render/TextPageSet.h"

#include <string>

namespace Orv {
namespace {

/// Each cell mode's text store.
class TextStores : public DeclutterTest, public ::testing::WithParamInterface<LabelCellMode> {
protected:
    // Sets the mode during construction, so it is in force before the test body creates its first
    // label.
    TextStores() { manager->setCellMode(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(CellModes, TextStores, ::testing::Values(LCM_FIXED, LCM_PACKED),
                         [](const ::testing::TestParamInfo<LabelCellMode>& info) {
                             // Becomes the suffix of the test name, which must be unique: a third
                             // mode added to the values would also be called "Packed" here and
                             // clash.
                             return std::string(info.param == LCM_FIXED ? "Fixed" : "Packed");
                         });

TEST_P(TextStores, AUnitsQuadIsItsWholePictureInThePageItIsDrawnFrom) {
    LabelUnit* unit = text(objectAt("a", pointAt(400, 300, 100)), "u", "Label");
    pass();
    ASSERT_EQ(draws().size(), 1u);
    const TextStore& store = renderer->getTextStore();
    // Room for two, so a surplus quad shows up as a wrong count.
    TextQuad quads[2];
    ASSERT_EQ(store.quads(*unit, quads, 2), 1u);
    EXPECT_EQ(store.quads(*unit, nullptr, 0), 1u) << "the count without room for any";
    const TextQuad& quad = quads[0];
    EXPECT_EQ(quad.left, 0);
    EXPECT_EQ(quad.top, 0);
    EXPECT_EQ(quad.right, float(unit->getWidth()));
    EXPECT_EQ(quad.bottom, float(unit->getHeight()));
    EXPECT_EQ(quad.texLeft, LabelTestAccess::texLeft(unit));
    EXPECT_EQ(quad.texTop, LabelTestAccess::texTop(unit));
    EXPECT_EQ(quad.texRight, LabelTestAccess::texRight(unit));
    EXPECT_EQ(quad.texBottom, LabelTestAccess::texBottom(unit));
    EXPECT_EQ(quad.page, 0u);
    // Ties the quad to the real draw: the page it names must carry the material that the pass drew
    // with.
    EXPECT_EQ(store.pageMaterial(quad.page)->getName(), draws()[0].materialName);
    EXPECT_EQ(renderer->getCellsInUse(), 1u);
}

class FixedCellFade : public DeclutterTest {};

// The times matter: a has 0.5 to fade in, more than the 0.4 it takes, and by the last check at
// most 0.3 of its fade out has passed, so it is still visible.
TEST_F(FixedCellFade, TextFadingOutKeepsItsCellAndIsNotDrawnAnew) {
    manager->setFadeTime(0.4f);
    LabelObject* a = objectAt("a", pointAt(400, 300, 100));
    LabelUnit* fading = text(a, "u", "Label");
    for (int i = 0; i < 5; ++i)
        passAfter(0.1f);
    // b, placed first, takes a's place: a fades out over the next passes.
    LabelObject* b = objectAt("b", pointAt(410, 300, 100));
    b->setPriority(1);
    text(b, "u", "Label");
    passAfter(0.1f);
    // Taken after b's first pass, so b's own text is already counted and any later rise would mean
    // a text drawn again.
    const uint64_t rasterised = renderer->getRasterisedCount();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        passAfter(0.1f);
        // drawn() lists b alone although two draws are issued: the fading label no longer counts
        // as placed.
        ASSERT_EQ(drawn(), std::vector<LabelObject*>{b});
        EXPECT_EQ(draws().size(), 2u) << "a is drawn while it fades";
        EXPECT_EQ(renderer->getUnitCells().count(fading), 1u);
        EXPECT_EQ(renderer->getRasterisedCount(), rasterised);
    }
}

class CellModeSwitch : public LabelPassTest {};

TEST_F(CellModeSwitch, ThePageLimitHoldsAcrossModesAndASwitchDropsThePages) {
    manager->setMaxRenderPages(2);
    EXPECT_EQ(manager->getMaxRenderPages(), 2u);
    EXPECT_EQ(manager->getRenderPageCount(), 1u);
    manager->setCellMode(LCM_PACKED);
    EXPECT_EQ(manager->getMaxRenderPages(), 2u) << "set in the fixed mode";
    // Each picture is about a third of a page: eight need more than two pages.
    std::string words;
    for (int i = 0; i < 12; ++i)
        words += "words of a long label, wider than half a page of the render buffer\n";
    // Eight pictures of about a third of a page come to some 2.7 pages, so the count of 2 after
    // the pass is the limit at work.
    for (int i = 0; i < 8; ++i)
        text(objectAt("o" + std::to_string(i), Vector3(0, 0, -100 - float(i))), "u", words);
    pass();
    EXPECT_EQ(manager->getRenderPageCount(), 2u);

    manager->setCellMode(LCM_FIXED);
    EXPECT_EQ(manager->getRenderPageCount(), 1u);
    EXPECT_EQ(manager->getCellsInUse(), 0u);
    // Looks the texture up by name, since a lower page count alone would not show that it is gone
    // from the texture manager.
    EXPECT_EQ(TextureManager::getSingleton().getByName("OrvLabelManualRenderTexture010_1"),
              nullptr);
    manager->setCellMode(LCM_PACKED);
    // No pass has run since the switch, so the eight labels have not claimed a second page again,
    // while the limit of 2 persists.
    EXPECT_EQ(manager->getRenderPageCount(), 1u);
    EXPECT_EQ(manager->getMaxRenderPages(), 2u);
}

} // namespace
} // namespace Orv
