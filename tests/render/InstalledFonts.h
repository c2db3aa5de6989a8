// Whether a font family is installed, for test cases in fonts beyond the required DejaVu ones.
#pragma once
#include <pango/pangocairo.h>

namespace Orv {

/// Whether Pango's default font map lists `family` (case ignored).
inline bool fontFamilyInstalled(const char* family) {
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family) == 0;
    g_free(families);
    return found;
}

} // namespace Orv
