// The checks a decoder runs before it takes pixel memory: the image's size against the limits,
// and whether the file is as long as its header declares.
#include "image/ImageInternals.h"

#include <cstring>

namespace Orv {

namespace {

std::size_t be32Of(const uint8* at) {
    return std::size_t(at[0]) << 24 | std::size_t(at[1]) << 16 | std::size_t(at[2]) << 8 |
           std::size_t(at[3]);
}

} // namespace

String checkImageDimensions(int width, int height, std::size_t maxPixels) {
    if (width <= 0 || height <= 0)
        return "the image has no pixels";
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const String size = std::to_string(w) + " x " + std::to_string(h);
    if (w > Image::MAX_DIMENSION || h > Image::MAX_DIMENSION)
        return "its size " + size + " exceeds the limit of " +
               std::to_string(Image::MAX_DIMENSION) + " pixels a side";
    if (w * h > maxPixels)
        return "its size " + size + " exceeds the limit of " + std::to_string(maxPixels) +
               " pixels";
    return String();
}

// The decoder fills missing pixels of uncompressed BMP and TGA files with zeros, and trusts PNG
// chunk lengths in pointer arithmetic; files shorter than their headers declare, and PNG chunks
// that run past the end, are refused instead.
String checkImageComplete(const uint8* data, std::size_t size, int width, int height) {
    auto u16 = [&](std::size_t at) {
        return std::size_t(data[at]) | std::size_t(data[at + 1]) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        for (std::size_t at = 8; at + 12 <= size;) {
            const std::size_t length = be32Of(data + at);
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

std::vector<uint8> withoutEmptyPngData(const uint8* data, std::size_t size) {
    std::vector<uint8> kept;
    if (size < 8 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0)
        return kept;
    // The chunk at `at` (its length, type, data and check): its whole length, 0 past the end.
    auto chunk = [&](std::size_t at) -> std::size_t {
        if (at + 12 > size || be32Of(data + at) > size - at - 12)
            return 0;
        return 12 + be32Of(data + at);
    };
    auto isEmptyData = [&](std::size_t at) {
        return std::memcmp(data + at, "\0\0\0\0IDAT", 8) == 0;
    };
    std::size_t at = 8;
    for (std::size_t whole; (whole = chunk(at)) && !isEmptyData(at); at += whole)
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return kept;
    if (!chunk(at))
        return kept;
    // From the first empty one on, chunk by chunk up to the end chunk, then the rest as it is.
    kept.assign(data, data + at);
    for (std::size_t whole; (whole = chunk(at)); at += whole) {
        if (!isEmptyData(at))
            kept.insert(kept.end(), data + at, data + at + whole);
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
            at += whole;
            break;
        }
    }
    kept.insert(kept.end(), data + at, data + size);
    return kept;
}

} // namespace Orv
