// The glyph mode's store: a unit laid out as the packed mode lays it out, its glyphs held in the
// atlas as background slices, rims and fills, and units not drawn lately giving theirs back when
// the atlas is full.
#include "render/GlyphAtlasStore.h"

#include "render/LabelTreeAccess.h"
#include "render/ObjectRenderState.h"
#include "render/TextDrawPool.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace Orv {

namespace {

/// The key of a background piece: font null, glyph 0 the solid piece, else a corner of that
/// many sixteenths of a texel's radius, plus one.
constexpr uint32_t kSolidPiece = 0;

void setColour(uint8 (&out)[4], unsigned long colour, uint8 alpha) {
    out[0] = static_cast<uint8>(colour & 0xFF);
    out[1] = static_cast<uint8>((colour >> 8) & 0xFF);
    out[2] = static_cast<uint8>((colour >> 16) & 0xFF);
    out[3] = alpha;
}

/// The texel cairo puts a glyph's pen origin at: its image surfaces round glyph positions to
/// whole pixels, so a glyph looks the same at every position and needs no sub-pixel phase.
int penTexel(double at) {
    return static_cast<int>(std::floor(at + 0.5));
}

/// New units laid out together: enough to keep the threads busy, few enough that their plans
/// stay small.
constexpr std::size_t kUnitRun = 512;

/// Pango units a texel.
constexpr int32_t kPangoUnits = 1024;

int32_t floorDivide(int32_t value, int32_t by) {
    return value / by - (value % by < 0 ? 1 : 0);
}

/// The key's rim: the outline's width in sixteenths of a texel, at least one.
uint16_t rimKey(const TextStyle& style) {
    return static_cast<uint16_t>(std::max(1L, std::lround(double(style.outlineWidthPx) * 16.0)));
}

} // namespace

GlyphAtlasStore::GlyphAtlasStore(TextStoreContext& context, uint32 pageSize)
    : TextStore(context),
      mAtlas(context.buffer, context.bufferMaterial, context.maxPages, pageSize) {}

GlyphAtlasStore::~GlyphAtlasStore() = default;

TextFrame GlyphAtlasStore::frame(const LabelUnit& unit) const {
    return TextFrame::fitted(static_cast<uint32>(mContext.buffer->getWidth()) - 1,
                             static_cast<uint32>(mContext.buffer->getHeight()) - 1,
                             unit.getWrapWidth() * mContext.textScale);
}

void GlyphAtlasStore::takeDirty() {
    for (const GlyphAtlas::Dirty& d : mAtlas.dirty())
        mContext.dirtyRects->push_back({d.page, d.rect.x, d.rect.y, d.rect.width, d.rect.height});
    mAtlas.dirty().clear();
}

bool GlyphAtlasStore::acquire(LabelUnit& unit, const TextDrawJob*) {
    return acquirePlanned(unit, nullptr);
}

bool GlyphAtlasStore::acquirePlanned(LabelUnit& unit, const UnitJob* job) {
    const auto found = mHeld.find(&unit);
    if (found != mHeld.end()) {
        found->second.lastPass = mContext.pass;
        return true;
    }
    TextCellSize size;
    const std::vector<Planned>* planned;
    if (job) {
        size = job->size;
        planned = &job->planned;
    } else {
        size = shape(unit);
        plan(unit, size, *mContext.rasteriser, mScratch, mPlanned);
        planned = &mPlanned;
    }
    bool built;
    try {
        built = build(unit, size, *planned);
    } catch (...) {
        // An atlas page that could not be made: what the unit took goes back.
        dropAll(mBuilt, mContext.pass);
        mBuilt.clear();
        takeDirty();
        throw;
    }
    takeDirty();
    if (!built)
        return false;
    try {
        mHeld.emplace(&unit, Held{mBuilt, mContext.pass});
    } catch (...) {
        dropAll(mBuilt, mContext.pass);
        throw;
    }
    // The texture rectangles are the quads' (quads()), not the unit's render state's.
    UnitRenderState& drawn = renderState(unit);
    drawn.width = size.width;
    drawn.height = size.height;
    drawn.sizeKnown = true;
    markExtentStale(*unit.getParentObject());
    ++mContext.rasterised;
    return true;
}

