/*
 * Checks that drawing label text on several threads changes nothing but who does the work. A scene
 * builder replaces the label manager, plays three passes with a given thread count and copies out
 * where each unit's picture lies and what the pages hold, so that runs can be compared after their
 * managers are gone. The run with no text threads is the reference for the others. Two further
 * tests cover a page write that fails midway through a pass, and the range of the thread setting.
 */
#include "LabelPassFixture.h"

#include "render/TextPageSet.h"

#include <map>
#include <string>
#include <vector>

namespace Orv {
namespace {

/// What the packed mode made of a scene: every unit's place and size, every page's texels.
struct Drawn {
    // Equality is exact, floats included: the runs must agree to the last bit, not nearly.
    struct Place {
        bool held;
        uint32 page, x, y, w, h;
        float texLeft, texTop, texRight, texBottom;
        bool operator==(const Place& o) const {
            return held == o.held && page == o.page && x == o.x && y == o.y && w == o.w &&
                   h == o.h && texLeft == o.texLeft && texTop == o.texTop &&
                   texRight == o.texRight && texBottom == o.texBottom;
        }
    };
    // Names serve as keys because every run makes new objects, whose addresses mean nothing to
    // another run.
    std::map<std::string, Place> places; // by object and unit name
    std::vector<std::vector<uint8>> pages;
    std::vector<unsigned> drawn; // objects drawn, pass by pass
    unsigned long long rasterised = 0;
};

// drawScene picks an entry with i % 6, so adding or removing one means changing that divisor too.
// The last entry brings a line break into the scene.
const char* const kWords[] = {
    "Station 00042 A",
    "\u0645\u062D\u0637\u0629 \u0627\u0644\u0642\u0637\u0627\u0631",
    "\u0930\u0947\u0932\u0935\u0947 \u0938\u094D\u091F\u0947\u0936\u0928",
    "\u4E1C\u4EAC\u8F66\u7AD9",
    "Caf\u00E9 \U0001F686\U0001F30D",
    "two\nlines",
};

// drawScene deletes the fixture's manager and points manager, renderer and set at new ones, so
// pointers a test took before the call must not be used after it.
class LabelTextThreads : public LabelPassTest {
protected:
    /// A crowd of mixed scripts and styles, then new objects, pass by pass with `threads` text
    /// threads. The pages hold them all: a repack moves pictures in the held map's order, which
    /// follows the units' addresses, so that a scene that repacks may be placed otherwise by
    /// another manager whatever the threads.
    Drawn drawScene(unsigned threads, bool layered = false) {
        // A new manager for each run keeps pictures, pages and counts of the run before out of the
        // comparison. The renderer and the set must be fetched again, as the old ones went with
        // the old manager.
        delete manager;
        manager = LabelManager::getSingletonPtr();
        renderer = LabelTestAccess::renderer(manager);
        set = manager->createLabelSet("main");
        node->attachObject(set);
        manager->setCellMode(LCM_PACKED);
        manager->setPageArray(layered);
        manager->setCoverageText(layered);
        // Colour pictures (emoji, boxes) take layers of their own beside the coverage.
        manager->setMaxRenderPages(layered ? 16 : 8);
        // Well above the 1200 objects of the scene, so the limit drops none of them.
        manager->setMaxRenderNum(2000);
        manager->setTextThreads(threads);
        EXPECT_EQ(manager->getTextThreads(), threads);

        Drawn result;
        auto add = [&](int first, int count) {
            for (int i = first; i < first + count; ++i) {
                // Each object lies one unit farther than the one before, so no two tie in depth.
                LabelObject* object =
                    objectAt("o" + std::to_string(i),
                             Vector3(float(i % 7) - 3, float(i % 5) - 2, -20.0f - float(i)));
                // The number makes every text of the scene different from the others.
                const String words = kWords[i % 6] + std::string(" ") + std::to_string(i);
                // The differing divisors mix the styles. Object 5, for example, gets the two-line
                // text at size 19 in a family that does not exist, and a second unit; object 10
                // gets an outline, a background and a second unit.
                LabelUnit* unit = object->createLabelUnitByString(
                    "a", words, i % 97 == 5 ? "No Such Family" : kFont, 14.0f + float(i % 9),
                    0x102030ul * unsigned(i % 8));
                if (i % 3 == 1)
                    unit->setOutline(0x3060C0, 2.5f);
                if (i % 4 == 2)
                    unit->setBackground(0x202020, 3, 4);
                if (i % 11 == 0)
                    unit->setWrapWidth(60);
                if (i % 5 == 0)
                    text(object, "b", "second " + std::to_string(i));
                // Only unit "a" is hidden. Its object still counts as drawn, even where it has no
                // other unit: the test expects all 1200.
                if (i % 13 == 0)
                    unit->setVisible(false);
            }
        };
        auto record = [&] {
            pass();
            result.drawn.push_back(manager->getCurrRendNum());
        };
        // The first pass draws 900 objects, the second must place 300 more beside the pictures
        // already held, and the third meets a scene with nothing new.
        add(0, 900);
        record();
        add(900, 300);
        record();
        record();

        for (auto objects = set->getLabelObjectIterator(); objects.hasMoreElements();) {
            LabelObject* object = objects.getNext();
            for (auto units = object->getLabelUnitIterator(); units.hasMoreElements();) {
                LabelUnit* unit = units.getNext();
                auto found = renderer->getPages().getHeld().find(unit);
                // Zeroed, so that a unit without a held picture compares equal by page, x and y
                // instead of by leftover memory.
                Drawn::Place place{};
                place.held = found != renderer->getPages().getHeld().end();
                if (place.held) {
                    place.page = found->second.page;
                    place.x = found->second.rect.x;
                    place.y = found->second.rect.y;
                }
                place.w = unit->getWidth();
                place.h = unit->getHeight();
                place.texLeft = LabelTestAccess::texLeft(unit);
                place.texTop = LabelTestAccess::texTop(unit);
                place.texRight = LabelTestAccess::texRight(unit);
                place.texBottom = LabelTestAccess::texBottom(unit);
                result.places[object->getName() + "/" + unit->getName()] = place;
            }
        }
        for (uint32 page = 0; page < manager->getRenderPageCount(); ++page) {
            const TextPageSet::Page& held = renderer->getPages().getPage(page);
            // Counts on pages of 1024 x 1024 texels: 2 MiB for a coverage layer, 4 MiB for the
            // other kinds. Layer 3 of a coverage array thus starts 6 MiB into the texture's
            // pixels.
            const std::size_t bytes =
                1024 * 1024 * (held.kind == TextPageKind::Coverage ? 2 : 4); // a layer's
            const uint8* texels = held.texture->_getPixels() + held.layer * bytes;
            // Copied, since the next run deletes the manager that these textures serve.
            result.pages.emplace_back(texels, texels + bytes);
        }
        result.rasterised = manager->getRasterisedCount();
        return result;
    }
};

TEST_F(LabelTextThreads, PicturesPlacesAndPagesAreTheSingleThreadedOnes) {
    for (bool layered : {false, true}) {
        SCOPED_TRACE(layered ? "coverage in layers of arrays" : "2D pages");
        const Drawn alone = drawScene(0, layered);
        // Staying below the page limit is what lets the placements be compared, as a repack could
        // order them differently.
        ASSERT_LT(alone.pages.size(), layered ? 16u : 8u);
        ASSERT_EQ(alone.drawn.back(), 1200u);

        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::to_string(threads) + " text threads");
            const Drawn pooled = drawScene(threads, layered);
            EXPECT_EQ(pooled.drawn, alone.drawn);
            EXPECT_EQ(pooled.rasterised, alone.rasterised);
            // The loop below looks up only the reference's names; equal sizes rule out extra units
            // in the pooled run.
            ASSERT_EQ(pooled.places.size(), alone.places.size());
            for (const auto& [name, place] : alone.places)
                EXPECT_TRUE(pooled.places.at(name) == place) << name;
            ASSERT_EQ(pooled.pages.size(), alone.pages.size());
            for (std::size_t page = 0; page < alone.pages.size(); ++page)
                EXPECT_TRUE(pooled.pages[page] == alone.pages[page]) << "page " << page;
        }
    }
}

