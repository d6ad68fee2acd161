#pragma once

// What every page-addressable object shares: its id, the handling of the
// request messages, and the building and sending of replies, errors, host
// calls and chunk series.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <json/json.h>

class ScriptableClassBase {
public:
    // Dispatch operations of dispatchMethod / dispatchProperty.
    enum Operation { Register = 0, Has = 1, Call = 2, Get = 2, Set = 3 };

    ScriptableClassBase();
    virtual ~ScriptableClassBase();
    ScriptableClassBase(const ScriptableClassBase&) = delete;
    ScriptableClassBase& operator=(const ScriptableClassBase&) = delete;

    virtual bool hasMethod(const std::string& name);
    virtual bool hasProperty(const std::string& name) = 0;
    virtual bool getProperty(const std::string& name, Json::Value& value) = 0;
    virtual bool setProperty(const std::string& name, const Json::Value& value) = 0;
    virtual Json::Value propertyValues(Json::Value& writableNames) = 0;
    virtual void setProperties(const Json::Value& list) = 0;
    virtual Json::Value describe() = 0;
    virtual bool callMethod(const std::string& name, Json::Value& params, Json::Value& result) = 0;
    // An Error message; its "error_num" is ErrorStage when set, else `code`.
    virtual void sendError(std::int32_t code, const std::string& text);
    // Handles one request addressed to this object. invalid_args and other
    // lib_exceptions leave it for the caller to answer.
    virtual bool onMessage(Json::Value& message) = 0;

    // One text to the page: one frame, or a Chunk series when it is longer
    // than MaxUnchunkedLength. Answers the bytes of message text sent.
    std::size_t send(const std::string& text);
    static std::size_t escapedLength(const std::string& text);
    static void stripLineEnds(std::string& text);

    std::uint32_t clsId() const { return clsId_; }
    std::uint32_t queryId() const { return queryId_; }

    // Full class names registered during the current method call; they go
    // out with its result as "classes_name".
    void addPendingClassName(const std::string& name) { pendingClassNames_.push_back(name); }

protected:
    virtual bool dispatchMethod(Operation op, const std::string& name, Json::Value* params,
                                Json::Value* result);
    virtual bool dispatchProperty(Operation op, const std::string& name, Json::Value* value);

    // Replies, built by ScriptableClass.
    virtual void sendMethodResult(const std::string& name, const Json::Value& request,
                                  const Json::Value& value) = 0;
    virtual void sendDescription(const Json::Value& description) = 0;
    virtual void sendPropertyValue(const std::string& name, const Json::Value& request,
                                   const Json::Value& value) = 0;

    // The algorithms behind ScriptableClass.
    bool handleMessage(Json::Value& message);
    bool runMethod(const std::string& name, Json::Value& params, Json::Value& result);
    void applyProperties(const Json::Value& list);
    Json::Value describeObject(Json::Value& writableNames);
    void sendMessage(Json::Value message);

    std::int32_t errorStage_ = 0;
    std::uint32_t clsId_;
    std::string currentMethod_;
    std::string clsName_;
    std::set<std::string> methodNames_;
    std::uint32_t queryId_ = 0;
    std::uint32_t hostCallCounter_ = 0;
    std::vector<std::string> pendingClassNames_;
};
