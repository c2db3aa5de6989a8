// Arbitrary bytes as a text label's markup, with its layout settings (alignment, spacing, a line
// limit, vertical lines), through frames in either cell mode: malformed markup is refused with an
// Exception and leaves the words as they were.
#include "FuzzInput.h"
#include "LabelHarness.h"

#include <cstdlib>

using namespace Orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LabelHarness harness;
    FuzzInput in(data, size);
    LabelManager* manager = LabelManager::getSingletonPtr();
    LabelSet* set = manager->createLabelSet("markup");
    harness.node->attachObject(set);
    LabelObject* object = set->createLabelObject("object");
    object->setPosition(0, 0, -100);
    LabelUnit* unit =
        object->createLabelUnitByString("unit", "before", "DejaVu Sans", 16, 0xFFFFFF);
    const bool packed = in.byte() & 1;
    if (packed)
        manager->setCellMode(LCM_PACKED);
    const uint8_t settings = in.byte();
    try {
        unit->setTextAlign(static_cast<LabelUnit::LabelTextAlign>(in.byte() % 7 - 1), settings & 1);
    } catch (const Exception&) {
    }
    try {
        unit->setLineSpacing(settings & 2 ? in.distance() : float(in.byte()) / 50.0f);
    } catch (const Exception&) {
    }
    unit->setMaxLines(in.byte() % 5);
    unit->setVerticalText(settings & 4);
    if (packed && (settings & 8))
        unit->setWrapWidth(in.distance());
    for (int round = 0; round < 2; ++round) {
        const std::string before = unit->getWords();
        try {
            unit->setMarkup(in.longBytes(4000));
        } catch (const Exception&) {
            if (unit->getWords() != before)
                std::abort();
        }
        harness.root.renderOneFrame();
    }
    const unsigned maxWidth = packed ? 1023 : 128, maxHeight = packed ? 1023 : 30;
    if (unit->getWidth() < 1 || unit->getWidth() > maxWidth || unit->getHeight() < 1 ||
        unit->getHeight() > maxHeight)
        std::abort();
    delete manager;
    return 0;
}
