// One row per function method: what the frame checks and which body runs.
#include "component/AgentMethods.h"
#include "component/BasicMethods.h"
#include "component/CertificateFieldMethod.h"
#include "component/DeviceMethods.h"
#include "component/MemberNames.h"
#include "component/MethodCall.h"
#include "component/SilentStartMethod.h"

namespace component {

namespace {

// Turns parameter indexes into a bit mask: Args({0, 1}) sets bits 0 and 1, giving 3.
constexpr std::uint32_t Args(std::initializer_list<int> indexes) {
    std::uint32_t mask = 0;
    for (int i : indexes) mask |= 1u << i;
    return mask;
}

// Sets all bits from 0 to last: ArgsUpTo(4) is (1 << 5) - 1 = 31, which covers parameters 0 to 4.
constexpr std::uint32_t ArgsUpTo(int last) { return (1u << (last + 1)) - 1; }

// SignBufferKalvorineCMS keeps its data text as soon as it is read, so it
// stands even when a later argument makes the call fail.
void KeepCmsSignData(MethodCall& call) { call.cmsSignState().keepData(call.text(0)); }

// X marks a count that must match exactly, so a SignBufferKalvorine call with 2 or 4 parameters is
// refused before its body runs.
constexpr auto X = CountRule::Exact;
// Rows with no region (LoadPicture, Version, GetCurrentIPnMAC, GetPCParameters) let any exception
// from their work reach the frame, which turns it into a result as MethodCall.h describes.
constexpr auto None = GuardKind::None;
// Several Agent rows, such as GetBusinessSystemsList, GetSignedData and GetDeviceInfo, declare no
// text arguments, so the frame converts none of their parameters. SignBufferKalvorineCMS reads
// parameters 0 to 4 as texts but requires only the first two. FindCertificate reads nine of its
// ten parameters as texts and requires none of them.
constexpr auto Agent = GuardKind::Agent;
// Only the two check methods use Verify: CheckBufferKalvorine requires all three of its texts, and
// CheckBufferKalvorineCMS only the first two of its four.
constexpr auto Verify = GuardKind::Verification;

// number, count, count rule, text arguments, required, region, code result,
// needs the Active Setup key, after argument 0, body
const MethodRow kRows[] = {
    {kMethodLoadPicture, 1, CountRule::AtLeast, Args({0}), 0, None, false, false, nullptr,
     LoadPictureMethod},
    {kMethodVersion, 0, CountRule::None, 0, 0, None, false, false, nullptr, VersionMethod},
    {kMethodLogin, 2, X, Args({0, 1}), Args({0, 1}), Agent, true, false, nullptr, LoginMethod},
    {kMethodLoginSC, 0, CountRule::None, 0, 0, Agent, true, false, nullptr, LoginSCMethod},
    {kMethodLogout, 0, CountRule::None, 0, 0, Agent, true, false, nullptr, LogoutMethod},
    {kMethodGetBusinessSystemsList, 1, X, 0, 0, Agent, true, false, nullptr,
     GetBusinessSystemsListMethod},
    {kMethodSetTlsChannelBsnSystem, 1, X, Args({0}), Args({0}), Agent, true, false, nullptr,
     SetTlsChannelBsnSystemMethod},
    {kMethodGetCertificateIdsList, 2, X, Args({0}), Args({0}), Agent, true, false, nullptr,
     GetCertificateIdsListMethod},
    {kMethodGetCertificate, 2, X, Args({0}), Args({0}), Agent, true, false, nullptr,
     GetCertificateMethod},
    {kMethodSignBuffer, 3, X, Args({0, 1}), Args({0, 1}), Agent, true, false, nullptr,
     SignBufferMethod},
    {kMethodSignBufferEx, 2, X, Args({0, 1}), Args({0, 1}), Agent, true, false, nullptr,
     SignBufferExMethod},
    {kMethodSignBufferCms, 5, X, ArgsUpTo(4), Args({0, 1}), Agent, true, false, KeepCmsSignData,
     SignBufferCmsMethod},
    {kMethodGetSignedData, 2, X, 0, 0, Agent, true, false, nullptr, GetSignedDataMethod},
    {kMethodGetSignedDataEx, 2, X, 0, 0, Agent, true, false, nullptr, GetSignedDataExMethod},
    {kMethodGetSignedDataCms, 2, X, 0, 0, Agent, true, false, nullptr, GetSignedDataCmsMethod},
    {kMethodCheckBuffer, 3, X, ArgsUpTo(2), ArgsUpTo(2), Verify, true, false, nullptr,
     CheckBufferMethod},
    {kMethodCheckBufferCms, 4, X, ArgsUpTo(3), Args({0, 1}), Verify, true, false, nullptr,
     CheckBufferCmsMethod},
    {kMethodFindCertificate, 10, X, ArgsUpTo(8), 0, Agent, true, false, nullptr,
     FindCertificateMethod},
    {kMethodGetCertificateFieldValueByOid, 4, X, ArgsUpTo(2), ArgsUpTo(2),
     GuardKind::CertificateField, true, false, nullptr, GetCertificateFieldValueByOidMethod},
    {kMethodSilentStart, 0, CountRule::None, 0, 0, GuardKind::SilentStart, true, false, nullptr,
     SilentStartMethod},
    {kMethodGetDeviceInfo, 2, X, 0, 0, Agent, true, false, nullptr, GetDeviceInfoMethod},
    {kMethodGetFullDeviceInfo, 1, X, 0, 0, Agent, true, false, nullptr, GetFullDeviceInfoMethod},
    {kMethodGetDeviceParams, 2, X, 0, 0, Agent, true, false, nullptr, GetDeviceParamsMethod},
    {kMethodGetCurrentIPnMAC, 2, X, 0, 0, None, true, false, nullptr, GetCurrentIPnMACMethod},
    {kMethodGetPCParameters, 4, X, 0, 0, None, true, false, nullptr, GetPCParametersMethod},
    {kMethodGetDevicePrintParameters, 14, X, 0, 0, GuardKind::DevicePrintList, true, true,
     nullptr, GetDevicePrintParametersMethod},
};

}  // namespace

// A linear search over the rows, so their order need not follow the numbers. Procedures 0..4 and 6
// and any unknown number give null, which the frame refuses. Only GetDevicePrintParameters sets
// needsActiveSetupKey, so a missing key refuses that method alone.
const MethodRow* FindMethodRow(std::int32_t number) {
    for (const MethodRow& row : kRows)
        if (row.number == number) return &row;
    return nullptr;
}

}  // namespace component
