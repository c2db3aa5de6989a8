// Font size, outline, background, opacity and the depth check as the label tree hands them to the
// renderer.
#include "LabelFixture.h"

#include "Orv/Exception.h"
#include "Orv/Image.h"
#include "Orv/Material.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/TextureManager.h"
#include "render/LabelRenderer.h"
#include "render/TextRasteriser.h"

#include <cmath>
#include <functional>

using namespace Orv;

namespace {

// Gives each test one white text unit, "u", in object "o" of set "set", 10 units along -z. The
// tests change the unit and read the effect at one of four places: its getters, the style the
// renderer derives from it, the count of rasterised pictures, or the recorded draws.
class LabelStyleTest : public LabelFixture {
protected:
    LabelStyleTest() {
        set = manager->createLabelSet("set");
        node->attachObject(set);
        LabelObject* object = set->createLabelObject("o");
        object->setPosition(0, 0, -10);
        unit = object->createLabelUnitByString("u", "Styled", "DejaVu Sans", 12, 0xFFFFFF);
    }
    // Sizes, the rasterised count and the draws follow a change only once a frame has run, so
    // tests call this between a setter and such a reading.
    void frame() { root.renderOneFrame(); }

    LabelSet* set;
    LabelUnit* unit;
};

TEST_F(LabelStyleTest, BadValuesAreRefusedAndLeaveTheUnitAsItWas) {
    // The starting values differ from every argument in the cases below, so a setter that stored
    // part of its input before throwing would show. They are also exact in binary, which allows
    // comparing floats for equality.
    unit->setOutline(0x00FF00, 2);
    unit->setBackground(0x0000FF, 3, 4);
    unit->setOpacity(0.25f);
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* name;
        // Wrapped so that the call runs inside the try block of the loop and not while the table
        // is built.
        std::function<void()> call;
    } cases[] = {
        {"outline -1", [&] { unit->setOutline(0, -1); }},
        {"outline 8.5", [&] { unit->setOutline(0, 8.5f); }},
        {"outline NaN", [&] { unit->setOutline(0, nan); }},
        {"padding -0.5", [&] { unit->setBackground(0, -0.5f, 0); }},
        {"padding infinite", [&] { unit->setBackground(0, inf, 0); }},
        {"radius NaN", [&] { unit->setBackground(0, 0, nan); }},
        {"opacity -0.01", [&] { unit->setOpacity(-0.01f); }},
        {"opacity 1.01", [&] { unit->setOpacity(1.01f); }},
        {"opacity NaN", [&] { unit->setOpacity(nan); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getNumber(), Exception::ERR_INVALIDPARAMS);
            EXPECT_NE(e.getDescription().find("'u'"), String::npos) << e.getDescription();
        }
        // In "outline 8.5" the colour 0 is valid and only the width is bad, yet the colour must
        // still read 0x00FF00: a setter has to check all its arguments before it stores one. The
        // values are not set again between cases, so a leak would fail the later cases as well.
        EXPECT_EQ(unit->getOutlineColour(), 0x00FF00u);
        EXPECT_EQ(unit->getOutlineWidth(), 2.0f);
        EXPECT_EQ(unit->getBackgroundPadding(), 3.0f);
        EXPECT_EQ(unit->getBackgroundCornerRadius(), 4.0f);
        EXPECT_EQ(unit->getOpacity(), 0.25f);
    }
}

