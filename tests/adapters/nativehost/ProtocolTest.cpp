// Requests to objects and what they answer: replies, errors and their
// numbers, query ids, host calls.

#include "HostFixture.h"

#include "adapters/nativehost/MessageLoop.h"

namespace {

// Each test starts with one TestObject in the registry, and the tests address it as cls_id 0.
class Protocol : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        object_ = ObjectRegistry::instance().create<TestObject>(true);
    }
    // What the page's message makes the host send.
    std::vector<Json::Value> request(const std::string& text) {
        // The factory is what a create request (type 4) builds. Requests of other types do not
        // call it.
        handleMessage(text, [] { return ObjectRegistry::instance().create<TestObject>(); });
        return messages();
    }
    TestObject* object_ = nullptr;
};

// Table of errors on a fresh object. For type 2, a missing or null method or params gives
// error_num 1, and a value of the wrong JSON type gives 2. A property request of type 8 or 6
// without a usable property name reports its own type. A type 6 request without a value gives 2.
// An unknown method or property, or an unknown cls_id, gets no reply at all.
TEST_F(Protocol, ErrorTableOnAFreshObject) {
    struct Case {
        const char* message;
        int errorNum;  // -1: nothing is sent
        const char* text;
    };
    const Case cases[] = {
        {R"({"type":2,"cls_id":0,"method":"echo"})", 1, "Invalid arguments"},
        {R"({"type":2,"cls_id":0,"method":"echo","params":null})", 2, "Invalid arguments"},
        {R"({"type":2,"cls_id":0,"method":"echo","params":"x"})", 2, "Invalid arguments"},
        {R"({"type":2,"cls_id":0,"method":"echo","params":{"a":1}})", 2, "Invalid arguments"},
        {R"({"type":2,"cls_id":0,"method":5,"params":[]})", 2, "Invalid arguments"},
        {R"({"type":2,"cls_id":0,"method":[1],"params":[]})", 2, "Invalid arguments"},
        {R"({"type":2,"cls_id":0,"params":[]})", 1, "Invalid arguments"},
        {R"({"type":2,"cls_id":0,"method":null,"params":[]})", 1, "Invalid arguments"},
        {R"({"type":2,"cls_id":0,"method":"nosuch","params":[]})", -1, ""},
        {R"({"type":2,"cls_id":0,"method":"fail","params":[]})", 1, "Failed calling method"},
        {R"({"type":2,"cls_id":0,"method":"failEmpty","params":[]})", 1, "Unknown exception"},
        {R"({"type":2,"cls_id":0,"method":"failSilent","params":[]})", 1, "Unknown error"},
        {R"({"type":2,"cls_id":0,"method":"crash","params":[]})", 1, "Unknown error"},
        {R"({"type":2,"cls_id":0,"method":"oom","params":[]})", 1, "Out of memory"},
        {R"({"type":8,"cls_id":0,"property":"nosuch"})", -1, ""},
        {R"({"type":8,"cls_id":0})", 8, "Invalid arguments"},
        {R"({"type":8,"cls_id":0,"property":7})", 8, "Invalid arguments"},
        {R"({"type":6,"cls_id":0,"property":"nosuch","value":1})", -1, ""},
        {R"({"type":6,"cls_id":0,"value":1})", 6, "Invalid arguments"},
        {R"({"type":6,"cls_id":0,"property":"prop"})", 2, "Invalid arguments"},
        {R"({"type":2,"cls_id":7,"method":"echo","params":[]})", -1, ""},  // no such object
    };
    for (const Case& c : cases) {
        // Each case on a fresh object, so ErrorStage starts at 0.
        ObjectRegistry::instance().resetForTest();
        // After the reset, ids start again, so this object is cls_id 0, as the messages expect.
        ObjectRegistry::instance().create<TestObject>(true);
        const auto sent = request(c.message);
        if (c.errorNum < 0) {
            EXPECT_TRUE(sent.empty()) << c.message;
            continue;
        }
        ASSERT_EQ(1u, sent.size()) << c.message;
        EXPECT_EQ(11, sent[0]["type"].asInt()) << c.message;
        EXPECT_EQ(c.errorNum, sent[0]["error_num"].asInt()) << c.message;
        EXPECT_EQ(c.text, sent[0]["error_descr"].asString()) << c.message;
        // An error reply still names the object the request was sent to.
        EXPECT_EQ(0u, sent[0]["cls_id"].asUInt());
    }
}