void GlyphAtlasStore::plan(const LabelUnit& unit, const TextCellSize& size,
                           TextRasteriser& rasteriser, PlanScratch& scratch,
                           std::vector<Planned>& out) {
    out.clear();
    std::vector<LaidOutGlyph>& glyphs = scratch.glyphs;
    rasteriser.laidOutGlyphs(glyphs);
    rasteriser.laidOutLines(scratch.lines);
    const TextStyle& style = rasteriser.laidOutStyle();
    const bool turned = rasteriser.laidOutVertical();

    if (style.background && rasteriser.laidOutDrawn()) {
        // Nine slices: four corners of one rounded picture, mirrored, and the edges and middle
        // stretched from a solid piece; the corners reach as far as the packed picture rounds.
        const int w = int(size.width), h = int(size.height);
        const double radius = std::clamp(double(style.cornerRadiusPx), 0.0,
                                         std::max(0.0, std::min(double(w), double(h)) - 2.0) / 2.0);
        const int c = std::min({int(std::ceil(radius)) + 2, w / 2, h / 2});
        Placed piece{};
        setColour(piece.colour, style.backgroundColour, style.backgroundAlpha);
        GlyphKey corner;
        corner.glyph = 1 + static_cast<uint32_t>(std::lround(radius * 16.0));
        corner.rim = static_cast<uint16_t>(c); // the corner's side in texels
        GlyphKey solid;
        solid.glyph = kSolidPiece;
        const int xs[3] = {0, c, w - c}, ws[3] = {c, w - 2 * c, c};
        const int ys[3] = {0, c, h - c}, hs[3] = {c, h - 2 * c, c};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                if (ws[column] <= 0 || hs[row] <= 0)
                    continue;
                piece.x = static_cast<int16_t>(xs[column]);
                piece.y = static_cast<int16_t>(ys[row]);
                piece.width = static_cast<int16_t>(ws[column]);
                piece.height = static_cast<int16_t>(hs[row]);
                const bool isCorner = row != 1 && column != 1;
                if (isCorner) {
                    // The picture is the top-left corner; the others mirror it.
                    if (column == 2)
                        piece.width = static_cast<int16_t>(-piece.width);
                    if (row == 2)
                        piece.height = static_cast<int16_t>(-piece.height);
                }
                out.push_back({isCorner ? corner : solid, piece, nullptr});
            }
    }
    // Rims of the whole unit before its fills, so that no rim lies over a neighbour's fill.
    const bool rims = style.outlineWidthPx > 0.0f;
    for (int layer = rims ? 0 : 1; layer < 2; ++layer) {
        for (const LaidOutGlyph& glyph : glyphs) {
            GlyphKey key;
            key.font = glyph.font;
            key.glyph = glyph.glyph;
            key.turned = turned;
            Placed placed{};
            placed.x = static_cast<int16_t>(penTexel(glyph.x));
            placed.y = static_cast<int16_t>(penTexel(glyph.y));
            const uint8 fillAlpha =
                glyph.spanColour && !glyph.colourFont
                    ? static_cast<uint8>((unsigned(glyph.alpha) * style.fillAlpha + 127) / 255)
                    : style.fillAlpha;
            if (layer == 0) {
                key.rim = rimKey(style);
                key.fillAlpha = fillAlpha;
                setColour(placed.colour, style.outlineColour, style.outlineAlpha);
            } else if (glyph.colourFont) {
                // In their own colours; the font's plain glyphs in the fill colour.
                key.colour =
                    (glyph.spanColour ? glyph.colour : LabelTreeAccess::colour(unit)) | 0x1000000u;
                setColour(placed.colour, 0xFFFFFF, fillAlpha);
            } else if (glyph.spanColour) {
                setColour(placed.colour, glyph.colour, fillAlpha);
            } else {
                setColour(placed.colour, LabelTreeAccess::colour(unit), style.fillAlpha);
            }
            out.push_back({key, placed, glyph.pangoFont});
        }
        // Underlines and strike-through lines as the glyphs: a picture of each rectangle at its
        // fraction of a texel, rimmed as they are.
        for (const RecordedLine& line : scratch.lines) {
            GlyphKey key;
            key.line = true;
            key.glyph = static_cast<uint32_t>(line.width);
            key.lineHeight = static_cast<uint32_t>(line.height);
            const int32_t texelX = floorDivide(line.x, kPangoUnits);
            const int32_t texelY = floorDivide(line.y, kPangoUnits);
            key.phaseX = static_cast<uint16_t>(line.x - texelX * kPangoUnits);
            key.phaseY = static_cast<uint16_t>(line.y - texelY * kPangoUnits);
            Placed placed{};
            placed.x = static_cast<int16_t>(texelX);
            placed.y = static_cast<int16_t>(texelY);
            const uint8 fillAlpha =
                static_cast<uint8>((unsigned(line.alpha) * style.fillAlpha + 127) / 255);
            if (layer == 0) {
                key.rim = rimKey(style);
                key.fillAlpha = fillAlpha;
                setColour(placed.colour, style.outlineColour, style.outlineAlpha);
            } else {
                setColour(placed.colour,
                          line.spanColour ? line.colour : LabelTreeAccess::colour(unit), fillAlpha);
            }
            out.push_back({key, placed, nullptr});
        }
    }
}

