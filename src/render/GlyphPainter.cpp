// GlyphPainter: a glyph, its rim grown as the packed pictures' outlines are, a missing glyph's
// hex box or a line, drawn with cairo and turned into page texels.
#include "render/GlyphPainter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orv {

namespace {

/// Texels around a glyph's ink that its anti-aliased edge may reach.
constexpr int kInkMargin = 1;
/// Lines are placed in Pango units, 1024 a texel.
constexpr double kTexelsPerPangoUnit = 1.0 / 1024.0;

} // namespace

GlyphPainter::~GlyphPainter() {
    if (mCairo)
        cairo_destroy(mCairo);
    if (mScratch)
        cairo_surface_destroy(mScratch);
}

void GlyphPainter::reserve(uint32_t w, uint32_t h) {
    const bool fits = mScratch && uint32_t(cairo_image_surface_get_width(mScratch)) >= w &&
                      uint32_t(cairo_image_surface_get_height(mScratch)) >= h;
    if (!fits) {
        if (mScratch) {
            w = std::max(w, uint32_t(cairo_image_surface_get_width(mScratch)));
            h = std::max(h, uint32_t(cairo_image_surface_get_height(mScratch)));
        }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
        cairo_t* cr = cairo_create(surface);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            throw std::bad_alloc();
        }
        if (mCairo)
            cairo_destroy(mCairo);
        if (mScratch)
            cairo_surface_destroy(mScratch);
        mScratch = surface;
        mCairo = cr;
    }
    cairo_surface_flush(mScratch);
    std::memset(cairo_image_surface_get_data(mScratch), 0,
                std::size_t(cairo_image_surface_get_stride(mScratch)) *
                    std::size_t(cairo_image_surface_get_height(mScratch)));
    cairo_surface_mark_dirty(mScratch);
}

