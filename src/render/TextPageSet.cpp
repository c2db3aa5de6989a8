#include "render/TextPageSet.h"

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
                         uint32 height, TexturePtr& texture, MaterialPtr& material) {
    const String& group = ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    TexturePtr newTexture;
    MaterialPtr newMaterial;
    try {
        newTexture = TextureManager::getSingleton().createManual(
            textureName, group, TEX_TYPE_2D, width, height, 0, PF_BYTE_BGRA, TU_STATIC_WRITE_ONLY);
        newMaterial = MaterialManager::getSingleton().create(materialName, group);
        Pass* pass = newMaterial->getTechnique(0)->getPass(0);
        pass->createTextureUnitState(textureName, 0);
        pass->setSceneBlending(SBT_TRANSPARENT_ALPHA);
        pass->setDepthWriteEnabled(false);
        pass->setDepthCheckEnabled(false);
        pass->setLightingEnabled(false);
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

namespace {

/// Removes a page's resources, unless a host has registered others under their names since.
void removePageResources(const TextPageSet::Page& page) {
    MaterialManager* materials = MaterialManager::getSingletonPtr();
    if (materials && page.material &&
        materials->getByName(page.material->getName()) == page.material)
        materials->remove(page.material->getName());
    TextureManager* textures = TextureManager::getSingletonPtr();
    if (textures && page.texture && textures->getByName(page.texture->getName()) == page.texture)
        textures->remove(page.texture->getName());
}

} // namespace

TextPageSet::TextPageSet(const TexturePtr& texture, const MaterialPtr& material)
    : mWidth(static_cast<uint32>(texture->getWidth())),
      mHeight(static_cast<uint32>(texture->getHeight())) {
    mPages.push_back(
        std::make_unique<Page>(Page{texture, material, ShelfAllocator(mWidth, mHeight)}));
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
        return held;
    } catch (...) {
        mPages[page]->allocator.release(rect);
        throw;
    }
}

TextPageSet::Held* TextPageSet::allocate(LabelUnit* unit, uint32 w, uint32 h, uint64_t pass) {
    mMoved.clear();
    if (w == 0 || h == 0 || w > mWidth || h > mHeight)
        return nullptr;
    PageRect rect;
    // Units come in draw order: while the last rectangle's page has room, the draws that follow
    // keep its material.
    if (mLastPage < mPages.size() && mPages[mLastPage]->allocator.allocate(w, h, rect))
        return hold(unit, mLastPage, rect, pass);
    for (uint32 page = 0; page < mPages.size(); ++page)
        if (page != mLastPage && mPages[page]->allocator.allocate(w, h, rect))
            return hold(unit, page, rect, pass);
    if (mPages.size() < mMaxPages) {
        addPage();
        const uint32 page = getPageCount() - 1;
        if (mPages[page]->allocator.allocate(w, h, rect))
            return hold(unit, page, rect, pass);
    }

    // Every page is full: rectangles not drawn in this pass go back, least recently drawn first
    // (in key order among equals), until one page has room, packed anew if it must be.
    const uint64_t area = uint64_t(w) * h;
    const uint64_t pageArea = uint64_t(mWidth) * mHeight;
    mCandidates.clear();
    for (auto held = mHeld.begin(); held != mHeld.end(); ++held)
        if (held->second.lastPass < pass)
            mCandidates.push_back(held);
    std::sort(mCandidates.begin(), mCandidates.end(), [](HeldMap::iterator a, HeldMap::iterator b) {
        return a->second.lastPass != b->second.lastPass
                   ? a->second.lastPass < b->second.lastPass
                   : std::less<LabelUnit*>()(a->first, b->first);
    });
    std::vector<bool> tried(mPages.size(), false);
    for (std::size_t i = 0; i < mCandidates.size(); ++i) {
        const auto candidate = mCandidates[i];
        if (candidate == mHeld.end())
            continue; // given back by a repack
        const uint32 page = candidate->second.page;
        ShelfAllocator& allocator = mPages[page]->allocator;
        allocator.release(candidate->second.rect);
        mHeld.erase(candidate);
        if (allocator.allocate(w, h, rect))
            return hold(unit, page, rect, pass);
        if (!tried[page] && pageArea - allocator.usedArea() >= area) {
            tried[page] = true;
            // A repack gives back the page's other stale rectangles that no longer fit.
            for (std::size_t j = i + 1; j < mCandidates.size(); ++j)
                if (mCandidates[j]->second.page == page)
                    mCandidates[j] = mHeld.end();
            if (repack(page, w, h, pass, rect))
                return hold(unit, page, rect, pass);
            // Not packed: its stale rectangles stay held; forget only the marks.
            for (auto held = mHeld.begin(); held != mHeld.end(); ++held)
                if (held->second.page == page && held->second.lastPass < pass)
                    mCandidates.push_back(held);
        }
    }
    // Only rectangles of this pass are left: a page with room in holes is packed anew.
    for (uint32 page = 0; page < mPages.size(); ++page)
        if (!tried[page] && pageArea - mPages[page]->allocator.usedArea() >= area &&
            repack(page, w, h, pass, rect))
            return hold(unit, page, rect, pass);
    return nullptr;
}

bool TextPageSet::repack(uint32 page, uint32 w, uint32 h, uint64_t pass, PageRect& out) {
    struct Entry {
        HeldMap::iterator held; ///< mHeld.end() for the new rectangle
        uint32 width, height;
        bool current; ///< drawn in this pass: must fit
        PageRect placed;
        bool fits;
    };
    std::vector<Entry> entries;
    entries.push_back({mHeld.end(), w, h, true, {}, false});
    for (auto held = mHeld.begin(); held != mHeld.end(); ++held)
        if (held->second.page == page)
            entries.push_back({held,
                               held->second.rect.width,
                               held->second.rect.height,
                               held->second.lastPass >= pass,
                               {},
                               false});
    // Tallest first packs shelves best; the ones that must stay go before the others.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.current != b.current)
            return a.current;
        return a.height != b.height ? a.height > b.height : a.width > b.width;
    });
    ShelfAllocator packed(mWidth, mHeight);
    for (Entry& entry : entries) {
        entry.fits = packed.allocate(entry.width, entry.height, entry.placed);
        if (!entry.fits && entry.current)
            return false;
    }

    // Move the pictures: the whole page is copied aside, then each block is put in its place.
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
    for (const Entry& entry : entries) {
        if (!entry.fits || entry.held == mHeld.end())
            continue;
        const PageRect& from = entry.held->second.rect;
        for (uint32 row = 0; row < from.height; ++row)
            std::memcpy(pixels + (entry.placed.y + row) * pitch + std::size_t(entry.placed.x) * 4,
                        mScratch.data() + (from.y + row) * pitch + std::size_t(from.x) * 4,
                        std::size_t(from.width) * 4);
    }
    buffer->unlock();

    mPages[page]->allocator = packed;
    for (const Entry& entry : entries) {
        if (entry.held == mHeld.end()) {
            out = entry.placed;
        } else if (!entry.fits) {
            mHeld.erase(entry.held);
        } else if (entry.placed.x != entry.held->second.rect.x ||
                   entry.placed.y != entry.held->second.rect.y) {
            entry.held->second.rect = entry.placed;
            mMoved.push_back(entry.held->first);
        }
    }
    ++mRepackCount;
    return true;
}