bool GlyphAtlasStore::build(const LabelUnit& unit, const TextCellSize& size,
                            const std::vector<Planned>& planned) {
    mBuilt.clear();
    for (const Planned& quad : planned) {
        const GlyphPicture* painted = nullptr;
        if (!mPainted.empty()) {
            const auto found = mPainted.find(quad.key);
            painted = found != mPainted.end() ? &found->second : nullptr;
        }
        if (!place(unit, quad.key, quad.placed, quad.font, painted))
            return false;
    }
    if (mBuilt.empty()) {
        // Nothing to show (no glyphs, an unknown family): a clear quad over the unit's box, so
        // that it is drawn and picked as the packed mode's clear picture is.
        GlyphKey solid;
        solid.glyph = kSolidPiece;
        Placed clear{};
        clear.width = static_cast<int16_t>(size.width);
        clear.height = static_cast<int16_t>(size.height);
        return place(unit, solid, clear);
    }
    return true;
}

bool GlyphAtlasStore::place(const LabelUnit& unit, const GlyphKey& key, Placed placed,
                            PangoFont* font, const GlyphPicture* painted) {
    uint32 entry = mAtlas.hold(key, mContext.pass, font, painted);
    while (entry == GlyphAtlas::kNone && releaseStale(unit))
        entry = mAtlas.hold(key, mContext.pass, font, painted);
    if (entry == GlyphAtlas::kNone) {
        dropAll(mBuilt, mContext.pass);
        mBuilt.clear();
        return false;
    }
    const GlyphAtlas::Entry& picture = mAtlas.entry(entry);
    if (!key.isPiece() && picture.width == 0) {
        // Nothing to draw; the atlas keeps the empty picture, so that it is not looked at again.
        mAtlas.drop(entry, mContext.pass);
        return true;
    }
    placed.entry = entry;
    if (!key.isPiece()) {
        placed.x = static_cast<int16_t>(placed.x + picture.left);
        placed.y = static_cast<int16_t>(placed.y + picture.top);
        placed.width = static_cast<int16_t>(picture.width);
        placed.height = static_cast<int16_t>(picture.height);
    }
    mBuilt.push_back(placed);
    return true;
}

bool GlyphAtlasStore::releaseStale(const LabelUnit& keep) {
    const uint64_t pass = mContext.pass;
    if (mCandidatesPass != pass) {
        mCandidates.clear();
        for (const auto& [unit, held] : mHeld)
            if (held.lastPass < pass)
                mCandidates.emplace_back(held.lastPass, unit);
        std::sort(mCandidates.begin(), mCandidates.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first
                                      : std::less<const LabelUnit*>()(a.second, b.second);
        });
        mNextCandidate = 0;
        mCandidatesPass = pass;
    }
    while (mNextCandidate < mCandidates.size()) {
        const LabelUnit* unit = mCandidates[mNextCandidate++].second;
        const auto held = mHeld.find(unit);
        if (unit == &keep || held == mHeld.end() || held->second.lastPass >= pass)
            continue; // given back since, or drawn again
        dropAll(held->second.quads, held->second.lastPass);
        mHeld.erase(held);
        return true;
    }
    return false;
}

void GlyphAtlasStore::dropAll(const std::vector<Placed>& quads, uint64_t pass) {
    for (const Placed& placed : quads)
        mAtlas.drop(placed.entry, pass);
}

