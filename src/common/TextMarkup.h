// The small markup a text unit's words may be given in: a parser of its own, so that host text
// never reaches Pango's markup parser.
#pragma once

#include "common/TextLayout.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Orv {

/// Words and spans read from markup, or where and why the markup is malformed.
struct ParsedMarkup {
    std::string text;            ///< UTF-8, the words drawn, tags removed and entities replaced
    std::vector<TextSpan> spans; ///< over bytes of `text`, in the order their tags open
    bool ok = true;
    std::size_t errorByte = 0; ///< offset in the markup of what is malformed
    std::string reason;        ///< empty when ok
};

/// Reads `markup`, valid UTF-8 without NULs. The elements: <b>, <i>, <u>, <s>, <sup>, <sub> and
/// <span> with the attributes weight ("thin", "light", "normal", "medium", "semibold", "bold",
/// "heavy", or 100 to 1000), style ("normal", "italic"), font (a family name), size (a factor of
/// the unit's size, 0.25 to 4, or a percentage, "70%"), color or colour ("#RRGGBB" or
/// "#RRGGBBAA"), underline and strikethrough ("true", "false"); values in single or double
/// quotes. Elements nest up to 32 deep and close in order; text takes the entities &lt; &gt;
/// &amp; &quot; &apos; and &#N; or &#xH; for a character.
ParsedMarkup parseTextMarkup(const std::string& markup);

} // namespace Orv
