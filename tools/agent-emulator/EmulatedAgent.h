#pragma once

// What the Kalvorine agent does with each request the component sends: the
// url id and sessions from login, device information, business systems,
// certificates, plain and CMS signing contexts whose status moves on with
// each status request, verification and logout. Transport-free: it maps a
// recorded request to a reply.
//
// Its own codes: retcode 0 for a plain refusal (wrong PIN, unknown object,
// block out of order, data that is not base64, context not ready), -20 for a
// path that names neither the url id nor a session, -21 for an unknown
// request id (LOGIN too, for a device version below 500).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace emulator {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::string> headers;  // whole lines, without CR LF
    std::string body;

    // The raw value of the first body item named exactly `name`, or "".
    std::string Item(std::string_view name) const;
    bool Has(std::string_view name) const;
    std::string Id() const { return Item("id"); }
};

// Raw: the body is the whole reply, status line and header included, sent
// as it is.
enum class Framing { Length, Chunked, Close, Raw };

struct Reply {
    int status = 200;
    std::string body;
    std::optional<Framing> framing;        // the emulator's setting when not given
    std::optional<bool> oneBytePerSend;    // likewise
    std::optional<std::size_t> cutAfter;   // close after this many bytes of the body section
    // Sent after the reply's bytes again and again, a stream without end,
    // until the client closes the connection (or kEndlessCap bytes have gone).
    std::string endless;
};

// Where an endless reply stops when the client never closes: far past any
// limit the client should apply, well short of a long test.
constexpr std::size_t kEndlessCap = std::size_t{64} << 20;

struct EmulatedCertificate {
    std::string objId;
    std::string der;                            // the certificate's bytes
    std::map<std::string, std::string> fields;  // serial, c, st, l, org, ou, cn, ea, ok
};

struct AgentConfig {
    std::string urlId = "kalv-7f3a9c";
    std::string devcfg = "VT512BU";
    std::string rnginitdate = "20240115";
    std::string serial = "KV0042";
    std::string curuser = "user1";
    std::string buildid = "5.12.3";
    std::string pin = "1234";
    bool screenLogin = true;  // LOGIN/LOGIN1 with user -1 and an empty PIN
    // Names as the agent sends them (Windows-1251 bytes).
    std::vector<std::pair<int, std::string>> businessSystems = {{1, "Bank A"}, {2, "B"}};
    std::vector<EmulatedCertificate> certificates = DefaultCertificates();
    // Successive status requests after the calculation answer these in turn,
    // staying on the last one.
    std::vector<int> statusProgression = {1, 2};

    static std::vector<EmulatedCertificate> DefaultCertificates();
};

// The agent's answer form: name="value" items joined by '&'.
std::string AnswerItems(std::initializer_list<std::pair<std::string_view, std::string_view>> items);

class EmulatedAgent {
public:
    explicit EmulatedAgent(AgentConfig config) : config_(std::move(config)) {}
    Reply Answer(const RecordedRequest& request);
    AgentConfig& config() { return config_; }

private:
    struct DataContext {
        std::string data;
        int nextBlock = 1;
        bool broken = false;
        bool Add(std::string_view base64, std::string_view blocknum);
    };
    struct SignContext : DataContext {
        std::string objId;
        bool calculated = false;
        std::size_t statusReads = 0;
        int status = 0;
        int NextStatus(const std::vector<int>& progression);
    };
    struct CmsContext : SignContext {
        std::string session;
        bool check = false;
        int datasize = 0;
        int hascert = 0;
        int hasdata = 0;
        std::string cms;
        std::optional<std::string> certificate;
    };
    struct Session {
        std::optional<SignContext> sign;
        std::optional<DataContext> check;
    };

    Reply Login(const RecordedRequest& r, bool newForm);
    Reply SessionRequest(const std::string& sessionId, const RecordedRequest& r);
    Reply CmsRequest(const std::string& sessionId, const RecordedRequest& r);
    const EmulatedCertificate* FindObject(std::string_view objId) const;
    const EmulatedCertificate* FindByBase64Text(std::string_view base64OfText) const;
    int DeviceVersion() const;

    AgentConfig config_;
    std::map<std::string, Session> sessions_;
    std::map<std::string, CmsContext> cmsContexts_;
    std::string logoutPending_;
    unsigned counter_ = 0;
};

}  // namespace emulator
