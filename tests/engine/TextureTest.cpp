/*
 * Checks textures from their pixel storage up to loading from disk. The first tests build a
 * Texture directly and drive its pixel buffer through lock, write and unlock, then read the result
 * back from the texture's storage and dirty area. Later ones go through TextureManager, which
 * registers textures by name, refuses bad arguments and reads image files from a resource
 * location. Tests of dirty marking clear that state first, because a new texture starts out wholly
 * dirty. The loading tests share a fixture that writes its image files into a temporary folder.
 */
#include "LogCapture.h"
#include "Orv/Exception.h"
#include "Orv/HardwarePixelBuffer.h"
#include "Orv/Image.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/TextureManager.h"
#include "engine/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace Orv;

namespace {

// Compares the four edges in the plane only. Front and back are ignored, so tests of array layers
// have to check those themselves.
bool sameBox(const Box& a, const Box& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Texture, StorageIsZeroedPixelsOfTheFormatAndWhollyDirty) {
    const struct {
        PixelFormat format;
        std::size_t bytes;
    } formats[] = {{PF_L8, 1},        {PF_BYTE_RGB, 3},  {PF_BYTE_BGR, 3},
                   {PF_BYTE_RGBA, 4}, {PF_BYTE_BGRA, 4}, {PF_UNKNOWN, 0}};
    for (const auto& f : formats) {
        EXPECT_EQ(getPixelFormatSize(f.format), f.bytes) << f.format;
        // PF_UNKNOWN has a size of zero and is here for the size lookup alone; no texture is built
        // with it.
        if (f.bytes == 0)
            continue;
        Texture texture("t", "General", TEX_TYPE_2D, 7, 3, f.format, TU_DEFAULT);
        // The vector value-initializes its elements to zero. For a three-byte format it holds 7 *
        // 3 * 3 = 63 bytes.
        const std::vector<uint8> zeros(7 * 3 * f.bytes);
        EXPECT_EQ(std::vector<uint8>(texture._getPixels(), texture._getPixels() + zeros.size()),
                  zeros);
        EXPECT_TRUE(sameBox(texture._getDirtyBox(), Box(0, 0, 7, 3)));
    }
}

TEST(Texture, OnePixelBufferForFaceZeroLevelZero) {
    Texture texture("t", "General", TEX_TYPE_2D, 4, 4, PF_BYTE_BGRA, TU_DEFAULT);
    HardwarePixelBufferSharedPtr buffer = texture.getBuffer(0, 0);
    ASSERT_TRUE(buffer);
    // Called without arguments, getBuffer means face 0, level 0 and hands back the same buffer
    // object, not an equal one.
    EXPECT_EQ(texture.getBuffer(), buffer);
    EXPECT_EQ(buffer->getWidth(), 4u);
    EXPECT_EQ(buffer->getFormat(), PF_BYTE_BGRA);
    // Face and level are counted from zero, so 1 is already past the end for either.
    EXPECT_THROW(texture.getBuffer(1, 0), Exception);
    EXPECT_THROW(texture.getBuffer(0, 1), Exception);
}

// An 8 x 4 four-byte texture; the box lock addresses texels inside the texture's own storage.
TEST(HardwarePixelBuffer, BoxLockPointsIntoTextureWithItsPitchAndMarksDirty) {
    Texture texture("t", "General", TEX_TYPE_2D, 8, 4, PF_BYTE_BGRA, TU_DYNAMIC_WRITE_ONLY);
    // Without this the box would start as the whole texture, and the mark left by one small lock
    // could not be seen.
    texture._clearDirty();
    EXPECT_EQ(texture._getDirtyBox().getWidth(), 0u);
    HardwarePixelBufferSharedPtr buffer = texture.getBuffer();

    const PixelBox& box = buffer->lock(Box(2, 1, 5, 3), HardwareBuffer::HBL_NO_OVERWRITE);
    // Row 1, column 2 of an 8-wide, four-byte texture: (1 * 8 + 2) * 4 = 40 bytes from the start.
    EXPECT_EQ(box.data, texture._getPixels() + (1 * 8 + 2) * 4);
    // The row pitch counts texels and is the texture's width, not the 3 columns of the box; in
    // bytes it is 8 * 4 = 32.
    EXPECT_EQ(box.rowPitch, 8u);
    EXPECT_EQ(box.getRowPitchBytes(), 32u);
    EXPECT_EQ(box.format, PF_BYTE_BGRA);
    // Rows are stepped by the texture's pitch. The box's first row gets 10, 11, 12 and its second
    // 20, 21, 22, each value filling all four bytes of a texel.
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 3; ++x)
            std::memset(static_cast<uint8*>(box.data) + y * box.getRowPitchBytes() + x * 4,
                        int(10 * (y + 1) + x), 4);
    // Locking alone marks nothing; the box is recorded at unlock, once the writes are done.
    EXPECT_EQ(texture._getDirtyBox().getWidth(), 0u) << "dirty before unlock";
    buffer->unlock();
    EXPECT_TRUE(sameBox(texture._getDirtyBox(), Box(2, 1, 5, 3)));

