/*
 * Checks label units that show an image file: which part of the image they take, how units share a
 * material and texture, and when those are let go. The fixture writes its images once into a
 * temporary folder, and the tests make units in its `object` and compare texture rectangles,
 * registered resources and the texture manager's load count. An unchanged load count is the sign
 * that an image was reused and not read again. Because the folder is shared, a test that adds a
 * link or a copy removes it again. The remaining tests cover failures, which must leave neither a
 * unit nor a resource behind.
 */
#include "LabelFixture.h"
#include "LogCapture.h"

#include "Orv/Image.h"
#include "Orv/Material.h"
#include "Orv/MaterialManager.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/TextureManager.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace Orv;

namespace {

namespace fs = std::filesystem;

/// Images the tests read, written once per run into a folder of their own.
class LabelPictureTest : public LabelFixture {
protected:
    // Runs once before the suite's first test. The process id in the folder's name keeps runs
    // going on at the same time out of each other's files.
    static void SetUpTestSuite() {
        folder = new fs::path(fs::temp_directory_path() /
                              ("orvlabel-pictures-" + std::to_string(::getpid())));
        fs::create_directories(*folder);
        // Tests find these files again through imagePath(), so a size used there as an existing
        // image has to be in this list.
        for (auto size : {std::pair{32, 32}, {128, 64}, {64, 64}, {16, 16}, {100, 40}})
            writeImage(size.first, size.second);
        // The file begins with the PNG signature but holds no image, so recognising the type by
        // its first bytes is not enough to refuse it.
        std::ofstream(*folder / "corrupt.png") << "\x89PNG\r\n\x1A\n not an image at all";
        // The temporary stream creates the file and closes it at once, leaving zero bytes.
        std::ofstream(*folder / "empty.png");
    }
    static void TearDownTestSuite() {
        fs::remove_all(*folder);
        delete folder;
        folder = nullptr;
    }

    // Just composes a name, \"128x64.png\" for instance, in the suite's folder; nothing checks
    // that the file exists.
    static String imagePath(int width, int height) {
        return (*folder / (std::to_string(width) + "x" + std::to_string(height) + ".png")).string();
    }
    static String filePath(const char* name) { return (*folder / name).string(); }

    static void writeImage(int width, int height) {
        // One grey value will do, as the tests look at sizes and never at content. The cast comes
        // first so that the product is computed as size_t.
        std::vector<uint8> pixels(std::size_t(width) * height * 4, 0x80);
        Image image;
        image.loadDynamicImage(pixels.data(), width, height, PF_BYTE_RGBA);
        image.save(imagePath(width, height));
    }

    // Null outside the time between SetUpTestSuite() and TearDownTestSuite(); the path helpers
    // dereference it without a check.
    static inline fs::path* folder = nullptr;
    // Initialised while the fixture is constructed, after its LabelFixture base and before
    // SetUp(), so the base's constructor must already have set `manager`.
    LabelObject* object = manager->createLabelSet("set")->createLabelObject("object");
};

// Edges are fractions of the image, with top 0 and bottom 1 for the whole of it. Values above 1
// lie below the image.
void expectRect(const LabelUnit* unit, float left, float top, float right, float bottom) {
    EXPECT_FLOAT_EQ(LabelTestAccess::texLeft(unit), left);
    EXPECT_FLOAT_EQ(LabelTestAccess::texTop(unit), top);
    EXPECT_FLOAT_EQ(LabelTestAccess::texRight(unit), right);
    EXPECT_FLOAT_EQ(LabelTestAccess::texBottom(unit), bottom);
}

void expectPictureMaterial(const MaterialPtr& material, const String& path) {
    // An ASSERT in a helper returns from the helper alone; the calling test goes on.
    ASSERT_NE(material, nullptr);
    // The path serves as the name of the material and of its texture, which is how a later unit
    // finds them.
    EXPECT_EQ(material->getName(), path);
    EXPECT_TRUE(material->isLoaded());
    const Pass* pass = material->getTechnique(0)->getPass(0);
    // Fatal, because the checks below read texture unit 0.
    ASSERT_EQ(pass->getNumTextureUnitStates(), 1u);
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), path);
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureCoordSet(), 0u);
    EXPECT_EQ(pass->getSceneBlending(), SBT_TRANSPARENT_ALPHA);
    EXPECT_FALSE(pass->getDepthWriteEnabled());
    EXPECT_FALSE(pass->getDepthCheckEnabled());
    EXPECT_FALSE(pass->getLightingEnabled());
}

