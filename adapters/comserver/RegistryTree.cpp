/*
 * Walks a tree of RegistryKeyEntry records depth first. Writing creates each key, sets its string
 * values and then writes its children; removal follows each entry's rule. Keys are opened through
 * a small owner that closes its handle when its scope ends, so every recursive level closes its
 * own key even on an early return.
 */
#include "adapters/comserver/RegistryTree.h"

#include <utility>

namespace {

class Key {
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    HKEY get() const { return key_; }
    // put closes any key already held before it hands out the slot, so a reused Key does not leak
    // its earlier handle.
    HKEY* put() {
        if (key_ != nullptr) RegCloseKey(std::exchange(key_, nullptr));
        return &key_;
    }

private:
    HKEY key_ = nullptr;
};

LSTATUS writeKey(HKEY parent, const RegistryKeyEntry& entry) {
    // A ForceRemove key's old tree is cleared first, so values and subkeys that are no longer
    // listed do not survive; a failed removal is ignored and writing goes on.
    if (entry.rule == KeyRule::ForceRemove) {
        LSTATUS removed = RegDeleteTreeW(parent, entry.name.c_str());
        if (removed == ERROR_SUCCESS) RegDeleteKeyW(parent, entry.name.c_str());
    }
    Key key;
    LSTATUS status = RegCreateKeyExW(parent, entry.name.c_str(), 0, nullptr, 0,
                                     KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) return status;
    for (const RegistryValue& value : entry.values) {
        // An empty value name writes the key's default value; the size counts the terminating
        // null, so "abc" is stored as (3+1)*2 = 8 bytes.
        status = RegSetValueExW(key.get(), value.name.empty() ? nullptr : value.name.c_str(), 0,
                                REG_SZ, reinterpret_cast<const BYTE*>(value.data.c_str()),
                                static_cast<DWORD>((value.data.size() + 1) * sizeof(wchar_t)));
        if (status != ERROR_SUCCESS) return status;
    }
    for (const RegistryKeyEntry& child : entry.children) {
        status = writeKey(key.get(), child);
        if (status != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
}

// Both not-found codes count as already removed, so unregistering twice still succeeds.
bool gone(LSTATUS status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

LSTATUS removeKey(HKEY parent, const RegistryKeyEntry& entry) {
    // Written and ForceRemove keys go with their whole tree; a Kept key stays, and only its
    // children are visited, each by its own rule.
    if (entry.rule != KeyRule::Kept) {
        LSTATUS status = RegDeleteTreeW(parent, entry.name.c_str());
        if (status != ERROR_SUCCESS && !gone(status)) return status;
        status = RegDeleteKeyW(parent, entry.name.c_str());
        return gone(status) ? ERROR_SUCCESS : status;
    }
    Key key;
    LSTATUS status = RegOpenKeyExW(parent, entry.name.c_str(), 0, KEY_READ | KEY_WRITE, key.put());
    // When a Kept key is missing, nothing below it can remain.
    if (gone(status)) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    for (const RegistryKeyEntry& child : entry.children) {
        status = removeKey(key.get(), child);
        if (status != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
}

}  // namespace

LSTATUS writeRegistryTree(HKEY root, const std::vector<RegistryKeyEntry>& keys) {
    for (const RegistryKeyEntry& entry : keys) {
        LSTATUS status = writeKey(root, entry);
        if (status != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
}

LSTATUS removeRegistryTree(HKEY root, const std::vector<RegistryKeyEntry>& keys) {
    for (const RegistryKeyEntry& entry : keys) {
        LSTATUS status = removeKey(root, entry);
        if (status != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
}