void GlyphPainter::paint(const GlyphKey& key, PangoFont* font, uint32_t pageSize,
                         GlyphPicture& out) {
    // The ink box about the pen origin as drawn: turned with vertical text, grown by the edge's
    // anti-aliasing and the rim. A line is its rectangle from the origin's texel.
    cairo_glyph_t glyph{key.glyph, 0.0, 0.0};
    cairo_text_extents_t ink{};
    const bool missing = !key.line && (key.glyph & PANGO_GLYPH_UNKNOWN_FLAG) && font;
    if (key.line) {
        ink.x_bearing = key.phaseX * kTexelsPerPangoUnit;
        ink.y_bearing = key.phaseY * kTexelsPerPangoUnit;
        ink.width = key.glyph * kTexelsPerPangoUnit;
        ink.height = key.lineHeight * kTexelsPerPangoUnit;
    } else if (missing) {
        PangoRectangle box;
        pango_font_get_glyph_extents(font, key.glyph, &box, nullptr);
        ink.x_bearing = box.x * kTexelsPerPangoUnit;
        ink.y_bearing = box.y * kTexelsPerPangoUnit;
        ink.width = box.width * kTexelsPerPangoUnit;
        ink.height = box.height * kTexelsPerPangoUnit;
    } else {
        cairo_scaled_font_glyph_extents(key.font, &glyph, 1, &ink);
    }
    // A glyph without ink (a space) has an empty picture that takes no room and shows nothing.
    out.left = out.top = 0;
    out.width = out.height = out.drawnWidth = out.drawnHeight = 0;
    out.colour = false;
    out.texels.clear();
    if (!(ink.width > 0 && ink.height > 0))
        return;
    double left = ink.x_bearing, top = ink.y_bearing;
    double right = ink.x_bearing + ink.width, bottom = ink.y_bearing + ink.height;
    if (key.turned) {
        // Glyph point (x, y) lies at (-y, x).
        const double turnedLeft = -bottom, turnedRight = -top;
        top = left;
        bottom = right;
        left = turnedLeft;
        right = turnedRight;
    }
    const float rimWidth = key.rim / 16.0f;
    const int margin = kInkMargin + static_cast<int>(std::ceil(rimWidth));
    const int x0 = static_cast<int>(std::floor(left)) - margin;
    const int y0 = static_cast<int>(std::floor(top)) - margin;
    const int x1 = static_cast<int>(std::ceil(right)) + margin;
    const int y1 = static_cast<int>(std::ceil(bottom)) + margin;
    const uint32_t width = uint32_t(std::max(x1 - x0, 1)), height = uint32_t(std::max(y1 - y0, 1));
    // A picture larger than a page is drawn scaled into the largest box that fits it and its
    // gutter, and shown at its own size.
    const double fit = std::min({1.0, double(pageSize - 1) / width, double(pageSize - 1) / height});
    const uint32_t w = std::max<uint32_t>(1, uint32_t(std::floor(width * fit)));
    const uint32_t h = std::max<uint32_t>(1, uint32_t(std::floor(height * fit)));
    const bool colour = key.rim == 0 && key.colour != 0;

    reserve(w, h);
    cairo_save(mCairo);
    cairo_scale(mCairo, fit, fit);
    cairo_translate(mCairo, -x0, -y0);
    if (key.turned)
        cairo_rotate(mCairo, M_PI / 2);
    // Colour fonts draw their plain glyphs in the fill colour (the key's, less its marker bit);
    // coverage pictures take the colour from their vertices.
    const uint32_t fill = key.colour & 0xFFFFFF;
    if (colour)
        cairo_set_source_rgb(mCairo, (fill & 0xFF) / 255.0, ((fill >> 8) & 0xFF) / 255.0,
                             ((fill >> 16) & 0xFF) / 255.0);
    else
        cairo_set_source_rgb(mCairo, 0.0, 0.0, 0.0);
    if (key.line) {
        cairo_rectangle(mCairo, ink.x_bearing, ink.y_bearing, ink.width, ink.height);
        cairo_fill(mCairo);
    } else if (missing) {
        // Pango's box of the code point's hex digits, as its renderer draws it in a layout.
        PangoGlyphString* alone = pango_glyph_string_new();
        pango_glyph_string_set_size(alone, 1);
        PangoRectangle logical;
        pango_font_get_glyph_extents(font, key.glyph, nullptr, &logical);
        alone->glyphs[0].glyph = key.glyph;
        alone->glyphs[0].geometry = {logical.width, 0, 0};
        alone->glyphs[0].attr.is_cluster_start = 1;
        alone->log_clusters[0] = 0;
        cairo_move_to(mCairo, 0.0, 0.0);
        pango_cairo_show_glyph_string(mCairo, font, alone);
        pango_glyph_string_free(alone);
    } else {
        cairo_set_scaled_font(mCairo, key.font);
        cairo_show_glyphs(mCairo, &glyph, 1);
    }
    cairo_restore(mCairo);
    cairo_surface_flush(mScratch);
    const uint8_t* drawn = cairo_image_surface_get_data(mScratch);
    std::size_t drawnRow = std::size_t(cairo_image_surface_get_stride(mScratch));
    if (key.rim) {
        // The rim is the glyph's coverage grown as a packed picture's outline grows, opaque
        // under the glyph: the alpha of the outline the composer lays under a black glyph.
        TextStyle style;
        style.outlineColour = 0xFFFFFF;
        style.outlineWidthPx = rimWidth;
        mComposed.resize(std::size_t(w) * h * 4);
        mComposer.compose(style, drawn, drawnRow, w, h, w, h, mComposed.data(), std::size_t(w) * 4);
        if (key.fillAlpha < 255)
            knockOut(key.fillAlpha, drawn, drawnRow, w, h);
        drawn = mComposed.data();
        drawnRow = std::size_t(w) * 4;
    }

    out.left = x0;
    out.top = y0;
    out.width = width;
    out.height = height;
    out.drawnWidth = w;
    out.drawnHeight = h;
    out.colour = colour;
    const std::size_t texel = colour ? 4 : 1;
    out.texels.resize(std::size_t(w) * h * texel);
    for (uint32_t y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(drawn + y * drawnRow);
        uint8_t* row = out.texels.data() + std::size_t(y) * w * texel;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t a = in[x] >> 24;
            if (!colour) {
                row[x] = static_cast<uint8_t>(a);
                continue;
            }
            // Straight alpha, as every page holds it.
            uint32_t value = 0;
            if (a) {
                auto channel = [a](uint32_t c) {
                    return std::min<uint32_t>(255, (c * 255 + a / 2) / a);
                };
                value = channel(in[x] & 0xFF) | channel((in[x] >> 8) & 0xFF) << 8 |
                        channel((in[x] >> 16) & 0xFF) << 16 | a << 24;
            }
            std::memcpy(row + x * 4, &value, 4);
        }
    }
}

void GlyphPainter::knockOut(uint32_t fillAlpha, const uint8_t* glyph, std::size_t glyphRow,
                            uint32_t w, uint32_t h) {
    // The packed picture's outline under a fill of coverage c is rim x (1 - c); the fill, at
    // alpha fillAlpha, is blended over the rim and lets rim x (1 - fillAlpha x c) of it through.
    for (uint32_t y = 0; y < h; ++y) {
        const auto* coverage = reinterpret_cast<const uint32_t*>(glyph + y * glyphRow);
        uint8_t* rim = mComposed.data() + std::size_t(y) * w * 4;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = coverage[x] >> 24;
            if (c == 0)
                continue;
            // Above 0, as fillAlpha is below 255.
            const uint32_t through = 255 * 255 - fillAlpha * c;
            const uint32_t kept = rim[x * 4 + 3] * (255 - c) * 255;
            rim[x * 4 + 3] =
                static_cast<uint8_t>(std::min<uint32_t>(255, (kept + through / 2) / through));
        }
    }
}

} // namespace Orv
