/*
 * Declares one body per agent-backed method. Each takes the MethodCall by reference and returns
 * bool, and the number after each declaration is its method number. A body finishes through the
 * call it is given.
 */
#pragma once

// Bodies of the agent-backed methods 8..23 and 26..28 (rows in MethodTable.cpp;
// the frame and the body's tools are in MethodCall.h).

namespace component {

// A forward declaration is enough, since the bodies only take references. MethodCall.h is included
// by the files that define them.
class MethodCall;

bool LoginMethod(MethodCall& call);                         // 8
bool LoginSCMethod(MethodCall& call);                       // 9
bool LogoutMethod(MethodCall& call);                        // 10
bool GetBusinessSystemsListMethod(MethodCall& call);        // 11
bool SetTlsChannelBsnSystemMethod(MethodCall& call);        // 12
bool GetCertificateIdsListMethod(MethodCall& call);         // 13
bool GetCertificateMethod(MethodCall& call);                // 14
bool SignBufferMethod(MethodCall& call);                    // 15
bool SignBufferExMethod(MethodCall& call);                  // 16
bool SignBufferCmsMethod(MethodCall& call);                 // 17
bool GetSignedDataMethod(MethodCall& call);                 // 18
bool GetSignedDataExMethod(MethodCall& call);               // 19
bool GetSignedDataCmsMethod(MethodCall& call);              // 20
bool CheckBufferMethod(MethodCall& call);                   // 21
bool CheckBufferCmsMethod(MethodCall& call);                // 22
bool FindCertificateMethod(MethodCall& call);               // 23
bool GetDeviceInfoMethod(MethodCall& call);                 // 26
bool GetFullDeviceInfoMethod(MethodCall& call);             // 27
bool GetDeviceParamsMethod(MethodCall& call);               // 28

}  // namespace component
