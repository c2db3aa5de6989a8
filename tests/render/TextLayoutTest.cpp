// Alignment, line spacing, line limits, spans and vertical writing as the rasteriser lays them
// out, checked against Pango's own layout of the same text and against the pixels drawn.
#include "common/TextLayout.h"
#include "InstalledFonts.h"
#include "RasteriserSuite.h"
#include "common/TextMarkup.h"
#include "common/Utf16.h"
#include "render/TextRasteriser.h"

#include <pango/pangocairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

constexpr unsigned kPage = 1023; // label pixels: a page less its gutter
constexpr const char* kCjkFont = "WenQuanYi Micro Hei";

/// A picture as the rasteriser draws it: straight-alpha B, G, R, A words, rows `width` apart.
struct Picture {
    TextCellSize size{};
    std::vector<uint32_t> pixels;

    // Coordinates are not checked; callers keep them inside the picture. A word reads 0xAARRGGBB,
    // so opaque red is 0xFFFF0000.
    uint32_t at(unsigned x, unsigned y) const { return pixels[y * size.width + x]; }
    unsigned alpha(unsigned x, unsigned y) const { return at(x, y) >> 24; }
    unsigned red(unsigned x, unsigned y) const { return at(x, y) >> 16 & 0xFF; }
    unsigned green(unsigned x, unsigned y) const { return at(x, y) >> 8 & 0xFF; }
    unsigned blue(unsigned x, unsigned y) const { return at(x, y) & 0xFF; }
    /// Glyph interior in white text: bright, opaque pixels (the rim is black).
    bool lit(unsigned x, unsigned y) const { return alpha(x, y) == 255 && green(x, y) > 128; }
};

// Measures the text, rasterises it into a buffer as large as the frame, expects both calls to give
// the same size, and returns just the drawn box with its rows packed together.
Picture draw(TextRasteriser& rasteriser, const std::string& words, const char* font, float size,
             const TextFrame& frame, const TextLayout* layout, unsigned long colour = 0xFFFFFF) {
    std::unique_ptr<uint16_t[]> wideWords(utf8ToUtf16(words));
    std::unique_ptr<uint16_t[]> wideFont(utf8ToUtf16(font));
    const TextCellSize measured =
        rasteriser.measure(wideWords.get(), wideFont.get(), size, frame, TextStyle(), layout);
    std::vector<uint32_t> buffer(std::size_t(frame.maxWidth) * frame.maxHeight);
    Picture picture;
    // The pitch is in bytes, four for each pixel: 4092 for a frame 1023 wide.
    picture.size = rasteriser.rasterise(wideWords.get(), wideFont.get(), size, colour,
                                        reinterpret_cast<uint8_t*>(buffer.data()),
                                        frame.maxWidth * 4, frame, TextStyle(), layout);
    EXPECT_EQ(measured.width, picture.size.width) << words;
    EXPECT_EQ(measured.height, picture.size.height) << words;
    picture.pixels.resize(std::size_t(picture.size.width) * picture.size.height);
    // Rows lie frame.maxWidth apart in the buffer but size.width apart in the picture, so they are
    // copied one at a time.
    for (unsigned y = 0; y < picture.size.height; ++y)
        std::copy_n(&buffer[std::size_t(y) * frame.maxWidth], picture.size.width,
                    &picture.pixels[std::size_t(y) * picture.size.width]);
    return picture;
}

/// Pango's own layout of a text with the given settings, drawn white on a canvas of its own.
struct PangoReference {
    // Members are initialised in the order they are declared, and each of these three needs the
    // one before it. The font map is the reference's own, so no setting made here reaches the
    // rasteriser.
    PangoFontMap* fontMap = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(fontMap);
    PangoLayout* layout = pango_layout_new(context);
    double left = 0, top = 0; ///< canvas pixel of the picture's top-left
    TextCellSize size{};      ///< the laid-out box with the 1-pixel rim, plus one pixel
    int width = 0, height = 0;
    std::vector<uint8_t> alpha; ///< of the canvas, width x height

