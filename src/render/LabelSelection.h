// The label pass's selection stage: the visible objects in range, nearest first.
#pragma once
#include "render/SelectedObject.h"

#include <vector>

namespace Orv {

class LabelManager;
class LabelPlacement;
struct LabelPass;
struct LabelView;
struct LabelViewRecord;

/// Gives every drawn set its billboard axes and lists the visible objects in range; without
/// decluttering the nearest `maxRenderNum` become the drawn ones of the record's render list,
/// with it the placement takes them in batches as they are selected and chooses the drawn ones.
/// Owned by the renderer; its storage is reused from pass to pass.
class LabelSelection {
public:
    /// Every reference is the renderer's and outlives the selection; the sets are `manager`'s.
    LabelSelection(const LabelManager& manager, LabelPass& pass, LabelViewRecord& record,
                   LabelPlacement& placement)
        : mManager(manager), mPass(pass), mRecord(record), mPlacement(placement) {}
    LabelSelection(const LabelSelection&) = delete;
    LabelSelection& operator=(const LabelSelection&) = delete;

    /// Billboard axes of every drawn set; the visible objects in range, nearest first, into the
    /// record's render list and its drawn count; the record takes `view`.
    bool selectVisible(const LabelView& view);
    /// The objects selected in the last pass, in the order met; valid until the next.
    const std::vector<SelectedObject>& selected() const { return mSelected; }

    /// Whether an object whose position's unit sphere has left the view stays selected while
    /// any part of its quads lies inside the viewport (LabelPlacement::partlyInView).
    void setKeepPartlyInView(bool keep) { mKeepPartlyInView = keep; }
    bool getKeepPartlyInView() const { return mKeepPartlyInView; }

private:
    const LabelManager& mManager;
    LabelPass& mPass;
    LabelViewRecord& mRecord;
    LabelPlacement& mPlacement;
    bool mKeepPartlyInView = false;
    std::vector<SelectedObject> mSelected;
};

} // namespace Orv
