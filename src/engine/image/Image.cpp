#include "Orv/Image.h"

#include "Orv/Exception.h"
#include "image/JpegDecoder.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orv {

namespace {

// Bytes; a file above this is refused unread. Sixteen bytes a pixel at MAX_PIXELS (1 GiB)
// covers every uncompressed format stb reads, up to 16-bit RGBA and float HDR.
constexpr std::size_t MAX_FILE_SIZE = Image::MAX_PIXELS * 16;

[[noreturn]] void failRead(int number, const String& name, const String& reason,
                           const char* source) {
    ORV_EXCEPT(number, "cannot read image '" + name + "': " + reason, source);
}

[[noreturn]] void failSave(int number, const String& name, const String& reason) {
    ORV_EXCEPT(number, "cannot save image '" + name + "': " + reason, "Image::save");
}

String stbReason() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown error";
}

struct FileDescriptor {
    int fd;
    ~FileDescriptor() { ::close(fd); }
};

std::vector<uint8> readFile(const String& filename) {
    const char* source = "Image::load";
    FileDescriptor file{::open(filename.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        const int err = errno;
        failRead(err == ENOENT || err == ENOTDIR ? Exception::ERR_FILE_NOT_FOUND
                                                 : Exception::ERR_INVALIDPARAMS,
                 filename, std::strerror(err), source);
    }
    struct stat info;
    if (::fstat(file.fd, &info) != 0)
        failRead(Exception::ERR_INVALIDPARAMS, filename, std::strerror(errno), source);
    if (S_ISDIR(info.st_mode))
        failRead(Exception::ERR_INVALIDPARAMS, filename, "it is a directory", source);
    if (!S_ISREG(info.st_mode))
        failRead(Exception::ERR_INVALIDPARAMS, filename, "it is not a regular file", source);
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0)
        failRead(Exception::ERR_INVALIDPARAMS, filename, "the file is empty", source);
    if (size > MAX_FILE_SIZE)
        failRead(Exception::ERR_INVALIDPARAMS, filename,
                 "the file has " + std::to_string(size) + " bytes, above the limit of " +
                     std::to_string(MAX_FILE_SIZE),
                 source);

    std::vector<uint8> bytes(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failRead(Exception::ERR_INVALIDPARAMS, filename, std::strerror(errno), source);
        }
        if (n == 0)
            break; // the file shrank while it was read
        got += static_cast<std::size_t>(n);
    }
    if (got == 0)
        failRead(Exception::ERR_INVALIDPARAMS, filename, "the file is empty", source);
    bytes.resize(got);
    return bytes;
}

// Empty when the size is acceptable, else why it is not.
String checkDimensions(int width, int height) {
    if (width <= 0 || height <= 0)
        return "the image has no pixels";
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const String size = std::to_string(w) + " x " + std::to_string(h);
    if (w > Image::MAX_DIMENSION || h > Image::MAX_DIMENSION)
        return "its size " + size + " exceeds the limit of " +
               std::to_string(Image::MAX_DIMENSION) + " pixels a side";
    if (w * h > Image::MAX_PIXELS)
        return "its size " + size + " exceeds the limit of " + std::to_string(Image::MAX_PIXELS) +
               " pixels";
    return String();
}

String lowerExtension(const String& filename) {
    const std::size_t dot = filename.find_last_of('.');
    const std::size_t slash = filename.find_last_of('/');
    if (dot == String::npos || (slash != String::npos && dot < slash))
        return String();
    String ext = filename.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

struct WriteTarget {
    std::FILE* file;
    int error = 0; ///< errno of the first failed write
};

void writeBytes(void* context, void* data, int size) {
    auto* target = static_cast<WriteTarget*>(context);
    if (target->error != 0 || size <= 0)
        return;
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), target->file) !=
        static_cast<std::size_t>(size))
        target->error = errno != 0 ? errno : EIO;
}

} // namespace

Image::~Image() {
    freeMemory();
}