    PangoReference(const std::string& words, const char* font, float sizePx) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, font);
        // An absolute size is in Pango units of 1/1024 pixel, so 20 px is 20480 and no screen
        // resolution enters into it.
        pango_font_description_set_absolute_size(description, sizePx * PANGO_SCALE);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_text(layout, words.c_str(), -1);
    }
    ~PangoReference() {
        g_object_unref(layout);
        g_object_unref(context);
        g_object_unref(fontMap);
    }

    /// Draws the layout as set so far and takes its box: logical and ink (grown by the rim).
    void render() {
        // Call this once the layout has all its settings: the box, canvas and alpha are taken from
        // it here and do not follow later changes.
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        // The rim reaches one pixel beyond the ink, so it widens the box only where the ink comes
        // that close to the logical edge. With logical.x 0 and ink.x 0 the left side is -1; with
        // ink.x 2 it stays 0.
        left = std::min(logical.x, ink.x - 1);
        top = std::min(logical.y, ink.y - 1);
        const double right = std::max(logical.x + logical.width, ink.x + ink.width + 1);
        const double bottom = std::max(logical.y + logical.height, ink.y + ink.height + 1);
        // A logical box from 0 to 60 with ink from 2 to 57 gives right = max(60, 58) = 60 and a
        // width of 61.
        size = {unsigned(right - left + 1), unsigned(bottom - top + 1)};
        // The canvas keeps layout coordinates, with the layout's origin at its corner and 8 spare
        // pixels at the right and bottom. `left` and `top` convert from these to positions in the
        // picture.
        width = int(right) + 8;
        height = int(bottom) + 8;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        pango_cairo_update_context(cr, context);
        // The context has just been matched to the cairo target, so the layout must drop what it
        // computed before that.
        pango_layout_context_changed(layout);
        cairo_set_source_rgb(cr, 1, 1, 1);
        pango_cairo_show_layout(cr, layout);
        // Cairo may hold back drawing until it is flushed, so the pixels are read directly only
        // after this.
        cairo_surface_flush(surface);
        const uint8_t* data = cairo_image_surface_get_data(surface);
        // Cairo chooses the row length and may pad it, so rows are found by the stride and not by
        // width * 4.
        const int stride = cairo_image_surface_get_stride(surface);
        alpha.resize(std::size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                alpha[std::size_t(y) * width + x] =
                    reinterpret_cast<const uint32_t*>(data + y * stride)[x] >> 24;
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

/// First and last column of ink in rows [top, bottom) of a picture; {-1, -1} for none.
template <typename Inked>
std::pair<int, int> inkColumns(int width, int top, int bottom, Inked inked) {
    // The -1 marks that no ink has been found; `first` is replaced by the first inked column met
    // and then only falls, while `second` only rises. Ink at column 7 in one row and at 4 in the
    // next gives {4, 7}. An empty row range leaves {-1, -1}.
    std::pair<int, int> columns{-1, -1};
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < width; ++x)
            if (inked(x, y)) {
                columns.first = columns.first < 0 ? x : std::min(columns.first, x);
                columns.second = std::max(columns.second, x);
            }
    return columns;
}

class TextLayoutTest : public RasteriserSuite {};

// Draws each case with the rasteriser and again with plain Pango, whose direction and side are set
// by hand, then compares the boxes and, line by line, the first and last inked columns.
TEST_F(TextLayoutTest, LinesSitWherePangosOwnLayoutPutsThem) {
    const std::string arabic = "\u0627\u0644\u0642\u0627\u0647\u0631\u0629\n\u0645\u0635\u0631";
    const std::string sentence = "the quick brown fox jumps over the lazy dog again";
    // The reference is laid out in one direction, without Pango's per-paragraph flip, so its
    // left and right are the sides of the picture.
    enum Direction { LTR, RTL };
    struct Case {
        const char* name;
        std::string words;
        const char* font;
        Direction direction;
        TextAlign align;
        bool justify;
        float spacing;
        unsigned maxLines;
        float wrapPx;
        PangoAlignment side; // where the reference puts the lines (the last when justified)
        std::string shown;   // the text of the reference; empty: the words
    };
    const Case cases[] = {
        {"start", "Amsterdam\nNL", "DejaVu Sans", LTR, TextAlign::Start, false, 1.0f, 0, 0,
         PANGO_ALIGN_LEFT, ""},
        {"centre", "Amsterdam\nNL", "DejaVu Sans", LTR, TextAlign::Centre, false, 1.0f, 0, 0,
         PANGO_ALIGN_CENTER, ""},
        {"end", "Amsterdam\nNL", "DejaVu Sans", LTR, TextAlign::End, false, 1.0f, 0, 0,
         PANGO_ALIGN_RIGHT, ""},
        {"right", "Amsterdam\nNL", "DejaVu Sans", LTR, TextAlign::Right, false, 1.0f, 0, 0,
         PANGO_ALIGN_RIGHT, ""},
        {"left", "Amsterdam\nNL", "DejaVu Sans", LTR, TextAlign::Left, false, 1.0f, 0, 0,
         PANGO_ALIGN_LEFT, ""},
        {"right-to-left start", arabic, "Noto Sans Arabic", RTL, TextAlign::Start, false, 1.0f, 0,
         0, PANGO_ALIGN_RIGHT, ""},
        {"right-to-left end", arabic, "Noto Sans Arabic", RTL, TextAlign::End, false, 1.0f, 0, 0,
         PANGO_ALIGN_LEFT, ""},
        {"right-to-left left", arabic, "Noto Sans Arabic", RTL, TextAlign::Left, false, 1.0f, 0, 0,
         PANGO_ALIGN_LEFT, ""},
        {"right-to-left right", arabic, "Noto Sans Arabic", RTL, TextAlign::Right, false, 1.0f, 0,
         0, PANGO_ALIGN_RIGHT, ""},
        {"right-to-left centre, loose", arabic, "Noto Sans Arabic", RTL, TextAlign::Centre, false,
         1.5f, 0, 0, PANGO_ALIGN_CENTER, ""},
        {"right-to-left, one of two lines", arabic, "Noto Sans Arabic", RTL, TextAlign::Start,
         false, 1.0f, 1, 0, PANGO_ALIGN_RIGHT, "\u0627\u0644\u0642\u0627\u0647\u0631\u0629\u2026"},
        {"wrapped, justified, last line centred", sentence, "DejaVu Sans", LTR, TextAlign::Centre,
         true, 1.0f, 0, 150, PANGO_ALIGN_CENTER, ""},
        {"tight lines", "one\ntwo\nthree", "DejaVu Sans", LTR, TextAlign::Start, false, 0.5f, 0, 0,
         PANGO_ALIGN_LEFT, ""},
        {"loose lines, centred", "one\ntwo\nthree", "DejaVu Sans", LTR, TextAlign::Centre, false,
         2.5f, 0, 0, PANGO_ALIGN_CENTER, ""},
        {"two of three lines", "Name\nCountry\nMore", "DejaVu Sans", LTR, TextAlign::Start, false,
         1.0f, 2, 0, PANGO_ALIGN_LEFT, "Name\nCountry\u2026"},
        {"one of three lines, right, tight", "Name\nCountry\nMore", "DejaVu Sans", LTR,
         TextAlign::Right, false, 0.8f, 1, 0, PANGO_ALIGN_RIGHT, "Name\u2026"},
        {"limit not reached", "Name\nCountry", "DejaVu Sans", LTR, TextAlign::Start, false, 1.0f, 2,
         0, PANGO_ALIGN_LEFT, ""},
        {"wrapped, two lines of a paragraph", "Ciudad Obregon Sonora", "DejaVu Sans", LTR,
         TextAlign::Centre, false, 1.0f, 2, 120, PANGO_ALIGN_CENTER, "Ciudad\nObregon\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the family the rasteriser would draw nothing, so there would be no lines to
        // compare.
        if (!fontFamilyInstalled(c.font)) {
            std::printf("font family %s is not installed: case %s left out\n", c.font, c.name);
            continue;
        }
        TextLayout layout;
        layout.align = c.align;
        layout.justify = c.justify;
        layout.lineSpacing = c.spacing;
        layout.maxLines = c.maxLines;
        const float size = 20.0f;
        const Picture picture = draw(*sRasteriser, c.words, c.font, size,
                                     TextFrame::fitted(kPage, kPage, c.wrapPx), &layout);

        // For a line limit the reference is given the shortened text, ellipsis included, and so
        // does not depend on Pango's own ellipsis. The case wrapped to two lines likewise has its
        // line break written out.
        PangoReference ref(c.shown.empty() ? c.words : c.shown, c.font, size);
        pango_layout_set_auto_dir(ref.layout, FALSE);
        pango_context_set_base_dir(ref.context,
                                   c.direction == RTL ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
        pango_layout_context_changed(ref.layout);
        pango_layout_set_alignment(ref.layout, c.side);
        // Pango takes 0 as no factor and stacks lines by their own heights, which is what the
        // rasteriser's 1.0 is compared with. Any other factor scales the distance between
        // baselines.
        pango_layout_set_line_spacing(ref.layout, c.spacing == 1.0f ? 0.0f : c.spacing);
        // Wrapping and justifying take two passes: the text is first broken at the wrap width,
        // then the layout is narrowed to its widest line and justified to that. Justifying at once
        // would stretch the lines to the full 150 pixels instead of to the widest line.
        if (c.justify) {
            pango_layout_set_width(ref.layout, int(c.wrapPx * PANGO_SCALE));
            pango_layout_set_wrap(ref.layout, PANGO_WRAP_WORD_CHAR);
            PangoRectangle logical;
            pango_layout_get_extents(ref.layout, nullptr, &logical);
            // The logical width is already in Pango units, so it is not multiplied by PANGO_SCALE
            // as the wrap width is.
            pango_layout_set_width(ref.layout, logical.width);
            pango_layout_set_justify(ref.layout, TRUE);
        }
        ref.render();
        // The reference's box is rounded to whole pixels first: it may differ by one.
        EXPECT_NEAR(double(picture.size.width), double(ref.size.width), 1.0);
        EXPECT_NEAR(double(picture.size.height), double(ref.size.height), 1.0);

        // Each line's ink spans the same columns of the box as in Pango's layout.
        PangoLayoutIter* line = pango_layout_get_iter(ref.layout);
        int lines = 0;
        do {
            int y0 = 0, y1 = 0;
            pango_layout_iter_get_line_yrange(line, &y0, &y1);
            // Line ranges are in Pango units: a y0 of 20480 is row 20, and reading starts at row
            // 22. Two rows are left off at each end, since ink near the border may belong to the
            // neighbouring line.
            const int top = int(std::lround(y0 / double(PANGO_SCALE))) + 2;
            const int bottom = int(std::lround(y1 / double(PANGO_SCALE))) - 2;
            // The threshold leaves out the faint edges of the glyphs, as lit() does for the
            // picture, so both sides compare glyph interiors.
            const auto expected = inkColumns(ref.width, top, bottom, [&ref](int x, int y) {
                return ref.alpha[std::size_t(y) * ref.width + x] > 160;
            });
            // Converts a canvas row to a picture row: with ref.top at -1, canvas row 22 is picture
            // row 23.
            const int dy = int(-ref.top);
            // The shifted range is clamped to the picture because its pixel access checks no
            // bounds.
            const auto drawn = inkColumns(
                int(picture.size.width), std::max(top + dy, 0),
                std::min(bottom + dy, int(picture.size.height)),
                [&picture](int x, int y) { return picture.lit(unsigned(x), unsigned(y)); });
            // A reference line without ink would give -1, and the comparisons below would then say
            // nothing about alignment.
            ASSERT_GE(expected.first, 0) << "line " << lines;
            // Subtracting ref.left converts canvas columns to picture columns: with left at -1,
            // ink that starts at column 10 is expected at 11.
            EXPECT_NEAR(drawn.first, expected.first - ref.left, 1.0) << "line " << lines;
            EXPECT_NEAR(drawn.second, expected.second - ref.left, 1.0) << "line " << lines;
            ++lines;
        } while (pango_layout_iter_next_line(line));
        pango_layout_iter_free(line);
    }
}

/// Rows [top, bottom) of a picture hold ink left of, right of, or on both sides of column x.
struct Sides {
    bool left = false, right = false;
};
// Column x itself counts as right. Only lit pixels count, so the black rim of one column of text
// cannot show up as ink of the other.
Sides inkSides(const Picture& picture, unsigned top, unsigned bottom, unsigned x) {
    Sides sides;
    for (unsigned y = top; y < bottom; ++y)
        for (unsigned column = 0; column < picture.size.width; ++column)
            if (picture.lit(column, y))
                (column < x ? sides.left : sides.right) = true;
    return sides;
}

// Runs in the fixed cell and in a fitted frame, since centring has to work in both.
TEST_F(TextLayoutTest, CentredLinesShareTheirInksCentre) {
    TextLayout centred;
    centred.align = TextAlign::Centre;
    for (const TextFrame& frame : {TextFrame::cell(), TextFrame::fitted(kPage, kPage, 0)}) {
        const Picture picture =
            draw(*sRasteriser, "Wellington\nNZ", "DejaVu Sans", 11.0f, frame, &centred);
        // The two lines have about the same height, so the upper half of the picture holds the
        // name and the lower half the country.
        const unsigned half = picture.size.height / 2;
        const auto name = inkColumns(int(picture.size.width), 0, int(half), [&](int x, int y) {
            return picture.lit(unsigned(x), unsigned(y));
        });
        const auto country =
            inkColumns(int(picture.size.width), int(half), int(picture.size.height),
                       [&](int x, int y) { return picture.lit(unsigned(x), unsigned(y)); });
        ASSERT_GE(country.first, 0);
        // The centre is the mean of the first and last column: lines inked over 1 to 61 and over
        // 25 to 37 both have it at 31.
        EXPECT_NEAR((name.first + name.second) / 2.0, (country.first + country.second) / 2.0, 1.0)
            << "frame " << frame.maxWidth;
        // Lines that both start at the left would fail here: the short one has to begin well to
        // the right of the long one.
        EXPECT_GT(country.first, name.first + 10);
    }
}

TEST_F(TextLayoutTest, SpansColourTheirGlyphsAndScaleThem) {
    // The parser gives the bare text and, separately, the spans that style parts of it. Only the
    // third word has an alpha, the last two digits of its colour.
    const ParsedMarkup markup = parseTextMarkup(
        "<span color='#FF0000'>HHH</span> HHH <span size='0.75' color='#0000FF80'>HHH</span>");
    ASSERT_TRUE(markup.ok) << markup.reason;
    TextLayout layout;
    layout.spans = markup.spans;
    const TextFrame page = TextFrame::fitted(kPage, kPage, 0);
    const Picture picture =
        draw(*sRasteriser, markup.text, "DejaVu Sans", 24.0f, page, &layout, 0xFFFFFF);
    const Picture plain = draw(*sRasteriser, "HHH HHH HHH", "DejaVu Sans", 24.0f, page, nullptr);
    // Both pictures show the same letters, so only the 0.75 size of the last word can make the
    // first one narrower.
    EXPECT_LT(picture.size.width, plain.size.width) << "the last word is smaller";
    // Opaque pure red in the first word, white in the second, and in the third blue at half
    // alpha over the black rim.
    const unsigned word = draw(*sRasteriser, "HHH", "DejaVu Sans", 24.0f, page, nullptr).size.width;
    // Only exact colours are counted, so anti-aliased edges, where the fill mixes with the rim,
    // fall into none of the first two groups.
    unsigned red = 0, white = 0, halfBlue = 0, fullBlue = 0;
    for (unsigned y = 0; y < picture.size.height; ++y)
        for (unsigned x = 0; x < picture.size.width; ++x) {
            const unsigned r = picture.red(x, y), g = picture.green(x, y), b = picture.blue(x, y);
            const unsigned a = picture.alpha(x, y);
            if (r == 255 && g == 0 && b == 0 && a == 255) {
                ++red;
                // `word` is the width of a whole picture of one word, rim included, so the first
                // word of the line ends before it.
                EXPECT_LT(x, word) << "red beyond the first word";
            }
            if (r == 255 && g == 255 && b == 255 && a == 255)
                ++white;
            // The rim beneath is opaque, so a blue pixel has alpha 255 although its own colour is
            // half transparent.
            if (b > 0 && r == 0 && g == 0 && a == 255) {
                // Two words and two spaces come before the last word, so its blue starts beyond
                // twice the width of one word.
                EXPECT_GT(x, 2 * word) << "blue before the last word";
                // Blue at alpha 0x80 over black gives 255 * 128 / 255 = 128; the range allows 8
                // either way for rounding. A value of 255 would mean that the alpha had been
                // ignored.
                halfBlue += b >= 120 && b <= 136;
                fullBlue += b == 255;
            }
        }
    EXPECT_GT(red, 50u);
    EXPECT_GT(white, 50u);
    EXPECT_GT(halfBlue, 10u);
    EXPECT_EQ(fullBlue, 0u) << "the blue has alpha 0x80";
}

TEST_F(TextLayoutTest, VerticalLinesRunDownAndFollowEachOtherLeftwards) {
    if (!fontFamilyInstalled(kCjkFont))
        GTEST_SKIP() << kCjkFont << " is not installed";
    TextLayout vertical;
    vertical.vertical = true;
    const TextFrame page = TextFrame::fitted(kPage, kPage, 0);
    // A long first line and a short second one: the first is the right column.
    const Picture two =
        draw(*sRasteriser, "\u6771\u4eac\u90fd\u5e81\n\u5927", kCjkFont, 20.0f, page, &vertical);
    // Four ideographs at 20 px stack to about 80 rows and two columns take about 40 pixels. Set
    // across, the same text would be about 80 wide and fail the width check.
    EXPECT_GT(two.size.height, 70u);
    EXPECT_LT(two.size.width, 60u);
    const unsigned middle = two.size.width / 2;
    // The top quarter holds the start of both columns. The bottom quarter is beyond the single
    // character of the second line, so only the first line can have ink there.
    const Sides top = inkSides(two, 0, two.size.height / 4, middle);
    const Sides bottom = inkSides(two, two.size.height * 3 / 4, two.size.height, middle);
    EXPECT_TRUE(top.left && top.right) << "both columns start at the top";
    EXPECT_TRUE(bottom.right) << "the first line is the right column";
    EXPECT_FALSE(bottom.left) << "the short second line ends high in the left column";

    // Ideographs stand upright: one drawn vertically is the one drawn across.
    const Picture across = draw(*sRasteriser, "\u5927", kCjkFont, 20.0f, page, nullptr);
    const Picture down = draw(*sRasteriser, "\u5927", kCjkFont, 20.0f, page, &vertical);
    // Gives the inclusive box of the lit pixels. Left and top start at the picture's size and
    // right and bottom at 0, so the first lit pixel sets all four.
    auto inkBox = [](const Picture& p) {
        unsigned left = p.size.width, top = p.size.height, right = 0, bottom = 0;
        for (unsigned y = 0; y < p.size.height; ++y)
            for (unsigned x = 0; x < p.size.width; ++x)
                if (p.lit(x, y)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        return std::array<unsigned, 4>{left, top, right, bottom};
    };
    // The two pictures have different margins, so each glyph is addressed from the corner of its
    // own ink box.
    const auto a = inkBox(across), d = inkBox(down);
    unsigned same = 0, differ = 0, turnedSame = 0;
    const unsigned w = a[2] - a[0] + 1, h = a[3] - a[1] + 1;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const bool lit = across.lit(a[0] + x, a[1] + y);
            // The box of the vertical glyph may differ a little from the other's, so positions
            // outside its picture count as unlit instead of being read.
            const bool litDown = d[0] + x < down.size.width && d[1] + y < down.size.height &&
                                 down.lit(d[0] + x, d[1] + y);
            // The same glyph turned a quarter clockwise, for contrast.
            const bool litTurned = x < h && y < w && across.lit(a[0] + y, a[3] - x);
            // Each pixel adds to `same` or to `differ`, so the two sum to w * h. The turned glyph
            // is read from column y and row h - 1 - x of the upright one: its top left corner
            // comes from the bottom left.
            same += lit == litDown;
            differ += lit != litDown;
            turnedSame += lit == litTurned;
        }
    // More than nine pixels in ten have to agree: in a box of 400, 39 differing pixels pass and 40
    // do not.
    EXPECT_GT(same, 9 * differ) << "upright";
    // The upright match must also beat the turned one by a tenth of the box, so a glyph that looks
    // alike both ways cannot pass.
    EXPECT_GT(same, turnedSame + w * h / 10) << "not turned";

    // Latin letters turn with the line: a word is taller than wide.
    const Picture latin = draw(*sRasteriser, "Tokyo", kCjkFont, 20.0f, page, &vertical);
    const Picture flat = draw(*sRasteriser, "Tokyo", kCjkFont, 20.0f, page, nullptr);
    // Turning a word by a quarter swaps its width and height; two pixels are allowed for rounding
    // each of them.
    EXPECT_NEAR(double(latin.size.height), double(flat.size.width), 2.0);
    EXPECT_NEAR(double(latin.size.width), double(flat.size.height), 2.0);
}

} // namespace
