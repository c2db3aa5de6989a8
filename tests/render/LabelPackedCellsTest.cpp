/*
 * Exercises the label manager in packed cell mode, where pictures take the size of their text and
 * share pages of 1024 x 1024 texels. A test makes units in named objects, calls pass(), then reads
 * what the pass left: held rectangles, draw records, unit sizes and the running count of
 * rasterised pictures. That count tells a picture kept or moved from one drawn anew, so tests
 * compare its value before and after a pass. Changing the cell mode, the pixel ratio or the page
 * limit takes effect at the call, so pictures can vanish without a pass in between.
 */
#include "LabelPassFixture.h"

#include "common/Utf16.h"
#include "render/TextPageSet.h"
#include "render/TextRasteriser.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

namespace Orv {
namespace {

class LabelPackedCells : public LabelPassTest {
protected:
    LabelPackedCells() { manager->setCellMode(LCM_PACKED); }

    const TextPageSet& pages() { return renderer->getPages(); }
    // Null means the unit has no picture in a page. The pointer leads into the page set's own map,
    // so look it up again after a pass or a change of settings.
    const TextPageSet::Held* held(LabelUnit* unit) {
        auto found = pages().getHeld().find(unit);
        return found == pages().getHeld().end() ? nullptr : &found->second;
    }
    // The objects lie on the z axis, so depth alone orders them from far to near; a more negative
    // depth is drawn earlier.
    LabelUnit* textAt(const String& object, const String& words, float sizePx = 20,
                      float depth = -100) {
        LabelObject* o = objectAt(object, Vector3(0, 0, depth));
        return o->createLabelUnitByString("u", words, kFont, sizePx, 0xFFFFFF);
    }
    /// The unit's picture as a page holds it, against the same words drawn by the rasteriser
    /// on their own: the number of texels that differ, the gutter included (it must be clear).
    int texelsDifferingFromADirectDrawing(LabelUnit* unit) {
        const TextPageSet::Held* h = held(unit);
        // Negative results mean that nothing was compared: -1 for a unit without a picture, -2
        // below for a size that disagrees with the rasteriser. Tests expecting 0 therefore fail on
        // both.
        if (!h)
            return -1;
        const uint32 w = unit->getWidth(), hgt = unit->getHeight();
        TextRasteriser rasteriser;
        std::vector<uint32_t> direct(std::size_t(w) * hgt);
        std::unique_ptr<uint16_t[]> words(utf8ToUtf16(unit->getWords()));
        std::unique_ptr<uint16_t[]> font(utf8ToUtf16(unit->getFontName()));
        const TextCellSize size = rasteriser.rasterise(
            words.get(), font.get(), LabelTestAccess::fontSize(unit), LabelTestAccess::color(unit),
            reinterpret_cast<uint8_t*>(direct.data()), std::size_t(w) * 4,
            renderer->textFrame(*unit));
        if (size.width != w || size.height != hgt)
            return -2;
        const uint8* pixels = pages().getPage(h->page).texture->_getPixels();
        int differing = 0;
        // Both loops run one past the picture, so column w and row hgt cover the gutter, where the
        // expected texel is 0.
        for (uint32 y = 0; y <= hgt; ++y)
            for (uint32 x = 0; x <= w; ++x) {
                uint32_t texel;
                // Page rows are 1024 texels of 4 bytes. For a rectangle at (10, 2), texel (3, 1)
                // lies at ((2 + 1) * 1024 + 10 + 3) * 4 = byte 12340.
                std::memcpy(&texel, pixels + ((h->rect.y + y) * 1024 + h->rect.x + x) * 4, 4);
                const uint32_t expected = x < w && y < hgt ? direct[y * w + x] : 0u;
                differing += texel != expected;
            }
        return differing;
    }
    /// Every held rectangle lies in its page and overlaps no other.
    void expectDisjointRectangles() {
        // Holds the rectangles already visited, so each pair is compared once.
        std::vector<std::pair<uint32, PageRect>> rects;
        for (const auto& [unit, h] : pages().getHeld()) {
            EXPECT_LE(h.rect.x + h.rect.width, 1024u);
            EXPECT_LE(h.rect.y + h.rect.height, 1024u);
            for (const auto& [page, other] : rects) {
                if (page == h.page) {
                    // Touching edges do not count as overlap: spans 0 to 10 and 10 to 20 give 10 <
                    // 10, which is false. A failure here returns from this helper, not from the
                    // test that called it.
                    ASSERT_FALSE(
                        h.rect.x < other.x + other.width && other.x < h.rect.x + h.rect.width &&
                        h.rect.y < other.y + other.height && other.y < h.rect.y + h.rect.height)
                        << "rectangles overlap in page " << page;
                }
            }
            rects.emplace_back(h.page, h.rect);
        }
    }
};

TEST_F(LabelPackedCells, PicturesTakeTheSizeOfTheirText) {
    // The minimum sizes are loose lower bounds that show the text was not cut; the exact size is
    // compared with measureText() instead. A wrap of 0 means no wrapping.
    struct Case {
        const char* name;
        const char* words;
        float size, wrap;
        uint32 minWidth, minHeight;
    };
    const Case cases[] = {
        {"long words", "A much longer label that will not fit", 20, 0, 300, 20},
        {"place name", "Ciudad Obregon, Sonora", 20, 0, 200, 20},
        {"two lines", "line one\nline two", 14, 0, 50, 34},
        {"40 px font", "Hg", 40, 0, 50, 46},
        {"wrapped", "the quick brown fox jumps over the lazy dog", 20, 120, 60, 75},
    };
    std::vector<LabelUnit*> units;
    for (const Case& c : cases) {
        units.push_back(textAt(c.name, c.words, c.size));
        units.back()->setWrapWidth(c.wrap);
    }
    pass();
    EXPECT_EQ(manager->getCellsInUse(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        LabelUnit* unit = units[i];
        const TextCellSize measured = renderer->measureText(*unit);
        EXPECT_EQ(unit->getWidth(), measured.width) << c.name;
        EXPECT_EQ(unit->getHeight(), measured.height) << c.name;
        EXPECT_GE(unit->getWidth(), c.minWidth) << c.name;
        EXPECT_GE(unit->getHeight(), c.minHeight) << c.name;
        if (c.wrap > 0) {
            // The picture may exceed the wrap width by up to 4 texels, so a wrap of 120 allows
            // 124.
            EXPECT_LE(unit->getWidth(), uint32(c.wrap) + 4) << c.name;
        }
        EXPECT_EQ(texelsDifferingFromADirectDrawing(unit), 0) << c.name;
        // The quad follows the picture: a label pixel is 0.001 x the distance of 100.
        const Vector3 extent = LabelTestAccess::quadMax(unit) - LabelTestAccess::quadMin(unit);
        // A picture 300 texels wide must thus span 30 world units. This holds because textAt()
        // puts these objects at its default depth of -100.
        EXPECT_NEAR(extent.x, unit->getWidth() * 0.1f, 1e-3f) << c.name;
        EXPECT_NEAR(extent.y, unit->getHeight() * 0.1f, 1e-3f) << c.name;
        const TextPageSet::Held* h = held(unit);
        ASSERT_NE(h, nullptr) << c.name;
        EXPECT_EQ(h->rect.width, unit->getWidth() + 1) << c.name << ": a one-texel gutter";
        EXPECT_EQ(h->rect.height, unit->getHeight() + 1) << c.name;
        // The texture edges lie one texel inside the picture. With the rectangle at (0, 0) and a
        // picture 24 rows high, left is 1/1024 and bottom is 23/1024, clear of the gutter in row
        // 24. Division by 1024 is exact in float here, so equality can be tested.
        EXPECT_EQ(LabelTestAccess::texLeft(unit), float(h->rect.x + 1) / 1024) << c.name;
        EXPECT_EQ(LabelTestAccess::texBottom(unit), float(h->rect.y + unit->getHeight() - 1) / 1024)
            << c.name;
    }
    expectDisjointRectangles();
    // A steady pass draws nothing anew.
    const uint64_t rasterised = renderer->getRasterisedCount();
    pass();
    EXPECT_EQ(renderer->getRasterisedCount(), rasterised);
}

TEST_F(LabelPackedCells, ThousandsOfLabelsAreDrawnAtOnce) {
    manager->setMaxRenderNum(2000);
    // Lays the labels out in 40 columns and 50 rows at one distance: i = 83 gives column 3 and row
    // 2, so x = -17 and y = -23. Starting the names at 10000 keeps them equally long, so they sort
    // in numeric order.
    for (int i = 0; i < 2000; ++i)
        text(objectAt("o" + std::to_string(10000 + i),
                      Vector3(float(i % 40) - 20, float(i / 40) - 25, -200)),
             "u", "Place " + std::to_string(i));
    pass();
    EXPECT_EQ(manager->getCurrRendNum(), 2000u);
    EXPECT_EQ(manager->getCellsInUse(), 2000u);
    EXPECT_EQ(draws().size(), 2000u);
    expectDisjointRectangles();
    // Must stop the test on failure, since page 1 is read next.
    ASSERT_GE(manager->getRenderPageCount(), 2u);
    EXPECT_EQ(pages().getPage(1).texture->getName(), "OrvLabelManualRenderTexture010_1");
    EXPECT_EQ(pages().getPage(1).material->getName(), "OrvLabelManualRenderMaterial010_1");
    // Cells are given in draw order, so the material changes once a page.
    std::size_t switches = 0;
    // Counts neighbouring draws whose materials differ. Pages drawn as 0, 0, 1, 1 give one switch,
    // while 0, 1, 0, 1 would give three and fail the check below.
    for (std::size_t i = 1; i < draws().size(); ++i)
        switches += draws()[i].materialName != draws()[i - 1].materialName;
    EXPECT_EQ(switches, manager->getRenderPageCount() - 1);
    EXPECT_GT(manager->getRenderPageUse(0), 0.8f);
    // An index past the last page reads as unused rather than raising an error.
    EXPECT_EQ(manager->getRenderPageUse(99), 0.0f);
}

TEST_F(LabelPackedCells, PagesGrowToTheLimitThenUnitsWait) {
    manager->setMaxRenderPages(2);
    // Each picture is about a third of a page: six fit in two pages.
    std::string words;
    for (int i = 0; i < 12; ++i)
        words += "words of a long label, wider than half a page of the render buffer\n";
    std::vector<LabelUnit*> units;
    // Unit 7 lies farthest, at -107, and unit 0 nearest, at -100, which decides below who gets
    // room and who waits.
    for (int i = 0; i < 8; ++i)
        units.push_back(textAt("o" + std::to_string(i), words, 20, -100 - float(i)));
    pass();
    EXPECT_EQ(manager->getRenderPageCount(), 2u);
    const unsigned held = manager->getCellsInUse();
    EXPECT_GE(held, 4u);
    EXPECT_LT(held, 8u);
    // The farthest objects are drawn first; the nearer ones wait.
    EXPECT_EQ(draws().size(), held);
    // The local count named held hides the fixture's method, hence this->.
    EXPECT_NE(this->held(units[7]), nullptr);
    EXPECT_EQ(this->held(units[0]), nullptr);

    // Lowering the limit drops the second page and its pictures.
    manager->setMaxRenderPages(1);
    // The page and its texture are gone as soon as the limit is lowered, with no pass in between.
    EXPECT_EQ(manager->getRenderPageCount(), 1u);
    EXPECT_EQ(TextureManager::getSingleton().getByName("OrvLabelManualRenderTexture010_1"),
              nullptr);
    EXPECT_LT(manager->getCellsInUse(), held);
    for (const auto& [unit, h] : pages().getHeld())
        EXPECT_EQ(h.page, 0u);
    manager->setMaxRenderPages(0);
    EXPECT_EQ(manager->getMaxRenderPages(), 1u) << "0 counts as 1";
}

TEST_F(LabelPackedCells, FullPagesGiveBackTheLeastRecentlyDrawn) {
    manager->setMaxRenderPages(1);
    std::string words;
    for (int i = 0; i < 12; ++i)
        words += "words of a long label, wider than half a page of the render buffer\n";
    // Three pictures fill the page; each pass shows one object, the others only kept.
    std::vector<LabelUnit*> units;
    for (int i = 0; i < 4; ++i) {
        units.push_back(textAt("o" + std::to_string(i), words));
        units.back()->getParentObject()->setVisible(false);
    }
    // Makes one object the sole visible one of the four and runs a pass, so the order of calls is
    // also the order in which pictures were last drawn.
    auto showOnly = [&](int shown) {
        for (int i = 0; i < 4; ++i)
            units[i]->getParentObject()->setVisible(i == shown);
        pass();
        ASSERT_NE(held(units[shown]), nullptr) << shown;
    };
    // After 0, 1, 2, 0 the pictures run 1, 2, 0 from least to most recently drawn. Showing 3 must
    // therefore push out 1, and the rasterised count rises from 3 to 4.
    showOnly(0);
    showOnly(1);
    showOnly(2);
    EXPECT_EQ(manager->getCellsInUse(), 3u) << "pictures of hidden objects are kept";
    showOnly(0); // kept: drawn again without rasterising
    EXPECT_EQ(renderer->getRasterisedCount(), 3u);
    showOnly(3); // no room: 1 is the least recently drawn
    EXPECT_EQ(held(units[1]), nullptr);
    EXPECT_NE(held(units[0]), nullptr);
    EXPECT_NE(held(units[2]), nullptr);
    EXPECT_EQ(renderer->getRasterisedCount(), 4u);
    EXPECT_EQ(texelsDifferingFromADirectDrawing(units[3]), 0);
    expectDisjointRectangles();
}

TEST_F(LabelPackedCells, AFragmentedPageIsPackedAnew) {
    manager->setMaxRenderPages(1);
    manager->setMaxRenderNum(2000);
    // Short labels fill the page; every other one then goes, leaving holes too narrow for a
    // long label although the page has room for it.
    std::vector<LabelUnit*> units;
    // Adds batches until the newest unit gets no picture, which shows that the page is full. The
    // limit of 20 batches ends the test if that never happens.
    for (int batch = 0; units.empty() || held(units.back()); ++batch) {
        ASSERT_LT(batch, 20);
        // Name, digit and depth come from the total number of units, not from i, so they run on
        // across batches: the unit made when 205 exist is o10205, "Place 5", at depth -102.05.
        for (int i = 0; i < 100; ++i)
            units.push_back(textAt("o" + std::to_string(10000 + units.size()),
                                   "Place " + std::to_string(units.size() % 10), 20,
                                   -100 - float(units.size()) * 0.01f));
        pass();
    }
    LabelUnit* remaining = nullptr;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Units without a picture go too, or they would take the freed holes in the next pass. The
        // vector still lists the removed units, so the code below uses just units[0] and the last
        // one kept.
        if (i % 2 || !held(units[i]))
            units[i]->getParentObject()->removeLabelUnit(units[i]);
        else
            remaining = units[i];
    }
    // Lets the removals settle before the count is read, so that the rise checked below belongs to
    // the wide label alone.
    pass();
    const uint64_t before = renderer->getRasterisedCount();
    LabelUnit* wide = textAt("wide", std::string(120, 'W'));
    pass();
    ASSERT_NE(held(wide), nullptr) << "the long label gets room";
    EXPECT_EQ(pages().getRepackCount(), 1u);
    EXPECT_EQ(renderer->getRasterisedCount(), before + 1) << "moved pictures are not drawn anew";
    EXPECT_EQ(texelsDifferingFromADirectDrawing(wide), 0);
    EXPECT_EQ(texelsDifferingFromADirectDrawing(remaining), 0) << "a moved picture";
    EXPECT_EQ(texelsDifferingFromADirectDrawing(units[0]), 0) << "a moved picture";
    expectDisjointRectangles();
}

TEST_F(LabelPackedCells, AFailedDrawingGivesTheRectangleBack) {
    LabelUnit* first = textAt("a", "First");
    pass();
    LabelUnit* second = textAt("b", "Second", 20, -90);
    // The area and the texture edge are noted before the failing pass, to show afterwards that it
    // left no trace of the second unit.
    const uint64_t used = pages().getPage(0).allocator.usedArea();
    const float left = LabelTestAccess::texLeft(second);
    // The page is locked by someone else: writing the picture fails.
    HardwarePixelBufferSharedPtr buffer = renderer->getBufferTexture()->getBuffer(0, 0);
    buffer->lock(HardwareBuffer::HBL_NORMAL);
    EXPECT_THROW(pass(), Exception);
    // Must come before the next pass, which writes to the same buffer and is expected to succeed.
    buffer->unlock();
    EXPECT_EQ(held(second), nullptr);
    EXPECT_EQ(pages().getPage(0).allocator.usedArea(), used);
    EXPECT_EQ(manager->getCellsInUse(), 1u);
    EXPECT_EQ(LabelTestAccess::texLeft(second), left) << "the unit is as it was";
    pass();
    EXPECT_NE(held(second), nullptr);
    EXPECT_NE(held(first), nullptr);
    expectDisjointRectangles();
}

TEST_F(LabelPackedCells, WrapWidthsHaveDefinedResults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::string longText;
    while (longText.size() < 4000)
        longText += "words ";
    // The stored width is what the getter must return: negative and NaN inputs become 0, while
    // infinity is kept. Whether text wraps is judged by height, as a single 20 px line stays well
    // below 100 texels.
    struct Case {
        const char* name;
        float wrap, stored;
        bool wraps;
    };
    const Case cases[] = {
        {"none", 0, 0, false},        {"negative", -20, 0, false},  {"NaN", nan, 0, false},
        {"huge", 1e30f, 1e30f, true}, {"infinite", inf, inf, true}, {"narrow", 200, 200, true},
    };
    for (const Case& c : cases) {
        LabelUnit* unit = textAt(c.name, longText);
        unit->setWrapWidth(c.wrap);
        EXPECT_EQ(unit->getWrapWidth(), c.stored) << c.name;
        pass();
        ASSERT_NE(held(unit), nullptr) << c.name;
        // The limit is 1023 because the gutter takes one of the page's 1024 texels.
        EXPECT_LE(unit->getWidth(), 1023u) << c.name;
        EXPECT_LE(unit->getHeight(), 1023u) << c.name;
        EXPECT_EQ(unit->getHeight() > 100, c.wraps) << c.name;
        // A hidden object's picture may give way, so earlier cases do not keep the next one from
        // finding room.
        unit->getParentObject()->setVisible(false);
    }
    // A changed width draws the unit anew; the same width keeps its picture.
    LabelUnit* unit = textAt("again", "a few words to wrap");
    pass();
    const uint64_t rasterised = renderer->getRasterisedCount();
    unit->setWrapWidth(0);
    pass();
    EXPECT_EQ(renderer->getRasterisedCount(), rasterised);
    unit->setWrapWidth(40);
    pass();
    EXPECT_EQ(renderer->getRasterisedCount(), rasterised + 1);
}

TEST_F(LabelPackedCells, SwitchingModesGivesEverythingBack) {
    manager->setMaxRenderNum(400);
    for (int i = 0; i < 400; ++i)
        text(objectAt("o" + std::to_string(1000 + i),
                      Vector3(float(i % 20) - 10, float(i / 20) - 10, -100)),
             "u", "A label longer than a cell of the fixed mode " + std::to_string(i));
    pass();
    EXPECT_EQ(manager->getCellsInUse(), 400u);
    ASSERT_GE(manager->getRenderPageCount(), 2u);
    // The pictures and the extra pages go at the switch itself; the fixed cells are handed out by
    // the next pass, and 128 of the 400 units get none.
    manager->setCellMode(LCM_FIXED);
    EXPECT_EQ(manager->getCellMode(), LCM_FIXED);
    EXPECT_EQ(manager->getCellsInUse(), 0u);
    EXPECT_EQ(manager->getRenderPageCount(), 1u);
    pass();
    EXPECT_EQ(manager->getCellsInUse(), 272u) << "the fixed mode's cells";
    for (const auto& [unit, cell] : renderer->getUnitCells())
        EXPECT_EQ(unit->getWidth(), 128u);
    // The mode has to be rejected before anything is given back, or the count of 272 would drop.
    EXPECT_THROW(manager->setCellMode(LabelCellMode(7)), Exception);
    EXPECT_EQ(manager->getCellMode(), LCM_FIXED);
    EXPECT_EQ(manager->getCellsInUse(), 272u) << "an unknown mode changes nothing";
}

} // namespace
} // namespace Orv

