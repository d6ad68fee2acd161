#pragma once

// The "AddnInfo" object of a site's description: the component's member
// tables as the page reads them.

#include <json/json.h>

#include "adapters/common/ComponentDescription.h"

Json::Value componentDescriptionJson(const ComponentDescription& description);
