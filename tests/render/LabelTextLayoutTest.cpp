// A text unit's layout settings as the label tree hands them to the renderer: checked values,
// literal words, redraws, and the unit's size following the laid-out block.
#include "LabelFixture.h"

#include "Orv/Exception.h"

#include <cmath>
#include <functional>

using namespace Orv;

namespace {

// Gives each test one two-line unit to change. Setters act on the unit at once, but its width and
// height follow only when frame() has drawn it.
class LabelTextLayoutTest : public LabelFixture {
protected:
    LabelTextLayoutTest() {
        set = manager->createLabelSet("set");
        node->attachObject(set);
        object = set->createLabelObject("o");
        object->setPosition(0, 0, -10);
        unit = object->createLabelUnitByString("u", "Name\nCountry", "DejaVu Sans", 12, 0xFFFFFF);
    }
    void frame() { root.renderOneFrame(); }
    /// The size a unit of these words and settings gets, drawn on its own.
    std::pair<unsigned, unsigned> sizeOf(const String& words,
                                         const std::function<void(LabelUnit&)>& settings = {}) {
        // The probe sits on the same object as the fixture's unit, so the frame below draws both
        // and may also bring pending changes of that unit up to date.
        LabelUnit* other = object->createLabelUnitByString("v", words, "DejaVu Sans", 12, 0);
        // Settings go in before the frame, so the measured size already includes them.
        if (settings)
            settings(*other);
        frame();
        const std::pair<unsigned, unsigned> size{other->getWidth(), other->getHeight()};
        // Released once its size is copied, so the next call can use the name v again and no probe
        // is left in later frames.
        other->release();
        return size;
    }

    // Made through the manager, the set and the object; the fixture holds plain pointers and
    // deletes none of them.
    LabelSet* set;
    LabelObject* object;
    LabelUnit* unit;
};

TEST_F(LabelTextLayoutTest, BadValuesAreRefusedAndLeaveTheUnitAsItWas) {
    // Sets values through valid calls first, so that a refused call which still changed something
    // would be noticed. The markup also replaces the two-line words with its plain text, Name.
    unit->setMarkup("<b>Name</b>");
    unit->setLineSpacing(1.5f);
    unit->setTextAlign(LabelUnit::LTA_CENTER, true);
    // NaN needs its own case because every ordered comparison with it is false: a check that only
    // asks whether the value is too small or too large would let it through.
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* says; // a part of the message
    } cases[] = {
        {"spacing 0.49", [&] { unit->setLineSpacing(0.49f); }, "line spacing 0.49"},
        {"spacing 4.01", [&] { unit->setLineSpacing(4.01f); }, "line spacing 4.01"},
        {"spacing NaN", [&] { unit->setLineSpacing(nan); }, "line spacing nan"},
        {"spacing infinite", [&] { unit->setLineSpacing(inf); }, "line spacing inf"},
        {"alignment 5", [&] { unit->setTextAlign(static_cast<LabelUnit::LabelTextAlign>(5)); },
         "text alignment 5"},
        {"alignment -1", [&] { unit->setTextAlign(static_cast<LabelUnit::LabelTextAlign>(-1)); },
         "text alignment -1"},
        {"markup", [&] { unit->setMarkup("<b>Na<i>me</b>"); },
         "markup at byte 10: </b> closes <i>"},
        {"markup entity", [&] { unit->setMarkup("R&D"); }, "markup at byte 1"},
    };
    // All cases share one unit and nothing is reset between them, so each refusal has to leave the
    // state intact for the next. Byte positions count from 0: in <b>Na<i>me</b> the closing tag
    // starts at 3 + 2 + 3 + 2 = 10, and in R&D the ampersand is byte 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached only when the call did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getNumber(), Exception::ERR_INVALIDPARAMS);
            EXPECT_NE(e.getDescription().find("'u'"), String::npos) << e.getDescription();
            EXPECT_NE(e.getDescription().find(c.says), String::npos) << e.getDescription();
        }
        EXPECT_EQ(unit->getWords(), "Name");
        EXPECT_EQ(unit->getMarkup(), "<b>Name</b>");
        EXPECT_EQ(unit->getLineSpacing(), 1.5f);
        EXPECT_EQ(unit->getTextAlign(), LabelUnit::LTA_CENTER);
        EXPECT_TRUE(unit->isJustified());
    }
}

