/*
 * Runs Native API method calls and property access on a component, with a frame owning the
 * argument and result values. prepareNativeCall must come first: it fixes the method number, the
 * return flag and the argument count that invokeNativeCall then fills and passes. Around the call
 * the frame records the text and blob blocks the arguments held. Afterwards it releases those the
 * component replaced, unless the component freed them itself through forget.
 */
#include "adapters/common/NativeMemberAccess.h"

NativeCallFrame::~NativeCallFrame() {
    for (tVariant& arg : args) clear_(arg);
    clear_(result);
}

namespace {

// PSTR and BLOB both keep their block in pstrVal; every other type counts here as holding no
// block.
void* heldBlock(const tVariant& value) {
    switch (value.vt) {
    case VTYPE_PSTR:
    case VTYPE_BLOB:
        return value.pstrVal;
    case VTYPE_PWSTR:
        return value.pwstrVal;
    default:
        return nullptr;
    }
}

}  // namespace

void NativeCallFrame::forget(const void* block) {
    // The entry is nulled rather than erased, so releaseReplacedInputs skips it.
    for (void*& input : inputs_)
        if (input == block) input = nullptr;
}

void NativeCallFrame::recordInputs() {
    inputs_.clear();
    for (const tVariant& arg : args)
        if (void* block = heldBlock(arg)) inputs_.push_back(block);
}

void NativeCallFrame::releaseReplacedInputs() {
    for (void* input : inputs_) {
        if (input == nullptr) continue;
        bool stillHeld = false;
        // A block still held by any argument or the result is released with them when the frame
        // goes, so releasing it here as well would free it twice.
        for (const tVariant& arg : args) stillHeld = stillHeld || heldBlock(arg) == input;
        stillHeld = stillHeld || heldBlock(result) == input;
        if (!stillHeld) {
            // A blob-typed wrapper lets clear_ release the bare block, whatever type held it
            // before the call.
            tVariant replaced{};
            replaced.vt = VTYPE_BLOB;
            replaced.pstrVal = static_cast<char*>(input);
            clear_(replaced);
        }
    }
    inputs_.clear();
}

MemberStatus prepareNativeCall(ILanguageExtenderBase& component, const WCHAR_T* name, NativeCallFrame& frame) {
    frame.method = component.FindMethod(name);
    if (frame.method == -1) return MemberStatus::MethodNotFound;
    frame.hasRetVal = component.HasRetVal(frame.method);
    const long count = component.GetNParams(frame.method);
    // A negative count gives no arguments.
    frame.args.assign(static_cast<std::size_t>(count > 0 ? count : 0), tVariant{});
    return MemberStatus::Ok;
}

MemberStatus invokeNativeCall(ILanguageExtenderBase& component, NativeCallFrame& frame, std::size_t passed) {
    // With four declared parameters and two passed, parameters 2 and 3 get the component's
    // defaults.
    for (std::size_t i = passed; i < frame.args.size(); ++i)
        component.GetParamDefValue(frame.method, static_cast<long>(i), &frame.args[i]);
    tVariant* args = frame.args.empty() ? nullptr : frame.args.data();
    const auto count = static_cast<long>(frame.args.size());
    frame.recordInputs();
    const bool ok = frame.hasRetVal ? component.CallAsFunc(frame.method, &frame.result, args, count)
                                    : component.CallAsProc(frame.method, args, count);
    frame.releaseReplacedInputs();
    return ok ? MemberStatus::Ok : MemberStatus::CallFailed;
}

MemberStatus readNativeProperty(ILanguageExtenderBase& component, const WCHAR_T* name, tVariant& value) {
    const long number = component.FindProp(name);
    if (number == -1) return MemberStatus::PropertyNotFound;
    if (!component.IsPropReadable(number)) return MemberStatus::PropertyError;
    if (!component.GetPropVal(number, &value)) return MemberStatus::PropertyError;
    return MemberStatus::Ok;
}

MemberStatus writeNativeProperty(ILanguageExtenderBase& component, const WCHAR_T* name, tVariant& value) {
    const long number = component.FindProp(name);
    if (number == -1) return MemberStatus::PropertyNotFound;
    if (!component.IsPropWritable(number)) return MemberStatus::PropertyError;
    if (!component.SetPropVal(number, &value)) return MemberStatus::PropertyError;
    return MemberStatus::Ok;
}
