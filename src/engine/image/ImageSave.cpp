// Writing an image: encoding to PNG or BMP in memory, then replacing the file through a new
// temporary file beside it, so that no reader sees half a picture and no link is followed.
#include "Orv/Exception.h"
#include "Orv/Image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orv {

namespace {

[[noreturn]] void failImageSave(int number, const String& name, const String& reason) {
    ORV_EXCEPT(number, "cannot save image '" + name + "': " + reason, "Image::save");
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

/// What an encoder wrote: `size` bytes at the front of `bytes`, which grows in large steps (the
/// encoders hand over a few dozen bytes at a time).
struct Encoded {
    std::vector<uint8> bytes;
    std::size_t size = 0;
};

void appendBytes(void* context, void* data, int size) {
    if (size <= 0)
        return;
    auto* out = static_cast<Encoded*>(context);
    const auto count = static_cast<std::size_t>(size);
    if (out->bytes.size() - out->size < count)
        out->bytes.resize(std::max(out->bytes.size() * 2, out->size + count));
    std::memcpy(out->bytes.data() + out->size, data, count);
    out->size += count;
}

/// Removes the temporary file unless the rename took it.
struct TemporaryFile {
    String path;
    int fd = -1;
    bool renamed = false;
    ~TemporaryFile() {
        if (fd >= 0)
            ::close(fd);
        if (!renamed && !path.empty())
            ::unlink(path.c_str());
    }
};

// The target is replaced, never written in place: a link at its last component is replaced, not
// followed, and anything but a regular file or a link (a FIFO, a device, a folder) is refused
// before any byte is written.
void replaceFile(const String& filename, const std::vector<uint8>& bytes) {
    const int cannot = Exception::ERR_CANNOT_WRITE_TO_FILE;
    struct stat info;
    const bool exists = ::lstat(filename.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        failImageSave(cannot, filename,
                      S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file");

    const std::size_t slash = filename.find_last_of('/');
    const String folder = slash == String::npos ? String() : filename.substr(0, slash + 1);
    const String base = slash == String::npos ? filename : filename.substr(slash + 1);
    static std::atomic<unsigned> counter{0};
    TemporaryFile temporary;
    for (int attempt = 0; temporary.fd < 0; ++attempt) {
        temporary.path = folder + "." + base + "." + std::to_string(::getpid()) + "." +
                         std::to_string(counter++) + ".tmp";
        temporary.fd = ::open(temporary.path.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (temporary.fd < 0 && (errno != EEXIST || attempt == 100)) {
            const int err = errno;
            temporary.path.clear();
            failImageSave(cannot, filename, std::strerror(err));
        }
    }
    // A file that is replaced keeps its permissions.
    if (exists && S_ISREG(info.st_mode) && ::fchmod(temporary.fd, info.st_mode & 07777) != 0)
        failImageSave(cannot, filename, std::strerror(errno));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(temporary.fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failImageSave(cannot, filename, std::strerror(n < 0 ? errno : EIO));
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(temporary.fd) != 0 && errno != EINVAL)
        failImageSave(cannot, filename, std::strerror(errno));
    const int fd = std::exchange(temporary.fd, -1);
    if (::close(fd) != 0)
        failImageSave(cannot, filename, std::strerror(errno));
    if (::rename(temporary.path.c_str(), filename.c_str()) != 0)
        failImageSave(cannot, filename, std::strerror(errno));
    temporary.renamed = true;
}

} // namespace

void Image::save(const String& filename) const {
    const String ext = lowerExtension(filename);
    if (ext != "png" && ext != "bmp")
        failImageSave(Exception::ERR_INVALIDPARAMS, filename,
                      "unknown file type (the extension is .png or .bmp)");
    if (!mData || mWidth == 0 || mHeight == 0)
        failImageSave(Exception::ERR_INVALIDPARAMS, filename, "the image is empty");
    if (mFormat != PF_BYTE_RGB && mFormat != PF_BYTE_RGBA && mFormat != PF_BYTE_BGRA)
        failImageSave(Exception::ERR_INVALIDPARAMS, filename,
                      "pixel format " + std::to_string(mFormat) +
                          " cannot be written (RGB, RGBA or BGRA only)");
    if (getRowSpan() > static_cast<std::size_t>(INT_MAX) ||
        mHeight > static_cast<std::size_t>(INT_MAX))
        failImageSave(Exception::ERR_INVALIDPARAMS, filename, "the image is too large to write");

    const uint8* pixels = mData;
    std::vector<uint8> rgba;
    if (mFormat == PF_BYTE_BGRA) {
        rgba.assign(mData, mData + getSize());
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            std::swap(rgba[i], rgba[i + 2]);
        pixels = rgba.data();
    }

    Encoded encoded;
    encoded.bytes.resize(getSize() + 1024); // the pixels and the headers, uncompressed
    const int width = static_cast<int>(mWidth), height = static_cast<int>(mHeight);
    const int channels = static_cast<int>(getPixelFormatSize(mFormat));
    const int done =
        ext == "png"
            ? stbi_write_png_to_func(appendBytes, &encoded, width, height, channels, pixels,
                                     static_cast<int>(getRowSpan()))
            : stbi_write_bmp_to_func(appendBytes, &encoded, width, height, channels, pixels);
    if (!done)
        failImageSave(Exception::ERR_CANNOT_WRITE_TO_FILE, filename, "encoding failed");
    encoded.bytes.resize(encoded.size);
    replaceFile(filename, encoded.bytes);
}

} // namespace Orv
