/*
 * Exercises LabelUnit through the factories of one LabelObject. A unit keeps its words and font
 * name twice, as the UTF-8 given and as a zero-terminated UTF-16 copy, and the setters have to
 * replace both. A change of words, font or colour also hands the unit's cell back to the
 * renderer's pool. Names come from the caller or from a counter in the object, and a taken name
 * yields the unit that already has it.
 */
#include "LabelFixture.h"

#include <cstring>

using namespace Orv;

namespace {

class LabelUnitTest : public LabelFixture {
protected:
    LabelObject* object = manager->createLabelSet("set")->createLabelObject("object");
};

// Stops at the first zero unit, and null reads as empty, so a test that has to tell null from
// empty must check the pointer itself.
std::u16string utf16Of(const uint16* text) {
    std::u16string result;
    for (; text && *text; ++text)
        result.push_back(static_cast<char16_t>(*text));
    return result;
}

/// Whether `text` fits `form`: 'H' stands for an upper-case hex digit, 'h' for a lower-case one,
/// 'v' for 8, 9, A or B; every other character for itself.
bool fitsForm(const String& text, const String& form) {
    // Equal lengths keep text[i] in range in the loop below.
    if (text.size() != form.size())
        return false;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char* allowed = form[i] == 'H'   ? "0123456789ABCDEF"
                              : form[i] == 'h' ? "0123456789abcdef"
                              : form[i] == 'v' ? "89AB"
                                               : nullptr;
        // strchr also finds the terminating zero of `allowed`, so without the extra test a NUL in
        // the text would pass as a digit.
        if (allowed ? !std::strchr(allowed, text[i]) || text[i] == 0 : text[i] != form[i])
            return false;
    }
    return true;
}

TEST_F(LabelUnitTest, NewTextUnitBeforeItsFirstFrame) {
    LabelUnit* unit = object->createLabelUnitByString("u", "Hello", "DejaVu Sans", 14, 0x0000FF);
    EXPECT_EQ(unit->getName(), "u");
    EXPECT_EQ(unit->getParentObject(), object);
    EXPECT_EQ(unit->getWords(), "Hello");
    EXPECT_EQ(unit->getFontName(), "DejaVu Sans");
    EXPECT_EQ(utf16Of(LabelTestAccess::unicodeWords(unit)), u"Hello");
    EXPECT_EQ(utf16Of(LabelTestAccess::unicodeFontName(unit)), u"DejaVu Sans");
    EXPECT_EQ(LabelTestAccess::fontSize(unit), 14);
    EXPECT_EQ(LabelTestAccess::color(unit), 0x0000FFu);
    EXPECT_EQ(LabelTestAccess::unitType(unit), 0);
    EXPECT_TRUE(LabelTestAccess::fixedScreenSize(unit));
    EXPECT_EQ(unit->getWidth(), 32u);
    EXPECT_EQ(unit->getHeight(), 32u);
    EXPECT_EQ(unit->getScale(), Vector3(1, 1, 1));
    EXPECT_EQ(unit->getOffset(), Vector2(1, 1));
    EXPECT_FALSE(unit->isEnableOffset());
    EXPECT_TRUE(unit->isVisble());
    EXPECT_EQ(unit->getOriginType(), LabelUnit::LUO_CENTER);
    EXPECT_EQ(unit->getMaterial(), nullptr);
    EXPECT_EQ(unit->getMaterialName(), "");
    EXPECT_EQ(unit->getImagePath(), "");
    EXPECT_EQ(LabelTestAccess::texLeft(unit), 0);
    EXPECT_EQ(LabelTestAccess::texTop(unit), 0);
    EXPECT_EQ(LabelTestAccess::texRight(unit), 1);
    EXPECT_EQ(LabelTestAccess::texBottom(unit), 1);
    unit->setMaterialName("Other");
    EXPECT_EQ(unit->getMaterialName(), "");
    // The count is static, so 1 also needs the units of earlier tests to be gone.
    EXPECT_EQ(LabelUnit::getCount(), 1u);
}

// Text and picture factories draw on one counter, which advances on every call.
TEST_F(LabelUnitTest, AutomaticNamesShareOneCounterAndStepPastAHostsName) {
    EXPECT_EQ(object->createLabelUnitByString("a", "f", 20, 0)->getName(), "Noname_0");
    // Given a name, the factory leaves the counter alone: it still stands at 1 for the next call,
    // which then lands on this unit and drops its own words "b".
    LabelUnit* hosts = object->createLabelUnitByString("Noname_1", "host", "f", 20, 0);
    EXPECT_EQ(object->createLabelUnitByString("b", "f", 20, 0), hosts);
    EXPECT_EQ(hosts->getWords(), "host");
    EXPECT_EQ(object->createLabelUnitByString("c", "f", 20, 0)->getName(), "Noname_2");
    EXPECT_EQ(object->createLabelUnitByImgFile("no such file.png"), nullptr); // takes Noname_3
    EXPECT_EQ(object->createLabelUnitByString("d", "f", 20, 0)->getName(), "Noname_4");
    // Five unnamed calls took the numbers 0 to 4, including the one that returned the host's unit
    // and the one that failed.
    EXPECT_EQ(LabelTestAccess::nonameIndex(object), 5u);
}

