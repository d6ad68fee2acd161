#pragma once

// Body of method 24, GetCertificateFieldValueByOid (row in MethodTable.cpp;
// the frame and the body's tools are in MethodCall.h).

namespace component {

class MethodCall;

bool GetCertificateFieldValueByOidMethod(MethodCall& call);

}  // namespace component
