// TextStyleComposer: the outline and background composed around the glyphs the rasteriser drew,
// in premultiplied B, G, R, A.
#include "render/TextStyle.h"

#include "render/GlyphCoverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Orv {

namespace {

// Pixels the outline loops take at a time, as one vector.
constexpr unsigned kBlock = 16;
typedef uint8_t Block __attribute__((vector_size(kBlock)));

inline Block load(const uint8_t* at) {
    Block b;
    std::memcpy(&b, at, sizeof b);
    return b;
}
inline void store(uint8_t* at, Block b) {
    std::memcpy(at, &b, sizeof b);
}
inline Block max(Block a, Block b) {
    return a > b ? a : b;
}
inline Block min(Block a, Block b) {
    return a < b ? a : b;
}

struct Rgb {
    uint32_t r, g, b;
};

Rgb rgbOf(unsigned long colour) {
    return {uint32_t(colour & 0xFF), uint32_t((colour >> 8) & 0xFF),
            uint32_t((colour >> 16) & 0xFF)};
}

/// 255 / alpha in 16.16 fixed point, so that unpremultiplying takes no division.
const std::array<uint32_t, 256> kInverseAlpha = [] {
    std::array<uint32_t, 256> inverse{};
    for (uint32_t a = 1; a < 256; ++a)
        inverse[a] = (255u << 16) / a;
    return inverse;
}();

/// A premultiplied ARGB32 pixel as straight alpha.
uint32_t unpremultiply(uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    if (a == 0 || a == 255)
        return a ? pixel : 0u;
    const uint32_t inverse = kInverseAlpha[a];
    auto channel = [inverse](uint32_t c) {
        return std::min<uint32_t>(255, (c * inverse + 0x8000) >> 16);
    };
    return channel(pixel & 0xFF) | channel((pixel >> 8) & 0xFF) << 8 |
           channel((pixel >> 16) & 0xFF) << 16 | a << 24;
}

/// The glyph pixel (premultiplied) over the outline (alpha `oa`) over the box (alpha `ba`), as
/// straight alpha.
uint32_t overBox(uint32_t glyph, uint32_t oa, const Rgb& line, const Rgb& box, uint32_t ba) {
    const uint32_t fa = glyph >> 24, belowLine = 255 - oa, overRest = 255 - fa;
    const uint32_t ua = oa + scale255(ba, belowLine);
    const uint32_t ur = scale255(line.r, oa) + scale255(scale255(box.r, ba), belowLine);
    const uint32_t ug = scale255(line.g, oa) + scale255(scale255(box.g, ba), belowLine);
    const uint32_t ub = scale255(line.b, oa) + scale255(scale255(box.b, ba), belowLine);
    const uint32_t a = fa + scale255(ua, overRest);
    const uint32_t r = ((glyph >> 16) & 0xFF) + scale255(ur, overRest);
    const uint32_t g = ((glyph >> 8) & 0xFF) + scale255(ug, overRest);
    const uint32_t b = (glyph & 0xFF) + scale255(ub, overRest);
    return unpremultiply(std::min<uint32_t>(b, a) | std::min<uint32_t>(g, a) << 8 |
                         std::min<uint32_t>(r, a) << 16 | a << 24);
}

/// The glyph pixel (premultiplied, `fa` its coverage) at alpha `fillAlpha`, beside the outline
/// (coverage `oa`, alpha `lineAlpha`), which the glyph replaces by its coverage, over the box
/// (coverage `ba`, alpha `boxAlpha`), as straight alpha.
uint32_t layered(uint32_t glyph, uint32_t fillAlpha, uint32_t oa, uint32_t lineAlpha,
                 const Rgb& line, const Rgb& box, uint32_t ba, uint32_t boxAlpha) {
    const uint32_t fa = glyph >> 24;
    const uint32_t lineWeight = scale255(scale255(oa, lineAlpha), 255 - fa);
    const uint32_t topAlpha = scale255(fa, fillAlpha) + lineWeight;
    const uint32_t boxWeight = scale255(scale255(ba, boxAlpha), 255 - std::min(topAlpha, 255u));
    auto channel = [&](uint32_t glyphChannel, uint32_t lineChannel, uint32_t boxChannel) {
        return scale255(glyphChannel, fillAlpha) + scale255(lineChannel, lineWeight) +
               scale255(boxChannel, boxWeight);
    };
    const uint32_t a = std::min(topAlpha + boxWeight, 255u);
    const uint32_t r = channel((glyph >> 16) & 0xFF, line.r, box.r);
    const uint32_t g = channel((glyph >> 8) & 0xFF, line.g, box.g);
    const uint32_t b = channel(glyph & 0xFF, line.b, box.b);
    return unpremultiply(std::min(b, a) | std::min(g, a) << 8 | std::min(r, a) << 16 | a << 24);
}

} // namespace

