// GlyphAtlas: glyph pictures drawn with cairo into coverage or colour pages, their rims grown as
// the packed pictures' outlines are, and the pictures no unit holds let go least recently used
// first.
#include "render/GlyphAtlas.h"

#include "render/TextPageSet.h"

#include "Orv/HardwarePixelBuffer.h"
#include "Orv/MaterialManager.h"
#include "Orv/TextureManager.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace Orv {

// Keeps one picture for each GlyphKey in pages of texels and shares it among units by a count.
// hold looks the key up in mIndex or has draw find room, upload the picture and remember it. drop
// lowers the count, and at zero the entry joins a list threaded through mEntries from mOldest to
// mNewest, which findRoom consumes from the old end when the pages are full. Entries are linked by
// index because mEntries can move as it grows. Each live entry with a font owns one reference to
// it.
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
    // Box pieces have no font, and forgotten entries have already given theirs back.
    for (Entry& entry : mEntries)
        if (entry.live && entry.key.font)
            cairo_scaled_font_destroy(entry.key.font);
    // Stops at page 0, whose texture and material belong to the caller.
    while (mPages.size() > 1) {
        removePageResources(mPages.back()->texture, mPages.back()->material);
        mPages.pop_back();
    }
}

uint32_t GlyphAtlas::hold(const GlyphKey& key, uint64_t pass, PangoFont* font,
                          const GlyphPicture* painted) {
    uint32_t index;
    const auto found = mIndex.find(key);
    if (found != mIndex.end()) {
        index = found->second;
    } else {
        index = draw(key, font, painted);
        if (index == kNone)
            return kNone;
    }
    Entry& entry = mEntries[index];
    // A picture found with a count of 0 is in the unheld list and must leave it. One just drawn
    // was never linked, and unlinking it would reset both ends of the list and lose the others.
    if (entry.refs++ == 0 && found != mIndex.end())
        unlink(index);
    entry.lastUsed = pass;
    return index;
}

void GlyphAtlas::drop(uint32_t index, uint64_t pass) {
    Entry& entry = mEntries[index];
    // The larger pass wins, so a drop with an earlier pass does not set lastUsed back.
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

// Where the entry has no neighbour on a side, the list's own end is moved instead.
void GlyphAtlas::unlink(uint32_t index) {
    Entry& entry = mEntries[index];
    (entry.older != kNone ? mEntries[entry.older].newer : mOldest) = entry.newer;
    (entry.newer != kNone ? mEntries[entry.newer].older : mNewest) = entry.older;
    entry.older = entry.newer = kNone;
}

void GlyphAtlas::forget(uint32_t index) {
    Entry& entry = mEntries[index];
    // Held entries are not in the list; only unheld ones have links to mend.
    if (entry.refs == 0)
        unlink(index);
    if (entry.rect.width != 0)
        mPages[entry.page]->allocator.release(entry.rect);
    // The key is needed for the erase, so this precedes the reset of the entry below.
    mIndex.erase(entry.key);
    if (entry.key.font)
        cairo_scaled_font_destroy(entry.key.font);
    // The reset clears live, so loops over mEntries pass this slot by until remember reuses it.
    entry = Entry();
    mFreeEntries.push_back(index);
}

// Indices start again from 0 afterwards, so one kept from before would name a different picture or
// none.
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
    // With a maximum of 2, pages 0 to 2 stay and entries from page 3 on are forgotten. This comes
    // before the pages go, because forget gives rectangles back to their allocators.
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
    // A used area of 256 x 256 on a page of 1024 a side gives 0.0625.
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
        // If growing the vector throws, page has not been moved from yet, so the handler can still
        // reach its resources.
        mPages.push_back(std::move(page));
    } catch (...) {
        removePageResources(page->texture, page->material);
        throw;
    }
}

