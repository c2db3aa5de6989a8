#pragma once
#include "Orv/Material.h"

namespace Orv {

/// Materials by name. Owned by Root.
class ORV_EXPORT MaterialManager {
public:
    /// Made by Root.
    MaterialManager();
    /// Forgets every material; holders keep theirs alive.
    ~MaterialManager();
    MaterialManager(const MaterialManager&) = delete;
    MaterialManager& operator=(const MaterialManager&) = delete;

    /// The manager of the Root that exists; throws Exception when there is none.
    static MaterialManager& getSingleton();
    /// The same, or null.
    static MaterialManager* getSingletonPtr();

    /// A new material with technique 0 and pass 0; a taken name throws Exception
    /// (ERR_DUPLICATE_ITEM). The last four arguments exist for callers that pass them and are
    /// not used.
    MaterialPtr create(const String& name, const String& group, bool isManual = false,
                       ManualResourceLoader* loader = nullptr,
                       const NameValuePairList* createParams = nullptr, bool background = false);
    /// The material of that name, or null.
    MaterialPtr getByName(const String& name) const;
    /// Whether a material of that name is registered.
    bool resourceExists(const String& name) const { return getByName(name) != nullptr; }
    /// Forgets the material of that name (holders keep theirs alive); no-op when absent.
    void remove(const String& name);
    /// Forgets every material.
    void removeAll();
    /// Materials registered.
    std::size_t getNumResources() const { return mResources.size(); }

private:
    std::map<String, MaterialPtr> mResources;
};

} // namespace Orv
