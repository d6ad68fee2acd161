/*
 * Dispatches requests from the page by their type field. CallMethod goes through callMethod and
 * sends a MethodResult reply, and Create sends a description. SetProperty and GetProperty are
 * served through hasProperty, setProperty and getProperty. Errors from method calls go out as
 * Error messages tagged with the last query_id. errorStage_ marks how far a request got, so
 * sendError can report that stage. Every outgoing message is compacted and stripped of trailing
 * line ends, then sent as one frame or as a chunk series.
 */
#include "adapters/nativehost/ScriptableClassBase.h"

#include <new>

#include "adapters/nativehost/Chunking.h"
#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/LibException.h"
#include "adapters/nativehost/MessageType.h"
#include "adapters/nativehost/MsgWriter.h"
#include "adapters/nativehost/ObjectRegistry.h"

// The id is taken when the base is constructed, before ObjectRegistry::create enters the object
// under clsId().
ScriptableClassBase::ScriptableClassBase() : clsId_(ObjectRegistry::instance().takeId()) {}

ScriptableClassBase::~ScriptableClassBase() = default;

bool ScriptableClassBase::hasMethod(const std::string& name) {
    return dispatchMethod(Has, name, nullptr, nullptr);
}

// By default no method and no property exists, so hasMethod and the property checks answer false.
bool ScriptableClassBase::dispatchMethod(Operation, const std::string&, Json::Value*, Json::Value*) {
    return false;
}

bool ScriptableClassBase::dispatchProperty(Operation, const std::string&, Json::Value*) {
    return false;
}

namespace {

// A member that must be a text when present: null when absent, throws
// invalid_args when it has another type.
const Json::Value* textMember(const Json::Value& message, const char* name) {
    const Json::Value* member = presentMember(message, name);
    if (member != nullptr && !member->isString()) throw invalid_args();
    return member;
}

}  // namespace

bool ScriptableClassBase::handleMessage(Json::Value& message) {
    // The query_id persists across messages. A request without a readable one keeps the previous
    // id, and later errors and host calls use that id.
    if (const Json::Value* query = presentMember(message, "query_id")) {
        // A number the page cannot mean as an unsigned 32-bit id (negative,
        // too large) leaves queryId as a text would.
        std::uint32_t id = 0;
        if (readUInt32(*query, id)) queryId_ = id;
    }
    std::int32_t type = -1;
    // A missing or unreadable type leaves -1, which falls to the default branch.
    readInt32(message.get("type", Json::Value()), type);
    switch (static_cast<MessageType>(type)) {
    case MessageType::CallMethod: {
        // The page's property values are applied before the method runs. A "properties" member
        // that is not an array is ignored.
        if (const Json::Value* list = presentMember(message, "properties")) {
            if (list->isArray()) setProperties(*list);
        }
        const Json::Value* method = textMember(message, "method");
        const Json::Value* params = findMember(message, "params");
        if (params != nullptr && !params->isArray()) throw invalid_args();
        // From here on, invalid_args from a missing method or params is reported with error_num 1.
        // The earlier type checks throw before the stage is set.
        errorStage_ = 1;
        if (params == nullptr || method == nullptr) throw invalid_args();
        const std::string name = method->asString();
        Json::Value callParams = *params;
        Json::Value result;
        // A method that returns false gets no reply from here.
        if (!callMethod(name, callParams, result)) return false;
        // The params may have been changed by the method, and since the request becomes the base
        // of the reply, the page gets them back.
        message["params"] = callParams;
        Json::Value reply = result;
        // With pending class names, a result of 5 and the names ["A"] become
        // {"retVal":5,"classes_name":["A"]}.
        if (!pendingClassNames_.empty()) {
            reply = Json::Value(Json::objectValue);
            reply["retVal"] = result;
            Json::Value names(Json::arrayValue);
            for (const std::string& n : pendingClassNames_) names.append(n);
            reply["classes_name"] = names;
        }
        sendMethodResult(name, message, reply);
        return true;
    }
    case MessageType::Create: {
        Json::Value description = describe();
        if (const Json::Value* query = presentMember(message, "query_id"))
            description["query_id"] = *query;
        sendDescription(description);
        return true;
    }
    case MessageType::SetProperty: {
        const Json::Value* property = textMember(message, "property");
        const Json::Value* value = presentMember(message, "value");
        if (property == nullptr) throw invalid_args();
        const std::string name = property->asString();
        // An unknown property returns false before the stage is set. A missing value on a known
        // property then throws with stage 2.
        if (!hasProperty(name)) return false;
        errorStage_ = 2;
        if (value == nullptr) throw invalid_args();
        return setProperty(name, *value);
    }
    case MessageType::GetProperty: {
        const Json::Value* property = textMember(message, "property");
        if (property == nullptr) throw invalid_args();
        const std::string name = property->asString();
        if (!hasProperty(name)) return false;
        errorStage_ = 2;
        Json::Value value;
        if (!getProperty(name, value)) return false;
        sendPropertyValue(name, message, value);
        return true;
    }
    // Release is acknowledged with no reply.
    case MessageType::Release:
        return true;
    default:
        sendError(static_cast<std::int32_t>(clsId_), "Invalid operation");
        return false;
    }
}

