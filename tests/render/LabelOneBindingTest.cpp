// One material for every quad of the packed mode, on the null render system: colour text,
// coverage text and pictures interleaved farthest first in one command after the camera moves;
// each picture copied once into the picture array, held by its units and given back; pictures
// that cannot go there drawn with their own material; a full array made deeper.
#include "LabelPassFixture.h"
#include "PatternedPicture.h"

#include "render/PictureLayers.h"
#include "render/TextPageArrays.h"

#include <cmath>
#include <functional>
#include <set>

namespace Orv {
namespace {

class LabelOneBinding : public LabelPassTest {
protected:
    LabelOneBinding() {
        manager->setCellMode(LCM_PACKED);
        manager->setCoverageText(true);
        manager->setOneBinding(true);
    }

    const PictureLayers& pictures() { return renderer->getPictureLayers(); }

    /// Bytes B, G, R, A of the picture array's texel (x, y) of `layer`.
    std::vector<int> arrayTexel(uint32 layer, uint32 x, uint32 y) {
        TexturePtr array = pictures().getArray();
        const uint8* at = array->_getPixels() + ((std::size_t(layer) * 1024 + y) * 1024 + x) * 4;
        return {at[0], at[1], at[2], at[3]};
    }
    /// The picture's texel (x, y) as bytes B, G, R, A.
    static std::vector<int> pictureTexel(const String& name, uint32 x, uint32 y) {
        TexturePtr picture = TextureManager::getSingleton().getByName(name);
        const uint8* at = picture->_getPixels() + (std::size_t(y) * picture->getWidth() + x) * 4;
        return {at[2], at[1], at[0], at[3]};
    }
    /// The quads of the last pass that show `unit`.
    std::vector<uint32> quadsOf(const LabelUnit* unit) {
        std::vector<uint32> found;
        const LabelDrawList& list = renderer->getDrawList();
        for (uint32 q = 0; q < list.quadCount(); ++q)
            if (list.quads[q].unit == unit)
                found.push_back(q);
        return found;
    }
    /// Whether quad `q` samples the picture `name` whole from the array: its top-left and
    /// bottom-right texels and the ring beyond them are the picture's corner texels.
    bool showsWhole(uint32 q, const String& name) {
        const LabelVertex* v = &renderer->getDrawList().vertices[std::size_t(q) * 4];
        TexturePtr picture = TextureManager::getSingleton().getByName(name);
        const uint32 w = uint32(picture->getWidth()), h = uint32(picture->getHeight());
        // Vertex 2 is the top-left corner, vertex 1 the bottom-right.
        const auto left = uint32(std::lround(v[2].u * 1024)),
                   top = uint32(std::lround(v[2].v * 1024));
        const auto right = uint32(std::lround(v[1].u * 1024));
        const auto bottom = uint32(std::lround(v[1].v * 1024));
        const uint32 layer = v[0].layer;
        return right - left == w && bottom - top == h && v[0].textureUnit == 2 &&
               arrayTexel(layer, left, top) == pictureTexel(name, 0, 0) &&
               arrayTexel(layer, left - 1, top - 1) == pictureTexel(name, 0, 0) &&
               arrayTexel(layer, right - 1, bottom - 1) == pictureTexel(name, w - 1, h - 1) &&
               arrayTexel(layer, right, bottom) == pictureTexel(name, w - 1, h - 1);
    }
};

// Objects at shuffled depths, each with a marker picture, a name in coverage and every third a
// boxed name (a colour picture), seen after the camera has turned: farthest first interleaves
// the three kinds, and still every quad goes out in one command of one material, each vertex
// naming the array it samples. With the one binding off the same frame takes a command per
// change of kind.
TEST_F(LabelOneBinding, InterleavedPicturesColourAndCoverageTextGoOutInOneCommand) {
    const String marker = patterned("pictures/marker", 16, 16);
    const int depths[] = {-140, -110, -170, -100, -130, -160, -120, -150, -180, -190, -105, -175};
    for (int i = 0; i < 12; ++i) {
        LabelObject* object =
            objectAt("o" + std::to_string(i), Vector3(float(i % 4 - 2) * 30, 0, float(depths[i])));
        object->createLabelUnitByPicture("a_marker", marker);
        LabelUnit* name = text(object, "b_name", "Town " + std::to_string(i));
        if (i % 3 == 0)
            name->setBackground(0x302010, 3, 2);
    }
    pass();
    camera->yaw(0.3f);
    camera->setPosition(Vector3(40, 10, 20));
    nullSystem().clearDraws();
    pass();

    const LabelDrawList& list = renderer->getDrawList();
    ASSERT_EQ(list.quadCount(), 24u);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_TRUE(list.commands[0].vertexUnits);
    const std::vector<DrawRecord>& drawn = nullSystem().getDraws();
    ASSERT_EQ(drawn.size(), 24u);
    std::set<float> units;
    uint32 changes = 0; // of the array sampled from one quad to the next
    // The one material binds the colour, coverage and picture arrays.
    EXPECT_EQ(list.commands[0].pass->getNumTextureUnitStates(), 3u);
    for (std::size_t q = 0; q < drawn.size(); ++q) {
        EXPECT_EQ(drawn[q].materialName, drawn[0].materialName) << "quad " << q;
        ASSERT_EQ(drawn[q].units.size(), 4u);
        const LabelUnit* unit = list.quads[q].unit;
        const float expected = LabelTestAccess::unitType(unit) == 1 ? 2.0f
                               : unit->hasBackground()              ? 0.0f
                                                                    : 1.0f;
        EXPECT_EQ(drawn[q].units[0], expected) << unit->getName();
        units.insert(drawn[q].units[0]);
        changes += q > 0 && drawn[q].units[0] != drawn[q - 1].units[0];
    }
    EXPECT_EQ(units.size(), 3u);
    EXPECT_GE(changes, 12u) << "the draw order interleaves pictures and text";
    EXPECT_EQ(pictures().getPictureCount(), 1u);

    manager->setOneBinding(false);
    manager->setPageArray(true);
    pass();
    EXPECT_EQ(renderer->getDrawList().commands.size(), changes + 1);
}

// A picture is copied once however many units show it, whole with a ring of its edge texels,
// and every unit samples that copy; it is given back when the last unit lets go, and a unit that
// moves to another picture takes its hold along.
TEST_F(LabelOneBinding, APictureIsCopiedOnceHeldByItsUnitsAndGivenBackByTheLast) {
    const String first = patterned("pictures/first", 24, 20, 3);
    const String second = patterned("pictures/second", 10, 12, 9);
    std::vector<LabelUnit*> units;
    for (int i = 0; i < 3; ++i)
        units.push_back(objectAt("o" + std::to_string(i), Vector3(float(i) * 20, 0, -100))
                            ->createLabelUnitByPicture("p", first));
    pass();
    EXPECT_EQ(pictures().getPictureCount(), 1u);
    for (LabelUnit* unit : units) {
        ASSERT_EQ(quadsOf(unit).size(), 1u);
        EXPECT_TRUE(showsWhole(quadsOf(unit)[0], first)) << unit->getParentObject()->getName();
    }

    units[0]->setImagePath(second, 0, true, 10, 12);
    pass();
    EXPECT_EQ(pictures().getPictureCount(), 2u);
    EXPECT_TRUE(showsWhole(quadsOf(units[0])[0], second));
    EXPECT_TRUE(showsWhole(quadsOf(units[1])[0], first));

    set->removeLabelObject("o1");
    pass();
    EXPECT_EQ(pictures().getPictureCount(), 2u) << "o2 still shows the first picture";
    set->removeLabelObject("o2");
    EXPECT_EQ(pictures().getPictureCount(), 1u);
    set->removeLabelObject("o0");
    EXPECT_EQ(pictures().getPictureCount(), 0u);
}

// A cell of a grid samples its part of the copy: the rectangle maps into the picture's place.
TEST_F(LabelOneBinding, AGridCellSamplesItsPartOfTheCopy) {
    const String grid = patterned("pictures/grid", 64, 48, 1);
    LabelUnit* cell = objectAt("o", Vector3(0, 0, -100))
                          ->createLabelUnitByImgFile("p", grid, 5, true, 16, 16); // row 1, column 1
    pass();
    const std::vector<uint32> quads = quadsOf(cell);
    ASSERT_EQ(quads.size(), 1u);
    const LabelVertex* v = &renderer->getDrawList().vertices[std::size_t(quads[0]) * 4];
    const auto left = uint32(std::lround(v[2].u * 1024)), top = uint32(std::lround(v[2].v * 1024));
    EXPECT_EQ(uint32(std::lround(v[1].u * 1024)) - left, 16u);
    EXPECT_EQ(uint32(std::lround(v[1].v * 1024)) - top, 16u);
    EXPECT_EQ(arrayTexel(v[0].layer, left, top), pictureTexel(grid, 16, 16));
    EXPECT_EQ(arrayTexel(v[0].layer, left + 15, top + 15), pictureTexel(grid, 31, 31));
}

// Pictures that cannot go into the array keep their own material, drawn apart as before.
TEST_F(LabelOneBinding, PicturesTheArrayCannotHoldDrawWithTheirOwnMaterial) {
    const struct {
        const char* name;
        std::function<LabelUnit*(LabelObject*)> make;
    } cases[] = {
        {"a cell past the grid's last row",
         [](LabelObject* o) {
             return o->createLabelUnitByImgFile("p", patterned("pictures/rows", 32, 32), 2, true,
                                                32, 16);
         }},
        {"an image larger than a layer and its ring",
         [](LabelObject* o) {
             return o->createLabelUnitByPicture("p", patterned("pictures/large", 1023, 8));
         }},
        {"a host's material that blends otherwise",
         [](LabelObject* o) {
             const String image = patterned("pictures/added", 8, 8);
             MaterialPtr material = MaterialManager::getSingleton().create(
                 "pictures/added/material", ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
             Pass* pass = material->getTechnique(0)->getPass(0);
             pass->createTextureUnitState(image);
             pass->setSceneBlending(SBT_ADD);
             pass->setDepthCheckEnabled(false);
             pass->setDepthWriteEnabled(false);
             return o->createLabelUnitByPicture("p", "pictures/added/material");
         }},
        {"a texture without a CPU copy",
         [](LabelObject* o) {
             TextureManager::getSingleton().createManual(
                 "pictures/gpu", ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, TEX_TYPE_2D, 8,
                 8, 0, PF_BYTE_RGBA, TU_STATIC_WRITE_ONLY | TU_NO_CPU_COPY);
             return o->createLabelUnitByPicture("p", "pictures/gpu");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LabelObject* object = objectAt("o", Vector3(0, 0, -100));
        LabelUnit* unit = c.make(object);
        ASSERT_NE(unit, nullptr);
        pass();
        const LabelDrawList& list = renderer->getDrawList();
        ASSERT_EQ(list.commands.size(), 1u);
        EXPECT_EQ(list.commands[0].pass->getParent()->getParent(), unit->getMaterial().get());
        EXPECT_FALSE(list.commands[0].layered);
        EXPECT_EQ(pictures().getPictureCount(), 0u);
        set->removeLabelObject("o");
    }
}

// Pictures that fill the array's layers make it deeper; those copied before are copied back
// where they were, so that quads built earlier still find them.
TEST_F(LabelOneBinding, AFullArrayIsMadeDeeperWithEveryPictureWhereItWas) {
    // Two of these do not fit side by side in a layer of 1024 texels.
    std::vector<String> names;
    for (int i = 0; i < 5; ++i) {
        names.push_back(patterned("pictures/big" + std::to_string(i), 600, 520, uint8(i * 40)));
        objectAt("o" + std::to_string(i), Vector3(float(i) * 10, 0, -100.0f - float(i)))
            ->createLabelUnitByPicture("p", names.back());
    }
    pass();
    EXPECT_EQ(pictures().getPictureCount(), 5u);
    EXPECT_EQ(pictures().getLayerCount(), 8u) << "1, 2, 4, then 8 layers";
    std::set<uint32> layers;
    for (int i = 0; i < 5; ++i) {
        const std::vector<uint32> quads =
            quadsOf(set->getLabelObject("o" + std::to_string(i))->getLabelUnit("p"));
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_TRUE(showsWhole(quads[0], names[std::size_t(i)])) << i;
        layers.insert(renderer->getDrawList().vertices[std::size_t(quads[0]) * 4].layer);
    }
    EXPECT_EQ(layers.size(), 5u);
    EXPECT_EQ(renderer->getDrawList().commands.size(), 1u);
}

// Switching the one binding off gives every picture back; the fixed mode ignores it.
TEST_F(LabelOneBinding, SwitchingGivesEveryPictureBackAndTheFixedModeIgnoresIt) {
    LabelUnit* unit =
        objectAt("o", Vector3(0, 0, -100))->createLabelUnitByPicture("p", patterned("p/a", 8, 8));
    pass();
    EXPECT_EQ(pictures().getPictureCount(), 1u);
    manager->setOneBinding(false);
    EXPECT_EQ(pictures().getPictureCount(), 0u);
    manager->setOneBinding(true);
    manager->setCellMode(LCM_FIXED);
    pass();
    EXPECT_FALSE(pictures().active());
    ASSERT_EQ(renderer->getDrawList().commands.size(), 1u);
    EXPECT_EQ(renderer->getDrawList().commands[0].pass->getParent()->getParent(),
              unit->getMaterial().get());
}

} // namespace
} // namespace Orv