void GlyphAtlasStore::release(LabelUnit& unit) {
    const auto held = mHeld.find(&unit);
    if (held == mHeld.end())
        return;
    dropAll(held->second.quads, held->second.lastPass);
    mHeld.erase(held);
}

void GlyphAtlasStore::releaseAll() {
    mHeld.clear();
    mAtlas.clear();
}

void GlyphAtlasStore::maxPagesChanged() {
    releaseAll();
    mAtlas.setMaxPages(mContext.maxPages);
}

void GlyphAtlasStore::keepDrawn(const std::vector<LabelObject*>& listed, uint32 kept) {
    for (uint32 i = 0; i < kept; ++i)
        for (const auto& unitEntry : LabelTreeAccess::units(*listed[i])) {
            const auto held = mHeld.find(unitEntry.second);
            if (held != mHeld.end())
                held->second.lastPass = mContext.pass;
        }
}

uint32 GlyphAtlasStore::quads(const LabelUnit& unit, TextQuad* out, uint32 room) const {
    const auto held = mHeld.find(&unit);
    if (held == mHeld.end())
        return 0;
    const std::vector<Placed>& placed = held->second.quads;
    const uint32 count = static_cast<uint32>(placed.size());
    const float texel = 1.0f / static_cast<float>(mAtlas.getPageSize());
    for (uint32 i = 0; i < std::min(count, room); ++i) {
        const Placed& p = placed[i];
        const GlyphAtlas::Entry& picture = mAtlas.entry(p.entry);
        TextQuad& quad = out[i];
        const float x = p.x, y = p.y;
        quad.left = x;
        quad.top = y;
        quad.right = x + static_cast<float>(std::abs(p.width));
        quad.bottom = y + static_cast<float>(std::abs(p.height));
        const float px = static_cast<float>(picture.rect.x),
                    py = static_cast<float>(picture.rect.y);
        if (picture.key.isPiece() && picture.key.glyph == kSolidPiece) {
            // The middle of the solid piece, however far it is stretched.
            quad.texLeft = quad.texRight = (px + 1.5f) * texel;
            quad.texTop = quad.texBottom = (py + 1.5f) * texel;
        } else {
            // The picture without its gutter; a mirrored piece runs backwards.
            const float right = px + static_cast<float>(picture.rect.width - 1);
            const float bottom = py + static_cast<float>(picture.rect.height - 1);
            quad.texLeft = (p.width < 0 ? right : px) * texel;
            quad.texRight = (p.width < 0 ? px : right) * texel;
            quad.texTop = (p.height < 0 ? bottom : py) * texel;
            quad.texBottom = (p.height < 0 ? py : bottom) * texel;
        }
        quad.page = picture.page;
        std::copy(std::begin(p.colour), std::end(p.colour), quad.colour);
    }
    return count;
}

void GlyphAtlasStore::prepare(const std::vector<LabelObject*>& drawOrder,
                              std::vector<const LabelUnit*>& waiting) {
    // A pass without new units (a steady one) takes the plain path, which keeps no runs.
    bool anyNew = false;
    for (std::size_t i = 0; mContext.pool && !anyNew && i < drawOrder.size(); ++i)
        for (const auto& unitEntry : LabelTreeAccess::units(*drawOrder[i]))
            if (LabelTreeAccess::isVisibleText(*unitEntry.second) &&
                !mHeld.count(unitEntry.second)) {
                anyNew = true;
                break;
            }
    if (anyNew)
        prepareInPool(drawOrder, waiting);
    else
        TextStore::prepare(drawOrder, waiting);
}