Image::Image(Image&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mWidth(std::exchange(other.mWidth, 0)),
      mHeight(std::exchange(other.mHeight, 0)), mFormat(std::exchange(other.mFormat, PF_UNKNOWN)),
      mOwnsData(std::exchange(other.mOwnsData, false)),
      mFromStb(std::exchange(other.mFromStb, false)) {}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        freeMemory();
        mData = std::exchange(other.mData, nullptr);
        mWidth = std::exchange(other.mWidth, 0);
        mHeight = std::exchange(other.mHeight, 0);
        mFormat = std::exchange(other.mFormat, PF_UNKNOWN);
        mOwnsData = std::exchange(other.mOwnsData, false);
        mFromStb = std::exchange(other.mFromStb, false);
    }
    return *this;
}

// The decoder fills missing pixels of uncompressed BMP and TGA files with zeros, and trusts PNG
// chunk lengths in pointer arithmetic; files shorter than their headers declare, and PNG chunks
// that run past the end, are refused instead. Empty when complete, else why not.
String checkComplete(const uint8* data, std::size_t size, int width, int height) {
    auto u16 = [&](std::size_t at) {
        return std::size_t(data[at]) | std::size_t(data[at + 1]) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    auto be32 = [&](std::size_t at) {
        return std::size_t(data[at]) << 24 | std::size_t(data[at + 1]) << 16 |
               std::size_t(data[at + 2]) << 8 | std::size_t(data[at + 3]);
    };
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        for (std::size_t at = 8; at + 12 <= size;) {
            const std::size_t length = be32(at);
            if (length > size - at - 12)
                return "truncated data (a chunk runs past the end of the file)";
            if (std::memcmp(data + at + 4, "IEND", 4) == 0)
                return String();
            at += 12 + length;
        }
        return "truncated data (the file ends before its last chunk)";
    }
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    std::size_t needed = 0;
    if (size >= 30 && data[0] == 'B' && data[1] == 'M') {
        // The decoder refuses run-length data (1, 2) and reads every other kind as plain rows.
        const bool os2 = u32(14) == 12;
        const std::size_t bits = os2 ? u16(24) : u16(28);
        const std::size_t compression = os2 || size < 34 ? 0 : u32(30);
        if (compression == 1 || compression == 2)
            return String();
        needed = u32(10) + ((w * bits + 31) / 32) * 4 * h;
    } else if (size >= 3 && data[1] <= 1 &&
               (data[2] == 2 || data[2] == 3 || (data[2] >= 9 && data[2] <= 11))) {
        needed = 18; // the header itself
        if (size >= 18) {
            const std::size_t colourMap = data[1] ? u16(5) * ((data[7] + 7) / 8) : 0;
            const std::size_t pixelBytes = (data[16] + 7) / 8;
            needed += data[0] + colourMap;
            if (data[2] < 9) {
                needed += w * h * pixelBytes;
            } else {
                // Run-length packets: a count byte, then one pixel (a run) or count pixels.
                std::size_t at = needed, pixels = 0;
                while (pixels < w * h && at < size) {
                    const std::size_t count = (data[at] & 0x7F) + 1u;
                    at += 1 + (data[at] & 0x80 ? 1 : count) * pixelBytes;
                    pixels += count;
                }
                if (pixels < w * h || at > size)
                    return "truncated data (the run-length pixels end before the image does)";
            }
        }
    }
    if (needed <= size)
        return String();
    return "truncated data (the file holds " + std::to_string(size) + " of the " +
           std::to_string(needed) + " bytes its header declares)";
}

Image& Image::load(const String& filename) {
    const std::vector<uint8> bytes = readFile(filename);
    return loadFromMemory(bytes.data(), bytes.size(), filename);
}

