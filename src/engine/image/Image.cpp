// Image's own state: the pixels it wraps or owns, moves, and how they are freed. Reading is in
// ImageFileRead.cpp and ImageDecode.cpp, the checks in ImageChecks.cpp, writing in ImageSave.cpp.
#include "Orv/Image.h"

#include <stb_image.h>

#include <utility>

namespace Orv {

// Keeps one pixel pointer with two flags: whether the image must free it, and whether stb_image
// allocated it. Every release goes through freeMemory, and moves hand over pointer and flags
// together, leaving the source empty.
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

Image& Image::loadDynamicImage(uint8* data, std::size_t width, std::size_t height,
                               PixelFormat format, bool autoDelete) {
    // Passing the pointer already held keeps its memory and updates only the description and
    // ownership. Another pointer releases the old pixels first, which also clears mFromStb, so
    // owned memory is taken to come from new[].
    if (data != mData)
        freeMemory();
    mData = data;
    mWidth = width;
    mHeight = height;
    mFormat = format;
    mOwnsData = autoDelete;
    return *this;
}

void Image::freeMemory() {
    if (mOwnsData) {
        // stb_image allocates with its own allocator, so its pixels must not go to delete[].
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
