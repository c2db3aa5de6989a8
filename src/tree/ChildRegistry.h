#pragma once
// What the three child registries share (the manager's sets, a set's objects, an object's units):
// a map from name to owned child, ordered byte-wise. The parents pass `destroy`, because only
// they may reach their children's destructors.
#include <map>
#include <string>

namespace Orv::ChildRegistry {

template <class Child>
Child* find(const std::map<std::string, Child*>& children, const std::string& name) {
    auto it = children.find(name);
    return it == children.end() ? nullptr : it->second;
}

/// The entry of the child's name is erased when it holds `child`, then the child destroyed (names
/// are unique and never change). A pointer no entry holds (null, another parent's child) changes
/// nothing; `child` must be null or live.
template <class Child, class Destroy>
void remove(std::map<std::string, Child*>& children, Child* child, Destroy destroy) {
    if (!child)
        return;
    auto it = children.find(child->getName());
    if (it == children.end() || it->second != child)
        return;
    children.erase(it);
    destroy(child);
}

template <class Child, class Destroy>
void remove(std::map<std::string, Child*>& children, const std::string& name, Destroy destroy) {
    auto it = children.find(name);
    if (it == children.end())
        return;
    Child* child = it->second;
    children.erase(it);
    destroy(child);
}

/// Destroys every child in name order; the registry is empty before the first one goes.
template <class Child, class Destroy>
void removeAll(std::map<std::string, Child*>& children, Destroy destroy) {
    std::map<std::string, Child*> doomed;
    doomed.swap(children);
    for (auto& entry : doomed)
        destroy(entry.second);
}

} // namespace Orv::ChildRegistry
