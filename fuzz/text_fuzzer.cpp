// Arbitrary bytes as words, font names, sizes and styles of a text label, through creation, change
// and frames, in either cell mode; lengths reach past the rasteriser's cuts (256 and 1,024 UTF-16
// units).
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
    // Sizes out of range, from the factory and from the setter, are refused with an Exception.
    auto hardSize = [&] { return in.byte() < 200 ? float(in.byte() % 64) : in.real(); };
    LabelUnit* unit = nullptr;
    try {
        unit = object->createLabelUnitByString("unit", words, font, hardSize(), in.u32());
    } catch (const Exception&) {
        unit = object->createLabelUnitByString("unit", words, font, 20, in.u32());
    }
    const bool packed = in.byte() & 1;
    if (packed) {
        manager->setCellMode(LCM_PACKED);
        unit->setWrapWidth(in.f32());
    }
    harness.root.renderOneFrame();
    unit->setWords(in.bytes(255) + in.bytes(255));
    if (in.byte() & 1)
        unit->setFontName(in.bytes(48));
    // Outline and box, values out of range included: those are refused with an Exception.
    const uint8_t style = in.byte();
    try {
        if (style & 8)
            unit->setFontSize(hardSize());
        if (style & 1)
            unit->setOutline(in.u32(), style & 4 ? in.distance() : float(in.byte() % 90) / 10.0f);
        if (style & 2)
            unit->setBackground(in.u32(), in.distance(), in.distance());
    } catch (const Exception&) {
    }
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

    // A drawn text unit measures within one cell, or one page less its gutter.
    const unsigned maxWidth = packed ? 1023 : 128, maxHeight = packed ? 1023 : 30;
    if (unit->getWidth() < 1 || unit->getWidth() > maxWidth || unit->getHeight() < 1 ||
        unit->getHeight() > maxHeight)
        std::abort();
    delete manager;
    return 0;
}
