/*
 * Decides from the job settings whether a job asks for secured printing, authentication or a
 * password, and words the message for refusing such a job. The rules are one table, read through a
 * lookup function, so settings from any source can be tested.
 */
#include "JobProtection.h"

#include <json/json.h>

#include "JsonHelper.h"
#include "StringUtil.h"

namespace {

// A setting that makes a job protected: a listed value, or any non-empty
// value when no values are listed.
struct ProtectionRule {
  const char16_t* setting;
  std::initializer_list<const char16_t*> values;
};

const ProtectionRule kRules[] = {
    {u"jobtype", {u"lockedprint", u"documentserver", u"documentserverrgb"}},
    {u"userauthentication", {u"on"}},
    {u"password", {}},
    {u"documentserver_password", {}},
    {u"loginpassword", {}},
};

}  // namespace

// The comparison is exact, including case: "on" matches for userauthentication, "On" does not. An
// unlisted value only ends its own rule, and the remaining rules are still tried.
bool JobNeedsProtection(const std::function<std::u16string(const std::u16string&)>& setting) {
  for (const auto& rule : kRules) {
    std::u16string value = setting(rule.setting);
    if (value.empty()) continue;
    if (rule.values.size() == 0) return true;
    for (const char16_t* listed : rule.values)
      if (value == listed) return true;
  }
  return false;
}

bool JobNeedsProtection(const char* settingsText) {
  if (!settingsText) return false;
  try {
    Json::Value root;
    std::string errors;
    if (!JsonParseText(settingsText, root, errors) || !root.isObject()) return false;
    // The lambda selects the overload above, which applies the rules to the parsed object.
    return JobNeedsProtection([&](const std::u16string& name) { return JsonGetMemberString(root, name); });
  } catch (...) {
    return false;
  }
}

std::u16string ProtectedJobRefusal(const std::u16string& library) {
  return u"The job asks for secured printing, user authentication or a password, but " + library +
         u" cannot be used: the job is not printed.";
}
