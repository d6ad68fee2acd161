/*
 * Builds the property handling and the replies on top of ScriptableClassBase. Property lookups go
 * to the dispatchProperty overrides of the derived class through the Has, Get and Set operations.
 * Method calls and incoming messages go to the base's runMethod and handleMessage. Every reply is
 * built in sendReply from the request and a value. The result is then passed to sendMessage, which
 * serializes it and splits it into chunks when it is too long.
 */
#pragma once

// The base of each concrete page-addressable class (the service and the
// site): property handling over the class's dispatchers, the description,
// and the replies it sends.

#include <set>
#include <string>

#include "adapters/nativehost/MessageType.h"
#include "adapters/nativehost/ScriptableClassBase.h"

template <typename T>
class ScriptableClass : public ScriptableClassBase {
public:
    bool hasProperty(const std::string& name) override { return dispatchProperty(Has, name, nullptr); }
    bool getProperty(const std::string& name, Json::Value& value) override {
        return dispatchProperty(Get, name, &value);
    }
    bool setProperty(const std::string& name, const Json::Value& value) override {
        // A copy is needed because dispatchProperty takes a non-const pointer.
        Json::Value copy = value;
        return dispatchProperty(Set, name, &copy);
    }

    // Every name in propertyNames_ is read through getProperty. A getter that fails or throws
    // gives null for that name, so one bad property never stops a description or a method result.
    Json::Value propertyValues(Json::Value& writableNames) override {
        (void)writableNames;  // handed back as it came: no property is writable
        Json::Value values(Json::objectValue);
        for (const std::string& name : propertyNames_) {
            Json::Value value;
            try {
                if (!getProperty(name, value)) value = Json::Value();
            } catch (...) {
                value = Json::Value();
            }
            values[name] = value;
        }
        return values;
    }

    void setProperties(const Json::Value& list) override { applyProperties(list); }
    Json::Value describe() override {
        Json::Value writable(Json::arrayValue);
        return describeObject(writable);
    }
    bool callMethod(const std::string& name, Json::Value& params, Json::Value& result) override {
        return runMethod(name, params, result);
    }
    bool onMessage(Json::Value& message) override { return handleMessage(message); }

    // The replies: MethodResult (first: the request, second: the result),
    // Description (second: the description), PropertyValue (first: the
    // request, second: the value), HostCall (first: the argument array).
    void sendReply(const std::string& name, const Json::Value& first, const Json::Value& second,
                   MessageType type) {
        Json::Value message;
        switch (type) {
        case MessageType::MethodResult: {
            // The reply starts as a copy of the request, so members such as query_id and params
            // from the request go back to the page.
            message = first;
            message["type"] = static_cast<int>(type);
            message["cls_id"] = clsId_;
            message["method"] = name;
            message["retVal"] = second;
            Json::Value writable(Json::arrayValue);
            // The property values are read after the call, so the page sees the values that the
            // method left behind.
            message["properties"] = propertyValues(writable);
            message["writable_properties"] = writable;
            break;
        }
        case MessageType::Description:
            // The description already carries cls_id and the echoed query_id, so only the type is
            // added.
            message = second;
            message["type"] = static_cast<int>(type);
            break;
        case MessageType::PropertyValue:
            message = first;
            message["cls_id"] = clsId_;
            message["value"] = second;
            message["type"] = static_cast<int>(type);
            break;
        case MessageType::HostCall:
            message = Json::Value(Json::objectValue);
            message["cls_id"] = clsId_;
            ++hostCallCounter_;
            // The id is queryId_ plus a per-object counter, with 32-bit wraparound. With queryId_
            // 7 and a counter that starts at 0, the first host call gets 8 and the next gets 9.
            message["query_id"] = static_cast<std::uint32_t>(queryId_ + hostCallCounter_);
            message["method"] = name;
            message["params"] = first;
            message["type"] = static_cast<int>(type);
            break;
        default:
            // Any other message type returns here without sending anything.
            return;
        }
        sendMessage(std::move(message));
    }

    // A call of the page's listener function `method` with `params`.
    void sendHostCall(const std::string& method, const Json::Value& params) {
        sendReply(method, params, Json::Value(), MessageType::HostCall);
    }

protected:
    void sendMethodResult(const std::string& name, const Json::Value& request,
                          const Json::Value& value) override {
        sendReply(name, request, value, MessageType::MethodResult);
    }
    void sendDescription(const Json::Value& description) override {
        sendReply(std::string(), Json::Value(), description, MessageType::Description);
    }
    void sendPropertyValue(const std::string& name, const Json::Value& request,
                           const Json::Value& value) override {
        sendReply(name, request, value, MessageType::PropertyValue);
    }

    // The names that propertyValues reads; an empty set gives an empty properties object.
    std::set<std::string> propertyNames_;
};
