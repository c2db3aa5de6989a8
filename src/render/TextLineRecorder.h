// The underlines and strike-through lines of a Pango layout, found by letting Pango's own renderer
// walk it; owned by a rasteriser.
#pragma once

#include <cstdint>
#include <vector>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoRenderer PangoRenderer;

namespace Orv {

/// One line rectangle as Pango's renderer draws it: Pango units (1/1024 pixel) from the layout's
/// origin, before the context's matrix turns it.
struct RecordedLine {
    int32_t x, y, width, height;
    bool spanColour;      ///< a marked-up span gives it `colour`
    unsigned long colour; ///< red in the low byte, then green, blue
    uint8_t alpha;        ///< 0 to 255
};

/// A renderer that draws nothing and notes the rectangles of underlines and strike-through lines,
/// merged along runs and placed by the fonts' metrics as Pango's renderer places them. Not for use
/// from several threads.
class TextLineRecorder {
public:
    TextLineRecorder();
    ~TextLineRecorder();
    TextLineRecorder(const TextLineRecorder&) = delete;
    TextLineRecorder& operator=(const TextLineRecorder&) = delete;

    /// Appends the lines of `layout` (not owned) to `out`.
    void record(PangoLayout* layout, std::vector<RecordedLine>& out);

private:
    PangoRenderer* mRenderer; ///< owned
};

} // namespace Orv