    for (std::size_t y = 0; y < 4; ++y)
        for (std::size_t x = 0; x < 8; ++x) {
            // Right and bottom are exclusive: the box covers columns 2 to 4 and rows 1 to 2.
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            // Texture row y is box row y - 1, so 10 * (y - 1 + 1) + x - 2 gives back what was
            // written: texel 4,2 holds 20 + 2 = 22. Zeros elsewhere show that no write spilled out
            // of the box.
            const uint8 expected = inside ? uint8(10 * y + (x - 2)) : 0;
            EXPECT_EQ(texture._getPixels()[(y * 8 + x) * 4 + 3], expected) << x << "," << y;
        }

    // A discarding whole lock still shows what is there; its unlock widens the dirty box.
    auto* whole = static_cast<uint8*>(buffer->lock(HardwareBuffer::HBL_DISCARD));
    EXPECT_EQ(whole, texture._getPixels());
    EXPECT_EQ(whole[(1 * 8 + 2) * 4], 10);
    EXPECT_EQ(whole[(2 * 8 + 4) * 4], 22);
    buffer->unlock();
    EXPECT_TRUE(sameBox(texture._getDirtyBox(), Box(0, 0, 8, 4)));

    // The dirty box is already the whole texture here, so it must be emptied before a read-only
    // lock can be shown to add nothing.
    texture._clearDirty();
    buffer->lock(Box(0, 0, 8, 4), HardwareBuffer::HBL_READ_ONLY);
    buffer->unlock();
    EXPECT_EQ(texture._getDirtyBox().getWidth(), 0u) << "a read-only lock marked the texture";
}

// Two separate boxes become the smallest one around both: left min(10, 1) = 1, top min(0, 2) = 0,
// right max(12, 3) = 12, bottom max(3, 4) = 4. The result also covers texels that neither lock
// touched.
TEST(HardwarePixelBuffer, DirtyBoxesUnite) {
    Texture texture("t", "General", TEX_TYPE_2D, 16, 16, PF_L8, TU_DEFAULT);
    texture._clearDirty();
    HardwarePixelBufferSharedPtr buffer = texture.getBuffer();
    buffer->lock(Box(10, 0, 12, 3), HardwareBuffer::HBL_NORMAL);
    buffer->unlock();
    buffer->lock(Box(1, 2, 3, 4), HardwareBuffer::HBL_DISCARD);
    buffer->unlock();
    EXPECT_TRUE(sameBox(texture._getDirtyBox(), Box(1, 0, 12, 4)));
}