TEST_F(LabelTextThreads, AFailedUploadAmongDrawnPicturesLeavesTheUnitsAsTheyWere) {
    manager->setCellMode(LCM_PACKED);
    manager->setTextThreads(3);
    LabelUnit* first = text(objectAt("a", Vector3(0, 0, -100)), "u", "First");
    pass();
    std::vector<LabelUnit*> later;
    for (int i = 0; i < 20; ++i)
        later.push_back(text(objectAt("b" + std::to_string(i), Vector3(0, 0, -90.0f + float(i))),
                             "u", "Later " + std::to_string(i)));
    // The area taken by the picture of "First" alone, to be found again after the failed pass.
    const uint64_t used = renderer->getPages().getPage(0).allocator.usedArea();
    // The page is locked by someone else: writing the first of the drawn pictures fails.
    HardwarePixelBufferSharedPtr buffer = renderer->getBufferTexture()->getBuffer(0, 0);
    buffer->lock(HardwareBuffer::HBL_NORMAL);
    EXPECT_THROW(pass(), Exception);
    buffer->unlock();
    // The space set aside for the new pictures must have been returned, and only the cell of the
    // first unit may still be in use.
    EXPECT_EQ(renderer->getPages().getPage(0).allocator.usedArea(), used);
    EXPECT_EQ(manager->getCellsInUse(), 1u);
    // With the lock gone, an ordinary pass is enough to recover: the first unit and the 20 later
    // ones make 21 cells.
    pass();
    EXPECT_EQ(manager->getCellsInUse(), 21u);
    EXPECT_EQ(renderer->getPages().getHeld().count(first), 1u);
    for (LabelUnit* unit : later)
        EXPECT_GT(unit->getWidth(), 1u);
}

TEST_F(LabelTextThreads, ThreadsChangeAndFallBack) {
    // A request above 64 is cut to 64, while 0 is kept as it is and means no text threads.
    manager->setTextThreads(1000);
    EXPECT_EQ(manager->getTextThreads(), 64u);
    manager->setTextThreads(0);
    EXPECT_EQ(manager->getTextThreads(), 0u);
    // The fixed mode draws on the calling thread whatever the setting.
    manager->setTextThreads(2);
    LabelUnit* unit = text(objectAt("fixed", Vector3(0, 0, -10)), "u");
    pass();
    EXPECT_GT(unit->getWidth(), 1u);
    EXPECT_EQ(manager->getRasterisedCount(), 1u);
}

} // namespace
} // namespace Orv
