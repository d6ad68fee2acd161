#pragma once

// Every object the page can address, by its id. The registry is the only
// owner; whoever handles a message for an object holds a reference for the
// length of that handling, so an object that erases itself (or is erased by
// a call it is serving) lives until the handling ends.

#include <cstdint>
#include <map>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

class ScriptableClassBase;

class ObjectRegistry {
public:
    static ObjectRegistry& instance();

    // Makes an object (whose base constructor takes the next id) and enters
    // it; the caller gets a borrowed pointer.
    template <typename T, typename... Args>
    T* create(Args&&... args) {
        boost::shared_ptr<T> object = boost::make_shared<T>(std::forward<Args>(args)...);
        add(object);
        return object.get();
    }

    void add(const boost::shared_ptr<ScriptableClassBase>& object);
    boost::shared_ptr<ScriptableClassBase> find(std::uint32_t id) const;
    void erase(std::uint32_t id);
    void clear();
    std::size_t size() const { return objects_.size(); }

    // The id for the next object: the counter's value, stepping past an id
    // still in use should the counter ever wrap.
    std::uint32_t takeId();
    // Starts the numbering again (tests only; a run never reuses an id).
    void resetForTest();

private:
    ObjectRegistry() = default;
    ~ObjectRegistry();

    std::map<std::uint32_t, boost::shared_ptr<ScriptableClassBase>> objects_;
    std::uint32_t nextId_ = 0;
};