namespace Orv {
namespace {

TEST_F(LabelPackedCells, ScreenPixelTextIsDrawnAtThePixelRatio) {
    manager->setSizeMode(LSM_SCREEN_PIXELS);
    LabelUnit* unit = textAt("o", "Ciudad Obregon");
    pass();
    const uint32 width = unit->getWidth(), height = unit->getHeight();
    ASSERT_GT(width, 100u);
    manager->setPixelRatio(2);
    EXPECT_EQ(manager->getCellsInUse(), 0u) << "pictures of the old ratio are given back";
    pass();
    // The em size doubles; the rim and margin stay 3 texels.
    EXPECT_NEAR(double(unit->getWidth()), 2.0 * width, 8.0) << "not cut at a cell";
    // Twice the size is approximate because the edges do not grow: text of t texels with edges of
    // m becomes 2t + m, which is m short of 2(t + m).
    EXPECT_NEAR(double(unit->getHeight()), 2.0 * height, 8.0);
    const TextCellSize measured = renderer->measureText(*unit);
    EXPECT_EQ(measured.width, unit->getWidth());
    EXPECT_EQ(measured.height, unit->getHeight());
}

// At ratio 2 a label is the ratio-1 picture at twice the resolution: the same line breaks, and a
// styled outline and box twice as wide in texels.
TEST_F(LabelPackedCells, AtPixelRatioTwoWrappingAndStyleScaleWithTheText) {
    manager->setSizeMode(LSM_SCREEN_PIXELS);
    LabelUnit* wrapped = textAt("w", "Harbour master office");
    wrapped->setWrapWidth(150);
    LabelUnit* styled = textAt("s", "Harbour", 20, -120);
    styled->setOutline(0x000080, 3);
    styled->setBackground(0x302010, 6, 4);
    pass();
    // Sizes are copied now because the pass at ratio 2 overwrites them in the units.
    const uint32 wrappedHeight = wrapped->getHeight(), styledWidth = styled->getWidth();
    const uint32 styledHeight = styled->getHeight();
    ASSERT_GT(wrappedHeight, 40u) << "two lines at ratio 1";
    ASSERT_LT(wrappedHeight, 60u);
    manager->setPixelRatio(2);
    pass();
    // A line lost or gained at ratio 2 would shift the height by roughly wrappedHeight, over 40
    // texels, far outside the tolerance of 6.
    EXPECT_NEAR(double(wrapped->getHeight()), 2.0 * wrappedHeight, 6.0) << "still two lines";
    EXPECT_NEAR(double(styled->getWidth()), 2.0 * styledWidth, 6.0);
    EXPECT_NEAR(double(styled->getHeight()), 2.0 * styledHeight, 6.0);
}

} // namespace
} // namespace Orv

