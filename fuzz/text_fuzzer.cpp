// Arbitrary bytes as words and font names of a text label, through creation, change and frames;
// lengths reach past the rasteriser's cuts (256 and 1,024 UTF-16 units).
#include "FuzzInput.h"
#include "LabelHarness.h"

#include <cstdlib>

using namespace Orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LabelHarness harness;
    FuzzInput in(data, size);
    LabelManager* manager = LabelManager::getSingletonPtr();
    LabelSet* set = manager->createLabelSet("text");
    harness.node->attachObject(set);
    LabelObject* object = set->createLabelObject("object");
    object->setPosition(0, 0, -100);

    std::string words = in.bytes(255);
    std::string font = in.bytes(48);
    float fontSize = in.byte() < 200 ? float(in.byte() % 64) : in.f32();
    LabelUnit* unit = object->createLabelUnitByString("unit", words, font, fontSize, in.u32());
    harness.root.renderOneFrame();
    unit->setWords(in.bytes(255) + in.bytes(255));
    if (in.byte() & 1)
        unit->setFontName(in.bytes(48));
    harness.root.renderOneFrame();
    // Long text: a piece of the input repeated, or a long stretch of it as it is.
    std::string piece = in.bytes(64), longWords = in.longBytes(3000);
    for (int repeat = in.byte() % 48; repeat > 0; --repeat)
        longWords += piece;
    unit->setWords(longWords);
    if (in.byte() & 1) {
        std::string longFont = in.longBytes(1200);
        for (int repeat = in.byte() % 24; repeat > 0; --repeat)
            longFont += piece;
        unit->setFontName(longFont);
    }
    harness.root.renderOneFrame();

    // A drawn text unit measures within one cell.
    if (unit->getWidth() < 1 || unit->getWidth() > 128 || unit->getHeight() < 1 ||
        unit->getHeight() > 30)
        std::abort();
    delete manager;
    return 0;
}
