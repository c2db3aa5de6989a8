// Adding a font file to the process's fonts (fontconfig's application fonts); used by the
// renderer when a host adds one.
#pragma once

#include <string>

namespace Orv {

/// Makes the faces of a TrueType/OpenType file usable by family name for the rest of the process
/// (fontconfig's application fonts) and tells Pango's default font map to look again. False with
/// the reason in `reason` when the path names no regular file (a folder, a device or a FIFO is
/// refused unread), the file cannot be read or it holds no face fontconfig can use.
bool addApplicationFontFile(const std::string& path, std::string& reason);

} // namespace Orv
