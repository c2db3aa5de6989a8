#pragma once
#include "Orv/Pass.h"

namespace Orv {

/// One way of drawing a material: a list of passes (only pass 0 is drawn).
class ORV_EXPORT Technique {
public:
    /// Made by Material::createTechnique, which owns it; a new technique has no pass.
    explicit Technique(Material* parent);
    /// Destroys its passes.
    ~Technique();
    Technique(const Technique&) = delete;
    Technique& operator=(const Technique&) = delete;

    /// The material that owns it.
    Material* getParent() const { return mParent; }
    /// A new pass, owned by the technique.
    Pass* createPass();
    /// The pass at index, or null.
    Pass* getPass(unsigned short index) const;
    /// Passes in the technique.
    unsigned short getNumPasses() const;

private:
    Material* mParent; ///< not owned
    std::vector<std::unique_ptr<Pass>> mPasses;
};

} // namespace Orv
