// Application font files through fontconfig, so that the rasteriser finds their families by name;
// called by the renderer when a host adds a font file.
#include "render/FontFiles.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <fstream>

namespace Orv {

bool addApplicationFontFile(const std::string& path, std::string& reason) {
    if (!std::ifstream(path, std::ios::binary)) {
        reason = "cannot be opened";
        return false;
    }
    const auto* file = reinterpret_cast<const FcChar8*>(path.c_str());
    // Counted first: fontconfig takes a file without a single usable face as added.
    int faces = 0;
    FcPattern* face = FcFreeTypeQuery(file, 0, nullptr, &faces);
    if (!face || faces < 1) {
        if (face)
            FcPatternDestroy(face);
        reason = "holds no font face fontconfig can read";
        return false;
    }
    FcPatternDestroy(face);

    PangoFontMap* fontMap = pango_cairo_font_map_get_default();
    FcConfig* config = nullptr;
    if (PANGO_IS_FC_FONT_MAP(fontMap))
        config = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(fontMap));
    if (!config)
        config = FcConfigGetCurrent();
    if (!FcConfigAppFontAddFile(config, file)) {
        reason = "was refused by fontconfig";
        return false;
    }
    if (PANGO_IS_FC_FONT_MAP(fontMap))
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap));
    return true;
}

} // namespace Orv
