// GlyphAtlas: glyph pictures drawn with cairo into coverage or colour pages, their rims grown as
// the packed pictures' outlines are, and the pictures no unit holds let go least recently used
// first.
#include "render/GlyphAtlas.h"

#include "render/GlyphCoverage.h"
#include "render/TextPageSet.h"

#include "Orv/HardwarePixelBuffer.h"
#include "Orv/MaterialManager.h"
#include "Orv/TextureManager.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace Orv {

namespace {

/// Texels around a glyph's ink that its anti-aliased edge may reach.
constexpr int kInkMargin = 1;
/// Lines are placed in Pango units, 1024 a texel.
constexpr double kTexelsPerPangoUnit = 1.0 / 1024.0;

} // namespace

std::size_t GlyphKeyHash::operator()(const GlyphKey& key) const {
    std::size_t h = std::hash<const void*>()(key.font);
    auto mix = [&h](uint64_t v) {
        h ^= std::hash<uint64_t>()(v) + 0x9E3779B97F4A7C15ull + (h << 6);
    };
    mix(key.glyph);
    mix(uint64_t(key.turned) | uint64_t(key.rim) << 8 | uint64_t(key.fillAlpha) << 24);
    mix(key.colour);
    mix(uint64_t(key.line) | uint64_t(key.lineHeight) << 8 | uint64_t(key.phaseX) << 40 |
        uint64_t(key.phaseY) << 52);
    return h;
}

GlyphAtlas::GlyphAtlas(const TexturePtr& buffer, const MaterialPtr& bufferMaterial,
                       uint32_t maxPages, uint32_t pageSize)
    : mMaxPages(std::max<uint32_t>(maxPages, 1)),
      mSize(pageSize ? pageSize : static_cast<uint32_t>(buffer->getWidth())) {
    mPages.push_back(
        std::make_unique<Page>(Page{buffer, bufferMaterial, ShelfAllocator(mSize, mSize), true}));
}

GlyphAtlas::~GlyphAtlas() {
    for (Entry& entry : mEntries)
        if (entry.live && entry.key.font)
            cairo_scaled_font_destroy(entry.key.font);
    while (mPages.size() > 1) {
        removePageResources(mPages.back()->texture, mPages.back()->material);
        mPages.pop_back();
    }
    if (mCairo)
        cairo_destroy(mCairo);
    if (mScratch)
        cairo_surface_destroy(mScratch);
}

uint32_t GlyphAtlas::hold(const GlyphKey& key, uint64_t pass, PangoFont* font) {
    uint32_t index;
    const auto found = mIndex.find(key);
    if (found != mIndex.end()) {
        index = found->second;
    } else {
        index = draw(key, font);
        if (index == kNone)
            return kNone;
    }
    Entry& entry = mEntries[index];
    if (entry.refs++ == 0 && found != mIndex.end())
        unlink(index);
    entry.lastUsed = pass;
    return index;
}

void GlyphAtlas::drop(uint32_t index, uint64_t pass) {
    Entry& entry = mEntries[index];
    entry.lastUsed = std::max(entry.lastUsed, pass);
    if (--entry.refs != 0)
        return;
    // Newest at the end of the list of pictures no unit holds.
    entry.older = mNewest;
    entry.newer = kNone;
    if (mNewest != kNone)
        mEntries[mNewest].newer = index;
    else
        mOldest = index;
    mNewest = index;
}

void GlyphAtlas::unlink(uint32_t index) {
    Entry& entry = mEntries[index];
    (entry.older != kNone ? mEntries[entry.older].newer : mOldest) = entry.newer;
    (entry.newer != kNone ? mEntries[entry.newer].older : mNewest) = entry.older;
    entry.older = entry.newer = kNone;
}

void GlyphAtlas::forget(uint32_t index) {
    Entry& entry = mEntries[index];
    if (entry.refs == 0)
        unlink(index);
    if (entry.rect.width != 0)
        mPages[entry.page]->allocator.release(entry.rect);
    mIndex.erase(entry.key);
    if (entry.key.font)
        cairo_scaled_font_destroy(entry.key.font);
    entry = Entry();
    mFreeEntries.push_back(index);
}

void GlyphAtlas::clear() {
    for (uint32_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].live && mEntries[i].key.font)
            cairo_scaled_font_destroy(mEntries[i].key.font);
    mEntries.clear();
    mFreeEntries.clear();
    mIndex.clear();
    mOldest = mNewest = kNone;
    for (auto& page : mPages)
        page->allocator.clear();
}

void GlyphAtlas::setMaxPages(uint32_t pages) {
    mMaxPages = std::max<uint32_t>(pages, 1);
    if (mPages.size() <= mMaxPages + 1)
        return;
    for (uint32_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].live && mEntries[i].page > mMaxPages)
            forget(i);
    while (mPages.size() > mMaxPages + 1) {
        removePageResources(mPages.back()->texture, mPages.back()->material);
        mPages.pop_back();
    }
}

float GlyphAtlas::pageUse(uint32_t page) const {
    if (page >= mPages.size())
        return 0.0f;
    return static_cast<float>(double(mPages[page]->allocator.usedArea()) / (double(mSize) * mSize));
}

void GlyphAtlas::addPage(bool colour) {
    const Page& first = *mPages.front();
    const String suffix = "_glyphs_" + std::to_string(mPages.size());
    auto page =
        std::make_unique<Page>(Page{nullptr, nullptr, ShelfAllocator(mSize, mSize), colour});
    createPageResources(first.texture->getName() + suffix, first.material->getName() + suffix,
                        mSize, mSize, page->texture, page->material, colour ? PF_BYTE_BGRA : PF_A8);
    try {
        mPages.push_back(std::move(page));
    } catch (...) {
        removePageResources(page->texture, page->material);
        throw;
    }
}

