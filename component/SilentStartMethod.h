#pragma once

// Body of method 25, SilentStart (row in MethodTable.cpp; the frame and the
// body's tools are in MethodCall.h).

namespace component {

class MethodCall;

bool SilentStartMethod(MethodCall& call);

}  // namespace component
