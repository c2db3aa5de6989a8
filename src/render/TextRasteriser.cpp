// TextRasteriser: text laid out with Pango and drawn with cairo into B, G, R, A pixels, fitted to
// a cell or a packed rectangle; font family lookup and the size rules live here.
#include "render/TextRasteriser.h"

#include "common/TextLayout.h"
#include "common/Utf16.h"
#include "render/GlyphCoverage.h"

#include "Orv/Log.h"
#include "engine/core/Assert.h"

#include <harfbuzz/hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Orv {

namespace {

// Far more code units than a 128-pixel cell shows at a legible size; the rest is not laid out.
constexpr size_t kCellTextUnits = 1024;
// Longer than any family name, so a cut name still matches no family.
constexpr size_t kMaxFontNameUnits = 256;
constexpr float kMinSizePx = 1.0f;
constexpr float kMaxSizePx = 128.0f;
// Pixels composed in one fixed-length step; the surface's width is a multiple of it.
constexpr unsigned kBlock = 128;
// Fonts whose colour glyphs are remembered; a few dozen a scene.
constexpr std::size_t kMaxColourFonts = 64;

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

/// Edits (insertions, deletions, substitutions of bytes) that turn `a` into `b`.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

/// Whether a folded name is one of the generic aliases fontconfig resolves to some family.
bool isGenericAlias(const std::string& folded) {
    for (const char* alias : {"sans", "sans-serif", "serif", "monospace", "mono", "system-ui",
                              "cursive", "fantasy", "emoji", "math"})
        if (folded == alias)
            return true;
    return false;
}

// Pixels are composed as 32-bit words that lie in memory as the bytes B, G, R, A.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words assume little-endian");

} // namespace

TextFrame TextFrame::cell() {
    return {TextRasteriser::kCellWidth, TextRasteriser::kCellHeight, 0.0f, false, kCellTextUnits};
}

TextFrame TextFrame::fitted(unsigned maxWidth, unsigned maxHeight, float wrapWidthPx) {
    // Enough for a page of 1-pixel text; anything longer could not be read.
    return {maxWidth, maxHeight, wrapWidthPx, true, 65536};
}

TextRasteriser::TextRasteriser()
    : mSurface(nullptr), mCairo(nullptr), mFontMap(pango_cairo_font_map_get_default()),
      mContext(pango_font_map_create_context(mFontMap)), mLayout(nullptr),
      mFont(pango_font_description_new()), mFamily(nullptr), mSizePx(0.0f), mCoverageRow(0),
      mLine(mFontMap), mPlacement() {
    reserve(kCellWidth, kCellHeight);
    mColourFonts.reserve(kMaxColourFonts); // so that remembering a font never throws
    // Grey anti-aliasing: the coverage is read back from the alpha channel.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(mContext, options);
    mLine.follow(mCairo, options);
    cairo_font_options_destroy(options);
    mLayout = pango_layout_new(mContext);
    reloadFamilies();
}