TEST(HardwarePixelBuffer, BadLocksThrowAndLeaveItUnlocked) {
    // Each box breaks one rule for an 8 x 4 texture of one slice, such as right 9 > 8 or bottom 5
    // > 4. The six-number form is left, top, front, right, bottom, back, so the last entry asks
    // for slice 1 where only slice 0 exists.
    const struct {
        const char* name;
        Box box;
    } boxes[] = {
        {"right past the edge", Box(4, 0, 9, 2)}, {"bottom past the edge", Box(0, 3, 2, 5)},
        {"right before left", Box(5, 0, 4, 1)},   {"bottom before top", Box(0, 2, 1, 1)},
        {"second slice", Box(0, 0, 1, 2, 2, 2)},
    };
    Texture texture("t", "General", TEX_TYPE_2D, 8, 4, PF_BYTE_RGBA, TU_DEFAULT);
    HardwarePixelBufferSharedPtr buffer = texture.getBuffer();
    for (const auto& b : boxes) {
        EXPECT_THROW(buffer->lock(b.box, HardwareBuffer::HBL_NORMAL), Exception) << b.name;
        // A refused lock must not count as held; otherwise the next case would throw for being
        // locked already, and its own bad box would go untested.
        EXPECT_FALSE(buffer->isLocked()) << b.name;
    }
    // Locks do not nest. While this one is held, both the box form and the whole form are refused,
    // even though their areas are valid.
    buffer->lock(Box(0, 0, 8, 4), HardwareBuffer::HBL_NORMAL);
    EXPECT_THROW(buffer->lock(Box(0, 0, 1, 1), HardwareBuffer::HBL_NORMAL), Exception);
    EXPECT_THROW(buffer->lock(HardwareBuffer::HBL_DISCARD), Exception);
    buffer->unlock();
    // Each unlock needs a lock of its own; a second one in a row throws.
    EXPECT_THROW(buffer->unlock(), Exception);
}

// A 4 x 2 array of 3 two-byte layers: a box lock of one layer addresses it, and each box is
// kept for an upload of its own, so that the space between two boxes is never sent.
TEST(HardwarePixelBuffer, ArrayLayersLockByBoxAndKeepEachBox) {
    Texture texture("a", "General", TEX_TYPE_2D_ARRAY, 4, 2, 3, PF_RG8, TU_NO_CPU_COPY);
    EXPECT_EQ(texture.getDepth(), 3u);
    EXPECT_TRUE(texture._uploadsBoxes());
    EXPECT_FALSE(texture.keepsCpuCopy());
    // The new texture is dirty from the start, and that would add to the two boxes counted below.
    texture._clearDirty();
    EXPECT_FALSE(texture._isDirty());
    HardwarePixelBufferSharedPtr buffer = texture.getBuffer();
    // Layer 2, row 1, column 1: ((2 * 2 + 1) * 4 + 1) * 2 = 42 bytes from the start.
    const PixelBox& box = buffer->lock(Box(1, 1, 2, 3, 2, 3), HardwareBuffer::HBL_NO_OVERWRITE);
    EXPECT_EQ(box.data, texture._getPixels() + ((2 * 2 + 1) * 4 + 1) * 2);
    EXPECT_EQ(box.getRowPitchBytes(), 8u);
    // The two eights differ in unit: a row is 4 texels * 2 bytes = 8 bytes, while a slice is 4 * 2
    // = 8 texels.
    EXPECT_EQ(box.slicePitch, 8u);
    buffer->unlock();
    buffer->lock(Box(0, 0, 0, 1, 1, 1), HardwareBuffer::HBL_NO_OVERWRITE);
    buffer->unlock();
    // Boxes are kept in the order of their unlocks. One united box would have run from layer 0
    // through layer 2 and taken in the untouched layer 1.
    ASSERT_EQ(texture._getDirtyBoxes().size(), 2u);
    EXPECT_EQ(texture._getDirtyBoxes()[0].front, 2u);
    EXPECT_EQ(texture._getDirtyBoxes()[1].back, 1u);
    EXPECT_TRUE(texture._isDirty());
    // Back is exclusive too, so 4 reaches past the three layers.
    EXPECT_THROW(buffer->lock(Box(0, 0, 3, 1, 1, 4), HardwareBuffer::HBL_NORMAL), Exception);
    EXPECT_FALSE(buffer->isLocked());

    // Without a CPU copy the pixels read as zeros once dropped; a texture with one keeps them.
    texture._getPixels()[5] = 7;
    texture._dropCpuCopy();
    EXPECT_EQ(texture._getPixels()[5], 0);
    // TU_DEFAULT in place of TU_NO_CPU_COPY is what makes the same drop call leave these pixels
    // alone.
    Texture kept("k", "General", TEX_TYPE_2D, 4, 2, PF_BYTE_BGRA, TU_DEFAULT);
    kept._getPixels()[5] = 7;
    kept._dropCpuCopy();
    EXPECT_EQ(kept._getPixels()[5], 7);
}

