// TextRasteriser::shape against measure: every glyph where the layout puts it, to the bit, and the
// same sizes, for texts shaped as one line and texts the layout keeps.
#include "InstalledFonts.h"
#include "RasteriserSuite.h"
#include "common/TextMarkup.h"
#include "common/Utf16.h"
#include "render/TextRasteriser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// Owns the array that utf8ToUtf16 returns and frees it with delete[]. Copying is deleted because
// two copies would free the same array twice. The raw pointer in units is good only while the
// object lives, so callers keep a named Utf16 around for as long as they pass units on.
struct Utf16 {
    explicit Utf16(const std::string& text) : units(utf8ToUtf16(text)) {}
    ~Utf16() { delete[] units; }
    Utf16(const Utf16&) = delete;
    Utf16& operator=(const Utf16&) = delete;
    uint16_t* units;
};

// One layout's results, copied out of the rasteriser so that what measure produced can still be
// compared after shape has run on the same rasteriser.
struct LaidOut {
    // size is what measure or shape returned, while whole is what laidOutSize reports afterwards;
    // the two are compared separately.
    TextCellSize size, whole;
    bool drawn, vertical, needsColour;
    std::vector<LaidOutGlyph> glyphs;
};

// Reads the state left by the latest measure or shape, so it has to run straight after the call
// that returned size. The initialiser follows the member order of LaidOut: swapping size and whole
// there would still compile.
LaidOut readBack(const TextRasteriser& rasteriser, TextCellSize size) {
    LaidOut out{size,
                rasteriser.laidOutSize(),
                rasteriser.laidOutDrawn(),
                rasteriser.laidOutVertical(),
                rasteriser.laidOutNeedsColour(),
                {}};
    rasteriser.laidOutGlyphs(out.glyphs);
    return out;
}

// Rows of kCases fill these fields by position, so a new field belongs at the end, with a default.
// A row that sets a late field must spell out those before it: the "vertical" row repeats the
// default frame, outline, background and null family just to reach its last value.
struct Case {
    const char* name;
    const char* text; ///< markup when `markup`
    const char* family;
    float sizePx;
    // Expected value of laidOutAsLine after shape. Line breaks, tabs, wrapping, an ellipsis,
    // markup, vertical text and an unknown family expect false. A wrap width alone does not:
    // "Water Tank" at 200 expects true, the longer text at 80 expects false.
    bool asLine; ///< shape lays it out without the layout
    bool markup = false;
    // The third argument is the wrap width, as the two wrapping cases show; the first two bound
    // the size, as in the ellipsised cases with 120 by 40 and 90 by 40.
    TextFrame frame = TextFrame::fitted(1023, 1023, 0.0f);
    float outlinePx = 1.0f;
    bool background = false;
    const char* needsFamily = nullptr; ///< left out unless this family is installed
    bool vertical = false;
};