TEST_F(LabelStyleTest, ColoursOfComponentsTakeTheirBytesAndAlpha) {
    LabelRenderer& drawer = renderer();
    const ColourValue skyBlue(0.25f, 0.88f, 1.0f);
    unit->setColor(skyBlue);
    // Components are scaled by 255 and rounded to the nearest byte: 0.25 gives 63.75, so 0x40;
    // 0.88 gives 224.4, so 0xE0; 1.0 gives 0xFF.
    EXPECT_EQ(LabelTestAccess::color(unit), 0xFFE040u) << "red in the low byte";
    unit->setOutline(ColourValue(0, 0, 0.5f, 0.25f), 2);
    unit->setBackground(ColourValue(1, 0.5f, 0, 0.75f), 3, 4);
    // Blue 0.5 is 127.5, rounded up to 0x80, and lands in the third byte. The colour getters carry
    // no alpha, which is why the alphas are read from the text style instead.
    EXPECT_EQ(unit->getOutlineColour(), 0x800000u);
    EXPECT_EQ(unit->getBackgroundColour(), 0x0080FFu);
    TextStyle style = drawer.textStyleOf(*unit);
    EXPECT_EQ(style.fillAlpha, 255);
    // 0.25 * 255 = 63.75 becomes 64, and 0.75 * 255 = 191.25 becomes 191.
    EXPECT_EQ(style.outlineAlpha, 64);
    EXPECT_EQ(style.backgroundAlpha, 191);

    unit->setColor(ColourValue(1, 1, 1, 0.5f));
    EXPECT_EQ(drawer.textStyleOf(*unit).fillAlpha, 128);
    // Out of range or not a number: refused, nothing changed.
    for (const ColourValue& bad : {ColourValue(1.5f, 0, 0), ColourValue(0, -0.1f, 0),
                                   ColourValue(0, 0, std::nanf("")), ColourValue(0, 0, 0, 2)}) {
        // Each bad colour breaks another component: red above 1, green below 0, blue not a number,
        // alpha above 1. A NaN makes both `< 0` and `> 1` false, so it needs a check that fails on
        // unordered values.
        EXPECT_THROW(unit->setColor(bad), Exception);
        // The width 1 is valid and differs from the stored 2, as the padding 1 below differs from
        // the stored 3, so the checks after the loop notice a number kept from a refused call.
        EXPECT_THROW(unit->setOutline(bad, 1), Exception);
        EXPECT_THROW(unit->setBackground(bad, 1, 1), Exception);
        EXPECT_THROW(
            unit->getParentObject()->createLabelUnitByString("bad", "Bad", "DejaVu Sans", 12, bad),
            Exception);
    }
    // A refused creation must not leave a unit registered under its name.
    EXPECT_EQ(unit->getParentObject()->getLabelUnit("bad"), nullptr);
    EXPECT_EQ(LabelTestAccess::color(unit), 0xFFFFFFu);
    style = drawer.textStyleOf(*unit);
    EXPECT_EQ(style.fillAlpha, 128);
    EXPECT_EQ(style.outlineAlpha, 64);
    EXPECT_EQ(unit->getOutlineWidth(), 2.0f);
    EXPECT_EQ(unit->getBackgroundPadding(), 3.0f);

    // The byte forms are opaque.
    unit->setColor(0x00FFFF);
    unit->setOutline(0x000000, 1);
    unit->setBackground(0x000000, 0, 0);
    // The outline and the background had alphas 64 and 191 and the fill 128, so 255 shows that the
    // byte forms overwrite an earlier alpha and do not keep it.
    style = drawer.textStyleOf(*unit);
    EXPECT_EQ(style.fillAlpha, 255);
    EXPECT_EQ(style.outlineAlpha, 255);
    EXPECT_EQ(style.backgroundAlpha, 255);

    LabelUnit* made = unit->getParentObject()->createLabelUnitByString(
        "made", "Made", "DejaVu Sans", 12, ColourValue(1, 0, 0, 0.5f));
    EXPECT_EQ(LabelTestAccess::color(made), 0x0000FFu);
    EXPECT_EQ(drawer.textStyleOf(*made).fillAlpha, 128);
}

