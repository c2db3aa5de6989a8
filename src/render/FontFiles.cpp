// Application font files through fontconfig, so that the rasteriser finds their families by name;
// called by the renderer when a host adds a font file.
#include "render/FontFiles.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orv {

namespace {

/// Whether `path` names a readable regular file; else false with the reason. Opened without
/// blocking and checked on the open file, so that a FIFO nobody writes to is refused at once.
bool isReadableRegularFile(const std::string& path, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat info;
    const bool statted = ::fstat(fd, &info) == 0;
    const int statError = errno;
    ::close(fd);
    if (!statted)
        reason = std::string("cannot be read: ") + std::strerror(statError);
    else if (S_ISDIR(info.st_mode))
        reason = "is a directory";
    else if (!S_ISREG(info.st_mode))
        reason = "is not a regular file";
    return statted && S_ISREG(info.st_mode);
}

} // namespace

bool addApplicationFontFile(const std::string& path, std::string& reason) {
    if (!isReadableRegularFile(path, reason))
        return false;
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