uint32_t boxCoverage(unsigned x, unsigned y, unsigned width, unsigned height, double radius) {
    const double px = x + 0.5, py = y + 0.5;
    const double left = 1.0 + radius, right = width - 1.0 - radius;
    const double top = 1.0 + radius, bottom = height - 1.0 - radius;
    const double dx = std::max({left - px, 0.0, px - right});
    const double dy = std::max({top - py, 0.0, py - bottom});
    if (dx == 0.0 || dy == 0.0)
        return 255;
    const double inside = radius - std::sqrt(dx * dx + dy * dy) + 0.5;
    return static_cast<uint32_t>(std::lround(std::clamp(inside, 0.0, 1.0) * 255.0));
}

void TextStyleComposer::growOutline(const uint8_t* __restrict in, uint8_t* __restrict out,
                                    float fraction) {
    // Whole blocks of kBlock pixels at a time; the planes' margins hold zeros (a block of
    // columns left and right, one row above and below).
    const unsigned blocks = (mRow - 2 * kBlock) / kBlock, rows = mRows;
    uint8_t* __restrict maxima = mRowMax.data();
    for (unsigned y = 0; y < rows; ++y) {
        const uint8_t* row = in + size_t(y) * mRow;
        for (unsigned b = 0; b < blocks; ++b) {
            const unsigned x = kBlock + b * kBlock;
            store(maxima + size_t(y) * mRow + x,
                  max(max(load(row + x - 1), load(row + x)), load(row + x + 1)));
        }
    }
    const Block drop = Block{} + kDiagonalDrop;
    const uint32_t weight = static_cast<uint32_t>(std::lround(fraction * 255.0f));
    for (unsigned y = 1; y + 1 < rows; ++y) {
        const size_t here = size_t(y) * mRow;
        for (unsigned b = 0; b < blocks; ++b) {
            const size_t x = here + kBlock + b * kBlock;
            // A side neighbour counts fully, a diagonal one less; the pixel keeps its own.
            const Block side = max(max(load(maxima + x), load(in + x - mRow)), load(in + x + mRow));
            const Block corner = max(load(maxima + x - mRow), load(maxima + x + mRow));
            store(out + x, max(side, corner - min(corner, drop)));
        }
        // The outermost ring of a fractional width counts only in part.
        if (weight != 255)
            for (unsigned x = kBlock; x < kBlock + blocks * kBlock; ++x)
                out[here + x] = static_cast<uint8_t>(
                    std::max<uint32_t>(in[here + x], scale255(out[here + x], weight)));
    }
}

const uint8_t* TextStyleComposer::growRings(const TextStyle& style, const uint8_t* glyphs,
                                            size_t glyphRowBytes, unsigned readWidth,
                                            unsigned readHeight, unsigned width, unsigned height,
                                            unsigned& rings) {
    const float outlineWidth = std::min(std::max(style.outlineWidthPx, 0.0f), kMaxOutlineWidthPx);
    rings = static_cast<unsigned>(std::ceil(outlineWidth));
    // The picture with a ring on every side for each pixel the outline grows, in planes whose
    // rows are whole blocks with a block of zeros on either side.
    mBorder = rings + 1;
    const unsigned columns = width + 2 * mBorder;
    mRow = (columns + kBlock - 1) / kBlock * kBlock + 2 * kBlock;
    mRows = height + 2 * mBorder;
    const size_t planeSize = size_t(mRow) * mRows;
    const unsigned left = kBlock + mBorder;
    const unsigned coveredWidth = std::min(readWidth, width + rings);
    const unsigned coveredHeight = std::min(readHeight, height + rings);
    mCoverage.assign(rings ? planeSize : 0, 0);
    mGrown.assign(rings ? planeSize : 0, 0);
    mRowMax.assign(rings ? planeSize : 0, 0);
    for (unsigned y = 0; rings && y < coveredHeight; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(glyphs + y * glyphRowBytes);
        uint8_t* out = &mCoverage[(y + mBorder) * mRow + left];
        for (unsigned x = 0; x < coveredWidth; ++x)
            out[x] = static_cast<uint8_t>(in[x] >> 24);
    }
    // The planes take turns: each ring is grown from the one before.
    const uint8_t* outline = mCoverage.data();
    for (unsigned ring = 1; ring <= rings; ++ring) {
        uint8_t* out = ring % 2 ? mGrown.data() : mCoverage.data();
        growOutline(outline, out, ring < rings ? 1.0f : outlineWidth - float(rings - 1));
        outline = out;
    }
    return outline;
}