TEST_F(LabelStyleTest, OneFontSizeRuleForTheFactoryAndTheSetter) {
    // Rasterises the unit once beforehand, so that a later change of the count could only come
    // from a refused size.
    frame();
    const unsigned long long drawn = manager->getRasterisedCount();
    LabelObject* object = unit->getParentObject();
    const float nan = std::nanf(""), inf = INFINITY;
    // Negative zero compares equal to zero and is refused like it, but the message keeps its sign.
    const struct {
        float size;
        const char* shown; ///< in the message
    } refused[] = {{nan, "nan"},    {-1, "-1"},       {0, "0"},
                   {-0.0f, "-0"},   {inf, "inf"},     {-inf, "-inf"},
                   {1e6f, "1e+06"}, {1e38f, "1e+38"}, {1024.5f, "1024.5"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.shown);
        // Counts units across the program, so a unit that the factory made and then lost when it
        // threw would be noticed even though the object does not list it.
        const unsigned units = LabelUnit::getCount();
        // Way 0 is the factory with a unit name, way 1 the factory without one, way 2 the setter;
        // all three must throw the same error.
        for (int how = 0; how < 3; ++how) {
            try {
                if (how == 0)
                    object->createLabelUnitByString("v", "Sized", "DejaVu Sans", c.size, 0);
                else if (how == 1)
                    object->createLabelUnitByString("Sized", "DejaVu Sans", c.size, 0);
                else
                    unit->setFontSize(c.size);
                ADD_FAILURE() << "accepted by way " << how;
            } catch (const Exception& e) {
                EXPECT_EQ(e.getNumber(), Exception::ERR_INVALIDPARAMS);
                // The space after the number ends the match, so that "0" is not found in a message
                // about 0.5.
                EXPECT_NE(e.getDescription().find(String("font size ") + c.shown + " "),
                          String::npos)
                    << e.getDescription();
            }
        }
        EXPECT_EQ(LabelUnit::getCount(), units) << "no unit made";
        EXPECT_EQ(object->numLabelUnits(), 1u);
        EXPECT_EQ(unit->getFontSize(), 12.0f);
    }
    frame();
    EXPECT_EQ(manager->getRasterisedCount(), drawn) << "a refused size redraws nothing";
    // A taken name returns its unit whatever the size; the limits themselves are sizes.
    EXPECT_EQ(object->createLabelUnitByString("u", "w", "DejaVu Sans", nan, 0), unit);
    // No frame follows, so these sizes are only stored and read back; nothing is drawn at them.
    EXPECT_EQ(object->createLabelUnitByString("tiny", "w", "f", 1e-3f, 0)->getFontSize(), 1e-3f);
    unit->setFontSize(LabelUnit::kMaxFontSize);
    EXPECT_EQ(unit->getFontSize(), LabelUnit::kMaxFontSize);
}

TEST_F(LabelStyleTest, ANewFontSizeRedrawsTheUnitAsNewWordsDo) {
    frame();
    const unsigned smallWidth = unit->getWidth(), smallHeight = unit->getHeight();
    const unsigned long long drawn = manager->getRasterisedCount();
    unit->setFontSize(20);
    // Checked before the next frame: the setter itself drops the unit's entry.
    EXPECT_EQ(LabelTestAccess::renderer(manager)->getUnitCells().count(unit), 0u)
        << "the cell is given back at once";
    frame();
    EXPECT_EQ(manager->getRasterisedCount(), drawn + 1);
    // The bounds are loose because the exact extents depend on the font; a step from 12 to 20
    // clearly exceeds them.
    EXPECT_GT(unit->getWidth(), smallWidth + 10);
    EXPECT_GT(unit->getHeight(), smallHeight + 4);
    const unsigned width = unit->getWidth();
    unit->setFontSize(20);
    frame();
    // Counted from before the first change: one redraw for each setFontSize call, as the setter
    // does not skip an equal value.
    EXPECT_EQ(manager->getRasterisedCount(), drawn + 2) << "the same size draws anew too";
    EXPECT_EQ(unit->getWidth(), width);
}

TEST_F(LabelStyleTest, OutlineAndBackgroundRedrawTheUnitAndSizeItsQuad) {
    frame();
    const unsigned plainWidth = unit->getWidth(), plainHeight = unit->getHeight();
    const unsigned long long drawn = manager->getRasterisedCount();
    unit->setBackground(0x202020, 5, 3);
    frame();
    EXPECT_EQ(manager->getRasterisedCount(), drawn + 1);
    // A padding of 5 lies on both sides, so each dimension grows by 10; the tolerance of 1 leaves
    // room for rounding to whole pixels.
    EXPECT_NEAR(double(unit->getWidth()), plainWidth + 10.0, 1.0);
    EXPECT_NEAR(double(unit->getHeight()), plainHeight + 10.0, 1.0);
    const unsigned boxedWidth = unit->getWidth();
    unit->setOutline(0xFFFFFF, 3);
    frame();
    EXPECT_EQ(manager->getRasterisedCount(), drawn + 2);
    // With a box present the outline of 3 widens the picture by about 4, not by 6, so it is not
    // simply added on both sides of the box.
    EXPECT_NEAR(double(unit->getWidth()), boxedWidth + 4.0, 1.0);
    // The quad is the picture's size: the box and the outline are part of what is picked.
    const DrawRecord& draw = renderSystem().getDraws().back();
    ASSERT_EQ(draw.positions.size(), 4u);
    // At this object's distance one label pixel spans 0.01 world units, so a picture 60 pixels
    // wide gives an edge of 0.6 between corners 0 and 1.
    EXPECT_NEAR(draw.positions[1].x - draw.positions[0].x, unit->getWidth() * 0.01, 1e-4);
}

