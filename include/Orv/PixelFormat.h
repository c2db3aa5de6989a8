#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// Pixel formats by memory byte order.
enum PixelFormat {
    PF_UNKNOWN = 0,
    PF_L8 = 1,
    PF_BYTE_RGB = 10,
    PF_BYTE_BGR = 11,
    PF_BYTE_RGBA = 27,
    /// Bytes B, G, R, A: a 32-bit ARGB word stored little-endian.
    PF_BYTE_BGRA = 28,
};

ORV_EXPORT std::size_t getPixelFormatSize(PixelFormat format);

/// A box of pixels: left/top/front inclusive, right/bottom/back exclusive.
struct ORV_EXPORT Box {
    std::size_t left = 0, top = 0, right = 1, bottom = 1, front = 0, back = 1;

    Box() = default;
    Box(std::size_t l, std::size_t t, std::size_t r, std::size_t b)
        : left(l), top(t), right(r), bottom(b) {}
    Box(std::size_t l, std::size_t t, std::size_t f, std::size_t r, std::size_t b, std::size_t bk)
        : left(l), top(t), right(r), bottom(b), front(f), back(bk) {}

    std::size_t getWidth() const { return right - left; }
    std::size_t getHeight() const { return bottom - top; }
    std::size_t getDepth() const { return back - front; }
};

/// A box of pixels in memory. `data` addresses the box's top-left pixel; rows lie rowPitch
/// pixels apart (so a row is rowPitch * pixel size bytes).
struct ORV_EXPORT PixelBox : Box {
    void* data = nullptr;
    PixelFormat format = PF_UNKNOWN;
    std::size_t rowPitch = 0;
    std::size_t slicePitch = 0;

    PixelBox() = default;
    PixelBox(const Box& box, PixelFormat fmt, void* pixels, std::size_t pitch)
        : Box(box), data(pixels), format(fmt), rowPitch(pitch),
          slicePitch(pitch * box.getHeight()) {}

    std::size_t getRowPitchBytes() const { return rowPitch * getPixelFormatSize(format); }
};

} // namespace Orv
