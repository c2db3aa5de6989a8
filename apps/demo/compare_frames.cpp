// Compares two frames of the same size, such as the demo's in two cell modes: the share of
// pixels whose red, green or blue differ by more than 16 levels, over the whole frame and in each
// rectangle asked for, and for each rectangle a picture of both crops side by side, zoomed.
// Usage: orvlabel-compare-frames A.png B.png OUT-PREFIX [NAME=X,Y,W,H ...]
#include "Orv/Exception.h"
#include "Orv/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kLevels = 16; // a pixel differs when a channel differs by more than this
constexpr int kZoom = 3;    // output pixels a frame pixel, across and down
constexpr int kGap = 4;     // output pixels between the two crops

struct Rect {
    std::string name;
    int x, y, w, h;
};

/// R, G, B of pixel (x, y).
const Orv::uint8* pixel(const Orv::Image& image, int x, int y) {
    const std::size_t size = Orv::getPixelFormatSize(image.getFormat());
    return image.getData() + std::size_t(y) * image.getRowSpan() + std::size_t(x) * size;
}

bool differs(const Orv::Image& a, const Orv::Image& b, int x, int y) {
    const Orv::uint8 *p = pixel(a, x, y), *q = pixel(b, x, y);
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(q[c])) > kLevels)
            return true;
    return false;
}

long countDiffering(const Orv::Image& a, const Orv::Image& b, const Rect& r) {
    long count = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            count += differs(a, b, x, y);
    return count;
}

void writeCrops(const Orv::Image& a, const Orv::Image& b, const Rect& r, const std::string& out) {
    const int width = 2 * r.w * kZoom + kGap, height = r.h * kZoom;
    std::vector<Orv::uint8> rgb(std::size_t(width) * height * 3, 255);
    for (int side = 0; side < 2; ++side) {
        const Orv::Image& image = side ? b : a;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < r.w * kZoom; ++x) {
                const Orv::uint8* p = pixel(image, r.x + x / kZoom, r.y + y / kZoom);
                Orv::uint8* o =
                    &rgb[(std::size_t(y) * width + side * (r.w * kZoom + kGap) + x) * 3];
                std::copy(p, p + 3, o);
            }
    }
    Orv::Image picture;
    picture.loadDynamicImage(rgb.data(), std::size_t(width), std::size_t(height), Orv::PF_BYTE_RGB);
    picture.save(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s A.png B.png OUT-PREFIX [NAME=X,Y,W,H ...]\n", argv[0]);
        return 2;
    }
    try {
        Orv::Image a, b;
        a.load(argv[1]);
        b.load(argv[2]);
        const int w = int(a.getWidth()), h = int(a.getHeight());
        if (int(b.getWidth()) != w || int(b.getHeight()) != h ||
            Orv::getPixelFormatSize(a.getFormat()) < 3 ||
            Orv::getPixelFormatSize(b.getFormat()) < 3 || a.getFormat() != b.getFormat()) {
            std::fprintf(stderr, "%s and %s are not frames of one size and format\n", argv[1],
                         argv[2]);
            return 1;
        }
        const Rect whole{"frame", 0, 0, w, h};
        const long all = countDiffering(a, b, whole);
        std::printf("%-12s %8ld of %9ld pixels differ by more than %d levels (%.3f %%)\n", "frame",
                    all, long(w) * h, kLevels, 100.0 * double(all) / (double(w) * h));
        for (int i = 4; i < argc; ++i) {
            Rect r;
            const std::string arg = argv[i];
            const std::size_t equals = arg.find('=');
            if (equals == std::string::npos ||
                std::sscanf(arg.c_str() + equals + 1, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 ||
                r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > w || r.y + r.h > h) {
                std::fprintf(stderr, "'%s' is not NAME=X,Y,W,H within the %d x %d frame\n", argv[i],
                             w, h);
                return 2;
            }
            r.name = arg.substr(0, equals);
            const long differing = countDiffering(a, b, r);
            std::printf("%-12s %8ld of %9ld pixels differ by more than %d levels (%.3f %%)\n",
                        r.name.c_str(), differing, long(r.w) * r.h, kLevels,
                        100.0 * double(differing) / (double(r.w) * r.h));
            writeCrops(a, b, r, std::string(argv[3]) + "-" + r.name + ".png");
        }
    } catch (const Orv::Exception& e) {
        std::fprintf(stderr, "%s\n", e.getFullDescription().c_str());
        return 1;
    }
    return 0;
}
