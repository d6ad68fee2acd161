// NOT BUILT YET: answers 700 after the frame's checks until the certificate
// decoder's body replaces this file.
#include "component/CertificateFieldMethod.h"

#include "component/NotBuiltYet.h"

namespace component {

bool GetCertificateFieldValueByOidMethod(MethodCall& call) { return AnswerNotBuiltYet(call); }

}  // namespace component
