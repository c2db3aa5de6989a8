#pragma once
// What the image files share: the failure they throw on reading, the size and completeness
// checks a decoder runs before it takes pixel memory, and reading a whole file.
#include "Orv/Exception.h"
#include "Orv/Image.h"

#include <vector>

namespace Orv {

[[noreturn]] inline void failImageRead(int number, const String& name, const String& reason,
                                       const char* source) {
    ORV_EXCEPT(number, "cannot read image '" + name + "': " + reason, source);
}

/// Empty when a width x height image fits the side limit and `maxPixels`, else why it does not.
String checkImageDimensions(int width, int height, std::size_t maxPixels);

/// Empty when the file's data is as long as its header declares (PNG chunks, uncompressed BMP
/// and TGA rows, TGA run-length packets), else why it is not.
String checkImageComplete(const uint8* data, std::size_t size, int width, int height);

/// A PNG file as checkImageComplete found it whole, without its empty IDAT chunks, which add
/// nothing to its pixel data: stb_image copies an empty first one from a null buffer. Empty
/// (nothing to copy) when it has none.
std::vector<uint8> withoutEmptyPngData(const uint8* data, std::size_t size);

/// The bytes of a regular file. Opens without blocking (a FIFO or device is refused, never
/// waited on); missing, unreadable, empty or too large files throw naming the file.
std::vector<uint8> readImageFile(const String& filename);

} // namespace Orv
