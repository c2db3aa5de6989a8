/*
 * Checks the label renderer's shared buffer texture, its pool of 272 text cells, and the list of
 * objects that a pass leaves behind for picking. Some tests call allocCell and freeUnitCell
 * directly with no frame; others render whole frames through the root and then read getRenderList,
 * getCurrRendNum and intersects. Where objects or sets are destroyed between frames, the list and
 * the count must be right at once, without waiting for the next pass. A second fixture saves the
 * buffer to a bitmap and checks that its lock is undone after success and after failure.
 */
#include "LabelFixture.h"

#include "Orv/Exception.h"
#include "Orv/HardwarePixelBuffer.h"
#include "Orv/Image.h"
#include "Orv/Material.h"
#include "Orv/MaterialManager.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/TextureManager.h"

#include <filesystem>
#include <set>
#include <unistd.h>

using namespace Orv;

namespace {

namespace fs = std::filesystem;

class LabelRendererTest : public LabelFixture {
protected:
    /// An object in view at (0, 0, -z) with one picture unit; pictures need no rasteriser.
    LabelObject* pictureObject(LabelSet* set, const String& name, float z) {
        // Looked up by name first, because every picture object of a test shares the texture that
        // the first call loads.
        if (!TextureManager::getSingleton().getByName("picture")) {
            std::vector<uint8> pixels(16 * 16 * 4, 0xFF);
            Image image;
            image.loadDynamicImage(pixels.data(), 16, 16, PF_BYTE_RGBA);
            TextureManager::getSingleton().loadImage(
                "picture", ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, image);
        }
        LabelObject* object = set->createLabelObject(name);
        object->setPosition(0, 0, -z);
        EXPECT_NE(object->createLabelUnitByImgFile("picture", "picture"), nullptr);
        return object;
    }
    // A set takes part in a frame only while it hangs on a node, so tests that render come through
    // here, while the cell tests create their sets directly.
    LabelSet* attachedSet(const String& name) {
        LabelSet* set = manager->createLabelSet(name);
        node->attachObject(set);
        return set;
    }
    /// The ray straight down the camera's view.
    Ray viewRay() const { return Ray(Vector3::ZERO, Vector3::NEGATIVE_UNIT_Z); }
};

TEST_F(LabelRendererTest, RenderBufferAndItsMaterialAfterConstruction) {
    LabelRenderer& r = renderer();
    EXPECT_EQ(manager->getMaxRenderNum(), 300);
    EXPECT_EQ(manager->getCurrRendNum(), 0u);
    EXPECT_EQ(r.getLastCamera(), nullptr);
    EXPECT_TRUE(r.getRenderList().empty());
    EXPECT_TRUE(r.getUnitCells().empty());
    // 272 cells are 34 rows of 8: cells 128 wide and 30 high fill the 1024 pixels across, and 34
    // rows take 1020 of the 1024 pixels down.
    std::vector<uint32> all(272);
    for (uint32 i = 0; i < all.size(); ++i)
        all[i] = i;
    EXPECT_EQ(r.getFreeCells(), all);

    const TexturePtr& texture = r.getBufferTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(TextureManager::getSingleton().getByName("OrvLabelManualRenderTexture010"), texture);
    EXPECT_EQ(texture->getWidth(), 1024u);
    EXPECT_EQ(texture->getHeight(), 1024u);
    EXPECT_EQ(texture->getFormat(), PF_BYTE_BGRA);
    EXPECT_EQ(texture->getUsage(), TU_STATIC_WRITE_ONLY);
    EXPECT_EQ(texture->getTextureType(), TEX_TYPE_2D);

    const MaterialPtr& material = r.getBufferMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(MaterialManager::getSingleton().getByName("OrvLabelManualRenderMaterial010"),
              material);
    EXPECT_EQ(material->getGroup(), ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    EXPECT_TRUE(material->isLoaded());
    const Pass* pass = material->getTechnique(0)->getPass(0);
    ASSERT_EQ(pass->getNumTextureUnitStates(), 1u);
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), "OrvLabelManualRenderTexture010");
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureCoordSet(), 0u);
    EXPECT_EQ(pass->getSceneBlending(), SBT_TRANSPARENT_ALPHA);
    // With neither depth writes nor depth checks, overlap between labels is settled by the order
    // of drawing alone.
    EXPECT_FALSE(pass->getDepthWriteEnabled());
    EXPECT_FALSE(pass->getDepthCheckEnabled());
    EXPECT_FALSE(pass->getLightingEnabled());
    EXPECT_EQ(r.getRenderable().getMaterial(), material);
}

