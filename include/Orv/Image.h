#pragma once
#include "Orv/PixelFormat.h"

namespace Orv {

/// Pixels in memory, rows top first, tightly packed. Reads PNG, JPEG, BMP, TGA and GIF (the
/// first frame); writes PNG and BMP.
class ORV_EXPORT Image {
public:
    /// Images above either limit are refused before any pixel memory is taken. MAX_DIMENSION
    /// (pixels a side) bounds textures and render targets too.
    static constexpr std::size_t MAX_DIMENSION = 16384;
    /// See MAX_DIMENSION: at most 64 Mi pixels.
    static constexpr std::size_t MAX_PIXELS = std::size_t(64) << 20;

    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    /// Takes the other's pixels; the other is left empty.
    Image(Image&& other) noexcept;
    /// Frees this image's pixels and takes the other's.
    Image& operator=(Image&& other) noexcept;

    /// Reads a regular file into PF_BYTE_RGBA. A missing, unreadable, empty, truncated, corrupt
    /// or too large file, or one that is not a regular file (a FIFO is refused, never waited on),
    /// throws Exception naming the file and the reason; the image is left as it was. `maxPixels`
    /// lowers the pixel limit (MAX_PIXELS at most).
    Image& load(const String& filename, std::size_t maxPixels = MAX_PIXELS);
    /// The same from bytes in memory; `name` stands for the source in messages.
    Image& loadFromMemory(const uint8* data, std::size_t size, const String& name,
                          std::size_t maxPixels = MAX_PIXELS);
    /// Wraps (or, with autoDelete, takes ownership of, freed with delete[]) caller memory.
    Image& loadDynamicImage(uint8* data, std::size_t width, std::size_t height, PixelFormat format,
                            bool autoDelete = false);
    /// Writes by extension (.png or .bmp, case-insensitive); formats other than RGB/RGBA/BGRA
    /// byte orders, a failed write or an unknown extension throw Exception naming the file. The
    /// file is replaced through a new temporary file beside it: a link there is replaced, not
    /// followed, and a target that is neither a regular file nor a link is refused.
    void save(const String& filename) const;

    /// Pixels across.
    std::size_t getWidth() const { return mWidth; }
    /// Pixels down.
    std::size_t getHeight() const { return mHeight; }
    /// Format of the pixels.
    PixelFormat getFormat() const { return mFormat; }
    /// The first byte of the top row; null when empty. Valid until the next load or the image goes.
    const uint8* getData() const { return mData; }
    /// The same, writable.
    uint8* getData() { return mData; }
    /// Bytes per row.
    std::size_t getRowSpan() const { return mWidth * getPixelFormatSize(mFormat); }
    /// Bytes of all pixels.
    std::size_t getSize() const { return getRowSpan() * mHeight; }

private:
    void freeMemory();

    uint8* mData = nullptr;
    std::size_t mWidth = 0;
    std::size_t mHeight = 0;
    PixelFormat mFormat = PF_UNKNOWN;
    bool mOwnsData = false;
    bool mFromStb = false;
};

} // namespace Orv