// One call of the picture factory and what must come of it. Width and height count only with
// useSize; without it a cell is 32 x 32. The last two members are the unit's own size, which is
// the cell's even where the image is smaller.
struct GridCase {
    const char* name;
    int imageWidth, imageHeight;
    unsigned int index;
    bool useSize;
    unsigned int width, height;
    float left, top, right, bottom;
    unsigned int quadWidth, quadHeight;
};

// The index runs along the rows. In the 128 x 64 image cells of 32 make 4 columns, so index 5 is
// column 1, row 1: left 0.25, top 0.5. There is no upper bound, and index 8 falls in row 2 at top
// 1.0. Edges divide by the number of cells, not by pixels: 30-wide cells in 100 pixels give 3
// columns, each a third wide. An image smaller than a cell counts as one column and one row, and a
// given size equal to the image's shows all of it whatever the index.
TEST_F(LabelPictureTest, CellOfTheImageGrid) {
    // clang-format off
    const GridCase cases[] = {
        {"one cell",                              32,  32, 0, false, 0,   0,  0,        0,    1,        1,    32,  32},
        {"4 x 2 grid, index 5",                   128, 64, 5, false, 0,   0,  0.25f,    0.5f, 0.5f,     1.0f, 32,  32},
        {"4 x 2 grid, index 8 lies below",        128, 64, 8, false, 0,   0,  0,        1.0f, 0.25f,    1.5f, 32,  32},
        {"size of the image, any index",          64,  64, 7, true,  64,  64, 0,        0,    1,        1,    64,  64},
        {"image smaller than a cell",             16,  16, 0, false, 0,   0,  0,        0,    1,        1,    32,  32},
        {"image smaller than a cell, index 1",    16,  16, 1, false, 0,   0,  0,        1,    1,        2,    32,  32},
        {"2 x 2 grid of 50 x 20, index 3",        100, 40, 3, true,  50,  20, 0.5f,     0.5f, 1,        1,    50,  20},
        {"cells of 30 x 15: 3 x 2, rounded down", 100, 40, 4, true,  30,  15, 1 / 3.0f, 0.5f, 2 / 3.0f, 1,    30,  15},
        {"cell as wide as the image",             100, 40, 1, true,  100, 20, 0,        0.5f, 1,        1,    100, 20},
        {"cell as tall as the image",             100, 40, 1, true,  50,  40, 0.5f,     0,    1,        1,    50,  40},
    };
    // clang-format on
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        const String path = imagePath(c.imageWidth, c.imageHeight);
        // Each case uses its own name, since a name already taken would return the earlier unit.
        LabelUnit* unit =
            object->createLabelUnitByImgFile(c.name, path, c.index, c.useSize, c.width, c.height);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->getName(), c.name);
        // 1 marks a picture unit; a text unit has 0.
        EXPECT_EQ(LabelTestAccess::unitType(unit), 1);
        EXPECT_EQ(unit->getImagePath(), path);
        EXPECT_EQ(unit->getMaterialName(), path);
        expectPictureMaterial(unit->getMaterial(), path);
        EXPECT_EQ(unit->getWidth(), c.quadWidth);
        EXPECT_EQ(unit->getHeight(), c.quadHeight);
        expectRect(unit, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(LabelTestAccess::unicodeWords(unit), nullptr);
    }
}

