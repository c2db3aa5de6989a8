/*
 * Checks the pictures and sizes that TextRasteriser gives, first in its fixed cell and then in
 * frames with fitting, wrapping and an ellipsis. The draw helpers turn UTF-8 into UTF-16, draw
 * into a buffer filled with a sentinel and check that exactly the returned box was written, so the
 * tests that draw through them check this as well. Sizes and outlines are compared with layouts
 * made directly with Pango and cairo. The tests share the suite's rasteriser, so a picture must
 * not depend on what was drawn before it.
 */
#include "render/TextRasteriser.h"
#include "InstalledFonts.h"
#include "RasteriserSuite.h"
#include "common/Utf16.h"

#include <pango/pangocairo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// That is 1024 pixels, far wider than a cell, so a row that runs on too far lands on sentinels
// instead of in the next row.
constexpr size_t kPitch = 4096;     // bytes per row of the render buffer
constexpr unsigned kRows = 34;      // a few rows more than a cell, to catch overruns
constexpr uint8_t kSentinel = 0xA5; // in all four bytes never drawn: a rim pixel is black
constexpr unsigned long kWhite = 0x00FFFFFF;

// The members follow the order of the bytes in the buffer, so initialisers list blue first: opaque
// red is {0, 0, 255, 255}.
struct Pixel {
    unsigned b, g, r, a;
};

/// Cases in fonts beyond the required DejaVu families run where those fonts are installed.
bool installed(const char* family) {
    const bool found = fontFamilyInstalled(family);
    if (!found)
        std::printf("font family %s is not installed: its case is left out\n", family);
    return found;
}

struct Cell {
    TextCellSize size;
    std::vector<uint8_t> buffer;

