// The glyph mode's atlas: pictures shared by every unit that shows them, given back least
// recently used first when the atlas is full, scaled to fit a page, given back whole when the
// mode changes; failures as the packed mode reports them.
#include "InstalledFonts.h"
#include "LabelPassFixture.h"
#include "LogCapture.h"

#include "render/GlyphAtlas.h"
#include "render/GlyphAtlasStore.h"
#include "render/TextPageSet.h"
#include "render/TextRasteriser.h"

#include "common/Utf16.h"

#include <memory>

namespace Orv {
namespace {

class GlyphAtlasTest : public LabelPassTest {
protected:
    GlyphAtlasTest() {
        manager->setCellMode(LCM_GLYPHS);
        manager->setSizeMode(LSM_SCREEN_PIXELS);
    }
    const GlyphAtlas& atlas() { return renderer->getGlyphAtlas(); }
    Vector3 pointAt(float x, float y) { return view().rayAt(x / 800, y / 600).getPoint(300); }
    // The top left origin makes (x, y) the corner of the text, so a pick a few pixels right of and
    // below it lands on the unit.
    LabelUnit* textAt(const String& name, float x, float y, const String& words, float size = 20) {
        LabelUnit* unit = objectAt(name, pointAt(x, y))
                              ->createLabelUnitByString("u", words, kFont, size, 0xFFFFFF);
        unit->setOriginType(LabelUnit::LUO_TOP_LEFT);
        return unit;
    }
    /// The drawn quads of `unit`, all of them, in draw order.
    std::vector<uint32> quadsOf(const LabelUnit* unit) {
        // Quads carry no unit, so they are matched by the anchor of their first vertex, four
        // vertices to a quad. This tells units apart as long as their objects stand at different
        // points.
        std::vector<uint32> quads;
        const LabelDrawList& list = renderer->getDrawList();
        for (uint32 q = 0; q < list.quadCount(); ++q) {
            const LabelVertex& v = list.vertices[std::size_t(q) * 4];
            if (v.anchor == renderState(*unit->getParentObject()).derivedPosition)
                quads.push_back(q);
        }
        return quads;
    }
};

TEST_F(GlyphAtlasTest, AGlyphIsDrawnOnceForEveryUnitThatShowsIt) {
    std::vector<LabelUnit*> units;
    // The units step from (10, 10) to (751, 556), inside the 800 x 600 view and at 40 different
    // anchors, as quadsOf needs.
    for (int i = 0; i < 40; ++i)
        units.push_back(textAt("o" + std::to_string(i), 10 + 19.0f * float(i),
                               10 + 14.0f * float(i), i % 2 ? "Label" : "lab"));
    pass();
    // L, a, b, e, l: each a fill and a rim.
    EXPECT_EQ(atlas().getPictureCount(), 10u);
    EXPECT_EQ(atlas().getDrawnCount(), 10u);
    EXPECT_EQ(manager->getCellsInUse(), 40u);
    // One unit of each wording is enough: "lab" gives 6 quads and "Label" gives 10, a rim and a
    // fill for each letter.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(units[i]->getWords());
        const std::vector<uint32> quads = quadsOf(units[i]);
        const std::size_t glyphs = units[i]->getWords().size();
        ASSERT_EQ(quads.size(), 2 * glyphs);
        // Rims of the whole unit, black, before its fills in the unit's colour.
        const LabelDrawList& list = renderer->getDrawList();
        for (std::size_t k = 0; k < quads.size(); ++k) {
            const uint8* colour = list.vertices[std::size_t(quads[k]) * 4].colour;
            const uint8 expected = k < glyphs ? 0 : 255;
            EXPECT_EQ(colour[0], expected) << k;
            EXPECT_EQ(colour[3], 255) << k;
        }
    }
    // The next frames draw nothing new.
    pass();
    // An unchanged count means that nothing was rasterised again, and no dirty rectangles means
    // that no texels wait for upload.
    EXPECT_EQ(atlas().getDrawnCount(), 10u);
    EXPECT_TRUE(renderer->getDrawList().dirtyRects.empty());
}

TEST_F(GlyphAtlasTest, AFullAtlasGivesBackTheLeastRecentlyDrawnAndAUnitWithoutRoomWaitsUnpicked) {
    // One page of glyphs: 128-px capitals and digits with their wide rims take most of it, so
    // the small letters find no room while the capitals are drawn.
    manager->setMaxRenderPages(1);
    LabelUnit* capitals =
        textAt("capitals", 10, 10, "ABCDEF\nGHIJKL\nMNOPQR\nSTUVWX\nYZ0123\n456789", 128);
    capitals->setOutline(ColourValue::Black, 8);
    pass();
    ASSERT_EQ(manager->getCellsInUse(), 1u);
    // Page 0 is the render buffer, so a limit of one page of glyphs shows as a count of two.
    ASSERT_EQ(atlas().getPageCount(), 2u);
    EXPECT_GT(manager->getRenderPageUse(1), 0.5f);
    LabelUnit* small = textAt("small", 10, 300, "abcdef\nghijkl\nmnopqr\nstuvwx\nyz", 128);
    small->setOutline(ColourValue::Black, 8);
    pass();
    // Still one: the capitals keep their place because they are drawn in this pass too, and the
    // small letters hold nothing.
    EXPECT_EQ(manager->getCellsInUse(), 1u);
    EXPECT_EQ(manager->getDrawnObjectNum(), 1u);
    for (int y = 0; y < 600; y += 10)
        for (int x = 0; x < 800; x += 10)
            ASSERT_NE(manager->intersects(x, y), small) << "a unit waiting for room is not picked";
    EXPECT_EQ(manager->intersects(20, 20), capitals);
    EXPECT_EQ(atlas().getPageCount(), 2u) << "no page beyond the limit";

    // Once the capitals are no longer drawn their pictures make room.
    capitals->getParentObject()->setVisible(false);
    // One pass has to do both steps: take the pictures of the hidden capitals back, then draw the
    // small letters in their room.
    pass();
    EXPECT_EQ(manager->getCellsInUse(), 1u) << "the capitals gave theirs back";
    EXPECT_EQ(manager->getDrawnObjectNum(), 1u);
    EXPECT_EQ(manager->intersects(20, 320), small);
    EXPECT_EQ(manager->intersects(20, 20), nullptr);
}

TEST_F(GlyphAtlasTest, AGlyphLargerThanAPageIsScaledIntoItWhole) {
    TexturePtr buffer;
    MaterialPtr material;
    createPageResources("small page", "small page", 64, 64, buffer, material);
    // This atlas stands apart from the renderer's, on a 64 x 64 page that a 128-pixel W cannot fit
    // at its own size.
    GlyphAtlas small(buffer, material, 1, 64);
    TextRasteriser rasteriser;
    std::unique_ptr<uint16_t[]> words(utf8ToUtf16("W")), font(utf8ToUtf16(kFont));
    // The glyphs read below are those of this measurement, so it has to come first.
    rasteriser.measure(words.get(), font.get(), 128, TextFrame::fitted(1023, 1023, 0));
    std::vector<LaidOutGlyph> glyphs;
    rasteriser.laidOutGlyphs(glyphs);
    ASSERT_EQ(glyphs.size(), 1u);
    GlyphKey key;
    key.font = glyphs[0].font;
    key.glyph = glyphs[0].glyph;
    // The same glyph is tried without a rim and with one, since the rim adds to the size that has
    // to be scaled down.
    for (uint16_t rim : {uint16_t(0), uint16_t(16 * 8)}) {
        SCOPED_TRACE(rim);
        key.rim = rim;
        const uint32_t index = small.hold(key, 1);
        ASSERT_NE(index, GlyphAtlas::kNone);
        // An entry keeps two sizes: width is what is shown on screen, rect is the area taken on
        // the page. More than 100 pixels shown from at most 64 texels proves the scaling.
        const GlyphAtlas::Entry& entry = small.entry(index);
        EXPECT_GT(entry.width, 100u) << "shown at its own size";
        EXPECT_LE(entry.rect.width, 64u);
        EXPECT_LE(entry.rect.height, 64u);
        // Ink reaches every side of the picture: nothing is cut.
        const uint8* texels = small.pageTexture(entry.page)->_getPixels();
        // The last column and row of the rectangle are left out. For a rectangle 64 wide, w is 63
        // and the right band covers columns 60 to 62.
        const uint32 w = entry.rect.width - 1, h = entry.rect.height - 1;
        auto inked = [&](uint32 x0, uint32 y0, uint32 x1, uint32 y1) {
            for (uint32 y = y0; y < y1; ++y)
                for (uint32 x = x0; x < x1; ++x)
                    if (texels[(entry.rect.y + y) * 64 + entry.rect.x + x] > 64)
                        return true;
            return false;
        };
        EXPECT_TRUE(inked(0, 0, 3, h));
        EXPECT_TRUE(inked(w - 3, 0, w, h));
        EXPECT_TRUE(inked(0, 0, w, 3));
        EXPECT_TRUE(inked(0, h - 3, w, h));
        // Dropping and clearing lets the next rim start on an empty page; the page is too small to
        // count on room for both.
        small.drop(index, 1);
        small.clear();
    }
    // The page was registered under this name with both managers, so it is removed from both by
    // hand.
    MaterialManager::getSingleton().remove("small page");
    TextureManager::getSingleton().remove("small page");
}

TEST_F(GlyphAtlasTest, SwitchingModesWithLabelsOnScreenGivesEveryPictureBack) {
    for (int i = 0; i < 5; ++i)
        textAt("o" + std::to_string(i), 10, 10 + 30.0f * float(i), "Label " + std::to_string(i));
    pass();
    ASSERT_EQ(manager->getCellsInUse(), 5u);
    // The name is copied because the texture is looked up again after the mode change has removed
    // it.
    const String page = atlas().pageTexture(1)->getName();
    ASSERT_TRUE(TextureManager::getSingleton().getByName(page));
    // The fixture starts in LCM_GLYPHS, so each step is a real change, and the glyph mode is left
    // twice and entered twice.
    for (LabelCellMode mode : {LCM_PACKED, LCM_GLYPHS, LCM_FIXED, LCM_GLYPHS}) {
        SCOPED_TRACE(int(mode));
        manager->setCellMode(mode);
        // The counts are read before the next pass, so it is the switch itself that gives the
        // cells back.
        EXPECT_EQ(manager->getCellsInUse(), 0u);
        EXPECT_EQ(manager->getRenderPageCount(), 1u);
        EXPECT_FALSE(TextureManager::getSingleton().getByName(page)) << "its pages go";
        pass();
        EXPECT_EQ(manager->getCellsInUse(), 5u);
        EXPECT_EQ(manager->getDrawnObjectNum(), 5u);
        // Object o1 starts at (10, 40), so this point is two pixels inside its corner.
        EXPECT_EQ(manager->intersects(12, 42), set->getLabelObject("o1")->getLabelUnit("u"));
    }
}

TEST_F(GlyphAtlasTest, APageThatCannotBeMadeLeavesTheAtlasAsItWas) {
    if (!fontFamilyInstalled("Noto Color Emoji"))
        GTEST_SKIP() << "needs a colour font";
    // The emoji goes to the render buffer, the letter needs a page of its own, whose name a
    // host has taken.
    const String taken = "OrvLabelManualRenderTexture010_glyphs_1";
    TextureManager::getSingleton().createManual(
        taken, ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, TEX_TYPE_2D, 4, 4, 0,
        PF_BYTE_BGRA, TU_STATIC_WRITE_ONLY);
    // The literal is split because a hex escape takes every hex digit that follows: joined, the A
    // would become part of \x80.
    LabelUnit* unit = textAt("o", 10, 10,
                             "\xF0\x9F\x98\x80"
                             "A");
    // Without a rim each of the two characters needs one picture, hence the count of 2 at the end.
    unit->setOutline(ColourValue::Black, 0);
    EXPECT_THROW(pass(), Exception);
    EXPECT_EQ(manager->getCellsInUse(), 0u);
    EXPECT_EQ(atlas().getPageCount(), 1u);
    // The emoji was placed before the letter failed. The failed unit gave up its reference, but
    // the picture stays and can be used again.
    ASSERT_EQ(atlas().getPictureCount(), 1u) << "the emoji stays, held by none";
    EXPECT_EQ(atlas().entry(0).refs, 0u);

    // With the name free again the same unit succeeds in the next pass, with no change made to it.
    TextureManager::getSingleton().remove(taken);
    pass();
    EXPECT_EQ(manager->getCellsInUse(), 1u);
    EXPECT_EQ(atlas().getPictureCount(), 2u);
    EXPECT_EQ(atlas().entry(0).refs, 1u);
    EXPECT_EQ(manager->intersects(12, 12), unit);
}

TEST_F(GlyphAtlasTest, AFontThatIsNotInstalledIsReportedAsInThePackedMode) {
    std::vector<std::vector<std::pair<LogLevel, String>>> logs;
    for (LabelCellMode mode : {LCM_PACKED, LCM_GLYPHS}) {
        SCOPED_TRACE(int(mode));
        manager->setCellMode(mode);
        LogCapture log;
        LabelObject* object = objectAt("missing" + std::to_string(int(mode)), pointAt(100, 100));
        LabelUnit* unit =
            object->createLabelUnitByString("u", "Words", "No Such Family 7", 20, 0xFFFFFF);
        unit->setOriginType(LabelUnit::LUO_TOP_LEFT);
        pass();
        EXPECT_EQ(unit->getWidth(), 1u);
        EXPECT_EQ(unit->getHeight(), 1u);
        EXPECT_EQ(manager->intersects(100, 100), unit) << "its clear picture is picked";
        logs.push_back(log.lines());
        // Both rounds place their text at the same point, so the first object has to go before the
        // second can be picked there.
        set->removeLabelObject(object);
    }
    ASSERT_EQ(logs[0].size(), 1u);
    EXPECT_NE(logs[0][0].second.find("No Such Family 7"), String::npos);
    // This depends on the order of the modes: the packed round comes first and uses up the one
    // report.
    EXPECT_EQ(logs[1].size(), 0u) << "reported once a process, whichever mode";
}

} // namespace
} // namespace Orv
