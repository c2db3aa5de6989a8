// Decoding bytes into pixels: JPEG through libjpeg-turbo, every other format through stb_image,
// each refused before pixel memory is taken when its size or length is wrong.
#include "image/ImageInternals.h"
#include "image/JpegDecoder.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>

namespace Orv {

namespace {

// Turns encoded bytes into RGBA pixels that the image owns. A file is read whole and then takes
// the same path as bytes in memory, where JPEG data branches off early and the rest passes header,
// size and length checks before stb_image decodes it. Failures are thrown before loadDynamicImage
// is called, so the image keeps its earlier pixels when a load fails.
String stbReason() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown error";
}

} // namespace

Image& Image::load(const String& filename, std::size_t maxPixels) {
    const std::vector<uint8> bytes = readImageFile(filename);
    return loadFromMemory(bytes.data(), bytes.size(), filename, maxPixels);
}

Image& Image::loadFromMemory(const uint8* data, std::size_t size, const String& name,
                             std::size_t maxPixels) {
    const char* source = "Image::loadFromMemory";
    if (!data || size == 0)
        failImageRead(Exception::ERR_INVALIDPARAMS, name, "no data", source);
    // stb_image takes the length as an int.
    if (size > static_cast<std::size_t>(INT_MAX))
        failImageRead(Exception::ERR_INVALIDPARAMS, name,
                      std::to_string(size) + " bytes are more than can be decoded", source);
    const int length = static_cast<int>(size);
    // A caller can lower the pixel limit but not raise it above MAX_PIXELS.
    maxPixels = std::min(maxPixels, MAX_PIXELS);
    const auto refuse = [maxPixels](int width, int height) {
        return checkImageDimensions(width, height, maxPixels);
    };

    if (looksLikeJpeg(data, size)) {
        std::size_t width = 0, height = 0;
        String reason;
        uint8* pixels = decodeJpeg(data, size, width, height, refuse, reason);
        if (!pixels)
            failImageRead(Exception::ERR_INVALIDPARAMS, name, reason, source);
        return loadDynamicImage(pixels, width, height, PF_BYTE_RGBA, true);
    }

    int width = 0, height = 0, channels = 0;
    // Reads the header without decoding pixels, so the checks below can run first.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        failImageRead(Exception::ERR_INVALIDPARAMS, name,
                      "not a readable image (" + stbReason() + ")", source);
    String refusal = refuse(width, height);
    if (!refusal.empty())
        failImageRead(Exception::ERR_INVALIDPARAMS, name, refusal, source);

    refusal = checkImageComplete(data, size, width, height);
    if (!refusal.empty())
        failImageRead(Exception::ERR_INVALIDPARAMS, name, refusal, source);

    // An empty result means the original bytes can be decoded as they are; otherwise the copy is
    // shorter than the input, so its length fits an int too.
    const std::vector<uint8> kept = withoutEmptyPngData(data, size);
    uint8* pixels = kept.empty()
                        ? stbi_load_from_memory(data, length, &width, &height, &channels, 4)
                        : stbi_load_from_memory(kept.data(), static_cast<int>(kept.size()), &width,
                                                &height, &channels, 4);
    if (!pixels)
        failImageRead(Exception::ERR_INVALIDPARAMS, name,
                      "corrupt or truncated data (" + stbReason() + ")", source);
    // Decoding wrote width and height again, so the values that will describe the pixels are
    // checked once more. The image does not own the pixels yet, so they are freed here before the
    // throw.
    refusal = refuse(width, height);
    if (!refusal.empty()) {
        stbi_image_free(pixels);
        failImageRead(Exception::ERR_INVALIDPARAMS, name, refusal, source);
    }

    loadDynamicImage(pixels, std::size_t(width), std::size_t(height), PF_BYTE_RGBA, true);
    // Must follow loadDynamicImage, whose release of the old pixels resets this flag.
    mFromStb = true; // freed by the decoder's own free
    return *this;
}

} // namespace Orv