TEST_F(LabelUnitTest, TakenNameReturnsTheUnitUnchanged) {
    LabelUnit* unit = object->createLabelUnitByString("u", "first", "Serif", 12, 0x00FF00);
    unit->setScale(2, 2, 2);
    EXPECT_EQ(object->createLabelUnitByString("u", "second", "Mono", 30, 0xFF), unit);
    EXPECT_EQ(unit->getWords(), "first");
    EXPECT_EQ(unit->getFontName(), "Serif");
    EXPECT_EQ(LabelTestAccess::fontSize(unit), 12);
    EXPECT_EQ(LabelTestAccess::color(unit), 0x00FF00u);
    EXPECT_EQ(unit->getScale(), Vector3(2, 2, 2));
    EXPECT_EQ(object->numLabelUnits(), 1u);
    EXPECT_EQ(LabelUnit::getCount(), 1u);
}

// Words, font and colour changes free the unit's cell, even when the value is the same.
TEST_F(LabelUnitTest, ContentChangesGiveTheCellBack) {
    struct Change {
        const char* name;
        void (*apply)(LabelUnit*);
    };
    const Change changes[] = {
        {"setWords, same words", [](LabelUnit* u) { u->setWords(u->getWords()); }},
        {"setFontName, same font", [](LabelUnit* u) { u->setFontName(u->getFontName()); }},
        {"setColor, same colour", [](LabelUnit* u) { u->setColor(LabelTestAccess::color(u)); }},
    };
    LabelRenderer& pool = renderer();
    // Holds a cell throughout, to show that a change frees the cell of the changed unit and not
    // this one.
    LabelUnit* bystander = object->createLabelUnitByString("bystander", "w", "f", 20, 0);
    ASSERT_TRUE(pool.allocCell(bystander));
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        LabelUnit* unit = object->createLabelUnitByString(change.name, "w", "f", 20, 0xFF);
        ASSERT_TRUE(pool.allocCell(unit));
        // Noted before the change, which erases the unit's entry; the number must come back at the
        // end of the free list.
        const uint32 cell = pool.getUnitCells().at(unit);
        change.apply(unit);
        EXPECT_EQ(pool.getUnitCells().count(unit), 0u);
        EXPECT_EQ(pool.getFreeCells().back(), cell);
        EXPECT_EQ(pool.getUnitCells().count(bystander), 1u);
        // Without a cell there is nothing to give back.
        const std::vector<uint32> freeCells = pool.getFreeCells();
        // A second entry for the same cell would let the pool give it to two units.
        change.apply(unit);
        EXPECT_EQ(pool.getFreeCells(), freeCells);
    }
}

TEST_F(LabelUnitTest, SettersReplaceTheUtf16Copies) {
    LabelUnit* unit = object->createLabelUnitByString("u", "old", "Serif", 20, 0);
    // C3 A9 is one character in two bytes, so five bytes of words become four UTF-16 units, while
    // getWords() must return the bytes as given.
    unit->setWords("caf\xC3\xA9");
    unit->setFontName("Sans");
    unit->setColor(0x80FFFFFF);
    EXPECT_EQ(unit->getWords(), "caf\xC3\xA9");
    EXPECT_EQ(utf16Of(LabelTestAccess::unicodeWords(unit)), u"caf\u00E9");
    EXPECT_EQ(utf16Of(LabelTestAccess::unicodeFontName(unit)), u"Sans");
    EXPECT_EQ(LabelTestAccess::color(unit), 0x80FFFFFFu);
}

struct Utf16Case {
    const char* name;
    String utf8;
    std::u16string utf16;
};