TEST(TextureManager, CreateManualRegistersAndValidates) {
    TextureManager manager;
    TexturePtr texture = manager.createManual("buffer", "General", TEX_TYPE_2D, 1024, 1024, 0,
                                              PF_BYTE_BGRA, TU_DYNAMIC_WRITE_ONLY);
    ASSERT_TRUE(texture);
    EXPECT_EQ(manager.getByName("buffer"), texture);
    EXPECT_EQ(texture->getUsage(), TU_DYNAMIC_WRITE_ONLY);
    EXPECT_EQ(texture->getGroup(), "General");
    EXPECT_EQ(manager.getByName("absent"), nullptr);

    // Each entry spoils one argument of an otherwise valid call. The taken name has an error
    // number of its own; the others share ERR_INVALIDPARAMS.
    const struct {
        const char* name;
        const char* texture;
        TextureType type;
        unsigned int width, height;
        int mipmaps;
        PixelFormat format;
        int number;
    } bad[] = {
        {"taken name", "buffer", TEX_TYPE_2D, 4, 4, 0, PF_BYTE_BGRA, Exception::ERR_DUPLICATE_ITEM},
        {"3D", "a", TEX_TYPE_3D, 4, 4, 0, PF_BYTE_BGRA, Exception::ERR_INVALIDPARAMS},
        {"zero width", "b", TEX_TYPE_2D, 0, 4, 0, PF_BYTE_BGRA, Exception::ERR_INVALIDPARAMS},
        {"too tall", "c", TEX_TYPE_2D, 4, 16385, 0, PF_BYTE_BGRA, Exception::ERR_INVALIDPARAMS},
        {"mipmaps", "d", TEX_TYPE_2D, 4, 4, 1, PF_BYTE_BGRA, Exception::ERR_INVALIDPARAMS},
        {"unknown format", "e", TEX_TYPE_2D, 4, 4, 0, PF_UNKNOWN, Exception::ERR_INVALIDPARAMS},
    };
    for (const auto& c : bad) {
        // Caught by hand, since EXPECT_THROW checks just the type, and here the number and the
        // texture name in the message matter too.
        try {
            manager.createManual(c.texture, "General", c.type, c.width, c.height, c.mipmaps,
                                 c.format);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getNumber(), c.number) << c.name;
            EXPECT_NE(e.getDescription().find(c.texture), std::string::npos) << c.name;
        }
    }
    // Refused calls must register nothing, which leaves "buffer" as the sole entry.
    EXPECT_EQ(manager.getNumResources(), 1u);

    // A plain 2D texture may not have two layers, and an array needs at least one and at most
    // MAX_ARRAY_LAYERS. These calls use the overload that takes the depth before the mipmap count.
    const struct {
        const char* texture;
        TextureType type;
        unsigned int depth;
    } badDepths[] = {
        {"2D of two layers", TEX_TYPE_2D, 2},
        {"array of none", TEX_TYPE_2D_ARRAY, 0},
        {"array beyond the most", TEX_TYPE_2D_ARRAY, TextureManager::MAX_ARRAY_LAYERS + 1}};
    for (const auto& c : badDepths) {
        try {
            manager.createManual(c.texture, "General", c.type, 4, 4, c.depth, 0, PF_RG8);
            ADD_FAILURE() << c.texture << ": no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getNumber(), Exception::ERR_INVALIDPARAMS) << c.texture;
            EXPECT_NE(e.getDescription().find(c.texture), std::string::npos) << c.texture;
        }
    }
    TexturePtr layers =
        manager.createManual("layers", "General", TEX_TYPE_2D_ARRAY, 4, 4, 3, 0, PF_RG8);
    EXPECT_EQ(layers->getDepth(), 3u);
    EXPECT_EQ(layers->getTextureType(), TEX_TYPE_2D_ARRAY);
    manager.remove("layers");
    manager.remove("buffer");
    // Removing a name that is not registered does nothing and does not throw.
    manager.remove("absent");
    EXPECT_EQ(manager.getByName("buffer"), nullptr);
    EXPECT_EQ(texture->getName(), "buffer") << "holders keep a removed texture";
}

