/*
 * Checks how the label manager, the sets, objects and units below it, and its renderer come into
 * being, are looked up and go away. Tests work through the fixture's `manager` and watch the live
 * counts of LabelObject and LabelUnit to see destruction, since removed pointers must not be
 * touched again. LabelTestAccess reads the singleton without creating one, which getSingletonPtr()
 * would do. Two tests follow the renderer's cells, through the free list and through the usage
 * counters. The last test makes its own Root objects instead of using the fixture, because its
 * manager has to outlive the engine.
 */
#include "LabelFixture.h"
#include "LabelTestAccess.h"

#include "Orv/Exception.h"
#include "Orv/MaterialManager.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/TextureManager.h"

using namespace Orv;

namespace {

using LabelManagerTest = LabelFixture;

TEST_F(LabelManagerTest, OneManagerUntilDestroyedThenAFreshOne) {
    EXPECT_EQ(&LabelManager::getSingleton(), manager);
    EXPECT_EQ(LabelManager::getSingletonPtr(), manager);
    // One set, one object and one unit give the deletion below something to take down at each
    // level.
    manager->createLabelSet("s")->createLabelObject("o")->createLabelUnitByString("w", "f", 20,
                                                                                  0xFF);
    EXPECT_EQ(LabelObject::getCount(), 1u);
    EXPECT_EQ(LabelUnit::getCount(), 1u);

    // `manager` dangles from here on; the rest of the test works with `fresh`.
    delete manager;
    // Asking getSingletonPtr() here would build a new manager and hide whether the old one had
    // cleared the pointer.
    EXPECT_EQ(LabelTestAccess::singleton(), nullptr);
    EXPECT_EQ(LabelObject::getCount(), 0u);
    EXPECT_EQ(LabelUnit::getCount(), 0u);
    EXPECT_EQ(TextureManager::getSingleton().getByName(LabelRenderer::kTextureName), nullptr);
    EXPECT_EQ(MaterialManager::getSingleton().getByName(LabelRenderer::kMaterialName), nullptr);

    LabelManager& fresh = LabelManager::getSingleton();
    EXPECT_EQ(LabelManager::getSingletonPtr(), &fresh);
    EXPECT_EQ(fresh.getLabelSet("s"), nullptr);
    ASSERT_NE(LabelTestAccess::renderer(&fresh), nullptr);
    // The name was free after the deletion, so it must now belong to the new renderer's own
    // texture.
    EXPECT_EQ(TextureManager::getSingleton().getByName(LabelRenderer::kTextureName),
              LabelTestAccess::renderer(&fresh)->getBufferTexture());
}

TEST_F(LabelManagerTest, DuplicateSetNameThrowsAndKeepsTheFirst) {
    LabelSet* first = manager->createLabelSet("roads");
    first->createLabelObject("a");
    try {
        manager->createLabelSet("roads");
        // FAIL leaves the test; it is reached only if the second creation went through.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.getNumber(), Exception::ERR_DUPLICATE_ITEM);
        // The bare number is checked beside the enumerator, so renumbering the enum is noticed as
        // well.
        EXPECT_EQ(e.getNumber(), 6);
        EXPECT_EQ(e.getDescription(), "An LabelSet with the name roads already exists");
        EXPECT_EQ(e.getSource(), "LabelManager::createLabelSet");
        EXPECT_NE(e.getFile().find("OrvLabelManager.cpp"), String::npos) << e.getFile();
        EXPECT_GT(e.getLine(), 0);
    }
    // The refused call must neither replace the first set nor empty it; the object made beforehand
    // shows the latter.
    EXPECT_EQ(manager->getLabelSet("roads"), first);
    EXPECT_EQ(first->numLabelObject(), 1u);
    EXPECT_EQ(keysOf(manager->getLabelSetIterator()), std::vector<String>{"roads"});
}

TEST_F(LabelManagerTest, NewSetIsHookedUnattachedAndTyped) {
    LabelSet* set = manager->createLabelSet("poi");
    EXPECT_EQ(set->getName(), "poi");
    EXPECT_EQ(set->getMovableType(), "LabelSet");
    // A set is wired to the manager's renderer on creation, before it is attached to any node.
    EXPECT_EQ(set->getManualRender(), LabelTestAccess::renderer(manager));
    EXPECT_FALSE(set->isAttached());
    EXPECT_TRUE(set->getBoundingBox().isNull());
    EXPECT_EQ(set->getBoundingRadius(), 0);
}

// Registries order names byte by byte, as unsigned bytes, a prefix first.
TEST_F(LabelManagerTest, EveryRegistryIteratesInByteOrder) {
    const std::vector<String> created = {"a", "Noname_2", "Z", "", "\xC3\xA9", "Noname_10", "ab"};
    // Bytes decide, not numbers or letters of a language: Noname_10 comes before Noname_2 because
    // '1' is below '2', and Z (0x5A) before a (0x61). The last name starts with 0xC3, which as a
    // signed char would be negative and sort ahead of the letters.
    const std::vector<String> expected = {"", "Noname_10", "Noname_2", "Z", "a", "ab", "\xC3\xA9"};
    LabelSet* set = nullptr;
    LabelObject* object = nullptr;
    for (const String& name : created) {
        LabelSet* s = manager->createLabelSet(name);
        // Keeps the first set made; the objects below all go into it, and the units into the
        // object made last.
        set = set ? set : s;
    }
    for (const String& name : created)
        object = set->createLabelObject(name);
    for (const String& name : created)
        object->createLabelUnitByString(name, "w", "f", 20, 0xFFFFFF);

    EXPECT_EQ(keysOf(manager->getLabelSetIterator()), expected);
    EXPECT_EQ(keysOf(set->getLabelObjectIterator()), expected);
    EXPECT_EQ(keysOf(object->getLabelUnitIterator()), expected);
    LabelSet::LabelObjectIterator it = set->getLabelObjectIterator();
    // getNext() steps on and peekNextValue() does not, so the second check sees the entry after
    // the empty name.
    EXPECT_EQ(it.getNext(), set->getLabelObject(""));
    EXPECT_EQ(it.peekNextValue(), set->getLabelObject("Noname_10"));
}

TEST_F(LabelManagerTest, LookUpAndRemovalOfAbsentNamesDoNothing) {
    LabelSet* set = manager->createLabelSet("s");
    LabelObject* object = set->createLabelObject("o");
    object->createLabelUnitByString("u", "w", "f", 20, 0);
    EXPECT_EQ(manager->getLabelSet("t"), nullptr);
    EXPECT_EQ(set->getLabelObject("p"), nullptr);
    EXPECT_EQ(object->getLabelUnit("v"), nullptr);
    // The removals report nothing, so the checks afterwards show that the existing entries
    // survived.
    manager->removeLabelSet("t");
    set->removeLabelObject("p");
    object->removeLabelUnit("v");
    EXPECT_EQ(manager->getLabelSet("s"), set);
    EXPECT_EQ(set->numLabelObject(), 1u);
    EXPECT_EQ(object->numLabelUnits(), 1u);
}

TEST_F(LabelManagerTest, RemovalByForeignOrNullPointerChangesNothing) {
    LabelSet* a = manager->createLabelSet("a");
    LabelSet* b = manager->createLabelSet("b");
    LabelObject* inA = a->createLabelObject("o");
    // Both objects are called \"o\", and their units \"u\", on purpose: a removal that went by the
    // pointer's name would destroy the namesake in the wrong parent.
    LabelObject* inB = b->createLabelObject("o");
    LabelUnit* ofA = inA->createLabelUnitByString("u", "w", "f", 20, 0);
    LabelUnit* ofB = inB->createLabelUnitByString("u", "w", "f", 20, 0);

    a->removeLabelObject(inB);
    // The cast makes plain that the pointer overload is meant and not the one that takes a name.
    a->removeLabelObject(static_cast<LabelObject*>(nullptr));
    inA->removeLabelUnit(ofB);
    inA->removeLabelUnit(static_cast<LabelUnit*>(nullptr));
    manager->removeLabelSet(static_cast<LabelSet*>(nullptr));

    EXPECT_EQ(a->getLabelObject("o"), inA);
    EXPECT_EQ(b->getLabelObject("o"), inB);
    EXPECT_EQ(inA->getLabelUnit("u"), ofA);
    EXPECT_EQ(inB->getLabelUnit("u"), ofB);
    EXPECT_EQ(LabelObject::getCount(), 2u);
    EXPECT_EQ(LabelUnit::getCount(), 2u);
    EXPECT_EQ(keysOf(manager->getLabelSetIterator()), (std::vector<String>{"a", "b"}));
}

TEST_F(LabelManagerTest, RemovalByPointerAndByNameDestroys) {
    LabelSet* set = manager->createLabelSet("s");
    LabelObject* object = set->createLabelObject("o");
    LabelUnit* unit = object->createLabelUnitByString("u", "w", "f", 20, 0);
    object->createLabelUnitByString("v", "w", "f", 20, 0);
    // Each level is removed once by pointer and once by name or, for the sets, by name and then
    // all together. A pointer passed to a removal dangles afterwards.
    object->removeLabelUnit(unit);
    EXPECT_EQ(object->getLabelUnit("u"), nullptr);
    object->removeLabelUnit("v");
    EXPECT_EQ(object->numLabelUnits(), 0u);
    EXPECT_EQ(LabelUnit::getCount(), 0u);
    set->createLabelObject("p");
    set->removeLabelObject(object);
    set->removeLabelObject("p");
    EXPECT_EQ(LabelObject::getCount(), 0u);
    manager->removeLabelSet("s");
    EXPECT_EQ(manager->getLabelSet("s"), nullptr);
    manager->createLabelSet("t");
    manager->createLabelSet("u");
    manager->removeAllLabelSet();
    EXPECT_TRUE(keysOf(manager->getLabelSetIterator()).empty());
}

// Every unit hands its cell back as it goes, depth first in name order, so the freed cells
// reach the end of the free list in that order.
TEST_F(LabelManagerTest, ReleaseDestroysDepthFirstInNameOrderAndReportsEveryUnit) {
    // A second set that has to come through untouched. Its unit is given no cell, so the
    // renderer's map can be expected empty at the end.
    LabelSet* kept = manager->createLabelSet("kept");
    kept->createLabelObject("k")->createLabelUnitByString("k", "w", "f", 20, 0);
    LabelSet* set = manager->createLabelSet("gone");
    std::vector<LabelUnit*> byDestruction;
    // Objects and units are made out of name order, so destroying them in creation order would
    // give a different sequence.
    for (const char* objectName : {"o2", "o1"}) {
        LabelObject* object = set->createLabelObject(objectName);
        for (const char* unitName : {"u3", "u1", "u2"})
            object->createLabelUnitByString(unitName, "w", "f", 20, 0);
    }
    for (const char* objectName : {"o1", "o2"})
        for (const char* unitName : {"u1", "u2", "u3"})
            byDestruction.push_back(set->getLabelObject(objectName)->getLabelUnit(unitName));

    LabelRenderer& pool = renderer();
    std::vector<uint32> heldCells;
    // Cells are handed out from the last unit to the first, so their order of allocation cannot
    // pass for the order of release. Inserting at the front lines heldCells up with byDestruction
    // again.
    for (auto it = byDestruction.rbegin(); it != byDestruction.rend(); ++it) {
        ASSERT_TRUE(pool.allocCell(*it));
        heldCells.insert(heldCells.begin(), pool.getUnitCells().at(*it));
    }
    // Taken while the six cells are held, so the release has to add exactly six.
    const std::size_t freeBefore = pool.getFreeCells().size();
    // The objects are k, o1 and o2; the units are one in k and three in each of the others.
    ASSERT_EQ(LabelObject::getCount(), 3u);
    ASSERT_EQ(LabelUnit::getCount(), 7u);

    // Destroys the set itself too, so `set` and the pointers in byDestruction are not used after
    // it.
    set->release();

    EXPECT_EQ(manager->getLabelSet("gone"), nullptr);
    EXPECT_EQ(manager->getLabelSet("kept"), kept);
    EXPECT_EQ(LabelObject::getCount(), 1u);
    EXPECT_EQ(LabelUnit::getCount(), 1u);
    EXPECT_TRUE(pool.getUnitCells().empty());
    const std::vector<uint32>& freeCells = pool.getFreeCells();
    ASSERT_EQ(freeCells.size(), freeBefore + heldCells.size());
    // The last six entries must be the six cells in order of destruction; a mere count would miss
    // a wrong order.
    EXPECT_EQ(std::vector<uint32>(freeCells.end() - heldCells.size(), freeCells.end()), heldCells);
}

TEST_F(LabelManagerTest, ObjectAndUnitReleaseLeaveTheirSiblings) {
    LabelObject* object = manager->createLabelSet("s")->createLabelObject("o");
    LabelObject* sibling = object->getParentSet()->createLabelObject("p");
    LabelUnit* unit = object->createLabelUnitByString("u", "w", "f", 20, 0);
    object->createLabelUnitByString("v", "w", "f", 20, 0);
    EXPECT_EQ(unit->getParentObject(), object);
    // The unit takes itself out of its parent, leaving \"v\" alone. Releasing the object then
    // destroys \"v\" with it.
    unit->release();
    EXPECT_EQ(keysOf(object->getLabelUnitIterator()), std::vector<String>{"v"});
    object->release();
    EXPECT_EQ(keysOf(sibling->getParentSet()->getLabelObjectIterator()), std::vector<String>{"p"});
    EXPECT_EQ(LabelUnit::getCount(), 0u);
}

// A failed build of the renderer takes back what it registered, and the next call tries anew.
TEST_F(LabelManagerTest, FailedConstructionLeavesNoTraceAndIsRetried) {
    // With the old manager gone its material name is free, and the test occupies it so that
    // building the next renderer fails.
    delete manager;
    MaterialManager::getSingleton().create(LabelRenderer::kMaterialName,
                                           ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    EXPECT_THROW(LabelManager::getSingletonPtr(), Exception);
    EXPECT_EQ(LabelTestAccess::singleton(), nullptr);
    EXPECT_EQ(TextureManager::getSingleton().getByName(LabelRenderer::kTextureName), nullptr);
    // A listener left behind would be called on freed memory here.
    EXPECT_TRUE(root.renderOneFrame());

    MaterialManager::getSingleton().remove(LabelRenderer::kMaterialName);
    // The obstacle is gone, so the same call now succeeds; the assignment gives the fixture's
    // pointer a live manager again.
    manager = LabelManager::getSingletonPtr();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(MaterialManager::getSingleton().getByName(LabelRenderer::kMaterialName),
              LabelTestAccess::renderer(manager)->getBufferMaterial());
    EXPECT_TRUE(root.renderOneFrame());
}

} // namespace

namespace Orv {
namespace {

TEST_F(LabelFixture, ReportsCellsInUseAndRasterisations) {
    LabelSet* set = manager->createLabelSet("cells");
    node->attachObject(set);
    LabelObject* object = set->createLabelObject("o");
    object->setPosition(0, 0, -100);
    LabelUnit* a = object->createLabelUnitByString("a", "first", "DejaVu Sans", 16, 0xFFFFFF);
    object->createLabelUnitByString("b", "second", "DejaVu Sans", 16, 0xFFFFFF);
    // Creating units takes no cells; they are handed out when a frame is rendered.
    EXPECT_EQ(manager->getCellsInUse(), 0u);
    root.renderOneFrame();
    EXPECT_EQ(manager->getCellsInUse(), 2u);
    EXPECT_EQ(manager->getRasterisedCount(), 2u);
    root.renderOneFrame();
    EXPECT_EQ(manager->getRasterisedCount(), 2u) << "a steady frame draws no text";
    a->setWords("changed");
    // New words give the old cell back at once, and the next frame takes one again.
    EXPECT_EQ(manager->getCellsInUse(), 1u);
    root.renderOneFrame();
    EXPECT_EQ(manager->getCellsInUse(), 2u);
    // The count adds up over frames: two first drawings and one for the changed unit. The
    // unchanged one is not drawn again.
    EXPECT_EQ(manager->getRasterisedCount(), 3u);
}

} // namespace
} // namespace Orv

namespace {

TEST(LabelManagerAfterItsRoot, CallsThatNeedTheEngineThrow) {
    LabelManager* manager;
    {
        // This Root dies at the end of the block while the manager stays, which is the state under
        // test.
        Root first("null");
        manager = LabelManager::getSingletonPtr();
        manager->createLabelSet("made while the Root lived");
    }
    Root second("null"); // a new Root, perhaps at the same address
    // The calls sit in a list so that each one runs against the new Root, even when an earlier one
    // fails its check.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { manager->createLabelSet("after"); }, [&] { manager->refleshAll(); },
             [&] { manager->saveRenderBuf(); }}) {
        try {
            call();
            // Records the failure and goes on, where FAIL would end the test before the other
            // calls.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getNumber(), Exception::ERR_INVALID_STATE);
            EXPECT_NE(e.getDescription().find("Root"), String::npos) << e.getDescription();
        }
    }
    // Looking up needs no engine and still works; the refused creation left nothing behind.
    EXPECT_EQ(manager->getLabelSet("after"), nullptr);
    // The stale manager remains the singleton until it is deleted, so it has to go before
    // getSingleton() can make a new one.
    delete manager;
    // A manager made with the new Root works.
    EXPECT_NE(LabelManager::getSingleton().createLabelSet("fresh"), nullptr);
    delete LabelManager::getSingletonPtr();
}

} // namespace
