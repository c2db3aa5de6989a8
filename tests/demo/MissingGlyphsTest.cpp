#include "MissingGlyphs.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A few city names per language, as the location database's catalogues give them.
TEST(MissingGlyphs, NoneInCityNamesWhereTheFontsAreInstalled) {
    struct Case {
        const char* language; ///< fontconfig's language tag
        const char* names;
    } cases[] = {
        {"en", "London Zürich São Paulo Reykjavík"},
        {"ru", "Москва Санкт-Петербург Лондон"},
        {"el", "Αθήνα Θεσσαλονίκη Λονδίνο"},
        {"ar", "القاهرة الرياض لندن"},
        {"he", "ירושלים תל אביב לונדון"},
        {"hi", "नई दिल्ली मुंबई लंदन"},
        {"th", "กรุงเทพมหานคร เชียงใหม่ ลอนดอน"},
        {"ja", "東京 大阪 ロンドン"},
        {"ko", "서울 부산 런던"},
        {"zh-cn", "北京 上海 伦敦"},
    };
    int checked = 0;
    for (const Case& c : cases) {
        if (!haveFontFor(c.language)) {
            std::printf("skipped %s: no installed font covers it\n", c.language);
            continue;
        }
        EXPECT_EQ(countMissingGlyphs(c.names, "DejaVu Sans", 14), 0) << c.language;
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no font for any of the languages";
}

TEST(MissingGlyphs, CountsCharactersNoFontHas) {
    // U+0378 is unassigned; U+10FFFD is private use, in no installed font.
    EXPECT_EQ(countMissingGlyphs("a\u0378b", "DejaVu Sans", 14), 1);
    EXPECT_EQ(countMissingGlyphs("\U0010FFFD\U0010FFFD", "DejaVu Sans", 14), 2);
}

} // namespace
