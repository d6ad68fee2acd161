/*
 * Manages CHOICE records, which pair the index of the chosen alternative with that alternative's
 * decoded value. Both releasing and copying look up the alternative's descriptor among the CHOICE
 * descriptor's members by that index. They then defer to FreeValue and CopyDefault for the value
 * itself.
 */
#include "certificates/Asn1Choice.h"

#include "certificates/Asn1Object.h"
#include "certificates/BlockMemory.h"

namespace certificates {

Asn1Choice* NewChoice(std::uint32_t alternativeIndex, void* alternativeValue) {
    auto* choice = static_cast<Asn1Choice*>(AllocateBlock(sizeof(Asn1Choice)));
    if (choice != nullptr) *choice = Asn1Choice{alternativeIndex, alternativeValue};
    return choice;
}

rc::ResultCode FreeChoice(const Asn1Descriptor* choice, Asn1Choice* value) {
    if (value == nullptr) return rc::RC_OK;
    // If the descriptor is missing or the index is out of range, only the record is released and
    // the alternative value is left alone.
    if (choice != nullptr && choice->members != nullptr && value->alternativeIndex < choice->memberCount) {
        FreeValue(choice->members[value->alternativeIndex], value->alternativeValue);
    }
    ReleaseBlock(value);
    return rc::RC_OK;
}

rc::ResultCode CopyChoiceDefault(const Asn1Descriptor* choice, const Asn1Choice* defaultValue, void** out) {
    if (choice == nullptr || defaultValue == nullptr || out == nullptr || choice->members == nullptr ||
        defaultValue->alternativeIndex >= choice->memberCount) {
        return rc::RC_INVALID_ARGUMENT;
    }
    *out = nullptr;
    const Asn1Descriptor* alternative = choice->members[defaultValue->alternativeIndex];
    void* copy = nullptr;
    // A null alternative value is copied as null instead of being passed to CopyDefault, which
    // refuses null.
    if (defaultValue->alternativeValue != nullptr) {
        const rc::ResultCode code = CopyDefault(alternative, defaultValue->alternativeValue, &copy);
        if (code != rc::RC_OK) return code;
    }
    Asn1Choice* record = NewChoice(defaultValue->alternativeIndex, copy);
    // If the record cannot be made, the alternative already copied is released, so nothing of the
    // copy remains.
    if (record == nullptr) {
        FreeValue(alternative, copy);
        return rc::RC_NO_MEMORY;
    }
    *out = record;
    return rc::RC_OK;
}

}  // namespace certificates
