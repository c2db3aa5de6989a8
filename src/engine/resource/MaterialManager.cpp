// MaterialManager: materials by name, owned by the Root.
#include "Orv/MaterialManager.h"

#include "Singleton.h"

namespace Orv {

namespace {
// Holds the current instance, or null; the constructor sets it and the destructor clears it.
MaterialManager* gInstance = nullptr;
} // namespace

MaterialManager::MaterialManager() {
    claimSingleton(gInstance, this, "MaterialManager");
}

MaterialManager::~MaterialManager() {
    releaseSingleton(gInstance, this);
}

MaterialManager& MaterialManager::getSingleton() {
    return singletonRef(gInstance, "MaterialManager");
}

MaterialManager* MaterialManager::getSingletonPtr() {
    return gInstance;
}

// Uses only the name and group; the other arguments are ignored. The name check comes before
// anything is built, so a duplicate throws and leaves the map as it was.
MaterialPtr MaterialManager::create(const String& name, const String& group, bool,
                                    ManualResourceLoader*, const NameValuePairList*, bool) {
    if (mResources.count(name))
        ORV_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "a material named '" + name + "' exists already",
                   "MaterialManager::create");
    MaterialPtr material = std::make_shared<Material>(name, group);
    mResources.emplace(name, material);
    return material;
}

MaterialPtr MaterialManager::getByName(const String& name) const {
    auto it = mResources.find(name);
    return it == mResources.end() ? nullptr : it->second;
}

// Gives up the manager's own reference; a MaterialPtr held elsewhere keeps its material alive. An
// unknown name does nothing.
void MaterialManager::remove(const String& name) {
    mResources.erase(name);
}

void MaterialManager::removeAll() {
    mResources.clear();
}

} // namespace Orv
