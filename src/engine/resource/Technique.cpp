// Technique: a material's list of passes.
#include "Orv/Technique.h"

namespace Orv {

Technique::Technique(Material* parent) : mParent(parent) {}

Technique::~Technique() = default;

// The index is the count before the new pass goes in, so the first gets 0. Growing the list moves
// only the owning pointers, and earlier Pass pointers stay valid.
Pass* Technique::createPass() {
    mPasses.push_back(std::make_unique<Pass>(this, getNumPasses()));
    return mPasses.back().get();
}

Pass* Technique::getPass(unsigned short index) const {
    return index < mPasses.size() ? mPasses[index].get() : nullptr;
}

unsigned short Technique::getNumPasses() const {
    return static_cast<unsigned short>(mPasses.size());
}

} // namespace Orv
