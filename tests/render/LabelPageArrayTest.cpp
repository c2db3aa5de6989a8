// The packed mode's pages as layers of arrays, on the null render system: one command and one
// material for every text quad whatever its page, layers in the vertices, colour pictures kept
// apart from coverage, page limits, repacks and switching.
#include "InstalledFonts.h"
#include "LabelPassFixture.h"

#include "common/Utf16.h"
#include "render/TextPageArrays.h"
#include "render/TextPageSet.h"
#include "render/TextRasteriser.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace Orv {
namespace {

/// Which switch a case turns on: the page array alone, or coverage text (whose pages are
/// layers too).
enum class PageSwitch { Array, Coverage };

class LabelPageArray : public LabelPassTest, public ::testing::WithParamInterface<PageSwitch> {
protected:
    LabelPageArray() {
        manager->setCellMode(LCM_PACKED);
        if (GetParam() == PageSwitch::Array)
            manager->setPageArray(true);
        else
            manager->setCoverageText(true);
    }

    bool coverage() const { return GetParam() == PageSwitch::Coverage; }
    const TextPageSet& pages() { return renderer->getPages(); }
    const TextPageSet::Held* held(LabelUnit* unit) {
        auto found = pages().getHeld().find(unit);
        return found == pages().getHeld().end() ? nullptr : &found->second;
    }
    LabelUnit* textAt(const String& object, const String& words, float depth = -100) {
        LabelObject* o = objectAt(object, Vector3(0, 0, depth));
        return o->createLabelUnitByString("u", words, kFont, 20, 0xFFFFFF);
    }
    /// Words whose picture takes about a third of a page.
    static std::string thirdOfAPage() {
        std::string words;
        for (int i = 0; i < 12; ++i)
            words += "words of a long label, wider than half a page of the render buffer\n";
        return words;
    }
    /// Texels of the unit's place (its gutter included) that differ from its picture drawn on
    /// its own, as coverage or colour as its page holds it; -1 without a place.
    int texelsDifferingFromADirectDrawing(LabelUnit* unit) {
        const TextPageSet::Held* h = held(unit);
        if (!h)
            return -1;
        const TextPageSet::Page& page = pages().getPage(h->page);
        const bool inCoverage = page.kind == TextPageKind::Coverage;
        const std::size_t texel = inCoverage ? 2 : 4;
        const uint32 w = unit->getWidth(), hgt = unit->getHeight();
        TextRasteriser rasteriser;
        std::vector<uint8> direct(std::size_t(w) * hgt * texel);
        std::unique_ptr<uint16_t[]> words(utf8ToUtf16(unit->getWords()));
        std::unique_ptr<uint16_t[]> font(utf8ToUtf16(unit->getFontName()));
        rasteriser.measure(words.get(), font.get(), LabelTestAccess::fontSize(unit),
                           renderer->textFrame(*unit), renderer->textStyleOf(*unit));
        if (inCoverage)
            rasteriser.drawLaidOutCoverage(direct.data(), w * texel);
        else
            rasteriser.drawLaidOut(LabelTestAccess::color(unit), direct.data(), w * texel);
        const uint8* layer =
            page.texture->_getPixels() + std::size_t(page.layer) * 1024 * 1024 * texel;
        int differing = 0;
        for (uint32 y = 0; y <= hgt; ++y)
            for (uint32 x = 0; x <= w; ++x) {
                const uint8* at = layer + ((h->rect.y + y) * 1024 + h->rect.x + x) * texel;
                static const uint8 clear[4] = {0, 0, 0, 0};
                const uint8* expected =
                    x < w && y < hgt ? &direct[(std::size_t(y) * w + x) * texel] : clear;
                differing += std::memcmp(at, expected, texel) != 0;
            }
        return differing;
    }
};

// Pictures of a third of a page each fill several pages; their objects' depths are shuffled
// against the order they were drawn in, so that farthest first interleaves the pages. Every
// quad still goes out in one command of one material, each naming its page's layer.
TEST_P(LabelPageArray, EveryQuadOfManyPagesGoesOutInOneCommandOfOneMaterial) {
    manager->setMaxRenderPages(12);
    const std::string words = thirdOfAPage();
    const int depths[] = {-140, -110, -170, -100, -130, -160, -120, -150, -180, -190};
    std::vector<LabelUnit*> units;
    for (int i = 0; i < 10; ++i)
        units.push_back(textAt("o" + std::to_string(i), words, float(depths[i])));
    pass();
    ASSERT_GE(manager->getRenderPageCount(), 4u);
    const LabelDrawList& list = renderer->getDrawList();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_TRUE(list.commands[0].layered);
    EXPECT_EQ(list.commands[0].count, 10u);

    const std::vector<DrawRecord>& drawn = nullSystem().getDraws();
    ASSERT_EQ(drawn.size(), 10u);
    std::set<float> layers;
    uint32 changes = 0; // of layer from one quad to the next
    for (std::size_t q = 0; q < drawn.size(); ++q) {
        const DrawRecord& record = drawn[q];
        EXPECT_EQ(record.materialName, drawn[0].materialName);
        ASSERT_EQ(record.layers.size(), 4u);
        const LabelVertex& vertex = list.vertices[q * 4];
        const TextPageSet::Page& page = pages().getPage(vertex.page);
        EXPECT_EQ(record.layers[0], float(page.layer)) << "quad " << q;
        EXPECT_EQ(page.texture, pages().getPage(0).texture) << "one array";
        EXPECT_EQ(page.kind, coverage() ? TextPageKind::Coverage : TextPageKind::Colour);
        layers.insert(record.layers[0]);
        changes += q > 0 && record.layers[0] != drawn[q - 1].layers[0];
        EXPECT_EQ(record.rimColours.size(), 4u);
    }
    EXPECT_EQ(layers.size(), manager->getRenderPageCount());
    EXPECT_GE(changes, 3u) << "the draw order interleaves the pages";
    for (LabelUnit* unit : units)
        EXPECT_EQ(texelsDifferingFromADirectDrawing(unit), 0);

    // The same scene in 2D pages: a command, and a material, each time the page changes.
    manager->setPageArray(false);
    manager->setCoverageText(false);
    pass();
    EXPECT_EQ(renderer->getDrawList().commands.size(), changes + 1);
}

/// Coverage text alone.
class LabelCoverageText : public LabelPageArray {};

// With coverage, text that needs colour (a box, colour glyphs) is drawn in colour pages of its
// own, and the vertices of coverage quads carry the fill's and the rim's colours at their alphas
// and the unit's opacity.
TEST_P(LabelCoverageText,
       ColourPicturesGoIntoColourPagesAndCoverageTakesItsColoursFromTheVertices) {
    LabelUnit* plain = textAt("plain", "Plain", -100);
    LabelUnit* boxed = textAt("boxed", "Boxed", -110);
    boxed->setBackground(0x302010, 3, 2);
    LabelUnit* styled = textAt("styled", "Styled", -120);
    styled->setColor(0x0080FF);
    styled->setOutline(0x00FF00, 2);
    styled->setOpacity(0.5f);
    LabelUnit* emoji = nullptr;
    if (fontFamilyInstalled("Noto Color Emoji"))
        emoji = textAt("emoji", "Train \U0001F686", -130);
    pass();
    auto kindOf = [&](LabelUnit* unit) { return pages().getPage(held(unit)->page).kind; };
    EXPECT_EQ(kindOf(plain), TextPageKind::Coverage);
    EXPECT_EQ(kindOf(styled), TextPageKind::Coverage);
    EXPECT_EQ(kindOf(boxed), TextPageKind::Colour);
    if (emoji) {
        EXPECT_EQ(kindOf(emoji), TextPageKind::Colour);
    }
    for (LabelUnit* unit : {plain, boxed, styled, emoji}) {
        if (unit) {
            EXPECT_EQ(texelsDifferingFromADirectDrawing(unit), 0) << unit->getWords();
        }
    }

    const LabelDrawList& list = renderer->getDrawList();
    for (const LabelDrawnQuad& quad : list.quads) {
        const LabelVertex& vertex = list.vertices[std::size_t(&quad - list.quads.data()) * 4];
        const uint8* fill = vertex.colour;
        const uint8* rim = vertex.rimColour;
        if (quad.unit == styled) {
            EXPECT_EQ(std::vector<int>(fill, fill + 4), (std::vector<int>{0xFF, 0x80, 0, 128}));
            EXPECT_EQ(std::vector<int>(rim, rim + 4), (std::vector<int>{0, 0xFF, 0, 128}));
        } else if (quad.unit == plain) {
            EXPECT_EQ(std::vector<int>(fill, fill + 4), (std::vector<int>{255, 255, 255, 255}));
            EXPECT_EQ(std::vector<int>(rim, rim + 4), (std::vector<int>{0, 0, 0, 255}));
        } else if (quad.unit == boxed) {
            EXPECT_EQ(std::vector<int>(fill, fill + 4), (std::vector<int>{255, 255, 255, 255}))
                << "a colour picture is drawn in white at the opacity";
        }
    }
    // The plain and styled quads share a command; the boxed one, in the colour array, has its
    // own.
    EXPECT_EQ(list.commands.size(), emoji ? 4u : 3u);
}

// Pages full: the least recently drawn pictures go first; a unit that still finds no room waits,
// neither drawn nor picked, and is drawn once room is free.
TEST_P(LabelPageArray, FullPagesGiveBackTheLeastRecentlyDrawnAndAUnitWithoutRoomWaits) {
    manager->setMaxRenderPages(1);
    const std::string words = thirdOfAPage();
    std::vector<LabelUnit*> units;
    for (int i = 0; i < 4; ++i)
        units.push_back(textAt("o" + std::to_string(i), words, -100 - float(i)));
    for (int i = 1; i < 4; ++i)
        units[i]->getParentObject()->setVisible(false);
    pass();
    units[1]->getParentObject()->setVisible(true);
    pass();
    units[2]->getParentObject()->setVisible(true);
    units[0]->getParentObject()->setVisible(false);
    pass();
    ASSERT_EQ(manager->getCellsInUse(), 3u);
    // Room for 3 only: 0 was drawn least recently.
    units[0]->getParentObject()->setVisible(false);
    units[1]->getParentObject()->setVisible(false);
    units[2]->getParentObject()->setVisible(false);
    units[3]->getParentObject()->setVisible(true);
    pass();
    EXPECT_EQ(held(units[0]), nullptr);
    EXPECT_NE(held(units[1]), nullptr);
    EXPECT_NE(held(units[3]), nullptr);
    EXPECT_EQ(texelsDifferingFromADirectDrawing(units[3]), 0);

    // All four at once, 0 below the others: the three drawn before it hold their room, it
    // waits, neither drawn nor picked, until room is free.
    for (LabelUnit* unit : units)
        unit->getParentObject()->setVisible(true);
    units[3]->getParentObject()->setPosition(Vector3(0, 0, -50));
    units[0]->getParentObject()->setPosition(Vector3(0, -30, -100));
    pass();
    EXPECT_EQ(held(units[0]), nullptr);
    for (const LabelDrawnQuad& quad : renderer->getDrawList().quads)
        EXPECT_NE(quad.unit, units[0]) << "a waiting unit is not drawn";
    const Ray towardsWaiting(Vector3::ZERO, Vector3(0, -40, -100));
    EXPECT_EQ(manager->intersects(towardsWaiting), nullptr) << "a waiting unit is not picked";
    for (int i = 1; i < 4; ++i)
        units[i]->getParentObject()->setVisible(false);
    pass();
    EXPECT_NE(held(units[0]), nullptr) << "drawn once room is free";
    EXPECT_EQ(manager->intersects(towardsWaiting), units[0]);
    EXPECT_EQ(texelsDifferingFromADirectDrawing(units[0]), 0);
}

// A fragmented page is packed anew; the layers keep no copy, so the pictures it moves are drawn
// again in their new places.
TEST_P(LabelPageArray, ARepackDrawsTheMovedPicturesAgain) {
    manager->setMaxRenderPages(1);
    manager->setMaxRenderNum(2000);
    std::vector<LabelUnit*> units;
    for (int batch = 0; units.empty() || held(units.back()); ++batch) {
        ASSERT_LT(batch, 20);
        for (int i = 0; i < 100; ++i)
            units.push_back(textAt("o" + std::to_string(10000 + units.size()),
                                   "Place " + std::to_string(units.size() % 10),
                                   -100 - float(units.size()) * 0.01f));
        pass();
    }
    std::vector<LabelUnit*> remaining;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (i % 2 || !held(units[i]))
            units[i]->getParentObject()->removeLabelUnit(units[i]);
        else
            remaining.push_back(units[i]);
    }
    pass();
    std::vector<PageRect> before;
    for (LabelUnit* unit : remaining)
        before.push_back(held(unit)->rect);
    const uint64_t rasterised = renderer->getRasterisedCount();
    LabelUnit* wide = textAt("wide", std::string(120, 'W'));
    pass();
    ASSERT_NE(held(wide), nullptr) << "the long label gets room";
    EXPECT_EQ(pages().getRepackCount(), 1u);
    std::size_t moved = 0;
    for (std::size_t i = 0; i < remaining.size(); ++i) {
        const PageRect& now = held(remaining[i])->rect;
        moved += now.x != before[i].x || now.y != before[i].y;
        EXPECT_EQ(texelsDifferingFromADirectDrawing(remaining[i]), 0) << i;
    }
    EXPECT_GT(moved, 0u);
    EXPECT_EQ(renderer->getRasterisedCount(), rasterised + 1 + moved)
        << "the new picture and each moved one";
    EXPECT_EQ(texelsDifferingFromADirectDrawing(wide), 0);
}

