/*
 * Maps each guard kind to one of three try blocks that differ in what they catch. Each block
 * answers the work's value, a caught int code, or nothing once the component's message box has
 * reported the exception. ResultAfterMessageBox then supplies the method's result for the nothing
 * case. GuardKind::None runs the work with no handler, so its exceptions reach the caller.
 */
#include "component/GuardedRegion.h"

#include <exception>
#include <string>

#include "component/MessageBox.h"

namespace component {

namespace {

// An exception whose what() is null or empty shows the unknown-exception text instead of a blank
// box.
void ShowException(const std::exception& e) {
    const char* text = e.what();
    if (text != nullptr && *text != '\0') {
        ShowComponentMessageBox(text);
    } else {
        ShowComponentMessageBox(UnknownExceptionText());
    }
}

// The int handler comes before the std::exception handler, so a thrown code is answered as a
// value; std::exception and anything else are shown and give nothing.
std::optional<int> RunCatchingCodes(const std::function<int()>& work) {
    try {
        return work();
    } catch (int code) {
        return code;
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowComponentMessageBox(UnknownExceptionText());
    }
    return std::nullopt;
}

// Has no std::exception handler: such an exception falls to the catch-all and shows the unknown
// text, while a thrown std::string is shown as its own text.
std::optional<int> RunCertificateField(const std::function<int()>& work) {
    try {
        return work();
    } catch (int code) {
        return code;
    } catch (const std::string& text) {
        ShowComponentMessageBox(text);
    } catch (...) {
        ShowComponentMessageBox(UnknownExceptionText());
    }
    return std::nullopt;
}

// Catches no int, so a thrown code is not answered as a value; it lands in the catch-all and shows
// the unknown text.
std::optional<int> RunSilentStart(const std::function<int()>& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowComponentMessageBox(UnknownExceptionText());
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> RunGuarded(GuardKind kind, const std::function<int()>& work) {
    switch (kind) {
        case GuardKind::Agent:
        case GuardKind::Verification:
        case GuardKind::DevicePrintList:
            return RunCatchingCodes(work);
        case GuardKind::CertificateField:
            return RunCertificateField(work);
        case GuardKind::SilentStart:
            return RunSilentStart(work);
        case GuardKind::None:
            break;
    }
    // Reached for GuardKind::None or a value outside the enumerators; the work runs with no
    // handler around it.
    return work();
}

rc::ResultCode ResultAfterMessageBox(GuardKind kind) {
    switch (kind) {
        case GuardKind::Agent:
            return rc::MapAgentResult(0);
        case GuardKind::Verification:
            return rc::RC_NOT_VERIFIED;
        case GuardKind::CertificateField:
        case GuardKind::SilentStart:
            return rc::RC_NO_VALUE;
        // DevicePrintList and None give RC_OK, so a device-print call carries on after its box
        // instead of failing.
        case GuardKind::DevicePrintList:
        case GuardKind::None:
            break;
    }
    return rc::RC_OK;
}

}  // namespace component
