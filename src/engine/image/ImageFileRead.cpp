// Reading an image file's bytes: a regular file only, opened without blocking, read whole up to
// the size limit.
#include "image/ImageInternals.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orv {

namespace {

// Bytes; a file above this is refused unread. Sixteen bytes a pixel at MAX_PIXELS (1 GiB)
// covers every uncompressed format stb reads, up to 16-bit RGBA and float HDR.
constexpr std::size_t MAX_FILE_SIZE = Image::MAX_PIXELS * 16;

struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::vector<uint8> readImageFile(const String& filename) {
    const char* source = "Image::load";
    FileDescriptor file{::open(filename.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        const int err = errno;
        failImageRead(err == ENOENT || err == ENOTDIR ? Exception::ERR_FILE_NOT_FOUND
                                                      : Exception::ERR_INVALIDPARAMS,
                      filename, std::strerror(err), source);
    }
    // Opened without blocking, so that a FIFO nobody writes to is refused below, not waited on.
    struct stat info;
    if (::fstat(file.fd, &info) != 0)
        failImageRead(Exception::ERR_INVALIDPARAMS, filename, std::strerror(errno), source);
    if (S_ISDIR(info.st_mode))
        failImageRead(Exception::ERR_INVALIDPARAMS, filename, "it is a directory", source);
    if (!S_ISREG(info.st_mode))
        failImageRead(Exception::ERR_INVALIDPARAMS, filename, "it is not a regular file", source);
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0)
        failImageRead(Exception::ERR_INVALIDPARAMS, filename, "the file is empty", source);
    if (size > MAX_FILE_SIZE)
        failImageRead(Exception::ERR_INVALIDPARAMS, filename,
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
            failImageRead(Exception::ERR_INVALIDPARAMS, filename, std::strerror(errno), source);
        }
        if (n == 0)
            break; // the file shrank while it was read
        got += static_cast<std::size_t>(n);
    }
    if (got == 0)
        failImageRead(Exception::ERR_INVALIDPARAMS, filename, "the file is empty", source);
    bytes.resize(got);
    return bytes;
}

} // namespace Orv