    // A pixel takes four bytes: (2, 1) starts at byte 4096 + 8 = 4104.
    Pixel at(unsigned x, unsigned y) const {
        const uint8_t* p = &buffer[y * kPitch + x * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // All four bytes have to match. A fill colour that came out as the sentinel in every byte
    // would be taken for an unwritten pixel.
    bool isSentinel(unsigned x, unsigned y) const {
        const Pixel p = at(x, y);
        return p.b == kSentinel && p.g == kSentinel && p.r == kSentinel && p.a == kSentinel;
    }
};

class TextRasteriserTest : public RasteriserSuite {
protected:
    /// Draws into a sentinel-filled buffer with the render buffer's pitch and checks that
    /// exactly the returned box was written.
    static Cell draw(const char* words, const char* font, float sizePx,
                     unsigned long colour = kWhite) {
        // Null words or a null font are handed on as null, so that the tests can see what the
        // rasteriser does with them.
        std::unique_ptr<uint16_t[]> wideWords(words ? utf8ToUtf16(words) : nullptr);
        std::unique_ptr<uint16_t[]> wideFont(font ? utf8ToUtf16(font) : nullptr);
        Cell cell;
        cell.buffer.assign(kPitch * kRows, kSentinel);
        // No frame is passed, so the default one applies, and expectOnlyBoxWritten holds the
        // result to the size of a cell.
        cell.size = sRasteriser->rasterise(wideWords.get(), wideFont.get(), sizePx, colour,
                                           cell.buffer.data(), kPitch);
        expectOnlyBoxWritten(cell);
        return cell;
    }

    static void expectOnlyBoxWritten(const Cell& cell) {
        // A text with nothing to draw still gives one transparent pixel, so a size is never zero.
        EXPECT_GE(cell.size.width, 1u);
        EXPECT_GE(cell.size.height, 1u);
        EXPECT_LE(cell.size.width, TextRasteriser::kCellWidth);
        EXPECT_LE(cell.size.height, TextRasteriser::kCellHeight);
        unsigned outside = 0, unwritten = 0;
        for (unsigned y = 0; y < kRows; ++y)
            for (unsigned x = 0; x < kPitch / 4; ++x) {
                const bool inBox = x < cell.size.width && y < cell.size.height;
                // Equal values are the two faults: a sentinel inside the box was left unwritten,
                // and a changed pixel outside it was written beyond the box. The other two
                // combinations are as they should be.
                if (inBox == cell.isSentinel(x, y))
                    ++(inBox ? unwritten : outside);
            }
        EXPECT_EQ(outside, 0u) << "pixels written outside the box";
        EXPECT_EQ(unwritten, 0u) << "pixels of the box left unwritten";
    }

    // Looks only inside the returned box, since the sentinel around it has a non-zero alpha.
    static bool isTransparent(const Cell& cell) {
        for (unsigned y = 0; y < cell.size.height; ++y)
            for (unsigned x = 0; x < cell.size.width; ++x)
                if (cell.at(x, y).a != 0)
                    return false;
        return true;
    }
};

/// Runs of fully covered fill pixels in row y: [first, last] column pairs.
std::vector<std::pair<unsigned, unsigned>> fillRuns(const Cell& cell, unsigned y, Pixel fill) {
    std::vector<std::pair<unsigned, unsigned>> runs;
    for (unsigned x = 0; x < cell.size.width; ++x) {
        const Pixel p = cell.at(x, y);
        // The match is exact, so a pixel mixed with the rim or not fully covered ends a run.
        const bool isFill = p.a == 255 && p.r == fill.r && p.g == fill.g && p.b == fill.b;
        if (!isFill)
            continue;
        // A column that directly follows the last run extends it: columns 3, 4, 5 and 9 give [3,
        // 5] and [9, 9].
        if (!runs.empty() && runs.back().second + 1 == x)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

/// A row through the upper half of the stems of "HHH", a few rows below the rim over their tops.
unsigned stemRow(const Cell& cell) {
    // The first row with an opaque pixel lies at the tops of the letters, and four rows further
    // down is well inside the stems. If no pixel is opaque the result is 0, which no found row can
    // give.
    for (unsigned y = 0; y < cell.size.height; ++y)
        for (unsigned x = 0; x < cell.size.width; ++x)
            if (cell.at(x, y).a == 255)
                return y + 4;
    return 0;
}

TEST_F(TextRasteriserTest, StemIsFilledRimmedInBlackOnTransparent) {
    const Cell cell = draw("HHH", "DejaVu Sans", 24.0f);
    EXPECT_GE(cell.size.width, 45u);
    EXPECT_LE(cell.size.width, 60u);
    EXPECT_GE(cell.size.height, 26u);
    const unsigned y = stemRow(cell);
    // A result of 0 means that nothing opaque was drawn, and exactly 4 that the letters touch the
    // top row.
    ASSERT_GT(y, 4u);
    const auto runs = fillRuns(cell, y, {255, 255, 255, 255});
    ASSERT_EQ(runs.size(), 6u) << "two stems per H";
    // The right stem of the first H, seen from the counter of the H.
    const unsigned stemLeft = runs[1].first;
    // Starts just left of the first fully filled column and walks left until no white is left,
    // which is the rim. It stops at the left stem at the latest, so x cannot run below 0.
    unsigned x = stemLeft - 1;
    while (x > runs[0].second && cell.at(x, y).r != 0)
        --x; // the stem's anti-aliased edge, partly filled
    const Pixel rim = cell.at(x, y);
    EXPECT_EQ(rim.r + rim.g + rim.b, 0u);
    EXPECT_GE(rim.a, 128u) << "the rim is solid one pixel outside the glyph";
    // At most one partly filled column may lie between the stem and its rim.
    EXPECT_LE(stemLeft - x, 2u);
    // Halfway between the two stems the rim of neither is in reach, so nothing may be drawn there.
    const Pixel counter = cell.at((runs[0].second + runs[1].first) / 2, y);
    EXPECT_EQ(counter.a, 0u) << "the middle of the H is transparent";
    // The line's box leaves room above capitals, and the rim takes only the row next to the
    // letters, so row 1 stays empty.
    for (unsigned column = 0; column < cell.size.width; ++column)
        EXPECT_EQ(cell.at(column, 1).a, 0u) << "above the capitals, x " << column;
}

TEST_F(TextRasteriserTest, FillColourHasRedInTheLowByteAndIsOpaque) {
    struct Case {
        const char* name;
        unsigned long colour;
        Pixel fill;
    };
    // In the mixed colour 0xFF2080C0 the low byte 0xC0 is red, 0x80 green and 0x20 blue, which
    // gives the bytes {0x20, 0x80, 0xC0}. The top byte has no effect: 0x80 there still gives an
    // alpha of 255.
    const Case cases[] = {
        {"red", 0x000000FF, {0, 0, 255, 255}},
        {"blue", 0x00FF0000, {255, 0, 0, 255}},
        {"top byte ignored", 0x80FFFFFF, {255, 255, 255, 255}},
        {"mixed", 0xFF2080C0, {0x20, 0x80, 0xC0, 255}},
        {"black", 0x00000000, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        const Cell cell = draw("HHH", "DejaVu Sans", 24.0f, c.colour);
        // With black text the opaque part of the rim matches the fill as well. It only widens the
        // run of its own stem, so there are still six.
        const auto runs = fillRuns(cell, stemRow(cell), c.fill);
        ASSERT_EQ(runs.size(), 6u) << c.name;
        // Run 2 is the left stem of the second H. Its middle column is away from both edges, so it
        // must show the pure fill.
        const Pixel centre = cell.at((runs[2].first + runs[2].second) / 2, stemRow(cell));
        EXPECT_EQ(centre.r, c.fill.r) << c.name;
        EXPECT_EQ(centre.g, c.fill.g) << c.name;
        EXPECT_EQ(centre.b, c.fill.b) << c.name;
        EXPECT_EQ(centre.a, 255u) << c.name;
    }
}

TEST_F(TextRasteriserTest, ClipsToTheCell) {
    const Cell wide = draw("A label far too long for one cell", "DejaVu Sans", 20.0f);
    // One side is cut without changing the other: the long text fills the width and keeps the
    // height of a single line, and the large letters below fill the height and keep their own
    // width.
    EXPECT_EQ(wide.size.width, 128u);
    EXPECT_GE(wide.size.height, 20u);
    EXPECT_LE(wide.size.height, 27u);
    const Cell tall = draw("Hg", "DejaVu Sans", 60.0f);
    EXPECT_EQ(tall.size.height, 30u);
    EXPECT_GE(tall.size.width, 60u);
    EXPECT_LE(tall.size.width, 90u);
    EXPECT_FALSE(isTransparent(tall));
}

TEST_F(TextRasteriserTest, FamilyNamesMatchIgnoringCaseAndBlanks) {
    const Cell reference = draw("Ωμέγα Юг", "DejaVu Sans", 20.0f);
    // An unmatched family gives a 1 x 1 picture, and pictures of that kind would all be equal.
    // This makes sure that the reference holds real text.
    ASSERT_GT(reference.size.width, 40u);
    for (const char* name : {"dejavu sans", "DEJAVUSANS", " DejaVu  Sans "}) {
        const Cell cell = draw("Ωμέγα Юг", name, 20.0f);
        // Whole buffers are compared, sentinels included, so equal buffers also mean equal sizes.
        EXPECT_EQ(cell.buffer, reference.buffer) << name;
    }
    // A different family must change the picture; otherwise the matches above would prove nothing
    // about the name.
    const Cell serif = draw("Ωμέγα Юг", "DejaVu Serif", 20.0f);
    EXPECT_NE(serif.buffer, reference.buffer);
}

TEST_F(TextRasteriserTest, UnknownFamilyDrawsNothing) {
    // "Sans" is a generic alias that fontconfig would resolve to some font, and "DejaVu" is only
    // the start of installed names. Neither may be replaced by a similar family.
    for (const char* name : {"No Such Family", "Sans", "DejaVu", ""}) {
        const Cell cell = draw("HHH", name, 20.0f);
        EXPECT_EQ(cell.size.width, 1u) << name;
        EXPECT_EQ(cell.size.height, 1u) << name;
        EXPECT_EQ(cell.at(0, 0).a, 0u) << name;
    }
    // A known family right after an unknown one is drawn again.
    EXPECT_GT(draw("HHH", "DejaVu Sans", 20.0f).size.width, 1u);
}

TEST_F(TextRasteriserTest, BadInputGivesDefinedResults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The table below keeps a pointer into this string, so it must stay alive and unchanged while
    // the cases run.
    const std::string huge(100000, 'W');
    struct Case {
        const char* name;
        const char* words;
        const char* font;
        float size;
        // True if the picture must have visible ink, false if it must be a single transparent
        // pixel.
        bool drawn;
    };
    const Case cases[] = {
        {"null words", nullptr, "DejaVu Sans", 20.0f, false},
        {"null font", "HHH", nullptr, 20.0f, false},
        {"empty words", "", "DejaVu Sans", 20.0f, false},
        {"zero size", "HHH", "DejaVu Sans", 0.0f, false},
        {"negative size", "HHH", "DejaVu Sans", -12.0f, false},
        {"NaN size", "HHH", "DejaVu Sans", nan, false},
        {"minus infinity", "HHH", "DejaVu Sans", -inf, false},
        {"tiny size", "HHH", "DejaVu Sans", 1e-6f, true},
        {"huge size", "HHH", "DejaVu Sans", 10000.0f, true},
        {"infinite size", "HHH", "DejaVu Sans", inf, true},
        {"100000 characters", huge.c_str(), "DejaVu Sans", 20.0f, true},
        {"invalid UTF-8", "\xFF\xC0 \xED\xA0\x80", "DejaVu Sans", 20.0f, true},
        {"several lines", "one\ntwo\nthree", "DejaVu Sans", 20.0f, true},
    };
    for (const Case& c : cases) {
        const Cell cell = draw(c.words, c.font, c.size);
        if (!c.drawn) {
            EXPECT_EQ(cell.size.width, 1u) << c.name;
            EXPECT_EQ(cell.size.height, 1u) << c.name;
            EXPECT_EQ(cell.at(0, 0).a, 0u) << c.name;
        } else {
            EXPECT_FALSE(isTransparent(cell)) << c.name;
        }
    }
    // Width and height stop at the cell however long the text is: 100000 letters give 128 columns,
    // and three lines at 20 px give 30 rows.
    EXPECT_EQ(draw(huge.c_str(), "DejaVu Sans", 20.0f).size.width, 128u);
    EXPECT_EQ(draw("one\ntwo\nthree", "DejaVu Sans", 20.0f).size.height, 30u);
    EXPECT_EQ(draw("HHH", "DejaVu Sans", 10000.0f).buffer,
              draw("HHH", "DejaVu Sans", 128.0f).buffer)
        << "sizes beyond 128 px are drawn at 128 px";
    const Cell blank = draw("   ", "DejaVu Sans", 20.0f);
    // Spaces have an advance but no ink: the box has a width, and no rim may be drawn for them.
    EXPECT_GT(blank.size.width, 1u) << "spaces are measured";
    EXPECT_TRUE(isTransparent(blank));
}

/// A Pango layout of its own on a canvas of the given size, set up as the rasteriser's is.
struct TestLayout {
    // Members are initialised in the order they are declared, so the surface exists before the
    // cairo context that draws on it, and the font map before the Pango context.
    cairo_surface_t* surface;
    cairo_t* cr;
    PangoFontMap* fontMap = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(fontMap);
    PangoLayout* layout = nullptr;

    TestLayout(int width, int height, const char* words, const char* font, float sizePx)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          cr(cairo_create(surface)) {
        pango_cairo_update_context(cr, context);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        // The layout is created only after the context has its target and font options, so it
        // needs no notice of a changed context.
        layout = pango_layout_new(context);
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, font);
        pango_font_description_set_absolute_size(description, sizePx * PANGO_SCALE);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_text(layout, words, -1);
    }
    ~TestLayout() {
        g_object_unref(layout);
        g_object_unref(context);
        g_object_unref(fontMap);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

TEST_F(TextRasteriserTest, SizeIsTheLaidOutBoxPlusOne) {
    // Words whose glyphs and rim lie inside the line's logical box, which is then the measure.
    struct Case {
        const char* words;
        const char* font;
        float size;
    };
    const Case cases[] = {
        {"HHH", "DejaVu Sans", 24.0f},
        {"Mill Road", "DejaVu Sans", 18.0f},
        {"MOON 1", "Noto Sans", 12.0f},
    };
    for (const Case& c : cases) {
        if (!installed(c.font))
            continue;
        // Only the extents are read and nothing is drawn, so a canvas of 8 x 8 will do for any
        // text.
        const TestLayout test(8, 8, c.words, c.font, c.size);
        PangoRectangle logical;
        pango_layout_get_extents(test.layout, nullptr, &logical);
        const Cell cell = draw(c.words, c.font, c.size);
        // Extents are in units of 1/1024 pixel and the sum is cut down to a whole number: 54784
        // units are 53.5 pixels, plus 1 is 54.5, which gives 54.
        EXPECT_EQ(cell.size.width, unsigned(double(logical.width) / PANGO_SCALE + 1.0)) << c.words;
        EXPECT_EQ(cell.size.height, unsigned(double(logical.height) / PANGO_SCALE + 1.0))
            << c.words;
    }
}

// The outline is grown from the glyph coverage; it must look like stroking the glyph outlines
// with a 2-pixel black pen and filling them, drawn here on a canvas large enough to clip nothing.
struct Reference {
    static constexpr int kMargin = 16;
    // A cell with the margin on each side: 160 x 62 pixels. The margin leaves room for ink outside
    // the logical box and for the shifts tried by compare.
    static constexpr int kWidth = 128 + 2 * kMargin, kHeight = 30 + 2 * kMargin;
    std::vector<int> alpha, fill; // alpha and premultiplied fill level, 0..255

    Reference(const char* words, const char* font, float sizePx)
        : alpha(kWidth * kHeight), fill(kWidth * kHeight) {
        const TestLayout test(kWidth, kHeight, words, font, sizePx);
        cairo_t* cr = test.cr;
        cairo_move_to(cr, kMargin, kMargin);
        pango_cairo_layout_path(cr, test.layout);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // The pen is centred on the glyph's outline, so one pixel of it lies outside the glyph, as
        // wide as the rim it is compared with.
        cairo_set_line_width(cr, 2.0);
        // The path has to survive the stroke, because the fill that follows uses it again and
        // covers the inner half of the black line.
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        cairo_surface_flush(test.surface);
        const uint8_t* data = cairo_image_surface_get_data(test.surface);
        const int stride = cairo_image_surface_get_stride(test.surface);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
                alpha[y * kWidth + x] = p >> 24;
                // The drawing is only black and white, so any one colour channel gives the fill
                // level; red is taken. Cairo stores it already multiplied by alpha.
                fill[y * kWidth + x] = (p >> 16) & 0xFF;
            }
    }
};

struct Difference {
    double meanAlpha = 0;     // over pixels where either picture has ink
    double farAlpha = 0;      // fraction of those differing by more than a quarter
    double meanFill = 0;      // premultiplied fill level
    double inkOutsideBox = 0; // fraction of the reference's alpha outside the returned box
};

/// Compares the cell with the reference at the whole-pixel placement that fits best.
Difference compare(const Cell& cell, const Reference& ref) {
    // Tries all 81 shifts of up to four pixels each way and keeps the one with the smallest summed
    // alpha difference. Every figure returned comes from that one placement, so they belong
    // together.
    Difference best;
    double bestSum = 1e300;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            // The canvas position of the cell's top left pixel: with dx = -1 and dy = 0 it lies on
            // (15, 16).
            const int ox = Reference::kMargin + dx, oy = Reference::kMargin + dy;
            double sumAlpha = 0, sumFill = 0, inkOutside = 0, inkTotal = 0;
            long inked = 0, far = 0;
            for (int y = 0; y < Reference::kHeight; ++y)
                for (int x = 0; x < Reference::kWidth; ++x) {
                    const int cx = x - ox, cy = y - oy;
                    const bool inBox = cx >= 0 && cy >= 0 && cx < int(cell.size.width) &&
                                       cy < int(cell.size.height);
                    const int refAlpha = ref.alpha[y * Reference::kWidth + x];
                    const int refFill = ref.fill[y * Reference::kWidth + x];
                    int alpha = 0, fill = 0;
                    if (inBox) {
                        const Pixel p = cell.at(cx, cy);
                        alpha = p.a;
                        // The cell holds straight alpha and the reference premultiplied values, so
                        // the cell's red is multiplied first: red 200 at alpha 128 gives (25600 +
                        // 127) / 255 = 100.
                        fill = (p.r * p.a + 127) / 255;
                    } else {
                        // Outside the box the cell counts as empty. Reference ink found there is
                        // what the returned size would cut off.
                        inkOutside += refAlpha;
                    }
                    inkTotal += refAlpha;
                    // Pixels that are blank in both pictures are left out; the large empty area
                    // would otherwise pull the means towards zero.
                    if (!alpha && !refAlpha)
                        continue;
                    ++inked;
                    sumAlpha += std::abs(alpha - refAlpha);
                    sumFill += std::abs(fill - refFill);
                    far += std::abs(alpha - refAlpha) > 64;
                }
            // The first placement always beats the starting value of 1e300. The divisions below
            // need a reference with some ink, so a case of blanks alone does not belong in this
            // comparison.
            if (sumAlpha < bestSum) {
                bestSum = sumAlpha;
                best.meanAlpha = sumAlpha / inked;
                best.farAlpha = double(far) / inked;
                best.meanFill = sumFill / inked;
                best.inkOutsideBox = inkOutside / inkTotal;
            }
        }
    return best;
}

TEST_F(TextRasteriserTest, OutlineMatchesAStrokedPath) {
    struct Case {
        const char* words;
        const char* font;
        float size;
    };
    const Case cases[] = {
        {"Station 7", "DejaVu Sans", 20.0f},   {"HHH", "DejaVu Sans", 24.0f},
        {"gjpqy fj", "DejaVu Serif", 20.0f},   {"jÉgy Żółw", "DejaVu Serif", 16.0f},
        {"Ωμέγα Юг", "DejaVu Sans", 14.0f},    {"Mill Road", "Noto Sans", 18.0f},
        {"日本語", "Noto Sans CJK JP", 20.0f},
    };
    for (const Case& c : cases) {
        if (!installed(c.font))
            continue;
        const Cell cell = draw(c.words, c.font, c.size);
        // A width of 128 could mean a clipped text, and the missing ink would then count as a
        // difference in the outline.
        ASSERT_LT(cell.size.width, 128u) << c.words << ": must fit, the reference is not clipped";
        const Difference d = compare(cell, Reference(c.words, c.font, c.size));
        // Levels run from 0 to 255, so a mean of 18 is about 7 percent. The other bounds allow 8
        // percent of the inked pixels to be far off and half a percent of the ink to lie outside
        // the box.
        EXPECT_LT(d.meanAlpha, 18.0) << c.words;
        EXPECT_LT(d.farAlpha, 0.08) << c.words;
        EXPECT_LT(d.meanFill, 3.0) << c.words;
        EXPECT_LT(d.inkOutsideBox, 0.005) << c.words << ": cut off";
        // Reported for tuning; the bounds above are what the test checks.
        std::printf("%-14s alpha %.2f far %.4f fill %.2f outside %.5f\n", c.words, d.meanAlpha,
                    d.farAlpha, d.meanFill, d.inkOutsideBox);
    }
}

} // namespace

// Besides plain text the cases include those where the size is not simply that of the layout:
// clipped to the cell, capped at 128 px, and with nothing to draw.
TEST_F(TextRasteriserTest, MeasureGivesTheSizeTheDrawingTakes) {
    const std::string huge(5000, 'W');
    struct Case {
        const char* words;
        const char* font;
        float size;
    };
    const Case cases[] = {
        {"Hello", "DejaVu Sans", 20.0f},      {"Ag\xC3\xA9y", "DejaVu Serif", 13.5f},
        {huge.c_str(), "DejaVu Sans", 20.0f}, {"one\ntwo", "DejaVu Sans", 12.0f},
        {"HHH", "DejaVu Sans", 10000.0f},     {"HHH", "No Such Family", 20.0f},
        {"", "DejaVu Sans", 20.0f},           {"HHH", "DejaVu Sans", -1.0f},
    };
    for (const Case& c : cases) {
        std::unique_ptr<uint16_t[]> words(utf8ToUtf16(c.words));
        std::unique_ptr<uint16_t[]> font(utf8ToUtf16(c.font));
        // Called without a frame, as the drawing below is, so both work with the same default.
        const TextCellSize measured = sRasteriser->measure(words.get(), font.get(), c.size);
        const Cell cell = draw(c.words, c.font, c.size);
        EXPECT_EQ(measured.width, cell.size.width) << c.words << " in " << c.font;
        EXPECT_EQ(measured.height, cell.size.height) << c.words << " in " << c.font;
    }
}

namespace {

constexpr unsigned kPage = 1023; // label pixels: a page less its gutter

/// A picture drawn in a frame, into a sentinel-filled buffer one pixel larger on each side than
/// the frame; checks that exactly the returned box was written and that measure agrees.
struct Framed {
    TextCellSize size{};
    unsigned pitch = 0; // pixels
    std::vector<uint32_t> pixels;

    // Rows are `pitch` pixels apart, one more than the frame's width, so this can also read the
    // guard column and row around the frame.
    uint32_t at(unsigned x, unsigned y) const { return pixels[y * pitch + x]; }
    /// Columns of the picture holding any opaque pixel, from the left.
    unsigned inkedColumns() const {
        // Holds one more than the last opaque column found, which makes it a count: opaque ink up
        // to column 41 gives 42, and no opaque ink gives 0.
        unsigned last = 0;
        for (unsigned y = 0; y < size.height; ++y)
            for (unsigned x = 0; x < size.width; ++x)
                if (at(x, y) >> 24 == 255)
                    last = std::max(last, x + 1);
        return last;
    }
};

Framed drawFramed(TextRasteriser& rasteriser, const std::string& words, const char* font,
                  float sizePx, const TextFrame& frame) {
    constexpr uint32_t kSentinelWord = 0xA5A5A5A5;
    std::unique_ptr<uint16_t[]> wideWords(utf8ToUtf16(words));
    std::unique_ptr<uint16_t[]> wideFont(utf8ToUtf16(font));
    Framed framed;
    // The extra column and row catch a write just past the frame. For a full page the pitch is
    // 1024 pixels, handed to the rasteriser as 4096 bytes.
    framed.pitch = frame.maxWidth + 1;
    framed.pixels.assign(std::size_t(framed.pitch) * (frame.maxHeight + 1), kSentinelWord);
    // Measured before drawing and with the same frame, so a difference between the two calls shows
    // up in the two comparisons below.
    const TextCellSize measured =
        rasteriser.measure(wideWords.get(), wideFont.get(), sizePx, frame);
    framed.size = rasteriser.rasterise(wideWords.get(), wideFont.get(), sizePx, 0x00FFFFFF,
                                       reinterpret_cast<uint8_t*>(framed.pixels.data()),
                                       framed.pitch * 4, frame);
    EXPECT_EQ(measured.width, framed.size.width) << words;
    EXPECT_EQ(measured.height, framed.size.height) << words;
    EXPECT_LE(framed.size.width, frame.maxWidth) << words;
    EXPECT_LE(framed.size.height, frame.maxHeight) << words;
    unsigned wrong = 0;
    for (unsigned y = 0; y <= frame.maxHeight; ++y)
        for (unsigned x = 0; x < framed.pitch; ++x) {
            const bool inBox = x < framed.size.width && y < framed.size.height;
            // Counts a pixel when it is in the box and still the sentinel, or outside and no
            // longer the sentinel.
            wrong += inBox == (framed.at(x, y) == kSentinelWord);
        }
    EXPECT_EQ(wrong, 0u) << words << ": pixels written outside the box or left unwritten";
    return framed;
}

} // namespace

TEST_F(TextRasteriserTest, FittedTextIsNotCut) {
    const TextFrame page = TextFrame::fitted(kPage, kPage, 0.0f);
    // The height of this picture serves as the height of one line in the checks below.
    const Framed line = drawFramed(*sRasteriser, "Line", "DejaVu Sans", 20.0f, page);
    struct Case {
        const char* name;
        const char* words;
        float size;
        unsigned minWidth, minLines; // lines of "Line"'s height
    };
    const Case cases[] = {
        {"long words", "A much longer label that will not fit", 20.0f, 300, 1},
        {"place name", "Ciudad Obregon, Sonora", 20.0f, 200, 1},
        {"two lines", "line one\nline two", 20.0f, 60, 2},
        {"three lines", "one\n\nthree", 20.0f, 30, 3},
    };
    for (const Case& c : cases) {
        const Framed framed = drawFramed(*sRasteriser, c.words, "DejaVu Sans", c.size, page);
        EXPECT_GE(framed.size.width, c.minWidth) << c.name;
        // Staying below the frame's width shows that the text ended by itself and was not stopped
        // by the frame.
        EXPECT_LT(framed.size.width, kPage) << c.name;
        // Each picture has its own allowance for rim and rounding, which stacked lines share, so
        // two pixels are granted for each further line. With a line of 24 rows, two lines need 46.
        // The empty line in "one\n\nthree" has to count like the others.
        EXPECT_GE(framed.size.height + 2 * (c.minLines - 1), line.size.height * c.minLines)
            << c.name;
        // Glyphs end before the picture does: the last columns are the rim and the margin.
        EXPECT_LE(framed.inkedColumns() + 1, framed.size.width) << c.name;
    }
    // A 40 px font keeps its descenders: its picture is as tall as the font's line.
    const Framed large = drawFramed(*sRasteriser, "Hg", "DejaVu Sans", 40.0f, page);
    EXPECT_GE(large.size.height, 46u);
    // Rows are visited from the top down, so the last one stored is the lowest with ink. Any alpha
    // counts here, so the soft edge of the rim is included.
    unsigned lowestInk = 0;
    for (unsigned y = 0; y < large.size.height; ++y)
        for (unsigned x = 0; x < large.size.width; ++x)
            if (large.at(x, y) >> 24)
                lowestInk = y;
    EXPECT_LT(lowestInk + 1, large.size.height) << "the rim under the g is inside the picture";
}

TEST_F(TextRasteriserTest, WrapsAtTheWrapWidth) {
    const Framed line = drawFramed(*sRasteriser, "Line", "DejaVu Sans", 20.0f,
                                   TextFrame::fitted(kPage, kPage, 0.0f));
    struct Case {
        const char* name;
        const char* words;
        float wrapPx;
        unsigned minLines;
    };
    const Case cases[] = {
        {"Latin", "the quick brown fox jumps over the lazy dog", 120.0f, 3},
        {"Thai, no spaces",
         "\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22\u0e40\u0e1b\u0e47\u0e19"
         "\u0e20\u0e32\u0e29\u0e32\u0e17\u0e35\u0e48\u0e2a\u0e27\u0e22\u0e07"
         "\u0e32\u0e21\u0e21\u0e32\u0e01",
         80.0f, 2},
        {"Japanese, no spaces",
         "\u6771\u4eac\u90fd\u306e\u5929\u6c17\u306f\u6674\u308c\u3067"
         "\u3059\u4eca\u65e5\u306f\u826f\u3044\u5929\u6c17",
         100.0f, 2},
        {"a word wider than the wrap", "Llanfairpwllgwyngyll", 60.0f, 2},
    };
    for (const Case& c : cases) {
        // Fallback fonts of other scripts have lines of their own height.
        const Framed unwrapped = drawFramed(*sRasteriser, c.words, "DejaVu Sans", 20.0f,
                                            TextFrame::fitted(kPage, kPage, 0.0f));
        // Makes sure that the text fits on one line without a wrap; otherwise extra height after
        // wrapping would prove nothing. With a line of 24 rows the limit is 44, which leaves room
        // for taller fallback fonts.
        EXPECT_LE(unwrapped.size.height, 2 * line.size.height - 4) << c.name << ": one line";
        const Framed framed = drawFramed(*sRasteriser, c.words, "DejaVu Sans", 20.0f,
                                         TextFrame::fitted(kPage, kPage, c.wrapPx));
        // The wrap width applies to the text, and the picture adds the rim and rounding: a wrap at
        // 120 may give 124 columns.
        EXPECT_LE(framed.size.width, unsigned(c.wrapPx) + 4) << c.name;
        EXPECT_LT(framed.size.width, unwrapped.size.width) << c.name;
        // The text's own unwrapped height is the measure, because its fonts may have taller lines.
        // At 24 rows and three lines it asks for 72 - 6 = 66. The single long word can pass only
        // if it is broken inside.
        EXPECT_GE(framed.size.height + 2 * c.minLines, unwrapped.size.height * c.minLines)
            << c.name;
    }
}

TEST_F(TextRasteriserTest, OverlongTextEndsWithinTheFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::string longLine;
    // Five characters are added at a time, so the text ends at exactly 8000, far more than any of
    // the frames can hold.
    while (longLine.size() < 8000)
        longLine += "word ";
    const Framed line = drawFramed(*sRasteriser, "Line", "DejaVu Sans", 20.0f,
                                   TextFrame::fitted(kPage, kPage, 0.0f));
    struct Case {
        const char* name;
        float wrapPx;
        unsigned frameWidth, frameHeight;
        bool oneLine; // else it fills the frame's height
    };
    const Case cases[] = {
        {"no wrap: one line with an ellipsis", 0.0f, kPage, kPage, true},
        {"negative wrap width: no wrap", -50.0f, kPage, kPage, true},
        {"NaN wrap width: no wrap", nan, kPage, kPage, true},
        {"infinite wrap width: the frame's", inf, kPage, kPage, false},
        {"huge wrap width: the frame's", 1e30f, kPage, kPage, false},
        {"wrapped past the bottom", 150.0f, 160, 100, false},
    };
    for (const Case& c : cases) {
        const Framed framed = drawFramed(*sRasteriser, longLine, "DejaVu Sans", 20.0f,
                                         TextFrame::fitted(c.frameWidth, c.frameHeight, c.wrapPx));
        // A line may stop short of the frame by about one word, since a word that no longer fits
        // goes to the next line or gives way to the ellipsis. For the frame 160 wide this asks for
        // at least 100.
        EXPECT_GE(framed.size.width, c.frameWidth - 60) << c.name;
        // The last opaque column must be followed by at least one more column, so no glyph runs
        // into the picture's edge.
        EXPECT_LE(framed.inkedColumns() + 1, framed.size.width) << c.name << ": not cut";
        // Without a wrap the text keeps to one line, whatever the frame's height. With one it has
        // to go on until less than a further line would fit.
        if (c.oneLine)
            EXPECT_LE(framed.size.height, line.size.height + 2) << c.name;
        else
            EXPECT_GE(framed.size.height, c.frameHeight - line.size.height) << c.name;
    }
    // The ellipsis is drawn: the line's end differs from the same line cut at the frame.
    const Framed ellipsised =
        drawFramed(*sRasteriser, longLine, "DejaVu Sans", 20.0f, TextFrame::fitted(200, 40, 0.0f));
    // The same frame with only the ellipsis turned off, so any difference between the two pictures
    // comes from that.
    TextFrame cut = TextFrame::fitted(200, 40, 0.0f);
    cut.ellipsis = false;
    const Framed plain = drawFramed(*sRasteriser, longLine, "DejaVu Sans", 20.0f, cut);
    // Without an ellipsis the line runs on and is cut at the frame, which fills the whole width.
    EXPECT_EQ(plain.size.width, 200u);
    // Both buffers have the same layout, 201 x 41 pixels, so they can be compared as a whole.
    EXPECT_NE(ellipsised.pixels, plain.pixels);
}
