// ShapedLine: a one-line paragraph itemised, shaped, put in visual order and measured with
// Pango's own functions, in the order and with the rules a PangoLayout applies to such a line.
#include "render/ShapedLine.h"

#include <algorithm>

namespace Orv {

namespace {

/// Characters a PangoLayout breaks lines at or shapes apart (tabs, controls), or that end a
/// paragraph.
bool needsLayout(gunichar c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

/// Every printable ASCII character, a blank first and a letter before any other: Pango's choices at
/// the start of a line (a font looked up for a blank, neutral characters taking the next letter's
/// script) are then the probe's too.
constexpr char kAsciiProbe[] = " A!\"#$%&'()*+,-./0123456789:;<=>?@BCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                               "abcdefghijklmnopqrstuvwxyz{|}~";
static_assert(sizeof kAsciiProbe - 1 == 95, "the probe holds every printable ASCII character");

/// Latin-1's and Latin Extended-A's letters (with the two signs among them, U+00D7 and U+00F7).
constexpr gunichar kLatinFirst = 0xC0, kLatinLast = 0x17F;

/// Every character of the repertoire, as kAsciiProbe begins.
const std::string& latinProbe() {
    static const std::string probe = [] {
        std::string text = kAsciiProbe;
        for (gunichar c = kLatinFirst; c <= kLatinLast; ++c) {
            char bytes[6];
            text.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
        }
        return text;
    }();
    return probe;
}

/// Fonts whose one-item itemisations are remembered; a few a scene.
constexpr std::size_t kMaxRepertoireFonts = 32;

} // namespace

ShapedLine::ShapedLine(PangoFontMap* fontMap)
    : mContext(pango_font_map_create_context(fontMap)), mNoAttributes(pango_attr_list_new()),
      mFont(pango_font_description_new()) {
    // Room for every font learnt, so that keeping one never throws.
    mRepertoires.reserve(kMaxRepertoireFonts);
}

ShapedLine::~ShapedLine() {
    clear();
    forgetFonts();
    for (PangoGlyphString* glyphs : mSpare)
        pango_glyph_string_free(glyphs);
    pango_font_description_free(mFont);
    pango_attr_list_unref(mNoAttributes);
    g_object_unref(mContext);
}

void ShapedLine::follow(cairo_t* cairo, const cairo_font_options_t* options) {
    pango_cairo_context_set_font_options(mContext, options);
    pango_cairo_update_context(cairo, mContext);
    forgetFonts();
}

void ShapedLine::forgetFonts() {
    for (const RepertoireItems& known : mRepertoires) {
        pango_font_description_free(known.font);
        for (PangoItem* item : known.items)
            if (item)
                pango_item_free(item);
    }
    mRepertoires.clear();
}

const PangoItem* ShapedLine::repertoireItem(Repertoire repertoire) {
    auto known = std::find_if(mRepertoires.begin(), mRepertoires.end(), [this](const auto& k) {
        return pango_font_description_equal(k.font, mFont);
    });
    if (known == mRepertoires.end()) {
        if (mRepertoires.size() == kMaxRepertoireFonts)
            forgetFonts();
        // Pango picks a font for each character from the font set, keeping the run's font over
        // blanks, and gives a Latin letter's script to the neutral characters around it: when a
        // probe is one item, so is any line of its characters with a letter, with its analysis.
        RepertoireItems learnt{pango_font_description_copy(mFont), {}};
        const std::string* probes[kRepertoires] = {nullptr, &latinProbe()};
        for (int r = 0; r < kRepertoires; ++r) {
            const char* text = probes[r] ? probes[r]->data() : kAsciiProbe;
            const int length = probes[r] ? int(probes[r]->size()) : int(sizeof kAsciiProbe - 1);
            GList* items = pango_itemize_with_base_dir(mContext, PANGO_DIRECTION_LTR, text, 0,
                                                       length, mNoAttributes, nullptr);
            PangoItem* one = nullptr;
            if (items && !items->next) {
                one = static_cast<PangoItem*>(items->data);
                if (one->offset != 0 || one->length != length || one->analysis.level != 0)
                    one = nullptr;
            }
            for (GList* at = items; at; at = at->next)
                if (at->data != one)
                    pango_item_free(static_cast<PangoItem*>(at->data));
            g_list_free(items);
            learnt.items[r] = one;
        }
        mRepertoires.push_back(learnt);
        known = mRepertoires.end() - 1;
    }
    return known->items[repertoire];
}

void ShapedLine::clear() {
    for (PangoGlyphItem& run : mRuns) {
        pango_item_free(run.item);
        mSpare.push_back(run.glyphs);
    }
    mRuns.clear();
}

bool ShapedLine::shape(const std::string& text, const PangoFontDescription* font, int layoutWidth) {
    clear();
    const char* const begin = text.data();
    const int length = static_cast<int>(text.size());
    // The smallest repertoire holding the line, if any.
    bool ascii = true, latin = true, letter = false;
    int characters = 0;
    for (const char* p = begin; p < begin + length; p = g_utf8_next_char(p), ++characters) {
        const gunichar c = g_utf8_get_char(p);
        if (needsLayout(c))
            return false;
        if (c < 0x7F) {
            letter = letter || g_ascii_isalpha(static_cast<char>(c));
        } else {
            ascii = false;
            latin = latin && c >= kLatinFirst && c <= kLatinLast;
            letter = letter || (c != 0xD7 && c != 0xF7);
        }
    }
    if (!pango_font_description_equal(font, mFont)) {
        pango_font_description_free(mFont);
        mFont = pango_font_description_copy(font);
        pango_context_set_font_description(mContext, mFont);
    }
    // The layout's paragraph direction: its first strong character's, else the context's.
    // Deprecated for applications, but the rule the layout itself follows.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    PangoDirection direction = pango_find_base_dir(begin, length);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (direction == PANGO_DIRECTION_NEUTRAL)
        direction = pango_context_get_base_dir(mContext);
    const bool rtl = direction == PANGO_DIRECTION_RTL || direction == PANGO_DIRECTION_WEAK_RTL;
    const PangoShapeFlags flags = pango_context_get_round_glyph_positions(mContext)
                                      ? PANGO_SHAPE_ROUND_POSITIONS
                                      : PANGO_SHAPE_NONE;

    GList* items = nullptr;
    const PangoItem* oneItem = !letter ? nullptr
                               : ascii ? repertoireItem(kAscii)
                               : latin ? repertoireItem(kLatin)
                                       : nullptr;
    if (oneItem) {
        PangoItem* item = pango_item_copy(const_cast<PangoItem*>(oneItem));
        item->offset = 0;
        item->length = length;
        item->num_chars = characters;
        items = g_list_prepend(nullptr, item);
    } else {
        items = pango_itemize_with_base_dir(mContext, direction, begin, 0, length, mNoAttributes,
                                            nullptr);
    }
    int width = 0;
    GList* next = items; // the items from here on are not in mRuns yet
    try {
        for (; next; next = next->next) {
            auto* item = static_cast<PangoItem*>(next->data);
            // Room for every glyph string first, so that clear keeps them without allocating.
            mSpare.reserve(mRuns.size() + mSpare.size() + 1);
            mRuns.push_back({item, nullptr, 0, 0, 0});
            PangoGlyphString*& glyphs = mRuns.back().glyphs;
            if (mSpare.empty()) {
                glyphs = pango_glyph_string_new();
            } else {
                glyphs = mSpare.back();
                mSpare.pop_back();
            }
            pango_shape_item(item, begin, length, nullptr, glyphs, flags);
            width += pango_glyph_string_get_width(glyphs);
        }
    } catch (...) {
        for (; next; next = next->next)
            pango_item_free(static_cast<PangoItem*>(next->data));
        g_list_free(items);
        clear();
        throw;
    }
    if (layoutWidth >= 0 && width >= layoutWidth) {
        // The layout wraps or ellipsises it.
        g_list_free(items);
        clear();
        return false;
    }

    // Visual order, as the layout reorders its line's runs by their bidi levels.
    GList* visual = pango_reorder_items(items);
    g_list_free(items);
    std::size_t placed = 0;
    for (GList* at = visual; at; at = at->next, ++placed) {
        const auto* item = static_cast<const PangoItem*>(at->data);
        const auto found = std::find_if(mRuns.begin() + long(placed), mRuns.end(),
                                        [item](const PangoGlyphItem& r) { return r.item == item; });
        std::iter_swap(mRuns.begin() + long(placed), found);
    }
    g_list_free(visual);

    // The line's extents: runs side by side from x 0 at the baseline.
    PangoRectangle ink{}, logical{};
    bool anyInk = false;
    int x = 0;
    for (const PangoGlyphItem& run : mRuns) {
        PangoRectangle runInk, runLogical;
        pango_glyph_string_extents(run.glyphs, run.item->analysis.font, &runInk, &runLogical);
        if (runInk.width != 0 && runInk.height != 0) {
            if (!anyInk) {
                ink = {x + runInk.x, runInk.y, runInk.width, runInk.height};
                anyInk = true;
            } else {
                const int left = std::min(ink.x, x + runInk.x);
                const int top = std::min(ink.y, runInk.y);
                ink.width = std::max(ink.x + ink.width, x + runInk.x + runInk.width) - left;
                ink.height = std::max(ink.y + ink.height, runInk.y + runInk.height) - top;
                ink.x = left;
                ink.y = top;
            }
        }
        const int left = std::min(logical.x, x + runLogical.x);
        const int top = std::min(logical.y, runLogical.y);
        logical.width =
            std::max(logical.x + logical.width, x + runLogical.x + runLogical.width) - left;
        logical.height =
            std::max(logical.y + logical.height, runLogical.y + runLogical.height) - top;
        logical.x = left;
        logical.y = top;
        x += runLogical.width;
    }
    // Left alignment puts a right-to-left paragraph at the layout's right edge.
    const int shift = rtl && layoutWidth >= 0 ? layoutWidth - logical.width : 0;
    mBaseline = -logical.y;
    mLogical = {logical.x + shift, 0, logical.width, logical.height};
    mInk = {ink.x + shift, mBaseline + ink.y, ink.width, ink.height};
    return true;
}

} // namespace Orv
