#pragma once
#include "Orv/Resource.h"
#include "Orv/Technique.h"

namespace Orv {

/// A named set of techniques; a new material has technique 0 with pass 0.
class ORV_EXPORT Material : public Resource {
public:
    /// Made by MaterialManager::create, which shares it with its holders.
    Material(const String& name, const String& group);
    /// Destroys the techniques and their passes.
    ~Material() override;

    /// A new technique, owned by the material; only technique 0 is drawn.
    Technique* createTechnique();
    /// The technique at index, or null.
    Technique* getTechnique(unsigned short index) const;
    /// Techniques in the material.
    unsigned short getNumTechniques() const;

    /// Completes the set-up after the passes are configured; the material is ready to draw.
    void load();
    /// Whether load() was called.
    bool isLoaded() const { return mLoaded; }

private:
    std::vector<std::unique_ptr<Technique>> mTechniques;
    bool mLoaded = false;
};

} // namespace Orv
