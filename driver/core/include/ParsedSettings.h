// The settings objects of the packed streams a module reads (devmode,
// plug-in, device-settings and job-code streams). Every database of a job and
// every devmode access reads the same few streams again, so a text is parsed
// once for the module while it stays the same; the object is kept by the
// module and let go when it is unloaded.
#pragma once
#include <json/json.h>

#include <functional>
#include <memory>
#include <string>

// The JSON object the text holds, shared and never changed; null when the
// text does not parse or holds no object. A text the module has not kept is
// parsed by `parse` (which reports what it reports), only the objects kept.
std::shared_ptr<const Json::Value> ParsedSettingsObject(
    const std::string& text, const std::function<bool(const std::string& text, Json::Value& out)>& parse);
