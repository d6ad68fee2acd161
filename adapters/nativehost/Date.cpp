/*
 * Carries a date and time between std::tm, a JSON object of six integer members and the {"date":
 * {...}} form it is written in, storing the full year and a month of 1 to 12 rather than tm's
 * offsets.
 */
#include "adapters/nativehost/Date.h"

#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/LibException.h"

// The offsets are added in 64 bits so a tm_year near INT_MAX cannot overflow int; tm_mon 0 gives
// month 1.
Date::Date(const std::tm& tm)
    : year_(static_cast<std::int32_t>(static_cast<std::int64_t>(tm.tm_year) + 1900)),
      month_(static_cast<std::int32_t>(static_cast<std::int64_t>(tm.tm_mon) + 1)),
      day_(tm.tm_mday),
      hour_(tm.tm_hour),
      minute_(tm.tm_min),
      second_(tm.tm_sec) {}

Date::Date(const Json::Value& value) {
    if (!value.isObject()) throw invalid_args();
    const struct {
        const char* name;
        std::int32_t* field;
    } fields[] = {{"year", &year_},     {"month", &month_},   {"day", &day_},
                  {"hour", &hour_},     {"minute", &minute_}, {"second", &second_}};
    for (const auto& f : fields) {
        // An absent member leaves its field unchanged; a present one that readInt32 rejects fails
        // the whole conversion with invalid_args.
        const Json::Value* member = findMember(value, f.name);
        if (member != nullptr && !readInt32(*member, *f.field)) throw invalid_args();
    }
}

void Date::toJson(Json::Value& out) const {
    Json::Value date(Json::objectValue);
    date["year"] = year_;
    date["month"] = month_;
    date["day"] = day_;
    date["hour"] = hour_;
    date["minute"] = minute_;
    date["second"] = second_;
    // out is replaced entirely, so anything it held before is lost.
    out = Json::Value(Json::objectValue);
    out["date"] = date;
}

std::tm Date::toTm() const {
    // Value-initialised, so fields not set here, such as tm_wday and tm_isdst, start at zero.
    std::tm tm{};
    // Year and month are stored offset; the wrap of an absurd year is the
    // page's business, not undefined behaviour.
    tm.tm_year = static_cast<int>(static_cast<std::int64_t>(year_) - 1900);
    tm.tm_mon = static_cast<int>(static_cast<std::int64_t>(month_) - 1);
    tm.tm_mday = day_;
    tm.tm_hour = hour_;
    tm.tm_min = minute_;
    tm.tm_sec = second_;
    return tm;
}
