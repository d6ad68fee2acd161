#pragma once

// The HTTP client's own exceptions; socket failures are std::system_error
// and number texts throw the standard invalid-argument/out-of-range pair.

#include <stdexcept>
#include <string>

namespace http {

// A request the client cannot make.
class RequestError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A response the client cannot read.
class ResponseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A response that passed one of the limits it was read under.
class ResponseTooLarge : public ResponseError {
public:
    using ResponseError::ResponseError;
};

}  // namespace http