namespace Orv {
namespace {

TEST_F(LabelPackedCells, DeclutteringMeasuresWhatThePageWillHold) {
    manager->setDeclutter(true);
    // Two long labels side by side: measured at their packed width they meet, so one stays out,
    // which the cut width of a fixed cell would not show.
    LabelUnit* left = textAt("a", "A much longer label that will not fit");
    // At a distance of 100 a label pixel is 0.1 units, so x = 20 is 200 pixels away. Pictures over
    // 300 wide overlap at that spacing; cells 128 wide do not.
    LabelObject* right = objectAt("b", Vector3(20, 0, -100));
    LabelUnit* second = text(right, "u", "Another label much longer than a cell");
    pass();
    EXPECT_GT(left->getWidth(), 300u);
    EXPECT_EQ(manager->getCurrRendNum(), 1u) << "200 label pixels apart, 300 wide: they meet";
    // The measured size is set on the unit whether or not it is the one left out.
    EXPECT_EQ(second->getWidth(), renderer->measureText(*second).width);

    // Back in the fixed mode each is measured anew at its cut width of 128: both fit.
    manager->setCellMode(LCM_FIXED);
    pass();
    EXPECT_EQ(manager->getCurrRendNum(), 2u);
    EXPECT_EQ(second->getWidth(), 128u);
}

} // namespace
} // namespace Orv
