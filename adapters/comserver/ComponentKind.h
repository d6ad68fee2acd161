#pragma once

// The technology of a component, as the type library carries it (16 bits),
// and the build constants that fix what Trebanix loads.

#include <cstdint>

enum class ComponentKind : std::int16_t {
    Com = 1,     // a 1C COM add-in, by ProgID
    Native = 2,  // a 1C Native API library
    Java = 3,    // refused
};

// Every load is of this kind, whatever the page asks for.
constexpr ComponentKind BuildComponentKind = ComponentKind::Native;

// The component library, always from this library's own folder.
constexpr const wchar_t* ComponentFileName = L"Pellucore64.dll";
