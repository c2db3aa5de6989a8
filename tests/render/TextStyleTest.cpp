// Font descriptions, outlines, background boxes and colour glyphs as the rasteriser draws them.
#include "InstalledFonts.h"
#include "common/Utf16.h"
#include "render/TextRasteriser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace Orv;

namespace {

// Rows lie a whole cell apart however narrow the drawn text is, so at() and operator== step by
// this and not by the picture's own width.
constexpr size_t kPitch = 4 * TextRasteriser::kCellWidth; // bytes per row of a drawn picture
// Red sits in the lowest byte of a packed colour, so 0x0000FF is red and 0xFF0000 is blue. The
// drawn bytes run the other way, blue first, which is why Pixel lists its members as b, g, r, a.
constexpr unsigned long kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000;

struct Pixel {
    int b, g, r, a;
    bool is(int red, int green, int blue) const { return r == red && g == green && b == blue; }
};

// The buffer spans a whole cell, but just its top left size.width by size.height pixels belong to
// the picture. Loops have to stop at that size, as at() checks no bounds.
struct Picture {
    TextCellSize size;
    std::vector<uint8_t> pixels;

    Pixel at(unsigned x, unsigned y) const {
        // Pixel (2, 1), for example, starts at byte kPitch + 8.
        const uint8_t* p = &pixels[y * kPitch + x * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Text that draws nothing comes back as one transparent pixel and not as 0 x 0, so a check for
    // a zero size would miss it.
    bool empty() const { return size.width == 1 && size.height == 1 && at(0, 0).a == 0; }
    /// Pixels of the picture for which `test` holds.
    template <class Test> unsigned count(Test test) const {
        unsigned n = 0;
        for (unsigned y = 0; y < size.height; ++y)
            for (unsigned x = 0; x < size.width; ++x)
                n += test(at(x, y));
        return n;
    }
    /// The glyphs' weight: the summed coverage of white fill over a black rim.
    unsigned long ink() const {
        // White over black is grey, so the red byte alone tells the coverage: 255 inside a glyph,
        // 0 on the bare rim. Sums compare fairly only between pictures drawn in those two colours.
        unsigned long sum = 0;
        for (unsigned y = 0; y < size.height; ++y)
            for (unsigned x = 0; x < size.width; ++x)
                sum += at(x, y).r;
        return sum;
    }
    bool operator==(const Picture& o) const {
        if (size.width != o.size.width || size.height != o.size.height)
            return false;
        // Rows are compared one at a time over the picture's width, so whatever lies in the rest
        // of the cell has no say.
        for (unsigned y = 0; y < size.height; ++y)
            if (std::memcmp(&pixels[y * kPitch], &o.pixels[y * kPitch], size.width * 4) != 0)
                return false;
        return true;
    }
};

class TextStyleTest : public ::testing::Test {
protected:
    // Draws into a zeroed cell and then measures the same text with the same arguments, so a test
    // that draws also checks that measure() and rasterise() agree on the size.
    Picture draw(const char* words, const char* font, unsigned long colour = kWhite,
                 const TextStyle& style = TextStyle(), float sizePx = 20.0f) {
        std::unique_ptr<uint16_t[]> wideWords(utf8ToUtf16(words));
        std::unique_ptr<uint16_t[]> wideFont(utf8ToUtf16(font));
        Picture picture;
        picture.pixels.assign(kPitch * TextRasteriser::kCellHeight, 0);
        picture.size =
            rasteriser.rasterise(wideWords.get(), wideFont.get(), sizePx, colour,
                                 picture.pixels.data(), kPitch, TextFrame::cell(), style);
        const TextCellSize measured =
            rasteriser.measure(wideWords.get(), wideFont.get(), sizePx, TextFrame::cell(), style);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand
        // in a function that returns a Picture.
        EXPECT_EQ(measured.width, picture.size.width) << "measure agrees with the drawing";
        EXPECT_EQ(measured.height, picture.size.height);
        return picture;
    }
    // The background and the alphas stay at TextStyle's defaults. A width of 0 asks for no rim at
    // all.
    static TextStyle outline(unsigned long colour, float width) {
        TextStyle style;
        style.outlineColour = colour;
        style.outlineWidthPx = width;
        return style;
    }
    static TextStyle box(unsigned long colour, float padding, float radius) {
        TextStyle style;
        style.background = true;
        style.backgroundColour = colour;
        style.paddingPx = padding;
        style.cornerRadiusPx = radius;
        return style;
    }

    TextRasteriser rasteriser;
};

TEST_F(TextStyleTest, FontNamesMayCarryWeightStyleAndStretchWords) {
    // How the picture must relate to its reference. NOTHING stands for a font description that
    // finds no font.
    enum Expect { SAME, HEAVIER, NARROWER, OTHER_SHAPES, NOTHING };
    struct Case {
        const char* font;
        Expect expect;
        const char* reference; // what the picture is compared with
        const char* needs;     // an optional family the case runs with
    } cases[] = {
        {"DejaVu Sans", SAME, "dejavusans", nullptr},
        {"DejaVu Sans Bold", HEAVIER, "DejaVu Sans", nullptr},
        {"dejavu  SANS bold", SAME, "DejaVu Sans Bold", nullptr},
        {"DejaVu Sans Oblique", OTHER_SHAPES, "DejaVu Sans", nullptr},
        {"Noto Serif Italic", OTHER_SHAPES, "Noto Serif", "Noto Serif"},
        {"DejaVu Sans Condensed Bold", NARROWER, "DejaVu Sans Bold", nullptr},
        {"DejaVu Sans 40", SAME, "DejaVu Sans", nullptr},
        {"No Such Family Bold", NOTHING, nullptr, nullptr},
        {"Sans Bold", NOTHING, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        // An absent optional family leaves out its own case; GTEST_SKIP here would end the whole
        // test and lose the cases after it.
        if (c.needs && !fontFamilyInstalled(c.needs)) {
            std::printf("%s is not installed: case '%s' left out\n", c.needs, c.font);
            continue;
        }
        const Picture picture = draw("Gate 7", c.font);
        // These cases have a null reference, so they must leave the loop before it is drawn.
        if (c.expect == NOTHING) {
            EXPECT_TRUE(picture.empty());
            continue;
        }
        const Picture reference = draw("Gate 7", c.reference);
        // A reference that found no font would be one pixel wide, and two such empty pictures
        // would pass as SAME.
        ASSERT_GT(reference.size.width, 40u);
        switch (c.expect) {
        case SAME:
            EXPECT_TRUE(picture == reference);
            break;
        case HEAVIER:
            // More than a quarter heavier: against an ink of 1000 the bold picture needs over
            // 1250.
            EXPECT_GT(picture.ink(), reference.ink() * 5 / 4);
            break;
        case NARROWER:
            // Both sides are scaled to stay in whole numbers: against a reference 100 pixels wide,
            // 94 passes and 95 fails.
            EXPECT_LT(picture.size.width * 100, reference.size.width * 95);
            break;
        case OTHER_SHAPES:
            EXPECT_FALSE(picture == reference);
            // A slanted face moves the ink about but keeps roughly its amount. The 20 % bound
            // tells it from a bold face, which the HEAVIER case expects to gain more than 25 %.
            EXPECT_NEAR(double(picture.ink()), double(reference.ink()), reference.ink() * 0.2);
            break;
        case NOTHING:
            break;
        }
    }
}

TEST_F(TextStyleTest, OutlinesTakeTheirColourAndWidth) {
    const Picture plain = draw("Hello", "DejaVu Sans");
    // Width 1 is the plain rim, in another colour: the same alpha everywhere, red where the
    // plain rim is black outside the glyphs.
    const Picture red1 = draw("Hello", "DejaVu Sans", kWhite, outline(kRed, 1));
    // Equal sizes let one pair of coordinates address the same spot in both pictures below.
    ASSERT_EQ(red1.size.width, plain.size.width);
    ASSERT_EQ(red1.size.height, plain.size.height);
    unsigned rim = 0;
    for (unsigned y = 0; y < plain.size.height; ++y)
        for (unsigned x = 0; x < plain.size.width; ++x) {
            const Pixel p = plain.at(x, y), q = red1.at(x, y);
            ASSERT_EQ(q.a, p.a) << x << ", " << y;
            // Pure black with some alpha is rim that no glyph touches. Pixels where white mixes
            // with the rim are grey and have just their alpha compared.
            if (p.a > 0 && p.is(0, 0, 0)) {
                ++rim;
                EXPECT_TRUE(q.is(255, 0, 0)) << x << ", " << y;
            }
        }
    // Without this the loop could pass by finding no rim pixel to check.
    EXPECT_GT(rim, 100u);

    // Width 0: the glyphs alone, white at their own coverage.
    const Picture bare = draw("Hello", "DejaVu Sans", kWhite, outline(kRed, 0));
    // Edge pixels must read 255, 255, 255 even at partial coverage, so the colour is not
    // multiplied by the alpha.
    EXPECT_EQ(bare.count([](Pixel p) { return p.a > 0 && !p.is(255, 255, 255); }), 0u);
    EXPECT_LT(bare.count([](Pixel p) { return p.a > 0; }),
              plain.count([](Pixel p) { return p.a > 0; }) * 2 / 3);
    EXPECT_LT(bare.size.width, plain.size.width);

    // Wider outlines reach farther and fill more pixels in their colour.
    const auto solidRed = [](Pixel p) { return p.a == 255 && p.is(255, 0, 0); };
    // Each round compares with the one before: width 2 with width 1, then width 3 with width 2.
    unsigned previousWidth = red1.size.width, previousRed = red1.count(solidRed);
    for (float width : {2.0f, 3.0f}) {
        SCOPED_TRACE(width);
        const Picture wide = draw("Hello", "DejaVu Sans", kWhite, outline(kRed, width));
        // One pixel more of outline adds at least one on the left and one on the right.
        EXPECT_GE(wide.size.width, previousWidth + 2);
        EXPECT_GT(wide.count(solidRed), previousRed * 3 / 2);
        // An outline that grew inwards would turn some solid white pixels red and lower this
        // count.
        EXPECT_EQ(wide.count([](Pixel p) { return p.a == 255 && p.is(255, 255, 255); }),
                  red1.count([](Pixel p) { return p.a == 255 && p.is(255, 255, 255); }))
            << "the glyphs keep their fill";
        previousWidth = wide.size.width;
        previousRed = wide.count(solidRed);
    }
}

TEST_F(TextStyleTest, ABackgroundBoxReachesThePaddingBeyondTheText) {
    // Small enough that the box fits the 30-pixel cell.
    const Picture plain = draw("Box", "DejaVu Sans", kWhite, TextStyle(), 12.0f);
    for (float radius : {0.0f, 6.0f}) {
        SCOPED_TRACE(radius);
        const Picture boxed = draw("Box", "DejaVu Sans", kWhite, box(kBlue, 4, radius), 12.0f);
        const unsigned w = boxed.size.width, h = boxed.size.height;
        // A padding of 4 on both sides adds 8. One pixel of slack allows for rounding.
        EXPECT_NEAR(double(w), plain.size.width + 8.0, 1.0);
        EXPECT_NEAR(double(h), plain.size.height + 8.0, 1.0);
        // The box is opaque over the picture but its outermost ring (the quad leaves it out);
        // its middle is blue at the edges and still holds the white text.
        EXPECT_TRUE(boxed.at(w / 2, 1).is(0, 0, 255));
        EXPECT_TRUE(boxed.at(1, h / 2).is(0, 0, 255));
        // The box is pure blue with no red, so the red threshold keeps it out of the count, while
        // the limit of 200 still admits pixels slightly mixed with the rim.
        const auto white = [](Pixel p) { return p.a == 255 && p.r > 200 && p.b > 200; };
        EXPECT_EQ(boxed.count(white), plain.count(white));
        EXPECT_GT(boxed.count(white), 20u);
        const unsigned rounded = radius > 0 ? 1 : 0;
        unsigned seeThrough = 0;
        // The loops leave out the outermost ring, which is not opaque even with square corners.
        for (unsigned y = 1; y + 1 < h; ++y)
            for (unsigned x = 1; x + 1 < w; ++x)
                seeThrough += boxed.at(x, y).a != 255;
        if (rounded) {
            EXPECT_LT(boxed.at(1, 1).a, 64) << "a rounded corner";
            // A corner of radius 6 loses about 36 - 28.3 = 7.7 pixels of area from its square, and
            // partly cut pixels count as well. The bounds therefore allow an average of 8 to 20
            // for each of the four corners.
            EXPECT_GT(seeThrough, 4 * 8u);
            EXPECT_LT(seeThrough, 4 * 20u);
        } else {
            EXPECT_EQ(seeThrough, 0u);
        }
    }
}

TEST_F(TextStyleTest, EachLayerTakesItsAlpha) {
    constexpr unsigned long kGreen = 0x00FF00;
    // Fill, rim and box get three pure colours, so a pixel of the opaque picture tells which layer
    // it shows.
    TextStyle style = box(kBlue, 3, 0);
    style.outlineColour = kGreen;
    style.outlineWidthPx = 2;
    const Picture opaque = draw("Hm", "DejaVu Sans", kRed, style, 14.0f);
    style.fillAlpha = 128;
    style.outlineAlpha = 64;
    style.backgroundAlpha = 192;
    const Picture seeThrough = draw("Hm", "DejaVu Sans", kRed, style, 14.0f);
    ASSERT_EQ(seeThrough.size.width, opaque.size.width);
    ASSERT_EQ(seeThrough.size.height, opaque.size.height);
    // Where the opaque picture shows one layer alone, the other shows it at that layer's alpha
    // over the box at the box's: a over b is a + b (1 - a).
    struct Layer {
        const char* name;
        int r, g, b;
        int alpha;
        unsigned seen = 0;
    } layers[] = {{"fill", 255, 0, 0, 128 + 192 * 127 / 255},
                  {"outline", 0, 255, 0, 64 + 192 * 191 / 255},
                  {"box", 0, 0, 255, 192}};
    for (unsigned y = 0; y < opaque.size.height; ++y)
        for (unsigned x = 0; x < opaque.size.width; ++x) {
            const Pixel p = opaque.at(x, y), q = seeThrough.at(x, y);
            for (Layer& layer : layers)
                if (p.a == 255 && p.is(layer.r, layer.g, layer.b)) {
                    ++layer.seen;
                    EXPECT_NEAR(q.a, layer.alpha, 2) << layer.name << " at " << x << ", " << y;
                }
        }
    // A layer that was never seen alone would otherwise count as correct.
    for (const Layer& layer : layers)
        EXPECT_GT(layer.seen, 10u) << layer.name;

    // Without a box the fill and outline alone.
    TextStyle bare = outline(kGreen, 0);
    bare.fillAlpha = 100;
    const Picture faint = draw("Hm", "DejaVu Sans", kRed, bare, 14.0f);
    // Full coverage gives the fill alpha of 100 itself; 101 leaves one step for rounding.
    EXPECT_EQ(faint.count([](Pixel p) { return p.a > 101; }), 0u);
    EXPECT_GT(faint.count([](Pixel p) { return p.a >= 99 && p.is(255, 0, 0); }), 10u);
}

TEST_F(TextStyleTest, ColourGlyphsKeepTheirOwnColours) {
    if (!fontFamilyInstalled("Noto Color Emoji"))
        GTEST_SKIP() << "no colour emoji font installed (fonts-noto-color-emoji)";
    // U+1F600, a yellow face, after a letter in the fill colour.
    const char* words = "A\xF0\x9F\x98\x80";
    // Two fills show that the face does not take on the text colour: it has to stay yellow under
    // white and under blue.
    for (unsigned long fill : {kWhite, kBlue}) {
        SCOPED_TRACE(fill);
        const Picture picture = draw(words, "DejaVu Sans", fill);
        // Little blue beside much red and green rules out both fills, so the letter adds nothing
        // to this count.
        EXPECT_GT(picture.count(
                      [](Pixel p) { return p.a == 255 && p.r > 200 && p.g > 120 && p.b < 100; }),
                  20u)
            << "yellow pixels of the face";
        if (fill == kBlue) {
            EXPECT_GT(picture.count([](Pixel p) { return p.a == 255 && p.is(0, 0, 255); }), 10u)
                << "the letter in the fill colour";
        }
    }
}

} // namespace
