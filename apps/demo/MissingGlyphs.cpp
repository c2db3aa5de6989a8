/*
 * Answers two questions about the installed fonts: how many characters of a text would be left
 * without a glyph, and whether any font covers a language. Each call builds the library objects it
 * needs and releases them before it returns; only the Pango context is kept between calls.
 */
#include "MissingGlyphs.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

int countMissingGlyphs(const std::string& text, const std::string& family, float sizePx) {
    // Made once and kept for the process, like the library's own layout context.
    static PangoContext* context =
        pango_font_map_create_context(pango_cairo_font_map_get_default());
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family.c_str());
    // Absolute sizes count in units of 1/PANGO_SCALE pixel, so 20 pixels are passed as 20480.
    pango_font_description_set_absolute_size(font, double(sizePx) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    int missing = pango_layout_get_unknown_glyphs_count(layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    return missing;
}

bool haveFontFor(const std::string& language) {
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(language.c_str()));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    // Only whether a match exists matters, so the list asks for no property beyond the family.
    FcObjectSet* props = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, props);
    bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(props);
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    return found;
}
