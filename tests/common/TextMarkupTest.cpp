/*
 * Runs parseTextMarkup() on literal strings and checks the ParsedMarkup it returns. Accepted
 * markup gives the text with its tags removed and its entities decoded, plus spans that index into
 * that text; rejected markup gives a byte offset into the source and a reason. The tests go from a
 * mixed document, through single attribute values, to malformed input and the nesting limit.
 */
#include "common/TextMarkup.h"

#include <gtest/gtest.h>

using namespace Orv;

namespace {

// Span offsets count bytes of the stripped text, with end exclusive: "Paris" is 0 to 5, the
// newline is byte 5, "France" is 6 to 12 and the italic "a" is 8 to 9. The markup mixes both quote
// styles and both decimal and hexadecimal character references.
TEST(TextMarkupTest, ElementsBecomeSpansOverTheTextDrawn) {
    const ParsedMarkup parsed =
        parseTextMarkup("<b>Paris</b>\n<span size=\"70%\" color='#80808080' font='DejaVu Serif'>"
                        "Fr<i>a</i>nce</span> x<sup>2</sup>&lt;&amp;&#233;&#x1F600;");
    ASSERT_TRUE(parsed.ok) << parsed.reason;
    EXPECT_EQ(parsed.text, "Paris\nFrance x2<&\u00e9\U0001F600");
    // Spans come in the order their elements open, not close: the outer span precedes the italic
    // inside it. The assertion stops the test before a missing span could be indexed.
    ASSERT_EQ(parsed.spans.size(), 4u);
    const TextSpan& bold = parsed.spans[0];
    EXPECT_EQ(bold.fields, TextSpan::Weight);
    EXPECT_EQ(bold.weight, 700);
    EXPECT_EQ(parsed.text.substr(bold.begin, bold.end - bold.begin), "Paris");
    const TextSpan& country = parsed.spans[1];
    // The mask names just the attributes that were given, so the nested italic must not leak into
    // the outer span's fields.
    EXPECT_EQ(country.fields, TextSpan::Scale | TextSpan::Colour | TextSpan::Family);
    EXPECT_FLOAT_EQ(country.scale, 0.7f);
    EXPECT_EQ(country.rgba, 0x80808080u);
    EXPECT_EQ(country.family, "DejaVu Serif");
    EXPECT_EQ(parsed.text.substr(country.begin, country.end - country.begin), "France");
    const TextSpan& italic = parsed.spans[2];
    EXPECT_EQ(parsed.text.substr(italic.begin, italic.end - italic.begin), "a");
    const TextSpan& up = parsed.spans[3];
    EXPECT_EQ(up.shift, 1);
    EXPECT_EQ(parsed.text.substr(up.begin, up.end - up.begin), "2");
}

TEST(TextMarkupTest, SpanAttributesTakeTheirDocumentedValues) {
    // Each row gives the one field bit its markup sets and the values the span then holds. Where
    // the markup sets no weight or colour, 400 and 0 are the defaults expected to remain.
    struct Case {
        const char* markup;
        uint16_t field;
        uint16_t weight;
        uint32_t rgba;
        bool flag;
    };
    // Six colour digits get full alpha, so #FF8000 becomes 0xFF8000FF. An explicit #00000000
    // equals the default value, and strikethrough='false' leaves the flag unset; in both, only the
    // field bit shows that the attribute was given.
    const Case cases[] = {
        {"<span weight='semibold'>x</span>", TextSpan::Weight, 600, 0, false},
        {"<span weight='350'>x</span>", TextSpan::Weight, 350, 0, false},
        {"<span color='#FF8000'>x</span>", TextSpan::Colour, 400, 0xFF8000FF, false},
        {"<span colour='#00000000'>x</span>", TextSpan::Colour, 400, 0, false},
        {"<span underline='true'>x</span>", TextSpan::Underline, 400, 0, true},
        {"<span strikethrough='false'>x</span>", TextSpan::Strike, 400, 0, false},
        {"<span style='italic'>x</span>", TextSpan::Italic, 400, 0, true},
        {"<s>x</s>", TextSpan::Strike, 400, 0, true},
        {"<u>x</u>", TextSpan::Underline, 400, 0, true},
    };
    for (const Case& c : cases) {
        const ParsedMarkup parsed = parseTextMarkup(c.markup);
        ASSERT_TRUE(parsed.ok) << c.markup << ": " << parsed.reason;
        ASSERT_EQ(parsed.spans.size(), 1u) << c.markup;
        const TextSpan& span = parsed.spans[0];
        EXPECT_EQ(span.fields, c.field) << c.markup;
        EXPECT_EQ(span.weight, c.weight) << c.markup;
        EXPECT_EQ(span.rgba, c.rgba) << c.markup;
        // One flag column serves three booleans; the fields check above already ties the row to
        // its attribute.
        EXPECT_EQ(span.underline || span.strike || span.italic, c.flag) << c.markup;
        EXPECT_EQ(parsed.text, "x");
    }
}

TEST(TextMarkupTest, MalformedMarkupNamesTheByteAndTheReason) {
    struct Case {
        const char* markup;
        std::size_t byte;
        const char* reason; // a part of it
    };
    // The byte is where the offending construct starts, counted from 0. A bad attribute is
    // reported at its name, so size in "<span size='9'>" gives 6 and the second weight gives 20;
    // an unclosed element is reported at its opening tag, a mismatched closing tag at its own '<'.
    const Case cases[] = {
        {"a < b", 2, "'<' starts no element"},
        {"Fish & Chips", 5, "'&' starts no entity"},
        {"x &nbsp; y", 2, "unknown entity &nbsp;"},
        {"&#xD800;", 0, "names no character"},
        {"&#12a;", 0, "is not a number"},
        {"&#;", 0, "has no digits"},
        {"<blink>x</blink>", 0, "unknown element <blink>"},
        {"ab<b>x", 2, "<b> is never closed"},
        {"<b>x</i>", 4, "</i> closes <b>"},
        {"x</b>", 1, "</b> closes no element"},
        {"<b>x</b", 4, "</b is not ended by '>'"},
        {"<b class='x'>y</b>", 3, "unexpected 'c' in <b>"},
        {"<span", 0, "<span is not ended by '>'"},
        {"<span size='9'>x</span>", 6, "size \"9\" is not a size factor"},
        {"<span size='-1'>x</span>", 6, "is not a size factor"},
        {"<span size='nan'>x</span>", 6, "is not a size factor"},
        {"<span color='red'>x</span>", 6, "color \"red\" is not a colour"},
        {"<span color='#12345'>x</span>", 6, "is not a colour"},
        {"<span weight='1001'>x</span>", 6, "is not a weight"},
        {"<span weight='bold' weight='light'>x</span>", 20, "weight is given twice"},
        {"<span lang='en'>x</span>", 6, "unknown attribute lang"},
        {"<span size=0.5>x</span>", 6, "is not in quotes"},
        {"<span size='0.5>x</span>", 6, "has no closing quote"},
        {"<span size>x</span>", 6, "has no value"},
        {"<span font=''>x</span>", 6, "is not a family name"},
        {"<span underline='yes'>x</span>", 6, "is not true or false"},
        {"<span size='1'/>", 14, "unexpected '/'"},
    };
    for (const Case& c : cases) {
        const ParsedMarkup parsed = parseTextMarkup(c.markup);
        EXPECT_FALSE(parsed.ok) << c.markup;
        EXPECT_EQ(parsed.errorByte, c.byte) << c.markup << ": " << parsed.reason;
        EXPECT_NE(parsed.reason.find(c.reason), std::string::npos)
            << c.markup << ": " << parsed.reason;
        // A failed parse must hand back no partial text or spans, even when valid content came
        // before the error.
        EXPECT_TRUE(parsed.text.empty() && parsed.spans.empty()) << c.markup;
    }
    // Elements may nest 32 deep. The 33rd "<b>" starts at byte 32 * 3 = 96, and the depth error
    // must be the one reported although none of the elements is closed either.
    std::string deep;
    for (int i = 0; i < 33; ++i)
        deep += "<b>";
    const ParsedMarkup tooDeep = parseTextMarkup(deep);
    EXPECT_EQ(tooDeep.errorByte, 96u);
    EXPECT_NE(tooDeep.reason.find("nest deeper than 32"), std::string::npos) << tooDeep.reason;
}

} // namespace