// Gives each test its own folder, group manager and texture manager, so load counts and registered
// names start afresh. The folder is declared first and therefore destroyed last, after both
// managers.
class TextureLoad : public ::testing::Test {
protected:
    TextureLoad() {
        mGroups.addResourceLocation(mDir.path().string());
        // Four RGBA texels with differing alpha. In the last one the colours exceed the alpha, so
        // a load that multiplied colour by alpha would change them.
        uint8 pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6};
        Image image;
        image.loadDynamicImage(pixels, 2, 2, PF_BYTE_RGBA);
        image.save(mDir.file("pic.png"));
        // Starts with the PNG signature but has no valid chunks after it, so the file is found and
        // looks like a PNG, yet decoding fails.
        mDir.write("broken.png", "\x89PNG\r\n\x1a\n not really");
    }

    TempFolder mDir;
    ResourceGroupManager mGroups;
    TextureManager mTextures;
};

TEST_F(TextureLoad, ReadsAFileOnceThroughTheLocations) {
    TexturePtr texture = mTextures.load(
        "pic.png", ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, TEX_TYPE_2D, -1, 1.0f);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getName(), "pic.png");
    EXPECT_EQ(texture->getFormat(), PF_BYTE_RGBA);
    EXPECT_EQ(texture->getWidth(), 2u);
    EXPECT_EQ(texture->getHeight(), 2u);
    // Byte 7 is the alpha of the second texel, byte 12 the first byte of the fourth; both must
    // survive the trip through the PNG file.
    EXPECT_EQ(texture->_getPixels()[7], 128);
    EXPECT_EQ(texture->_getPixels()[12], 9);
    EXPECT_EQ(mTextures.getLoadCount(), 1u);
    EXPECT_EQ(mTextures.getByName("pic.png"), texture);

    // A name already registered returns the same object, and the load count stays at 1 because the
    // file is not opened for reading again.
    EXPECT_EQ(mTextures.load("pic.png", "General"), texture);
    EXPECT_EQ(mTextures.getLoadCount(), 1u) << "a registered texture was read again";
}

TEST_F(TextureLoad, FailuresThrowAndLogTheFileAndReason) {
    const struct {
        const char* name;
        int number;
        const char* reason;
    } cases[] = {
        {"missing.png", Exception::ERR_FILE_NOT_FOUND, "no file of that name"},
        {"broken.png", Exception::ERR_INVALIDPARAMS, "not a readable image"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so the single line expected below belongs to this load alone.
        LogCapture log;
        try {
            mTextures.load(c.name, "General");
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getNumber(), c.number) << c.name;
            EXPECT_NE(e.getDescription().find(c.name), std::string::npos) << e.getDescription();
            EXPECT_NE(e.getDescription().find(c.reason), std::string::npos) << e.getDescription();
        }
        // ASSERT rather than EXPECT, because the lines below index the first entry and must not
        // run on an empty list.
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_EQ(log.lines()[0].first, LL_ERROR);
        EXPECT_NE(log.lines()[0].second.find(c.name), std::string::npos);
        EXPECT_NE(log.lines()[0].second.find(c.reason), std::string::npos);
        // A failed load leaves no half-made texture under the name, and it does not raise the load
        // count either.
        EXPECT_EQ(mTextures.getByName(c.name), nullptr) << c.name;
    }
    EXPECT_EQ(mTextures.getLoadCount(), 0u);
}

