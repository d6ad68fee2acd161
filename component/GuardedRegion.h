#pragma once

// The guarded regions around a method's work: which exceptions each kind
// catches, in which order, and what the method's result is after the
// component's message box (MessageBox.h) has shown an unexpected one.
//
//   kind              caught, in order                                  after a box
//   Agent             int code; std::exception (box); anything (box)     700
//   Verification      as Agent                                           2
//   CertificateField  int code; std::string (box with it); anything      -1
//                     else, std::exception included (unknown box)
//   SilentStart       std::exception (box); anything (unknown box)       -1
//   DevicePrintList   as Agent; the method goes on after a box           0
//
// "Box" shows the exception's text, or the unknown-exception text when it
// has none. An int code is the work's answer (what the method then does with
// it is its own rule: MapAgentResult, the verification rule, or the code as
// it is).

#include <functional>
#include <optional>

#include "component/ResultCode.h"

namespace component {

enum class GuardKind { None, Agent, Verification, CertificateField, SilentStart, DevicePrintList };

// Runs `work` inside a region of `kind`. Answers the work's answer or the int
// code caught, or nothing when a message box was shown. With GuardKind::None
// nothing is caught.
std::optional<int> RunGuarded(GuardKind kind, const std::function<int()>& work);

// The method's result once a region of `kind` has shown a message box.
rc::ResultCode ResultAfterMessageBox(GuardKind kind);

}  // namespace component
