// Material: a named list of techniques, technique 0 with pass 0 from the start, and its load.
#include "Orv/Material.h"

namespace Orv {

Material::Material(const String& name, const String& group) : Resource(name, group) {
    createTechnique()->createPass();
}

Material::~Material() = default;

Technique* Material::createTechnique() {
    mTechniques.push_back(std::make_unique<Technique>(this));
    return mTechniques.back().get();
}

Technique* Material::getTechnique(unsigned short index) const {
    return index < mTechniques.size() ? mTechniques[index].get() : nullptr;
}

unsigned short Material::getNumTechniques() const {
    return static_cast<unsigned short>(mTechniques.size());
}

void Material::load() {
    mLoaded = true;
}

} // namespace Orv
