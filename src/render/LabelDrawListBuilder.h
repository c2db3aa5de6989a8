// Fills a draw list quad by quad, merging runs that draw alike and, on request, first regrouping
// the quads by material wherever that cannot change the picture.
#pragma once
#include "render/LabelDrawList.h"
#include "render/PlacementGrid.h"
#include "render/UnitQuad.h"

#include <vector>

namespace Orv {

class Material;

/// One quad as the build stage hands it over; the builder reads nothing of the tree.
struct LabelQuadDraw {
    const LabelObject* object = nullptr; ///< not owned: for the drawn record
    const LabelUnit* unit = nullptr;     ///< not owned: for the drawn record
    bool picked = true; ///< false for a quad drawn but never picked (its object fading out)
    Material* material = nullptr; ///< not owned, never null: what grouping sorts by
    Pass* pass = nullptr;         ///< not owned: the material's pass it draws with
    uint32 page = LabelDrawCommand::kNoPage;
    bool depthCheck = false;
    Vector3 anchor; ///< world space
    UnitQuad quad;  ///< corners about the anchor, texture rectangle, screen pixels
    uint8 alpha = 255;
    uint8 red = 255, green = 255, blue = 255; ///< the vertices' colour
    /// Not owned, read by add only: for a piece of a unit drawn as several quads, the unit's
    /// whole quad, which picking meets instead; null for none.
    const UnitQuad* whole = nullptr;
    uint32 pickBox = LabelDrawnQuad::kNoBox; ///< set by add
    /// The page is a layer of an array: runs of one pass merge whatever their pages.
    bool layered = false;
    uint32 layer = 0; ///< of the page in its array
    /// The pass samples by vertex (the one binding's): `textureUnit` names the array the quad
    /// samples.
    bool vertexUnits = false;
    uint8 textureUnit = 0;
    /// The page holds coverage: the vertices take `fill` and `rim` (R, G, B, A), not the colour
    /// above at `alpha`.
    bool coverage = false;
    uint8 fill[4] = {255, 255, 255, 255};
    uint8 rim[4] = {0, 0, 0, 255};
    bool onPixels = false; ///< whether quad.screen holds the whole pixels it covers
    ScreenRect rect;       ///< viewport pixels, when grouped
    bool onScreen = false; ///< whether rect is finite
};

/// Builds one pass's draw list. Its working storage is kept from pass to pass.
class LabelDrawListBuilder {
public:
    /// Starts adding to `list` (not owned, its vertices, quads and commands empty), grouping the
    /// quads when `group`, within a viewport of `width` x `height` pixels.
    void begin(LabelDrawList& list, bool group, float width, float height);
    /// Appends the quad, or keeps it for finish() when grouping.
    void add(const LabelQuadDraw& draw);
    /// Appends the kept quads in runs of one material where no reordered pair overlaps on screen.
    void finish();

private:
    /// Appends the quad, extending the last command where it draws alike.
    void append(const LabelQuadDraw& draw);
    /// Sorts mPending into runs of one material; fills mSequence.
    void group();

    LabelDrawList* mList = nullptr; ///< not owned: the list being built
    bool mGroup = false;
    float mWidth = 0, mHeight = 0;        ///< viewport pixels
    std::vector<LabelQuadDraw> mPending;  ///< when grouping: every quad, in draw order
    std::vector<int> mRuns;               ///< per pending quad: its run
    std::vector<uint32> mSequence;        ///< indices into mPending, as they go out
    std::vector<Material*> mRunMaterials; ///< not owned: each run's material, in order
    std::vector<uint32> mRunStarts;       ///< where each run begins in mSequence
    std::vector<int> mRunTarget;          ///< the run each first-sweep run's quads end in
    PlacementGrid mGrid;                  ///< the runs' rectangles
};

} // namespace Orv