void TextRasteriser::reloadFamilies() {
    mLine.forgetFonts();
    forgetColourFonts();
    mFamilies.clear();
    mRequestedFamily.clear();
    mFamily = nullptr;
    mSizePx = 0.0f;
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

void TextRasteriser::forgetColourFonts() const {
    for (const auto& [font, colour] : mColourFonts)
        g_object_unref(font);
    mColourFonts.clear();
}

TextRasteriser::~TextRasteriser() {
    forgetColourFonts();
    pango_font_description_free(mFont);
    g_object_unref(mLayout);
    g_object_unref(mContext);
    cairo_destroy(mCairo);
    cairo_surface_destroy(mSurface);
}

void TextRasteriser::reserve(unsigned width, unsigned height) {
    // Whole blocks of pixels, read and grown a block at a time.
    width = (width + kBlock - 1) / kBlock * kBlock;
    const bool fits = mSurface &&
                      static_cast<unsigned>(cairo_image_surface_get_width(mSurface)) >= width &&
                      static_cast<unsigned>(cairo_image_surface_get_height(mSurface)) >= height;
    if (fits)
        return;
    if (mSurface) {
        width = std::max(width, static_cast<unsigned>(cairo_image_surface_get_width(mSurface)));
        height = std::max(height, static_cast<unsigned>(cairo_image_surface_get_height(mSurface)));
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        throw std::bad_alloc();
    }
    mCoverage.assign(std::size_t(width + 2) * (height + 2), 0);
    mCoverageRow = width + 2;
    if (mCairo)
        cairo_destroy(mCairo);
    if (mSurface)
        cairo_surface_destroy(mSurface);
    mSurface = surface;
    mCairo = cr;
    pango_cairo_update_context(mCairo, mContext);
    mLine.follow(mCairo, pango_cairo_context_get_font_options(mContext));
    if (mVertical)
        applyOrientation();
    cairo_set_source_rgb(mCairo, 1.0, 1.0, 1.0);
}

const std::string* TextRasteriser::findFamily(const std::string& name) const {
    const std::string folded = foldFamilyName(name);
    const auto found = std::lower_bound(mFamilies.begin(), mFamilies.end(), folded,
                                        [](const std::pair<std::string, std::string>& entry,
                                           const std::string& key) { return entry.first < key; });
    return found != mFamilies.end() && found->first == folded ? &found->second : nullptr;
}

std::string TextRasteriser::nearestFamilies(const std::string& name) const {
    // Families that hold the name come first, the shortest first; then the fewest edits.
    const std::string folded = foldFamilyName(name);
    std::vector<std::pair<std::size_t, const std::string*>> ranked;
    for (const auto& [key, family] : mFamilies) {
        const bool holds = !folded.empty() && key.find(folded) != std::string::npos;
        const std::size_t distance = editDistance(folded, key);
        ranked.emplace_back(holds ? key.size() : (std::size_t(1) << 20) + distance, &family);
    }
    const std::size_t shown = std::min<std::size_t>(ranked.size(), 3);
    std::partial_sort(ranked.begin(), ranked.begin() + shown, ranked.end(),
                      [](const auto& a, const auto& b) {
                          return a.first < b.first || (a.first == b.first && *a.second < *b.second);
                      });
    std::string list;
    for (std::size_t i = 0; i < shown; ++i)
        list += (i ? ", '" : "'") + *ranked[i].second + "'";
    return list.empty() ? "none" : list;
}

void TextRasteriser::reportUnknownFamily(const std::string& requested) {
    const std::string folded = foldFamilyName(requested);
    if (!mReportedFamilies.insert(folded).second)
        return;
    PangoFontDescription* described = pango_font_description_from_string(requested.c_str());
    const char* family = pango_font_description_get_family(described);
    const std::string name = family ? family : requested;
    pango_font_description_free(described);
    const std::string why = isGenericAlias(foldFamilyName(name))
                                ? "is a generic alias, not an installed family"
                                : "is not installed";
    Log::message(LL_WARNING, "font family '" + requested + "' " + why +
                                 ": its text draws nothing; nearest installed families: " +
                                 nearestFamilies(name));
}

bool TextRasteriser::selectFont(const uint16_t* fontName, float emSizePx) {
    if (!fontName || !(emSizePx > 0.0f))
        return false;
    std::string requested = utf16ToUtf8(fontName, kMaxFontNameUnits);
    if (requested != mRequestedFamily) {
        const std::string* family = findFamily(requested);
        int weight = PANGO_WEIGHT_NORMAL, slant = PANGO_STYLE_NORMAL;
        int stretch = PANGO_STRETCH_NORMAL, variant = PANGO_VARIANT_NORMAL;
        if (!family) {
            // Not a family: a family followed by style words, as Pango reads descriptions.
            PangoFontDescription* described = pango_font_description_from_string(requested.c_str());
            const unsigned styled = PANGO_FONT_MASK_WEIGHT | PANGO_FONT_MASK_STYLE |
                                    PANGO_FONT_MASK_STRETCH | PANGO_FONT_MASK_VARIANT |
                                    PANGO_FONT_MASK_SIZE;
            const char* name = pango_font_description_get_family(described);
            if (name && (pango_font_description_get_set_fields(described) & styled)) {
                family = findFamily(name);
                weight = pango_font_description_get_weight(described);
                slant = pango_font_description_get_style(described);
                stretch = pango_font_description_get_stretch(described);
                variant = pango_font_description_get_variant(described);
            }
            pango_font_description_free(described);
        }
        if (!family)
            reportUnknownFamily(requested);
        mRequestedFamily = std::move(requested);
        if (family != mFamily || weight != mWeight || slant != mSlant || stretch != mStretch ||
            variant != mVariant) {
            mFamily = family;
            mWeight = weight;
            mSlant = slant;
            mStretch = stretch;
            mVariant = variant;
            mSizePx = 0.0f;
        }
    }
    if (!mFamily)
        return false;
    const float sizePx = std::min(std::max(emSizePx, kMinSizePx), kMaxSizePx);
    if (sizePx != mSizePx) {
        mSizePx = sizePx;
        pango_font_description_set_family(mFont, mFamily->c_str());
        pango_font_description_set_weight(mFont, static_cast<PangoWeight>(mWeight));
        pango_font_description_set_style(mFont, static_cast<PangoStyle>(mSlant));
        pango_font_description_set_stretch(mFont, static_cast<PangoStretch>(mStretch));
        pango_font_description_set_variant(mFont, static_cast<PangoVariant>(mVariant));
        pango_font_description_set_absolute_size(mFont, sizePx * PANGO_SCALE);
        pango_layout_set_font_description(mLayout, mFont);
    }
    return true;
}

bool TextRasteriser::isColourFont(PangoFont* font) const {
    if (!font)
        return false;
    for (const auto& [known, colour] : mColourFonts)
        if (known == font)
            return colour;
    hb_font_t* shaped = pango_font_get_hb_font(font);
    hb_face_t* face = shaped ? hb_font_get_face(shaped) : nullptr;
    const bool colour = face && (hb_ot_color_has_png(face) || hb_ot_color_has_layers(face) ||
                                 hb_ot_color_has_svg(face));
    // Held, so that a font freed and another made at its address is not taken for it.
    if (mColourFonts.size() == kMaxColourFonts)
        forgetColourFonts();
    mColourFonts.emplace_back(PANGO_FONT(g_object_ref(font)), colour);
    return colour;
}

void TextRasteriser::appendRun(const PangoGlyphItem& run, int& pen, int baseline,
                               std::vector<LaidOutGlyph>& out) const {
    const double unit = 1.0 / PANGO_SCALE;
    PangoFont* font = run.item->analysis.font;
    cairo_scaled_font_t* scaled =
        font ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)) : nullptr;
    LaidOutGlyph glyph{};
    glyph.font = scaled;
    glyph.pangoFont = font;
    glyph.colourFont = isColourFont(font);
    glyph.alpha = 255;
    for (GSList* extra = run.item->analysis.extra_attrs; extra; extra = extra->next) {
        const auto* attribute = static_cast<const PangoAttribute*>(extra->data);
        if (attribute->klass->type == PANGO_ATTR_FOREGROUND) {
            const PangoColor& c = reinterpret_cast<const PangoAttrColor*>(attribute)->color;
            glyph.spanColour = true;
            glyph.colour = (c.red >> 8) | (c.green >> 8) << 8 | (c.blue >> 8) << 16;
        } else if (attribute->klass->type == PANGO_ATTR_FOREGROUND_ALPHA) {
            glyph.alpha =
                static_cast<uint8_t>(reinterpret_cast<const PangoAttrInt*>(attribute)->value >> 8);
        }
    }
    const int rise = run.y_offset;
    const PangoGlyphString* glyphs = run.glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& info = glyphs->glyphs[i];
        const int x = pen + info.geometry.x_offset;
        const int y = baseline - rise + info.geometry.y_offset;
        pen += info.geometry.width;
        if (!scaled || info.glyph == PANGO_GLYPH_EMPTY)
            continue;
        glyph.glyph = info.glyph;
        if (mPlacement.vertical) {
            glyph.x = mPlacement.shiftX - y * unit;
            glyph.y = mPlacement.shiftY + x * unit;
        } else {
            glyph.x = mPlacement.shiftX + x * unit;
            glyph.y = mPlacement.shiftY + y * unit;
        }
        out.push_back(glyph);
    }
}