TEST_F(TextureLoad, AMissingFileIsToldByWhereItWasLookedFor) {
    const String folder = mDir.path().string();
    const String cwd = std::filesystem::current_path().string();
    // Every text in told must occur in the message and none in untold may. An absolute name is
    // explained without mention of a group; a relative one names the working directory and then
    // the group. A name that climbs out with ".." must not list the group's folder, since the
    // message gives the climb as the reason.
    const struct {
        const char* what;
        String name, group;
        std::vector<String> told, untold;
    } cases[] = {
        {"absolute, no such file",
         mDir.file("absent.png"),
         "General",
         {"'" + mDir.file("absent.png") + "' does not exist"},
         {"group", "working directory"}},
        {"absolute, a folder", folder, "General", {"'" + folder + "' is a folder"}, {"group"}},
        {"relative",
         "absent.png",
         "General",
         {"working directory (" + cwd + ")", "locations of group 'General' (" + folder + ")"},
         {}},
        {"relative, leaving its folder",
         "../absent.png",
         "General",
         {"working directory (" + cwd + ")", "leaves its folder", "group 'General'"},
         {folder}},
        {"relative, a group without locations",
         "absent.png",
         "Other",
         {"working directory (" + cwd + ")", "group 'Other' has no locations"},
         {folder}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // Declared outside the try so that it can be compared with the log afterwards; it stays
        // empty, and fails the checks, if nothing was thrown.
        String description;
        try {
            mTextures.load(c.name, c.group);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getNumber(), Exception::ERR_FILE_NOT_FOUND);
            description = e.getDescription();
        }
        // A find result of 0 means that the message begins with this text, not merely that it
        // contains it.
        EXPECT_EQ(description.find("cannot load texture '" + c.name + "'"), 0u) << description;
        for (const String& told : c.told)
            EXPECT_NE(description.find(told), String::npos) << told << " in: " << description;
        for (const String& untold : c.untold)
            EXPECT_EQ(description.find(untold), String::npos) << untold << " in: " << description;
        ASSERT_EQ(log.lines().size(), 1u);
        // The log gets the very text that the exception carries, so the two cannot tell different
        // stories.
        EXPECT_EQ(log.lines()[0].second, description);
    }
}

TEST_F(TextureLoad, LoadImageCopiesPixelsInTheirFormat) {
    uint8 pixels[3 * 1 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Image image;
    image.loadDynamicImage(pixels, 3, 1, PF_BYTE_BGRA);
    TexturePtr texture = mTextures.loadImage("mem", "General", image);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getFormat(), PF_BYTE_BGRA);
    EXPECT_EQ(std::vector<uint8>(texture->_getPixels(), texture->_getPixels() + 12),
              std::vector<uint8>(pixels, pixels + 12));
    // The texture has storage of its own, so the caller's array may change or go away afterwards.
    EXPECT_NE(texture->_getPixels(), pixels);
    // The name is taken by now. Unlike load, which returns the registered texture, loadImage
    // refuses a second use; an image without pixels is refused as well.
    EXPECT_THROW(mTextures.loadImage("mem", "General", image), Exception);
    EXPECT_THROW(mTextures.loadImage("empty", "General", Image()), Exception);
    mTextures.removeAll();
    EXPECT_EQ(mTextures.getNumResources(), 0u);
}

} // namespace
