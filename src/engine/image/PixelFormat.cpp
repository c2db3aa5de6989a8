/*
 * Maps a pixel format to its size in bytes per pixel, with 0 for PF_UNKNOWN and values outside the
 * enumeration.
 */
#include "Orv/PixelFormat.h"

namespace Orv {

std::size_t getPixelFormatSize(PixelFormat format) {
    switch (format) {
    case PF_L8:
    case PF_A8:
        return 1;
    case PF_RG8:
        return 2;
    case PF_BYTE_RGB:
    case PF_BYTE_BGR:
        return 3;
    case PF_BYTE_RGBA:
    case PF_BYTE_BGRA:
        return 4;
    case PF_UNKNOWN:
        break;
    }
    return 0;
}

} // namespace Orv