// Switching with labels on screen gives every picture back and drops the arrays; the next pass
// draws them anew.
TEST_P(LabelPageArray, SwitchingGivesEveryPictureBack) {
    LabelUnit* unit = textAt("a", "Label");
    pass();
    ASSERT_EQ(manager->getCellsInUse(), 1u);
    const String arrayName = pages().getPage(0).texture->getName();
    ASSERT_TRUE(TextureManager::getSingleton().resourceExists(arrayName));
    const uint64_t rasterised = renderer->getRasterisedCount();

    manager->setPageArray(GetParam() != PageSwitch::Array);
    manager->setCoverageText(false);
    EXPECT_EQ(manager->getCellsInUse(), 0u);
    pass();
    EXPECT_EQ(renderer->getRasterisedCount(), rasterised + 1);
    const bool stillLayered = GetParam() == PageSwitch::Coverage;
    EXPECT_EQ(pages().isLayered(), stillLayered);
    EXPECT_EQ(pages().getPage(0).kind, TextPageKind::Colour);
    EXPECT_EQ(TextureManager::getSingleton().resourceExists(arrayName), false)
        << "the coverage array went with its store";
    EXPECT_EQ(texelsDifferingFromADirectDrawing(unit), 0);

    // The fixed mode keeps its render buffer whatever the switches say.
    manager->setCellMode(LCM_FIXED);
    manager->setCoverageText(true);
    pass();
    EXPECT_EQ(renderer->getUnitCells().size(), 1u);
    EXPECT_FALSE(renderer->getDrawList().commands[0].layered);
}