void GlyphAtlasStore::layOut(unsigned worker, TextRasteriser& rasteriser, std::size_t index) {
    UnitJob& job = mJobs[index];
    try {
        const TextDrawJob& text = job.text;
        job.size = rasteriser.shape(text.words, text.fontName, text.emSizePx, text.frame,
                                    text.style, text.layout);
        plan(*job.unit, job.size, rasteriser, mThreadScratch[worker], job.planned);
        for (const Planned& quad : job.planned) {
            cairo_scaled_font_t* font = quad.key.font;
            if (font && std::find(job.fonts.begin(), job.fonts.end(), font) == job.fonts.end()) {
                job.fonts.push_back(font);
                cairo_scaled_font_reference(font);
            }
            // The Pango font is this thread's: a missing glyph's box is drawn here.
            if (font && (quad.key.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
                job.missing.emplace_back(quad.key, GlyphPicture());
                mPainters[worker]->paint(quad.key, quad.font, mAtlas.getPageSize(),
                                         job.missing.back().second);
            }
        }
    } catch (...) {
        job.error = std::current_exception();
    }
    for (Planned& quad : job.planned)
        quad.font = nullptr;
}

void GlyphAtlasStore::prepareInPool(const std::vector<LabelObject*>& drawOrder,
                                    std::vector<const LabelUnit*>& waiting) {
    TextDrawPool& pool = *mContext.pool;
    while (mPainters.size() < pool.getThreadCount())
        mPainters.push_back(std::make_unique<GlyphPainter>());
    mThreadScratch.resize(std::max<std::size_t>(mThreadScratch.size(), pool.getThreadCount()));
    auto letGo = [this] {
        for (UnitJob& job : mJobs)
            for (cairo_scaled_font_t* font : job.fonts)
                cairo_scaled_font_destroy(font);
        mJobs.clear();
        mPainted.clear();
        mToPaint.clear();
    };
    try {
        for (std::size_t first = 0; first < drawOrder.size();) {
            // The run's units without pictures, as prepare would reach them.
            letGo();
            mFirstJob.clear();
            std::size_t end = first;
            for (; end < drawOrder.size() && mJobs.size() < kUnitRun; ++end) {
                mFirstJob.push_back(mJobs.size());
                for (const auto& unitEntry : LabelTreeAccess::units(*drawOrder[end])) {
                    LabelUnit* unit = unitEntry.second;
                    if (!LabelTreeAccess::isVisibleText(*unit) || mHeld.count(unit))
                        continue;
                    UnitJob job{};
                    job.unit = unit;
                    job.text = drawJobOf(*unit);
                    mJobs.push_back(std::move(job));
                }
            }
            mFirstJob.push_back(mJobs.size());
            pool.run(mJobs.size(),
                     [this](unsigned worker, TextRasteriser& rasteriser, std::size_t index) {
                         layOut(worker, rasteriser, index);
                     });

            // Each picture the atlas lacks now, drawn once; one that an earlier unit of the run
            // makes room for by letting it go is drawn again as it is placed.
            for (UnitJob& job : mJobs) {
                if (job.error)
                    continue;
                for (auto& [key, picture] : job.missing)
                    mPainted.emplace(key, std::move(picture));
                for (const Planned& quad : job.planned)
                    if (!quad.key.isPiece() && !mAtlas.has(quad.key)) {
                        const auto added = mPainted.try_emplace(quad.key);
                        if (added.second)
                            mToPaint.push_back(&*added.first);
                    }
            }
            mPaintFailed.assign(mToPaint.size(), 0);
            pool.run(mToPaint.size(), [this](unsigned worker, TextRasteriser&, std::size_t index) {
                try {
                    mPainters[worker]->paint(mToPaint[index]->first, nullptr, mAtlas.getPageSize(),
                                             mToPaint[index]->second);
                } catch (...) {
                    mPaintFailed[index] = 1;
                }
            });
            // Those are drawn as they are placed, failing as they would alone.
            for (std::size_t i = 0; i < mToPaint.size(); ++i)
                if (mPaintFailed[i])
                    mPainted.erase(mToPaint[i]->first);

            // Placed as prepare places them; a unit whose layout failed is laid out here,
            // failing as it would alone.
            for (std::size_t i = first; i < end; ++i) {
                std::size_t job = mFirstJob[i - first];
                for (const auto& unitEntry : LabelTreeAccess::units(*drawOrder[i])) {
                    LabelUnit* unit = unitEntry.second;
                    if (!LabelTreeAccess::isVisibleText(*unit))
                        continue;
                    const UnitJob* laidOut = nullptr;
                    if (job < mFirstJob[i - first + 1] && mJobs[job].unit == unit) {
                        laidOut = mJobs[job].error ? nullptr : &mJobs[job];
                        ++job;
                    }
                    if (!acquirePlanned(*unit, laidOut)) {
                        waiting[i] = unit;
                        break;
                    }
                }
            }
            first = end;
        }
    } catch (...) {
        letGo();
        throw;
    }
    letGo();
}

} // namespace Orv