// On a fresh object, a numeric method gives error 2. After a successful echo, the same request
// gives 1, because the earlier call left the stage behind.
TEST_F(Protocol, ErrorNumberAfterASuccessfulCallShowsTheCallStage) {
    request(R"({"type":2,"cls_id":0,"method":"echo","params":[]})");
    auto sent = request(R"({"type":2,"cls_id":0,"method":5,"params":[]})");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(1, sent[0]["error_num"].asInt());
    // Sending the error cleared the stage: the same fault now shows the type.
    sent = request(R"({"type":2,"cls_id":0,"method":5,"params":[]})");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(2, sent[0]["error_num"].asInt());
}

// The reply is the request itself with: type set to 3, retVal added, params replaced by the
// written-back values ("byref" becomes "changed"), properties replaced by the object's current
// values, and writable_properties added. Unknown members such as "mine" are kept. {"zz":1} names
// no property, so prop stays "initial".
TEST_F(Protocol, MethodResultIsTheRequestWithTheCallsOutcome) {
    const auto sent = request(
        R"({"type":2,"cls_id":0,"method":"echo","params":["in","byref"],"query_id":"q-1","mine":{"k":[1]},"properties":[{"zz":1}]})");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(json(R"({"cls_id":0,"method":"echo","mine":{"k":[1]},"params":["in","changed"],
                       "properties":{"prop":"initial"},"query_id":"q-1","retVal":"in","type":3,
                       "writable_properties":[]})"),
              sent[0]);
}

TEST_F(Protocol, ReplyTextIsCompactSortedAndAscii) {
    handleMessage(R"({"type":2,"cls_id":0,"method":"echo","params":["Пин\u0001\"\\"],"query_id":3})",
                  [] { return nullptr; });
    const auto sent = frames();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(R"({"cls_id":0,"method":"echo","params":["\u041f\u0438\u043d\u0001\"\\"],"properties":{"prop":"initial"},)"
              R"("query_id":3,"retVal":"\u041f\u0438\u043d\u0001\"\\","type":3,"writable_properties":[]})",
              sent[0]);
}

// hostCalls with [2] sends two type 15 host calls before the type 3 reply. Request 100 gives host
// calls 101 and 102. A later request 200 gives 203 and 204.
TEST_F(Protocol, QueryIdsAndHostCallNumbers) {
    auto sent = request(R"({"type":2,"cls_id":0,"method":"hostCalls","params":[2],"query_id":100})");
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(15, sent[0]["type"].asInt());
    EXPECT_EQ("externalEvent", sent[0]["method"].asString());
    EXPECT_EQ(json("[0]"), sent[0]["params"]);
    EXPECT_EQ(101u, sent[0]["query_id"].asUInt());
    EXPECT_EQ(102u, sent[1]["query_id"].asUInt());
    EXPECT_EQ(100u, sent[2]["query_id"].asUInt());  // the reply echoes the request
    sent = request(R"({"type":2,"cls_id":0,"method":"hostCalls","params":[2],"query_id":200})");
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(203u, sent[0]["query_id"].asUInt());
    EXPECT_EQ(204u, sent[1]["query_id"].asUInt());

    // A text, a negative number or one beyond 32 bits leaves queryId; the
    // reply still carries what the page sent.
    for (const char* q : {"\"abc\"", "-5", "4294967296", "1e300"}) {
        sent = request(std::string(R"({"type":2,"cls_id":0,"method":"fail","params":[],"query_id":)") + q + "}");
        ASSERT_EQ(1u, sent.size()) << q;
        EXPECT_EQ(200u, sent[0]["query_id"].asUInt()) << q;
    }
    // None of the four failed requests moved the host call numbering, so it goes on from 204 to
    // 205, while the reply keeps the text id "t".
    sent = request(R"({"type":2,"cls_id":0,"method":"hostCalls","params":[1],"query_id":"t"})");
    EXPECT_EQ(205u, sent[0]["query_id"].asUInt());
    EXPECT_EQ("t", sent[1]["query_id"].asString());
}

