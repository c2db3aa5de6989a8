#pragma once
#include "Orv/Pass.h"

namespace Orv {

class ORV_EXPORT Technique {
public:
    explicit Technique(Material* parent);
    ~Technique();
    Technique(const Technique&) = delete;
    Technique& operator=(const Technique&) = delete;

    Material* getParent() const { return mParent; }
    Pass* createPass();
    /// The pass at index, or null.
    Pass* getPass(unsigned short index) const;
    unsigned short getNumPasses() const;

private:
    Material* mParent; ///< not owned
    std::vector<std::unique_ptr<Pass>> mPasses;
};

} // namespace Orv