// U+00E9 takes one UTF-16 unit and U+1F600 a surrogate pair, so six bytes become three units. A
// lone 80 and an FF each become one U+FFFD. The literal is split after 80 because the escape would
// otherwise take the b as another hex digit.
TEST_F(LabelUnitTest, Char2UnicodeConvertsUtf8AndReplacesInvalidBytes) {
    // The conversion itself has its own tests; these show the unit uses it.
    // clang-format off
    const Utf16Case cases[] = {
        {"empty",              "",                         u""},
        {"ascii",              "Abc 123",                  u"Abc 123"},
        {"two and four bytes", "\xC3\xA9\xF0\x9F\x98\x80", u"\u00E9\U0001F600"},
        {"invalid bytes",      "a\x80" "b\xFF",            u"a\uFFFDb\uFFFD"},
    };
    // clang-format on
    for (const Utf16Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16* converted = LabelTestAccess::char2Unicode(c.utf8);
        // An empty string still yields a buffer, holding the terminator alone, and the caller must
        // free it with delete[].
        ASSERT_NE(converted, nullptr);
        EXPECT_EQ(utf16Of(converted), c.utf16);
        EXPECT_EQ(converted[c.utf16.size()], 0);
        delete[] converted;
    }
}

TEST_F(LabelUnitTest, GenGuidFormatsARandomIdentifier) {
    LabelUnit* unit = object->createLabelUnitByString("u", "w", "f", 20, 0);
    // Random identifiers carry version 4 in the third group and variant 10xx in the fourth, which
    // shows the bytes land in the right groups.
    const String form = "{HHHHHHHH-HHHH-4hhh-vHHH-HHHHHHHHHHHH}";
    // Old content that must be replaced, not appended to; the 38 characters expected below are 32
    // digits, 4 hyphens and 2 braces.
    String first = "previous content";
    LabelTestAccess::genGuid(unit, first);
    String second;
    LabelTestAccess::genGuid(unit, second);
    EXPECT_EQ(first.size(), 38u);
    EXPECT_TRUE(fitsForm(first, form)) << first;
    EXPECT_TRUE(fitsForm(second, form)) << second;
    // Version and variant fix 6 of the 128 bits, so two equal results would point to a generator
    // that repeats itself.
    EXPECT_NE(first, second);
}

TEST_F(LabelUnitTest, EveryUnitSharesOneEmptyLightList) {
    LabelUnit* a = object->createLabelUnitByString("a", "w", "f", 20, 0);
    LabelUnit* b = object->createLabelUnitByString("b", "w", "f", 20, 0);
    EXPECT_TRUE(a->getLights().empty());
    // Compared by address, since two separate empty lists would look equal by content.
    EXPECT_EQ(&a->getLights(), &b->getLights());
    EXPECT_EQ(&a->getLights(), &a->getLights());
}

TEST_F(LabelUnitTest, StreamFactoryCreatesNothing) {
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(object->createLabelUnitByStream("s", bytes, false, 0, 0), nullptr);
    // A null result alone would not rule out a unit left behind under the name, hence the lookup
    // and the count.
    EXPECT_EQ(object->getLabelUnit("s"), nullptr);
    EXPECT_EQ(LabelUnit::getCount(), 0u);
}

TEST_F(LabelUnitTest, AnEmbeddedNulIsDrawnAsAReplacementCharacter) {
    // The length is given because a String made from the literal alone would end at the NUL. The 6
    // below counts bytes: three plain letters, two for the accented one and the NUL.
    const String words("a\0b", 3);
    LabelUnit* unit = object->createLabelUnitByString("u", words, String("Dejà\0", 6), 14, 0);
    EXPECT_EQ(unit->getWords(), words);
    // The UTF-16 copy marks its end with a zero, so a NUL passed through would cut the text to
    // "a".
    EXPECT_EQ(utf16Of(LabelTestAccess::unicodeWords(unit)), u"a\uFFFDb");
    EXPECT_EQ(utf16Of(LabelTestAccess::unicodeFontName(unit)), u"Dej\u00E0\uFFFD");
    unit->setWords(String("\0\0", 2));
    EXPECT_EQ(utf16Of(LabelTestAccess::unicodeWords(unit)), u"\uFFFD\uFFFD");
}

TEST_F(LabelUnitTest, EveryOriginValueIsStoredAsGiven) {
    // Values outside the list are valid values of the type: they are kept and write no factors.
    LabelUnit* unit = object->createLabelUnitByString("u", "Hello", "DejaVu Sans", 14, 0);
    for (int value : {9, 15, 16, 255, -1, 1 << 30}) {
        unit->setOriginType(LabelUnit::LabelUnitOrigin(value));
        EXPECT_EQ(int(unit->getOriginType()), value);
        // A caller must initialise all four, since an unlisted value leaves them alone; 4 * 7 = 28
        // shows that they kept their sevens.
        float left = 7, right = 7, top = 7, bottom = 7;
        QuadGeometry::getOriginFactors(unit->getOriginType(), left, right, top, bottom);
        EXPECT_EQ(left + right + top + bottom, 28) << value;
    }
}

} // namespace