// Names added with addPendingClassName wrap only that call's retVal, into an object with
// "classes_name". The next call's retVal is plain again.
TEST_F(Protocol, RegisteredClassNamesGoWithThatCallsResultOnly) {
    auto sent = request(R"({"type":2,"cls_id":0,"method":"register","params":[]})");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(json(R"({"retVal":true,"classes_name":["Sign.A","Sign.B"]})"), sent[0]["retVal"]);
    sent = request(R"({"type":2,"cls_id":0,"method":"echo","params":[true]})");
    EXPECT_EQ(Json::Value(true), sent[0]["retVal"]);
}

// A property get (type 8) answers with type 9 and value added, keeping extra members. A set (type
// 6) sends nothing and changes the object directly.
TEST_F(Protocol, PropertiesThroughRequestsAndCalls) {
    auto sent = request(R"({"type":8,"cls_id":0,"property":"prop","query_id":4,"extra":1})");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(json(R"({"cls_id":0,"extra":1,"property":"prop","query_id":4,"type":9,"value":"initial"})"), sent[0]);
    EXPECT_TRUE(request(R"({"type":6,"cls_id":0,"property":"prop","value":[1,2]})").empty());
    EXPECT_EQ(json("[1,2]"), object_->prop);
    // Before a call: first member (ascending) of each object element; other
    // elements are skipped and the call goes on.
    sent = request(R"({"type":2,"cls_id":0,"method":"echo","params":[],"properties":[5,{"prop":"p","a":1},[{"prop":"q"}]]})");
    EXPECT_EQ(json("[1,2]"), object_->prop);  // "a" comes first, and is no property
    sent = request(R"({"type":2,"cls_id":0,"method":"echo","params":[],"properties":[{"prop":"p"},{"zz":2}]})");
    EXPECT_EQ("p", object_->prop.asString());
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(json(R"({"prop":"p"})"), sent[0]["properties"]);
}

// Ids count up and are not reused. After object 0 is released (type 10), requests to it get no
// reply, and the next object gets 2.
TEST_F(Protocol, IdsCountUpAndAReleasedObjectIsGone) {
    EXPECT_EQ(0u, object_->clsId());
    auto* second = ObjectRegistry::instance().create<TestObject>();
    EXPECT_EQ(1u, second->clsId());
    request(R"({"type":10,"cls_id":0})");
    EXPECT_TRUE(request(R"({"type":2,"cls_id":0,"method":"echo","params":[]})").empty());
    EXPECT_EQ(2u, ObjectRegistry::instance().create<TestObject>()->clsId());
    EXPECT_EQ(1u, request(R"({"type":2,"cls_id":1,"method":"echo","params":[]})").size());
}

// Only the exact string "AddInServiceEx" creates an object. Here it gets cls_id 1 because object_
// holds 0, and the type 5 reply lists the methods sorted. A trailing space, different case, an
// array or a missing name creates nothing and sends nothing, as the registry size of 2 confirms.
TEST_F(Protocol, CreateAnswersADescriptionOfTheNewObject) {
    auto sent = request(R"({"type":4,"create":"AddInServiceEx","query_id":"c1"})");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(json(R"({"cls_id":1,"cls_name":"TestObject","methods":["big","crash","echo","fail","failEmpty",
                       "failSilent","hostCalls","oom","register"],"properties":{},"query_id":"c1","type":5,"writable_properties":[]})"),
              sent[0]);
    for (const char* other : {R"({"type":4,"create":"AddInServiceEx "})", R"({"type":4,"create":"addinserviceex"})",
                              R"({"type":4,"create":["AddInServiceEx"]})", R"({"type":4})"})
        EXPECT_TRUE(request(other).empty()) << other;
    EXPECT_EQ(2u, ObjectRegistry::instance().size());
}

}  // namespace