// clang-format off
const Case kCases[] = {
    {"Latin", "Station Alpha 7", "DejaVu Sans", 20, true},
    {"Latin, kerned and accented", "AVATAR Wąchock Ærø fiﬂ", "DejaVu Serif", 17.5f, true},
    {"leading and trailing blanks", "  North Gate  ", "DejaVu Sans", 20, true},
    {"digits and signs before the letters", "(12) #4 & 7/8: Main St.", "DejaVu Sans", 20, true},
    {"all of ASCII", " !\"#$%&'()*+,-./0123456789:;<=>?@[\\]^_`{|}~ Zz", "DejaVu Sans Mono", 13,
     true},
    {"digits only", "1001", "DejaVu Sans", 20, true},
    {"Latin-1 and Latin Extended-A", "Zürich Straße 3 × 4, Łódź-Kraków", "DejaVu Sans", 20, true},
    {"Latin letters only beyond ASCII", "ÉÎÕÜ ĀĒĪŌŪ", "DejaVu Serif", 16, true},
    {"Latin beyond Extended-A", "Hà Nội ǅ", "DejaVu Sans", 20, true},
    {"ASCII in a family without Latin", "Gate 7", "Noto Sans Arabic", 20, true, false,
     TextFrame::fitted(1023, 1023, 0.0f), 1.0f, false, "Noto Sans Arabic"},
    {"ASCII in a colour font", "Gate #7 *", "Noto Color Emoji", 20, true, false,
     TextFrame::fitted(1023, 1023, 0.0f), 1.0f, false, "Noto Color Emoji"},
    {"blanks only", "   ", "DejaVu Sans", 20, true},
    {"small and odd size", "Pump House No 3", "DejaVu Sans", 7.3f, true},
    {"styled family name", "Car Park", "DejaVu Sans Condensed Bold", 20, true},
    {"outline and background", "Gate 7", "DejaVu Sans", 20, true, false,
     TextFrame::fitted(1023, 1023, 0.0f), 2.5f, true},
    {"Arabic, joined, right to left", "القاهرة الجديدة", "DejaVu Sans", 20, true},
    {"Arabic with Latin and digits", "مطار 12 Cairo", "DejaVu Sans", 20, true},
    {"Latin with Arabic inside", "Cairo القاهرة 2024", "DejaVu Sans", 20, true},
    {"Hebrew in its own family", "ירושלים", "Noto Sans Hebrew", 20, true, false,
     TextFrame::fitted(1023, 1023, 0.0f), 1.0f, false, "Noto Sans Hebrew"},
    {"Devanagari conjuncts", "क्षत्रिय स्त्री", "DejaVu Sans", 20, true},
    {"Thai marks", "กรุงเทพมหานคร", "DejaVu Sans", 20, true},
    {"Japanese from a fallback font", "東京都 渋谷区", "DejaVu Sans", 20, true},
    {"emoji", "Tokyo 🗼🎌", "DejaVu Sans", 20, true},
    {"emoji sequences", "☎️ #️⃣ 🇯🇵 👨‍👩‍👧 👍🏽", "DejaVu Sans", 20, true},
    {"invisible and unbreaking blanks", "\xef\xbb\xbfGate\xe2\x80\x8b" "7\xc2\xa0" "B",
     "DejaVu Sans", 20, true},
    {"mixed scripts and fallbacks", "Αθήνα Москва 北京 दिल्ली", "DejaVu Sans", 24, true},
    {"invalid bytes", "a\xff" "b", "DejaVu Sans", 20, true},
    {"combining marks", "Ca\xcc\x81" "diz n\xcc\x83", "DejaVu Sans", 20, true},
    {"soft hyphen and joiners", "Wasser\xc2\xadturm a\xe2\x80\x8d" "b", "DejaVu Sans", 20, true},
    {"line break", "Mill Road\nNorth Gate", "DejaVu Sans", 20, false},
    {"tab", "Mill\tRoad", "DejaVu Sans", 20, false},
    {"line separator", "Mill\xe2\x80\xa8Road", "DejaVu Sans", 20, false},
    {"wrapped", "Water Tank 12 C and more words", "DejaVu Sans", 20, false, false,
     TextFrame::fitted(1023, 1023, 80.0f)},
    {"narrower than the wrap width", "Water Tank", "DejaVu Sans", 20, true, false,
     TextFrame::fitted(1023, 1023, 200.0f)},
    {"ellipsised", "East Tower 1001 East Tower 1001", "DejaVu Sans", 20, false, false,
     TextFrame::fitted(120, 40, 0.0f)},
    {"ellipsised right to left", "القاهرة الجديدة القاهرة", "DejaVu Sans", 20, false, false,
     TextFrame::fitted(90, 40, 0.0f)},
    {"in a fixed cell", "Station Alpha 7", "DejaVu Sans", 20, true, false, TextFrame::cell()},
    {"cut by a fixed cell", "Station Alpha 7 Station Alpha 7", "DejaVu Sans", 20, true, false,
     TextFrame::cell()},
    {"right to left in a fixed cell", "القاهرة", "DejaVu Sans", 20, true, false,
     TextFrame::cell()},
    {"markup", "<b>Mill</b> <span color='#ff0000'>Road</span> <sup>2</sup>", "DejaVu Sans", 20,
     false, true},
    {"vertical", "東京タワー", "DejaVu Sans", 20, false, false,
     TextFrame::fitted(1023, 1023, 0.0f), 1.0f, false, nullptr, true},
    {"unknown family", "Station", "No Such Family", 20, false},
};
// clang-format on