bool GlyphAtlas::findRoom(bool colour, uint32_t w, uint32_t h, uint32_t& page, PageRect& rect) {
    for (page = 0; page < mPages.size(); ++page)
        if (mPages[page]->colour == colour && mPages[page]->allocator.allocate(w, h, rect))
            return true;
    if (mPages.size() <= mMaxPages) {
        addPage(colour);
        page = getPageCount() - 1;
        if (mPages[page]->allocator.allocate(w, h, rect))
            return true;
    }
    // Pictures no unit holds go, least recently used first, until one page has room.
    for (uint32_t index = mOldest; index != kNone;) {
        const uint32_t next = mEntries[index].newer;
        page = mEntries[index].page;
        if (mPages[page]->colour == colour) {
            forget(index);
            if (mPages[page]->allocator.allocate(w, h, rect))
                return true;
        }
        index = next;
    }
    return false;
}

void GlyphAtlas::reserve(uint32_t w, uint32_t h) {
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

uint32_t GlyphAtlas::draw(const GlyphKey& key, PangoFont* font) {
    if (key.isPiece())
        return drawPiece(key);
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
    if (!(ink.width > 0 && ink.height > 0))
        return remember(key, 0, PageRect(), 0, 0, 0, 0);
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
    const double fit = std::min({1.0, double(mSize - 1) / width, double(mSize - 1) / height});
    const uint32_t w = std::max<uint32_t>(1, uint32_t(std::floor(width * fit)));
    const uint32_t h = std::max<uint32_t>(1, uint32_t(std::floor(height * fit)));
    const bool colour = key.rim == 0 && key.colour != 0;

    uint32_t page;
    PageRect rect;
    if (!findRoom(colour, w + 1, h + 1, page, rect))
        return kNone;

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

    upload(page, rect, w, h, colour, drawn, drawnRow);
    return remember(key, page, rect, x0, y0, width, height);
}

void GlyphAtlas::knockOut(uint32_t fillAlpha, const uint8_t* glyph, std::size_t glyphRow,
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

uint32_t GlyphAtlas::drawPiece(const GlyphKey& key) {
    // The solid piece: 3 x 3 opaque texels, its middle sampled. A corner: the top-left corner
    // of a box as the packed pictures round it, c x c texels.
    const uint32_t side = key.glyph == 0 ? 3 : std::max<uint32_t>(key.rim, 1);
    const double radius = key.glyph == 0 ? 0.0 : (key.glyph - 1) / 16.0;
    uint32_t page;
    PageRect rect;
    if (!findRoom(false, side + 1, side + 1, page, rect))
        return kNone;
    mComposed.assign(std::size_t(side) * side * 4, 0);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const uint32_t a =
                key.glyph == 0 ? 255u : boxCoverage(x, y, 4 * side + 4, 4 * side + 4, radius);
            mComposed[(std::size_t(y) * side + x) * 4 + 3] = static_cast<uint8_t>(a);
        }
    upload(page, rect, side, side, false, mComposed.data(), std::size_t(side) * 4);
    return remember(key, page, rect, 0, 0, side, side);
}

void GlyphAtlas::upload(uint32_t page, const PageRect& rect, uint32_t w, uint32_t h, bool colour,
                        const uint8_t* drawn, std::size_t drawnRow) {
    Page& target = *mPages[page];
    HardwarePixelBufferSharedPtr buffer = target.texture->getBuffer(0, 0);
    const PixelBox& box = buffer->lock(Box(rect.x, rect.y, 0, rect.x + w + 1, rect.y + h + 1, 1),
                                       HardwareBuffer::HBL_NO_OVERWRITE);
    auto* pixels = static_cast<uint8_t*>(box.data);
    const std::size_t pitch = box.getRowPitchBytes();
    const std::size_t texel = colour ? 4 : 1;
    for (uint32_t y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(drawn + y * drawnRow);
        uint8_t* out = pixels + y * pitch;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t a = in[x] >> 24;
            if (!colour) {
                out[x] = static_cast<uint8_t>(a);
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
            std::memcpy(out + x * 4, &value, 4);
        }
        std::memset(out + w * texel, 0, texel);
    }
    std::memset(pixels + h * pitch, 0, (w + 1) * texel);
    buffer->unlock();
    mDirty.push_back({page, {rect.x, rect.y, w + 1, h + 1}});
}

uint32_t GlyphAtlas::remember(const GlyphKey& key, uint32_t page, const PageRect& rect, int left,
                              int top, uint32_t width, uint32_t height) {
    uint32_t index;
    if (!mFreeEntries.empty()) {
        index = mFreeEntries.back();
        mFreeEntries.pop_back();
    } else {
        index = static_cast<uint32_t>(mEntries.size());
        mEntries.emplace_back();
    }
    Entry& entry = mEntries[index];
    entry.key = key;
    if (key.font)
        cairo_scaled_font_reference(key.font);
    entry.page = page;
    entry.rect = rect;
    entry.left = static_cast<int16_t>(left);
    entry.top = static_cast<int16_t>(top);
    entry.width = static_cast<uint16_t>(width);
    entry.height = static_cast<uint16_t>(height);
    entry.refs = 0;
    entry.live = true;
    entry.older = entry.newer = kNone;
    mIndex.emplace(key, index);
    ++mDrawnCount;
    return index;
}

} // namespace Orv
