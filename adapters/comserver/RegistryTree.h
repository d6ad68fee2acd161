#pragma once

// Registry content written as data: a tree of keys with their values and
// the rule for each key, and one routine that writes or removes it below a
// root key.

#include <windows.h>

#include <string>
#include <vector>

enum class KeyRule {
    Kept,         // created when missing, never removed; its children are
    Written,      // written on registration, removed (with its tree) on unregistration
    ForceRemove,  // as Written, but its old tree is removed before it is written
};

struct RegistryValue {
    std::wstring name;  // empty: the key's default value
    std::wstring data;
};

struct RegistryKeyEntry {
    std::wstring name;
    KeyRule rule = KeyRule::Written;
    std::vector<RegistryValue> values;
    std::vector<RegistryKeyEntry> children;
};

// Writes the keys below `root` in order; the first failure ends it.
LSTATUS writeRegistryTree(HKEY root, const std::vector<RegistryKeyEntry>& keys);
// Removes what the keys' rules say; keys that are already gone are fine.
LSTATUS removeRegistryTree(HKEY root, const std::vector<RegistryKeyEntry>& keys);
