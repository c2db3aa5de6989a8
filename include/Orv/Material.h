#pragma once
#include "Orv/Resource.h"
#include "Orv/Technique.h"

namespace Orv {

/// A named set of techniques; a new material has technique 0 with pass 0.
class ORV_EXPORT Material : public Resource {
public:
    Material(const String& name, const String& group);
    ~Material() override;

    Technique* createTechnique();
    /// The technique at index, or null.
    Technique* getTechnique(unsigned short index) const;
    unsigned short getNumTechniques() const;

    /// Completes the set-up after the passes are configured; the material is ready to draw.
    void load();
    bool isLoaded() const { return mLoaded; }

private:
    std::vector<std::unique_ptr<Technique>> mTechniques;
    bool mLoaded = false;
};

} // namespace Orv