TEST_F(LabelPictureTest, UnitsOfOneFileShareItsMaterialAndItIsLoadedOnce) {
    const String path = imagePath(128, 64);
    LabelUnit* first = object->createLabelUnitByImgFile(path, 0);
    ASSERT_NE(first, nullptr);
    // The overload without a name makes one up.
    EXPECT_EQ(first->getName(), "Noname_0");
    // Read after the first unit has loaded the image, so any rise later would come from the second
    // unit.
    const uint32 loads = TextureManager::getSingleton().getLoadCount();
    Pass* pass = first->getMaterial()->getTechnique(0)->getPass(0);
    pass->setDepthCheckEnabled(true); // the host's own change stays

    LabelUnit* second = object->createLabelUnitByImgFile(path, 6);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getMaterial(), first->getMaterial());
    EXPECT_EQ(MaterialManager::getSingleton().getByName(path), first->getMaterial());
    EXPECT_EQ(TextureManager::getSingleton().getLoadCount(), loads);
    EXPECT_TRUE(pass->getDepthCheckEnabled());
    EXPECT_EQ(pass->getNumTextureUnitStates(), 1u);
    // Index 0 is the top left of the 4 x 2 grid; index 6 is column 2, row 1, hence 0.5 on both
    // axes.
    expectRect(first, 0, 0, 0.25f, 0.5f);
    expectRect(second, 0.5f, 0.5f, 0.75f, 1);

    // Resources outlive the units that made them.
    object->removeAllLabelUnit();
    // Holds as long as setReleasePictures(true) has not been called.
    EXPECT_NE(MaterialManager::getSingleton().getByName(path), nullptr);
    EXPECT_NE(TextureManager::getSingleton().getByName(path), nullptr);
}

// Takes the size from the file instead of from a 32 x 32 grid: the 16 x 16 image gives a 16 x 16
// unit here but a 32 x 32 one in CellOfTheImageGrid.
TEST_F(LabelPictureTest, ThePictureFactoryShowsTheWholeImageAtItsOwnSize) {
    for (auto [w, h] : {std::pair{64, 64}, {100, 40}, {16, 16}}) {
        SCOPED_TRACE(imagePath(w, h));
        const String name = std::to_string(w) + "x" + std::to_string(h);
        LabelUnit* unit = object->createLabelUnitByPicture(name, imagePath(w, h));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->getWidth(), unsigned(w));
        EXPECT_EQ(unit->getHeight(), unsigned(h));
        expectRect(unit, 0, 0, 1, 1);
        expectPictureMaterial(unit->getMaterial(), imagePath(w, h));
        // The second call names another readable image, so a unit that was quietly changed would
        // show a width of 32.
        EXPECT_EQ(object->createLabelUnitByPicture(name, imagePath(32, 32)), unit);
        EXPECT_EQ(unit->getWidth(), unsigned(w)) << "a taken name returns the unit unchanged";
    }
    EXPECT_EQ(object->createLabelUnitByPicture("gone", filePath("missing.png")), nullptr);
    EXPECT_EQ(object->getLabelUnit("gone"), nullptr);
    // One unit from each round; neither the repeated names nor the missing file added any.
    EXPECT_EQ(LabelUnit::getCount(), 3u);
}

TEST_F(LabelPictureTest, UnreadableImagesMakeNoUnit) {
    // Four ways to fail: no file, a signature without an image, zero bytes, and a folder in place
    // of a file.
    const String unreadable[] = {filePath("missing.png"), filePath("corrupt.png"),
                                 filePath("empty.png"), folder->string()};
    for (const String& path : unreadable) {
        SCOPED_TRACE(path);
        const uint32 loads = TextureManager::getSingleton().getLoadCount();
        EXPECT_EQ(object->createLabelUnitByImgFile("picture", path), nullptr);
        EXPECT_EQ(object->getLabelUnit("picture"), nullptr);
        EXPECT_EQ(LabelUnit::getCount(), 0u);
        // A failed attempt does not count as a load, and the checks after it make sure no
        // half-made material or texture keeps the name.
        EXPECT_EQ(TextureManager::getSingleton().getLoadCount(), loads);
        EXPECT_EQ(MaterialManager::getSingleton().getByName(path), nullptr);
        EXPECT_EQ(TextureManager::getSingleton().getByName(path), nullptr);
    }
}

