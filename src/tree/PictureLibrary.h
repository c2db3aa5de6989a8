#pragma once
// The pictures label units show: one engine texture and one material per image file, shared by
// every unit that shows the file under any spelling of its path. Owned by the label manager;
// picture units ask it for their cell and tell it when they let a picture go.
#include "Orv/Image.h"
#include "Orv/Prerequisites.h"

#include <map>

namespace Orv {

class LabelTreeListener;

/// One cell of a picture's grid, as a unit shows it.
struct PictureCell {
    MaterialPtr material; ///< shared with the material manager and the file's other units
    uint32 width = 0;     ///< label pixels: image pixels of one cell
    uint32 height = 0;    ///< label pixels
    /// The cell's texture rectangle: (0, 0) the image's top-left corner, (1, 1) its bottom-right;
    /// a cell past the last row lies below 1.
    float left = 0, top = 0, right = 1, bottom = 1;
};

/// Finds or makes the material and texture of an image file and takes cells of its grid. The
/// material and texture a file gets are named by the path its first unit gave; a later spelling
/// of the same file (relative or absolute, through "." or "..", through a link) finds them by the
/// file's canonical path.
class PictureLibrary {
public:
    /// `listener` hears of each picture made; not owned, may be null.
    explicit PictureLibrary(LabelTreeListener* listener) : mListener(listener) {}
    PictureLibrary(const PictureLibrary&) = delete;
    PictureLibrary& operator=(const PictureLibrary&) = delete;

    /// Cell `index` of `imagePath`'s grid of `cellWidth` x `cellHeight` pixel cells, filled row
    /// by row from the top-left; the whole image when the cell is its size. The material
    /// registered under the path is used as it is; else the one made for the same file, else one
    /// is made with the file's texture. False, with the library as it was, when a cell side is 0,
    /// the file cannot be read or is above the pixel cap (the engine logs what was looked for and
    /// where), or the material names no texture the texture manager holds. Engine exceptions
    /// other than the failed load pass.
    bool findCell(const String& imagePath, unsigned int index, uint32 cellWidth, uint32 cellHeight,
                  PictureCell& cell);
    /// A unit no longer shows `material`, which the caller passes on: with release on, a picture
    /// the library made leaves the engine when nothing else (another unit, the host) holds it.
    void drop(MaterialPtr material);

    /// Pixels one picture may have; at most (and at first) Image::MAX_PIXELS.
    void setMaxPixels(std::size_t pixels);
    /// The pixel cap of one picture.
    std::size_t getMaxPixels() const { return mMaxPixels; }
    /// Whether a picture made here goes with the last unit that shows it (off at first).
    void setRelease(bool release) { mRelease = release; }
    /// See setRelease().
    bool getRelease() const { return mRelease; }

private:
    /// The material to show `imagePath` with, made when none exists; null when the file cannot
    /// be read.
    MaterialPtr findOrMake(const String& imagePath);
    /// Forgets a picture made here by its name.
    void forget(std::map<String, String>::iterator made);

    LabelTreeListener* mListener; ///< not owned
    std::size_t mMaxPixels = Image::MAX_PIXELS;
    bool mRelease = false;
    /// Pictures made here: the name of each material and texture to its file's canonical path,
    /// and back.
    std::map<String, String> mFileOfName;
    std::map<String, String> mNameOfFile;
};

} // namespace Orv
