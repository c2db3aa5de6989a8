/*
 * Checks the conversion between UTF-8 and zero-terminated UTF-16 in both directions. One table of
 * UTF-8 inputs serves two tests: the forward conversion, and a round trip that converts the result
 * back and forth again. A second table drives the way from UTF-16 to UTF-8, where surrogates can
 * be unpaired and the caller can cap the units read. Malformed input is expected to come out as
 * U+FFFD, not to fail.
 */
#include "common/Utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Orv;

namespace {

using Units = std::vector<uint16_t>;

Units toUnits(const std::string& utf8) {
    std::unique_ptr<uint16_t[]> wide(utf8ToUtf16(utf8));
    Units units;
    // Stops at the first zero unit, so text with an embedded NUL would come out short here; that
    // case has its own test below.
    for (const uint16_t* p = wide.get(); *p; ++p)
        units.push_back(*p);
    return units;
}

struct Utf8Case {
    const char* name;
    std::string utf8;
    Units utf16;
};

// A cut sequence that was valid so far gives one replacement, as E4 B8 at the end does. Bytes that
// cannot belong together give one each: E0 80 AF gives three, since 80 may not follow E0.
const uint16_t R = 0xFFFD;

// clang-format off
const Utf8Case kUtf8Cases[] = {
    {"empty",                  "",                                                 {}},
    {"ascii",                  "Hi 7~",                                            {'H', 'i', ' ', '7', '~'}},
    {"two byte",               "\xC2\xA9\xCE\xA9\xDF\xBF",                         {0x00A9, 0x03A9, 0x07FF}},
    {"three byte",             "\xE0\xA0\x80\xE4\xB8\xAD\xEF\xBF\xBF",             {0x0800, 0x4E2D, 0xFFFF}},
    {"four byte",              "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", {0xD800, 0xDC00, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF}},
    {"overlong two byte",      "\xC0\xAF" "a\xC1\xBF",                             {R, R, 'a', R, R}},
    {"overlong three byte",    "\xE0\x80\xAF",                                     {R, R, R}},
    {"overlong four byte",     "\xF0\x8F\xBF\xBF",                                 {R, R, R, R}},
    {"encoded surrogate",      "\xED\xA0\x80\xED\xBF\xBF",                         {R, R, R, R, R, R}},
    {"above U+10FFFF",         "\xF4\x90\x80\x80" "b\xF5\x80",                     {R, R, R, R, 'b', R, R}},
    {"truncated at end",       "a\xE4\xB8",                                        {'a', R}},
    {"truncated before ascii", "\xF0\x9F\x98" "c\xC3" "d",                         {R, 'c', R, 'd'}},
    {"truncated before lead",  "\xE4\xB8\xE4\xB8\xAD",                             {R, 0x4E2D}},
    {"stray continuation",     "\x80x\xBF\xBF",                                    {R, 'x', R, R}},
    {"invalid lead bytes",     "\xFE\xFF\xF8",                                     {R, R, R}},
};
// clang-format on

TEST(Utf16, FromUtf8) {
    for (const Utf8Case& c : kUtf8Cases)
        EXPECT_EQ(toUnits(c.utf8), c.utf16) << c.name;
}

TEST(Utf16, RoundTripKeepsValidTextAndTheReplacements) {
    for (const Utf8Case& c : kUtf8Cases) {
        std::unique_ptr<uint16_t[]> wide(utf8ToUtf16(c.utf8));
        const std::string back = utf16ToUtf8(wide.get());
        EXPECT_EQ(toUnits(back), c.utf16) << c.name;
        // Only text without replacements can return byte for byte: a stray 80 becomes U+FFFD,
        // which is written back as EF BF BD.
        if (std::find(c.utf16.begin(), c.utf16.end(), R) == c.utf16.end()) {
            EXPECT_EQ(back, c.utf8) << c.name;
        }
    }
}

TEST(Utf16, EmbeddedNulTerminatesTheCopyButIsConverted) {
    // The explicit length 3 keeps the NUL and the 'b'; built from the literal alone, the string
    // would end after 'a'.
    std::unique_ptr<uint16_t[]> wide(utf8ToUtf16(std::string("a\0b", 3)));
    EXPECT_EQ(wide[0], 'a');
    EXPECT_EQ(wide[1], 0);
    EXPECT_EQ(wide[2], 'b');
    EXPECT_EQ(wide[3], 0);
}

struct Utf16Case {
    const char* name;
    Units utf16;
    // Counts UTF-16 units read, not bytes written: a cap of 2 lets a whole surrogate pair through
    // as four bytes.
    size_t maxUnits;
    std::string utf8;
};

const Utf16Case kUtf16Cases[] = {
    {"ascii", {'o', 'k'}, SIZE_MAX, "ok"},
    {"pair", {0xD83D, 0xDE00}, SIZE_MAX, "\xF0\x9F\x98\x80"},
    {"lone high at end", {'a', 0xD800}, SIZE_MAX, "a\xEF\xBF\xBD"},
    {"lone high before bmp", {0xDBFF, 'z'}, SIZE_MAX, "\xEF\xBF\xBDz"},
    {"lone low", {0xDC00, 'z'}, SIZE_MAX, "\xEF\xBF\xBDz"},
    {"reversed pair", {0xDC00, 0xD800}, SIZE_MAX, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"cap", {'a', 'b', 'c'}, 2, "ab"},
    {"cap never splits a pair", {'a', 0xD83D, 0xDE00}, 2, "a"},
    {"cap after a pair", {0xD83D, 0xDE00, 'b'}, 2, "\xF0\x9F\x98\x80"},
};

TEST(Utf16, ToUtf8) {
    for (const Utf16Case& c : kUtf16Cases) {
        Units terminated = c.utf16;
        // With a cap of SIZE_MAX, this zero is what ends the conversion.
        terminated.push_back(0);
        EXPECT_EQ(utf16ToUtf8(terminated.data(), c.maxUnits), c.utf8) << c.name;
    }
    EXPECT_EQ(utf16ToUtf8(nullptr), "");
}

} // namespace