TEST_P(LabelPageArray, AnArrayHoldsAGibibyteAtMostAndALimitBeyondItKeepsThePictures) {
    LabelUnit* unit = textAt("a", "Label");
    pass();
    const Texture& array = *pages().getPage(0).texture;
    const uint64_t layerBytes =
        uint64_t(array.getWidth()) * array.getHeight() * (coverage() ? 2u : 4u);
    const uint32 mostLayers = static_cast<uint32>(TextPageArrays::kMaxArrayBytes / layerBytes);
    ASSERT_LT(mostLayers, 2000u) << "the case needs arrays held by their bytes";

    manager->setMaxRenderPages(2000);
    pass();
    const uint64_t rasterised = renderer->getRasterisedCount();
    const Texture& deeper = *pages().getPage(0).texture;
    EXPECT_EQ(deeper.getDepth(), mostLayers);
    ASSERT_NE(held(unit), nullptr);

    // A larger limit finds the array as deep as it may be: nothing is made or drawn again.
    manager->setMaxRenderPages(2047);
    pass();
    EXPECT_EQ(pages().getPage(0).texture.get(), &deeper);
    EXPECT_EQ(renderer->getRasterisedCount(), rasterised);
    EXPECT_NE(held(unit), nullptr);
}

TEST_P(LabelPageArray, TheRenderBufferIsNotWrittenWhilePagesAreLayers) {
    textAt("a", "Label");
    pass();
    try {
        manager->saveRenderBuf();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.getNumber(), Exception::ERR_INVALID_STATE);
        EXPECT_NE(e.getDescription().find("OrvLabelManualRenderTexture010"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Switch, LabelCoverageText, ::testing::Values(PageSwitch::Coverage));
INSTANTIATE_TEST_SUITE_P(Switches, LabelPageArray,
                         ::testing::Values(PageSwitch::Array, PageSwitch::Coverage),
                         [](const ::testing::TestParamInfo<PageSwitch>& info) {
                             return info.param == PageSwitch::Array ? "PageArray" : "Coverage";
                         });

} // namespace
} // namespace Orv