TEST_F(LabelPictureTest, NothingSoundToComputeMakesNoUnit) {
    // A registered material can be given by name in place of a file. Without a texture unit it
    // offers no image whose size could be taken.
    MaterialPtr foreign = MaterialManager::getSingleton().create(
        "foreign", ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    EXPECT_EQ(object->createLabelUnitByImgFile("no texture unit", "foreign"), nullptr);
    // Now there is a texture unit, but the texture it names cannot be found, so the size is still
    // unknown.
    foreign->getTechnique(0)->getPass(0)->createTextureUnitState("gone.png");
    EXPECT_EQ(object->createLabelUnitByImgFile("texture unknown", "foreign"), nullptr);
    // The image itself is readable here. A cell of width 0 gives no column count, as the image's
    // width would be divided by zero; the same goes for rows below.
    EXPECT_EQ(object->createLabelUnitByImgFile("zero width", imagePath(32, 32), 0, true, 0, 8),
              nullptr);
    EXPECT_EQ(object->createLabelUnitByImgFile("zero height", imagePath(32, 32), 0, true, 8, 0),
              nullptr);
    EXPECT_EQ(object->numLabelUnits(), 0u);
    EXPECT_EQ(LabelUnit::getCount(), 0u);
}

TEST_F(LabelPictureTest, TakenNameReturnsTheExistingTextUnit) {
    LabelUnit* text = object->createLabelUnitByString("u", "words", "f", 20, 0);
    // The name is looked up before the image is touched: the text unit comes back as it is, and no
    // material is made for the file.
    EXPECT_EQ(object->createLabelUnitByImgFile("u", imagePath(32, 32)), text);
    EXPECT_EQ(LabelTestAccess::unitType(text), 0);
    EXPECT_EQ(text->getMaterial(), nullptr);
    EXPECT_EQ(text->getImagePath(), "");
    EXPECT_EQ(MaterialManager::getSingleton().getByName(imagePath(32, 32)), nullptr);
}

// A copy of what setImagePath() may change, taken before a call and compared afterwards. It shares
// ownership of the material, so a material replaced in between is not freed and its address cannot
// be reused to look equal.
struct UnitState {
    uint32 width, height;
    float left, top, right, bottom;
    MaterialPtr material;
    String path;
    int32 type;

    explicit UnitState(LabelUnit* u)
        : width(u->getWidth()), height(u->getHeight()), left(LabelTestAccess::texLeft(u)),
          top(LabelTestAccess::texTop(u)), right(LabelTestAccess::texRight(u)),
          bottom(LabelTestAccess::texBottom(u)), material(u->getMaterial()),
          path(u->getImagePath()), type(LabelTestAccess::unitType(u)) {}
    // Floats are compared exactly, which is right for values that must not have been touched.
    bool operator==(const UnitState& o) const {
        return width == o.width && height == o.height && left == o.left && top == o.top &&
               right == o.right && bottom == o.bottom && material == o.material && path == o.path &&
               type == o.type;
    }
};

TEST_F(LabelPictureTest, SetImagePathMovesToAnotherImageOrCell) {
    LabelUnit* unit = object->createLabelUnitByImgFile("u", imagePath(128, 64), 1);
    ASSERT_NE(unit, nullptr);
    const MaterialPtr previous = unit->getMaterial();
    // Same file, other cell: the rectangle moves and the material stays the same object.
    unit->setImagePath(imagePath(128, 64), 6);
    expectRect(unit, 0.5f, 0.5f, 0.75f, 1);
    EXPECT_EQ(unit->getMaterial(), previous);

    // Cells of 50 x 20 make a 2 x 2 grid of the 100 x 40 image, so index 1 is the top right
    // quarter.
    unit->setImagePath(imagePath(100, 40), 1, true, 50, 20);
    EXPECT_EQ(unit->getImagePath(), imagePath(100, 40));
    EXPECT_EQ(unit->getMaterialName(), imagePath(100, 40));
    EXPECT_EQ(unit->getWidth(), 50u);
    expectRect(unit, 0.5f, 0, 1, 0.5f);
    unit->setImagePath(imagePath(100, 40), 3); // without a size: the cell stays 50 x 20
    EXPECT_EQ(unit->getWidth(), 50u);
    EXPECT_EQ(unit->getHeight(), 20u);
    // Index 3 is the bottom right quarter, provided the size from the call before still applies.
    expectRect(unit, 0.5f, 0.5f, 1, 1);
    // The previous image stays registered for whoever else shows it.
    EXPECT_EQ(MaterialManager::getSingleton().getByName(imagePath(128, 64)), previous);
    EXPECT_NE(TextureManager::getSingleton().getByName(imagePath(128, 64)), nullptr);
    EXPECT_NE(MaterialManager::getSingleton().getByName(imagePath(100, 40)), nullptr);
    EXPECT_EQ(LabelTestAccess::unitType(unit), 1);
}

TEST_F(LabelPictureTest, FailedSetImagePathLeavesTheUnitAsItWas) {
    LabelUnit* unit = object->createLabelUnitByImgFile("u", imagePath(128, 64), 5);
    ASSERT_NE(unit, nullptr);
    // The calls below ask for another index and size as well, so even a partly applied change
    // would show in the comparison.
    const UnitState before(unit);
    unit->setImagePath(filePath("missing.png"), 2, true, 10, 10);
    unit->setImagePath(filePath("corrupt.png"), 2, true, 10, 10);
    // Unlike the two before, this image loads; the call has to fail on the size of 0 x 0, after
    // the picture was found.
    unit->setImagePath(imagePath(32, 32), 0, true, 0, 0);
    EXPECT_TRUE(UnitState(unit) == before);
}

TEST_F(LabelPictureTest, SetImagePathOnATextUnitChangesNothing) {
    LabelUnit* text = object->createLabelUnitByString("t", "words", "f", 20, 0);
    // The unit holds a cell of the renderer, so a change to a picture would have something to take
    // away.
    ASSERT_TRUE(renderer().allocCell(text));
    const UnitState before(text);
    text->setImagePath(imagePath(100, 40), 3, true, 50, 20);
    EXPECT_TRUE(UnitState(text) == before);
    EXPECT_EQ(renderer().getUnitCells().count(text), 1u) << "keeps its cell";
    // The call is turned down before the file is read, so no material appears for it.
    EXPECT_EQ(MaterialManager::getSingleton().getByName(imagePath(100, 40)), nullptr);
}

TEST_F(LabelPictureTest, EverySpellingOfAPathNamesOneTexture) {
    const String path = imagePath(128, 64);
    const String dir = folder->string(), leaf = fs::path(path).filename().string();
    // The link is the one spelling that tidying up the text of the path cannot resolve; the file
    // system has to be asked.
    fs::create_symlink(path, *folder / "link.png");
    const String spellings[] = {
        dir + "/./" + leaf,
        dir + "//" + leaf,
        dir + "/../" + folder->filename().string() + "/" + leaf,
        filePath("link.png"),
    };
    LabelUnit* first = object->createLabelUnitByImgFile("first", path);
    ASSERT_NE(first, nullptr);
    // Counted after the first unit, so loads and textures must both stand still through the loop.
    const uint32 loads = TextureManager::getSingleton().getLoadCount();
    const std::size_t textures = TextureManager::getSingleton().getNumResources();
    for (const String& spelling : spellings) {
        SCOPED_TRACE(spelling);
        // The spelling also serves as the unit's name, which keeps the names apart.
        LabelUnit* unit = object->createLabelUnitByImgFile(spelling, spelling);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->getMaterial(), first->getMaterial());
        EXPECT_EQ(unit->getImagePath(), spelling) << "the host's own spelling is kept";
    }
    EXPECT_EQ(TextureManager::getSingleton().getLoadCount(), loads);
    EXPECT_EQ(TextureManager::getSingleton().getNumResources(), textures);
    // Another test makes a link of the same name, and create_symlink throws if it already exists.
    fs::remove(*folder / "link.png");
}

