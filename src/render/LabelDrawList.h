// What a label pass drew: the vertices of its quads, the draw commands over them, which unit
// each quad shows, and the texels of the pages it changed. Plain values the back-ends read.
#pragma once
#include "render/UnitQuad.h"

#include "Orv/Vector3.h"

#include <vector>

namespace Orv {

class LabelObject;
class LabelUnit;
class Pass;

/// One corner of a label quad. Its world position is anchor + offset: kept apart, so that a
/// back-end may draw about the anchor without losing the offset's precision far from the origin.
struct LabelVertex {
    Vector3 anchor; ///< world space: the object's position
    Vector3 offset; ///< world units from the anchor
    float u = 0, v = 0;
    uint8 colour[4] = {255, 255, 255, 255}; ///< R, G, B, A; of the fill over coverage pages
    uint32 page = 0;  ///< text: the render buffer page its picture lies in; pictures: 0
    uint32 layer = 0; ///< the page's layer of its array, in a run of layers; else 0
    uint8 rimColour[4] = {0, 0, 0, 255}; ///< R, G, B, A of the rim over coverage pages
    /// With one binding, the array of its pass the quad samples: TextPageArrays::kColourUnit,
    /// kCoverageUnit or kPictureUnit (the picture array's layer in `layer`); else 0.
    uint8 textureUnit = 0;
};

/// A run of quads drawn alike, one after the other.
struct LabelDrawCommand {
    /// Not owned; valid while its material lives: the engine pass the run is drawn with (the
    /// text page's or the picture's material, or the copy tested at the anchor).
    Pass* pass = nullptr;
    /// Text: the render buffer page the quads sample; for pictures kNoPage.
    uint32 page = 0;
    /// Whether the run is tested against the scene's depth at each quad's anchor.
    bool depthCheck = false;
    uint32 first = 0; ///< the run's first quad (four vertices a quad)
    uint32 count = 0; ///< quads
    /// Text in pages that are layers of one array: the run's quads may lie in several pages,
    /// `page` is its first quad's, each vertex names its own page and layer.
    bool layered = false;
    /// The pass binds several arrays (one binding): each vertex names its own in `textureUnit`, and
    /// the run may hold pictures too.
    bool vertexUnits = false;

    static constexpr uint32 kNoPage = ~0u;
};

/// One drawn quad: what picking reads of the last pass.
struct LabelDrawnQuad {
    const LabelObject* object = nullptr; ///< not owned; null once it was destroyed
    /// Not owned; null once it was destroyed or changed, or where the quad is never picked (its
    /// object fading out).
    const LabelUnit* unit = nullptr;
    /// Whether the quad lies on whole viewport pixels, `pixels` the ones it covers (or its
    /// pick box covers).
    bool onPixels = false;
    /// Into the list's pickBoxes: the box picking meets instead of the quad (for a piece of a
    /// unit drawn as several quads, the unit's whole quad); kNoBox for the quad itself.
    uint32 pickBox = kNoBox;
    ScreenRect pixels;

    static constexpr uint32 kNoBox = ~0u;
};

/// A unit's whole quad, for picking a unit drawn as several quads.
struct LabelPickBox {
    /// World space: the bottom-left, bottom-right and top-left corners.
    Vector3 corners[3];
    ScreenRect pixels; ///< in screen-pixel mode, the viewport pixels it covers
};

/// Texels of a page written in a pass: what a back-end uploads.
struct LabelDirtyRect {
    uint32 page = 0;
    uint32 x = 0, y = 0, width = 0, height = 0; ///< texels from the page's top-left corner
};

/// A pass's output, rebuilt every pass; its vectors keep their memory from pass to pass.
struct LabelDrawList {
    /// Four a quad, in the order bottom-left, bottom-right, top-left, top-right (a triangle
    /// strip's), quads in draw order.
    std::vector<LabelVertex> vertices;
    std::vector<LabelDrawnQuad> quads;      ///< one a quad, in draw order
    std::vector<LabelDrawCommand> commands; ///< in order; consecutive runs draw differently
    std::vector<LabelDirtyRect> dirtyRects; ///< in the order written
    std::vector<LabelPickBox> pickBoxes;    ///< what quads' pickBox indices name

    static constexpr uint32 kQuadVertices = 4;

    void clear() {
        vertices.clear();
        quads.clear();
        pickBoxes.clear();
        commands.clear();
        dirtyRects.clear();
    }
    uint32 quadCount() const { return static_cast<uint32>(quads.size()); }
};

} // namespace Orv