// Tries the existing pages, then a new page, then eviction. When it returns false, all unheld
// pictures of that kind are gone.
bool GlyphAtlas::findRoom(bool colour, uint32_t w, uint32_t h, uint32_t& page, PageRect& rect) {
    for (page = 0; page < mPages.size(); ++page)
        if (mPages[page]->colour == colour && mPages[page]->allocator.allocate(w, h, rect))
            return true;
    // The comparison allows equality because page 0 does not count towards the maximum.
    if (mPages.size() <= mMaxPages) {
        addPage(colour);
        page = getPageCount() - 1;
        if (mPages[page]->allocator.allocate(w, h, rect))
            return true;
    }
    // Pictures no unit holds go, least recently used first, until one page has room.
    for (uint32_t index = mOldest; index != kNone;) {
        // Both the link and the page are read first, since forget resets the entry. Only the page
        // that just gained room is tried again.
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

uint32_t GlyphAtlas::draw(const GlyphKey& key, PangoFont* font, const GlyphPicture* painted) {
    if (key.isPiece())
        return drawPiece(key);
    if (!painted) {
        mPainter.paint(key, font, mSize, mPicture);
        painted = &mPicture;
    }
    // A glyph without ink (a space) has an empty picture that takes no room and shows nothing.
    if (painted->width == 0)
        return remember(key, 0, PageRect(), 0, 0, 0, 0);
    uint32_t page;
    PageRect rect;
    // The extra texel each way is the gutter: a 20 x 30 picture takes 21 x 31. Room goes by the
    // drawn size, while the entry records the size covered on the unit's picture.
    if (!findRoom(painted->colour, painted->drawnWidth + 1, painted->drawnHeight + 1, page, rect))
        return kNone;
    placeOrGiveBack(page, rect, *painted);
    return remember(key, page, rect, painted->left, painted->top, painted->width, painted->height);
}

uint32_t GlyphAtlas::drawPiece(const GlyphKey& key) {
    // The solid piece: 3 x 3 opaque texels, its middle sampled. A corner: the top-left corner
    // of a box as the packed pictures round it, c x c texels.
    const uint32_t side = key.glyph == 0 ? 3 : std::max<uint32_t>(key.rim, 1);
    // The glyph number carries the radius in sixteenths plus one, leaving 0 for the solid piece:
    // 41 gives 2.5 texels.
    const double radius = key.glyph == 0 ? 0.0 : (key.glyph - 1) / 16.0;
    uint32_t page;
    PageRect rect;
    if (!findRoom(false, side + 1, side + 1, page, rect))
        return kNone;
    mPicture.colour = false;
    mPicture.drawnWidth = mPicture.drawnHeight = side;
    mPicture.texels.resize(std::size_t(side) * side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
            mPicture.texels[std::size_t(y) * side + x] = static_cast<uint8_t>(
                key.glyph == 0 ? 255u : boxCoverage(x, y, 4 * side + 4, 4 * side + 4, radius));
    placeOrGiveBack(page, rect, mPicture);
    return remember(key, page, rect, 0, 0, side, side);
}

void GlyphAtlas::placeOrGiveBack(uint32_t page, const PageRect& rect, const GlyphPicture& picture) {
    try {
        upload(page, rect, picture);
    } catch (...) {
        // No entry records the rectangle yet, so nothing else could return it.
        mPages[page]->allocator.release(rect);
        throw;
    }
}

// The picture's kind must match the page's, as findRoom was asked for; it decides the bytes a
// texel takes.
void GlyphAtlas::upload(uint32_t page, const PageRect& rect, const GlyphPicture& picture) {
    Page& target = *mPages[page];
    const uint32_t w = picture.drawnWidth, h = picture.drawnHeight;
    HardwarePixelBufferSharedPtr buffer = target.texture->getBuffer(0, 0);
    const PixelBox& box = buffer->lock(Box(rect.x, rect.y, 0, rect.x + w + 1, rect.y + h + 1, 1),
                                       HardwareBuffer::HBL_NO_OVERWRITE);
    auto* pixels = static_cast<uint8_t*>(box.data);
    const std::size_t pitch = box.getRowPitchBytes();
    const std::size_t texel = picture.colour ? 4 : 1;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* out = pixels + y * pitch;
        std::memcpy(out, picture.texels.data() + std::size_t(y) * w * texel, w * texel);
        // The rectangle may have held an evicted picture, whose old texels would otherwise show at
        // the filtered edge.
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
    // The key compares fonts by address; holding a reference keeps that address from passing to
    // another font while the entry lives.
    if (key.font)
        cairo_scaled_font_reference(key.font);
    entry.page = page;
    entry.rect = rect;
    entry.left = static_cast<int16_t>(left);
    entry.top = static_cast<int16_t>(top);
    entry.width = static_cast<uint16_t>(width);
    entry.height = static_cast<uint16_t>(height);
    // Unheld yet in no list; hold raises the count straight away.
    entry.refs = 0;
    entry.live = true;
    entry.older = entry.newer = kNone;
    mIndex.emplace(key, index);
    ++mDrawnCount;
    return index;
}

} // namespace Orv
