#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// Pixel formats by memory byte order.
enum PixelFormat {
    PF_UNKNOWN = 0,    ///< no pixels (an untextured pass, an empty image)
    PF_L8 = 1,         ///< one byte of luminance
    PF_A8 = 2,         ///< one byte of alpha: drawn as white with that alpha
    PF_BYTE_RGB = 10,  ///< bytes R, G, B
    PF_BYTE_BGR = 11,  ///< bytes B, G, R
    PF_BYTE_RGBA = 27, ///< bytes R, G, B, A
    /// Bytes B, G, R, A: a 32-bit ARGB word stored little-endian.
    PF_BYTE_BGRA = 28,
    /// Two bytes of coverage: the fill's, then the rim's (each 0 to 255), drawn as a fill in the
    /// vertex colour over a rim in the vertex's second colour (VES_SPECULAR).
    PF_RG8 = 61,
};

/// Bytes per pixel of the format; 0 for PF_UNKNOWN.
ORV_EXPORT std::size_t getPixelFormatSize(PixelFormat format);

/// A box of pixels: left/top/front inclusive, right/bottom/back exclusive.
struct ORV_EXPORT Box {
    /** @{ */
    /// Pixel coordinates; one pixel at the origin at first.
    std::size_t left = 0, top = 0, right = 1, bottom = 1, front = 0, back = 1;
    /** @} */

    /// The pixel at the origin.
    Box() = default;
    /// A 2D box, one slice deep.
    Box(std::size_t l, std::size_t t, std::size_t r, std::size_t b)
        : left(l), top(t), right(r), bottom(b) {}
    /// A 3D box.
    Box(std::size_t l, std::size_t t, std::size_t f, std::size_t r, std::size_t b, std::size_t bk)
        : left(l), top(t), right(r), bottom(b), front(f), back(bk) {}

    /// Pixels across.
    std::size_t getWidth() const { return right - left; }
    /// Pixels down.
    std::size_t getHeight() const { return bottom - top; }
    /// Slices.
    std::size_t getDepth() const { return back - front; }
};

/// A box of pixels in memory. `data` addresses the box's top-left pixel; rows lie rowPitch
/// pixels apart (so a row is rowPitch * pixel size bytes).
struct ORV_EXPORT PixelBox : Box {
    void* data = nullptr;            ///< not owned: the memory of whoever made the box
    PixelFormat format = PF_UNKNOWN; ///< of every pixel
    std::size_t rowPitch = 0;        ///< pixels from one row to the next
    std::size_t slicePitch = 0;      ///< pixels from one slice (array layer) to the next

    /// No pixels.
    PixelBox() = default;
    /// `pixels` (not owned) at the box's top-left pixel, rows `pitch` pixels apart.
    PixelBox(const Box& box, PixelFormat fmt, void* pixels, std::size_t pitch)
        : Box(box), data(pixels), format(fmt), rowPitch(pitch),
          slicePitch(pitch * box.getHeight()) {}

    /// Bytes from one row to the next.
    std::size_t getRowPitchBytes() const { return rowPitch * getPixelFormatSize(format); }
};

} // namespace Orv
