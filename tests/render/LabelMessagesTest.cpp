// What the label library says in the engine's log: text cut at its fixed cell, font names with
// no installed family. Each cause is said once.
#include "LabelPassFixture.h"

#include "Orv/Log.h"

namespace Orv {
namespace {

class LabelMessages : public LabelPassTest {
protected:
    // The sink is set after the base fixture is built, so `warnings` holds nothing that was logged
    // during its set-up.
    LabelMessages() {
        Log::setSink([this](LogLevel level, const String& text) {
            if (level >= LL_WARNING)
                warnings.push_back(text);
        });
    }
    // The sink holds `this`, so it must be taken off before `warnings` is destroyed; the base
    // destructor, which runs later, could otherwise log into a dead vector.
    ~LabelMessages() override { Log::setSink({}); }

    /// The warnings that hold `part`.
    std::vector<String> saying(const String& part) const {
        // Gives back each matching line, repeats included, so the size of the result tells how
        // often something was said.
        std::vector<String> found;
        for (const String& line : warnings)
            if (line.find(part) != String::npos)
                found.push_back(line);
        return found;
    }

    std::vector<String> warnings;
};

TEST_F(LabelMessages, TextCutAtItsCellIsSaidOncePerUnitAndWords) {
    LabelObject* city = objectAt("Obregon", Vector3(0, 0, -100));
    LabelUnit* name =
        city->createLabelUnitByString("name", "Ciudad Obregon, Sonora", kFont, 20, 0xFFFFFF);
    // A control: these words fit their cell, so the single warning expected below can only come
    // from the long name.
    text(objectAt("short", Vector3(0, 20, -100)), "name", "Short");
    pass();
    ASSERT_EQ(name->getWidth(), 128u);
    ASSERT_EQ(warnings.size(), 1u);
    const String& line = warnings[0];
    EXPECT_EQ(line.find("text of unit 'name' of object 'Obregon' is "), 0u) << line;
    EXPECT_NE(line.find(" \u00d7 "), String::npos) << line;
    EXPECT_NE(line.find("px, cut to its 128 \u00d7 30 cell; the packed cell mode draws it whole"),
              String::npos)
        << line;
    const unsigned long width = std::stoul(line.substr(line.find(" is ") + 4));
    EXPECT_GT(width, 128u) << "the whole text's width: " << line;

    // Drawn again with the same words: nothing new to say.
    name->setColor(0x00FFFF);
    manager->refleshAll();
    pass();
    EXPECT_EQ(warnings.size(), 1u);
    name->setWords("Heroica Ciudad de Nogales");
    pass();
    // One line for the first words and one for the new ones: a unit that was warned about once is
    // not silent for good.
    EXPECT_EQ(saying("text of unit 'name' of object 'Obregon'").size(), 2u);
    name->setWords("Nogales");
    pass();
    EXPECT_EQ(warnings.size(), 2u) << "words that fit are not cut";

    manager->setCellMode(LCM_PACKED);
    // Words not used before, so that a warning already given cannot be the reason for the silence
    // checked below.
    name->setWords("Heroica Nogales, Sonora, Mexico");
    pass();
    EXPECT_GT(name->getWidth(), 128u);
    EXPECT_EQ(warnings.size(), 2u) << "the packed mode draws text whole";
}

TEST_F(LabelMessages, AFontNameWithNoInstalledFamilyIsSaidOnceWithTheNearest) {
    LabelObject* object = objectAt("o", Vector3(0, 0, -100));
    LabelUnit* typo = object->createLabelUnitByString("a", "Harbour", "DejaVu Snas", 16, 0xFFFFFF);
    object->createLabelUnitByString("b", "Quay", "DejaVu Snas", 16, 0xFFFFFF);
    // The same family once case and spaces are ignored, so it must not bring a second warning. The
    // line keeps the spelling that came first, that of unit "a".
    object->createLabelUnitByString("c", "Pier", "dejavusnas", 16, 0xFFFFFF);
    object->createLabelUnitByString("d", "Dock", "Sans", 16, 0xFFFFFF);
    object->createLabelUnitByString("e", "Mole", "Sans Bold", 16, 0xFFFFFF);
    object->createLabelUnitByString("f", "Jetty", kFont, 16, 0xFFFFFF);
    pass();
    EXPECT_EQ(typo->getWidth(), 1u) << "an unknown family still draws nothing";

    const std::vector<String> typos = saying("'DejaVu Snas'");
    ASSERT_EQ(typos.size(), 1u) << "once per family, whatever its spelling";
    EXPECT_EQ(saying("dejavusnas").size(), 0u);
    EXPECT_NE(typos[0].find("font family 'DejaVu Snas' is not installed: its text draws nothing; "
                            "nearest installed families: 'DejaVu Sans'"),
              String::npos)
        << typos[0];
    const std::vector<String> alias = saying("font family 'Sans' is a generic alias");
    ASSERT_EQ(alias.size(), 1u);
    EXPECT_NE(alias[0].find("Sans'"), alias[0].find("nearest")) << alias[0];
    // Each alias has a warning of its own: "Sans" does not cover "Sans Bold".
    EXPECT_EQ(saying("font family 'Sans Bold' is a generic alias").size(), 1u);
    EXPECT_EQ(saying("font family '" + String(kFont) + "'").size(), 0u) << "it is installed";
    // One for the misspelt family and one for each of the two aliases; the installed font adds
    // none.
    EXPECT_EQ(warnings.size(), 3u);
}

} // namespace
} // namespace Orv