bool ScriptableClassBase::runMethod(const std::string& name, Json::Value& params, Json::Value& result) {
    // The pending class names are cleared first, so only the names added during this call go out
    // with its result.
    currentMethod_ = name;
    pendingClassNames_.clear();
    std::string error;
    bool ok = false;
    // threw stays true unless dispatchMethod returns, so each exception path reports an error.
    bool threw = true;
    try {
        ok = dispatchMethod(Call, name, &params, &result);
        threw = false;
    } catch (const std::bad_alloc&) {
        error = "Out of memory";
    } catch (const lib_exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown error";
    }
    // A failure the page is not told of would leave it waiting for ever.
    if (threw && error.empty()) error = "Unknown error";
    if (threw) {
        // The object's id is the fallback error number when no stage is set.
        sendError(static_cast<std::int32_t>(clsId_), error);
        return false;
    }
    return ok;
}

void ScriptableClassBase::applyProperties(const Json::Value& list) {
    if (!list.isArray()) return;
    for (const Json::Value& element : list) {
        if (!element.isObject() || element.empty()) continue;
        // Only one member of each element is used, the first in ascending order: {"b":1,"a":2}
        // sets only "a". Names the object lacks are skipped.
        const std::string name = *element.getMemberNames().begin();  // ascending order
        if (hasProperty(name)) setProperty(name, element[name]);
    }
}

Json::Value ScriptableClassBase::describeObject(Json::Value& writableNames) {
    Json::Value description(Json::objectValue);
    description["cls_id"] = clsId_;
    description["cls_name"] = clsName_;
    Json::Value methods(Json::arrayValue);
    for (const std::string& name : methodNames_) methods.append(name);
    description["methods"] = methods;
    description["properties"] = propertyValues(writableNames);
    description["writable_properties"] = writableNames;
    return description;
}

void ScriptableClassBase::sendError(std::int32_t code, const std::string& text) {
    Json::Value message(Json::objectValue);
    message["type"] = static_cast<int>(MessageType::Error);
    message["cls_id"] = clsId_;
    // With errorStage_ 2 the page gets error_num 2; with 0 it gets the code, for example the
    // object's id.
    message["error_num"] = errorStage_ != 0 ? errorStage_ : code;
    message["error_descr"] = text;
    message["query_id"] = queryId_;
    sendMessage(std::move(message));
    // The stage is cleared after each error, so the next request starts without one.
    errorStage_ = 0;
}

void ScriptableClassBase::sendMessage(Json::Value message) {
    std::string text = compactJson(message);
    // Trailing CR and LF are removed, so the frame holds only the JSON text.
    stripLineEnds(text);
    send(text);
}

std::size_t ScriptableClassBase::send(const std::string& text) {
    const std::shared_ptr<MsgWriter> writer = MsgWriter::instance();
    if (!writer) return 0;
    // Texts up to MaxUnchunkedLength bytes go out as a single frame. Longer ones are split into a
    // chunk series, tagged with the current query_id.
    if (text.size() <= MaxUnchunkedLength) {
        writer->send(text);
        return text.size();
    }
    std::size_t sent = 0;
    for (const std::string& chunk : chunkMessages(text, queryId_)) {
        writer->send(chunk);
        sent += chunk.size();
    }
    return sent;
}

std::size_t ScriptableClassBase::escapedLength(const std::string& text) { return ::escapedLength(text); }

void ScriptableClassBase::stripLineEnds(std::string& text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
}
