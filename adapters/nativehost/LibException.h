#pragma once

// The failures of Orvashost's objects: each one reaches the page as an
// Error message carrying its text.

#include <exception>
#include <string>

class lib_exception : public std::exception {
public:
    lib_exception() : text_("Unknown exception") {}
    explicit lib_exception(std::string text)
        : text_(text.empty() ? std::string("Unknown exception") : std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// A missing or mistyped member or parameter.
class invalid_args : public lib_exception {
public:
    invalid_args() : lib_exception("Invalid arguments") {}
};
