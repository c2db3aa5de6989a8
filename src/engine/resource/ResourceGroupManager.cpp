// ResourceGroupManager: the folders resource files are looked for in, by group.
#include "Orv/ResourceGroupManager.h"

#include "Singleton.h"

#include <algorithm>
#include <filesystem>

namespace Orv {

namespace fs = std::filesystem;

const String ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME = "General";

namespace {

ResourceGroupManager* gInstance = nullptr;

// The error_code overload makes a path that cannot be examined count as no file, where the other
// overload would throw.
bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Names that could leave a location folder are only ever taken as given.
bool staysInsideLocation(const fs::path& name) {
    // Joining a folder with an absolute path yields the absolute path alone, so such a name would
    // drop the location altogether.
    if (name.has_root_path())
        return false;
    // Compares whole path parts: "a/../b" is refused even though it ends up inside the folder,
    // while a file called "..b" passes.
    return std::none_of(name.begin(), name.end(),
                        [](const fs::path& part) { return part == ".."; });
}

} // namespace

ResourceGroupManager::ResourceGroupManager() {
    claimSingleton(gInstance, this, "ResourceGroupManager");
}

ResourceGroupManager::~ResourceGroupManager() {
    releaseSingleton(gInstance, this);
}

ResourceGroupManager& ResourceGroupManager::getSingleton() {
    return singletonRef(gInstance, "ResourceGroupManager");
}

ResourceGroupManager* ResourceGroupManager::getSingletonPtr() {
    return gInstance;
}

// Folders are searched in the order they were added. Adding one again keeps its first place, and
// an unknown group is created on the way.
void ResourceGroupManager::addResourceLocation(const String& folder, const String& group) {
    std::vector<String>& folders = mLocations[group];
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

void ResourceGroupManager::removeResourceLocation(const String& folder, const String& group) {
    auto it = mLocations.find(group);
    if (it == mLocations.end())
        return;
    std::vector<String>& folders = it->second;
    folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
    // An emptied group goes too, so that whyNotFound says it has no locations instead of printing
    // an empty list.
    if (folders.empty())
        mLocations.erase(it);
}

// Tries the name as given first, then each folder of the group; the first regular file wins. An
// empty string means nothing was found.
String ResourceGroupManager::findResourcePath(const String& name, const String& group) const {
    if (name.empty())
        return String();
    const fs::path path(name);
    // A relative name is resolved against the working directory here, so a file there hides one of
    // the same name in the locations.
    if (isRegularFile(path))
        return name;
    auto it = mLocations.find(group);
    if (it == mLocations.end() || !staysInsideLocation(path))
        return String();
    for (const String& folder : it->second) {
        const fs::path candidate = fs::path(folder) / path;
        if (isRegularFile(candidate))
            return candidate.string();
    }
    return String();
}

// Words the reason after findResourcePath has come back empty. It follows the same order of checks
// but does not search again, so it makes sense only for a name that was not found.
String ResourceGroupManager::whyNotFound(const String& name, const String& group) const {
    if (name.empty())
        return "an empty name names no file";
    const fs::path path(name);
    std::error_code ec;
    if (path.is_absolute()) {
        const fs::file_status status = fs::status(path, ec);
        // Tested before ec, because a missing file may set ec as well and would then be reported
        // as unreachable.
        if (status.type() == fs::file_type::not_found)
            return "'" + name + "' does not exist";
        if (ec)
            return "'" + name + "' cannot be reached: " + ec.message();
        if (fs::is_directory(status))
            return "'" + name + "' is a folder, not a file";
        return "'" + name + "' is not a regular file";
    }
    const fs::path cwd = fs::current_path(ec);
    const String here = "no file of that name in the working directory (" +
                        (ec ? String("unknown") : cwd.string()) + ")";
    auto it = mLocations.find(group);
    if (it == mLocations.end())
        return here + "; group '" + group + "' has no locations";
    if (!staysInsideLocation(path))
        return here +
               "; a name that leaves its folder is not looked for in the locations of "
               "group '" +
               group + "'";
    String folders;
    for (const String& folder : it->second)
        folders += (folders.empty() ? "" : ", ") + folder;
    return here + " or in the locations of group '" + group + "' (" + folders + ")";
}

} // namespace Orv
