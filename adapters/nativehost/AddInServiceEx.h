#pragma once

// The first object a page creates: it loads components under names of the
// page's choosing, hands out sites for their classes, releases objects and
// keeps the locale for new sites.

#include <string>

#include "adapters/common/WideText.h"
#include "adapters/nativehost/ScriptableClass.h"

class AddInServiceEx : public ScriptableClass<AddInServiceEx> {
public:
    AddInServiceEx();
    ~AddInServiceEx() override;

    const WideString& locale() const { return locale_; }

protected:
    bool dispatchMethod(Operation op, const std::string& name, Json::Value* params,
                        Json::Value* result) override;

private:
    void init();
    void releaseObject(const Json::Value& params);
    void setLocale(const Json::Value& params);

    WideString locale_;
};
