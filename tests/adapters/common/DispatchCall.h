#pragma once

// A late-bound call by dispatch identifier, with the arguments given in
// order as script writes them (DISPPARAMS holds them last first).

#include <utility>
#include <vector>

#include "adapters/common/ComOwners.h"

// `named` passes one named argument (DISPID 0) with them.
inline HRESULT invoke(IDispatch* object, DISPID id, WORD flags, const std::vector<Variant>& args,
                      VARIANT* result, UINT* argErr = nullptr, bool named = false) {
    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it->get());
    DISPID namedId = 0;
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), named ? &namedId : nullptr,
                         static_cast<UINT>(reversed.size()), named ? 1u : 0u};
    return object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, argErr);
}

// The arguments of a call, moved in.
template <class... T>
std::vector<Variant> values(T&&... v) {
    std::vector<Variant> out;
    (out.push_back(std::move(v)), ...);
    return out;
}
