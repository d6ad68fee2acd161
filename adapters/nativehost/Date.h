#pragma once

// A date as the page writes it: {"date": {"year": ..., "month": ...,
// "day": ..., "hour": ..., "minute": ..., "second": ...}}.

#include <cstdint>
#include <ctime>

#include <json/json.h>

class ScriptableObjectBase {
public:
    virtual void toJson(Json::Value& out) const = 0;
    virtual ~ScriptableObjectBase() = default;
};

class Date : public ScriptableObjectBase {
public:
    explicit Date(const std::tm& tm);
    // From the value of the "date" member: an object whose members present
    // are read as 32-bit integers (absent ones are 0). Throws invalid_args
    // for anything else.
    explicit Date(const Json::Value& value);

    void toJson(Json::Value& out) const override;
    std::tm toTm() const;

private:
    std::int32_t year_ = 0;
    std::int32_t month_ = 0;
    std::int32_t day_ = 0;
    std::int32_t hour_ = 0;
    std::int32_t minute_ = 0;
    std::int32_t second_ = 0;
};