Image& Image::loadFromMemory(const uint8* data, std::size_t size, const String& name) {
    const char* source = "Image::loadFromMemory";
    if (!data || size == 0)
        failRead(Exception::ERR_INVALIDPARAMS, name, "no data", source);
    if (size > static_cast<std::size_t>(INT_MAX))
        failRead(Exception::ERR_INVALIDPARAMS, name,
                 std::to_string(size) + " bytes are more than can be decoded", source);
    const int length = static_cast<int>(size);

    if (looksLikeJpeg(data, size)) {
        std::size_t width = 0, height = 0;
        String reason;
        uint8* pixels = decodeJpeg(data, size, width, height, checkDimensions, reason);
        if (!pixels)
            failRead(Exception::ERR_INVALIDPARAMS, name, reason, source);
        return loadDynamicImage(pixels, width, height, PF_BYTE_RGBA, true);
    }

    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        failRead(Exception::ERR_INVALIDPARAMS, name, "not a readable image (" + stbReason() + ")",
                 source);
    String refusal = checkDimensions(width, height);
    if (!refusal.empty())
        failRead(Exception::ERR_INVALIDPARAMS, name, refusal, source);

    refusal = checkComplete(data, size, width, height);
    if (!refusal.empty())
        failRead(Exception::ERR_INVALIDPARAMS, name, refusal, source);

    uint8* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels)
        failRead(Exception::ERR_INVALIDPARAMS, name,
                 "corrupt or truncated data (" + stbReason() + ")", source);
    refusal = checkDimensions(width, height);
    if (!refusal.empty()) {
        stbi_image_free(pixels);
        failRead(Exception::ERR_INVALIDPARAMS, name, refusal, source);
    }

    loadDynamicImage(pixels, std::size_t(width), std::size_t(height), PF_BYTE_RGBA, true);
    mFromStb = true; // freed by the decoder's own free
    return *this;
}

Image& Image::loadDynamicImage(uint8* data, std::size_t width, std::size_t height,
                               PixelFormat format, bool autoDelete) {
    if (data != mData)
        freeMemory();
    mData = data;
    mWidth = width;
    mHeight = height;
    mFormat = format;
    mOwnsData = autoDelete;
    return *this;
}

void Image::save(const String& filename) const {
    const String ext = lowerExtension(filename);
    if (ext != "png" && ext != "bmp")
        failSave(Exception::ERR_INVALIDPARAMS, filename,
                 "unknown file type (the extension is .png or .bmp)");
    if (!mData || mWidth == 0 || mHeight == 0)
        failSave(Exception::ERR_INVALIDPARAMS, filename, "the image is empty");
    if (mFormat != PF_BYTE_RGB && mFormat != PF_BYTE_RGBA && mFormat != PF_BYTE_BGRA)
        failSave(Exception::ERR_INVALIDPARAMS, filename,
                 "pixel format " + std::to_string(mFormat) +
                     " cannot be written (RGB, RGBA or BGRA only)");
    if (getRowSpan() > static_cast<std::size_t>(INT_MAX) ||
        mHeight > static_cast<std::size_t>(INT_MAX))
        failSave(Exception::ERR_INVALIDPARAMS, filename, "the image is too large to write");

    const uint8* pixels = mData;
    std::vector<uint8> rgba;
    if (mFormat == PF_BYTE_BGRA) {
        rgba.assign(mData, mData + getSize());
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            std::swap(rgba[i], rgba[i + 2]);
        pixels = rgba.data();
    }

    errno = 0;
    std::FILE* file = std::fopen(filename.c_str(), "wb");
    if (!file)
        failSave(Exception::ERR_CANNOT_WRITE_TO_FILE, filename, std::strerror(errno));
    WriteTarget target{file};
    const int width = static_cast<int>(mWidth), height = static_cast<int>(mHeight);
    const int channels = static_cast<int>(getPixelFormatSize(mFormat));
    const int encoded =
        ext == "png" ? stbi_write_png_to_func(writeBytes, &target, width, height, channels, pixels,
                                              static_cast<int>(getRowSpan()))
                     : stbi_write_bmp_to_func(writeBytes, &target, width, height, channels, pixels);
    if (std::fclose(file) != 0 && target.error == 0)
        target.error = errno != 0 ? errno : EIO;
    if (!encoded)
        failSave(Exception::ERR_CANNOT_WRITE_TO_FILE, filename, "encoding failed");
    if (target.error != 0)
        failSave(Exception::ERR_CANNOT_WRITE_TO_FILE, filename, std::strerror(target.error));
}

void Image::freeMemory() {
    if (mOwnsData) {
        if (mFromStb)
            stbi_image_free(mData);
        else
            delete[] mData;
    }
    mData = nullptr;
    mWidth = 0;
    mHeight = 0;
    mFormat = PF_UNKNOWN;
    mOwnsData = false;
    mFromStb = false;
}

} // namespace Orv
