#include "render/TextRasteriser.h"

#include "render/Utf16.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Orv {

namespace {

// Far more code units than a 128-pixel cell shows at a legible size; the rest is not laid out.
constexpr size_t kMaxTextUnits = 1024;
// Longer than any family name, so a cut name still matches no family.
constexpr size_t kMaxFontNameUnits = 256;
constexpr float kMinSizePx = 1.0f;
constexpr float kMaxSizePx = 128.0f;
// Half the 2-pixel outline pen: how far the black rim reaches beyond the glyphs (pixels).
constexpr double kRimPx = 1.0;
// A diagonal neighbour lies sqrt(2) pixels away, so its coverage counts less; the value is the
// one that best matches stroking the glyph outlines with a 2-pixel pen (coverage units of 1/255).
constexpr uint8_t kDiagonalDrop = 50;
constexpr unsigned kCoverageRow = TextRasteriser::kCellWidth + 2;

/// Family names compare as fontconfig compares them: spaces ignored, case folded.
std::string foldFamilyName(const std::string& name) {
    std::string noBlanks;
    for (char ch : name)
        if (ch != ' ')
            noBlanks += ch;
    gchar* folded = g_utf8_casefold(noBlanks.c_str(), static_cast<gssize>(noBlanks.size()));
    std::string result(folded);
    g_free(folded);
    return result;
}

/// True when the family has a face of its own, not only the ones Pango makes up for its
/// generic aliases (Sans, Serif, Monospace, System-ui).
bool isInstalled(PangoFontFamily* family) {
    PangoFontFace** faces = nullptr;
    int count = 0;
    pango_font_family_list_faces(family, &faces, &count);
    bool installed = false;
    for (int i = 0; i < count && !installed; ++i)
        installed = !pango_font_face_is_synthesized(faces[i]);
    g_free(faces);
    return installed;
}

/// value x coverage / 255, rounded.
uint32_t scale255(uint32_t value, uint32_t coverage) {
    const uint32_t x = value * coverage + 128;
    return (x + (x >> 8)) >> 8;
}

// Pixels are composed as 32-bit words that lie in memory as the bytes B, G, R, A.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words assume little-endian");

} // namespace

TextRasteriser::TextRasteriser()
    : mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCellWidth, kCellHeight)),
      mCairo(cairo_create(mSurface)), mFontMap(pango_cairo_font_map_get_default()),
      mContext(pango_font_map_create_context(mFontMap)), mLayout(nullptr),
      mFont(pango_font_description_new()), mFamily(nullptr), mSizePx(0.0f),
      mCoverage(kCoverageRow * (kCellHeight + 2), 0) {
    pango_cairo_update_context(mCairo, mContext);
    // Grey anti-aliasing: the coverage is read back from the alpha channel.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(mContext, options);
    cairo_font_options_destroy(options);
    mLayout = pango_layout_new(mContext);
    pango_font_description_set_style(mFont, PANGO_STYLE_NORMAL);
    pango_font_description_set_weight(mFont, PANGO_WEIGHT_NORMAL);
    pango_font_description_set_stretch(mFont, PANGO_STRETCH_NORMAL);
    cairo_set_source_rgb(mCairo, 1.0, 1.0, 1.0);

    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(mFontMap, &families, &count);
    for (int i = 0; i < count; ++i) {
        if (!isInstalled(families[i]))
            continue;
        const std::string name = pango_font_family_get_name(families[i]);
        mFamilies.emplace_back(foldFamilyName(name), name);
    }
    g_free(families);
    std::sort(mFamilies.begin(), mFamilies.end());
}

TextRasteriser::~TextRasteriser() {
    pango_font_description_free(mFont);
    g_object_unref(mLayout);
    g_object_unref(mContext);
    cairo_destroy(mCairo);
    cairo_surface_destroy(mSurface);
}

bool TextRasteriser::selectFont(const uint16_t* fontName, float emSizePx) {
    if (!fontName || !(emSizePx > 0.0f))
        return false;
    std::string requested = utf16ToUtf8(fontName, kMaxFontNameUnits);
    if (requested != mRequestedFamily) {
        const std::string folded = foldFamilyName(requested);
        const auto found =
            std::lower_bound(mFamilies.begin(), mFamilies.end(), folded,
                             [](const std::pair<std::string, std::string>& entry,
                                const std::string& key) { return entry.first < key; });
        const std::string* family =
            found != mFamilies.end() && found->first == folded ? &found->second : nullptr;
        mRequestedFamily = std::move(requested);
        if (family != mFamily) {
            mFamily = family;
            mSizePx = 0.0f;
        }
    }
    if (!mFamily)
        return false;
    const float sizePx = std::min(std::max(emSizePx, kMinSizePx), kMaxSizePx);
    if (sizePx != mSizePx) {
        mSizePx = sizePx;
        pango_font_description_set_family(mFont, mFamily->c_str());
        pango_font_description_set_absolute_size(mFont, sizePx * PANGO_SCALE);
        pango_layout_set_font_description(mLayout, mFont);
    }
    return true;
}

