// TextPageSet: the packed mode's pages (page 0 is the render buffer), their textures and materials,
// and which unit holds which rectangle; also the page resources every render buffer is made with.
#include "render/TextPageSet.h"

#include "common/LabelMaterial.h"

#include "Orv/HardwarePixelBuffer.h"
#include "Orv/Material.h"
#include "Orv/MaterialManager.h"
#include "Orv/ResourceGroupManager.h"
#include "Orv/Texture.h"
#include "Orv/TextureManager.h"

#include <algorithm>
#include <cstring>

namespace Orv {

void createPageResources(const String& textureName, const String& materialName, uint32 width,
                         uint32 height, TexturePtr& texture, MaterialPtr& material,
                         PixelFormat format) {
    const String& group = ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    TexturePtr newTexture;
    MaterialPtr newMaterial;
    try {
        newTexture = TextureManager::getSingleton().createManual(
            textureName, group, TEX_TYPE_2D, width, height, 0, format, TU_STATIC_WRITE_ONLY);
        newMaterial = MaterialManager::getSingleton().create(materialName, group);
        setUpLabelPass(newMaterial->getTechnique(0)->getPass(0), textureName);
        newMaterial->load();
    } catch (...) {
        if (newMaterial)
            MaterialManager::getSingleton().remove(materialName);
        if (newTexture)
            TextureManager::getSingleton().remove(textureName);
        throw;
    }
    texture = std::move(newTexture);
    material = std::move(newMaterial);
}

void removePageResources(const TexturePtr& texture, const MaterialPtr& material) {
    MaterialManager* materials = MaterialManager::getSingletonPtr();
    if (materials && material && materials->getByName(material->getName()) == material)
        materials->remove(material->getName());
    TextureManager* textures = TextureManager::getSingletonPtr();
    if (textures && texture && textures->getByName(texture->getName()) == texture)
        textures->remove(texture->getName());
}

TextPageSet::TextPageSet(const TexturePtr& texture, const MaterialPtr& material)
    : mWidth(static_cast<uint32>(texture->getWidth())),
      mHeight(static_cast<uint32>(texture->getHeight())), mTrial(mWidth, mHeight) {
    mPages.push_back(
        std::make_unique<Page>(Page{texture, material, ShelfAllocator(mWidth, mHeight)}));
}

TextPageSet::TextPageSet(TextPageArrays& arrays, TextPageKind firstKind, uint32 width,
                         uint32 height, uint32 maxPages)
    : mArrays(&arrays), mFirstKind(firstKind), mWidth(width), mHeight(height),
      mTrial(width, height) {
    mMaxPages = std::clamp<uint32>(maxPages, 1, TextureManager::MAX_ARRAY_LAYERS);
    addPage(firstKind);
}

TextPageSet::~TextPageSet() {
    dropPagesFrom(1);
}

TextPageSet::Held* TextPageSet::find(LabelUnit* unit) {
    auto held = mHeld.find(unit);
    return held == mHeld.end() ? nullptr : &held->second;
}

TextPageSet::Held* TextPageSet::hold(LabelUnit* unit, uint32 page, const PageRect& rect,
                                     uint64_t pass) {
    try {
        Held* held = &mHeld.emplace(unit, Held{page, rect, pass}).first->second;
        mLastPage = page;
        ++mChanges;
        return held;
    } catch (...) {
        mPages[page]->allocator.release(rect);
        throw;
    }
}

TextPageSet::Held* TextPageSet::allocate(LabelUnit* unit, uint32 w, uint32 h, uint64_t pass,
                                         TextPageKind kind) {
    mMoved.clear();
    if (w == 0 || h == 0 || w > mWidth || h > mHeight)
        return nullptr;
    // Nothing has changed since a rectangle no larger was refused in this pass: no room.
    if (mRefusedPass == pass && mRefusedChanges == mChanges && w >= mRefusedWidth &&
        h >= mRefusedHeight && kind == mRefusedKind)
        return nullptr;
    PageRect rect;
    // Units come in draw order: while the last rectangle's page has room, the draws that follow
    // keep its material.
    if (mLastPage < mPages.size() && takes(mLastPage, kind) &&
        mPages[mLastPage]->allocator.allocate(w, h, rect))
        return hold(unit, mLastPage, rect, pass);
    for (uint32 page = 0; page < mPages.size(); ++page)
        if (page != mLastPage && takes(page, kind) && mPages[page]->allocator.allocate(w, h, rect))
            return hold(unit, page, rect, pass);
    if (mPages.size() < mMaxPages && hasLayerFor(kind)) {
        addPage(kind);
        const uint32 page = getPageCount() - 1;
        if (mPages[page]->allocator.allocate(w, h, rect))
            return hold(unit, page, rect, pass);
    }

    // Every page is full: rectangles not drawn in this pass go back, least recently drawn first
    // (in key order among equals), until one page has room, packed anew if it must be. The
    // order is found once a pass.
    const uint64_t area = uint64_t(w) * h;
    const uint64_t pageArea = uint64_t(mWidth) * mHeight;
    if (mCandidatesPass != pass) {
        mCandidates.clear();
        for (const auto& [key, held] : mHeld)
            if (held.lastPass < pass)
                mCandidates.emplace_back(held.lastPass, key);
        std::sort(
            mCandidates.begin(), mCandidates.end(),
            [](const std::pair<uint64_t, LabelUnit*>& a, const std::pair<uint64_t, LabelUnit*>& b) {
                return a.first != b.first ? a.first < b.first
                                          : std::less<LabelUnit*>()(a.second, b.second);
            });
        mNextCandidate[0] = mNextCandidate[1] = 0;
        mCandidatesPass = pass;
    }
    // Each kind walks the list on its own: a rectangle of the other kind makes no room.
    std::size_t& next = mNextCandidate[int(kind)];
    while (next < mCandidates.size()) {
        auto stale = mHeld.find(mCandidates[next++].second);
        if (stale == mHeld.end() || stale->second.lastPass >= pass ||
            !takes(stale->second.page, kind))
            continue; // given back since, drawn again, or of the other kind
        const uint32 page = stale->second.page;
        ShelfAllocator& allocator = mPages[page]->allocator;
        allocator.release(stale->second.rect);
        mHeld.erase(stale);
        ++mChanges;
        if (allocator.allocate(w, h, rect))
            return hold(unit, page, rect, pass);
        // A repack is worth its copy once it frees room for more than this one picture.
        if (pageArea - allocator.usedArea() >= std::max(area, pageArea / 8) &&
            repack(page, w, h, pass, rect))
            return hold(unit, page, rect, pass);
    }
    // Only rectangles of this pass are left: a page with room in holes is packed anew.
    for (uint32 page = 0; page < mPages.size(); ++page)
        if (takes(page, kind) && pageArea - mPages[page]->allocator.usedArea() >= area &&
            repack(page, w, h, pass, rect))
            return hold(unit, page, rect, pass);
    mRefusedPass = pass;
    mRefusedKind = kind;
    mRefusedChanges = mChanges;
    mRefusedWidth = w;
    mRefusedHeight = h;
    return nullptr;
}

bool TextPageSet::repack(uint32 page, uint32 w, uint32 h, uint64_t pass, PageRect& out) {
    Page& target = *mPages[page];
    // A page that failed for a picture this large and has not changed since fails again.
    if (target.failedChanges == target.allocator.changes() && uint64_t(w) * h >= target.failedArea)
        return false;
    std::vector<RepackEntry>& entries = mRepackEntries;
    entries.clear();
    entries.push_back({nullptr, w, h, true, {}, false});
    for (auto& [key, held] : mHeld)
        if (held.page == page)
            entries.push_back(
                {key, held.rect.width, held.rect.height, held.lastPass >= pass, {}, false});
    // Tallest first packs shelves best; the ones that must stay go before the others.
    std::sort(entries.begin(), entries.end(), [](const RepackEntry& a, const RepackEntry& b) {
        if (a.current != b.current)
            return a.current;
        return a.height != b.height ? a.height > b.height : a.width > b.width;
    });
    ShelfAllocator& packed = mTrial;
    packed.clear();
    for (RepackEntry& entry : entries) {
        entry.fits = packed.allocate(entry.width, entry.height, entry.placed);
        if (!entry.fits && entry.current) {
            target.failedChanges = target.allocator.changes();
            target.failedArea = uint64_t(w) * h;
            return false;
        }
    }

    // Move the pictures: the whole page is copied aside, then each block is put in its place.
    // Layers of arrays keep no CPU copy: their moved units are drawn again.
    if (!mArrays)
        movePictures(page);

    std::swap(target.allocator, packed);
    target.failedChanges = ~uint64_t(0);
    ++mChanges;
    for (const RepackEntry& entry : entries) {
        if (!entry.unit) {
            out = entry.placed;
            continue;
        }
        auto held = mHeld.find(entry.unit);
        if (!entry.fits) {
            mHeld.erase(held);
        } else if (entry.placed.x != held->second.rect.x || entry.placed.y != held->second.rect.y) {
            held->second.rect = entry.placed;
            mMoved.push_back(entry.unit);
        }
    }
    ++mRepackCount;
    return true;
}

void TextPageSet::movePictures(uint32 page) {
    const std::vector<RepackEntry>& entries = mRepackEntries;
    HardwarePixelBufferSharedPtr buffer = mPages[page]->texture->getBuffer(0, 0);
    const PixelBox& box =
        buffer->lock(Box(0, 0, 0, mWidth, mHeight, 1), HardwareBuffer::HBL_NORMAL);
    auto* pixels = static_cast<uint8*>(box.data);
    const std::size_t pitch = box.getRowPitchBytes();
    try {
        mScratch.resize(pitch * mHeight);
    } catch (...) {
        buffer->unlock();
        throw;
    }
    std::memcpy(mScratch.data(), pixels, pitch * mHeight);
    for (const RepackEntry& entry : entries) {
        if (!entry.fits || !entry.unit)
            continue;
        const PageRect& from = mHeld.at(entry.unit).rect;
        for (uint32 row = 0; row < from.height; ++row)
            std::memcpy(pixels + (entry.placed.y + row) * pitch + std::size_t(entry.placed.x) * 4,
                        mScratch.data() + (from.y + row) * pitch + std::size_t(from.x) * 4,
                        std::size_t(from.width) * 4);
    }
    buffer->unlock();
}

void TextPageSet::release(LabelUnit* unit) {
    auto held = mHeld.find(unit);
    if (held == mHeld.end())
        return;
    mPages[held->second.page]->allocator.release(held->second.rect);
    mHeld.erase(held);
    ++mChanges;
}

void TextPageSet::clear() {
    ++mChanges;
    mHeld.clear();
    for (auto& page : mPages)
        page->allocator.clear();
}

void TextPageSet::dropPages() {
    clear();
    dropPagesFrom(1);
}

void TextPageSet::setMaxPages(uint32 pages) {
    if (mArrays) {
        pages = std::clamp<uint32>(pages, 1, TextureManager::MAX_ARRAY_LAYERS);
        // Deeper arrays only where a made one would grow: one held to its bytes stays.
        for (TextPageKind kind : {TextPageKind::Colour, TextPageKind::Coverage}) {
            const uint32 depth = mArrays->getDepth(kind);
            if (depth != 0 && mArrays->depthFor(kind, pages) > depth) {
                remakeArrays(pages);
                return;
            }
        }
    }
    mMaxPages = std::max<uint32>(pages, 1);
    if (mPages.size() <= mMaxPages)
        return;
    for (auto held = mHeld.begin(); held != mHeld.end();)
        held = held->second.page >= mMaxPages ? mHeld.erase(held) : std::next(held);
    dropPagesFrom(mMaxPages);
}

void TextPageSet::remakeArrays(uint32 pages) {
    const uint32 before = mMaxPages;
    ++mChanges;
    mHeld.clear();
    mPages.clear();
    mArrays->clear();
    mMaxPages = pages;
    try {
        addPage(mFirstKind);
    } catch (...) {
        // Arrays as deep as before, which were made before.
        mArrays->clear();
        mMaxPages = before;
        addPage(mFirstKind);
        throw;
    }
}

bool TextPageSet::hasLayerFor(TextPageKind kind) const {
    if (!mArrays)
        return true;
    uint32 pages = 0;
    for (const auto& page : mPages)
        pages += page->kind == kind;
    return pages < mArrays->depthFor(kind, mMaxPages);
}

void TextPageSet::addPage(TextPageKind kind) {
    ++mChanges;
    if (mArrays) {
        uint32 layer = 0;
        for (const auto& page : mPages)
            layer += page->kind == kind;
        // Pages go from the end only, so the layers of a kind are 0 to its count - 1.
        const TextPageArrays::Array& array = mArrays->get(kind, mMaxPages);
        auto page = std::make_unique<Page>(
            Page{array.texture, array.material, ShelfAllocator(mWidth, mHeight)});
        page->layer = layer;
        page->kind = kind;
        mPages.push_back(std::move(page));
        return;
    }
    const uint32 number = getPageCount();
    const Page& first = *mPages.front();
    auto page = std::make_unique<Page>(Page{nullptr, nullptr, ShelfAllocator(mWidth, mHeight)});
    const String suffix = "_" + std::to_string(number);
    createPageResources(first.texture->getName() + suffix, first.material->getName() + suffix,
                        mWidth, mHeight, page->texture, page->material);
    try {
        mPages.push_back(std::move(page));
    } catch (...) {
        removePageResources(page->texture, page->material);
        throw;
    }
}

void TextPageSet::dropPagesFrom(uint32 first) {
    ++mChanges;
    while (mPages.size() > std::max<uint32>(first, 1)) {
        // Layers go with their page; the arrays stay for the pages to come.
        if (!mArrays)
            removePageResources(mPages.back()->texture, mPages.back()->material);
        mPages.pop_back();
    }
}

} // namespace Orv
