#include "Orv/Image.h"
#include "Orv/Exception.h"
#include "engine/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <iterator>

using namespace Orv;

namespace {

std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string le32(uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string le16(uint16_t v) {
    return {char(v), char(v >> 8)};
}

uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG signature and header chunk only: what a decoder reads before it takes pixel memory.
std::string pngHeader(uint32_t width, uint32_t height) {
    const std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n") + be32(13) + ihdr + be32(crc32(ihdr));
}

// A 24-bit BMP file and info header without pixel rows.
std::string bmpHeader(uint32_t width, uint32_t height) {
    return "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(width) + le32(height) + le16(1) +
           le16(24) + le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// width x height pixels of `channels` bytes whose values do not repeat in a short period.
std::vector<uint8> pattern(std::size_t width, std::size_t height, std::size_t channels) {
    std::vector<uint8> bytes(width * height * channels);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8((i * 73 + i / 7 * 19 + 5) & 0xFF);
    return bytes;
}

std::string savedPng(const TempFolder& dir, const std::string& name, std::size_t size) {
    std::vector<uint8> pixels = pattern(size, size, 4);
    Image image;
    image.loadDynamicImage(pixels.data(), size, size, PF_BYTE_RGBA);
    const std::string path = dir.file(name);
    image.save(path);
    return path;
}

struct RoundTrip {
    const char* name;
    PixelFormat format;
    const char* extension;
};

void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class ImageRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ImageRoundTrip, SavedPixelsLoadBackAsRgba) {
    const RoundTrip& c = GetParam();
    TempFolder dir;
    const std::size_t width = 5, height = 3, size = getPixelFormatSize(c.format);
    std::vector<uint8> source = pattern(width, height, size);
    Image out;
    out.loadDynamicImage(source.data(), width, height, c.format);
    const std::string path = dir.file(std::string("picture") + c.extension);
    out.save(path);

    Image in;
    in.load(path);
    ASSERT_EQ(in.getWidth(), width);
    ASSERT_EQ(in.getHeight(), height);
    ASSERT_EQ(in.getFormat(), PF_BYTE_RGBA);
    for (std::size_t p = 0; p < width * height; ++p) {
        const uint8* s = &source[p * size];
        const uint8* d = in.getData() + p * 4;
        const bool bgra = c.format == PF_BYTE_BGRA;
        const uint8 expected[4] = {s[bgra ? 2 : 0], s[1], s[bgra ? 0 : 2],
                                   size == 4 ? s[3] : uint8(255)};
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(d[k], expected[k]) << "pixel " << p << " byte " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageRoundTrip,
                         ::testing::Values(RoundTrip{"BgraPng", PF_BYTE_BGRA, ".png"},
                                           RoundTrip{"BgraBmp", PF_BYTE_BGRA, ".bmp"},
                                           RoundTrip{"RgbaPng", PF_BYTE_RGBA, ".PNG"},
                                           RoundTrip{"RgbBmp", PF_BYTE_RGB, ".bmp"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadFile {
    const char* name;
    std::function<std::string(const TempFolder&)> make; // returns the path to load
    int number;
    const char* reason;
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class ImageBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(ImageBadFile, ThrowsNamingFileAndLeavesImage) {
    const BadFile& c = GetParam();
    TempFolder dir;
    const std::string path = c.make(dir);
    uint8 previous[6] = {1, 2, 3, 4, 5, 6};
    Image image;
    image.loadDynamicImage(previous, 2, 1, PF_BYTE_RGB);
    try {
        image.load(path);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.getNumber(), c.number);
        EXPECT_NE(e.getDescription().find(path), std::string::npos) << e.getDescription();
        EXPECT_NE(e.getDescription().find(c.reason), std::string::npos) << e.getDescription();
    }
    EXPECT_EQ(image.getData(), previous);
    EXPECT_EQ(image.getWidth(), 2u);
    EXPECT_EQ(image.getFormat(), PF_BYTE_RGB);
}

// The header-only fixtures carry no pixel data, so a size refusal naming the engine's limits
// shows the check ran before decoding. stb's header reader itself refuses 100000 x 100000 PNG.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBadFile,
    ::testing::Values(
        BadFile{"Missing", [](const TempFolder& d) { return d.file("missing.png"); },
                Exception::ERR_FILE_NOT_FOUND, "No such file"},
        BadFile{"Empty", [](const TempFolder& d) { return d.write("empty.png", ""); },
                Exception::ERR_INVALIDPARAMS, "empty"},
        BadFile{"Directory",
                [](const TempFolder& d) {
                    std::filesystem::create_directory(d.file("folder.png"));
                    return d.file("folder.png");
                },
                Exception::ERR_INVALIDPARAMS, "directory"},
        BadFile{"TruncatedPng",
                [](const TempFolder& d) {
                    const std::string whole = readBytes(savedPng(d, "whole.png", 16));
                    return d.write("cut.png", whole.substr(0, whole.size() / 2));
                },
                Exception::ERR_INVALIDPARAMS, "truncated"},
        BadFile{"Garbage",
                [](const TempFolder& d) {
                    return d.write("noise.png", "this is plainly not a picture of anything");
                },
                Exception::ERR_INVALIDPARAMS, "not a readable image"},
        BadFile{"HugePng",
                [](const TempFolder& d) { return d.write("huge.png", pngHeader(100000, 100000)); },
                Exception::ERR_INVALIDPARAMS, "not a readable image"},
        BadFile{"HugeBmp",
                [](const TempFolder& d) { return d.write("huge.bmp", bmpHeader(100000, 100000)); },
                Exception::ERR_INVALIDPARAMS, "exceeds the limit of 16384 pixels a side"},
        BadFile{"WidePng",
                [](const TempFolder& d) { return d.write("wide.png", pngHeader(16385, 1)); },
                Exception::ERR_INVALIDPARAMS, "exceeds the limit of 16384 pixels a side"},
        BadFile{"ManyPixelsPng",
                [](const TempFolder& d) { return d.write("many.png", pngHeader(8192, 8193)); },
                Exception::ERR_INVALIDPARAMS, "exceeds the limit of 67108864 pixels"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every prefix of a PNG file lacks pixel data or the end chunk, and must throw.
TEST(Image, EveryTruncationOfAPngThrows) {
    TempFolder dir;
    const std::string whole = readBytes(savedPng(dir, "whole.png", 8));
    Image image;
    ASSERT_NO_THROW(
        image.loadFromMemory(reinterpret_cast<const uint8*>(whole.data()), whole.size(), "whole"));
    for (std::size_t n = 0; n < whole.size(); ++n)
        EXPECT_THROW(image.loadFromMemory(reinterpret_cast<const uint8*>(whole.data()), n, "cut"),
                     Exception)
            << n << " of " << whole.size() << " bytes";
    EXPECT_EQ(image.getWidth(), 8u) << "failed loads replaced the image";
    image.loadFromMemory(reinterpret_cast<const uint8*>(whole.data()), whole.size(), "again");
    EXPECT_EQ(image.getHeight(), 8u);
}

// Empty IDAT chunks add nothing to a PNG's pixel data: with one before the first filled one the
// picture reads as without it, and a file whose only one is empty (the decoder would copy it
// from a null buffer) is refused.
TEST(Image, EmptyPngDataChunksAreSkipped) {
    TempFolder dir;
    const std::string whole = readBytes(savedPng(dir, "whole.png", 8));
    const std::string emptyData = be32(0) + "IDAT" + be32(crc32("IDAT"));
    const std::size_t afterHeader = 8 + 12 + 13;
    auto load = [](Image& image, const std::string& bytes) {
        image.loadFromMemory(reinterpret_cast<const uint8*>(bytes.data()), bytes.size(), "mem");
    };
    Image plain, padded;
    load(plain, whole);
    std::string twice = whole;
    twice.insert(afterHeader, emptyData + emptyData);
    ASSERT_NO_THROW(load(padded, twice));
    ASSERT_EQ(padded.getWidth(), 8u);
    EXPECT_EQ(0, std::memcmp(plain.getData(), padded.getData(), 8 * 8 * 4));

    const std::string onlyEmpty =
        pngHeader(96, 48) + emptyData + be32(0) + "IEND" + be32(crc32("IEND"));
    Image image;
    EXPECT_THROW(load(image, onlyEmpty), Exception);
}

// The decoder would fill the missing rows of BMP and TGA files with zeros (and decode a tiny
// run-length file into a huge picture), and would follow a PNG chunk length past the end; such
// files are refused.
TEST(Image, TruncatedBmpAndTgaFilesThrow) {
    TempFolder dir;
    std::vector<uint8> pixels = pattern(5, 3, 4);
    Image bmpImage;
    bmpImage.loadDynamicImage(pixels.data(), 5, 3, PF_BYTE_RGBA);
    bmpImage.save(dir.file("whole.bmp"));
    const std::string bmp = readBytes(dir.file("whole.bmp"));
    // 18-byte headers, no id or colour map, 2 x 2 pixels of 4 bytes: plain, then one run of 4.
    auto tgaHeader = [](char type) {
        return std::string("\0\0", 2) + type + std::string(9, '\0') + le16(2) + le16(2) +
               "\x20\x08";
    };
    const std::string tga = tgaHeader('\2') + std::string(16, '\x7f');
    const std::string rleTga = tgaHeader('\12') + "\x83" + std::string(4, '\x7f');
    // A compression field of no known kind: the decoder reads plain rows all the same.
    std::string oddBmp = bmp;
    oddBmp[33] = '\xFF';
    for (const std::string& whole : {bmp, oddBmp, tga, rleTga}) {
        Image image;
        ASSERT_NO_THROW(image.loadFromMemory(reinterpret_cast<const uint8*>(whole.data()),
                                             whole.size(), "whole"));
        for (std::size_t n = 1; n < whole.size(); ++n)
            EXPECT_THROW(
                image.loadFromMemory(reinterpret_cast<const uint8*>(whole.data()), n, "cut"),
                Exception)
                << n << " of " << whole.size() << " bytes";
    }
    // 3855 x 3855 pixels claimed by a 100-byte run-length file.
    const std::string bomb = std::string("\0\0\13", 3) + std::string(9, '\0') + le16(3855) +
                             le16(3855) + "\x08\x00" + std::string(82, '\x0f');
    Image image;
    EXPECT_THROW(
        image.loadFromMemory(reinterpret_cast<const uint8*>(bomb.data()), bomb.size(), "bomb"),
        Exception);
}

TEST(Image, LoadFromMemoryNamesTheSource) {
    Image image;
    try {
        image.loadFromMemory(nullptr, 0, "stream 7");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.getDescription().find("stream 7"), std::string::npos);
    }
}

// Files that are not regular are refused at once: a FIFO nobody writes to is never waited on.
INSTANTIATE_TEST_SUITE_P(
    FileKinds, ImageBadFile,
    ::testing::Values(BadFile{"Fifo",
                              [](const TempFolder& d) {
                                  const std::string path = d.file("pipe.png");
                                  if (::mkfifo(path.c_str(), 0600) != 0)
                                      throw std::runtime_error("mkfifo failed");
                                  return path;
                              },
                              Exception::ERR_INVALIDPARAMS, "not a regular file"},
                      BadFile{"CharacterDevice",
                              [](const TempFolder&) { return std::string("/dev/zero"); },
                              Exception::ERR_INVALIDPARAMS, "not a regular file"},
                      BadFile{"SymlinkLoop",
                              [](const TempFolder& d) {
                                  std::filesystem::create_symlink(d.file("b.png"), d.file("a.png"));
                                  std::filesystem::create_symlink(d.file("a.png"), d.file("b.png"));
                                  return d.file("a.png");
                              },
                              Exception::ERR_INVALIDPARAMS, "symbolic links"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadSave {
    const char* name;
    PixelFormat format;
    std::size_t width;
    const char* file;
};

TEST(Image, SaveFailuresNameTheFile) {
    const BadSave cases[] = {
        {"unknown extension", PF_BYTE_RGBA, 2, "picture.tga"},
        {"no extension", PF_BYTE_RGBA, 2, "picture"},
        {"grey pixels", PF_L8, 2, "grey.png"},
        {"BGR pixels", PF_BYTE_BGR, 2, "bgr.bmp"},
        {"empty image", PF_BYTE_RGBA, 0, "empty.png"},
        {"missing folder", PF_BYTE_RGBA, 2, "no/such/folder/picture.png"},
    };
    TempFolder dir;
    uint8 pixels[16] = {};
    for (const BadSave& c : cases) {
        Image image;
        image.loadDynamicImage(pixels, c.width, 2, c.format);
        const std::string path = dir.file(c.file);
        try {
            image.save(path);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Exception& e) {
            EXPECT_NE(e.getDescription().find(path), std::string::npos) << c.name;
        }
    }
}

TEST(Image, MoveTransfersPixelsAndOwnership) {
    Image source;
    source.loadDynamicImage(new uint8[2 * 2 * 4](), 2, 2, PF_BYTE_BGRA, true);
    const uint8* data = source.getData();

    Image moved(std::move(source));
    EXPECT_EQ(moved.getData(), data);
    EXPECT_EQ(moved.getFormat(), PF_BYTE_BGRA);
    EXPECT_EQ(source.getData(), nullptr);
    EXPECT_EQ(source.getSize(), 0u);

    Image assigned;
    TempFolder dir;
    assigned.load(savedPng(dir, "p.png", 4));
    assigned = std::move(moved); // frees the decoded pixels, takes the owned array
    EXPECT_EQ(assigned.getData(), data);
    EXPECT_EQ(assigned.getWidth(), 2u);
    EXPECT_EQ(moved.getData(), nullptr);
}

TEST(Image, SaveReplacesTheFileAndNeverWritesThroughALinkOrIntoASpecialFile) {
    namespace fs = std::filesystem;
    TempFolder dir;
    uint8 pixels[16] = {9, 8, 7, 255};
    Image image;
    image.loadDynamicImage(pixels, 2, 2, PF_BYTE_RGBA);
    const std::string keep = dir.write("keep.txt", "precious");

    // A link is replaced by the picture; what it pointed at is untouched.
    const std::string link = dir.file("link.png");
    fs::create_symlink(keep, link);
    image.save(link);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(readBytes(keep), "precious");
    EXPECT_EQ(Image().load(link).getWidth(), 2u);

    // A regular file is replaced whole and keeps its permissions.
    const std::string existing = dir.write("existing.png", "old");
    fs::permissions(existing, fs::perms::owner_read | fs::perms::owner_write);
    image.save(existing);
    EXPECT_EQ(fs::status(existing).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Image().load(existing).getWidth(), 2u);

    // Special files are refused before anything is written.
    const std::string fifo = dir.file("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir.file("folder.png"));
    for (const std::string& target : {fifo, dir.file("folder.png")}) {
        try {
            image.save(target);
            ADD_FAILURE() << target << ": no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getNumber(), Exception::ERR_CANNOT_WRITE_TO_FILE);
            EXPECT_NE(e.getDescription().find(target), std::string::npos) << e.getDescription();
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(dir.file("folder.png")));

    // No temporary file is left behind, whether the save worked or failed.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().extension(), entry.path().filename() == "keep.txt" ? ".txt" : ".png")
            << entry.path();
}

TEST(Image, APixelLimitBelowTheEngineOneIsHonoured) {
    TempFolder dir;
    const std::string path = savedPng(dir, "square.png", 16);
    try {
        Image().load(path, 255);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.getDescription().find("exceeds the limit of 255 pixels"), std::string::npos)
            << e.getDescription();
    }
    EXPECT_EQ(Image().load(path, 256).getWidth(), 16u);
    const std::string jpeg = readBytes(ORV_TEST_DATA "/small.jpg");
    EXPECT_THROW(Image().loadFromMemory(reinterpret_cast<const uint8*>(jpeg.data()), jpeg.size(),
                                        "small.jpg", 1),
                 Exception);
}

} // namespace

// Only PNG, JPEG, BMP, TGA and GIF are read. A 16-bit PNM file once made the decoder write past
// its buffer; such files are now refused like any other unknown data.
TEST(Image, OtherFormatsAreRefused) {
    const std::string pnm16("P6\n2 2\n256\n2 2\n255\n\0\1\2\3\4\5\6\7\10\11\12\0135\n", 32);
    const std::string psd = std::string("8BPS\0\1", 6) + std::string(20, '\0');
    for (const std::string& bytes : {pnm16, psd}) {
        Image image;
        try {
            image.loadFromMemory(reinterpret_cast<const uint8*>(bytes.data()), bytes.size(), "odd");
            FAIL() << "read " << bytes.substr(0, 4);
        } catch (const Exception& e) {
            EXPECT_NE(e.getDescription().find("not a readable image"), std::string::npos)
                << e.getDescription();
        }
    }
}

// JPEG goes to a decoder that checks its input: truncated streams and broken Huffman tables
// (which the single-file decoder indexes out of bounds) are refused, sound ones read.
TEST(Image, JpegIsReadOrRefused) {
    Image image;
    image.load(ORV_TEST_DATA "/small.jpg");
    ASSERT_EQ(image.getWidth(), 16u);
    EXPECT_EQ(image.getHeight(), 8u);
    EXPECT_EQ(image.getFormat(), PF_BYTE_RGBA);
    const uint8* first = image.getData(); // written as R 0, G 128, B 255
    EXPECT_NEAR(first[0], 0, 40);
    EXPECT_NEAR(first[1], 128, 40);
    EXPECT_NEAR(first[2], 255, 40);
    EXPECT_EQ(first[3], 255);

    const std::string whole = readBytes(ORV_TEST_DATA "/small.jpg");
    for (std::size_t n = 1; n < whole.size(); ++n)
        EXPECT_THROW(image.loadFromMemory(reinterpret_cast<const uint8*>(whole.data()), n, "cut"),
                     Exception)
            << n << " of " << whole.size() << " bytes";
    // A start of image, then a table segment whose one table counts 16 x 255 codes.
    std::string tables("\xFF\xD8\xFF\xC4\x01\x13\x00", 7);
    tables += std::string(16, '\xFF') + std::string(256, '\0');
    EXPECT_THROW(
        image.loadFromMemory(reinterpret_cast<const uint8*>(tables.data()), tables.size(), "bad"),
        Exception);
    EXPECT_EQ(image.getWidth(), 16u) << "failed loads replaced the image";
}
