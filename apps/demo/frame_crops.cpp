// Two pictures of one frame side by side: for each rectangle asked for, the crop of the first
// beside the same crop of the second, magnified, in a PNG of its own; and the share of pixels
// that differ by more than 16 levels in any channel, over the whole frame and in each crop; and
// the frame with those pixels in red over a dimmed copy of the first picture.
// Usage: orvlabel-frame-crops BEFORE.png AFTER.png OUT-PREFIX [NAME=X,Y,W,H ...]
#include "Orv/Exception.h"
#include "Orv/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kZoom = 4;    ///< screen pixels a frame pixel takes in a crop
constexpr int kGap = 8;     ///< pixels between the two crops, before magnifying
constexpr int kLevels = 16; ///< differences up to this many levels count as equal
constexpr unsigned char kGapColour = 255;

struct Crop {
    std::string name;
    int x, y, w, h; ///< frame pixels
};

bool parseCrop(const std::string& text, Crop& crop) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    crop.name = text.substr(0, eq);
    return std::sscanf(text.c_str() + eq + 1, "%d,%d,%d,%d", &crop.x, &crop.y, &crop.w, &crop.h) ==
               4 &&
           crop.w > 0 && crop.h > 0;
}

/// The largest difference of a channel between the two pictures' pixels at (x, y), RGBA rows.
int difference(const Orv::Image& a, const Orv::Image& b, int x, int y) {
    const unsigned char* p = a.getData() + (std::size_t(y) * a.getWidth() + x) * 4;
    const unsigned char* q = b.getData() + (std::size_t(y) * b.getWidth() + x) * 4;
    int most = 0;
    for (int c = 0; c < 3; ++c)
        most = std::max(most, std::abs(int(p[c]) - int(q[c])));
    return most;
}

/// Share of pixels of the rectangle that differ by more than kLevels, and the largest difference.
double differingShare(const Orv::Image& a, const Orv::Image& b, const Crop& r, int& largest) {
    long beyond = 0;
    largest = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const int d = difference(a, b, x, y);
            largest = std::max(largest, d);
            beyond += d > kLevels;
        }
    return double(beyond) / (double(r.w) * r.h);
}

void writeSideBySide(const Orv::Image& a, const Orv::Image& b, const Crop& r,
                     const std::string& path) {
    const int width = (2 * r.w + kGap) * kZoom, height = r.h * kZoom;
    std::vector<unsigned char> out(std::size_t(width) * height * 4, kGapColour);
    for (int side = 0; side < 2; ++side) {
        const Orv::Image& from = side ? b : a;
        const int left = side ? (r.w + kGap) * kZoom : 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < r.w * kZoom; ++x) {
                const unsigned char* p =
                    from.getData() +
                    (std::size_t(r.y + y / kZoom) * from.getWidth() + r.x + x / kZoom) * 4;
                std::copy(p, p + 4, &out[(std::size_t(y) * width + left + x) * 4]);
            }
    }
    Orv::Image image;
    image.loadDynamicImage(out.data(), width, height, Orv::PF_BYTE_RGBA);
    image.save(path);
}

/// The first picture dimmed, the pixels differing by more than kLevels in red.
void writeDifferences(const Orv::Image& a, const Orv::Image& b, const std::string& path) {
    const int width = int(a.getWidth()), height = int(a.getHeight());
    std::vector<unsigned char> out(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* o = &out[(std::size_t(y) * width + x) * 4];
            const unsigned char* p = a.getData() + (std::size_t(y) * width + x) * 4;
            const bool differs = difference(a, b, x, y) > kLevels;
            for (int c = 0; c < 3; ++c)
                o[c] = differs ? (c == 0 ? 255 : 0) : static_cast<unsigned char>(p[c] / 3);
            o[3] = 255;
        }
    Orv::Image image;
    image.loadDynamicImage(out.data(), width, height, Orv::PF_BYTE_RGBA);
    image.save(path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s BEFORE.png AFTER.png OUT-PREFIX [NAME=X,Y,W,H ...]\n",
                     argv[0]);
        return 2;
    }
    try {
        Orv::Image before, after;
        before.load(argv[1]);
        after.load(argv[2]);
        if (before.getWidth() != after.getWidth() || before.getHeight() != after.getHeight() ||
            before.getFormat() != Orv::PF_BYTE_RGBA || after.getFormat() != Orv::PF_BYTE_RGBA) {
            std::fprintf(stderr, "%s: the pictures differ in size or are not RGBA\n", argv[0]);
            return 1;
        }
        const Crop whole{"frame", 0, 0, int(before.getWidth()), int(before.getHeight())};
        int largest = 0;
        const double share = differingShare(before, after, whole, largest);
        const std::string differences = std::string(argv[3]) + "differences.png";
        writeDifferences(before, after, differences);
        std::printf("%-12s %9s  %6.3f %% of pixels differ by more than %d levels, at most %d: "
                    "%s\n",
                    whole.name.c_str(), "", share * 100, kLevels, largest, differences.c_str());
        for (int i = 4; i < argc; ++i) {
            Crop crop;
            if (!parseCrop(argv[i], crop) || crop.x < 0 || crop.y < 0 ||
                crop.x + crop.w > whole.w || crop.y + crop.h > whole.h) {
                std::fprintf(stderr, "%s: '%s' is not NAME=X,Y,W,H inside the frame\n", argv[0],
                             argv[i]);
                return 2;
            }
            const double cropShare = differingShare(before, after, crop, largest);
            const std::string path = std::string(argv[3]) + crop.name + ".png";
            writeSideBySide(before, after, crop, path);
            std::printf("%-12s %4dx%-4d  %6.3f %% of pixels differ by more than %d levels, at "
                        "most %d: %s\n",
                        crop.name.c_str(), crop.w, crop.h, cropShare * 100, kLevels, largest,
                        path.c_str());
        }
    } catch (const Orv::Exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.getDescription().c_str());
        return 1;
    }
    return 0;
}
