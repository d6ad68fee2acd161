/*
 * Maps ids to the shared pointers of page-addressable objects and hands out the ids, using a
 * counter that skips ids still in use.
 */
#include "adapters/nativehost/ObjectRegistry.h"

#include "adapters/nativehost/ScriptableClassBase.h"

ObjectRegistry& ObjectRegistry::instance() {
    static ObjectRegistry registry;
    return registry;
}

ObjectRegistry::~ObjectRegistry() { clear(); }

void ObjectRegistry::add(const boost::shared_ptr<ScriptableClassBase>& object) {
    // An object whose id is already present replaces the earlier entry.
    objects_[object->clsId()] = object;
}

boost::shared_ptr<ScriptableClassBase> ObjectRegistry::find(std::uint32_t id) const {
    const auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second;
}

void ObjectRegistry::erase(std::uint32_t id) {
    const auto it = objects_.find(id);
    if (it == objects_.end()) return;
    // Out of the map first: a destructor that reaches the registry finds
    // it consistent.
    boost::shared_ptr<ScriptableClassBase> object = std::move(it->second);
    objects_.erase(it);
}

void ObjectRegistry::clear() {
    while (!objects_.empty()) erase(objects_.begin()->first);
}

std::uint32_t ObjectRegistry::takeId() {
    std::uint32_t id = nextId_++;
    // When the counter wraps from UINT32_MAX to 0, ids still in the map are skipped. The tries
    // bound ends the loop even if every id is taken.
    for (std::uint32_t tries = 0; objects_.count(id) != 0 && tries < UINT32_MAX; ++tries) id = nextId_++;
    return id;
}

void ObjectRegistry::resetForTest() {
    clear();
    nextId_ = 0;
}
