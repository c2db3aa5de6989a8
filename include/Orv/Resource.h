#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// Something a resource manager keeps under a name in a group.
class ORV_EXPORT Resource {
public:
    /// A resource of that name in that group.
    Resource(const String& name, const String& group) : mName(name), mGroup(group) {}
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    /// The name it is registered under.
    const String& getName() const { return mName; }
    /// The resource group it belongs to.
    const String& getGroup() const { return mGroup; }

private:
    String mName;
    String mGroup;
};

/// Fills a manual resource when it is (re)loaded. Not used by the engine's own resources.
class ORV_EXPORT ManualResourceLoader {
public:
    virtual ~ManualResourceLoader();
    /// Fills the resource.
    virtual void loadResource(Resource* resource) = 0;
};

/// Extra named parameters a factory may take; unused by the engine.
using NameValuePairList = std::map<String, String>;

} // namespace Orv
