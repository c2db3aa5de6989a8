#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// Something a resource manager keeps under a name in a group.
class ORV_EXPORT Resource {
public:
    Resource(const String& name, const String& group) : mName(name), mGroup(group) {}
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    const String& getName() const { return mName; }
    const String& getGroup() const { return mGroup; }

private:
    String mName;
    String mGroup;
};

/// Fills a manual resource when it is (re)loaded. Not used by the engine's own resources.
class ORV_EXPORT ManualResourceLoader {
public:
    virtual ~ManualResourceLoader();
    virtual void loadResource(Resource* resource) = 0;
};

using NameValuePairList = std::map<String, String>;

} // namespace Orv