TEST_F(LabelTextLayoutTest, WordsAreReadAsMarkupOnlyThroughSetMarkup) {
    const String tagged = "<b>Bold &amp;</b>";
    // Three drawings to compare: the tags as plain characters, the decoded words in the bold font,
    // and the markup itself. The last two must agree in width and height, which shows that both
    // the tag and the entity were interpreted.
    const auto literal = sizeOf(tagged);
    const auto bold = sizeOf("Bold &", [](LabelUnit& u) { u.setFontName("DejaVu Sans Bold"); });
    const auto marked = sizeOf("", [&](LabelUnit& u) { u.setMarkup(tagged); });
    EXPECT_GT(literal.first, marked.first + 20) << "the tags are drawn as characters";
    EXPECT_EQ(marked, bold) << "the markup draws bold words";

    LabelUnit* plain = object->createLabelUnitByString("w", tagged, "DejaVu Sans", 12, 0);
    EXPECT_EQ(plain->getWords(), tagged);
    EXPECT_TRUE(plain->getMarkup().empty());
    plain->setMarkup(tagged);
    EXPECT_EQ(plain->getWords(), "Bold &");
    EXPECT_EQ(plain->getMarkup(), tagged);
    plain->setWords(tagged);
    EXPECT_EQ(plain->getWords(), tagged);
    EXPECT_TRUE(plain->getMarkup().empty()) << "plain words drop the markup and its spans";
    frame();
    // The width equals that of the literal text, so no bold span from the earlier markup is left
    // in the drawing.
    EXPECT_EQ(plain->getWidth(), literal.first);
}

TEST_F(LabelTextLayoutTest, EverySettingRedrawsTheUnit) {
    const std::function<void()> settings[] = {
        [&] { unit->setTextAlign(LabelUnit::LTA_END); },
        [&] { unit->setLineSpacing(2.0f); },
        [&] { unit->setMaxLines(1); },
        [&] { unit->setVerticalText(true); },
        [&] { unit->setMarkup("<i>Name</i>"); },
    };
    // Draws the unit once beforehand, so its first rasterising is not counted against the first
    // setting.
    frame();
    // Here set is the function that applies one setting and hides the fixture's label set. The
    // settings pile up on the unit, and the count is read anew each time, so each must cause
    // exactly one redraw.
    for (const auto& set : settings) {
        const unsigned long long drawn = manager->getRasterisedCount();
        set();
        frame();
        EXPECT_EQ(manager->getRasterisedCount(), drawn + 1);
    }
}

TEST_F(LabelTextLayoutTest, TheUnitsSizeIsTheLaidOutBlocks) {
    // Chosen before the first frame, so all sizes compared below, the probes' included, are
    // measured in the same mode.
    manager->setCellMode(LCM_PACKED);
    frame();
    const unsigned width = unit->getWidth(), height = unit->getHeight();
    const auto name = sizeOf("Name");
    EXPECT_GT(height, name.second + 8) << "two lines";

    // Wider spacing moves the lines apart but leaves the words alone, so only the height may grow.
    unit->setLineSpacing(2.0f);
    frame();
    EXPECT_GT(unit->getHeight(), height + 8);
    EXPECT_EQ(unit->getWidth(), width);

    // Country is cut off and the remaining line ends in an ellipsis. The spacing is still 2, yet
    // the height is that of a single line, since there is no second line to move away.
    unit->setMaxLines(1);
    frame();
    EXPECT_EQ(unit->getHeight(), name.second);
    EXPECT_EQ(unit->getWidth(), sizeOf("Name\u2026").first);

    // A limit of 0 brings both lines back, and the spacing returns to 1, so the vertical block can
    // be held against the first measurement: width and height change places, within 2 pixels.
    unit->setMaxLines(0);
    unit->setLineSpacing(1.0f);
    unit->setVerticalText(true);
    frame();
    EXPECT_GT(unit->getHeight(), unit->getWidth()) << "lines run down";
    EXPECT_NEAR(double(unit->getWidth()), double(height), 2.0);
    EXPECT_NEAR(double(unit->getHeight()), double(width), 2.0);

    // The quad, and so the picking box, follows the size.
    const Vector3 extent = LabelTestAccess::quadMax(unit) - LabelTestAccess::quadMin(unit);
    EXPECT_GT(extent.y, extent.x);
}

} // namespace