TEST_F(LabelRendererTest, CellsRunRowByRowEightToARow) {
    struct Case {
        uint32 cell, x, y;
    };
    // Cell c starts at x = 128 * (c % 8) and y = 30 * (c / 8). Cell 271 is column 7 of row 33,
    // which gives 896 and 990.
    const Case cases[] = {
        {0, 0, 0}, {7, 896, 0}, {8, 0, 30}, {9, 128, 30}, {271, 896, 990},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // Both start at 1, so an expected 0 proves that the call wrote its outputs.
        uint32 x = 1, y = 1;
        renderer().getCellOrigin(c.cell, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// Freed cells go to the end of the free list, which is used front first.
TEST_F(LabelRendererTest, FreedCellsQueueBehindTheFreeOnes) {
    LabelObject* object = manager->createLabelSet("s")->createLabelObject("o");
    LabelRenderer& r = renderer();
    std::vector<LabelUnit*> units;
    // The free list starts as 0 to 271 and is used from the front, so unit i gets cell i and the
    // loop ends with no cell left.
    for (int i = 0; i < 272; ++i) {
        units.push_back(
            object->createLabelUnitByString("u" + std::to_string(1000 + i), "w", "f", 20, 0));
        ASSERT_TRUE(r.allocCell(units.back()));
        EXPECT_EQ(r.getUnitCells().at(units.back()), uint32(i));
    }
    LabelUnit* late = object->createLabelUnitByString("late", "w", "f", 20, 0);
    EXPECT_FALSE(r.allocCell(late)) << "every cell is held";
    EXPECT_EQ(r.getUnitCells().count(late), 0u);

    // A cell comes back in two ways: release returns 5 and 6, and new words return 2, since the
    // text drawn there is out of date. The free list keeps the order of these calls, not the order
    // of the numbers.
    units[5]->release();
    units[6]->release();
    units[2]->setWords("changed");
    EXPECT_EQ(r.getFreeCells(), (std::vector<uint32>{5, 6, 2}));
    ASSERT_TRUE(r.allocCell(late));
    EXPECT_EQ(r.getUnitCells().at(late), 5u);
    EXPECT_EQ(r.getFreeCells(), (std::vector<uint32>{6, 2}));
    // 272 held, less the three given back, plus the one that late now holds.
    EXPECT_EQ(r.getUnitCells().size(), 270u);

    // A second free must not queue cell 2 again, or two units could later be given the same cell.
    r.freeUnitCell(units[2]); // holds no cell any more
    EXPECT_EQ(r.getFreeCells(), (std::vector<uint32>{6, 2}));
}

TEST_F(LabelRendererTest, RefleshAllFreesEveryCellInOrder) {
    LabelObject* object = manager->createLabelSet("s")->createLabelObject("o");
    LabelRenderer& r = renderer();
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(r.allocCell(object->createLabelUnitByString(name, "w", "f", 20, 0)));
    // Cell 0 now waits behind 271 while 1 and 2 are still held. Appending the held cells would
    // give 3 to 271, 0, 1, 2, so refleshAll has to restore the full ascending order.
    object->getLabelUnit("a")->setWords("x");
    manager->refleshAll();
    EXPECT_TRUE(r.getUnitCells().empty());
    ASSERT_EQ(r.getFreeCells().size(), 272u);
    for (uint32 i = 0; i < 272; ++i)
        EXPECT_EQ(r.getFreeCells()[i], i);
    ASSERT_TRUE(r.allocCell(object->getLabelUnit("c")));
    EXPECT_EQ(r.getUnitCells().at(object->getLabelUnit("c")), 0u);
}

// The first manualRender after a frameStarted runs the pass and fixes its camera; further calls in
// the same frame draw nothing and leave that camera in place.
TEST_F(LabelRendererTest, OnePassPerFrameWithTheFirstCallsCamera) {
    LabelSet* set = attachedSet("s");
    pictureObject(set, "o", 20);
    ASSERT_TRUE(root.renderOneFrame());
    EXPECT_EQ(manager->getCurrRendNum(), 1u);
    EXPECT_EQ(renderer().getLastCamera(), camera);
    EXPECT_EQ(renderSystem().getDraws().size(), 1u);

    Camera* other = scene->createCamera("other");
    renderer().manualRender(set, other, scene);
    EXPECT_EQ(renderer().getLastCamera(), camera) << "the frame's pass has run already";
    EXPECT_EQ(renderSystem().getDraws().size(), 1u);

    // Calling the listener by hand arms the renderer again, so the call that was ignored above now
    // runs with the other camera.
    renderer().frameStarted(FrameEvent());
    renderer().manualRender(set, other, scene);
    EXPECT_EQ(renderer().getLastCamera(), other);
    EXPECT_TRUE(renderer().frameEnded(FrameEvent()));
}

TEST_F(LabelRendererTest, RaisedMaximumDrawsMoreThanTheFirstCapacity) {
    LabelSet* set = attachedSet("s");
    // The distances run from 20 to 23.49, so the objects differ little in depth and the maximum
    // alone decides how many are drawn.
    for (int i = 0; i < 350; ++i)
        pictureObject(set, "o" + std::to_string(i), 20 + 0.01f * i);
    // The frame statistics read below still count draws while recording is off.
    renderSystem().setRecording(false);
    ASSERT_TRUE(root.renderOneFrame());
    EXPECT_EQ(manager->getCurrRendNum(), 300u);

    manager->setMaxRenderNum(400);
    EXPECT_EQ(manager->getMaxRenderNum(), 400);
    ASSERT_TRUE(root.renderOneFrame());
    EXPECT_EQ(manager->getCurrRendNum(), 350u);
    EXPECT_EQ(renderSystem().getFrameStats().drawsSubmitted, 350u);

    // Zero is a valid maximum: nothing is drawn, and since picking looks only at drawn objects,
    // the ray finds nothing either.
    manager->setMaxRenderNum(0);
    ASSERT_TRUE(root.renderOneFrame());
    EXPECT_EQ(manager->getCurrRendNum(), 0u);
    EXPECT_EQ(manager->intersects(viewRay()), nullptr);
}

TEST_F(LabelRendererTest, FramesAfterTheManagerIsGoneReachNothingOfIt) {
    LabelSet* set = attachedSet("s");
    pictureObject(set, "o", 20);
    ASSERT_TRUE(root.renderOneFrame());
    // The manager goes while the root, the scene and the node live on, so it has to undo its ties
    // to each: the attached set, the frame listener, and the named texture and material.
    delete manager;
    EXPECT_EQ(node->numAttachedObjects(), 0u) << "the set left its node";
    // The renderer is off the Root's listeners: these frames would call into freed memory.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(root.renderOneFrame());
    EXPECT_EQ(TextureManager::getSingleton().getByName(LabelRenderer::kTextureName), nullptr);
    EXPECT_EQ(MaterialManager::getSingleton().getByName(LabelRenderer::kMaterialName), nullptr);
}

// A destroyed object leaves the last pass's lists, so picking and later passes never reach it.
TEST_F(LabelRendererTest, DestroyedObjectsLeaveTheLastPass) {
    struct Case {
        const char* name;
        void (*destroy)(LabelManager*, LabelSet*, LabelObject*);
        // Tells whether the farther object outlives the call, as it goes together with its set.
        bool setSurvives;
    };
    // clang-format off
    const Case cases[] = {
        {"object released",  [](LabelManager*, LabelSet*, LabelObject* o) { o->release(); },                         true},
        {"removed by name",  [](LabelManager*, LabelSet* s, LabelObject* o) { s->removeLabelObject(o->getName()); }, true},
        {"set released",     [](LabelManager*, LabelSet* s, LabelObject*) { s->release(); },                         false},
        {"all sets removed", [](LabelManager* m, LabelSet*, LabelObject*) { m->removeAllLabelSet(); },               false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelSet* set = attachedSet(c.name);
        LabelObject* nearer = pictureObject(set, "a nearer", 20);
        LabelObject* farther = pictureObject(set, "b farther", 40);
        ASSERT_TRUE(root.renderOneFrame());
        ASSERT_EQ(manager->getCurrRendNum(), 2u);
        // Both pictures lie on the view ray, so the one at 20 is found before the one at 40.
        ASSERT_EQ(manager->intersects(viewRay()), nearer->getLabelUnit("picture"));

        // From here on nearer points to a destroyed object, and set and farther may be used only
        // if setSurvives is true.
        c.destroy(manager, set, nearer);
        const unsigned int left = c.setSurvives ? 1 : 0;
        EXPECT_EQ(manager->getCurrRendNum(), left);
        EXPECT_EQ(renderer().getRenderList().size(), left);
        // The conditional also keeps farther from being dereferenced once its set has gone.
        EXPECT_EQ(manager->intersects(viewRay()),
                  c.setSurvives ? farther->getLabelUnit("picture") : nullptr);
        ASSERT_TRUE(root.renderOneFrame());
        EXPECT_EQ(manager->getCurrRendNum(), left);
        // Empties the manager, so that the next case starts without the farther object of this
        // one.
        manager->removeAllLabelSet();
        ASSERT_TRUE(root.renderOneFrame());
    }
}

// Drawn objects that go keep the others' nearest-first order; undrawn ones may go in any order.
TEST_F(LabelRendererTest, DestroyedObjectsLeaveDrawnOrderIntact) {
    LabelSet* set = attachedSet("s");
    std::vector<LabelObject*> objects;
    for (int i = 1; i <= 6; ++i)
        objects.push_back(pictureObject(set, "o" + std::to_string(i), 10.0f * float(i)));
    // The objects stand at 10 to 60. The four nearest are drawn; the other two stay in the list
    // behind them, selected but not drawn.
    manager->setMaxRenderNum(4);
    ASSERT_TRUE(root.renderOneFrame());
    ASSERT_EQ(manager->getCurrRendNum(), 4u);

    // Two of the four drawn objects go, so the count falls to 2. Releasing the undrawn one
    // shortens the list but not the count, and no undrawn object moves up into the drawn part
    // before the next pass.
    objects[1]->release(); // drawn, second nearest
    objects[4]->release(); // selected, not drawn
    objects[0]->release(); // drawn, nearest
    // A reference to the renderer's own list, so the releases further down show in it as well.
    const std::vector<LabelObject*>& list = renderer().getRenderList();
    ASSERT_EQ(manager->getCurrRendNum(), 2u);
    EXPECT_EQ(std::vector<LabelObject*>(list.begin(), list.begin() + 2),
              (std::vector<LabelObject*>{objects[2], objects[3]}));
    EXPECT_EQ(std::set<LabelObject*>(list.begin(), list.end()),
              (std::set<LabelObject*>{objects[2], objects[3], objects[5]}));
    EXPECT_EQ(manager->intersects(viewRay()), objects[2]->getLabelUnit("picture"));
    objects[5]->release();
    objects[3]->release();
    EXPECT_EQ(list, std::vector<LabelObject*>{objects[2]});
    ASSERT_TRUE(root.renderOneFrame());
    EXPECT_EQ(manager->getCurrRendNum(), 1u);
}

// A set that goes leaves the last pass in one sweep: the other set's drawn objects keep their
// order and their slots, so each can still leave on its own.
TEST_F(LabelRendererTest, ASetThatGoesLeavesTheOthersDrawnInOrder) {
    LabelSet* stays = attachedSet("stays");
    LabelSet* goes = attachedSet("goes");
    std::vector<LabelObject*> kept;
    for (int i = 1; i <= 8; ++i) {
        // Odd numbers go and even ones stay, so the sets alternate in depth from 15 to 85 and the
        // sweep leaves a gap before each kept object.
        LabelSet* set = i % 2 ? goes : stays;
        LabelObject* object = pictureObject(set, "o" + std::to_string(i), 10.0f * float(i) + 5);
        if (set == stays)
            kept.push_back(object);
    }
    // The objects numbered 1 to 6 are drawn, three from each set; 7 and 8 are selected only.
    manager->setMaxRenderNum(6);
    ASSERT_TRUE(root.renderOneFrame());
    ASSERT_EQ(manager->getCurrRendNum(), 6u);

    goes->release();
    const std::vector<LabelObject*>& list = renderer().getRenderList();
    ASSERT_EQ(manager->getCurrRendNum(), 3u);
    EXPECT_EQ(std::vector<LabelObject*>(list.begin(), list.begin() + 3),
              (std::vector<LabelObject*>{kept[0], kept[1], kept[2]}));
    EXPECT_EQ(std::set<LabelObject*>(list.begin(), list.end()),
              std::set<LabelObject*>(kept.begin(), kept.end()));

    // This is object 4, the middle one of the three still drawn. If the sweep had left it an old
    // slot number, the wrong entry would go here; instead 2 and 6 close up and the undrawn 8
    // follows them.
    kept[1]->release();
    ASSERT_EQ(manager->getCurrRendNum(), 2u);
    EXPECT_EQ(list, (std::vector<LabelObject*>{kept[0], kept[2], kept[3]}));
    EXPECT_EQ(manager->intersects(viewRay()), kept[0]->getLabelUnit("picture"));
    ASSERT_TRUE(root.renderOneFrame());
    // A new pass selects afresh: three objects are left, below the maximum of 6, so the one that
    // was undrawn is drawn now.
    EXPECT_EQ(manager->getCurrRendNum(), 3u);
}

// Gives each test a dump path of its own and a handler that collects the notices and checks the
// lock at the moment each one arrives.
class RenderBufferDump : public LabelRendererTest {
protected:
    RenderBufferDump() {
        manager->setNoticeHandler([this](const String& text) {
            notices.push_back(text);
            EXPECT_TRUE(renderer().getBufferTexture()->getBuffer()->isLocked())
                << "the notice comes while the buffer is locked";
        });
    }
    // Removing a path that does not exist only returns false, so a test that wrote no dump ends
    // normally.
    ~RenderBufferDump() override { fs::remove(path); }

    // The process id keeps test processes running side by side from sharing a dump file.
    String path =
        (fs::temp_directory_path() / ("orvlabel-dump-" + std::to_string(::getpid()) + ".bmp"))
            .string();
    std::vector<String> notices;
};

TEST_F(RenderBufferDump, WritesTheBufferAndNoticesItsAddress) {
    // The default path is only read; it is replaced before the first save.
    EXPECT_EQ(manager->getRenderBufDumpPath(), "e:\\aaa.bmp");
    manager->setRenderBufDumpPath(path);
    uint8* pixels = renderer().getBufferTexture()->_getPixels();
    pixels[0] = 0x11; // B
    pixels[1] = 0x22; // G
    pixels[2] = 0x33; // R
    pixels[3] = 0xFF;
    // The second save shows that the first left the buffer ready to be locked again, and that each
    // save sends one notice.
    manager->saveRenderBuf();
    manager->saveRenderBuf();

    // The notice is the address of the buffer's pixels as a decimal number, the same for both
    // saves.
    EXPECT_EQ(notices, std::vector<String>(2, std::to_string(reinterpret_cast<uintptr_t>(pixels))));
    EXPECT_FALSE(renderer().getBufferTexture()->getBuffer()->isLocked());
    Image dump;
    dump.load(path);
    ASSERT_EQ(dump.getWidth(), 1024u);
    ASSERT_EQ(dump.getHeight(), 1024u);
    EXPECT_EQ(dump.getData()[0], 0x33); // loaded as RGBA
    EXPECT_EQ(dump.getData()[1], 0x22);
    EXPECT_EQ(dump.getData()[2], 0x11);
}

TEST_F(RenderBufferDump, FailuresUnlockTheBufferAndPassOn) {
    // No image format goes with this extension, so the save throws. The empty list of notices
    // shows that the handler is called only after the step that fails here.
    manager->setRenderBufDumpPath(path + ".unknown-extension");
    EXPECT_THROW(manager->saveRenderBuf(), Exception);
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(renderer().getBufferTexture()->getBuffer()->isLocked());

    manager->setRenderBufDumpPath(path);
    // Replaces the fixture's handler. An exception from the handler must reach the caller with its
    // own type, and the buffer must be unlocked on the way out.
    manager->setNoticeHandler([](const String&) { throw std::runtime_error("closed"); });
    EXPECT_THROW(manager->saveRenderBuf(), std::runtime_error);
    EXPECT_FALSE(renderer().getBufferTexture()->getBuffer()->isLocked());
}

} // namespace
