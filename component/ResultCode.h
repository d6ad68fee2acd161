#pragma once

// Result codes that the component's functions hand to scripts, and that the
// agent layer and the certificate decoder report with. 0 is success;
// negative values are ordinary results and pass through unchanged. The
// decoder's codes (success, memory, arguments and buffers among them) live
// with it; the rest of the table is here.

#include "certificates/DecoderResultCode.h"

namespace rc {

constexpr ResultCode RC_NOT_VERIFIED = 2;
constexpr ResultCode RC_BASE64_NEED_BUFFER = 501;
constexpr ResultCode RC_BASE64_BAD_INPUT = 502;
constexpr ResultCode RC_URL_FILE_NOT_FOUND = 601;
constexpr ResultCode RC_URL_FILE_NO_ID = 602;
constexpr ResultCode RC_NO_SESSION_ID = 603;
constexpr ResultCode RC_INTERNET_OPEN_FAILED = 605;
constexpr ResultCode RC_ANSWER_FIELD_MISSING = 609;
constexpr ResultCode RC_LOGOUT_FAILED = 610;
// An agent request without an HTTP 200 answer: this plus the WinSock error.
constexpr ResultCode RC_TRANSPORT_BASE = 39321;
// No value where one was expected (answer without retcode, and the like).
constexpr ResultCode RC_NO_VALUE = -1;

// The agent answers 1 for success and 0 for a plain failure; anything else
// is its own code and reaches the script unchanged.
constexpr ResultCode MapAgentResult(ResultCode agentResult) {
    return agentResult == 1 ? RC_OK : agentResult == 0 ? RC_FAILED : agentResult;
}

// The two verification methods know only "verified" and "not verified".
constexpr ResultCode MapVerificationResult(ResultCode agentResult) {
    return agentResult == 1 ? RC_OK : RC_NOT_VERIFIED;
}

}  // namespace rc