void TextStyleComposer::composeCoverage(const TextStyle& style, const uint8_t* glyphs,
                                        size_t glyphRowBytes, unsigned readWidth,
                                        unsigned readHeight, unsigned width, unsigned height,
                                        uint8_t* dst, size_t dstRowBytes) {
    unsigned rings;
    const uint8_t* outline =
        growRings(style, glyphs, glyphRowBytes, readWidth, readHeight, width, height, rings);
    const unsigned left = kBlock + mBorder;
    for (unsigned y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(glyphs + y * glyphRowBytes);
        const uint8_t* grown = rings ? outline + (y + mBorder) * mRow + left : nullptr;
        uint8_t* out = dst + y * dstRowBytes;
        for (unsigned x = 0; x < width; ++x) {
            const uint8_t fa = x < readWidth && y < readHeight ? uint8_t(in[x] >> 24) : 0;
            // Under a glyph the outline is whole, so that the fill's edge lies over it.
            out[2 * x] = fa;
            out[2 * x + 1] = rings ? (fa ? 255 : grown[x]) : 0;
        }
    }
}

void TextStyleComposer::compose(const TextStyle& style, const uint8_t* glyphs, size_t glyphRowBytes,
                                unsigned readWidth, unsigned readHeight, unsigned width,
                                unsigned height, uint8_t* dst, size_t dstRowBytes) {
    unsigned rings;
    const uint8_t* outline =
        growRings(style, glyphs, glyphRowBytes, readWidth, readHeight, width, height, rings);
    const unsigned left = kBlock + mBorder;

    // Per coverage value: the outline colour at that alpha, and the outline (over the box, when
    // there is one) under a glyph pixel of that alpha, premultiplied.
    const Rgb line = rgbOf(style.outlineColour), box = rgbOf(style.backgroundColour);
    std::array<uint32_t, 256> alone, under;
    for (uint32_t a = 0; a < 256; ++a) {
        alone[a] = a ? (line.b | line.g << 8 | line.r << 16 | a << 24) : 0u;
        const Rgb below = rings ? line : box;
        const uint32_t rest = 255 - a;
        under[a] = scale255(below.b, rest) | scale255(below.g, rest) << 8 |
                   scale255(below.r, rest) << 16 | 255u << 24;
    }
    const double radius =
        std::clamp(double(style.cornerRadiusPx), 0.0,
                   std::max(0.0, std::min(double(width), double(height)) - 2.0) / 2.0);
    const unsigned cornerReach = static_cast<unsigned>(std::ceil(radius)) + 2;
    const bool opaque =
        style.fillAlpha == 255 && style.outlineAlpha == 255 && style.backgroundAlpha == 255;
    for (unsigned y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(glyphs + y * glyphRowBytes);
        // Without an outline there are no planes to point into.
        const uint8_t* grown = rings ? outline + (y + mBorder) * mRow + left : nullptr;
        uint32_t* out = reinterpret_cast<uint32_t*>(dst + y * dstRowBytes);
        const bool cornerRow = y < cornerReach || y + cornerReach >= height;
        for (unsigned x = 0; x < width; ++x) {
            const uint32_t glyph = x < readWidth && y < readHeight ? in[x] : 0u;
            const uint32_t fa = glyph >> 24;
            uint32_t value;
            if (!opaque) {
                const uint32_t oa = rings ? (fa ? 255u : grown[x]) : 0u;
                const uint32_t ba = !style.background ? 0u
                                    : cornerRow && (x < cornerReach || x + cornerReach >= width)
                                        ? boxCoverage(x, y, width, height, radius)
                                        : 255u;
                value = layered(glyph, style.fillAlpha, oa, style.outlineAlpha, line, box, ba,
                                style.backgroundAlpha);
            } else if (!style.background) {
                // Under a glyph the outline is opaque, so that the fill's edge lies over it.
                if (rings)
                    value = fa ? (glyph & 0xFFFFFF) + under[fa] : alone[grown[x]];
                else
                    value = unpremultiply(glyph);
            } else {
                const uint32_t ba = cornerRow && (x < cornerReach || x + cornerReach >= width)
                                        ? boxCoverage(x, y, width, height, radius)
                                        : 255u;
                value = overBox(glyph, rings ? (fa ? 255u : grown[x]) : 0u, line, box, ba);
            }
            std::memcpy(out + x, &value, 4);
        }
    }
}

} // namespace Orv
