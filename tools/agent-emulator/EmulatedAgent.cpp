/*
 * Maps each recorded request to the reply the emulated agent would give. Answer checks method and
 * path and passes the path element on. System info and login are served on the url id or a
 * session, and every other id needs an existing session. Those go to SessionRequest for plain
 * signing and checking, which passes unknown ids to CmsRequest for handle-based CMS contexts.
 * Sessions and CMS contexts live in maps on the agent, and counter_ numbers both session ids and
 * handles. Signing needs INIT, data blocks numbered from 1, CALC, and status reads until status is
 * 2 before the signature is given.
 */
#include "tools/agent-emulator/EmulatedAgent.h"

#include <cstdio>
#include <cstdlib>

#include "tools/agent-emulator/EmulatorBase64.h"
#include "tools/agent-emulator/FakeSignature.h"
#include "tools/agent-emulator/FormItems.h"

namespace emulator {
namespace {

// Every POST path must start with this prefix and end with '/'. The element between them is either
// the configured url id or a session id.
constexpr std::string_view kPrefix = "/kalvorlocal/";

Reply WithStatus(int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply Answer200(std::string body) { return WithStatus(200, std::move(body)); }

// Every form reply carries a retcode item; Refused gives 0 and Done gives 1.
Reply Retcode(std::string_view code) { return Answer200(AnswerItems({{"retcode", code}})); }
Reply Refused() { return Retcode("0"); }
Reply Done() { return Retcode("1"); }

// atoi gives 0 for text without a leading number, so a missing or non-numeric item reads as 0.
int ToInt(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

// Item gives "" both for an absent item and for an empty one, so Has is needed to tell them apart.
std::string RecordedRequest::Item(std::string_view name) const { return FormItem(body, name).value_or(""); }

bool RecordedRequest::Has(std::string_view name) const { return FormItem(body, name).has_value(); }

// The lengths are passed explicitly so each der string holds exactly the listed bytes: 4 leading
// bytes plus the text, 15 and 17 in all.
std::vector<EmulatedCertificate> AgentConfig::DefaultCertificates() {
    return {
        {"cert-1", std::string("\x30\x82\x01\x0a" "IVANOV-CERT", 15), {{"serial", "01A7"}, {"cn", "Ivanov"}, {"c", "RU"}}},
        {"cert-2", std::string("\x30\x82\x02\x0b" "PETROV+CERT/2", 17), {{"serial", "02B8"}, {"cn", "Petrov"}, {"c", "RU"}}},
    };
}

// Values are inserted as they stand, without escaping. For example,
// {{"retcode","1"},{"sid2","s1"}} gives retcode="1"&sid2="s1".
std::string AnswerItems(std::initializer_list<std::pair<std::string_view, std::string_view>> items) {
    std::string out;
    for (const auto& [name, value] : items) {
        if (!out.empty()) out += '&';
        out.append(name).append("=\"").append(value).append("\"");
    }
    return out;
}

// Blocks must come numbered 1, 2, 3 in turn; blocks 1 then 3 refuse the second. After a bad block
// or bad base64, broken stays set, so every later Add fails and the context can no longer be
// calculated or checked.
bool EmulatedAgent::DataContext::Add(std::string_view base64, std::string_view blocknum) {
    const std::optional<std::string> bytes = FromBase64(base64);
    if (broken || !bytes || std::atoi(std::string(blocknum).c_str()) != nextBlock) {
        broken = true;
        return false;
    }
    data += *bytes;
    ++nextBlock;
    return true;
}

// Before calculation this reports 0 without counting the read. After it, read n returns
// progression[n], clamped to the last entry. With {1,2} the reads give 1, 2, 2, 2, and an empty
// progression always gives 2. The stored status is what the signature requests require to be 2.
int EmulatedAgent::SignContext::NextStatus(const std::vector<int>& progression) {
    if (!calculated) return status = 0;  // READY: nothing to compute yet
    const std::size_t i = statusReads < progression.size() ? statusReads : progression.size() - 1;
    ++statusReads;
    return status = progression.empty() ? 2 : progression[i];
}

// Reads the number after the first "VT": "VT512BU" gives atoi("512BU") = 512. Without "VT" the
// version is 0, which makes LOGIN answer -21.
int EmulatedAgent::DeviceVersion() const {
    const std::size_t vt = config_.devcfg.find("VT");
    return vt == std::string::npos ? 0 : std::atoi(config_.devcfg.c_str() + vt + 2);
}

const EmulatedCertificate* EmulatedAgent::FindObject(std::string_view objId) const {
    for (const EmulatedCertificate& c : config_.certificates) {
        if (c.objId == objId) return &c;
    }
    return nullptr;
}

// The item is base64 of the certificate's base64 text. It is decoded once and compared with
// ToBase64 of each certificate's bytes.
const EmulatedCertificate* EmulatedAgent::FindByBase64Text(std::string_view base64OfText) const {
    const std::optional<std::string> text = FromBase64(base64OfText);
    if (!text) return nullptr;
    for (const EmulatedCertificate& c : config_.certificates) {
        if (ToBase64(c.der) == *text) return &c;
    }
    return nullptr;
}

Reply EmulatedAgent::Answer(const RecordedRequest& r) {
    if (r.method == "GET") {
        // The only GET served ends the session named by the last GET_SID_URL_ID. Clearing the name
        // makes a repeated GET erase nothing.
        if (r.path != "/kalvorlocal/logout/") return WithStatus(404, "not found");
        sessions_.erase(logoutPending_);
        logoutPending_.clear();
        return Answer200("logged out");
    }
    if (r.method != "POST") return WithStatus(405, "method not allowed");
    // "/kalvorlocal/kalv-7f3a9c/" gives the element "kalv-7f3a9c". The bare prefix, another prefix
    // or a missing trailing slash each get 404.
    if (r.path.compare(0, kPrefix.size(), kPrefix) != 0 || r.path.size() <= kPrefix.size() || r.path.back() != '/') {
        return WithStatus(404, "not found");
    }
    const std::string element = r.path.substr(kPrefix.size(), r.path.size() - kPrefix.size() - 1);
    const std::string id = r.Id();
    const bool session = sessions_.count(element) != 0;

    // These three ids are accepted on the url id path as well as on a session path.
    if (id == "GET_SYS_INFO_ID" || id == "LOGIN" || id == "LOGIN1") {
        if (element != config_.urlId && !session) return Retcode("-20");
        if (id == "GET_SYS_INFO_ID") {
            return Answer200(AnswerItems({{"retcode", "1"},
                                          {"devcfg", config_.devcfg},
                                          {"rnginitdate", config_.rnginitdate},
                                          {"serial", config_.serial},
                                          {"curuser", config_.curuser},
                                          {"buildid", config_.buildid}}));
        }
        return Login(r, id == "LOGIN");
    }
    // SessionRequest can use operator[] because this check already ensured the session exists.
    if (!session) return Retcode("-20");
    return SessionRequest(element, r);
}

Reply EmulatedAgent::Login(const RecordedRequest& r, bool newForm) {
    // Only LOGIN needs device version 500 or more; LOGIN1 is accepted on any version.
    if (newForm && DeviceVersion() < 500) return Retcode("-21");
    const int user = ToInt(r.Item("user"));
    const std::string pin = r.Item("pin");
    // A PIN login needs user 1 to 5 and the configured PIN. A screen login needs user -1 and an
    // empty or absent PIN.
    const bool byPin = user >= 1 && user <= 5 && pin == config_.pin;
    const bool byScreen = config_.screenLogin && user == -1 && pin.empty();
    if (!byPin && !byScreen) return Refused();
    char sid[32];
    // The id joins the incremented counter and the low 16 bits of the user. For example, a first
    // login as user 1 gives "s5eed0001-0001", and user -1 ends in "ffff".
    std::snprintf(sid, sizeof sid, "s%08x-%04x", 0x5eed0000u + ++counter_, user & 0xFFFF);
    // operator[] inserts a default session with no sign or check context.
    sessions_[sid];
    return Answer200(AnswerItems({{"retcode", "1"}, {"sid2", sid}}));
}

Reply EmulatedAgent::SessionRequest(const std::string& sessionId, const RecordedRequest& r) {
    Session& s = sessions_[sessionId];
    const std::string id = r.Id();

    if (id == "GET_SID_URL_ID") {
        // Only the most recent requester is kept, so the next logout GET ends that session alone.
        logoutPending_ = sessionId;
        return Answer200(AnswerItems({{"retcode", "1"}, {"data", "http://localhost:28016/kalvorlocal/logout/"}}));
    }
    if (id == "GET_BS_LIST") {
        std::string body = AnswerItems({{"retcode", "1"}});
        for (const auto& [bsid, name] : config_.businessSystems) {
            // These items are appended without quotes, unlike AnswerItems, and names go out as
            // their raw bytes: retcode="1"&bsid=1&name=Bank A&bsid=2&name=B.
            body += "&bsid=" + std::to_string(bsid) + "&name=" + name;
        }
        return Answer200(body);
    }
    if (id == "SET_BS_USE") {
        for (const auto& system : config_.businessSystems) {
            if (system.first == ToInt(r.Item("bsid"))) return Done();
        }
        return Refused();
    }
    if (id == "GET_OBJ_LIST_ID") {
        // Only object type 0 is listed. Each id is followed by ';', so the defaults give
        // "cert-1;cert-2;".
        if (r.Item("obj_type") != "0") return Refused();
        std::string ids;
        for (const EmulatedCertificate& c : config_.certificates) ids += c.objId + ";";
        return Answer200(AnswerItems({{"retcode", "1"}, {"data", ids}}));
    }
    if (id == "GET_OBJ_CERT_D_ID") {
        const EmulatedCertificate* c = FindObject(r.Item("obj_id"));
        if (c == nullptr) return Refused();
        return Answer200(AnswerItems({{"retcode", "1"}, {"data", ToBase64(c->der)}}));
    }
    if (id == "GET_CERT_ID") {
        if (r.Item("charset") != "3") return Refused();
        std::string found;
        for (const EmulatedCertificate& c : config_.certificates) {
            bool match = true;
            // Each of these fields present in the request must equal the certificate's value, and
            // a certificate lacking a requested field does not match. A request naming none
            // matches every certificate, and the ids are joined by ';' with no trailing one.
            for (const char* field : {"serial", "c", "st", "l", "org", "ou", "cn", "ea", "ok"}) {
                if (!r.Has(field)) continue;
                const auto it = c.fields.find(field);
                if (it == c.fields.end() || it->second != r.Item(field)) match = false;
            }
            if (match) found += (found.empty() ? "" : ";") + c.objId;
        }
        if (found.empty()) return Refused();
        return Answer200(AnswerItems({{"retcode", "1"}, {"data", found}}));
    }
    if (id == "INIT_SIGN_ID") {
        // emplace replaces any earlier context, dropping its data and restarting block numbering
        // at 1.
        s.sign.emplace();
        return Done();
    }
    if (id == "SET_SIGN_DATA_ID") {
        if (!s.sign || !s.sign->Add(r.Item("data"), r.Item("blocknum"))) return Refused();
        return Done();
    }
    if (id == "CALC_SIGN_ID") {
        // The object is checked here and remembered; the signature itself is computed from the
        // stored data only when it is fetched.
        if (!s.sign || s.sign->broken || FindObject(r.Item("obj_id")) == nullptr) return Refused();
        s.sign->objId = r.Item("obj_id");
        s.sign->calculated = true;
        return Done();
    }
    if (id == "GET_CTX_INFO_ID") {
        if (!s.sign) return Refused();
        return Answer200(
            AnswerItems({{"retcode", "1"}, {"status", std::to_string(s.sign->NextStatus(config_.statusProgression))}}));
    }
    if (id == "GET_SIGN_D_ID") {
        // Being calculated is not enough: a status read must already have returned 2.
        if (!s.sign || !s.sign->calculated || s.sign->status != 2) return Refused();
        return Answer200(AnswerItems({{"retcode", "1"}, {"data", ToBase64(Signature(s.sign->objId, s.sign->data))}}));
    }
    if (id == "INIT_CHECK_ID") {
        s.check.emplace();
        return Done();
    }
    if (id == "SET_CHECK_DATA_ID") {
        if (!s.check || !s.check->Add(r.Item("data"), r.Item("blocknum"))) return Refused();
        return Done();
    }
    if (id == "CHECK_SIGN_ID") {
        // Both values arrive unencoded: '+' in base64 is a plus here.
        const EmulatedCertificate* c = FindByBase64Text(r.Item("cert_data"));
        if (!s.check || s.check->broken || c == nullptr) return Refused();
        // sign_data is compared as raw item text, so any difference in its base64 text, line
        // breaks included, gives a refusal.
        const bool valid = r.Item("sign_data") == ToBase64(Signature(c->objId, s.check->data));
        return valid ? Done() : Refused();
    }
    return CmsRequest(sessionId, r);
}

Reply EmulatedAgent::CmsRequest(const std::string& sessionId, const RecordedRequest& r) {
    const std::string id = r.Id();
    if (id == "INIT_SIGN_H_ID" || id == "INIT_CHECK_H_ID") {
        CmsContext ctx;
        ctx.session = sessionId;
        // A check context carries the message and an optional certificate from INIT. A sign
        // context carries the object and the promised sizes and flags.
        ctx.check = id == "INIT_CHECK_H_ID";
        if (ctx.check) {
            // cms_data arrives form-encoded, so it is form-decoded and then base64-decoded.
            // Failing either step refuses the INIT.
            const std::optional<std::string> cmsText = FormDecode(r.Item("cms_data"));
            const std::optional<std::string> cms = cmsText ? FromBase64(*cmsText) : std::nullopt;
            if (!cms) return Refused();
            ctx.cms = *cms;
            if (r.Has("cert_data")) {
                // The certificate is kept as form-decoded text so CHECK_SIGN_H_ID can compare it
                // with its own unencoded cert_data.
                ctx.certificate = FormDecode(r.Item("cert_data"));
                if (!ctx.certificate) return Refused();
            }
        } else {
            ctx.objId = r.Item("obj_id");
            if (FindObject(ctx.objId) == nullptr) return Refused();
            ctx.datasize = ToInt(r.Item("datasize"));
            ctx.hascert = ToInt(r.Item("hascert"));
            ctx.hasdata = ToInt(r.Item("hasdata"));
        }
        char handle[16];
        // Handles share counter_ with session ids and are eight hex digits, which fits the 16-byte
        // buffer.
        std::snprintf(handle, sizeof handle, "%08x", 0xc7000000u + ++counter_);
        cmsContexts_[handle] = std::move(ctx);
        return Answer200(AnswerItems({{"retcode", "1"}, {"ctx_handle", handle}}));
    }

    const auto it = cmsContexts_.find(r.Item("ctx_handle"));
    // A missing handle, or one made by another session, refuses the known handle ids with 0. Any
    // other id, the empty one included, gets -21.
    if (id.empty() || it == cmsContexts_.end() || it->second.session != sessionId) {
        if (id == "SET_SIGN_DATA_H_ID" || id == "CALC_SIGN_H_ID" || id == "GET_CTX_INFO_H_ID" ||
            id == "GET_SIGN_CMS_H_ID" || id == "SET_CHECK_DATA_H_ID" || id == "CHECK_SIGN_H_ID") {
            return Refused();
        }
        return Retcode("-21");
    }
    CmsContext& ctx = it->second;
    if (id == "SET_SIGN_DATA_H_ID" || id == "SET_CHECK_DATA_H_ID") {
        // Sign data may only go into a sign context and check data only into a check context.
        if (ctx.check != (id == "SET_CHECK_DATA_H_ID")) return Refused();
        // Unlike the plain SET_SIGN_DATA_ID, data here is form-decoded before the base64 step.
        const std::optional<std::string> text = FormDecode(r.Item("data"));
        if (!text || !ctx.Add(*text, r.Item("blocknum"))) return Refused();
        return Done();
    }
    if (id == "CALC_SIGN_H_ID") {
        // obj_id is optional at this step, but when given it must name the object chosen at INIT.
        const bool sameObject = !r.Has("obj_id") || r.Item("obj_id") == ctx.objId;
        // The bytes received must total the datasize promised at INIT. For example, datasize 10
        // passes after blocks of 4 and 6 bytes.
        if (ctx.check || ctx.broken || !sameObject || static_cast<std::size_t>(ctx.datasize) != ctx.data.size()) {
            return Refused();
        }
        ctx.calculated = true;
        return Done();
    }
    if (id == "GET_CTX_INFO_H_ID") {
        return Answer200(
            AnswerItems({{"retcode", "1"}, {"status", std::to_string(ctx.NextStatus(config_.statusProgression))}}));
    }
    if (id == "GET_SIGN_CMS_H_ID") {
        if (ctx.check || !ctx.calculated || ctx.status != 2) return Refused();
        const EmulatedCertificate* signer = FindObject(ctx.objId);
        // The data is counted in the head only when hasdata is exactly 1, and the certificate is
        // embedded when hascert is nonzero. Head and suffix go out separately, without the data
        // between them.
        const CmsParts parts = MakeCms(ctx.objId, ctx.data, ctx.hasdata == 1, ctx.hascert ? signer->der : "");
        return Answer200(AnswerItems({{"retcode", "1"}, {"head", ToBase64(parts.head)}, {"suffix", ToBase64(parts.suffix)}}));
    }
    if (id == "CHECK_SIGN_H_ID") {
        if (!ctx.check || ctx.broken) return Refused();
        const std::optional<std::string> signer = VerifyCms(ctx.cms, ctx.data);
        if (!signer) return Refused();
        // The certificate comes form-encoded with the context and unencoded now.
        if (r.Has("cert_data")) {
            // The unencoded certificate must name the signer found in the message. If a
            // certificate came with INIT, its decoded text must equal this one.
            const EmulatedCertificate* c = FindByBase64Text(r.Item("cert_data"));
            if (c == nullptr || c->objId != *signer) return Refused();
            if (ctx.certificate && *ctx.certificate != r.Item("cert_data")) return Refused();
        }
        return Done();
    }
    // A valid handle with an id not handled above gets -21.
    return Retcode("-21");
}

}  // namespace emulator
