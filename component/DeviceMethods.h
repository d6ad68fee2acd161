#pragma once

// Bodies of methods 29..31, the computer's addresses, hardware ids and device
// print (rows in MethodTable.cpp; the frame and the body's tools are in
// MethodCall.h).

namespace component {

class MethodCall;

bool GetCurrentIPnMACMethod(MethodCall& call);          // 29
bool GetPCParametersMethod(MethodCall& call);           // 30
bool GetDevicePrintParametersMethod(MethodCall& call);  // 31

}  // namespace component