TEST_F(LabelStyleTest, ThePackedModeMakesRoomForTheWholeBox) {
    manager->setCellMode(LCM_PACKED);
    unit->setWords("A taller styled line");
    unit->setFontName("DejaVu Sans Bold");
    frame();
    const unsigned plainWidth = unit->getWidth(), plainHeight = unit->getHeight();
    // A precondition of the test: with 8 pixels of padding above and below, the box must be taller
    // than a fixed cell, or the heights below would prove nothing about the packed mode.
    ASSERT_GT(plainHeight + 16, TextRasteriser::kCellHeight);
    unit->setBackground(0x202020, 8, 6);
    frame();
    EXPECT_NEAR(double(unit->getWidth()), plainWidth + 16.0, 1.0);
    EXPECT_NEAR(double(unit->getHeight()), plainHeight + 16.0, 1.0);
}

TEST_F(LabelStyleTest, OpacityGoesIntoTheVertexColoursWithoutARedraw) {
    frame();
    ASSERT_EQ(renderSystem().getDraws().size(), 1u);
    EXPECT_EQ(renderSystem().getDraws()[0].colours, std::vector<uint32>(4, 0xFFFFFFFFu));
    const unsigned long long drawn = manager->getRasterisedCount();
    unit->setOpacity(0.5f);
    frame();
    // The count stays put because opacity is applied to the quad's vertices and not to the stored
    // picture.
    EXPECT_EQ(manager->getRasterisedCount(), drawn);
    ASSERT_EQ(renderSystem().getDraws().size(), 1u);
    // Bytes R, G, B, A in memory: white at alpha 128.
    EXPECT_EQ(renderSystem().getDraws()[0].colours, std::vector<uint32>(4, 0x80FFFFFFu));
}

TEST_F(LabelStyleTest, ADepthCheckedSetDrawsTextAndPicturesWithPassesTestedAtTheAnchor) {
    // An opaque white 16 x 16 picture, 4 bytes a pixel, registered by hand under the name the
    // picture unit asks for, so no image file is needed.
    std::vector<uint8> pixels(16 * 16 * 4, 0xFF);
    Image image;
    image.loadDynamicImage(pixels.data(), 16, 16, PF_BYTE_RGBA);
    TextureManager::getSingleton().loadImage(
        "picture", ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, image);
    LabelSet* checked = manager->createLabelSet("checked");
    node->attachObject(checked);
    LabelObject* object = checked->createLabelObject("o");
    // Twice as far as the plain set's object, which fixes the order of the draws: this set comes
    // first.
    object->setPosition(0, 0, -20);
    ASSERT_NE(object->createLabelUnitByImgFile("a picture", "picture"), nullptr);
    object->createLabelUnitByString("b text", "Checked", "DejaVu Sans", 12, 0xFFFFFF);
    EXPECT_FALSE(checked->getDepthCheck());
    checked->setDepthCheck(true);

    // The second round shows that the passes stay the same when frames repeat, and lets the count
    // at the end reveal a pass added per frame.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        frame();
        const std::vector<DrawRecord>& draws = renderSystem().getDraws();
        ASSERT_EQ(draws.size(), 3u);
        // Farthest first: the checked set's picture and text, then the plain set's text.
        const String names[] = {"picture", LabelRenderer::kMaterialName,
                                LabelRenderer::kMaterialName};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(draws[i].materialName, names[i]);
            // Draws 1 and 2 share a material but use different passes of it: only the checked
            // set's draws test depth at the origin. The ordinary depth test per fragment and depth
            // writing stay off for all three.
            EXPECT_EQ(draws[i].pass->getDepthCheckAtOrigin(), i < 2);
            EXPECT_FALSE(draws[i].pass->getDepthCheckEnabled());
            EXPECT_FALSE(draws[i].pass->getDepthWriteEnabled());
            EXPECT_EQ(draws[i].pass->getSceneBlending(), SBT_TRANSPARENT_ALPHA);
        }
        EXPECT_EQ(draws[0].pass->getTextureUnitState(0)->getTextureName(), "picture");
        EXPECT_EQ(draws[1].pass->getTextureUnitState(0)->getTextureName(),
                  LabelRenderer::kTextureName);
    }
    // One plain pass and one tested pass, still two after both frames.
    EXPECT_EQ(renderer().getBufferMaterial()->getTechnique(0)->getNumPasses(), 2u)
        << "the tested pass is made once";
}

} // namespace
