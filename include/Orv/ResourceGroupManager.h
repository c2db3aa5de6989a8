#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// Folders in which resource files are looked for by name. Owned by Root.
class ORV_EXPORT ResourceGroupManager {
public:
    static const String DEFAULT_RESOURCE_GROUP_NAME; ///< "General"

    ResourceGroupManager();
    ~ResourceGroupManager();
    ResourceGroupManager(const ResourceGroupManager&) = delete;
    ResourceGroupManager& operator=(const ResourceGroupManager&) = delete;

    static ResourceGroupManager& getSingleton();
    static ResourceGroupManager* getSingletonPtr();

    void addResourceLocation(const String& folder,
                             const String& group = DEFAULT_RESOURCE_GROUP_NAME);
    void removeResourceLocation(const String& folder,
                                const String& group = DEFAULT_RESOURCE_GROUP_NAME);
    /// The file a resource name denotes: the name itself when it names an existing file (absolute,
    /// or relative to the working directory), else the first location of the group that holds a
    /// file of that name; empty when none does.
    String findResourcePath(const String& name,
                            const String& group = DEFAULT_RESOURCE_GROUP_NAME) const;

private:
    std::map<String, std::vector<String>> mLocations;
};

} // namespace Orv
