// Packed text as the gl render system draws it: whole long and multi-line labels, from a second
// page of the render buffer.
#include "GLLabelFixture.h"
#include "LabelTestAccess.h"
#include "render/TextPageSet.h"

namespace Orv {
namespace {

constexpr int W = 480, H = 160; // pixels

/// The packed mode's switches: 2D pages, pages as layers of an array, text as coverage.
enum class Pages { Plain, Array, Coverage };

/// A camera at the origin looking along -z whose field of view makes one label pixel one screen
/// pixel, over a black background; the packed mode with at most two pages, in the pages of the
/// parameter.
class PackedPixels : public GLLabelFixture, public ::testing::WithParamInterface<Pages> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openScene(W, H, 0, 0, W, H, ColourValue(0, 0, 0)));
        manager->setCellMode(LCM_PACKED);
        manager->setPageArray(GetParam() == Pages::Array);
        manager->setCoverageText(GetParam() == Pages::Coverage);
        manager->setMaxRenderPages(2);
        set = manager->createLabelSet("labels");
        scene->getRootSceneNode()->createChildSceneNode("labels")->attachObject(set);
    }
    void TearDown() override { delete manager; }

    LabelUnit* textAt(const String& name, float x, float y, const String& words,
                      unsigned long colour) {
        LabelObject* object = set->createLabelObject(name);
        object->setPosition(camera->getCameraToViewportRay(x / W, y / H).getPoint(300));
        LabelUnit* unit = object->createLabelUnitByString("u", words, "DejaVu Sans", 20, colour);
        unit->setOriginType(LabelUnit::LUO_TOP_LEFT);
        return unit;
    }
    /// Pixels of mostly one channel (0 red, 1 green) in the rectangle, by column and by row.
    static void inked(const std::vector<uint8>& rgba, int channel, int& right, int& rows) {
        right = -1;
        rows = 0;
        for (int y = 0; y < H; ++y) {
            bool any = false;
            for (int x = 0; x < W; ++x) {
                const uint8* p = &rgba[(std::size_t(y) * W + x) * 4];
                if (p[channel] > 200 && p[(channel + 1) % 3] < 60 && p[(channel + 2) % 3] < 60) {
                    right = std::max(right, x);
                    any = true;
                }
            }
            rows += any;
        }
    }
};

TEST_P(PackedPixels, LongAndMultiLineTextIsDrawnWholeFromTheSecondPage) {
    // A picture as large as a page fills page 0, then its object leaves the view.
    std::string filler;
    while (filler.size() < 9000)
        filler += "filler ";
    LabelUnit* page0 = textAt("filler", W / 2.0f, H / 2.0f, filler, 0x808080);
    page0->setWrapWidth(1e9f);
    frame();
    ASSERT_GT(page0->getHeight(), 1000u);
    page0->getParentObject()->setVisible(false);

    LabelUnit* red = textAt("long", 10, 10, "A much longer label that will not fit", 0x0000FF);
    LabelUnit* green = textAt("lines", 10, 60, "line one\nline two\nline three", 0x00FF00);
    const std::vector<uint8> rgba = frame();
    ASSERT_EQ(manager->getRenderPageCount(), 2u);
    ASSERT_EQ(
        LabelTestAccess::renderer(LabelTestAccess::singleton())->getPages().getHeld().at(red).page,
        1u);
    int redRight, redRows, greenRight, greenRows;
    inked(rgba, 0, redRight, redRows);
    inked(rgba, 1, greenRight, greenRows);
    EXPECT_GT(red->getWidth(), 300u);
    EXPECT_GT(redRight, 10 + int(red->getWidth()) - 20) << "the last letters are drawn";
    EXPECT_GT(green->getHeight(), 65u);
    EXPECT_GT(greenRows, 36) << "three lines of glyphs";
    EXPECT_LT(greenRight, 10 + int(green->getWidth()));
}

/// The parameter's name in the tests' names.
std::string pagesName(const ::testing::TestParamInfo<Pages>& info) {
    const char* const names[] = {"Plain", "PageArray", "Coverage"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Pages, PackedPixels,
                         ::testing::Values(Pages::Plain, Pages::Array, Pages::Coverage), pagesName);

} // namespace
} // namespace Orv
