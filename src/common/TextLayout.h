// How a text unit's words are laid out beyond the font and size: alignment, line spacing, a
// line limit, rich text spans and vertical writing. Held by a unit once a host sets any of it;
// the rasteriser turns it into the settings and attributes of a PangoLayout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orv {

/// Where the lines of a block sit across its width. Start and end follow each paragraph's
/// direction (start is left for left-to-right text, right for right-to-left); left and right
/// are sides of the picture for the first paragraph's direction, and swap for paragraphs of
/// the other.
enum class TextAlign : uint8_t { Start, Centre, End, Left, Right };

/// One marked-up stretch of a unit's words, over the UTF-8 bytes [begin, end) of the text drawn.
/// Only the fields its mask names apply; spans nest, a later span over an earlier one.
struct TextSpan {
    enum Field : uint16_t {
        Weight = 1 << 0,
        Italic = 1 << 1,
        Family = 1 << 2,
        Scale = 1 << 3,
        Colour = 1 << 4,
        Underline = 1 << 5,
        Strike = 1 << 6,
        Shift = 1 << 7,
    };
    uint32_t begin = 0, end = 0; ///< bytes of the text drawn
    uint16_t fields = 0;         ///< Field bits
    uint16_t weight = 400;       ///< 100 (thin) to 1000 (ultra-heavy); 700 is bold
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int8_t shift = 0;   ///< 1 superscript, -1 subscript
    float scale = 1.0f; ///< of the unit's em size
    uint32_t rgba = 0;  ///< red in the high byte, alpha in the low one
    std::string family; ///< UTF-8, a family name as the unit's font name takes it
};

/// A unit's layout choices. The default lays text out as a unit that sets none: lines at the
/// start of their paragraph, the font's own line spacing, no limit, horizontal, one style.
struct TextLayout {
    TextAlign align = TextAlign::Start;
    /// Lines but each paragraph's last fill the block's width; the last take `align`.
    bool justify = false;
    float lineSpacing = 1.0f; ///< of the font's line height, 0.5 to 4
    unsigned maxLines = 0;    ///< 0 for no limit; else the last line shown ends in an ellipsis
    /// Lines run top to bottom and follow one another right to left; ideographs stand
    /// upright, other scripts are turned a quarter clockwise.
    bool vertical = false;
    std::vector<TextSpan> spans; ///< in the order their tags open

    bool isDefault() const {
        return align == TextAlign::Start && !justify && lineSpacing == 1.0f && maxLines == 0 &&
               !vertical && spans.empty();
    }
};

} // namespace Orv
