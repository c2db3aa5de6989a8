#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// Folders in which resource files are looked for by name. Owned by Root.
class ORV_EXPORT ResourceGroupManager {
public:
    static const String DEFAULT_RESOURCE_GROUP_NAME; ///< "General"

    /// Made by Root.
    ResourceGroupManager();
    /// Forgets every location.
    ~ResourceGroupManager();
    ResourceGroupManager(const ResourceGroupManager&) = delete;
    ResourceGroupManager& operator=(const ResourceGroupManager&) = delete;

    /// The manager of the Root that exists; throws Exception when there is none.
    static ResourceGroupManager& getSingleton();
    /// The same, or null.
    static ResourceGroupManager* getSingletonPtr();

    /// Adds a folder to look in, after those added before; a folder already listed is not added
    /// again.
    void addResourceLocation(const String& folder,
                             const String& group = DEFAULT_RESOURCE_GROUP_NAME);
    /// Stops looking in the folder; an unlisted one does nothing.
    void removeResourceLocation(const String& folder,
                                const String& group = DEFAULT_RESOURCE_GROUP_NAME);
    /// The file a resource name denotes: the name itself when it names an existing file (absolute,
    /// or relative to the working directory), else the first location of the group that holds a
    /// file of that name; empty when none does.
    String findResourcePath(const String& name,
                            const String& group = DEFAULT_RESOURCE_GROUP_NAME) const;
    /// Why findResourcePath finds nothing for `name`, for a message: for an absolute name, the
    /// path and what is there instead of a file; for a relative one, the working directory and
    /// the group's locations it was looked for in.
    String whyNotFound(const String& name, const String& group = DEFAULT_RESOURCE_GROUP_NAME) const;

private:
    std::map<String, std::vector<String>> mLocations;
};

} // namespace Orv