void TextPageSet::release(LabelUnit* unit) {
    auto held = mHeld.find(unit);
    if (held == mHeld.end())
        return;
    mPages[held->second.page]->allocator.release(held->second.rect);
    mHeld.erase(held);
}

void TextPageSet::clear() {
    mHeld.clear();
    for (auto& page : mPages)
        page->allocator.clear();
}

void TextPageSet::dropPages() {
    clear();
    dropPagesFrom(1);
}

void TextPageSet::setMaxPages(uint32 pages) {
    mMaxPages = std::max<uint32>(pages, 1);
    if (mPages.size() <= mMaxPages)
        return;
    for (auto held = mHeld.begin(); held != mHeld.end();)
        held = held->second.page >= mMaxPages ? mHeld.erase(held) : std::next(held);
    dropPagesFrom(mMaxPages);
}

void TextPageSet::addPage() {
    const uint32 number = getPageCount();
    const Page& first = *mPages.front();
    auto page = std::make_unique<Page>(Page{nullptr, nullptr, ShelfAllocator(mWidth, mHeight)});
    const String suffix = "_" + std::to_string(number);
    createPageResources(first.texture->getName() + suffix, first.material->getName() + suffix,
                        mWidth, mHeight, page->texture, page->material);
    try {
        mPages.push_back(std::move(page));
    } catch (...) {
        removePageResources(*page);
        throw;
    }
}

void TextPageSet::dropPagesFrom(uint32 first) {
    while (mPages.size() > std::max<uint32>(first, 1)) {
        removePageResources(*mPages.back());
        mPages.pop_back();
    }
}

} // namespace Orv