class TextShapeTest : public RasteriserSuite {};

// Takes measure as the reference and holds shape to it: both get the same text, family, size,
// frame, style and layout, and every value read back must match exactly, with no tolerance.
TEST_F(TextShapeTest, GlyphsLieWhereTheLayoutPutsThem) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Moves on to the next case instead of skipping, since GTEST_SKIP would end the whole test
        // and leave the remaining cases unchecked.
        if (c.needsFamily && !fontFamilyInstalled(c.needsFamily)) {
            std::printf("font family %s is not installed: its case is left out\n", c.needsFamily);
            continue;
        }
        TextLayout layout;
        std::string text = c.text;
        if (c.markup) {
            ParsedMarkup parsed = parseTextMarkup(c.text);
            // A failed ASSERT returns from the test body, so markup that does not parse also stops
            // the cases after it.
            ASSERT_TRUE(parsed.ok) << parsed.reason;
            // The text without its tags replaces the markup, and the spans come from the same
            // parse. Both have to be taken together, or the spans would be paired with a string
            // they were not made for.
            text = parsed.text;
            layout.spans = parsed.spans;
        }
        layout.vertical = c.vertical;
        TextStyle style;
        style.outlineWidthPx = c.outlinePx;
        style.background = c.background;
        style.paddingPx = c.background ? 3.0f : 0.0f;
        // Named objects rather than temporaries, because both calls below use their pointers.
        const Utf16 words(text), family(c.family);

        TextRasteriser& rasteriser = *sRasteriser;
        const TextCellSize measured =
            rasteriser.measure(words.units, family.units, c.sizePx, c.frame, style, &layout);
        // Shows that the reference really came from the layout. If measure took the line path too,
        // the comparison would only set that path against itself.
        EXPECT_FALSE(rasteriser.laidOutAsLine());
        // Has to be read before shape is called, which lays the text out anew in the same
        // rasteriser.
        const LaidOut expected = readBack(rasteriser, measured);
        const TextCellSize shaped =
            rasteriser.shape(words.units, family.units, c.sizePx, c.frame, style, &layout);
        // Without this check, a shape that went through the layout for every text would still pass
        // all the comparisons below, and the line path would go untested without notice.
        EXPECT_EQ(rasteriser.laidOutAsLine(), c.asLine);
        const LaidOut got = readBack(rasteriser, shaped);

        EXPECT_EQ(got.size.width, expected.size.width);
        EXPECT_EQ(got.size.height, expected.size.height);
        EXPECT_EQ(got.whole.width, expected.whole.width);
        EXPECT_EQ(got.whole.height, expected.whole.height);
        EXPECT_EQ(got.drawn, expected.drawn);
        EXPECT_EQ(got.vertical, expected.vertical);
        EXPECT_EQ(got.needsColour, expected.needsColour);
        // An ASSERT because the loop runs to the size of got.glyphs and indexes expected.glyphs
        // with the same i: with 8 glyphs against 7, the last step would read past the end.
        ASSERT_EQ(got.glyphs.size(), expected.glyphs.size());
        for (std::size_t i = 0; i < got.glyphs.size(); ++i) {
            const LaidOutGlyph &g = got.glyphs[i], &e = expected.glyphs[i];
            // Nests inside the case's trace, so a failure names both the case and the glyph index.
            SCOPED_TRACE("glyph " + std::to_string(i));
            EXPECT_EQ(g.font, e.font);
            EXPECT_EQ(g.glyph, e.glyph);
            // Bit for bit: the positions the atlas rounds are the layout's own.
            EXPECT_EQ(std::memcmp(&g.x, &e.x, sizeof g.x), 0) << g.x << " against " << e.x;
            // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal. The values
            // are streamed only to make a failure readable, and may print alike when just the last
            // bits differ.
            EXPECT_EQ(std::memcmp(&g.y, &e.y, sizeof g.y), 0) << g.y << " against " << e.y;
            EXPECT_EQ(g.colourFont, e.colourFont);
            EXPECT_EQ(g.spanColour, e.spanColour);
            EXPECT_EQ(g.colour, e.colour);
            EXPECT_EQ(g.alpha, e.alpha);
        }
    }
}

} // namespace