bool TextRasteriser::layout(const uint16_t* words, const uint16_t* fontName, float emSizePx,
                            Placement& placement) {
    const std::string text = utf16ToUtf8(words, kMaxTextUnits);
    if (text.empty() || !cairo_image_surface_get_data(mSurface) || !selectFont(fontName, emSizePx))
        return false;
    pango_layout_set_text(mLayout, text.data(), static_cast<int>(text.size()));
    PangoRectangle ink, logical;
    pango_layout_get_extents(mLayout, &ink, &logical);
    const double unit = 1.0 / PANGO_SCALE;
    double left = logical.x * unit, top = logical.y * unit;
    double right = (logical.x + logical.width) * unit, bottom = (logical.y + logical.height) * unit;
    if (ink.width > 0 && ink.height > 0) {
        left = std::min(left, ink.x * unit - kRimPx);
        top = std::min(top, ink.y * unit - kRimPx);
        right = std::max(right, (ink.x + ink.width) * unit + kRimPx);
        bottom = std::max(bottom, (ink.y + ink.height) * unit + kRimPx);
    }
    // Whole-pixel shift that brings the box's top-left into the cell, so that the glyphs keep
    // the positions Pango rounded them to.
    placement.shiftX = -std::floor(left);
    placement.shiftY = -std::floor(top);
    const double width = right + placement.shiftX + 1.0, height = bottom + placement.shiftY + 1.0;
    placement.size.width = width >= kCellWidth ? kCellWidth : static_cast<unsigned>(width);
    placement.size.height = height >= kCellHeight ? kCellHeight : static_cast<unsigned>(height);
    return true;
}

TextCellSize TextRasteriser::measure(const uint16_t* words, const uint16_t* fontName,
                                     float emSizePx) {
    Placement placement;
    if (!layout(words, fontName, emSizePx, placement))
        return {1, 1};
    return placement.size;
}

TextCellSize TextRasteriser::rasterise(const uint16_t* words, const uint16_t* fontName,
                                       float emSizePx, unsigned long colour, uint8_t* dst,
                                       size_t dstRowBytes) {
    Placement placement;
    if (!layout(words, fontName, emSizePx, placement)) {
        std::memset(dst, 0, 4);
        return {1, 1};
    }
    cairo_surface_flush(mSurface);
    std::memset(cairo_image_surface_get_data(mSurface), 0,
                static_cast<size_t>(cairo_image_surface_get_stride(mSurface)) * kCellHeight);
    cairo_surface_mark_dirty(mSurface);
    cairo_move_to(mCairo, placement.shiftX, placement.shiftY);
    pango_cairo_show_layout(mCairo, mLayout);
    cairo_surface_flush(mSurface);
    compose(placement.size.width, placement.size.height, colour, dst, dstRowBytes);
    return placement.size;
}

void TextRasteriser::compose(unsigned width, unsigned height, unsigned long colour, uint8_t* dst,
                             size_t dstRowBytes) {
    // Coverage of the rows the w x h block and its one-pixel ring read; the ring beyond the cell
    // stays zero.
    const uint8_t* pixels = cairo_image_surface_get_data(mSurface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(mSurface));
    const unsigned readHeight = std::min(height + 1, kCellHeight);
    for (unsigned y = 0; y < readHeight; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels + y * stride);
        uint8_t* out = &mCoverage[(y + 1) * kCoverageRow + 1];
        for (unsigned x = 0; x < kCellWidth; x += 4) {
            const uint32_t four = row[x] >> 24 | (row[x + 1] >> 24) << 8 |
                                  (row[x + 2] >> 24) << 16 | (row[x + 3] >> 24) << 24;
            std::memcpy(out + x, &four, 4);
        }
    }

    // Within a pixel of the outline the rim is opaque and the fill lies over it, so a pixel with
    // any glyph coverage is the fill colour scaled by that coverage, fully opaque.
    const unsigned red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    std::array<uint32_t, 256> filled;
    filled[0] = 0;
    for (uint32_t c = 1; c < 256; ++c)
        filled[c] =
            scale255(blue, c) | scale255(green, c) << 8 | scale255(red, c) << 16 | 255u << 24;
    std::array<uint8_t, kCellWidth> rim;
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* here = &mCoverage[(y + 1) * kCoverageRow + 1];
        const uint8_t* above = here - kCoverageRow;
        const uint8_t* below = here + kCoverageRow;
        // Outside the glyphs: the coverage of the glyphs grown by one pixel, in black. Whole
        // rows, so that the loop has a fixed length and vectorises.
        for (int x = 0; x < static_cast<int>(kCellWidth); ++x) {
            const uint8_t side =
                std::max(std::max(here[x - 1], here[x + 1]), std::max(above[x], below[x]));
            const uint8_t corner = std::max(std::max(above[x - 1], above[x + 1]),
                                            std::max(below[x - 1], below[x + 1]));
            rim[x] = std::max(
                side, static_cast<uint8_t>(std::max(corner, kDiagonalDrop) - kDiagonalDrop));
        }
        uint8_t* out = dst + y * dstRowBytes;
        for (unsigned x = 0; x < width; ++x) {
            const uint32_t outside = here[x] ? 0u : ~0u;
            const uint32_t value = filled[here[x]] | (uint32_t{rim[x]} << 24 & outside);
            std::memcpy(out + 4 * x, &value, 4);
        }
    }
}

} // namespace Orv