TEST_F(LabelPictureTest, WithReleaseOnTheLastUnitTakesItsPictureAlong) {
    manager->setReleasePictures(true);
    const String path = imagePath(128, 64);
    LabelUnit* first = object->createLabelUnitByImgFile("first", path);
    LabelUnit* second = object->createLabelUnitByImgFile("second", path, 3);
    ASSERT_NE(second, nullptr);
    // A weak pointer, because a shared one would keep the texture alive and spoil the last check
    // of this step.
    const std::weak_ptr<Texture> texture = TextureManager::getSingleton().getByName(path);
    ASSERT_FALSE(texture.expired());

    first->release();
    EXPECT_NE(MaterialManager::getSingleton().getByName(path), nullptr) << "still shown";
    // Moving the last unit to another picture lets the first one go.
    second->setImagePath(imagePath(32, 32));
    EXPECT_EQ(MaterialManager::getSingleton().getByName(path), nullptr);
    EXPECT_EQ(TextureManager::getSingleton().getByName(path), nullptr);
    EXPECT_TRUE(texture.expired()) << "its pixels are given back";

    // What the host holds stays; a material the host made is never removed.
    MaterialPtr held = second->getMaterial();
    second->release();
    EXPECT_EQ(MaterialManager::getSingleton().getByName(imagePath(32, 32)), held);
    EXPECT_NE(TextureManager::getSingleton().getByName(imagePath(32, 32)), nullptr);
    MaterialPtr foreign = MaterialManager::getSingleton().create(
        "foreign", ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    foreign->getTechnique(0)->getPass(0)->createTextureUnitState(imagePath(32, 32));
    // The test lets go of its own reference, so the material can survive only because the host
    // made it and not because it is held.
    foreign.reset();
    object->createLabelUnitByImgFile("foreign", "foreign")->release();
    EXPECT_NE(MaterialManager::getSingleton().getByName("foreign"), nullptr);
}

TEST_F(LabelPictureTest, PicturesAboveThePixelLimitMakeNoUnit) {
    EXPECT_EQ(manager->getMaxPicturePixels(), Image::MAX_PIXELS);
    // 16 x 16 is 256 pixels, one more than allowed. The limit is inclusive: at 256 the same image
    // is accepted.
    manager->setMaxPicturePixels(255);
    EXPECT_EQ(object->createLabelUnitByImgFile("big", imagePath(16, 16)), nullptr);
    EXPECT_EQ(TextureManager::getSingleton().getByName(imagePath(16, 16)), nullptr);
    manager->setMaxPicturePixels(256);
    EXPECT_NE(object->createLabelUnitByImgFile("fits", imagePath(16, 16)), nullptr);
    // Too large a limit is lowered to the engine's and not refused. The cast is needed, as
    // shifting an int by 40 is undefined.
    manager->setMaxPicturePixels(std::size_t(1) << 40);
    EXPECT_EQ(manager->getMaxPicturePixels(), Image::MAX_PIXELS) << "the engine's limit caps it";
}

TEST_F(LabelPictureTest, AnUnreadablePictureIsLoggedWithWhatWasLookedForAndWhere) {
    // Gives the relative name a place to be searched in, which the message then has to mention.
    ResourceGroupManager::getSingleton().addResourceLocation(folder->string());
    const struct {
        const char* what;
        String path;
        // Texts the line must contain, and texts it must not. An absolute path is not searched for
        // in groups, so its message has no business naming one.
        std::vector<String> told, untold;
    } cases[] = {
        {"absolute",
         filePath("absent.png"),
         {"'" + filePath("absent.png") + "' does not exist"},
         {"group"}},
        {"relative",
         "absent.png",
         {"'absent.png'", "group 'General' (" + folder->string() + ")", "working directory"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the count of lines starts from zero.
        LogCapture log;
        EXPECT_EQ(object->createLabelUnitByImgFile("picture", c.path), nullptr);
        // One failure gives one line. Fatal, because the checks below read the first entry.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].first, LL_ERROR);
        const String& line = log.lines()[0].second;
        for (const String& told : c.told)
            EXPECT_NE(line.find(told), String::npos) << told << " in: " << line;
        for (const String& untold : c.untold)
            EXPECT_EQ(line.find(untold), String::npos) << untold << " in: " << line;
    }
}

TEST_F(LabelPictureTest, TheFirstSpellingOfAFileNamesItsPictureAndLaterOnesShareIt) {
    ResourceGroupManager::getSingleton().addResourceLocation(folder->string());
    fs::create_symlink(imagePath(64, 64), *folder / "link.png");
    const struct {
        const char* what;
        // Two spellings of one file. The first to arrive names the material and texture; the other
        // must find them although its text differs.
        String first, later;
    } cases[] = {
        {"relative, then absolute", "128x64.png", imagePath(128, 64)},
        {"through a link, then the file itself", filePath("link.png"), imagePath(64, 64)},
    };
    MaterialManager& materials = MaterialManager::getSingleton();
    TextureManager& textures = TextureManager::getSingleton();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LabelUnit* first = object->createLabelUnitByImgFile(c.first, c.first);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getMaterialName(), c.first);
        EXPECT_EQ(materials.getByName(c.first), first->getMaterial());
        EXPECT_NE(textures.getByName(c.first), nullptr);
        const uint32 loads = textures.getLoadCount();

        LabelUnit* later = object->createLabelUnitByImgFile(c.later, c.later);
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(later->getMaterial(), first->getMaterial());
        // The two getters part here: the material keeps the first spelling, while the image path
        // is the one this unit was given.
        EXPECT_EQ(later->getMaterialName(), c.first);
        EXPECT_EQ(later->getImagePath(), c.later);
        EXPECT_EQ(textures.getLoadCount(), loads);
        // No second entry is made under the later spelling, so looking the picture up by it finds
        // nothing.
        EXPECT_EQ(materials.getByName(c.later), nullptr);
        EXPECT_EQ(textures.getByName(c.later), nullptr);
    }
    fs::remove(*folder / "link.png");
}

// A remembered link between a file and the name of its picture must not outlive the picture.
// Asking again through another spelling has to load the file afresh and register it under that new
// spelling.
TEST_F(LabelPictureTest, APictureGoneFromTheEngineIsMadeAgainUnderTheSpellingThatAsks) {
    MaterialManager& materials = MaterialManager::getSingleton();
    const struct {
        const char* what;
        const char* file; ///< a copy of the 128 x 64 image
        std::function<void(const String& path, LabelUnit*)> letGo;
    } cases[] = {
        {"removed by the host", "removed.png",
         [&](const String& path, LabelUnit*) {
             materials.remove(path);
             TextureManager::getSingleton().remove(path);
         }},
        {"released with its last unit", "released.png",
         [&](const String&, LabelUnit* unit) {
             manager->setReleasePictures(true);
             unit->release();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const String path = filePath(c.file);
        // Works on a copy, so deleting it at the end of the round leaves the shared image alone.
        fs::copy_file(imagePath(128, 64), path);
        const String again = folder->string() + "/./" + c.file;
        LabelUnit* unit = object->createLabelUnitByImgFile("first", path);
        ASSERT_NE(unit, nullptr);
        // Weak, so the test itself does not keep the old material alive.
        const std::weak_ptr<Material> before = unit->getMaterial();
        c.letGo(path, unit);
        ASSERT_EQ(materials.getByName(path), nullptr);
        const uint32 loads = TextureManager::getSingleton().getLoadCount();

        LabelUnit* next = object->createLabelUnitByImgFile("next", again, 5);
        ASSERT_NE(next, nullptr);
        expectPictureMaterial(next->getMaterial(), again);
        // lock() gives null once the old material is gone, and that passes too, as the new one is
        // known not to be null.
        EXPECT_NE(next->getMaterial(), before.lock());
        // Exactly one load: the image is read again, but not twice.
        EXPECT_EQ(TextureManager::getSingleton().getLoadCount(), loads + 1);
        // Index 5 of the 4 x 2 grid: column 1, row 1.
        expectRect(next, 0.25f, 0.5f, 0.5f, 1);
        // Frees the name \"next\" for the following round, which would otherwise get this unit
        // back.
        next->release();
        fs::remove(path);
    }
}

} // namespace