void TextRasteriser::laidOutGlyphs(std::vector<LaidOutGlyph>& out) const {
    out.clear();
    if (!mPlacement.drawn)
        return;
    // As Pango's renderer puts them down: each line from its logical left at its baseline, runs
    // one after the other, each glyph at the pen plus its own offset.
    if (mAsLine) {
        int pen = mLine.logical().x;
        for (const PangoGlyphItem& run : mLine.runs())
            appendRun(run, pen, mLine.baseline(), out);
        return;
    }
    PangoLayoutIter* iter = pango_layout_get_iter(mLayout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(iter);
        int pen = logical.x;
        for (GSList* item = line->runs; item; item = item->next)
            appendRun(*static_cast<const PangoGlyphItem*>(item->data), pen, baseline, out);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

void TextRasteriser::laidOutLines(std::vector<RecordedLine>& out) {
    out.clear();
    if (!mPlacement.drawn || !mPlacement.lines)
        return;
    mLineRecorder.record(mLayout, out);
    // The picture's shift is whole texels: the lines keep their fraction of a texel.
    const int64_t shiftX = int64_t(mPlacement.shiftX) * PANGO_SCALE;
    const int64_t shiftY = int64_t(mPlacement.shiftY) * PANGO_SCALE;
    for (RecordedLine& line : out) {
        if (mPlacement.vertical) {
            // Layout point (x, y) is drawn at (-y, x).
            const RecordedLine across = line;
            line.x = static_cast<int32_t>(shiftX - (int64_t(across.y) + across.height));
            line.y = static_cast<int32_t>(shiftY + across.x);
            line.width = across.height;
            line.height = across.width;
        } else {
            line.x = static_cast<int32_t>(shiftX + line.x);
            line.y = static_cast<int32_t>(shiftY + line.y);
        }
    }
}

bool TextRasteriser::usesColourFont() const {
    if (mAsLine) {
        for (const PangoGlyphItem& run : mLine.runs())
            if (isColourFont(run.item->analysis.font))
                return true;
        return false;
    }
    for (GSList* line = pango_layout_get_lines_readonly(mLayout); line; line = line->next)
        for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run; run = run->next)
            if (isColourFont(static_cast<PangoGlyphItem*>(run->data)->item->analysis.font))
                return true;
    return false;
}

TextRasteriser::Fit TextRasteriser::fitFor(const TextFrame& frame) const {
    Fit fit{-1, -1, false};
    // The outline, the box's padding and the extra pixel lie outside the laid-out lines.
    const double margin = 2.0 * mStyle.inkMarginPx() + 1.0;
    const double room = std::max(double(frame.maxWidth) - margin, 1.0);
    if (frame.wrapWidthPx > 0.0f || frame.ellipsis) {
        const double wrapAt =
            frame.wrapWidthPx > 0.0f ? std::min<double>(frame.wrapWidthPx, room) : room;
        fit.width = static_cast<int>(std::max(wrapAt, 1.0) * PANGO_SCALE);
        fit.ellipsis = frame.ellipsis;
        // Unwrapped lines are each cut with an ellipsis; wrapped ones end where the frame does.
        if (fit.ellipsis && frame.wrapWidthPx > 0.0f)
            fit.height =
                static_cast<int>(std::max(double(frame.maxHeight) - margin, 1.0) * PANGO_SCALE);
    }
    return fit;
}

void TextRasteriser::fitLayout(const TextFrame& frame) {
    const Fit fit = fitFor(frame);
    if (fit.width != mLayoutWidth) {
        pango_layout_set_width(mLayout, fit.width);
        pango_layout_set_wrap(mLayout, PANGO_WRAP_WORD_CHAR);
        mLayoutWidth = fit.width;
    }
    if (fit.height != mLayoutHeight) {
        pango_layout_set_height(mLayout, fit.height);
        mLayoutHeight = fit.height;
    }
    if (fit.ellipsis != mLayoutEllipsis) {
        pango_layout_set_ellipsize(mLayout,
                                   fit.ellipsis ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
        mLayoutEllipsis = fit.ellipsis;
    }
}

void TextRasteriser::layout(const uint16_t* words, const uint16_t* fontName, float emSizePx,
                            const TextFrame& frame, const TextStyle& style,
                            const TextLayout* choices, bool glyphsOnly) {
    Placement& placement = mPlacement;
    placement = Placement();
    placement.size = {1, 1};
    placement.whole = {1, 1};
    mAsLine = false;
    mLine.clear();
    mStyle = style;
    mStyle.outlineWidthPx = std::min(std::max(style.outlineWidthPx, 0.0f), kMaxOutlineWidthPx);
    const std::string text = utf16ToUtf8(words, frame.maxTextUnits);
    if (text.empty() || frame.maxWidth == 0 || frame.maxHeight == 0 ||
        !selectFont(fontName, emSizePx))
        return;
    if (choices && choices->isDefault())
        choices = nullptr;
    if (glyphsOnly && !choices && mLine.shape(text, mFont, fitFor(frame).width)) {
        mAsLine = true;
        place(mLine.ink(), mLine.logical(), frame, false);
        return;
    }
    const bool vertical = choices && choices->vertical;
    setVertical(vertical);
    if (vertical) {
        // The lines run down the frame: its height is their length.
        TextFrame turned = frame;
        std::swap(turned.maxWidth, turned.maxHeight);
        fitLayout(turned);
    } else {
        fitLayout(frame);
    }
    if (choices || mDressed)
        dressLayout(choices);
    pango_layout_set_text(mLayout, text.data(), static_cast<int>(text.size()));
    if (choices) {
        if (choices->maxLines)
            limitLines(choices->maxLines, text);
        settleAlignment(*choices);
    }
    PangoRectangle ink, logical;
    pango_layout_get_extents(mLayout, &ink, &logical);
    place(ink, logical, frame, vertical);
    if (choices)
        for (const TextSpan& span : choices->spans) {
            placement.spanColours |= (span.fields & TextSpan::Colour) != 0;
            placement.lines |= (span.fields & (TextSpan::Underline | TextSpan::Strike)) != 0;
        }
}

void TextRasteriser::place(const PangoRectangle& ink, const PangoRectangle& logical,
                           const TextFrame& frame, bool vertical) {
    Placement& placement = mPlacement;
    const double unit = 1.0 / PANGO_SCALE;
    double left = logical.x * unit, top = logical.y * unit;
    double right = (logical.x + logical.width) * unit, bottom = (logical.y + logical.height) * unit;
    if (ink.width > 0 && ink.height > 0) {
        const double outline = mStyle.outlineWidthPx;
        left = std::min(left, ink.x * unit - outline);
        top = std::min(top, ink.y * unit - outline);
        right = std::max(right, (ink.x + ink.width) * unit + outline);
        bottom = std::max(bottom, (ink.y + ink.height) * unit + outline);
    }
    if (mStyle.background) {
        left -= mStyle.paddingPx;
        top -= mStyle.paddingPx;
        right += mStyle.paddingPx;
        bottom += mStyle.paddingPx;
    }
    if (vertical) {
        // Layout point (x, y) is drawn at (-y, x): the box turns a quarter clockwise.
        const double turnedLeft = -bottom, turnedRight = -top;
        top = left;
        bottom = right;
        left = turnedLeft;
        right = turnedRight;
    }
    // Whole-pixel shift that brings the box's top-left into the picture, so that the glyphs keep
    // the positions Pango rounded them to.
    placement.shiftX = -std::floor(left);
    placement.shiftY = -std::floor(top);
    const double width = right + placement.shiftX + 1.0, height = bottom + placement.shiftY + 1.0;
    placement.whole = {static_cast<unsigned>(std::min(width, 1e9)),
                       static_cast<unsigned>(std::min(height, 1e9))};
    TextCellSize& size = placement.size;
    size.width = width >= frame.maxWidth ? frame.maxWidth : static_cast<unsigned>(width);
    size.height = height >= frame.maxHeight ? frame.maxHeight : static_cast<unsigned>(height);
    placement.readWidth = std::min(size.width + 1, frame.maxWidth);
    placement.readHeight = std::min(size.height + 1, frame.maxHeight);
    placement.drawn = true;
    placement.vertical = vertical;
    placement.colourGlyphs = usesColourFont();
}

void TextRasteriser::setVertical(bool vertical) {
    if (vertical == mVertical)
        return;
    mVertical = vertical;
    applyOrientation();
}

void TextRasteriser::applyOrientation() {
    // Pango lays the lines out across and turns them with the context's matrix; the east
    // gravity keeps ideographs upright on the page and turns other scripts with the line.
    if (mVertical) {
        const PangoMatrix turned = {0.0, -1.0, 1.0, 0.0, 0.0, 0.0};
        pango_context_set_matrix(mContext, &turned);
        pango_context_set_base_gravity(mContext, PANGO_GRAVITY_EAST);
    } else {
        pango_context_set_matrix(mContext, nullptr);
        pango_context_set_base_gravity(mContext, PANGO_GRAVITY_SOUTH);
    }
    pango_layout_context_changed(mLayout);
}

void TextRasteriser::dressLayout(const TextLayout* choices) {
    mDressed = choices != nullptr;
    if (!choices) {
        pango_layout_set_alignment(mLayout, PANGO_ALIGN_LEFT);
        pango_layout_set_justify(mLayout, FALSE);
        pango_layout_set_line_spacing(mLayout, 0.0f);
        pango_layout_set_attributes(mLayout, nullptr);
        return;
    }
    // Pango's left is the start of each paragraph; absolute sides wait for the text's
    // direction (settleAlignment).
    PangoAlignment align = PANGO_ALIGN_LEFT;
    if (choices->align == TextAlign::Centre)
        align = PANGO_ALIGN_CENTER;
    else if (choices->align == TextAlign::End || choices->align == TextAlign::Right)
        align = PANGO_ALIGN_RIGHT;
    pango_layout_set_alignment(mLayout, align);
    pango_layout_set_justify(mLayout, choices->justify);
    // Pango's factor 0 is the font's own spacing, which the factor 1 stands for.
    pango_layout_set_line_spacing(mLayout,
                                  choices->lineSpacing == 1.0f ? 0.0f : choices->lineSpacing);
    setSpanAttributes(*choices);
}

void TextRasteriser::setSpanAttributes(const TextLayout& choices) {
    if (choices.spans.empty()) {
        pango_layout_set_attributes(mLayout, nullptr);
        return;
    }
    PangoAttrList* list = pango_attr_list_new();
    for (const TextSpan& span : choices.spans) {
        auto add = [&span, list](PangoAttribute* attribute) {
            attribute->start_index = span.begin;
            attribute->end_index = span.end;
            pango_attr_list_insert(list, attribute);
        };
        if (span.fields & TextSpan::Weight)
            add(pango_attr_weight_new(static_cast<PangoWeight>(span.weight)));
        if (span.fields & TextSpan::Italic)
            add(pango_attr_style_new(span.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL));
        // A family that is not installed leaves the unit's: generic aliases draw nothing.
        if (span.fields & TextSpan::Family)
            if (const std::string* family = findFamily(span.family))
                add(pango_attr_family_new(family->c_str()));
        if (span.fields & TextSpan::Scale)
            add(pango_attr_scale_new(span.scale));
        if (span.fields & TextSpan::Colour) {
            auto channel = [&span](int shift) {
                return static_cast<guint16>((span.rgba >> shift & 0xFF) * 257);
            };
            add(pango_attr_foreground_new(channel(24), channel(16), channel(8)));
            add(pango_attr_foreground_alpha_new(channel(0)));
        }
        if (span.fields & TextSpan::Underline)
            add(pango_attr_underline_new(span.underline ? PANGO_UNDERLINE_SINGLE
                                                        : PANGO_UNDERLINE_NONE));
        if (span.fields & TextSpan::Strike)
            add(pango_attr_strikethrough_new(span.strike));
        if (span.fields & TextSpan::Shift) {
            const bool up = span.shift > 0;
            add(pango_attr_baseline_shift_new(up ? PANGO_BASELINE_SHIFT_SUPERSCRIPT
                                                 : PANGO_BASELINE_SHIFT_SUBSCRIPT));
            add(pango_attr_font_scale_new(up ? PANGO_FONT_SCALE_SUPERSCRIPT
                                             : PANGO_FONT_SCALE_SUBSCRIPT));
        }
    }
    pango_layout_set_attributes(mLayout, list);
    pango_attr_list_unref(list);
}

void TextRasteriser::limitLines(unsigned maxLines, const std::string& text) {
    if (pango_layout_get_line_count(mLayout) <= static_cast<int>(maxLines))
        return;
    const PangoLayoutLine* last = pango_layout_get_line_readonly(mLayout, int(maxLines) - 1);
    const std::size_t lineStart = std::size_t(last->start_index);
    const std::size_t lineEnd = lineStart + std::size_t(last->length);
    // Where the last line may be cut: after a whole cluster, before any blank that ends it.
    std::vector<std::size_t> cuts;
    int count = 0;
    const PangoLogAttr* logAttrs = pango_layout_get_log_attrs_readonly(mLayout, &count);
    int character = 0;
    for (const char* p = text.data(); character < count; p = g_utf8_next_char(p), ++character) {
        const std::size_t at = std::size_t(p - text.data());
        if (at > lineEnd)
            break;
        if (at > lineStart && logAttrs[character].is_cursor_position && text[at - 1] != ' ')
            cuts.push_back(at);
    }
    PangoAttrList* spans = pango_layout_get_attributes(mLayout);
    PangoAttrList* kept = spans ? pango_attr_list_copy(spans) : nullptr;
    static const char kEllipsis[] = "…";
    const int ellipsisBytes = static_cast<int>(sizeof kEllipsis - 1);
    auto fits = [&](std::size_t cut) {
        if (kept) {
            PangoAttrList* cutSpans = pango_attr_list_copy(kept);
            pango_attr_list_update(cutSpans, int(cut), int(text.size() - cut), ellipsisBytes);
            pango_layout_set_attributes(mLayout, cutSpans);
            pango_attr_list_unref(cutSpans);
        }
        const std::string shown = text.substr(0, cut) + kEllipsis;
        pango_layout_set_text(mLayout, shown.data(), static_cast<int>(shown.size()));
        return pango_layout_get_line_count(mLayout) <= static_cast<int>(maxLines);
    };
    // The longest cut whose line still holds the ellipsis; shorter cuts fit when longer do.
    bool found = !cuts.empty() && fits(cuts.back());
    if (!found && cuts.size() > 1) {
        std::size_t low = 0, high = cuts.size() - 1; // cuts[high] does not fit
        if (fits(cuts[0])) {
            while (high - low > 1) {
                const std::size_t middle = (low + high) / 2;
                (fits(cuts[middle]) ? low : high) = middle;
            }
            found = fits(cuts[low]);
        }
    }
    if (!found)
        fits(lineStart); // only the ellipsis is left of the last line
    if (kept)
        pango_attr_list_unref(kept);
}

void TextRasteriser::settleAlignment(const TextLayout& choices) {
    if (choices.align == TextAlign::Left || choices.align == TextAlign::Right) {
        // Pango's sides follow each paragraph; the first one's direction tells them apart.
        const PangoLayoutLine* first = pango_layout_get_line_readonly(mLayout, 0);
        if (first && first->resolved_dir == PANGO_DIRECTION_RTL)
            pango_layout_set_alignment(
                mLayout, choices.align == TextAlign::Left ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    }
    if (choices.justify) {
        // Justified lines fill the layout's width: that of the block's widest line.
        PangoRectangle logical;
        pango_layout_get_extents(mLayout, nullptr, &logical);
        const int width = logical.width;
        if (width > 0 && (mLayoutWidth < 0 || width < mLayoutWidth)) {
            pango_layout_set_width(mLayout, width);
            mLayoutWidth = width;
        }
    }
}

TextCellSize TextRasteriser::measure(const uint16_t* words, const uint16_t* fontName,
                                     float emSizePx, const TextFrame& frame, const TextStyle& style,
                                     const TextLayout* choices) {
    layout(words, fontName, emSizePx, frame, style, choices, false);
    return mPlacement.size;
}

TextCellSize TextRasteriser::shape(const uint16_t* words, const uint16_t* fontName, float emSizePx,
                                   const TextFrame& frame, const TextStyle& style,
                                   const TextLayout* choices) {
    layout(words, fontName, emSizePx, frame, style, choices, true);
    return mPlacement.size;
}

TextCellSize TextRasteriser::rasterise(const uint16_t* words, const uint16_t* fontName,
                                       float emSizePx, unsigned long colour, uint8_t* dst,
                                       size_t dstRowBytes, const TextFrame& frame,
                                       const TextStyle& style, const TextLayout* choices) {
    layout(words, fontName, emSizePx, frame, style, choices, false);
    drawLaidOut(colour, dst, dstRowBytes);
    return mPlacement.size;
}

void TextRasteriser::drawGlyphs(bool inColour, unsigned long colour) {
    const Placement& placement = mPlacement;
    reserve(placement.readWidth, placement.readHeight);
    // Only the pixels the picture reads are cleared, and only they are read: what the glyphs
    // leave beyond them is never seen.
    cairo_surface_flush(mSurface);
    uint8_t* pixels = cairo_image_surface_get_data(mSurface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(mSurface));
    const std::size_t rowBytes = std::size_t((placement.readWidth + 3) & ~3u) * 4;
    if (rowBytes * 2 >= stride)
        std::memset(pixels, 0, stride * placement.readHeight);
    else
        for (unsigned y = 0; y < placement.readHeight; ++y)
            std::memset(pixels + y * stride, 0, rowBytes);
    cairo_surface_mark_dirty(mSurface);
    if (inColour)
        cairo_set_source_rgb(mCairo, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                             ((colour >> 16) & 0xFF) / 255.0);
    if (placement.vertical) {
        cairo_save(mCairo);
        cairo_translate(mCairo, placement.shiftX, placement.shiftY);
        cairo_rotate(mCairo, M_PI / 2);
        cairo_move_to(mCairo, 0.0, 0.0);
        pango_cairo_show_layout(mCairo, mLayout);
        cairo_restore(mCairo);
    } else {
        cairo_move_to(mCairo, placement.shiftX, placement.shiftY);
        pango_cairo_show_layout(mCairo, mLayout);
    }
    cairo_surface_flush(mSurface);
    if (inColour)
        cairo_set_source_rgb(mCairo, 1.0, 1.0, 1.0);
}

void TextRasteriser::drawLaidOut(unsigned long colour, uint8_t* dst, size_t dstRowBytes) {
    ORV_ASSERT(!mAsLine, "a shaped line is not drawn");
    const Placement& placement = mPlacement;
    if (!placement.drawn) {
        std::memset(dst, 0, 4);
        return;
    }
    // The plain look composes the fill from the glyphs' coverage, or takes it from glyphs drawn
    // in their spans' colours; any other draws the glyphs in the fill colour, so that colour
    // glyphs keep theirs, and dresses them.
    const bool plain = mStyle.isPlain() && !placement.colourGlyphs;
    drawGlyphs(!plain || placement.spanColours, colour);
    if (plain) {
        if (placement.spanColours)
            compose<true>(colour, dst, dstRowBytes);
        else
            compose<false>(colour, dst, dstRowBytes);
        return;
    }
    mComposer.compose(mStyle, cairo_image_surface_get_data(mSurface),
                      static_cast<size_t>(cairo_image_surface_get_stride(mSurface)),
                      placement.readWidth, placement.readHeight, placement.size.width,
                      placement.size.height, dst, dstRowBytes);
}

void TextRasteriser::drawLaidOutCoverage(uint8_t* dst, size_t dstRowBytes) {
    ORV_ASSERT(!mAsLine, "a shaped line is not drawn");
    const Placement& placement = mPlacement;
    if (!placement.drawn) {
        std::memset(dst, 0, 2);
        return;
    }
    // Glyphs in white: their alpha is their coverage whatever the colour.
    drawGlyphs(false, 0);
    if (mStyle.isPlain() && !placement.colourGlyphs) {
        composeCoverage(dst, dstRowBytes);
        return;
    }
    mComposer.composeCoverage(mStyle, cairo_image_surface_get_data(mSurface),
                              static_cast<size_t>(cairo_image_surface_get_stride(mSurface)),
                              placement.readWidth, placement.readHeight, placement.size.width,
                              placement.size.height, dst, dstRowBytes);
}

void TextRasteriser::readCoverage() {
    const unsigned readWidth = mPlacement.readWidth, readHeight = mPlacement.readHeight;
    const uint8_t* pixels = cairo_image_surface_get_data(mSurface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(mSurface));
    const unsigned row = mCoverageRow;
    // The top row and the left column of the ring are never written; the row below and the
    // column right of what is read may hold an earlier, larger picture's coverage.
    const unsigned groups = (readWidth + 3) / 4;
    std::memset(&mCoverage[(readHeight + 1) * row], 0, std::size_t(groups) * 4 + 2);
    for (unsigned y = 0; y < readHeight; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(pixels + y * stride);
        uint8_t* out = &mCoverage[(y + 1) * row + 1];
        for (unsigned x = 0; x < groups * 4; x += 4) {
            const uint32_t four = in[x] >> 24 | (in[x + 1] >> 24) << 8 | (in[x + 2] >> 24) << 16 |
                                  (in[x + 3] >> 24) << 24;
            std::memcpy(out + x, &four, 4);
        }
        // Columns of the last group beyond the frame read as empty.
        for (unsigned x = readWidth; x <= groups * 4; ++x)
            out[x] = 0;
    }
}

namespace {

/// The rim of the plain look at `block` pixels of one row: the coverage of the glyphs grown by
/// one pixel, from the coverage rows around it (with a ring of one pixel on every side).
inline void plainRim(const uint8_t* h, const uint8_t* a, const uint8_t* b, uint8_t* rim,
                     int block) {
    for (int x = 0; x < block; ++x) {
        const uint8_t side = std::max(std::max(h[x - 1], h[x + 1]), std::max(a[x], b[x]));
        const uint8_t corner = std::max(std::max(a[x - 1], a[x + 1]), std::max(b[x - 1], b[x + 1]));
        rim[x] =
            std::max(side, static_cast<uint8_t>(std::max(corner, kDiagonalDrop) - kDiagonalDrop));
    }
}

} // namespace

void TextRasteriser::composeCoverage(uint8_t* dst, size_t dstRowBytes) {
    readCoverage();
    const unsigned width = mPlacement.size.width, height = mPlacement.size.height;
    const unsigned row = mCoverageRow;
    std::array<uint8_t, kBlock> rim;
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* here = &mCoverage[(y + 1) * row + 1];
        uint8_t* out = dst + y * dstRowBytes;
        for (unsigned block = 0; block < width; block += kBlock) {
            const uint8_t* h = here + block;
            plainRim(h, h - row, h + row, rim.data(), int(kBlock));
            const unsigned end = std::min(width - block, kBlock);
            // Within a pixel of the outline the rim is opaque and the fill lies over it.
            for (unsigned x = 0; x < end; ++x) {
                out[2 * (block + x)] = h[x];
                out[2 * (block + x) + 1] = h[x] ? 255 : rim[x];
            }
        }
    }
}

template <bool drawnInColour>
void TextRasteriser::compose(unsigned long colour, uint8_t* dst, size_t dstRowBytes) {
    const unsigned width = mPlacement.size.width, height = mPlacement.size.height;
    // Coverage of the pixels the w x h block and its one-pixel ring read; the ring beyond the
    // frame stays zero.
    readCoverage();
    const uint8_t* pixels = cairo_image_surface_get_data(mSurface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(mSurface));
    const unsigned row = mCoverageRow;

    // Within a pixel of the outline the rim is opaque and the fill lies over it, so a pixel with
    // any glyph coverage is the fill colour scaled by that coverage, fully opaque.
    const unsigned red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    std::array<uint32_t, 256> filled;
    filled[0] = 0;
    for (uint32_t c = 1; c < 256; ++c)
        filled[c] =
            scale255(blue, c) | scale255(green, c) << 8 | scale255(red, c) << 16 | 255u << 24;
    std::array<uint8_t, kBlock> rim;
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* here = &mCoverage[(y + 1) * row + 1];
        const uint8_t* above = here - row;
        const uint8_t* below = here + row;
        uint8_t* out = dst + y * dstRowBytes;
        for (unsigned block = 0; block < width; block += kBlock) {
            // Outside the glyphs: the coverage of the glyphs grown by one pixel, in black. Blocks
            // of a fixed length into a local row, so that the loop vectorises; the coverage rows
            // have room for the last block.
            const uint8_t* h = here + block;
            plainRim(h, above + block, below + block, rim.data(), int(kBlock));
            const unsigned end = std::min(width - block, kBlock);
            if constexpr (drawnInColour) {
                // The glyphs' premultiplied colour is the fill over the opaque rim.
                const auto* drawn = reinterpret_cast<const uint32_t*>(pixels + y * stride) + block;
                for (unsigned x = 0; x < end; ++x) {
                    const uint32_t inside = h[x] ? ~0u : 0u;
                    const uint32_t value =
                        ((drawn[x] | 255u << 24) & inside) | (uint32_t{rim[x]} << 24 & ~inside);
                    std::memcpy(out + 4 * (block + x), &value, 4);
                }
            } else {
                for (unsigned x = 0; x < end; ++x) {
                    const uint32_t outside = h[x] ? 0u : ~0u;
                    const uint32_t value = filled[h[x]] | (uint32_t{rim[x]} << 24 & outside);
                    std::memcpy(out + 4 * (block + x), &value, 4);
                }
            }
        }
    }
}

} // namespace Orv
